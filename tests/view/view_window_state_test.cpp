// Size handling of the view window and the hand-over to a new GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "definitions/display_flags.h"
#include "view/display_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "workmodel/work_model.h"

namespace view_window_state_test {


namespace {

struct Case {
  int32_t w, h;
  int32_t stride;       // 3w rounded up to a multiple of 4
  int32_t cw, ch;       // capture size after clamping
  double aspect;
};

TEST(ViewWindowState, ResizeSetsCaptureStrideAspectAndTriad) {
  const Case cases[] = {
      {5, 7, 16, 5, 7, 5.0 / 7.0},        // 15 bytes -> 16
      {4, 3, 12, 4, 3, 4.0 / 3.0},        // 12 bytes already aligned
      {1, 1, 4, 1, 1, 1.0},               // 3 -> 4
      {641, 480, 1924, 641, 480, 641.0 / 480.0},
      {800, 0, 2400, 800, 1, 800.0},      // a minimised view: height clamped to 1
      {0, 0, 4, 1, 1, 1.0},
      {-3, 20, 4, 1, 20, 1.0 / 20.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    axis_triad_dirty.store(0);
    view_window_resized(c.w, c.h);
    EXPECT_EQ(capture_size[0], c.cw);
    EXPECT_EQ(capture_size[1], c.ch);
    EXPECT_EQ(capture_row_stride, c.stride);
    EXPECT_EQ(movie_frame_size, c.stride * c.ch);
    EXPECT_TRUE(std::isfinite(view_aspect));
    EXPECT_DOUBLE_EQ(view_aspect, c.aspect);
    EXPECT_EQ(view_window_size[0], c.cw);
    EXPECT_EQ(view_window_size[1], c.ch);
    EXPECT_TRUE(view_is_dirty(axis_triad_dirty)) << "triad geometry follows the size";
  }
  view_reset_state();
}

// A new context has none of the old lists: every flag is raised, every block of every work is
// marked changed and the old reservation is forgotten.
TEST(ViewWindowState, ContextLossRaisesEveryFlagAndMarksEveryBlock) {
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 20, 20, 20};
  ASSERT_EQ(work_create_box(work, box, 1.0), 1);
  ASSERT_GT(work.block_count, 1);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 0;
  for (DirtyFlag& f : list_dirty_flags) f.store(0);
  for (DirtyFlag& f : work_list_dirty) f.store(0);
  for (DirtyFlag& f : tool_list_dirty_flags) f.store(0);
  axis_triad_dirty.store(0);
  coordinate_axes_dirty.store(0);
  tool_lists_dirty.store(0);
  tool_path_list_dirty.store(0);
  second_path_list_dirty.store(0);
  base_shape_list_dirty.store(0);
  picked_point_marker = 1;
  display_list_base = 1234;

  view_context_lost();

  EXPECT_EQ(display_list_base, 0u);
  for (DirtyFlag& f : list_dirty_flags) EXPECT_TRUE(view_is_dirty(f));
  for (DirtyFlag& f : work_list_dirty) EXPECT_TRUE(view_is_dirty(f));
  for (DirtyFlag& f : tool_list_dirty_flags) EXPECT_TRUE(view_is_dirty(f));
  EXPECT_TRUE(view_is_dirty(axis_triad_dirty));
  EXPECT_TRUE(view_is_dirty(coordinate_axes_dirty));
  EXPECT_TRUE(view_is_dirty(tool_lists_dirty));
  EXPECT_TRUE(view_is_dirty(tool_path_list_dirty));
  EXPECT_TRUE(view_is_dirty(second_path_list_dirty));
  EXPECT_TRUE(view_is_dirty(base_shape_list_dirty));
  EXPECT_EQ(picked_point_marker, 2);
  for (int32_t b = 0; b < work.block_count; ++b) EXPECT_EQ(work.block_changed[b], 1) << "block " << b;
  work_model_reset();
  view_reset_state();
}

}  // namespace

}  // namespace view_window_state_test
