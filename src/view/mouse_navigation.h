// Mouse navigation of the view: rotating by dragging in 2.5-degree steps, zooming by dragging, by
// the wheel and by a zoom box, panning, centring at the point under the cursor, and the flick that
// keeps the view spinning after a fast rotate drag. The view window decides which of these a
// message starts and hands over cursor pixels and tick counts; the arithmetic of angles, centre and
// projection is that of view_transform.h.
//
// Threads: UI thread only. Allocates nothing. Reset by view_reset_mouse_navigation (part of
// view_reset_state).
#pragma once

#include <cstdint>

// Zoom limits: every zoom change is held inside them, so repeated zooming stays finite and never
// reaches 0.
constexpr double VIEW_ZOOM_MIN = 1e-6;
constexpr double VIEW_ZOOM_MAX = 1e6;

// Set by anything that changed the view or the work's display; the view repaints its work on the
// next paint.
extern int32_t view_changed;
// Last cursor position in view pixels (x, y), updated by button presses and drag steps.
extern int32_t last_cursor_point[2];
// Signed step count and axis (1 azimuth, 2 elevation) of the last rotate-drag step.
extern int32_t drag_rotation_steps;
extern int32_t drag_rotation_axis;
// Tick counts (ms) of the last drag step (0 after a zoom or pan step: no spin follows) and of the
// release that ended a drag.
extern uint32_t last_drag_tick;
extern uint32_t drag_release_tick;

// Zoom box: armed by the Z key until a release with a box of at least 5 x 5 pixels. While it is
// armed keys are ignored. zoom_box_dragging, zoom_box_corners and rubber_band_corners are in
// axes_markers.h (the renderer draws the band from them).
extern int32_t view_zoom_box_armed;

// Multiplies view_zoom by a positive factor, held inside VIEW_ZOOM_MIN ... VIEW_ZOOM_MAX; sets
// view_changed. A factor of 0 or infinity gives the limit; a negative one or NaN changes nothing.
void view_scale_zoom(double factor);
// Wheel and key zoom: n > 0 multiplies the zoom by 1.1^n, n <= 0 divides it by 1.1^-n (n is a
// 16-bit count and is held to its range); sets view_changed.
void view_zoom_steps(int32_t steps);

// One step of a drag in mouse mode 11 (rotate), 12 (zoom) or any other (pan) to the cursor (x, y)
// at tick now_ms. Moves of less than 3 pixels (|dx| + |dy|) from last_cursor_point add up: the
// cursor is not stored. Returns 1 when the cursor was stored as the new last position.
int32_t view_drag_step(int32_t mode, int32_t x, int32_t y, uint32_t now_ms);
// The release that ends a drag at tick now_ms: 1 when the flick keeps the view spinning (rotation
// steps left and less than 75 ms since the last drag step).
int32_t view_drag_release(uint32_t now_ms);
// One 10 ms step of the spin after a flick: the last rotate step's rate on its axis.
void view_spin_step();

// Moves the centre by a pixels to the right and b pixels up in the screen plane.
void view_pan_centre(double a, double b, double centre[3]);
// Centres the view at the work-surface point nearest to the pixel (turned by the table rotaries and
// divided by display_scale). Without one and with pan 1, the centre moves to the pixel's place in
// the screen plane through the old centre; with pan 0 nothing changes. Returns 1 when a surface
// point was found, 0 when panned, -1 when nothing changed.
int32_t view_centre_at_point(int32_t x, int32_t y, int32_t pan, double centre[3]);
// view_centre_at_point when the cursor lies inside the view (0 <= x <= width, 0 <= y <= height),
// else nothing (-1). For the W, S, M and angle keys.
int32_t view_centre_at_cursor(int32_t x, int32_t y, int32_t pan);

// Zoom box. Arm (the Z key); a press starts the box at the cursor (ignored while dragging); a move
// while dragging makes the cursor the second corner and sets the band corners (normalised device
// coordinates). The release evaluates the box against the view rectangle of width x height pixels:
// a box below 5 pixels in either side stays armed and dragging (returns 0); otherwise the view
// centres at the box centre (pan 1), the zoom grows by W / w or H / h (whichever integer quotient
// is smaller), the box is disarmed and 1 is returned. -1 when no box was being dragged.
void view_zoom_box_arm();
void view_zoom_box_press(int32_t x, int32_t y);
void view_zoom_box_move(int32_t x, int32_t y);
int32_t view_zoom_box_release(int32_t x, int32_t y, int32_t width, int32_t height);

// Restores the values above to their start-up state.
void view_reset_mouse_navigation();
