// Mouse navigation driven through its entry points with synthetic pixel sequences: rotate steps of
// 2.5 degrees, zoom drags, the wheel, the zoom box, panning, centring at the cursor and the flick.
// Expected angles, zoom factors and centres are worked out by hand from the view geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/mouse_navigation.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace mouse_navigation_test {

namespace {

class MouseNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    kin_reset();
    sim_reset_state();
    plat_reset();
    work_model_reset();
    view_reset_state();
    work_defined = 0;
    view_code = 0;
    perspective_view = 0;
    view_set_window_size(800, 600);
    set_angles(0, 45);
  }
  void TearDown() override {
    work_model_reset();
    work_defined = 0;
    view_reset_state();
  }
  static void set_angles(double a, double b) {
    view_angle_a = a;
    view_angle_b = b;
    view_update_angle_sines();
  }
  // A drag from (x0, y0) by (dx, dy) in one step.
  static int32_t drag(int32_t mode, int32_t x0, int32_t y0, int32_t dx, int32_t dy, uint32_t tick = 1000) {
    last_cursor_point[0] = x0;
    last_cursor_point[1] = y0;
    return view_drag_step(mode, x0 + dx, y0 + dy, tick);
  }
};

TEST_F(MouseNavigation, RotateDragTurnsInStepsOfTwoAndAHalfDegrees) {
  struct Row {
    double a, b;
    int32_t dx, dy;
    double a_after, b_after;
    int32_t steps, axis;
  };
  // 800 x 600: 72 steps over half the width (180 degrees), 36 over half the height (90 degrees).
  const Row rows[] = {
      {0, 45, 400, 0, 180, 45, 72, 1},     // half the width: half a turn
      {0, 45, 100, 0, 45, 45, 18, 1},      // 100 * 72 / 400 = 18 steps
      {0, 200, 100, 0, 315, 200, 18, 1},   // seen from below the azimuth runs the other way
      {350, 45, 40, 0, 7.5, 45, 7, 1},     // 7.2 + 0.5 -> 7 steps, past 360
      {10, 45, -40, 0, 352.5, 45, -7, 1},  // below 0
      {0, 45, 5, 1, 2.5, 45, 1, 1},        // 0.9 + 0.5 -> one step
      {0, 45, 0, 150, 0, 0, -18, 2},       // down lowers B: 150 * 36 / 300 = 18 steps
      {0, 45, 10, -300, 0, 135, 36, 2},    // up by half the height: +90
      {0, 10, 0, 60, 0, 352.5, -7, 2},     // below 0 wraps
  };
  for (const Row& r : rows) {
    set_angles(r.a, r.b);
    EXPECT_EQ(drag(11, 400, 300, r.dx, r.dy), 1);
    EXPECT_DOUBLE_EQ(view_angle_a, r.a_after) << r.a << " " << r.dx << " " << r.dy;
    EXPECT_DOUBLE_EQ(view_angle_b, r.b_after) << r.b << " " << r.dx << " " << r.dy;
    EXPECT_EQ(drag_rotation_steps, r.steps);
    EXPECT_EQ(drag_rotation_axis, r.axis);
    EXPECT_EQ(last_cursor_point[0], 400 + r.dx);
    // The sines follow the angles.
    EXPECT_NEAR(view_angle_trig[VIEW_TRIG_COS_A], std::cos(r.a_after * M_PI / 180), 1e-12);
  }
}

TEST_F(MouseNavigation, SmallMovesAddUpUntilTheyCount) {
  last_cursor_point[0] = 100;
  last_cursor_point[1] = 100;
  EXPECT_EQ(view_drag_step(11, 102, 100, 10), 0);
  EXPECT_EQ(view_angle_a, 0.0);
  EXPECT_EQ(last_cursor_point[0], 100);  // not stored: the next move counts from 100
  EXPECT_EQ(view_drag_step(11, 103, 100, 20), 1);
  EXPECT_DOUBLE_EQ(view_angle_a, 2.5);  // 3 * 72 / 400 + 0.5 -> 1 step
  // Half width 800: 3 pixels give 0 steps and the last position is kept.
  view_set_window_size(1600, 600);
  set_angles(0, 45);
  EXPECT_EQ(drag(11, 100, 100, 3, 0), 0);
  EXPECT_EQ(last_cursor_point[0], 100);
  EXPECT_EQ(view_angle_a, 0.0);
  EXPECT_EQ(view_drag_step(11, 106, 100, 30), 1);  // 6 * 72 / 800 + 0.5 -> 1 step
  EXPECT_DOUBLE_EQ(view_angle_a, 2.5);
}

TEST_F(MouseNavigation, ZoomDragWheelAndLimits) {
  // Right by half the width: 1.1^20; up by a quarter of the height: divided by 1.1^10.
  EXPECT_EQ(drag(12, 0, 300, 400, 0), 1);
  EXPECT_NEAR(view_zoom, 6.727499949325611, 1e-12);
  EXPECT_EQ(last_drag_tick, 0u);  // no spin follows a zoom drag
  view_zoom = 1.0;
  drag(12, 400, 300, 0, -150);
  EXPECT_NEAR(view_zoom, 1.0 / 2.5937424601, 1e-12);
  // The wheel: +2 steps, then -3.
  view_zoom = 1.0;
  view_zoom_steps(2);
  EXPECT_NEAR(view_zoom, 1.21, 1e-12);
  view_zoom_steps(-3);
  EXPECT_NEAR(view_zoom, 1.0 / 1.1, 1e-12);
  // Repeated zooming stays finite and above 0.
  for (int k = 0; k < 50; ++k) view_zoom_steps(32767);
  EXPECT_TRUE(std::isfinite(view_zoom));
  EXPECT_EQ(view_zoom, VIEW_ZOOM_MAX);
  for (int k = 0; k < 50; ++k) drag(12, 0, 300, -30000, 0);
  EXPECT_GT(view_zoom, 0.0);
  EXPECT_EQ(view_zoom, VIEW_ZOOM_MIN);
  view_zoom = 1.0;
  view_scale_zoom(std::nan(""));
  view_scale_zoom(-2.0);
  EXPECT_EQ(view_zoom, 1.0);
}

TEST_F(MouseNavigation, PanDragMovesTheCentreWithTheCursor) {
  // A = 0, B = 0 (looking down Z), orthographic 800 x 600: 300 pixels a display unit.
  set_angles(0, 0);
  drag(13, 400, 300, 150, -60);  // the scene follows the cursor: the centre moves the other way
  EXPECT_NEAR(view_rotation_centre[0], -0.5, 1e-12);
  EXPECT_NEAR(view_rotation_centre[1], -0.2, 1e-12);
  EXPECT_NEAR(view_rotation_centre[2], 0.0, 1e-12);
  EXPECT_EQ(last_drag_tick, 0u);
  // A point that was under the first pixel is under the second one now.
  const double p[3] = {0, 0, 0};  // display_scale 500: the model origin
  double depth, pixel[2];
  view_project_to_screen(p, &depth, pixel);
  EXPECT_NEAR(pixel[0], 550.0, 1e-9);
  EXPECT_NEAR(pixel[1], 240.0, 1e-9);
  // A = 90, B = 90, zoom 2: the projected point still follows the cursor.
  set_angles(90, 90);
  view_zoom = 2.0;
  view_project_to_screen(p, &depth, pixel);
  const double before[2] = {pixel[0], pixel[1]};
  drag(13, 200, 200, -40, 25);
  view_project_to_screen(p, &depth, pixel);
  EXPECT_NEAR(pixel[0], before[0] - 40, 1e-9);
  EXPECT_NEAR(pixel[1], before[1] + 25, 1e-9);
  // Perspective: a point at the centre's depth follows the cursor too.
  perspective_view = 1;
  view_update_projection_scales();
  for (double& c : view_rotation_centre) c = 0.0;
  view_project_to_screen(p, &depth, pixel);
  drag(13, 200, 200, 30, 10);
  view_project_to_screen(p, &depth, pixel);
  EXPECT_NEAR(pixel[0], 430.0, 1e-9);
  EXPECT_NEAR(pixel[1], 310.0, 1e-9);
}

TEST_F(MouseNavigation, FlickKeepsSpinningOnlyWhenReleasedWithin75ms) {
  set_angles(0, 45);
  drag(11, 400, 300, 10, 0, 5000);  // 10 * 72 / 400 + 0.5 -> 2 steps
  EXPECT_EQ(drag_rotation_steps, 2);
  EXPECT_EQ(view_drag_release(5074), 1);
  EXPECT_EQ(view_drag_release(5075), 0);
  const double a = view_angle_a;
  view_spin_step();
  view_spin_step();
  EXPECT_DOUBLE_EQ(view_angle_a, a + 10.0);
  // On the elevation: B turns at the last rate, wrapping at 360.
  set_angles(0, 355);
  drag(11, 400, 300, 0, -25, 7000);  // up 25: 3 + 0.5 -> 3 steps
  EXPECT_EQ(drag_rotation_axis, 2);
  EXPECT_DOUBLE_EQ(view_angle_b, 2.5);  // 355 + 7.5 - 360
  view_spin_step();
  EXPECT_DOUBLE_EQ(view_angle_b, 10.0);
  // A zoom or pan step leaves no flick.
  drag(12, 400, 300, 10, 0, 8000);
  EXPECT_EQ(view_drag_release(8001), 0);
}

TEST_F(MouseNavigation, ZoomBoxZoomsByTheSmallerQuotientAndSmallBoxesStayArmed) {
  set_angles(0, 0);
  view_zoom_box_arm();
  EXPECT_EQ(view_zoom_box_armed, 1);
  view_zoom_box_press(100, 100);
  EXPECT_EQ(zoom_box_dragging, 1);
  view_zoom_box_press(500, 500);  // ignored while dragging
  EXPECT_EQ(zoom_box_corners[0][0], 100);
  view_zoom_box_move(104, 200);
  // The band's corners in normalised device coordinates.
  EXPECT_DOUBLE_EQ(rubber_band_corners[0][0], 2.0 * 100 / 800 - 1);
  EXPECT_DOUBLE_EQ(rubber_band_corners[2][1], 1 - 2.0 * 200 / 600);
  // 4 x 100: not applied, still armed and attached to the cursor.
  EXPECT_EQ(view_zoom_box_release(104, 200, 800, 600), 0);
  EXPECT_EQ(view_zoom_box_armed, 1);
  EXPECT_EQ(zoom_box_dragging, 1);
  EXPECT_EQ(view_zoom, 1.0);
  view_zoom_box_move(250, 180);
  EXPECT_EQ(zoom_box_corners[1][0], 250);
  // 200 x 100 in 800 x 600: 800 / 200 = 4 < 600 / 100 = 6, so times 4. Over empty space the
  // centre moves to the box centre (200, 150): 200 pixels left and 150 up of the view centre.
  EXPECT_EQ(view_zoom_box_release(300, 200, 800, 600), 1);
  EXPECT_DOUBLE_EQ(view_zoom, 4.0);
  EXPECT_NEAR(view_rotation_centre[0], -200.0 / 300, 1e-12);
  EXPECT_NEAR(view_rotation_centre[1], 150.0 / 300, 1e-12);
  EXPECT_EQ(view_zoom_box_armed, 0);
  EXPECT_EQ(zoom_box_dragging, 0);
  // A tall box: 800 / 100 = 8 is not below 600 / 300 = 2, so times 2.
  view_zoom = 1.0;
  view_zoom_box_arm();
  view_zoom_box_press(0, 0);
  EXPECT_EQ(view_zoom_box_release(100, 300, 800, 600), 1);
  EXPECT_DOUBLE_EQ(view_zoom, 2.0);
}

TEST_F(MouseNavigation, CentreAtCursorTakesTheSurfacePointOrPansOverEmptySpace) {
  set_angles(0, 0);
  display_scale = 100.0;
  // Empty space: M (pan 1) moves the centre to the cursor's place; the angle keys (pan 0) do not.
  EXPECT_EQ(view_centre_at_cursor(700, 0, 0), -1);
  EXPECT_EQ(view_rotation_centre[0], 0.0);
  EXPECT_EQ(view_centre_at_cursor(700, 0, 1), 0);
  EXPECT_NEAR(view_rotation_centre[0], 1.0, 1e-12);
  EXPECT_NEAR(view_rotation_centre[1], 1.0, 1e-12);
  EXPECT_EQ(view_centre_at_cursor(801, 0, 1), -1);  // outside the view: nothing
  EXPECT_EQ(view_centre_at_cursor(10, -1, 1), -1);
  // A block 100 x 80 x 40 mm, pitch 1, centred: the cursor 90 pixels right and 60 up of the view
  // centre lies over the top face at (80, 60, 40) mm.
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 80, 40};
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  work_defined = 1;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = 0.2;
  EXPECT_EQ(view_centre_at_cursor(490, 240, 0), 1);
  EXPECT_NEAR(view_rotation_centre[0], 0.8, 1e-12);
  EXPECT_NEAR(view_rotation_centre[1], 0.6, 1e-12);
  EXPECT_NEAR(view_rotation_centre[2], 0.4, 1e-12);
}

}  // namespace

}  // namespace mouse_navigation_test
