#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "view_test_support.h"
#include "definitions/definitions_reset.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "view/display_lists.h"
#include "view/gl_lists.h"
#include "view/view_reset.h"
#include "workmodel/work_model.h"

namespace list_flags_test {

namespace {

constexpr uint32_t BASE = 700;

class ListFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    def_reset_state();
    view_reset_state();
    ListRecorder::install(BASE);
    DrawRecorder::install();
    ASSERT_EQ(view_reserve_display_lists(), 1);
    ListRecorder::calls.clear();
    // A loaded base shape, so that list 33 has something to show.
    base_shape_model.level_count = 1;
    const double box[6] = {0, 0, 0, 4, 4, 4};
    ASSERT_EQ(work_create_box(base_shape_model, box, 1.0), 1);
  }
  void TearDown() override {
    work_model_reset();
    DrawRecorder::uninstall();
    ListRecorder::uninstall();
    view_reset_state();
    def_reset_state();
  }
  static std::set<uint32_t> numbers_built() {
    std::set<uint32_t> out;
    for (uint32_t id : ListRecorder::compiled()) out.insert(id - BASE);
    return out;
  }
};

TEST_F(ListFlags, FirstFrameBuildsTheAxisTriadAndTheCoordinateAxes) {
  view_update_fixed_lists();
  EXPECT_EQ(numbers_built(), (std::set<uint32_t>{1, 2}));
  ListRecorder::calls.clear();
  view_update_fixed_lists();  // nothing raised since
  EXPECT_TRUE(ListRecorder::compiled().empty());
}

TEST_F(ListFlags, EveryRaisedFlagBuildsItsListAndNoUnusedId) {
  path_display = path_display_linear = 1;  // every list shown
  base_shape_display = tool_display_mode = machine_display_mode = 1;
  current_tool.defined = 1;  // a tool, a basic model and a vice, so that lists 4, 3 and 27 exist
  basic_model_count = 1;
  vice_model_count = 1;
  view_update_fixed_lists();
  view_mark_machine_lists_dirty();
  tool_lists_dirty = 1;
  view_raise_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  view_raise_dirty(tool_path_list_dirty);
  view_raise_dirty(second_path_list_dirty);
  view_raise_dirty(base_shape_list_dirty);
  picked_point_marker = 2;
  ListRecorder::calls.clear();
  view_update_fixed_lists();
  // No rotary axes: no second head or table part (19, 26); the head and table builders compile
  // their axis lists (12-14, 22-24) with them.
  EXPECT_EQ(numbers_built(),
            (std::set<uint32_t>{1, 2, 3, 4, 11, 12, 13, 14, 18, 21, 22, 23, 24, 25, 27, 28, 31, 32, 33}));
  EXPECT_EQ(picked_point_marker, 1);
  for (uint32_t id : ListRecorder::created) {
    const uint32_t n = id - BASE;
    EXPECT_FALSE((n >= 5 && n <= 10) || n == 20 || n == 29) << n;
    EXPECT_TRUE(id >= BASE && id < BASE + 400034) << id;
  }
  // Every flag was taken: nothing more to build.
  EXPECT_FALSE(view_is_dirty(axis_triad_dirty));
  for (const DirtyFlag& f : list_dirty_flags) EXPECT_FALSE(view_is_dirty(f));
  for (const DirtyFlag& f : tool_list_dirty_flags) EXPECT_FALSE(view_is_dirty(f));
  ListRecorder::calls.clear();
  view_update_fixed_lists();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  // The head-rotary flag of the tool profile alone rebuilds the head lists (19 only on HEAD machines).
  view_raise_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  view_update_fixed_lists();
  EXPECT_EQ(numbers_built(), (std::set<uint32_t>{11, 12, 13, 14, 18}));
  rotary_type = ROTARY_HEAD;
  ListRecorder::calls.clear();
  view_raise_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  view_update_fixed_lists();
  EXPECT_EQ(numbers_built(), (std::set<uint32_t>{11, 12, 13, 14, 18, 19}));
}

// A raise that lands while a builder compiles its list is kept for the next frame: the builder took
// its flag before it built.
TEST_F(ListFlags, ARaiseDuringTheBuildIsKept) {
  static const GlListCalls raising = {
      ListRecorder::gen,
      [](uint32_t id) {
        ListRecorder::begin(id);
        if (id == BASE + FIXED_LIST_COORDINATE_AXES) view_raise_dirty(coordinate_axes_dirty);  // the worker
      },
      ListRecorder::end, ListRecorder::erase, ListRecorder::is, ListRecorder::call};
  view_gl_list_calls = &raising;
  view_update_fixed_lists();
  EXPECT_TRUE(view_is_dirty(coordinate_axes_dirty));
  ListRecorder::install(BASE + 0);  // plain recorder, same reservation
  view_update_fixed_lists();
  EXPECT_EQ(numbers_built(), (std::set<uint32_t>{2}));
  EXPECT_FALSE(view_is_dirty(coordinate_axes_dirty));
}

// A list whose display is off keeps its raised flag and is built once, when it is shown.
TEST_F(ListFlags, AHiddenListIsBuiltOnceWhenShown) {
  current_tool.defined = 1;
  view_update_fixed_lists();
  struct Case {
    const char* name;
    DirtyFlag* flag;
    int32_t* display;
    std::set<uint32_t> numbers;
  } cases[] = {
      {"tool", &tool_lists_dirty, &tool_display_mode, {FIXED_LIST_TOOL}},
      {"table", &list_dirty_flags[VIEW_LIST_TABLE], &machine_display_mode, {21, 22, 23, 24}},
      {"head 1", &list_dirty_flags[VIEW_LIST_HEAD1], &machine_display_mode, {FIXED_LIST_HEAD1}},
      {"tool path", &tool_path_list_dirty, &path_display, {FIXED_LIST_TOOL_PATH}},
      {"second path", &second_path_list_dirty, &path_display_linear, {FIXED_LIST_SECOND_PATH}},
      {"base shape", &base_shape_list_dirty, &base_shape_display, {FIXED_LIST_BASE_SHAPE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *c.display = 0;
    view_raise_dirty(*c.flag);
    ListRecorder::calls.clear();
    view_update_fixed_lists();
    view_update_fixed_lists();
    EXPECT_TRUE(ListRecorder::compiled().empty());
    EXPECT_TRUE(view_is_dirty(*c.flag));
    *c.display = 1;
    view_update_fixed_lists();
    view_update_fixed_lists();
    EXPECT_EQ(numbers_built(), c.numbers);
    EXPECT_EQ(ListRecorder::compiled().size(), c.numbers.size());
  }
}

TEST_F(ListFlags, NothingIsBuiltWithoutAReservation) {
  view_reset_display_lists();
  view_update_fixed_lists();
  EXPECT_TRUE(ListRecorder::compiled().empty());
  EXPECT_TRUE(view_is_dirty(axis_triad_dirty));  // still waiting for a context
}

}  // namespace

}  // namespace list_flags_test
