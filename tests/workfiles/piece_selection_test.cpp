// Separated-piece selection: a block split by a through slot loses exactly the picked half (or
// keeps it alone) in all three grids; a work in one piece is refused with the message of the mode;
// escape, a failed allocation and a start outside the grid leave the work as it was; slivers that
// cross no layer and lines of one segment.
#include <algorithm>
#include <vector>

#include "work_edit_test_support.h"
#include "run/core_hooks.h"
#include "run/long_edit_guard.h"
#include "workfiles/piece_selection.h"
#include "workfiles/work_offset.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/work_model.h"
#include "definitions/settings.h"
#include "workmodel/work_cut_tool_internal.h"

namespace piece_selection_test {

using namespace edit_test;

namespace {

using Line = std::vector<double>;

// Points of every entry, grid by grid, for comparing two states of a work.
std::vector<std::vector<double>> points(const WorkModel& w) {
  std::vector<std::vector<double>> out;
  for (const Entry& e : entries(w)) out.push_back({double(e.grid), e.point[0], e.point[1], e.point[2]});
  return out;
}

class PieceSelection : public EditTest {
 protected:
  void TearDown() override {
    pump_messages_hook = saved_pump;
    piece_alloc_permit_hook = nullptr;
    EditTest::TearDown();
  }
  // A 10 mm block with a slot 4.2 < x < 5.8 through it: two halves.
  void make_split_block() {
    const double block[6] = {0, 0, 0, 10, 10, 10};
    make_work(block, 1.0);
    const double lo[3] = {4.2, -1, -1}, hi[3] = {5.8, 11, 11};
    xyz_cut_remove_range = 1;
    xyz_cut_in_work_coordinates = 0;
    ASSERT_EQ(workedit_cut_xyz(work(), lo, hi), 1);
  }
  // The Z line at grid (x, y), its first entry.
  static DexelSegmentRef z_line(int32_t x, int32_t y, int32_t entry = 0) { return {GRID_Z, x, y, 0, entry}; }
  int32_t (*saved_pump)() = pump_messages_hook;
};

}  // namespace

TEST_F(PieceSelection, ASplitBlockLosesThePickedHalfOrKeepsItAlone) {
  struct Case {
    const char* name;
    DexelSegmentRef start;
    int32_t keep;
    bool left_remains;  // x <= 4.2 remains after the removal
  };
  const Case cases[] = {
      {"delete mode, Z line in the left half", {GRID_Z, 2, 3, 0, 0}, 0, false},
      {"delete mode, X line's right segment", {GRID_X, 3, 7, 0, 2}, 0, true},
      {"keep mode, Y line in the left half", {GRID_Y, 6, 1, 0, 0}, 1, true},
      {"keep mode, Z line in the right half", {GRID_Z, 8, 8, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_split_block();
    const auto before = points(work());
    std::vector<std::vector<double>> left, right;
    for (const auto& p : before) (p[1] <= 4.2 ? left : right).push_back(p);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(workedit_select_piece(work(), c.start, c.keep), 1);
    EXPECT_EQ(points(work()), c.left_remains ? left : right);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(long_edit_active(), 0);
    work_free(work());
    work() = WorkModel{};
    work().level_count = 1;
  }
}

TEST_F(PieceSelection, AWorkInOnePieceIsRefusedWithTheMessageOfTheMode) {
  const double block[6] = {0, 0, 0, 10, 10, 10};
  make_work(block, 1.0);
  const auto before = points(work());
  EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2), 0), PIECE_WHOLE_WORK);
  EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2), 1), PIECE_WHOLE_WORK);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "The Whole is selected for disused part.");
  EXPECT_EQ(messages[1], "The Whole is selected for used part");
  EXPECT_EQ(points(work()), before);
}

TEST_F(PieceSelection, EscapeFailuresAndAStartOutsideLeaveTheWorkUnchanged) {
  make_split_block();
  const auto before = points(work());
  // Escape arrives through the event loop while the fill pumps messages.
  pump_messages_hook = [] {
    long_edit_request_escape();
    return 0;
  };
  EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2), 0), PIECE_ABORTED);
  pump_messages_hook = saved_pump;
  EXPECT_EQ(points(work()), before);
  EXPECT_EQ(long_edit_escape_requested(), 0);
  // A buffer that cannot be allocated: reported, nothing removed.
  piece_alloc_permit_hook = [](uint64_t) { return false; };
  EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2), 0), WORKEDIT_NO_MEMORY);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("memory"), std::string::npos);
  piece_alloc_permit_hook = nullptr;
  EXPECT_EQ(points(work()), before);
  // Starts outside the grid or on no segment.
  for (const DexelSegmentRef& start : {DexelSegmentRef{3, 0, 0, 0, 0}, DexelSegmentRef{GRID_Z, 11, 0, 0, 0},
                                       DexelSegmentRef{GRID_Z, 0, -1, 0, 0}, DexelSegmentRef{GRID_Z, 5, 5, 0, 0},
                                       DexelSegmentRef{GRID_Z, 2, 2, 0, 4}})
    EXPECT_EQ(workedit_select_piece(work(), start, 0), PIECE_START_OUTSIDE);
  EXPECT_EQ(points(work()), before);
}

TEST_F(PieceSelection, ASliverThatCrossesNoLayerIsAPieceOfItsOwn) {
  const double block[6] = {0, 0, 0, 10, 10, 10};
  make_work(block, 1.0);
  set_line(work(), GRID_Z, 2, 2, {0, 3, 3.2, 3.6, 4, 10});
  EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2, 2), 0), 1);
  EXPECT_EQ(line_at(work(), GRID_Z, 2, 2), (Line{0, 3, 4, 10}));
  EXPECT_EQ(line_at(work(), GRID_Z, 3, 2), (Line{0, 10}));
}

TEST_F(PieceSelection, ALineOfOneSegmentJoinsWithoutTestingTheCoordinate) {
  // A lone Z line at (2, 2) and an X line at (y 2, z 5) that does not reach x = 2.
  struct Case {
    const char* name;
    Line x_line;
    int32_t expected;
  };
  const Case cases[] = {
      {"one segment: joined", {7, 9}, PIECE_WHOLE_WORK},
      {"two segments, neither holding x = 2: not joined", {7, 8, 8.5, 9}, 1},
      {"two segments, one ending on x = 2: joined", {0, 2, 8.5, 9}, PIECE_MORE_REMAINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double box[6] = {0, 0, 0, 10, 10, 10};
    make_work(box, 1.0);
    for (int grid : {GRID_Z, GRID_X, GRID_Y})
      for (int32_t j = 0; j <= 10; ++j)
        for (int32_t i = 0; i <= 10; ++i) ASSERT_EQ(work_store_grid_cell(work(), grid, i, j, nullptr, nullptr, nullptr, 0), 1);
    set_line(work(), GRID_Z, 2, 2, {0, 10});
    set_line(work(), GRID_X, 2, 5, c.x_line);
    messages.clear();
    EXPECT_EQ(workedit_select_piece(work(), z_line(2, 2), 0), c.expected);
    work_free(work());
    work() = WorkModel{};
    work().level_count = 1;
  }
}

TEST_F(PieceSelection, TheRemovalIsOneUndoLevel) {
  undo_level_count = 3;
  const double block[6] = {0, 0, 0, 10, 10, 10};
  work().level_count = 3;
  ASSERT_EQ(work_create_box(work(), block, 1.0), 1);
  const double lo[3] = {4.2, -1, -1}, hi[3] = {5.8, 11, 11};
  xyz_cut_remove_range = 1;
  ASSERT_EQ(workedit_cut_xyz(work(), lo, hi), 1);
  const auto before = points(work());
  ASSERT_EQ(workedit_select_piece(work(), z_line(2, 2), 0), 1);
  EXPECT_NE(points(work()), before);
  work_undo_back(work());
  EXPECT_EQ(points(work()), before);
}

TEST_F(PieceSelection, BufferSizesAreWorkedOutIn64BitsAndAFailureLeavesNothingAllocated) {
  const double block[6] = {0, 0, 0, 10, 10, 10};
  make_work(block, 1.0);
  static std::vector<uint64_t> asked;
  asked.clear();
  // Refuse the first request so that its size is what was asked for.
  piece_alloc_permit_hook = [](uint64_t bytes) {
    asked.push_back(bytes);
    return false;
  };
  PieceSegmentCounts counts;
  counts.total = 3000000000LL;
  counts.largest[GRID_X] = 2000000000;
  counts.largest[GRID_Y] = counts.largest[GRID_Z] = 1;
  PieceBuffers b;
  EXPECT_EQ(workedit_alloc_piece_buffers(work(), counts, b), WORKEDIT_NO_MEMORY);
  ASSERT_FALSE(asked.empty());
  // 121 X lines x 2e9 marks: far beyond 32 bits.
  EXPECT_EQ(asked[0], uint64_t{121} * 2000000000ULL);
  for (int g = 0; g < 3; ++g) {
    EXPECT_EQ(b.marks[g], nullptr);
    EXPECT_EQ(b.remaining[g], nullptr);
  }
  EXPECT_EQ(b.stack, nullptr);
}

}  // namespace piece_selection_test
