// Import transforms of STL works and base shapes: per axis X, Y, Z a scale about a centre and a
// mirror about a plane. Set by the command line (work-file items ,S and ,MX ,MY ,MZ) and by the
// STL read settings; read by the STL import. UI thread (the command line parser at start-up, the
// load commands). Allocates nothing. Reset by def_reset_state.
#pragma once

#include <cstdint>

// p' = (p - centre) * factor + centre on every axis whose scale is on.
extern int32_t import_scale_axes[3];
extern double import_scale_factors[3];
extern double import_scale_centre[3];
// p' = 2 * plane - p on every axis whose mirror is on (after the scaling).
extern int32_t import_mirror_axes[3];
extern double import_mirror_planes[3];

// No scaling and no mirroring (part of def_reset_state).
void cfg_reset_import_transform();
