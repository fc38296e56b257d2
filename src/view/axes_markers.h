// The small lists of the view: the screen-corner axis triad (list 1), the coordinate axes of the
// machine, the external work offset, the tilted working plane and the table placement (list 2), the
// picked-point marker (list 28), the rotation-centre marker (list 30) and the tool path (list 31);
// and the zoom-box rubber band, drawn straight into the frame. All are unlit lines and points in
// fixed colours (X red, Y green, Z blue), except the path, which carries its material colour.
//
// Threads: UI thread only; the builders run inside the frame renderer with the view's context
// current. Allocates: nothing (GL display lists).
#pragma once

#include "simulation/path_replay.h"

#include <cstdint>

// Axis end-point colours: red, light red, green, light green, blue, light blue.
extern const float end_point_colours[6][3];

// Axis triad geometry in normalised device coordinates for a view of w x h pixels: origin 40
// pixels from the lower left corner, axes 30 pixels long, letters 10 pixels beyond the tips.
struct AxisTriadGeometry {
  double origin[2];
  double axis_length[2];    // 60 / w, 60 / h
  double letter_offset[2];  // 10 / w, 10 / h
  double letter_small[2];   // 7 / w, 7 / h
  double letter_large[2];   // 8 / w, 8 / h
};
extern AxisTriadGeometry axis_triad_geometry;
// Sets the triad geometry for the view size and raises axis_triad_dirty (every resize).
void view_set_axis_triad_geometry(int32_t width, int32_t height);

// Picked point in millimetres (the pick writes it; picked_point_marker = 2 rebuilds list 28).
extern double picked_point[3];

// Zoom box: while dragging, the press and the current corner in pixels and the four corners of the
// band in normalised device coordinates (kept by the view window's mouse handling).
extern int32_t zoom_box_dragging;
extern int32_t zoom_box_corners[2][2];
extern double rubber_band_corners[4][2];

// Screen direction of each axis (X, Y, Z) of the triad, in multiples of the axis length, for the
// current view angles and view code; (0, 0) for an axis that points at the viewer.
void view_axis_triad_directions(double directions[3][2]);

void view_build_axis_triad();             // list 1
void view_build_coordinate_axes();        // list 2
void view_build_picked_point_list();      // list 28
void view_build_rotation_centre_list();   // list 30
void view_build_tool_path_list();         // list 31
// List 32: the tool path without rotary interpolation in the second path colour.
void view_build_second_path_list();
// Red band of line width 2 around the zoom box; nothing for a box of zero size.
void view_draw_zoom_box();

// The path replay into the list being compiled (line strips, dashed rapids); leaves
// GL_LINE_STIPPLE off.
void view_replay_tool_path();
// The sink that turns the replay into GL primitives (vertices divided by display_scale).
extern const PathSink view_path_gl_sink;

// Restores the values above to their start-up state (part of view_reset_state).
void view_reset_axes_markers();
