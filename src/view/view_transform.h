// View transform and projection: the rotation centre and zoom, the fixed quarter-turn of the view
// code, the orthographic and perspective projections on the GL side, and the same arithmetic on the
// CPU (view_project_to_screen) that picking and panning rely on. Both sides agree to the pixel.
//
// Spaces: model millimetres; display units = model / display_scale; view space = display space
// after the view transform, the rotation centre on the view axis at depth camera_distance; pixels
// from the top-left corner, x to the right and y downwards.
//
// Threads: UI thread only (the GL functions with the view's context current). The CPU projection
// reads only the values below and may run on any thread while the UI thread does not change them.
// Allocates: nothing.
#pragma once

#include <cstdint>

// Model millimetres per display unit: 500 at start, the largest extent of the work once one exists.
extern double display_scale;
// Rotation centre in display units.
extern double view_rotation_centre[3];
extern double view_zoom;
// Zoom that fits the work (set when a work is set).
extern double view_fit_zoom;
// View-space depth of the rotation centre.
constexpr double camera_distance = -4.0;
// Vertical field of view of the perspective projection in degrees.
constexpr double perspective_fov = 30.0;
// tan(perspective_fov / 2).
extern double perspective_tan;
// View width / height.
extern double view_aspect;
// View width and height in pixels, their halves, and the pixel scales of the perspective projection:
// perspective_pixel_scale = view_half_height / perspective_tan, perspective_pan_scale =
// perspective_pixel_scale / |camera_distance|.
extern int32_t view_window_size[2];
extern double view_half_width;
extern double view_half_height;
extern double perspective_pixel_scale;
extern double perspective_pan_scale;

// The view codes of the machine file's AXIS DIRECTION, in table order (0 first).
constexpr int32_t VIEW_CODE_COUNT = 20;
extern const int32_t view_code_values[VIEW_CODE_COUNT];

// Sets the view size in pixels (width and height of at least 1; smaller values count as 1) with
// everything derived from it: the projection scales and the axis triad's geometry (which raises
// the triad's rebuild flag).
void view_set_window_size(int32_t width, int32_t height);
// Recomputes perspective_tan and the two perspective pixel scales from the current size; called on
// every size change and every projection load, so that the CPU projection never uses stale scales.
void view_update_projection_scales();

// GL side. view_set_projection: the caller has selected and cleared the projection matrix;
// orthographic glOrtho(-aspect, aspect, -1, 1, 0.01, 15) or gluPerspective(fov, aspect, 0.01, 15).
void view_set_projection();
// The model-view transform (model-view matrix selected and loaded by the caller): a display point p
// lands at zoom Rx(-B) Rz(A) V (p - c) + (0, 0, camera_distance).
void view_apply_view_transform();
// The GL rotations of view_code (nothing for 0 or an unknown code).
void view_apply_view_code_rotation();
// Projection identity, viewport from view_window_size, clear colour and depth with the background,
// then view_set_projection. Needs the view's context current on the calling thread.
void view_clear();

// CPU side. V and its inverse for the current view code, in place; unchanged for 0 or an unknown code.
void view_code_rotate_point(double point[3]);
void view_code_unrotate_point(double point[3]);
// Projects a model point (mm) to pixels (x, y); writes the depth (larger is nearer the viewer) and
// returns the pixel y.
double view_project_to_screen(const double model_point[3], double* depth, double pixel[2]);

// Rotation centre from the first source that exists: the controller's VIEW CENTER, the machine's,
// the settings' (not AUTO), the midpoint of the current work's extent, else the external work
// offset plus the selected one; turned by the table rotaries and divided by display_scale. The fit
// zoom follows the new centre (view_update_fit_zoom).
void view_compute_rotation_centre();
// The zoom that shows the whole current work about the rotation centre with the current angles,
// projection and view size, leaving a margin of a tenth of the view on every side: the eight
// corners of the work's extent (turned and offset as the table shows them) fall inside. 0 when no
// work with an extent is defined.
double view_work_fit_zoom();
// view_fit_zoom := view_work_fit_zoom() when that is above 0; else it keeps its value.
void view_update_fit_zoom();
// Table-side display offsets: minus machine_position on each linear axis that the table moves.
void view_set_reversal_offsets();

// Restores the values above to their start-up state.
void view_reset_transform();
