// The path lists wait for the end of a run: the replay shares the worker's interpreter, positions
// and tool, so a path flag raised during a run (a dropped colour file) is kept until the run ends.
#include <gtest/gtest.h>

#include "definitions/definitions.h"
#include "simulation/simulation.h"
#include "view/view.h"
#include "view_test_support.h"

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
