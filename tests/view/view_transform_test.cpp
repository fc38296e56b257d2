/*
 * Checks how model points become window pixels: the CPU projection with its angles, view codes,
 * zoom and perspective scales, the rotation centre, and the reversal offsets. The code under test
 * reads global state, so each test sets the globals it needs on top of the fixture's resets, calls
 * the update functions that refresh derived values, and then projects. Most expected numbers are
 * worked out by hand from the window size and display scale. The last test instead draws the same
 * points with GL, reads the image back and compares the lit pixel with the CPU result.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "view_test_support.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "simulation/sim_reset.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace view_transform_test {

namespace {

const double kPi = 3.14159265358979323846;

// Angles are changed through here because the sines are derived values: writing view_angle_a or
// view_angle_b alone would leave the projection turning by the previous angles.
void set_angles(double a, double b) {
  view_angle_a = a;
  view_angle_b = b;
  view_update_angle_sines();
}

// The state under test is global, so every test starts from a full reset. TearDown drops the work
// that the rotation centre test creates and any view code a test leaves set.
class ViewTransform : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    kin_reset();
    sim_reset_state();
    plat_reset();
    work_model_reset();
    view_reset_state();
    view_code = 0;
    // Comes after view_reset_state so that the reset cannot overwrite the angles, and so that the
    // sines match them before the first projection.
    set_angles(0, 0);
  }
  void TearDown() override {
    work_model_reset();
    view_code = 0;
  }
};

// The Part's reference view: A = B = 0, scale 500, zoom 1, centre at the origin, 800 x 600.
TEST_F(ViewTransform, ReferenceViewMapsOneDisplayUnitToHalfTheHeight) {
  perspective_view = 0;
  view_set_window_size(800, 600);
  // The depth starts at 9 so that the expected 0 shows it was really written.
  double depth = 9, pixel[2];
  const double p[3] = {500, 0, 0};
  // The return value is the number of pixels per display unit, 600 / 2 = 300. The point is 500 /
  // 500 = 1 unit to the right, so x = 400 + 300 = 700.
  EXPECT_DOUBLE_EQ(view_project_to_screen(p, &depth, pixel), 300.0);
  EXPECT_DOUBLE_EQ(pixel[0], 700.0);
  EXPECT_DOUBLE_EQ(pixel[1], 300.0);
  EXPECT_DOUBLE_EQ(depth, 0.0);
  // A point on the view axis keeps the window centre and changes only its depth, 250 / 500 = 0.5;
  // depth grows towards the viewer.
  const double on_z[3] = {0, 0, 250};
  view_project_to_screen(on_z, &depth, pixel);
  EXPECT_DOUBLE_EQ(pixel[0], 400.0);
  EXPECT_DOUBLE_EQ(pixel[1], 300.0);
  EXPECT_DOUBLE_EQ(depth, 0.5);
}

TEST_F(ViewTransform, ElevationAndViewCodeTurnTheAxesOnTheScreen) {
  perspective_view = 0;
  view_set_window_size(800, 600);
  double depth, pixel[2];
  // B = 90: +Z up the screen, +Y into it.
  set_angles(0, 90);
  const double up[3] = {0, 0, 100};
  view_project_to_screen(up, &depth, pixel);
  EXPECT_NEAR(pixel[0], 400, 1e-9);
  // Pixel y counts down from the top edge, so a point higher on the screen has the smaller y: 100
  // / 500 = 0.2 units gives 300 - 60 = 240.
  EXPECT_NEAR(pixel[1], 300 - 60, 1e-9);  // 0.2 display units x 300 pixels
  const double back[3] = {0, 100, 0};
  view_project_to_screen(back, &depth, pixel);
  EXPECT_NEAR(depth, -0.2, 1e-12);
  EXPECT_NEAR(pixel[0], 400, 1e-9);
  EXPECT_NEAR(pixel[1], 300, 1e-9);
  // View code 1 ("RIGHT-Y,BACK+X"), A = B = 0: -Y to the right, +X up.
  set_angles(0, 0);
  view_code = 1;
  const double minus_y[3] = {0, -100, 0};
  view_project_to_screen(minus_y, &depth, pixel);
  EXPECT_NEAR(pixel[0], 460, 1e-9);
  EXPECT_NEAR(pixel[1], 300, 1e-9);
  const double plus_x[3] = {100, 0, 0};
  view_project_to_screen(plus_x, &depth, pixel);
  EXPECT_NEAR(pixel[0], 400, 1e-9);
  EXPECT_NEAR(pixel[1], 240, 1e-9);
}

// Each code sends the direction named after RIGHT to display +x and the one after BACK to +y;
// read independently from the AXIS DIRECTION text.
TEST_F(ViewTransform, ViewCodesFollowTheirAxisDirectionAndUndo) {
  const struct {
    int32_t code;
    const char* text;
  } codes[] = {{1, "RIGHT-Y,BACK+X"},  {2, "RIGHT-X,BACK-Y"},  {3, "RIGHT+Y,BACK-X"},  {10, "RIGHT+Z,BACK+Y"},
               {11, "RIGHT+Z,BACK+X"}, {12, "RIGHT+Z,BACK-Y"}, {13, "RIGHT+Z,BACK-X"}, {20, "RIGHT-Z,BACK+Y"},
               {21, "RIGHT-Z,BACK+X"}, {22, "RIGHT-Z,BACK-Y"}, {23, "RIGHT-Z,BACK-X"}, {30, "RIGHT+X,BACK-Z"},
               {31, "RIGHT-Y,BACK-Z"}, {32, "RIGHT-X,BACK-Z"}, {33, "RIGHT+Y,BACK-Z"}, {40, "RIGHT+X,BACK+Z"},
               {41, "RIGHT-Y,BACK+Z"}, {42, "RIGHT-X,BACK+Z"}, {43, "RIGHT+Y,BACK+Z"}};
  // Turns a sign and an axis letter into a unit vector: "-Y" gives index 'Y' - 'X' = 1 and the
  // vector (0, -1, 0). Only the first two characters are read, so the rest of the text may follow
  // them.
  auto direction = [](const char* signed_axis, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    out[signed_axis[1] - 'X'] = signed_axis[0] == '+' ? 1 : -1;
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(c.text);
    view_code = c.code;
    double right[3], back[3];
    // The texts have a fixed layout: the sign after RIGHT is at index 5 and the sign after BACK at
    // index 12.
    direction(c.text + 5, right);
    direction(c.text + 12, back);
    view_code_rotate_point(right);
    view_code_rotate_point(back);
    EXPECT_EQ(right[0], 1);
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(back[1], 1);
    EXPECT_EQ(back[0], 0);
    // A right-handed turn: right x back = up.
    double up[3] = {0, 0, 0};
    const char* r = c.text + 5;
    const char* b = c.text + 12;
    // The axis indices 0, 1 and 2 add up to 3, so subtracting the two used ones leaves the third.
    // For "RIGHT-Y,BACK+X", ri = 1 and bi = 0 give ui = 2, the Z axis.
    const int ri = r[1] - 'X', bi = b[1] - 'X', ui = 3 - ri - bi;
    const double rs = r[0] == '+' ? 1 : -1, bs = b[0] == '+' ? 1 : -1;
    const double handed = ((bi - ri + 3) % 3 == 1) ? 1 : -1;  // X x Y = Z cyclically
    // Example for "RIGHT-Y,BACK+X": (0 - 1 + 3) % 3 = 2 makes handed -1, and -1 * 1 * -1 = 1, so
    // +Z must come out as up. A mirrored mapping would pass the right and back checks but fail
    // here.
    up[ui] = rs * bs * handed;
    view_code_rotate_point(up);
    EXPECT_EQ(up[2], 1);

    const double start[3] = {1.25, -3.5, 7.75};
    double p[3] = {start[0], start[1], start[2]};
    view_code_rotate_point(p);
    view_code_unrotate_point(p);
    // The comparison is byte for byte, so turning there and back may not round. The start values
    // contain no zero, since a change from 0 to -0 would count as a difference here.
    EXPECT_EQ(std::memcmp(p, start, sizeof p), 0);
  }
  view_code = 7;  // not a code: nothing changes
  double p[3] = {1, 2, 3};
  view_code_rotate_point(p);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[2], 3);
}

TEST_F(ViewTransform, PerspectiveScalesTheOffsetByTheDistance) {
  perspective_view = 1;
  view_set_window_size(800, 600);
  // Half the window height over the tangent of 15 degrees, half of a 30 degree vertical field of
  // view: 300 / 0.26795 is about 1119.6 pixels.
  const double scale = 300.0 / std::tan(15.0 * kPi / 180.0);
  EXPECT_NEAR(perspective_pixel_scale, scale, 1e-9);
  EXPECT_NEAR(perspective_pan_scale, scale / 4, 1e-9);
  // Depth 0 puts the point at view depth -4.
  double depth, pixel[2];
  const double p[3] = {100, 50, 0};
  view_project_to_screen(p, &depth, pixel);
  EXPECT_DOUBLE_EQ(depth, 0.0);
  // At distance 4 a display unit covers about 1119.6 / 4 = 279.9 pixels, so 100 / 500 = 0.2 units
  // moves the point about 56 pixels to the right.
  EXPECT_NEAR(pixel[0], 400 + scale / 4 * 0.2, 1e-9);
  EXPECT_NEAR(pixel[1], 300 - scale / 4 * 0.1, 1e-9);
}

// A program that starts orthographic and switches later must project with finite, current scales.
TEST_F(ViewTransform, PerspectiveScalesAreCurrentAfterStartingOrthographic) {
  perspective_view = 0;
  view_set_window_size(800, 600);
  const double scale = 300.0 / std::tan(15.0 * kPi / 180.0);
  EXPECT_NEAR(perspective_pixel_scale, scale, 1e-9);
  // Only the flag changes, with no new window size call, so the projection has to work with the
  // scales computed while the view was orthographic.
  perspective_view = 1;  // the @ key, before the projection is reloaded
  double depth, pixel[2];
  const double p[3] = {100, 0, 0};
  view_project_to_screen(p, &depth, pixel);
  ASSERT_TRUE(std::isfinite(pixel[0]));
  EXPECT_NEAR(pixel[0], 400 + scale / 4 * 0.2, 1e-9);
  // A resize while orthographic keeps them current too.
  perspective_view = 0;
  view_set_window_size(400, 200);
  EXPECT_NEAR(perspective_pixel_scale, 100.0 / std::tan(15.0 * kPi / 180.0), 1e-9);
  EXPECT_NEAR(perspective_pan_scale, perspective_pixel_scale / 4, 1e-12);
}

// The rotation centre comes from the first source that exists.
TEST_F(ViewTransform, RotationCentreTakesTheFirstSourceThatExists) {
  const double box[6] = {-40, 10, -30, 60, 50, 0};  // midpoint (10, 30, -15)
  // The four flags say which sources exist in a row, in falling priority. With none of them, the
  // centre is the external offset in entry 0 plus the entry chosen by offset_index; index 0 adds
  // nothing, so the last row expects 100 and not 200.
  struct Row {
    const char* name;
    bool controller, machine, settings, work;
    int32_t offset_index;
    double expected[3];
  } rows[] = {
      {"controller first", true, true, true, true, 3, {1, 2, 3}},
      {"machine next", false, true, true, true, 3, {4, 5, 6}},
      {"settings next", false, false, true, true, 3, {7, 8, 9}},
      {"work midpoint", false, false, false, true, 3, {10, 30, -15}},
      {"external plus selected offset", false, false, false, false, 3, {100 + 5, 200 - 7, 300 + 0.5}},
      {"external offset alone", false, false, false, false, 0, {100, 200, 300}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    work_model_reset();
    view_center_set = r.controller;
    // All three stored centres are filled in every row, even where their flag is off, so a source
    // used without checking its flag gives a wrong number.
    const double cc[3] = {1, 2, 3}, mc[3] = {4, 5, 6}, ic[3] = {7, 8, 9};
    std::memcpy(view_center, cc, sizeof cc);
    machine_view_center_set = r.machine;
    std::memcpy(machine_view_center, mc, sizeof mc);
    ini_view_centre_set = r.settings;
    std::memcpy(ini_view_centre, ic, sizeof ic);
    work_defined = r.work;
    if (r.work) {
      work_models[0].level_count = 1;
      ASSERT_EQ(work_create_box(work_models[0], box, 2.0), 1);
    }
    work_offsets[0] = AxisPosition{};
    work_offsets[0][0] = 100;
    work_offsets[0][1] = 200;
    work_offsets[0][2] = 300;
    work_offsets[3][0] = 5;
    work_offsets[3][1] = -7;
    work_offsets[3][2] = 0.5;
    work_offset_index = r.offset_index;
    // The centre is kept in display units, so the model coordinates are divided by this scale: the
    // machine row expects 4 / 250 = 0.016 in X.
    display_scale = 250;
    view_compute_rotation_centre();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(view_rotation_centre[i], r.expected[i] / 250, 1e-12) << i;
  }
}

// An axis that moves the table gets the negated machine position, 12 to -12 and -5 to 5. Y is not
// marked as a table axis, so its position 34 must leave the offset at 0.
TEST_F(ViewTransform, ReversalOffsetsFollowTheTableAxes) {
  table_moved_axes[0] = 1;
  table_moved_axes[2] = 1;
  machine_position[0] = 12;
  machine_position[1] = 34;
  machine_position[2] = -5;
  view_set_reversal_offsets();
  EXPECT_EQ(view_reversal_offsets[0], -12);
  EXPECT_EQ(view_reversal_offsets[1], 0);
  EXPECT_EQ(view_reversal_offsets[2], 5);
}

// Renders one point with GL and returns the lit pixel (x from the left, y from the top), or false.
bool render_point(GlHost& host, const double model[3], int32_t* x, int32_t* y) {
  view_clear();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  view_apply_view_transform();
  // Depth test and lighting are off so that the point can neither be hidden nor shaded, and size 1
  // keeps it to one pixel. The scan below relies on this when it takes any nonzero red byte as the
  // point.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glPointSize(1.0f);
  glColor3f(1, 1, 1);
  glBegin(GL_POINTS);
  // GL gets the point in display units, the same division by display_scale that the hand-worked
  // projections use.
  glVertex3d(model[0] / display_scale, model[1] / display_scale, model[2] / display_scale);
  glEnd();
  std::vector<uint8_t> image(static_cast<size_t>(view_gl_host_image_size(host, GL_HOST_RGB)));
  EXPECT_EQ(view_gl_host_read_pixels(host, GL_HOST_RGB, image.data(), static_cast<int64_t>(image.size())),
            GL_HOST_OK);
  // Rows are addressed by the host's stride, as they may be padded beyond 3 bytes per pixel. The
  // image starts with the bottom row, so the row is flipped for y: row 0 of 120 becomes y = 119.
  const int64_t stride = view_gl_host_row_stride(host.width, GL_HOST_RGB);
  bool found = false;
  for (int32_t row = 0; row < host.height; ++row)
    for (int32_t col = 0; col < host.width; ++col)
      if (image[static_cast<size_t>(row * stride + col * 3)] > 0) {
        EXPECT_FALSE(found) << "more than one pixel lit";
        found = true;
        *x = col;
        *y = host.height - 1 - row;
      }
  return found;
}

// Runs each view code through both projections, three views and three points, 18 cases per code,
// and requires both paths to agree within a pixel.
TEST_F(ViewTransform, CpuProjectionLightsTheSamePixelAsGl) {
  const int32_t width = 160, height = 120;
  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, width, height);
  view_set_window_size(width, height);
  const double views[][3] = {{315, 45, 1.0}, {30, -60, 2.5}, {200, 120, 0.7}};  // A, B, zoom
  const double points[][3] = {{120, -80, 60}, {-250, 40, -100}, {10, 200, 150}};
  const double centre[3] = {0.1, -0.05, 0.2};
  // Counts the cases in which GL lit a pixel. At 18 cases per code, the final bound of 240 needs
  // the equivalent of more than 13 codes fully on the screen.
  int compared = 0;
  for (int32_t projection = 0; projection < 2; ++projection) {
    perspective_view = projection;
    for (int32_t code : view_code_values) {
      view_code = code;
      for (const auto& v : views) {
        set_angles(v[0], v[1]);
        view_zoom = v[2];
        // Set directly, without view_compute_rotation_centre, so the values are already in display
        // units. A centre off the origin also brings the shift before the turn into the
        // comparison.
        std::memcpy(view_rotation_centre, centre, sizeof centre);
        for (const auto& p : points) {
          SCOPED_TRACE(::testing::Message() << "perspective " << projection << " code " << code << " A " << v[0]
                                            << " B " << v[1] << " point " << p[0] << "," << p[1] << "," << p[2]);
          double depth, pixel[2];
          view_project_to_screen(p, &depth, pixel);
          int32_t gx = -1, gy = -1;
          const bool lit = render_point(host, p, &gx, &gy);
          // One pixel is left free at each border, because rounding there may decide whether GL
          // still draws the point.
          const bool inside = pixel[0] >= 1 && pixel[0] < width - 1 && pixel[1] >= 1 && pixel[1] < height - 1;
          // Off the screen for GL only when the CPU puts it at or beyond the border row.
          if (!lit) {
            EXPECT_FALSE(inside) << "CPU " << pixel[0] << "," << pixel[1] << " but GL drew nothing";
            continue;
          }
          // GL reports a whole pixel, so its centre is compared: gx = 80 stands for 80.5 and
          // accepts CPU values from 79.5 to 81.5.
          EXPECT_LE(std::fabs(gx + 0.5 - pixel[0]), 1.0) << pixel[0] << " vs " << gx;
          EXPECT_LE(std::fabs(gy + 0.5 - pixel[1]), 1.0) << pixel[1] << " vs " << gy;
          ++compared;
        }
      }
    }
  }
  // Most cases land on the screen; the comparison must not pass by skipping them all.
  EXPECT_GT(compared, 240);
  view_gl_host_close(host);
}

}  // namespace

}  // namespace view_transform_test
