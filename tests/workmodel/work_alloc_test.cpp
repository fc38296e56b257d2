#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

namespace work_alloc_test {

namespace {

class WorkAlloc : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
  }
  void TearDown() override { work_model_reset(); }

  WorkModel& grid(int32_t nx, int32_t ny, int32_t nz, int32_t levels = 1) {
    WorkModel& w = work_models[0];
    w.nx = nx;
    w.ny = ny;
    w.nz = nz;
    w.pitch = 1.0;
    w.level_count = levels;
    return w;
  }
};

}  // namespace

TEST_F(WorkAlloc, SetupDerivesCountsAndCapacities) {
  WorkModel& w = grid(7, 4, 3, 2);
  w.pitch = 0.25;
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(w.last_x, 6);
  EXPECT_EQ(w.last_y, 3);
  EXPECT_EQ(w.last_z, 2);
  EXPECT_EQ(w.cells_z, 28);
  EXPECT_EQ(w.cells_x, 12);
  EXPECT_EQ(w.cells_y, 21);
  EXPECT_EQ(w.pitch_squared, 0.0625);
  EXPECT_EQ(w.capacity_x, DEXEL_INLINE_CAPACITY);
  EXPECT_EQ(w.capacity_y, DEXEL_INLINE_CAPACITY);
  EXPECT_EQ(w.capacity_z, DEXEL_INLINE_CAPACITY);
  // Setting up again replaces the block tables (the leak checker sees the old ones released).
  ASSERT_EQ(work_setup_grid_single_block(w), 1);
  EXPECT_EQ(w.block_count, 1);
}

TEST_F(WorkAlloc, TwentyOneLinesGiveSixtyFourBlocks) {
  WorkModel& w = grid(21, 21, 21);
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(w.block_edge_x, 5);
  EXPECT_EQ(w.blocks_x, 4);
  EXPECT_EQ(w.block_top_z, 3);
  EXPECT_EQ(w.block_edge_last_y, 5);
  EXPECT_EQ(w.block_count, 64);
  EXPECT_EQ(w.block_first_x[5], 0);
  EXPECT_EQ(w.block_last_x[5], 1);
  EXPECT_EQ(w.block_first_y[7], 1);
  EXPECT_EQ(w.block_last_y[7], 1);
  EXPECT_EQ(w.block_first_z[20], 3);
  EXPECT_EQ(w.block_last_z[20], 3);
  EXPECT_EQ(w.block_first_x[0], 0);
  EXPECT_EQ(w.block_last_x[0], 0);
  for (int32_t b = 0; b < w.block_count; ++b) EXPECT_EQ(w.block_changed[b], 0);
}

TEST_F(WorkAlloc, TwoHundredOneLinesGrowTheEdgesToTwentyThree) {
  WorkModel& w = grid(201, 201, 201);
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(w.block_edge_x, 23);
  EXPECT_EQ(w.blocks_y, 9);
  EXPECT_EQ(w.block_count, 729);
  EXPECT_EQ(w.block_edge_last_z, 16);
  EXPECT_EQ(w.block_first_x[184], 7);  // 8 x 23: boundary between blocks 7 and 8
  EXPECT_EQ(w.block_last_x[184], 8);
  EXPECT_EQ(w.block_first_x[200], 8);
  EXPECT_EQ(w.block_last_x[200], 8);
}

TEST_F(WorkAlloc, UnevenAxesAndSingleBlock) {
  // Last indices 40, 2, 7 from edges 5: 8 x 1 x 2 blocks; the short axes clamp their edges.
  WorkModel& w = grid(41, 3, 8);
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(w.block_edge_y, 2);
  EXPECT_EQ(w.blocks_y, 1);
  EXPECT_EQ(w.block_edge_z, 5);
  EXPECT_EQ(w.block_edge_last_z, 2);
  EXPECT_EQ(w.block_count, 8 * 1 * 2);
  EXPECT_EQ(w.block_first_y[2], 0);
  EXPECT_EQ(w.block_last_y[2], 0);

  WorkModel& s = base_shape_model;
  s.nx = 30;
  s.ny = 4;
  s.nz = 9;
  s.pitch = 0.5;
  s.level_count = 1;
  ASSERT_EQ(work_setup_grid_single_block(s), 1);
  EXPECT_EQ(s.block_count, 1);
  for (int32_t i = 0; i < s.nx; ++i) EXPECT_EQ(s.block_first_x[i] + s.block_last_x[i], 0);
  for (int32_t i = 0; i < s.nz; ++i) EXPECT_EQ(s.block_first_z[i] + s.block_last_z[i], 0);
}

// A one-line axis used to divide by zero in the partition; it is refused instead.
TEST_F(WorkAlloc, DegenerateGridsAreRefused) {
  struct Case {
    int32_t nx, ny, nz, levels;
    double pitch;
  };
  const Case cases[] = {{1, 5, 5, 1, 1.0}, {5, 1, 5, 1, 1.0}, {5, 5, 1, 1, 1.0}, {0, 5, 5, 1, 1.0},
                        {5, 5, 5, 0, 1.0}, {5, 5, 5, 1, 0.0}, {5, 5, 5, 1, -1.0}};
  for (const Case& c : cases) {
    WorkModel& w = grid(c.nx, c.ny, c.nz, c.levels);
    w.pitch = c.pitch;
    EXPECT_EQ(work_setup_grid(w), WORK_GRID_DEGENERATE);
    EXPECT_EQ(work_setup_grid_single_block(w), WORK_GRID_DEGENERATE);
    EXPECT_EQ(w.block_changed, nullptr);
  }
  WorkModel& w = grid(1, 5, 5);
  EXPECT_EQ(work_partition_display_blocks(w, 5, 5, 5), WORK_GRID_DEGENERATE);
  EXPECT_EQ(work_alloc(w), WORK_GRID_DEGENERATE);
}

// Cell and byte counts beyond 32 bits are kept in 64 bits; beyond what can be addressed, refused.
TEST_F(WorkAlloc, LargeGridsCountIn64Bits) {
  WorkModel& w = grid(70000, 70000, 2);
  ASSERT_EQ(work_setup_grid(w), 1);
  EXPECT_EQ(w.cells_z, int64_t{4900000000});
  EXPECT_EQ(w.cells_x, int64_t{140000});
  const int64_t cells = int64_t{4900000000} + 140000 + 140000;
  EXPECT_EQ(work_memory_size(w), 120 + 54 + 8 * int64_t{140002} + cells * (4 + 13 * DEXEL_INLINE_CAPACITY));
  work_free(w);

  WorkModel& huge = grid(2000000000, 2000000000, 2);
  EXPECT_EQ(work_setup_grid(huge), WORK_GRID_TOO_LARGE);
  // Many levels of a moderate grid overflow as well.
  WorkModel& deep = grid(100000, 100000, 100, 2000000);
  EXPECT_EQ(work_setup_grid(deep), WORK_GRID_TOO_LARGE);
}

TEST_F(WorkAlloc, AllocationFillsCoordinatesAndEmptiesEveryLevel) {
  WorkModel& w = grid(4, 3, 5, 3);
  w.pitch = 0.5;
  w.origin[0] = 10;
  w.origin[1] = -1;
  w.origin[2] = 2;
  ASSERT_EQ(work_setup_grid(w), 1);
  ASSERT_EQ(work_alloc(w), 1);
  EXPECT_EQ(w.current_level, 0);
  EXPECT_EQ(w.highest_level, 0);
  EXPECT_DOUBLE_EQ(w.coords_x[3], 11.5);
  EXPECT_DOUBLE_EQ(w.coords_y[2], 0.0);
  EXPECT_DOUBLE_EQ(w.coords_z[4], 4.0);
  for (int32_t v = 0; v < 3; ++v) {
    for (int64_t c = 0; c < w.cells_z; ++c) EXPECT_EQ(w.level_arrays.z_counts[v][c], 0);
    for (int64_t c = 0; c < w.cells_x; ++c) EXPECT_EQ(w.level_arrays.x_counts[v][c], 0);
    for (int64_t c = 0; c < w.cells_y; ++c) EXPECT_EQ(w.level_arrays.y_counts[v][c], 0);
  }
  EXPECT_EQ(w.z_counts, w.level_arrays.z_counts[0]);
  EXPECT_EQ(w.side_flags, w.level_arrays.side_flags[0]);
  // A live work is not set up or allocated again over its arrays.
  w.nx = 9;
  EXPECT_EQ(work_setup_grid(w), WORK_BAD_ARGUMENT);
  EXPECT_EQ(work_alloc(w), WORK_BAD_ARGUMENT);
  w.nx = 4;
  for (int32_t k = 0; k < 3 * WORK_BLOCK_IDS_PER_LEVEL; ++k) ASSERT_EQ(w.block_list_ids[k], 0);
  work_free(w);
  work_free(w);  // a second release does nothing
  EXPECT_EQ(w.z_counts, nullptr);
}

// Each failing array gives its own code and the call leaves nothing allocated (checked by the
// leak checker of the sanitized build).
TEST_F(WorkAlloc, FailedAllocationReportsTheArrayAndReleasesTheRest) {
  // The 15 level lists come first (allocations 0-14), then per level the twelve grid arrays
  // and the three records, then the three coordinate tables.
  struct Case {
    int64_t fail_at;
    int32_t code;
  };
  const Case cases[] = {{3, WORK_BLOCKS_NO_MEMORY}, {15, -1}, {16, -2}, {17, -3}, {18, -4}, {19, -5},
                        {20, -6},                   {21, -7}, {22, -8}, {23, -9}, {24, -10}, {25, -11},
                        {26, -12},                  {27, -12}, {29, -12}, {30, -10001}, {31, -10002},
                        {32, -10003},               {33, 1}};
  for (const Case& c : cases) {
    WorkModel& w = grid(6, 5, 4);
    ASSERT_EQ(work_setup_grid(w), 1);
    work_alloc_failure_countdown = c.fail_at;
    EXPECT_EQ(work_alloc(w), c.code) << "allocation " << c.fail_at;
    work_alloc_failure_countdown = -1;
    if (c.code != 1) {
      EXPECT_EQ(w.z_counts, nullptr);
      EXPECT_EQ(w.coords_x, nullptr);
      EXPECT_EQ(w.level_arrays.z_counts, nullptr);
    }
    work_free(w);
  }
  // A second level fails at its own first array.
  WorkModel& w = grid(6, 5, 4, 2);
  ASSERT_EQ(work_setup_grid(w), 1);
  work_alloc_failure_countdown = 15 + 15;
  EXPECT_EQ(work_alloc(w), -1);
  work_free(w);
}

TEST_F(WorkAlloc, FailedBlockTablesAreReported) {
  for (int64_t fail_at = 0; fail_at < 8; ++fail_at) {
    WorkModel& w = grid(6, 5, 4);
    work_alloc_failure_countdown = fail_at;
    EXPECT_EQ(work_setup_grid(w), WORK_BLOCKS_NO_MEMORY);
    work_alloc_failure_countdown = -1;
    EXPECT_EQ(w.block_changed, nullptr);
    EXPECT_EQ(w.block_last_z, nullptr);
  }
}

TEST_F(WorkAlloc, MemorySizeCountsLevelsCellsAndLongLists) {
  EXPECT_EQ(work_memory_size(work_models[0]), 0);
  WorkModel& w = work_models[0];
  w.level_count = 2;
  const double box[6] = {0, 0, 0, 10, 10, 5};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  const int64_t cells = 121 + 66 + 66;
  const int64_t plain = 120 * 2 + 2 * cells * (4 + 13 * DEXEL_INLINE_CAPACITY) + 54 * 2 + 8 * (11 + 11 + 6);
  EXPECT_EQ(work_memory_size(w), plain);
  std::vector<double> p(12, 0.0);
  std::vector<uint8_t> a(12, 0);
  std::vector<int32_t> v(12, 0);
  for (int k = 0; k < 12; ++k) p[k] = k;
  ASSERT_EQ(work_store_grid_cell(w, GRID_Z, 3, 4, p.data(), a.data(), v.data(), 12), 1);
  EXPECT_EQ(work_memory_size(w), plain + 13 * 12);
}

TEST_F(WorkAlloc, ReleaseFreesLongCellsOfEveryUsedLevel) {
  WorkModel& w = work_models[0];
  w.level_count = 3;
  const double box[6] = {0, 0, 0, 4, 4, 4};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  std::vector<double> p(20);
  std::vector<uint8_t> a(20, 0);
  std::vector<int32_t> v(20, 0);
  for (int k = 0; k < 20; ++k) p[k] = k;
  ASSERT_EQ(work_store_grid_cell(w, GRID_X, 1, 1, p.data(), a.data(), v.data(), 20), 1);
  ASSERT_EQ(work_undo_push(w), 1);
  ASSERT_EQ(work_store_grid_cell(w, GRID_Y, 2, 2, p.data(), a.data(), v.data(), 14), 1);
  work_free(w);  // the leak checker sees every heap array released
  w.nx = 0;
  EXPECT_EQ(work_memory_size(w), 0);
}

// The stock command sets the new undo level count on the record and defines the new stock, which
// releases the old work first: that release must go by the levels the old work was allocated with.
TEST_F(WorkAlloc, RedefiningWithAnotherLevelCountReleasesTheOldLevels) {
  WorkModel& w = work_models[0];
  const double box[6] = {0, 0, 0, 4, 4, 4};
  std::vector<double> p(12);
  std::vector<uint8_t> a(12, 0);
  std::vector<int32_t> v(12, 0);
  for (int k = 0; k < 12; ++k) p[k] = k;
  w.level_count = 3;
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  for (int level = 0; level < 3; ++level) {  // a long cell on every level
    ASSERT_EQ(work_store_grid_cell(w, GRID_Z, 1, 1, p.data(), a.data(), v.data(), 12), 1);
    if (level < 2) {
      ASSERT_EQ(work_undo_push(w), 1);
    }
  }
  // Fewer levels: the old third level must not be left behind (the leak checker sees it).
  w.level_count = 1;
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  // More levels than the old work had: nothing beyond its level lists may be read or released.
  w.level_count = 5;
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  EXPECT_EQ(w.current_level, 0);
  EXPECT_EQ(w.highest_level, 0);
  // The new work has its five levels: four pushes walk the ring to level 4 and a fifth wraps.
  for (int k = 1; k <= 5; ++k) {
    ASSERT_EQ(work_undo_push(w), 1);
    EXPECT_EQ(w.current_level, k % 5);
  }
  const int64_t cells = 25 * 3;
  EXPECT_EQ(work_memory_size(w), 120 * 5 + 5 * cells * (4 + 13 * DEXEL_INLINE_CAPACITY) + 54 * 5 + 8 * 15);
}

}  // namespace work_alloc_test
