// Headless renders of the work through the frame renderer: the shaded block seen from the top
// (silhouette and lit colour), a pocket cut with pen 3, a painted face, and the end points of
// style 5. Expected pixels come from the orthographic mapping and the fixed-function lighting
// worked out here; each render is kept as a PNG in renders/ of the build folder.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "view_test_support.h"
#include "work_display_support.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "simulation/sim_reset.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_draw.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace work_display_render_test {

namespace {

constexpr int32_t W = 240, H = 240;
constexpr double SCALE = 30.0, ZOOM = 1.5;
constexpr double PX_PER_MM = (H / 2.0) * ZOOM / SCALE;  // orthographic: half the height per view unit

using workdisplay::cut_pocket;
using workdisplay::make_box;

// The lit colour of a face turned to the viewer under light 0 of view code 0: light ambient 0.1
// plus the default scene ambient 0.2, and the diffuse term n . L with n = (0, 0, 1) and L the unit
// vector of (0.5, 0.5, 1); no specular (the material has none).
int lit_byte(float colour) {
  const double diffuse = 1.0 / std::sqrt(0.25 + 0.25 + 1.0);
  return static_cast<int>(std::lround(255.0 * std::min(1.0, colour * (0.1 + 0.2 + diffuse))));
}
void expect_lit(const uint8_t* p, const RgbaColour& c, const char* what) {
  EXPECT_NEAR(p[0], lit_byte(c.r), 3) << what;
  EXPECT_NEAR(p[1], lit_byte(c.g), 3) << what;
  EXPECT_NEAR(p[2], lit_byte(c.b), 3) << what;
}

class WorkDisplayRender : public ::testing::Test {
 protected:
  GlHost host;
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    kin_reset();
    work_model_reset();
    view_reset_state();
    OPEN_GL_HOST_OR_SKIP(host, W, H);
    ASSERT_EQ(view_reserve_display_lists(), 1);
    view_set_window_size(W, H);
    display_scale = SCALE;
    view_zoom = ZOOM;
    perspective_view = 0;
    rotary_type = ROTARY_NONE;
    machine_display_mode = tool_display_mode = 0;
    work_display_mode = 1;
    coordinate_axes_display = 0;
    path_display = 0;
    view_code = 0;
    set_angles(0.0, 0.0);  // elevation 0: looking down the Z axis, X to the right, Y up
    work_rgba = RgbaColour{0.6f, 0.4f, 0.2f, 1.0f};
    pen_rgbas[2] = RgbaColour{0.2f, 0.6f, 0.3f, 1.0f};
    paint_rgba = RgbaColour{0.7f, 0.2f, 0.6f, 1.0f};
  }
  void TearDown() override {
    view_free_block_list_ids(work_models[0], &block_list_ids[0]);
    view_gl_host_close(host);
    work_model_reset();
    view_reset_state();
    kin_reset();
    sim_reset_state();
    def_reset_state();
  }
  static void set_angles(double a, double b) {
    view_angle_a = a;
    view_angle_b = b;
    view_update_angle_sines();
    view_raise_dirty(axis_triad_dirty);
  }
  // Centres the view on a model point (mm).
  static void centre_on(double x, double y, double z) {
    view_rotation_centre[0] = x / SCALE;
    view_rotation_centre[1] = y / SCALE;
    view_rotation_centre[2] = z / SCALE;
  }
  RgbImage render(const std::string& name) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    view_render_frame(work_models[0], block_list_ids[0]);
    RgbImage im = read_host_image(host);
    save_render_png(im, name);
    return im;
  }
  // Window pixel (x right, y up) of a model point in the top view centred on (cx, cy).
  static int px(double x, double cx) { return static_cast<int>(std::floor(W / 2.0 + PX_PER_MM * (x - cx))); }
  static int py(double y, double cy) { return static_cast<int>(std::floor(H / 2.0 + PX_PER_MM * (y - cy))); }
  static bool background(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
};

// A 30 x 20 mm block 10.5 mm high (its top lies between two grid layers, so it comes from the cell
// pass) seen from the top at zoom 1.5: its outline lies where the orthographic mapping puts it,
// to the pixel, and its top shows the lit work colour.
TEST_F(WorkDisplayRender, TopViewOfABlockHasItsSilhouetteAndTheLitWorkColour) {
  const double box[6] = {0, 0, 0, 30, 20, 10.5};
  make_box(box, 1.0);
  centre_on(15, 10, 10.5);
  const RgbImage im = render("work_block_top");
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));

  // Row through the middle: the first and last non-background columns.
  const int row = H / 2, col = W / 2;
  int left = -1, right = -1;
  for (int x = 0; x < W; ++x)
    if (!background(im.at(x, row))) {
      if (left < 0) left = x;
      right = x;
    }
  EXPECT_NEAR(left, px(0, 15), 1);
  EXPECT_NEAR(right, px(30, 15) - 1, 1);
  int bottom = -1, top = -1;
  for (int y = 0; y < H; ++y)
    if (!background(im.at(col, y))) {
      if (bottom < 0) bottom = y;
      top = y;
    }
  EXPECT_NEAR(bottom, py(0, 10), 1);
  EXPECT_NEAR(top, py(20, 10) - 1, 1);
  expect_lit(im.at(col, row), work_rgba, "top face");
  expect_lit(im.at(px(2, 15), py(17, 10)), work_rgba, "top face near a corner");
  EXPECT_TRUE(background(im.at(px(-2, 15), row)));
}

// A pocket cut with pen 3 shows pen 3's colour on its floor and the work colour around it; a
// painted work shows the paint colour.
TEST_F(WorkDisplayRender, PocketShowsThePenColourAndPaintShowsThePaintColour) {
  const double box[6] = {0, 0, 0, 30, 20, 10.5};
  WorkModel& w = make_box(box, 1.0);
  cut_pocket(w, 10.2, 7.2, 19.8, 12.8, 6.5, 4.0, 3);  // floor x 8.2-21.8, y 5.2-14.8
  centre_on(15, 10, 10.5);
  RgbImage im = render("work_pocket_pen3");
  expect_lit(im.at(px(15, 15), py(10, 10)), pen_rgbas[2], "pocket floor");
  expect_lit(im.at(px(12, 15), py(8, 10)), pen_rgbas[2], "pocket floor off centre");
  expect_lit(im.at(px(3, 15), py(10, 10)), work_rgba, "top beside the pocket");
  expect_lit(im.at(px(15, 15), py(18, 10)), work_rgba, "top behind the pocket");

  work_paint_all(w);
  for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  im = render("work_painted");
  expect_lit(im.at(px(15, 15), py(10, 10)), paint_rgba, "painted pocket floor");
  expect_lit(im.at(px(3, 15), py(10, 10)), paint_rgba, "painted top");
}

// Style 5: the end points of all three grids in their colours, seen at an angle.
TEST_F(WorkDisplayRender, Style5ShowsRedGreenAndBlueEndPoints) {
  const double box[6] = {0, 0, 0, 10, 10, 10};
  make_box(box, 1.0);
  centre_on(5, 5, 5);
  set_angles(30.0, 50.0);
  view_zoom = 3.0;
  mesh_mode = 5;
  const RgbImage im = render("work_end_points_style5");
  int red = 0, green = 0, blue = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = im.at(x, y);
      if (x < 80 && y < 80) continue;  // the axis triad's corner
      red += p[0] > 200 && p[1] < 60 && p[2] < 60;
      green += p[1] > 200 && p[0] < 60 && p[2] < 60;
      blue += p[2] > 200 && p[0] < 60 && p[1] < 60;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 20);
  EXPECT_GT(blue, 20);
}

// The lists compiled from vertex arrays (blocks meshed side by side) show the very pixels of the
// lists drawn call by call: a pocket of two pens seen at an angle, opaque, semi-transparent over
// the pocket's far wall, and painted.
TEST_F(WorkDisplayRender, ArrayListsShowTheSamePixelsAsListsDrawnCallByCall) {
  const double box[6] = {0, 0, 0, 30, 20, 10.5};
  WorkModel& w = make_box(box, 0.5);
  cut_pocket(w, 6.2, 5.7, 15.1, 14.3, 5.5, 4.0, 3);
  cut_pocket(w, 17.3, 4.2, 24.6, 9.9, 7.5, 3.0, 2);
  pen_rgbas[1] = RgbaColour{0.3f, 0.3f, 0.9f, 1.0f};
  centre_on(15, 10, 5);
  set_angles(30.0, 50.0);
  GlDrawCalls call_by_call = gl_draw_calls_direct;
  call_by_call.arrays = nullptr;
  struct Case {
    const char* name;
    int32_t display_mode;
    float alpha;
    bool paint;
  } cases[] = {{"opaque", 1, 1.0f, false}, {"transparent", 2, 0.5f, false}, {"painted", 1, 1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    work_display_mode = c.display_mode;
    work_rgba.a = c.alpha;
    if (c.paint) work_paint_all(w);
    RgbImage images[2];
    for (int k = 0; k < 2; ++k) {
      view_gl_draw_calls = k == 0 ? &call_by_call : &gl_draw_calls_direct;
      for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
      view_raise_dirty(work_list_dirty[0]);
      images[k] = render(std::string("work_lists_") + c.name + (k == 0 ? "_calls" : "_arrays"));
    }
    view_gl_draw_calls = &gl_draw_calls_direct;
    int64_t lit = 0, differing = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint8_t* a = images[0].at(x, y);
        const uint8_t* b = images[1].at(x, y);
        lit += !background(a);
        differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      }
    EXPECT_GT(lit, W * H / 8);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace

}  // namespace work_display_render_test
