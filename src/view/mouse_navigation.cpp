// Mouse navigation of the view (see mouse_navigation.h).
#include "view/mouse_navigation.h"

#include <cmath>
#include <cstdlib>

#include "machine/kinematics.h"
#include "view/axes_markers.h"
#include "view/picking.h"
#include "view/view_transform.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"

// Turns drags, wheel steps and key commands into changes of the view's angles, zoom and centre,
// and raises view_changed so that the view is repainted. A drag measures each move from
// last_cursor_point; a rotate step leaves a step count and an axis, which view_drag_release tests
// together with the tick and view_spin_step then repeats. Angle changes end in angles_changed,
// because panning and projection read the stored sines. The zoom box runs through arm, press, move
// and release, and finishes with the same centring and zoom functions as the other input.
int32_t view_changed = 0;
int32_t last_cursor_point[2] = {0, 0};
int32_t drag_rotation_steps = 0;
int32_t drag_rotation_axis = 0;
uint32_t last_drag_tick = 0;
uint32_t drag_release_tick = 0;
int32_t view_zoom_box_armed = 0;

namespace {

// Keeps an angle in 0 ... 360 after a step (the elevation may stand at 360 itself).
double wrap_azimuth(double a) {
  if (a >= 360.0) return a - 360.0;
  if (a < 0.0) return a + 360.0;
  return a;
}

// 360 itself is kept: 357.5 + 2.5 stays at 360, and the next step of 2.5 gives 2.5. A single
// correction covers steps of up to one full turn.
double wrap_elevation(double b) {
  if (b > 360.0) return b - 360.0;
  if (b < 0.0) return b + 360.0;
  return b;
}

// Turns the azimuth by a signed angle; seen from below (B > 180) the drag turns the other way.
void turn_azimuth(double degrees) {
  view_angle_a = wrap_azimuth(view_angle_b > 180.0 ? view_angle_a - degrees : view_angle_a + degrees);
}

void angles_changed() {
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
}

}  // namespace

void view_scale_zoom(double factor) {
  // A factor that overflowed to infinity or underflowed to 0 still zooms to the limit.
  if (!(factor >= 0.0)) return;
  double z = view_zoom * factor;
  if (!(z >= VIEW_ZOOM_MIN)) z = VIEW_ZOOM_MIN;  // also a zoom that was not a number
  if (z > VIEW_ZOOM_MAX) z = VIEW_ZOOM_MAX;
  view_zoom = z;
  view_changed = 1;
}

void view_zoom_steps(int32_t steps) {
  // A 16-bit signed count.
  if (steps > 32767) steps = 32767;
  // Both clamps come before the negation below, which would overflow for the smallest 32-bit
  // value. Powers near these ends overflow to infinity, and view_scale_zoom turns the result into
  // a zoom limit.
  if (steps < -32768) steps = -32768;
  if (steps > 0)
    view_scale_zoom(std::pow(1.1, steps));
  else
    view_scale_zoom(1.0 / std::pow(1.1, -steps));
  view_changed = 1;
}

int32_t view_drag_step(int32_t mode, int32_t x, int32_t y, uint32_t now_ms) {
  // Stored before the 3-pixel test, so even a tiny move restarts the time that view_drag_release
  // measures, while the step count of the last rotation stays.
  last_drag_tick = now_ms;
  const int32_t dx = x - last_cursor_point[0];
  const int32_t dy = y - last_cursor_point[1];
  // Small moves add up until they reach 3 pixels.
  if (std::abs(dx) + std::abs(dy) < 3) return 0;
  if (mode == 11) {
    if (std::abs(dx) > std::abs(dy)) {
      // Half the view width is 72 steps, or 180 degrees. With a half width of 400, a move of 10
      // pixels gives 1.8 + 0.5, cut to 2 steps or 5 degrees.
      int32_t n = static_cast<int32_t>(std::abs(dx) * 72.0 / view_half_width + 0.5);
      if (n == 0) {
        // The cursor is not stored, so the move keeps adding up until it makes a step. With the
        // count at 0, a release now starts no spin.
        drag_rotation_steps = 0;
        return 0;
      }
      if (dx < 0) n = -n;
      drag_rotation_steps = n;
      turn_azimuth(2.5 * n);
      angles_changed();
      drag_rotation_axis = 1;
      view_changed = 1;
    } else {
      int32_t n = static_cast<int32_t>(std::abs(dy) * 36.0 / view_half_height + 0.5);
      if (n == 0) {
        drag_rotation_steps = 0;
        return 0;
      }
      // Moving down lowers the elevation.
      if (dy > 0) n = -n;
      drag_rotation_steps = n;
      const double before = view_angle_b;
      view_angle_b = wrap_elevation(view_angle_b + 2.5 * n);
      angles_changed();
      // A full turn can end where it began: from 90, 144 steps make 450, which wraps back to 90
      // and needs no repaint.
      if (view_angle_b != before) {
        drag_rotation_axis = 2;
        view_changed = 1;
      }
    }
  } else if (mode == 12) {
    // Moving right or down enlarges: 20 steps of 1.1 over half the view.
    const double e = std::abs(dx) > std::abs(dy) ? 20.0 * dx / view_half_width : 20.0 * dy / view_half_height;
    // The exponent is not rounded: 40 pixels to the right with a half width of 400 give 2, a
    // factor of 1.21. Moving left or up makes it negative and shrinks the view.
    view_scale_zoom(std::pow(1.1, e));
    last_drag_tick = 0;  // no spin follows a zoom drag
    view_changed = 1;
  } else {
    // The scene follows the cursor.
    view_pan_centre(-dx, dy, view_rotation_centre);
    last_drag_tick = 0;
    view_changed = 1;
  }
  last_cursor_point[0] = x;
  last_cursor_point[1] = y;
  return 1;
}

int32_t view_drag_release(uint32_t now_ms) {
  drag_release_tick = now_ms;
  // The unsigned difference stays right when the tick counter rolls over: from 4294967290 to 20 is
  // 26 ms. A last_drag_tick of 0 stands for "no spin".
  return drag_rotation_steps != 0 && last_drag_tick != 0 && static_cast<uint32_t>(now_ms - last_drag_tick) < 75
             ? 1
             : 0;
}

void view_spin_step() {
  // The count is not reduced here, so the spin keeps its rate: 4 steps turn the view by 10 degrees
  // on each call.
  const double delta = 2.5 * drag_rotation_steps;
  if (drag_rotation_axis == 1)
    turn_azimuth(delta);
  else if (drag_rotation_axis == 2)
    view_angle_b = wrap_azimuth(view_angle_b + delta);
  angles_changed();
  view_changed = 1;
}

void view_pan_centre(double a, double b, double centre[3]) {
  const double k = perspective_view ? perspective_pan_scale : view_half_height;
  const double s = k * view_zoom;
  // Also refuses a scale that is not a number, so the centre never takes up a bad quotient.
  if (!(s > 0.0)) return;
  const double a1 = a / s, b1 = b / s;
  const double ca = view_angle_trig[VIEW_TRIG_COS_A], sa = view_angle_trig[VIEW_TRIG_SIN_A];
  const double cb = view_angle_trig[VIEW_TRIG_COS_B], sb = view_angle_trig[VIEW_TRIG_SIN_B];
  // The transposed view rotation applied to (a1, b1, 0): it brings a screen move back to model
  // axes without any part along the depth. The view code is undone last because projection applies
  // it first.
  double d[3] = {ca * a1 + sa * cb * b1, ca * cb * b1 - sa * a1, sb * b1};
  if (view_code > 0) view_code_unrotate_point(d);
  for (int i = 0; i < 3; ++i) centre[i] += d[i];
}

int32_t view_centre_at_point(int32_t x, int32_t y, int32_t pan, double centre[3]) {
  double point[3];
  DexelSegmentRef ref;
  if (view_pick_surface_point(x, y, point, &ref) == 1) {
    double turned[3];
    kin_apply_rotary_view_transform(point, turned);
    // The centre is kept in display units after the rotary turn, the form in which projection
    // subtracts it.
    for (int i = 0; i < 3; ++i) centre[i] = turned[i] / display_scale;
    view_changed = 1;
    return 1;
  }
  if (pan != 1) return -1;
  // Pixel y grows downwards, so it is flipped: with half sizes 400 and 300, pixel (500, 200) pans
  // by 100 right and 100 up.
  view_pan_centre(x - view_half_width, view_half_height - y, centre);
  view_changed = 1;
  return 0;
}

int32_t view_centre_at_cursor(int32_t x, int32_t y, int32_t pan) {
  if (x < 0 || y < 0 || x > view_window_size[0] || y > view_window_size[1]) return -1;
  return view_centre_at_point(x, y, pan, view_rotation_centre);
}

void view_zoom_box_arm() { view_zoom_box_armed = 1; }

void view_zoom_box_press(int32_t x, int32_t y) {
  // After a release with too small a box the drag goes on, so a further press must not move the
  // first corner.
  if (!view_zoom_box_armed || zoom_box_dragging) return;
  zoom_box_corners[0][0] = zoom_box_corners[1][0] = x;
  zoom_box_corners[0][1] = zoom_box_corners[1][1] = y;
  zoom_box_dragging = 1;
}

void view_zoom_box_move(int32_t x, int32_t y) {
  if (!zoom_box_dragging) return;
  zoom_box_corners[1][0] = x;
  zoom_box_corners[1][1] = y;
  const double w = view_window_size[0], h = view_window_size[1];
  const int32_t x1 = zoom_box_corners[0][0], y1 = zoom_box_corners[0][1];
  const int32_t xs[4] = {x1, x, x, x1};
  const int32_t ys[4] = {y1, y1, y, y};
  for (int k = 0; k < 4; ++k) {
    // Maps 0 ... w to -1 ... 1: at a width of 800, x = 200 gives -0.5. The next line flips y, so
    // the top edge becomes 1.
    rubber_band_corners[k][0] = 2.0 * xs[k] / w - 1.0;
    rubber_band_corners[k][1] = 1.0 - 2.0 * ys[k] / h;
  }
  view_changed = 1;
}

int32_t view_zoom_box_release(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!zoom_box_dragging) return -1;
  view_zoom_box_move(x, y);
  const int32_t x1 = zoom_box_corners[0][0], y1 = zoom_box_corners[0][1];
  const int32_t w = std::abs(x1 - x), h = std::abs(y1 - y);
  // Too small: the box stays armed and attached to the cursor.
  if (w < 5 || h < 5) return 0;
  // Centring comes before zooming, because the corners are pixels at the old zoom and a pan
  // divides by the current one.
  view_centre_at_point((x1 + x) / 2, (y1 + y) / 2, 1, view_rotation_centre);
  // The sides are at least 5 here, so no division by 0. For a 100 x 200 box in 800 x 600 the
  // quotients are 8 and 3, and the zoom grows by 600 / 200 = 3.
  if (width / w < height / h)
    view_scale_zoom(static_cast<double>(width) / w);
  else
    view_scale_zoom(static_cast<double>(height) / h);
  zoom_box_dragging = 0;
  view_zoom_box_armed = 0;
  view_changed = 1;
  return 1;
}

void view_reset_mouse_navigation() {
  view_changed = 0;
  last_cursor_point[0] = last_cursor_point[1] = 0;
  drag_rotation_steps = 0;
  drag_rotation_axis = 0;
  last_drag_tick = 0;
  drag_release_tick = 0;
  view_zoom_box_armed = 0;
}
