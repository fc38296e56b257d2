// View transform and projection; see view_transform.h.
#include "view/view_transform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <utility>

#include "platform/platform.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "workmodel/work_model.h"

// Maps model points to the screen twice, as GL matrices for drawing and as plain arithmetic for
// the CPU. A size change enters through view_set_window_size, which derives the halves, the aspect
// and the perspective scales that both sides share. A frame starts with view_clear for the
// projection, then view_apply_view_transform on the model-view matrix. The rotation centre is
// stored already divided by display_scale, so it has to be computed again when that scale changes,
// and the fit zoom is worked out after it.
double display_scale = 500.0;
double view_rotation_centre[3] = {0.0, 0.0, 0.0};
double view_zoom = 1.0;
double view_fit_zoom = 1.0;
// The size and scales start as those of a 1 x 1 view; tan 15 degrees = 2 - sqrt 3.
double perspective_tan = 0.26794919243112270;
double view_aspect = 1.0;
int32_t view_window_size[2] = {1, 1};
double view_half_width = 0.5;
double view_half_height = 0.5;
double perspective_pixel_scale = 0.5 / 0.26794919243112270;
double perspective_pan_scale = 0.5 / 0.26794919243112270 / 4.0;

// The tens digit picks the first turn (1 and 2 are +90 and -90 about Y, 3 and 4 are +90 and -90
// about X) and the units digit the turn about Z: 0, 90, 180 or -90 degrees.
const int32_t view_code_values[VIEW_CODE_COUNT] = {0,  1,  2,  3,  10, 11, 12, 13, 20, 21,
                                                   22, 23, 30, 31, 32, 33, 40, 41, 42, 43};

namespace {

// One view code: V(p)[i] = sign[i] * p[from[i]], and the GL rotations that make it (the first
// about first_axis, 0 X or 1 Y, by first_angle; then second_angle about Z).
struct ViewCodeForm {
  int32_t code;
  int8_t from[3];
  double sign[3];
  int8_t first_axis;
  double first_angle;
  double second_angle;
};

// Both halves of a row must describe the same turn, or picking drifts away from the drawing. Code
// 11 takes (1, 2, 3) to (3, 1, 2): the swap reads p[2], p[0], p[1], and in GL the Z turn gives
// (-2, 1, 3), then the Y turn (3, 1, 2). Code 0 has no row.
constexpr ViewCodeForm view_code_forms[VIEW_CODE_COUNT - 1] = {
    {1, {1, 0, 2}, {-1, 1, 1}, 0, 0, 90},    {2, {0, 1, 2}, {-1, -1, 1}, 0, 0, 180},
    {3, {1, 0, 2}, {1, -1, 1}, 0, 0, -90},   {10, {2, 1, 0}, {1, 1, -1}, 1, 90, 0},
    {11, {2, 0, 1}, {1, 1, 1}, 1, 90, 90},   {12, {2, 1, 0}, {1, -1, 1}, 1, 90, 180},
    {13, {2, 0, 1}, {1, -1, -1}, 1, 90, -90}, {20, {2, 1, 0}, {-1, 1, 1}, 1, -90, 0},
    {21, {2, 0, 1}, {-1, 1, -1}, 1, -90, 90}, {22, {2, 1, 0}, {-1, -1, -1}, 1, -90, 180},
    {23, {2, 0, 1}, {-1, -1, 1}, 1, -90, -90}, {30, {0, 2, 1}, {1, -1, 1}, 0, 90, 0},
    {31, {1, 2, 0}, {-1, -1, 1}, 0, 90, 90},  {32, {0, 2, 1}, {-1, -1, -1}, 0, 90, 180},
    {33, {1, 2, 0}, {1, -1, -1}, 0, 90, -90}, {40, {0, 2, 1}, {1, 1, -1}, 0, -90, 0},
    {41, {1, 2, 0}, {-1, 1, -1}, 0, -90, 90}, {42, {0, 2, 1}, {-1, 1, 1}, 0, -90, 180},
    {43, {1, 2, 0}, {1, 1, 1}, 0, -90, -90},
};

// Slot in view_code_forms of each code 0 ... 43, -1 for none.
struct CodeSlots {
  int8_t slot[44];
};
constexpr CodeSlots make_code_slots() {
  CodeSlots s{};
  // Zero is a valid slot, so codes without a row, such as 0 or 14, need -1 to be told apart from
  // row 0.
  for (int8_t& v : s.slot) v = -1;
  for (int i = 0; i < VIEW_CODE_COUNT - 1; ++i) s.slot[view_code_forms[i].code] = static_cast<int8_t>(i);
  return s;
}
constexpr CodeSlots code_slots = make_code_slots();

// Null means no turn, for code 0 as well as for unknown codes. The range test comes first because
// it guards the table index.
inline const ViewCodeForm* form_of(int32_t code) {
  if (code < 0 || code > 43 || code_slots.slot[code] < 0) return nullptr;
  return &view_code_forms[code_slots.slot[code]];
}

}  // namespace

void view_update_projection_scales() {
  // fov / 360 x pi is half the angle in radians: 30 degrees gives pi / 12, which is 15 degrees.
  perspective_tan = std::tan(perspective_fov / 360.0 * 3.14159265358979323846);
  // Pixels per view unit at distance 1 from the eye. A view 600 pixels high gives 300 / 0.268,
  // about 1120, and a quarter of that, about 280, at the rotation centre.
  perspective_pixel_scale = view_half_height / perspective_tan;
  perspective_pan_scale = perspective_pixel_scale / std::fabs(camera_distance);
}

void view_set_window_size(int32_t width, int32_t height) {
  // At least one pixel each way keeps the aspect and the scales finite when the window collapses
  // to nothing.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  view_window_size[0] = width;
  view_window_size[1] = height;
  view_half_width = 0.5 * width;
  view_half_height = 0.5 * height;
  view_aspect = static_cast<double>(width) / height;
  // Reads view_half_height, so it has to follow the halves.
  view_update_projection_scales();
  view_set_axis_triad_geometry(width, height);
}

void view_set_projection() {
  if (perspective_view)
    gluPerspective(perspective_fov, view_aspect, 0.01, 15.0);
  else
    glOrtho(-view_aspect, view_aspect, -1.0, 1.0, 0.01, 15.0);
  view_update_projection_scales();
}

void view_apply_view_code_rotation() {
  const ViewCodeForm* f = form_of(view_code);
  if (f == nullptr) return;
  // GL multiplies each new rotation on the right, so the Z turn issued second is the one that acts
  // on the point first.
  if (f->first_angle != 0.0) glRotated(f->first_angle, f->first_axis == 0 ? 1.0 : 0.0, f->first_axis == 1 ? 1.0 : 0.0, 0.0);
  if (f->second_angle != 0.0) glRotated(f->second_angle, 0.0, 0.0, 1.0);
}

void view_apply_view_transform() {
  const double z = view_zoom;
  const double* c = view_rotation_centre;
  // The centre terms cancel: zoom x (R(p - c) + c) - zoom x c leaves zoom x R(p - c). The rotation
  // centre therefore stays at (0, 0, camera_distance) at every zoom and angle.
  glTranslated(-c[0] * z, -c[1] * z, camera_distance - c[2] * z);
  glScaled(z, z, z);
  glTranslated(c[0], c[1], c[2]);
  glRotated(-view_angle_b, 1.0, 0.0, 0.0);
  glRotated(view_angle_a, 0.0, 0.0, 1.0);
  if (view_code > 0) view_apply_view_code_rotation();
  glTranslated(-c[0], -c[1], -c[2]);
}

// Leaves GL_PROJECTION as the current matrix mode, so the caller must select the model-view matrix
// before applying the view transform.
void view_clear() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, view_window_size[0], view_window_size[1]);
  glClearColor(background_rgba.r, background_rgba.g, background_rgba.b, background_rgba.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  view_set_projection();
}

void view_code_rotate_point(double point[3]) {
  const ViewCodeForm* f = form_of(view_code);
  if (f == nullptr) return;
  // The copy is needed because the swap would otherwise read coordinates it has already
  // overwritten.
  const double p[3] = {point[0], point[1], point[2]};
  for (int i = 0; i < 3; ++i) point[i] = f->sign[i] * p[f->from[i]];
}

void view_code_unrotate_point(double point[3]) {
  const ViewCodeForm* f = form_of(view_code);
  if (f == nullptr) return;
  const double v[3] = {point[0], point[1], point[2]};
  // Each sign is 1 or -1 and so its own inverse; writing to from[i] undoes the swap. For code 11,
  // (3, 1, 2) returns to (1, 2, 3).
  for (int i = 0; i < 3; ++i) point[f->from[i]] = f->sign[i] * v[i];
}

double view_project_to_screen(const double model_point[3], double* depth, double pixel[2]) {
  const double z = view_zoom;
  double q0 = (model_point[0] / display_scale - view_rotation_centre[0]) * z;
  double q1 = (model_point[1] / display_scale - view_rotation_centre[1]) * z;
  double q2 = (model_point[2] / display_scale - view_rotation_centre[2]) * z;
  if (view_code > 0) {
    if (const ViewCodeForm* f = form_of(view_code)) {
      const double q[3] = {q0, q1, q2};
      q0 = f->sign[0] * q[f->from[0]];
      q1 = f->sign[1] * q[f->from[1]];
      q2 = f->sign[2] * q[f->from[2]];
    }
  }
  // The GL side turns by view_angle_a and view_angle_b themselves, this side by their stored sines
  // and cosines, so the two agree only while these are updated together.
  const double ca = view_angle_trig[VIEW_TRIG_COS_A], sa = view_angle_trig[VIEW_TRIG_SIN_A];
  const double cb = view_angle_trig[VIEW_TRIG_COS_B], sb = view_angle_trig[VIEW_TRIG_SIN_B];
  const double u = sa * q0 + ca * q1;
  const double d = cb * q2 - sb * u;
  *depth = d;
  const double sx = ca * q0 - sa * q1;
  const double sy = cb * u + sb * q2;
  // In the orthographic view one unit is half the height on both axes, since glOrtho spans the
  // aspect sideways. In perspective the scale grows towards the eye: at 600 pixels high, about 280
  // at depth 0 and 560 at depth 2.
  const double w = perspective_view ? perspective_pixel_scale / std::fabs(d + camera_distance) : view_half_height;
  pixel[0] = w * sx + view_half_width;
  pixel[1] = view_half_height - w * sy;
  return pixel[1];
}

void view_compute_rotation_centre() {
  double p[3] = {0.0, 0.0, 0.0};
  const WorkModel& work = work_models[current_work_index];
  if (view_center_set) {
    for (int i = 0; i < 3; ++i) p[i] = view_center[i];
  } else if (machine_view_center_set) {
    for (int i = 0; i < 3; ++i) p[i] = machine_view_center[i];
  } else if (ini_view_centre_set) {
    for (int i = 0; i < 3; ++i) p[i] = ini_view_centre[i];
  } else if (work_defined && work.extent_min != nullptr && work.extent_max != nullptr) {
    for (int i = 0; i < 3; ++i) p[i] = 0.5 * (work.extent_min[i] + work.extent_max[i]);
  } else {
    for (int i = 0; i < 3; ++i) p[i] = work_offsets[0][i];
    // Index 0 is already in the sum, so only a higher index adds its own offset; otherwise offset
    // 0 would count twice.
    if (work_offset_index > 0 && work_offset_index < CTL_WORK_OFFSET_COUNT)
      for (int i = 0; i < 3; ++i) p[i] += work_offsets[work_offset_index][i];
  }
  double turned[3];
  kin_apply_rotary_view_transform(p, turned);
  for (int i = 0; i < 3; ++i) view_rotation_centre[i] = turned[i] / display_scale;
  // Runs last because the fit measures the work's corners from the new centre.
  view_update_fit_zoom();
}

double view_work_fit_zoom() {
  const WorkModel& work = work_models[current_work_index];
  if (!work_defined || work.nx == 0 || work.extent_min == nullptr || work.extent_max == nullptr) return 0.0;
  const double* lo = work.extent_min;
  const double* hi = work.extent_max;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]) || hi[i] < lo[i] || std::fabs(lo[i]) > 1e9 || std::fabs(hi[i]) > 1e9)
      return 0.0;
  if (!(display_scale > 0.0) || !std::isfinite(display_scale)) return 0.0;
  // The share of the half view the work may take: a tenth of the view stays free on every side.
  constexpr double fill = 0.8;
  // Half sizes are in orthographic view units, where the half height is 1 and the half width
  // equals the aspect.
  const double half_w = view_aspect > 0.0 && std::isfinite(view_aspect) ? view_aspect : 1.0;
  const double ca = view_angle_trig[VIEW_TRIG_COS_A], sa = view_angle_trig[VIEW_TRIG_SIN_A];
  const double cb = view_angle_trig[VIEW_TRIG_COS_B], sb = view_angle_trig[VIEW_TRIG_SIN_B];
  const double t = perspective_tan;
  const double reach = -camera_distance;  // the eye's distance from the rotation centre
  double zoom = 0.0;
  bool bounded = false;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the corner number choose low or high per axis: corner 5 is high X, low Y,
    // high Z.
    const double p[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
    double turned[3];
    kin_apply_rotary_view_transform(p, turned);
    // The corner at zoom 1 in view space, as view_project_to_screen places it.
    double q[3];
    for (int i = 0; i < 3; ++i) q[i] = turned[i] / display_scale - view_rotation_centre[i];
    view_code_rotate_point(q);
    const double u = sa * q[0] + ca * q[1];
    const double depth = cb * q[2] - sb * u;  // towards the eye
    const double sx = ca * q[0] - sa * q[1];
    const double sy = cb * u + sb * q[2];
    // Largest zoom z with |s| z within the half view h: orthographic |s| z <= fill h; perspective
    // |s| z <= fill h t (reach - depth z), so z (|s| + fill h t depth) <= fill h t reach.
    for (const auto& [s, h] : {std::pair<double, double>{sx, half_w}, std::pair<double, double>{sy, 1.0}}) {
      double limit;
      if (perspective_view) {
        // With s = 0.5, h = 1 and depth 0 the limit is 0.8 x 0.268 x 4 / 0.5, about 1.71. At depth
        // 0.5 it falls to about 1.41, as the corner nears the eye while zooming.
        const double den = std::fabs(s) + fill * h * t * depth;
        // Not above zero means the corner recedes at least as fast as it spreads, so no zoom
        // pushes it out of view. The negated test also skips NaN.
        if (!(den > 0.0)) continue;
        limit = fill * h * t * reach / den;
      } else {
        if (!(std::fabs(s) > 0.0)) continue;
        limit = fill * h / std::fabs(s);
      }
      if (!std::isfinite(limit) || limit <= 0.0) continue;
      // The tightest limit wins. The first is taken as it is, because a minimum with the starting
      // 0 would stay 0.
      zoom = bounded ? std::min(zoom, limit) : limit;
      bounded = true;
    }
  }
  return bounded ? zoom : 0.0;
}

void view_update_fit_zoom() {
  const double z = view_work_fit_zoom();
  if (z > 0.0) view_fit_zoom = z;
}

void view_set_reversal_offsets() {
  for (int i = 0; i < 3; ++i) view_reversal_offsets[i] = table_moved_axes[i] ? -machine_position[i] : 0.0;
}

void view_reset_transform() {
  display_scale = 500.0;
  for (double& c : view_rotation_centre) c = 0.0;
  view_zoom = 1.0;
  view_fit_zoom = 1.0;
  // Brings the aspect, halves and perspective scales back by deriving them, so they can't differ
  // from what a real 1 x 1 size gives.
  view_set_window_size(1, 1);
}
