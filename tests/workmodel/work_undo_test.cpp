#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

namespace work_undo_test {

namespace {

class WorkUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
  }
  void TearDown() override { work_model_reset(); }

  WorkModel& box(int32_t levels) {
    WorkModel& w = work_models[0];
    w.level_count = levels;
    const double b[6] = {0, 0, 0, 4, 3, 2};
    EXPECT_EQ(work_create_box(w, b, 1.0), 1);
    return w;
  }
};

// Stores n entries 0, 1, ..., n - 1 (plus offset) into the Z cell (x, y) of the current level.
void store_z(WorkModel& w, int32_t x, int32_t y, int32_t n, double offset = 0.0) {
  std::vector<double> p(static_cast<size_t>(n));
  std::vector<uint8_t> a(static_cast<size_t>(n), 0x20);
  std::vector<int32_t> v(static_cast<size_t>(n), 5);
  for (int32_t k = 0; k < n; ++k) p[static_cast<size_t>(k)] = offset + k;
  ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, p.data(), a.data(), v.data(), n), 1);
}

std::vector<double> load_z(const WorkModel& w, int32_t level, int32_t x, int32_t y) {
  std::vector<double> p(DEXEL_CELL_MAX);
  int32_t n = 0;
  EXPECT_EQ(work_load_cell_positions(x + static_cast<int64_t>(y) * w.nx, w.capacity_z, w.level_arrays.z_counts[level],
                                     w.level_arrays.z_positions[level], p.data(), n),
            1);
  p.resize(static_cast<size_t>(n));
  return p;
}

}  // namespace

TEST_F(WorkUndo, TwoLevelsPushAndBack) {
  WorkModel& w = box(2);
  EXPECT_EQ(work_undo_push(w), 1);
  EXPECT_EQ(w.current_level, 1);
  EXPECT_EQ(w.highest_level, 1);
  EXPECT_EQ(w.z_counts, w.level_arrays.z_counts[1]);
  EXPECT_EQ(load_z(w, 1, 2, 1), (std::vector<double>{0, 2}));
  work_undo_back(w);
  EXPECT_EQ(w.current_level, 0);
  EXPECT_EQ(w.z_positions, w.level_arrays.z_positions[0]);
  work_undo_back(w);
  EXPECT_EQ(w.current_level, 1);
}

TEST_F(WorkUndo, ThreeLevelsCycleAroundTheRing) {
  WorkModel& w = box(3);
  work_undo_back(w);  // before any push
  EXPECT_EQ(w.current_level, 0);
  // Each pushed level is marked by a different first cell so that the states can be told apart.
  std::vector<int32_t> order;
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(work_undo_push(w), 1);
    order.push_back(w.current_level);
    store_z(w, 0, 0, 2, 10.0 * k);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(load_z(w, 0, 0, 0), (std::vector<double>{30, 31}));  // the first state was overwritten
  std::vector<int32_t> back;
  for (int k = 0; k < 3; ++k) {
    work_undo_back(w);
    back.push_back(w.current_level);
  }
  EXPECT_EQ(back, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(load_z(w, w.current_level, 0, 0), (std::vector<double>{30, 31}));
}

TEST_F(WorkUndo, SingleLevelIsLeftAlone) {
  WorkModel& w = box(1);
  int32_t* counts = w.z_counts;
  EXPECT_EQ(work_undo_push(w), 1);
  work_undo_back(w);
  EXPECT_EQ(w.current_level, 0);
  EXPECT_EQ(w.highest_level, 0);
  EXPECT_EQ(w.z_counts, counts);
}

TEST_F(WorkUndo, PushCopiesExtentFlagsAndDisplayIds) {
  WorkModel& w = box(2);
  w.side_flags[3] = 1;
  w.extent_max[1] = 7.5;
  w.block_list_ids[17] = 1234;
  ASSERT_EQ(work_undo_push(w), 1);
  EXPECT_EQ(w.side_flags[3], 1);
  EXPECT_DOUBLE_EQ(w.extent_max[1], 7.5);
  EXPECT_DOUBLE_EQ(w.extent_min[2], 0.0);
  EXPECT_EQ(w.block_list_ids[WORK_BLOCK_IDS_PER_LEVEL + 17], 1234);
  EXPECT_NE(w.extent_max, w.level_arrays.extent_max[0]);
}

TEST_F(WorkUndo, LongCellsAreCopiedNotShared) {
  WorkModel& w = box(2);
  store_z(w, 1, 1, 12);
  ASSERT_EQ(work_undo_push(w), 1);
  const int64_t cell = 1 + 1 * w.nx;
  EXPECT_NE(work_heap_positions(w.level_arrays.z_positions[0], cell, w.capacity_z),
            work_heap_positions(w.level_arrays.z_positions[1], cell, w.capacity_z));
  store_z(w, 1, 1, 14, 100.0);  // changes only the new level
  std::vector<double> twelve;
  for (int k = 0; k < 12; ++k) twelve.push_back(k);
  EXPECT_EQ(load_z(w, 0, 1, 1), twelve);
  EXPECT_EQ(load_z(w, 1, 1, 1).size(), 14u);
}

// Once the ring wraps, the overwritten level's own long cells are released (the leak checker of
// the sanitized build would report them otherwise) and the level becomes an exact copy.
TEST_F(WorkUndo, WrappingReleasesTheOverwrittenLevel) {
  WorkModel& w = box(2);
  store_z(w, 0, 0, 10);
  store_z(w, 2, 2, 16);
  ASSERT_EQ(work_undo_push(w), 1);  // level 1
  store_z(w, 0, 0, 2);
  store_z(w, 3, 0, 11, 50.0);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(work_undo_push(w), 1);  // wraps 0, 1, 0, 1, 0
  EXPECT_EQ(w.current_level, 0);
  EXPECT_EQ(load_z(w, 0, 0, 0), (std::vector<double>{0, 1}));
  EXPECT_EQ(load_z(w, 0, 3, 0).size(), 11u);
  EXPECT_EQ(load_z(w, 0, 2, 2).size(), 16u);
  EXPECT_EQ(load_z(w, 1, 3, 0), load_z(w, 0, 3, 0));
}

// A failed copy of the long cells leaves the work as it was: no shared arrays, no double release.
TEST_F(WorkUndo, FailedPushRollsBack) {
  for (int64_t fail_at = 0; fail_at < 4; ++fail_at) {
    WorkModel& w = box(3);
    store_z(w, 0, 0, 10);
    store_z(w, 1, 0, 12);
    ASSERT_EQ(work_undo_push(w), 1);
    store_z(w, 2, 0, 9);  // level 1 now has three long cells
    work_alloc_failure_countdown = fail_at;
    const int32_t result = work_undo_push(w);
    work_alloc_failure_countdown = -1;
    // The reference table, then one block per long cell: 4 allocations in all.
    EXPECT_EQ(result, WORK_UNDO_NO_MEMORY) << fail_at;
    EXPECT_EQ(w.current_level, 1);
    EXPECT_EQ(w.highest_level, 1);
    EXPECT_EQ(w.z_counts, w.level_arrays.z_counts[1]);
    EXPECT_EQ(load_z(w, 1, 2, 0).size(), 9u);
    // The work still pushes and releases cleanly.
    ASSERT_EQ(work_undo_push(w), 1);
    EXPECT_EQ(load_z(w, 2, 1, 0).size(), 12u);
    work_free(w);
    w.nx = 0;
  }
}

namespace {

struct CellEntries {
  std::vector<double> p;
  std::vector<uint8_t> a;
  std::vector<int32_t> v;
  bool operator==(const CellEntries&) const = default;
};

CellEntries entries_of(int32_t n, int32_t seed) {
  CellEntries e;
  for (int32_t k = 0; k < n; ++k) {
    e.p.push_back(seed + 0.5 * k);
    e.a.push_back(static_cast<uint8_t>(seed * 7 + k));
    e.v.push_back(seed * 100 + k);
  }
  return e;
}

void store_entries(WorkModel& w, int32_t grid, int32_t i, int32_t j, const CellEntries& e) {
  ASSERT_EQ(work_store_grid_cell(w, grid, i, j, e.p.data(), e.a.data(), e.v.data(), static_cast<int32_t>(e.p.size())),
            1);
}

// The entries of a cell of the current level, read whole.
CellEntries current_entries(const WorkModel& w, int32_t grid, int32_t i, int32_t j) {
  int64_t cell = 0;
  int32_t capacity = 0;
  const int32_t* counts = nullptr;
  const double* positions = nullptr;
  const uint8_t* attributes = nullptr;
  const int32_t* values = nullptr;
  if (grid == GRID_Z) {
    cell = i + int64_t{j} * w.nx, capacity = w.capacity_z, counts = w.z_counts, positions = w.z_positions;
    attributes = w.z_attributes, values = w.z_values;
  } else if (grid == GRID_Y) {
    cell = i + int64_t{j} * w.nz, capacity = w.capacity_y, counts = w.y_counts, positions = w.y_positions;
    attributes = w.y_attributes, values = w.y_values;
  } else {
    cell = i + int64_t{j} * w.ny, capacity = w.capacity_x, counts = w.x_counts, positions = w.x_positions;
    attributes = w.x_attributes, values = w.x_values;
  }
  CellEntries e;
  e.p.resize(DEXEL_CELL_MAX);
  e.a.resize(DEXEL_CELL_MAX);
  e.v.resize(DEXEL_CELL_MAX);
  int32_t n = 0;
  EXPECT_EQ(work_load_cell(cell, capacity, counts, positions, attributes, values, e.p.data(), e.a.data(), e.v.data(), n),
            1);
  e.p.resize(static_cast<size_t>(n));
  e.a.resize(static_cast<size_t>(n));
  e.v.resize(static_cast<size_t>(n));
  return e;
}

}  // namespace

// Long cells of all three grids keep their positions, attributes and values across a push and the
// steps back and forth: the new level changes one to another long count, one with the same count
// (its block reused) and one back inline, while the old level keeps its own blocks untouched.
TEST_F(WorkUndo, PushAndBackKeepLongCellsWithAttributesAndValues) {
  WorkModel& w = box(2);
  constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
  struct Cell {
    int32_t grid, i, j;
    CellEntries before, after;
  };
  Cell cells[] = {
      {GRID_Z, 1, 2, entries_of(cap + 1, 1), entries_of(cap + 5, 11)},
      {GRID_X, 2, 1, entries_of(cap + 4, 2), entries_of(cap + 4, 12)},
      {GRID_Y, 1, 3, entries_of(cap + 2, 3), entries_of(cap, 13)},
  };
  for (const Cell& c : cells) store_entries(w, c.grid, c.i, c.j, c.before);
  ASSERT_EQ(work_undo_push(w), 1);
  for (const Cell& c : cells) EXPECT_EQ(current_entries(w, c.grid, c.i, c.j), c.before) << c.grid;
  for (const Cell& c : cells) store_entries(w, c.grid, c.i, c.j, c.after);
  for (int round = 0; round < 2; ++round) {
    work_undo_back(w);  // level 0
    ASSERT_EQ(w.current_level, 0);
    for (const Cell& c : cells) EXPECT_EQ(current_entries(w, c.grid, c.i, c.j), c.before) << c.grid;
    work_undo_back(w);  // round the ring to level 1
    ASSERT_EQ(w.current_level, 1);
    for (const Cell& c : cells) EXPECT_EQ(current_entries(w, c.grid, c.i, c.j), c.after) << c.grid;
  }
  // A push from level 1 overwrites level 0 with copies of level 1's blocks.
  ASSERT_EQ(work_undo_push(w), 1);
  ASSERT_EQ(w.current_level, 0);
  for (const Cell& c : cells) EXPECT_EQ(current_entries(w, c.grid, c.i, c.j), c.after) << c.grid;
}

}  // namespace work_undo_test
