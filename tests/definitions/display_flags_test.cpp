// The rebuild flags between the worker thread that raises them and the UI-thread builders that take
// them. Also built alone under ThreadSanitizer (test label "tsan").
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "definitions/display_flags.h"
#include "definitions/settings.h"

namespace display_flags_test {

namespace {

TEST(DisplayFlags, AxisTriadAndCoordinateAxesStartRaised) {
  cfg_reset_display_flags();
  EXPECT_TRUE(view_is_dirty(axis_triad_dirty));
  EXPECT_TRUE(view_is_dirty(coordinate_axes_dirty));
  EXPECT_FALSE(view_is_dirty(tool_lists_dirty));
  EXPECT_TRUE(view_take_dirty(axis_triad_dirty));
  EXPECT_FALSE(view_take_dirty(axis_triad_dirty));
  work_list_dirty.assign(1000, 1);  // more levels than UNDO allows: clamped
  EXPECT_EQ(work_list_dirty.size(), static_cast<size_t>(CFG_UNDO_MAX) + 1);
  work_list_dirty.assign(3, 0);
  view_mark_machine_lists_dirty();
  int raised = 0;
  for (DirtyFlag& f : work_list_dirty) raised += view_take_dirty(f);
  EXPECT_EQ(raised, 3);
  cfg_reset_display_flags();
}

// What the worker wrote before a raise is what the builder sees after its take.
TEST(DisplayFlags, WhatTheWorkerWroteBeforeARaiseIsSeenByTheBuilder) {
  cfg_reset_display_flags();
  constexpr int rounds = 2000;
  int written = 0;  // plain data published by the raise (a tool number, an offset)
  std::atomic<int> seen{0};
  view_take_dirty(coordinate_axes_dirty);  // the start-up raise, before the worker starts
  std::thread worker([&] {
    for (int i = 1; i <= rounds; ++i) {
      written = i;
      view_raise_dirty(coordinate_axes_dirty);
      while (seen.load(std::memory_order_acquire) != i) std::this_thread::yield();
    }
  });
  int wrong = 0;
  for (int i = 1; i <= rounds; ++i) {
    while (!view_take_dirty(coordinate_axes_dirty)) std::this_thread::yield();
    wrong += written != i;
    seen.store(i, std::memory_order_release);
  }
  worker.join();
  EXPECT_EQ(wrong, 0);
  cfg_reset_display_flags();
}

// The worker raises every kind of flag the way the core does while the builders take them; no raise
// made after the builders' last take is lost.
TEST(DisplayFlags, RaisesWhileBuildersTakeAreNotLost) {
  cfg_reset_display_flags();
  work_list_dirty.assign(3, 0);
  std::atomic<bool> builders_done{false};
  std::atomic<int> raises{0};
  std::thread worker([&] {
    auto raise_all = [] {
      view_mark_machine_lists_dirty();
      tool_lists_dirty = 1;  // tool selection
      tool_list_dirty_flags[LIST_DIRTY_TOOL] = 1;
      view_raise_dirty(work_list_dirty[1]);
    };
    while (!builders_done.load(std::memory_order_acquire)) {
      raise_all();
      raises.fetch_add(1, std::memory_order_relaxed);
    }
    raise_all();  // after the builders' last frame
  });
  int taken = 0;
  while (raises.load(std::memory_order_relaxed) < 500 || taken < 50) {
    taken += view_take_dirty(axis_triad_dirty);
    taken += view_take_dirty(coordinate_axes_dirty);
    taken += view_take_dirty(tool_lists_dirty);
    taken += view_take_dirty(tool_list_dirty_flags[LIST_DIRTY_TOOL]);
    taken += view_take_dirty(work_list_dirty[1]);
    for (DirtyFlag& f : list_dirty_flags) taken += view_take_dirty(f);
  }
  builders_done.store(true, std::memory_order_release);
  worker.join();
  EXPECT_TRUE(view_take_dirty(axis_triad_dirty));
  EXPECT_TRUE(view_take_dirty(coordinate_axes_dirty));
  EXPECT_TRUE(view_take_dirty(tool_lists_dirty));
  EXPECT_TRUE(view_take_dirty(tool_list_dirty_flags[LIST_DIRTY_TOOL]));
  EXPECT_TRUE(view_take_dirty(work_list_dirty[1]));
  for (DirtyFlag& f : list_dirty_flags) EXPECT_TRUE(view_take_dirty(f));
  cfg_reset_display_flags();
}

}  // namespace

}  // namespace display_flags_test
