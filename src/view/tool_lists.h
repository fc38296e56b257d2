// The tool list (4): the current tool, its shank and holder as the surface of revolution of its
// profile rings, an imported mesh tool's own triangles, or, with several LAYOUT1 tools, every layout
// tool at its layout offset. The layout tools' rings are kept in storage of this file: they are built
// (by selecting each layout tool and then the current one again) only while no run is on; during a
// run the list is drawn from the stored rings and the worker's current tool is never touched.
//
// Threads: UI thread only, with the view's context current (run from view_update_fixed_lists).
// Allocates: the layout rings' storage (kept; freed by view_reset_tool_lists).
#pragma once

#include <cstdint>

#include "view/colour_tables.h"

// The tool-side colour with the transition band's alpha, written by view_build_tool_list.
extern RgbaColour tool_side_translucent_rgba;

// Rings of one revolved profile: m rings of n points (x, y, z in mm from the tool tip), the ring s
// at which the tool-side colour begins and the ring a at which the arbor colour begins.
struct ToolRings {
  const double* points;  // m * TOOL_RING_POINTS * 3
  int32_t n, m, s, a;
};

// The current tool's rings.
ToolRings view_current_tool_rings();
// The bands and the top cap of rings, moved by offset (mm) and divided by display_scale. The hook
// runs before band i with i and before the cap with -1 (to switch materials); nothing is drawn below
// two rings.
void view_draw_ring_surface(const ToolRings& rings, const double offset[3], void (*before_band)(int32_t band, void* data),
                            void* data);
// Unit normal of a band quad from its corners v1, v2, v3 (the cross product of v3 - v1 and v2 - v1);
// where that vanishes (two equal rings, a ring of radius 0) the outward radial direction of the
// ring point p, or -Z when p lies on the axis. Never NaN.
void view_ring_band_normal(const double v1[3], const double v2[3], const double v3[3], const double p[3],
                           double normal[3]);
// Emits the current imported tool's triangles moved by offset (mm), divided by display_scale.
void view_draw_import_tool_mesh(const double offset[3]);

// Builds list 4 for the current tool (none for an undefined tool).
void view_build_tool_list();
// Builds list 4 with every LAYOUT1 tool at its offset.
void view_build_layout_tools_list();
// The builder that list 4 uses now: the layout builder while two or more tools have LAYOUT1 lines.
void view_build_tool_lists();

// Frees the layout rings and restores the values above (part of view_reset_state).
void view_reset_tool_lists();
