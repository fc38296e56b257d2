// The tool list: the silhouette of a revolved profile in a headless render against the profile's
// radii, its colours by band, the cut-off colour, the translucent transition band of a tool without
// a neck, an undefined tool, and band normals where the rings degenerate.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "view_test_support.h"
#include "definitions/colours.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "run/modal_state.h"
#include "run/worker_flags.h"
#include "simulation/sim_reset.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "view/tool_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"

namespace tool_lists_test {

namespace {

// The render: 0.5 mm a pixel, x from -30 to 30 mm across, z from -60 to 20 mm upwards.
constexpr int32_t W = 120, H = 160;
const RgbaColour RED = {1, 0, 0, 1}, GREEN = {0, 1, 0, 1}, BLUE = {0, 0, 1, 1}, GREY = {0.5f, 0.5f, 0.5f, 1};

// Profile (radius, height) from the tip: a flat end mill of radius 10 up to 20, a cone to the shank
// of radius 6 at 24, the shank to 35, the holder of radius 20 from 35 to 60. The tool side begins at
// ring 3, the arbor at ring 5.
const double RADII[7] = {0, 10, 10, 6, 6, 20, 20};
const double HEIGHTS[7] = {0, 0, 20, 24, 35, 35, 60};

class ToolLists : public ::testing::Test {
 protected:
  GlHost host;
  void SetUp() override {
    def_reset_state();
    sim_reset_state();
    kin_reset();
    view_reset_state();
    ASSERT_EQ(tool_alloc_rings(), TOOL_OK);
    for (int32_t ring = 0; ring < 7; ++ring)
      for (int32_t k = 0; k < TOOL_RING_POINTS; ++k) {
        double* p = tool_ring_point(0, ring, k);
        p[0] = RADII[ring] * std::cos(k * M_PI / 18.0);
        p[1] = RADII[ring] * std::sin(k * M_PI / 18.0);
        p[2] = HEIGHTS[ring];
      }
    tool_ring_count = 7;
    tool_profile_ring_count = 3;
    tool_cut_ring_count = 5;
    current_tool.defined = 1;
    current_tool.type = 1;
    current_tool.length = 70.0f;
    current_tool_length = 20.0f;
    tool_holder_offset = 30.0;
    tool_gauge_length = 50.0;  // the tip 50 mm below the control point
    tool_neck_radius = 3.0;
    display_scale = 1.0;
    tool_top_colour_mode = 1;
    tool_top_rgba = RED;
    tool_side_rgba = GREEN;
    arbor_rgba = BLUE;
    background_rgba = GREY;
    cut_enabled = 1;
    tool_display_mode = 1;
  }
  void TearDown() override {
    ListRecorder::uninstall();
    if (host.width > 0) view_gl_host_close(host);
    tool_free_profile();
    view_reset_state();
    kin_reset();
    sim_reset_state();
    def_reset_state();
  }
  RgbImage render(const std::string& name) {
    glViewport(0, 0, W, H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-30, 30, -60, 20, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-90, 1, 0, 0);
    view_build_tool_list();
    view_call_list(view_fixed_list_id(FIXED_LIST_TOOL));
    RgbImage im = read_host_image(host);
    save_render_png(im, name);
    return im;
  }
  // Colour at (x, z) mm; pixel centres lie at odd quarter millimetres.
  static std::array<int, 3> at(const RgbImage& im, double x, double z) {
    const uint8_t* p = im.at(static_cast<int32_t>((x + 30) * 2), static_cast<int32_t>((z + 60) * 2));
    return {p[0], p[1], p[2]};
  }
};

using C = std::array<int, 3>;
const C BLACK_C = {0, 0, 0}, RED_C = {255, 0, 0}, GREEN_C = {0, 255, 0}, BLUE_C = {0, 0, 255}, GREY_C = {128, 128, 128};

// Across each straight stretch of the profile the silhouette spans the ring radius to one pixel,
// in the band's colour, with the tip 50 mm below the control point.
TEST_F(ToolLists, SilhouetteMatchesTheProfile) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  const RgbImage im = render("tool_silhouette");
  struct Stretch {
    double z0, z1, r;
    C colour;
  } stretches[] = {{0.5, 19.5, 10, RED_C}, {24.5, 34.5, 6, GREEN_C}, {35.5, 59.5, 20, BLUE_C}};
  for (const Stretch& s : stretches)
    for (double z = s.z0; z <= s.z1; z += 2.5) {
      SCOPED_TRACE("height " + std::to_string(z));
      const double zv = z - 50.0;
      EXPECT_EQ(at(im, 0.0, zv), s.colour);
      EXPECT_EQ(at(im, s.r - 0.75, zv), s.colour);
      EXPECT_EQ(at(im, -(s.r - 0.75), zv), s.colour);
      EXPECT_EQ(at(im, s.r + 0.75, zv), BLACK_C);
      EXPECT_EQ(at(im, -(s.r + 0.75), zv), BLACK_C);
    }
  EXPECT_EQ(at(im, 0.0, -50.75), BLACK_C);  // below the tip
  EXPECT_EQ(at(im, 0.0, 10.75), BLACK_C);   // above the holder
}

// Cutting off: the cutting part (and the top cap) in the background colour; the side and the arbor
// keep theirs.
TEST_F(ToolLists, CutOffDrawsTheToolInTheBackgroundColour) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  cut_enabled = 0;
  const RgbImage im = render("tool_cut_off");
  EXPECT_EQ(at(im, 0.0, -40.0), GREY_C);
  EXPECT_EQ(at(im, 0.0, -20.0), GREEN_C);
  EXPECT_EQ(at(im, 0.0, 0.0), BLUE_C);
  EXPECT_EQ(cut_enabled_drawn, 0);
}

// Without a neck the band just below the tool side (the cone from 20 to 24) is translucent with half
// alpha, even when the tool is drawn opaque; the bands above it are opaque again.
TEST_F(ToolLists, ToolWithoutNeckHasTranslucentTransitionBand) {
  OPEN_GL_HOST_OR_SKIP(host, W, H);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  tool_neck_radius = 0.0;
  tool_display_mode = 1;
  const RgbImage im = render("tool_no_neck");
  const C band = at(im, 0.0, -50.0 + 22.0);
  EXPECT_EQ(band[0], 0);
  EXPECT_GT(band[1], 60);
  EXPECT_LT(band[1], 220);
  EXPECT_EQ(at(im, 0.0, -20.0), GREEN_C);
  EXPECT_EQ(tool_side_translucent_rgba.a, 0.5f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// An undefined tool: the old list 4 goes and none is compiled.
TEST_F(ToolLists, UndefinedToolLeavesNoList) {
  ListRecorder::install(100);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  view_build_tool_list();
  const uint32_t id = view_fixed_list_id(FIXED_LIST_TOOL);
  EXPECT_EQ(ListRecorder::lists.count(id), 1u);
  current_tool.defined = 0;
  ListRecorder::calls.clear();
  view_build_tool_list();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  EXPECT_EQ(ListRecorder::lists.count(id), 0u);
}

// Band normals stay finite and unit where the cross product vanishes.
TEST(ToolBandNormal, DegenerateBandsGetNoNaN) {
  struct Case {
    double v1[3], v2[3], v3[3], p[3];
    double expected[3];
  } cases[] = {
      // Two equal rings: all four corners on one circle point pair -> radial.
      {{10, 0, 5}, {10, 0, 5}, {10, 0, 5}, {10, 0, 5}, {1, 0, 0}},
      {{0, -4, 5}, {0, -4, 5}, {0, -4, 5}, {0, -4, 5}, {0, -1, 0}},
      // A tip ring of radius 0 against another of radius 0.
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, -1}},
      // A sound band: the side of a cylinder of radius 10 at the point (10, 0): outward +X.
      {{10 * std::cos(M_PI / 18), 10 * std::sin(M_PI / 18), 0}, {10, 0, 5},
       {10 * std::cos(M_PI / 18), 10 * std::sin(M_PI / 18), 5}, {10, 0, 0},
       {std::cos(M_PI / 36), std::sin(M_PI / 36), 0}},
  };
  for (const Case& c : cases) {
    double n[3];
    view_ring_band_normal(c.v1, c.v2, c.v3, c.p, n);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c.expected[i], 1e-9);
  }
}

}  // namespace

namespace {

// Layout tools: outside a run their rings are built by selecting each and the current tool is
// selected again; during a run the list is built from the stored rings without touching the current
// tool (its number, rings and flags stay exactly as they are).
TEST(LayoutTools, DuringARunTheCurrentToolIsNeverTouched) {
  def_reset_state();
  sim_reset_state();
  view_reset_state();
  const std::string dir = ZORVEK_SAMPLES_DIR;
  tool_table_path = dir + "/atc.ttl";
  ttl_read_tool_table();
  current_tool_number = 1;
  tool_select_current(1, work_pitch);
  ASSERT_TRUE(current_tool.defined);
  tool_layout_count = 2;
  tool_layout_list[1] = 1;
  tool_layout_list[2] = 2;
  tool_layout_flags[1] = tool_layout_flags[2] = 1;
  tool_layout_positions[2][0] = 80.0;
  ListRecorder::install(100);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  auto dump = [] {
    std::vector<double> rings(tool_ring_points[0], tool_ring_points[0] + tool_ring_count * TOOL_RING_POINTS * 3);
    rings.push_back(current_tool_number);
    rings.push_back(current_tool.diameter);
    rings.push_back(current_tool_length);
    rings.push_back(tool_ring_count);
    rings.push_back(tool_lists_dirty.load());
    return rings;
  };
  const std::vector<double> before = dump();
  view_build_tool_lists();  // no run: the rings are built
  EXPECT_EQ(dump(), before);
  // A selection during the run would show: a layout number outside the table warns when selected.
  tool_layout_list[2] = 100000;
  const int messages = plat_message_count();
  worker_running.store(1);
  ListRecorder::calls.clear();
  view_build_tool_lists();
  worker_running.store(0);
  EXPECT_EQ(plat_message_count(), messages);
  EXPECT_EQ(dump(), before);
  const std::vector<uint32_t> compiled = {view_fixed_list_id(FIXED_LIST_TOOL)};
  EXPECT_EQ(ListRecorder::compiled(), compiled);
  ListRecorder::uninstall();
  view_reset_state();
  sim_reset_state();
  def_reset_state();
}

}  // namespace

namespace {

// A gang head: two tools mounted side by side, T1 under the spindle and T2 60 mm beside it in X,
// each on the sample BT40 holder. The sample tables have no such group (their machines hold one
// tool in the spindle), so the group has a table of its own.
std::string gang_table_path() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zorvek_gang_tools_" + std::to_string(::getpid()) + ".ttl");
  std::ofstream(path) << "I1\n"
                         "ATL " << ZORVEK_SAMPLES_DIR << "/holder_bt40.atl\n"
                         "MAGAZINE 1 = FLAT 10, 30 \"Flat end mill D10\"\n"
                         " LENGTH 35 PEN 1\n"
                         " LAYOUT1 0, 0, 0\n"
                         "MAGAZINE 2 = BALL 6, 12 \"Ball end mill R3\"\n"
                         " LENGTH2 40, 20, 10, 10 PEN 2\n"
                         " LAYOUT1 60, 0, 0\n";
  return path.string();
}

// The gang's two LAYOUT1 tools with T1 in the spindle: both are drawn, T1 under the control point
// and T2 at its layout offset of 60 mm in X, each with its tip its own gauge length below the
// control point (where the kinematics put the tip), its holder below the gauge point.
TEST(LayoutTools, GangToolsHangTheirGaugeLengthBelowTheControlPoint) {
  def_reset_state();
  sim_reset_state();
  kin_reset();
  view_reset_state();
  GlHost host;
  // 1 mm a pixel: x from -40 to 100 mm, z from -200 to 20 mm.
  constexpr int32_t w = 140, h = 220;
  OPEN_GL_HOST_OR_SKIP(host, w, h);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  tool_table_path = gang_table_path();
  ttl_read_tool_table();
  std::filesystem::remove(tool_table_path);
  ASSERT_EQ(holder_file_loaded, 1);
  ASSERT_EQ(tool_layout_count, 2);
  std::vector<double> gauge(3, 0.0);
  for (int32_t t : {2, 1}) {
    current_tool_number = t;
    tool_select_current(t, work_pitch);
    gauge[static_cast<size_t>(t)] = tool_gauge_length;
  }
  ASSERT_TRUE(current_tool.defined);
  ASSERT_GT(gauge[1], static_cast<double>(current_tool_length));  // the holder hangs below the gauge point too
  display_scale = 1.0;
  tool_display_mode = 1;
  cut_enabled = 1;
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-40, 100, -200, 20, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotated(-90, 1, 0, 0);
  view_build_tool_lists();
  view_call_list(view_fixed_list_id(FIXED_LIST_TOOL));
  const RgbImage im = read_host_image(host);
  save_render_png(im, "layout_tools_gang");
  // The lowest and highest drawn row (mm) in the column at x mm.
  auto column = [&](double x, double* low, double* high) {
    const int32_t px = static_cast<int32_t>(x + 40);
    *low = 1e9;
    *high = -1e9;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* p = im.at(px, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      *low = std::min(*low, y - 200.0);
      *high = std::max(*high, y + 1 - 200.0);
    }
  };
  for (int32_t t : {1, 2}) {
    SCOPED_TRACE("T" + std::to_string(t));
    double low = 0.0, high = 0.0;
    column(t == 1 ? 0.0 : 60.0, &low, &high);
    EXPECT_NEAR(low, -gauge[static_cast<size_t>(t)], 1.5);
    EXPECT_LE(high, -tool_holder_offset + 1.0);
    EXPECT_GT(high, -20.0);
  }
  view_gl_host_close(host);
  view_reset_state();
  kin_reset();
  sim_reset_state();
  def_reset_state();
}

}  // namespace

}  // namespace tool_lists_test
