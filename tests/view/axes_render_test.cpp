// Headless renders of the axis triad, the coordinate axes, the markers, the zoom box and the
// background, checked pixel by pixel; each render is kept as a PNG in renders/ of the build folder.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>
#include <string>

#include "view_test_support.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace axes_render_test {

namespace {

constexpr int32_t W = 320, H = 240;

enum Colour { RED, GREEN, BLUE };
bool is(const uint8_t* p, Colour c) {
  const int hi = c == RED ? p[0] : c == GREEN ? p[1] : p[2];
  const int lo = std::max(c == RED ? p[1] : p[0], c == BLUE ? p[1] : p[2]);
  return hi > 200 && lo < 60;
}
// Whether a pixel of the colour lies within r pixels of (x, y).
bool near(const RgbImage& im, double x, double y, Colour c, int r = 1) {
  const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int px = cx + dx, py = cy + dy;
      if (px >= 0 && py >= 0 && px < im.width && py < im.height && is(im.at(px, py), c)) return true;
    }
  return false;
}
int count(const RgbImage& im, Colour c, int x0 = 0, int y0 = 0, int x1 = W, int y1 = H) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += is(im.at(x, y), c) ? 1 : 0;
  return n;
}

class AxesRender : public ::testing::Test {
 protected:
  GlHost host;
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    kin_reset();
    view_reset_state();
    OPEN_GL_HOST_OR_SKIP(host, W, H);
    ASSERT_EQ(view_reserve_display_lists(), 1);
    view_set_window_size(W, H);
    display_scale = 100.0;
    perspective_view = 0;  // orthographic: 120 pixels per view unit
    rotary_type = ROTARY_NONE;
    machine_display_mode = tool_display_mode = work_display_mode = 0;
    coordinate_axes_display = 0;
    path_display = 0;
  }
  void TearDown() override {
    view_gl_host_close(host);
    view_reset_state();
    kin_reset();
    sim_reset_state();
    def_reset_state();
  }
  void set_view(int32_t code, double a, double b) {
    view_code = code;
    view_angle_a = a;
    view_angle_b = b;
    view_update_angle_sines();
    view_raise_dirty(axis_triad_dirty);
    view_raise_dirty(coordinate_axes_dirty);
  }
  RgbImage render(const std::string& name) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    view_render_frame(work_models[0], nullptr);
    RgbImage im = read_host_image(host);
    save_render_png(im, name);
    return im;
  }
};

// The triad's axes point where the view shows the model axes: 30 pixels from (40, 40), letters 10
// pixels beyond the tips; an axis that points at the viewer is left out. The directions are worked
// out by hand from the view rotation (A about Z, then B about X) and the code's quarter turns.
TEST_F(AxesRender, TriadShowsEachAxisInItsColourAndDirection) {
  const double c30 = std::cos(M_PI / 6), s45 = std::sqrt(0.5);
  struct Case {
    int32_t code;
    double a, b;
    double dir[3][2];  // screen direction of X, Y, Z; (0, 0) none
  } cases[] = {
      {0, 0, 0, {{1, 0}, {0, 1}, {0, 0}}},          // looking straight down Z: no Z
      {0, 90, 0, {{0, 1}, {-1, 0}, {0, 0}}},
      {0, 0, 90, {{1, 0}, {0, 0}, {0, 1}}},         // level view: Y points away
      {0, 315, 45, {{s45, -0.5}, {s45, 0.5}, {0, s45}}},
      {1, 0, 90, {{0, 0}, {-1, 0}, {0, 1}}},
      {10, 0, 0, {{0, 0}, {0, 1}, {1, 0}}},         // Z sideways
      {11, 0, 0, {{0, 1}, {0, 0}, {1, 0}}},
      {12, 30, 60, {{0, std::sin(M_PI / 3)}, {0.5, -0.5 * c30}, {c30, 0.25}}},
      {13, 0, 0, {{0, -1}, {0, 0}, {1, 0}}},        // X downwards
  };
  const Colour colours[3] = {RED, GREEN, BLUE};
  const char* names = "XYZ";
  for (const Case& c : cases) {
    const std::string name = "triad_code" + std::to_string(c.code) + "_a" + std::to_string(int(c.a)) + "_b" +
                             std::to_string(int(c.b));
    SCOPED_TRACE(name);
    set_view(c.code, c.a, c.b);
    const RgbImage im = render(name);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(1, names[i]));
      const double dx = c.dir[i][0], dy = c.dir[i][1];
      if (dx == 0 && dy == 0) {
        EXPECT_EQ(count(im, colours[i]), 0);
        continue;
      }
      for (double f : {0.3, 0.6, 0.9}) EXPECT_TRUE(near(im, 40 + f * 30 * dx, 40 + f * 30 * dy, colours[i]));
      // The letter: 10 pixels beyond the tip along the axis (straight up or down for a vertical
      // axis); a stroke of it lies within 8 pixels of its centre.
      const double len = std::hypot(dx * 30, dy * 30);
      const double lx = 40 + dx * 30 + (dx == 0 ? 0 : dx * 30 / len * 10);
      const double ly = 40 + dy * 30 + (dx == 0 ? (dy > 0 ? 10 : -10) : dy * 30 / len * 10);
      EXPECT_TRUE(near(im, lx, ly, colours[i], 8));
      EXPECT_GT(count(im, colours[i]), 20);
    }
  }
}

// The coordinate axes from the machine origin, 1.5 view units long: at angles 0 the X axis runs to
// the right and Y upwards from the centre (120 pixels per unit); at B = 90, Z runs upwards.
TEST_F(AxesRender, CoordinateAxesRunAlongTheMachineAxes) {
  coordinate_axes_display = 1;
  struct Case {
    double a, b;
    Colour colour;
    double dx, dy;  // pixels per view unit along the axis
    Colour absent;
  } cases[] = {{0, 0, RED, 120, 0, BLUE}, {0, 0, GREEN, 0, 120, BLUE}, {0, 90, BLUE, 0, 120, GREEN},
               {90, 0, RED, 0, 120, BLUE}};
  for (const Case& c : cases) {
    const std::string name = "axes_a" + std::to_string(int(c.a)) + "_b" + std::to_string(int(c.b));
    SCOPED_TRACE(name);
    set_view(0, c.a, c.b);
    const RgbImage im = render(name);
    for (double u : {0.2, 0.5, 0.8}) EXPECT_TRUE(near(im, W / 2.0 + u * c.dx, H / 2.0 + u * c.dy, c.colour));
    // The axis pointing at (or away from) the viewer shows no length beside the triad.
    EXPECT_LE(count(im, c.absent, 100, 0, W, H), 4);
  }
}

// With no work offset, tilted plane or table placement the list holds only the three machine axes;
// an external work offset adds its short light axes there.
TEST_F(AxesRender, ExternalWorkOffsetAddsItsLightAxes) {
  coordinate_axes_display = 1;
  set_view(0, 0, 0);
  const RgbImage plain = render("axes_plain");
  // The light red end would be at offset (-50, -50) mm: 60 pixels left and down of the centre.
  auto light_red = [](const uint8_t* p) { return p[0] > 200 && p[1] > 90 && p[1] < 160 && p[2] > 90 && p[2] < 160; };
  auto count_light = [&](const RgbImage& im) {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 60; x < W; ++x) n += light_red(im.at(x, y)) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count_light(plain), 0);
  external_work_offset[0] = -50.0;
  external_work_offset[1] = -50.0;
  view_raise_dirty(coordinate_axes_dirty);
  const RgbImage offset = render("axes_work_offset");
  EXPECT_GT(count_light(offset), 3);  // 0.05 units: 6 pixels to the right of (100, 60)
  EXPECT_TRUE(light_red(offset.at(103, 60)) || light_red(offset.at(103, 59)) || light_red(offset.at(103, 61)));
}

// The picked point and the rotation centre light their projected pixels in red; a zoom box draws its
// red band, one of zero size nothing.
TEST_F(AxesRender, MarkersAndZoomBox) {
  set_view(0, 0, 0);
  picked_point[0] = 50.0;   // 0.5 view units: 60 pixels right of the centre
  picked_point[1] = 25.0;   // 30 pixels up
  picked_point_marker = 2;
  const RgbImage picked = render("marker_picked_point");
  EXPECT_EQ(picked_point_marker, 1);
  EXPECT_TRUE(near(picked, W / 2.0 + 60, H / 2.0 + 30, RED, 1));
  EXPECT_EQ(count(picked, RED, 100, 0, W, H), count(picked, RED, W / 2 + 55, H / 2 + 25, W / 2 + 66, H / 2 + 36));

  picked_point_marker = 0;
  rotation_centre_display = 1;
  view_rotation_centre[0] = 0.2;  // the rotation centre is the middle of the view
  view_rotation_centre[1] = -0.3;
  const RgbImage centre = render("marker_rotation_centre");
  EXPECT_TRUE(near(centre, W / 2.0, H / 2.0, RED, 1));
  EXPECT_LE(count(centre, RED, 100, 0, W, H), 49);
  rotation_centre_display = 0;

  zoom_box_dragging = 1;
  zoom_box_corners[0][0] = 80;
  zoom_box_corners[0][1] = 60;
  zoom_box_corners[1][0] = 240;
  zoom_box_corners[1][1] = 180;
  const double band[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};  // pixels 80-240, 60-180
  for (int k = 0; k < 4; ++k) {
    rubber_band_corners[k][0] = band[k][0];
    rubber_band_corners[k][1] = band[k][1];
  }
  const RgbImage box = render("zoom_box");
  EXPECT_TRUE(near(box, 80, 120, RED));
  EXPECT_TRUE(near(box, 240, 120, RED));
  EXPECT_TRUE(near(box, 160, 60, RED));
  EXPECT_TRUE(near(box, 160, 180, RED));
  EXPECT_FALSE(near(box, 160, 120, RED, 20));
  zoom_box_corners[1][0] = 80;
  zoom_box_corners[1][1] = 60;
  const RgbImage none = render("zoom_box_zero");
  EXPECT_EQ(count(none, RED, 75, 55, W, H), 0);
}

// A new background colour applied from the working set is the clear colour of the next frame.
TEST_F(AxesRender, AppliedBackgroundClearsTheNextFrame) {
  set_view(0, 0, 0);
  view_revert_working_colours();
  working_colours[COLOUR_BACKGROUND] = cfg_colour_rgb(40, 80, 160);
  view_apply_colour_settings();
  const RgbImage im = render("background");
  const uint8_t* p = im.at(W - 5, H - 5);
  EXPECT_NEAR(p[0], 40, 1);
  EXPECT_NEAR(p[1], 80, 1);
  EXPECT_NEAR(p[2], 160, 1);
  EXPECT_FLOAT_EQ(background_rgba.a, 1.0f);
}

}  // namespace

}  // namespace axes_render_test
