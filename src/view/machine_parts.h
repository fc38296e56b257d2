// The machine-part lists: the basic models (3), the head carriage and the head axis parts (11-17),
// the head rotary parts (18, 19), the table and table axis parts (21-24), the table rotary parts
// (25, 26) and the vices (27). Each list holds the STL meshes the machine file names, at their
// model offsets, or where no mesh is named a generated shape (boxes and discs) sized from the tool
// and the work. Lists are built in machine millimetres divided by display_scale; the frame renderer
// places them in the kinematic chain.
//
// Threads: UI thread only, with the view's context current (the builders run from
// view_update_fixed_lists). Allocates: a mesh's triangles while its list is compiled, freed before
// the builder returns.
#pragma once

#include <cstdint>
#include <string>

// Radius the generated table parts are sized from (mm): a quarter of the work's XY diagonal, 80
// before any work is defined.
extern double view_fit_radius;

// One GL_QUADS primitive of the box between the minimum corner p and the maximum corner q (view
// units), faces +X, +Y, -X, -Y, -Z, +Z with outward normals.
void view_draw_box(const double p[3], const double q[3]);
// A flat-shaded disc (cylinder) with base centre c, radius r, about axis 0/1/2, of height h (view
// units) with n segments and both end caps.
void view_draw_disc(const double c[3], double r, int32_t axis, double h, int32_t n);
// Emits every facet of the STL file at path, moved by offset (mm), turned about the load centre
// while a work is loaded with the rotation on (as the reading turns it), and divided by
// display_scale. A file that cannot be read emits nothing. Returns the facet count emitted.
int32_t view_draw_stl_file(const std::string& path, const double offset[3]);

void view_build_basic_model_list();
void view_build_vice_list();
void view_build_table_lists();
void view_build_table1_list();
void view_build_table2_list();
void view_build_head_lists();
void view_build_head1_list();
void view_build_head2_list();

// Radius of the top of the current tool's revolved profile (mm); 0 without rings.
double view_tool_top_radius();

// Restores view_fit_radius to its start-up value (part of view_reset_state).
void view_reset_machine_parts();
