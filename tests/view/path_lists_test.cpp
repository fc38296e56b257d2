// The path lists wait for the end of a run: the replay shares the worker's interpreter, positions
// and tool, so a path flag raised during a run (a dropped colour file) is kept until the run ends.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <algorithm>

#include "view_test_support.h"
#include "definitions/colours.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/view_settings.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/move_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_host.h"
#include "view/gl_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"

namespace path_lists_test {

namespace {

// A replay source that counts its openings and hands over no move.
int32_t opens = 0;
int32_t count_open() {
  ++opens;
  return 1;
}
void no_close() {}
int32_t no_move(SimMove&) { return 0; }

TEST(PathLists, RebuildWaitsForTheEndOfTheRun) {
  def_reset_state();
  sim_reset_state();
  view_reset_state();
  sim_move_source = SimMoveSource{count_open, no_close, no_move, nullptr, nullptr, nullptr, nullptr};
  ListRecorder::install(100);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  path_display = 1;
  path_display_linear = 1;
  const uint32_t ids[2] = {view_fixed_list_id(FIXED_LIST_TOOL_PATH), view_fixed_list_id(FIXED_LIST_SECOND_PATH)};
  opens = 0;
  worker_running.store(1);
  view_raise_dirty(tool_path_list_dirty);
  view_raise_dirty(second_path_list_dirty);
  ListRecorder::calls.clear();
  view_update_fixed_lists();
  for (uint32_t id : ids) EXPECT_EQ(ListRecorder::lists.count(id), 0u);
  EXPECT_EQ(opens, 0);
  EXPECT_NE(tool_path_list_dirty.load(), 0);
  EXPECT_NE(second_path_list_dirty.load(), 0);
  worker_running.store(0);
  view_update_fixed_lists();
  for (uint32_t id : ids) EXPECT_EQ(ListRecorder::lists.count(id), 1u);
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(tool_path_list_dirty.load(), 0);
  ListRecorder::uninstall();
  view_reset_state();
  sim_reset_state();
  def_reset_state();
}

}  // namespace

namespace {

// Two moves: a rapid along X at y = -20 from x -40 to 40, then a feed move along X at y = 20 back.
int32_t served = 0;
int32_t two_open() {
  served = 0;
  return 1;
}
int32_t two_moves(SimMove& m) {
  if (served >= 3) return 0;
  m = SimMove{};
  m.has_motion = 1;
  m.tool_number = -1;
  m.m_code = -1;
  m.plane_first = 0;
  m.plane_second = 1;
  m.plane_normal = 2;
  const double ys[3][2] = {{-20, -20}, {-20, 20}, {20, 20}};
  const double xs[3][2] = {{-40, 40}, {40, 40}, {40, -40}};
  m.kind = served == 0 ? 0 : 1;
  m.block_command = m.kind;
  m.start = AxisPosition{{xs[served][0], ys[served][0], 0, 0, 0}};
  m.end = AxisPosition{{xs[served][1], ys[served][1], 0, 0, 0}};
  ++served;
  return 1;
}

// The tool path list in a headless render from above: the feed moves solid, the rapid dashed.
TEST(PathLists, RenderShowsSolidFeedsAndDashedRapids) {
  def_reset_state();
  sim_reset_state();
  view_reset_state();
  GlHost host;
  OPEN_GL_HOST_OR_SKIP(host, 100, 100);
  ASSERT_EQ(view_reserve_display_lists(), 1);
  sim_move_source = SimMoveSource{two_open, no_close, two_moves, nullptr, nullptr, nullptr, nullptr};
  program_position = AxisPosition{{-40, -20, 0, 0, 0}};
  display_scale = 1.0;
  top_path_colour_mode = 1;
  top_path_rgba = {1, 1, 0, 1};
  view_build_tool_path_list();
  glViewport(0, 0, 100, 100);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-50, 50, -50, 50, -10, 10);  // one pixel a millimetre
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  view_call_list(view_fixed_list_id(FIXED_LIST_TOOL_PATH));
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  const RgbImage im = read_host_image(host);
  save_render_png(im, "tool_path");
  auto lit_row = [&](int32_t y) {
    int32_t lit = 0;
    for (int32_t x = 15; x < 85; ++x) {
      int32_t best = 0;
      for (int32_t dy = -1; dy <= 1; ++dy) best = std::max<int32_t>(best, im.at(x, y + dy)[0]);
      if (best > 128) ++lit;
    }
    return lit;
  };
  EXPECT_EQ(lit_row(70), 70);  // the feed move at y = 20: every pixel
  const int32_t dashed = lit_row(30);
  EXPECT_GT(dashed, 20);       // the rapid at y = -20: about half
  EXPECT_LT(dashed, 50);
  EXPECT_EQ(im.at(50, 50)[0], 0);  // nothing between
  view_gl_host_close(host);
  view_reset_state();
  sim_reset_state();
  def_reset_state();
}

}  // namespace

}  // namespace path_lists_test
