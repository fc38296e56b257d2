#include <gtest/gtest.h>

#include <vector>

#include "view/display_lists.h"
#include "view/surface/block_mesh.h"
#include "view_test_support.h"
#include "view/gl_lists.h"
#include "workmodel/work_model.h"

namespace display_lists_test {

namespace {

// Follows the list numbering apart from the geometry: compiles an empty list for every block and
// returns stub_result.
int32_t stub_result = 1;
int32_t stub_mesher(const WorkModel&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t id) {
  if (stub_result > 0) {
    if (view_is_list(id)) view_delete_lists(id, 1);
    view_new_list(id);
    view_end_list();
  }
  return stub_result;
}

constexpr uint32_t BASE = 5000;  // what the recording context hands out for the reservation

class DisplayLists : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    view_reset_display_lists();
    stub_result = 1;
    view_block_mesher = stub_mesher;
    ListRecorder::install(BASE);
    ASSERT_EQ(view_reserve_display_lists(), 1);
  }
  void TearDown() override {
    view_reset_display_lists();
    work_model_reset();
    ListRecorder::uninstall();
    stub_result = 1;
    view_block_mesher = view_build_block_mesh;
  }
  // A 20 mm cube on a 1 mm pitch: 21 lines per axis in blocks of 5 intervals, 4 x 4 x 4 blocks.
  WorkModel& make_work(int32_t levels) {
    WorkModel& w = work_models[0];
    w.level_count = levels;
    const double box[6] = {0, 0, 0, 20, 20, 20};
    EXPECT_EQ(work_create_box(w, box, 1.0), 1);
    EXPECT_EQ(w.block_count, 64);
    EXPECT_EQ(view_alloc_block_list_ids(w, &block_list_ids[0]), 1);
    return w;
  }
  static void mark(WorkModel& w, std::initializer_list<int32_t> blocks) {
    for (int32_t b : blocks) w.block_changed[b] = 1;
  }
  static std::vector<uint32_t> rebuild(WorkModel& w) {
    ListRecorder::calls.clear();
    EXPECT_EQ(view_rebuild_work_blocks(w, block_list_ids[0], 0), 1);
    return ListRecorder::compiled();
  }
  static int32_t id(int32_t level, int32_t b) { return block_list_ids[0][level * 1000 + b]; }
};

TEST_F(DisplayLists, FixedListsSitInsideTheReservation) {
  ASSERT_EQ(ListRecorder::calls.size(), 1u);
  EXPECT_EQ(ListRecorder::calls[0].range, 400034);
  EXPECT_EQ(display_list_base, BASE);
  for (int32_t n = -1; n <= 35; ++n) {
    const bool unused = n < 1 || n > 33 || (n >= 5 && n <= 10) || n == 20 || n == 29;
    EXPECT_EQ(view_fixed_list_id(n), unused ? 0u : BASE + n) << n;
  }
  // A second build of a fixed list replaces the first.
  ListRecorder::calls.clear();
  ASSERT_EQ(view_begin_fixed_list(FIXED_LIST_TOOL), 1);
  view_end_list();
  ASSERT_EQ(view_begin_fixed_list(FIXED_LIST_TOOL), 1);
  view_end_list();
  EXPECT_EQ(view_begin_fixed_list(20), 0);
  EXPECT_EQ(ListRecorder::created, (std::set<uint32_t>{BASE + 4}));
  int deletes = 0;
  for (const auto& c : ListRecorder::calls) deletes += c.kind == ListRecorder::DELETE;
  EXPECT_EQ(deletes, 1);
}

TEST_F(DisplayLists, UndoLevelsShareBlocksUntilOneIsRebuilt) {
  WorkModel& w = make_work(3);  // UNDO 2
  for (int32_t b = 0; b < 64; ++b) ASSERT_EQ(id(0, b), int32_t(BASE + 34 + b));
  view_update_point_marker_list_id(w);
  EXPECT_EQ(point_marker_list_id, int32_t(BASE + 34));

  for (int32_t b = 0; b < 64; ++b) w.block_changed[b] = 1;
  std::vector<uint32_t> built = rebuild(w);
  ASSERT_EQ(built.size(), 64u);
  for (int32_t b = 0; b < 64; ++b) EXPECT_EQ(built[b], BASE + 34 + b);  // block order z, y, x
  EXPECT_EQ(view_block_mesh_counts(w, 0)[7], 1);

  // Push: level 1 names the same lists; its first rebuild of block 7 moves it one band up.
  ASSERT_EQ(work_undo_push(w), 1);
  view_copy_block_list_ids(w, block_list_ids[0]);
  view_update_point_marker_list_id(w);
  EXPECT_EQ(point_marker_list_id, int32_t(BASE + 34 + 1000));
  EXPECT_EQ(id(1, 7), id(0, 7));
  mark(w, {7});
  built = rebuild(w);
  EXPECT_EQ(built, (std::vector<uint32_t>{BASE + 34 + 7 + 1000}));
  EXPECT_EQ(id(1, 7), int32_t(BASE + 1041));
  EXPECT_EQ(id(0, 7), int32_t(BASE + 41));
  EXPECT_TRUE(ListRecorder::lists.count(BASE + 41));  // level 0 keeps its list
  // A second change at the same level stays in the band it moved to.
  mark(w, {7});
  EXPECT_EQ(rebuild(w), (std::vector<uint32_t>{BASE + 1041}));

  // Undo shows the old list with no rebuild.
  work_undo_back(w);
  EXPECT_EQ(w.current_level, 0);
  EXPECT_TRUE(rebuild(w).empty());
  EXPECT_EQ(id(0, 7), int32_t(BASE + 41));
  EXPECT_TRUE(ListRecorder::lists.count(BASE + 41));

  // From level 0 push to 1, then 2: the block takes the first band that no other level names.
  ASSERT_EQ(work_undo_push(w), 1);
  view_copy_block_list_ids(w, block_list_ids[0]);
  ASSERT_EQ(work_undo_push(w), 1);
  view_copy_block_list_ids(w, block_list_ids[0]);
  ASSERT_EQ(w.current_level, 2);
  mark(w, {7, 8});
  built = rebuild(w);
  EXPECT_EQ(built, (std::vector<uint32_t>{BASE + 41 + 1000, BASE + 42 + 1000}));
  mark(w, {7});
  work_undo_back(w);  // level 1 still names 41 (copied from 0); changing it needs band 2
  ASSERT_EQ(w.current_level, 1);
  w.block_changed[7] = 1;
  EXPECT_EQ(rebuild(w), (std::vector<uint32_t>{BASE + 41 + 2000}));

  // Freeing deletes the band's lists and nothing outside it.
  ListRecorder::calls.clear();
  view_free_block_list_ids(w, &block_list_ids[0]);
  EXPECT_EQ(block_list_ids[0], nullptr);
  for (uint32_t l : ListRecorder::lists) EXPECT_TRUE(l < BASE + 34 || l >= BASE + 34 + 3000) << l;
  for (uint32_t l : ListRecorder::created) EXPECT_TRUE(l >= BASE && l < BASE + 400034) << l;
}

TEST_F(DisplayLists, OneUndoLevelKeepsEveryId) {
  WorkModel& w = make_work(1);  // UNDO 0
  for (int round = 0; round < 3; ++round) {
    mark(w, {0, 21, 63});
    EXPECT_EQ(rebuild(w), (std::vector<uint32_t>{BASE + 34, BASE + 55, BASE + 97}));
  }
  ASSERT_EQ(work_undo_push(w), 1);  // the ring of one level stays at level 0
  view_copy_block_list_ids(w, block_list_ids[0]);
  mark(w, {21});
  EXPECT_EQ(rebuild(w), (std::vector<uint32_t>{BASE + 55}));
}

TEST_F(DisplayLists, ABlockWithoutSurfaceIsNotRebuilt) {
  WorkModel& w = make_work(2);
  stub_result = -1;
  mark(w, {3});
  EXPECT_TRUE(rebuild(w).empty());  // the mesher compiled nothing
  EXPECT_EQ(view_block_mesh_counts(w, 0)[3], -1);
  stub_result = 5;
  mark(w, {3, 4});
  EXPECT_EQ(rebuild(w), (std::vector<uint32_t>{BASE + 38}));  // only block 4
  EXPECT_EQ(w.block_changed[3], 0);
  EXPECT_EQ(view_block_mesh_counts(w, 0)[3], -1);
  EXPECT_EQ(view_block_mesh_counts(w, 0)[4], 5);
}

TEST_F(DisplayLists, RefusesWhatWouldLeaveTheReservation) {
  WorkModel& w = work_models[19];
  w.level_count = 21;  // 19 x 20000 + 21 x 1000 + 34 > 400034
  const double box[6] = {0, 0, 0, 4, 4, 4};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  EXPECT_EQ(view_alloc_block_list_ids(w, &block_list_ids[19]), VIEW_LISTS_BAD_WORK);
  EXPECT_EQ(block_list_ids[19], nullptr);
  WorkModel empty;
  EXPECT_EQ(view_alloc_block_list_ids(empty, &block_list_ids[1]), VIEW_LISTS_BAD_WORK);
  // Without a reservation nothing is built.
  WorkModel& v = make_work(2);
  display_list_base = 0;
  mark(v, {0});
  EXPECT_EQ(view_rebuild_work_blocks(v, block_list_ids[0], 0), VIEW_LISTS_NOT_RESERVED);
}

}  // namespace

}  // namespace display_lists_test
