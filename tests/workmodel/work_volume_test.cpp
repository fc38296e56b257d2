#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/shell_values.h"
#include "workmodel/work_model.h"

namespace work_volume_test {

namespace {

class WorkVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
    work_defined = 1;
    work_pitch_squared = 1.0;
  }
  void TearDown() override {
    work_model_reset();
    plat_reset();
  }
};

// Cuts [lo, hi] from every cell of one grid of the current level whose cross coordinates pass.
template <typename Keep>
void cut_grid(int64_t cells, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
              int32_t* values, int32_t count_i, double lo, double hi, Keep selected) {
  std::vector<double> p(DEXEL_CELL_MAX);
  std::vector<uint8_t> a(DEXEL_CELL_MAX);
  std::vector<int32_t> v(DEXEL_CELL_MAX);
  for (int64_t c = 0; c < cells; ++c) {
    if (!selected(static_cast<int32_t>(c % count_i), static_cast<int32_t>(c / count_i))) continue;
    int32_t n = 0;
    ASSERT_EQ(work_load_cell(c, capacity, counts, positions, attributes, values, p.data(), a.data(), v.data(), n), 1);
    if (work_cut_interval(p.data(), a.data(), v.data(), n, lo, hi) == 1) {
      ASSERT_EQ(work_store_cell(c, capacity, counts, positions, attributes, values, p.data(), a.data(), v.data(), n), 1);
    }
  }
}

}  // namespace

TEST_F(WorkVolume, SingleLevelComparesWithItself) {
  WorkModel& w = work_models[0];
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 10, 10, 5};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  EXPECT_EQ(work_compute_removed_volume(), 0.0);
  int64_t changed = -1;
  double volume = -1;
  work_volume_difference_grid(w.capacity_z, w.nx, w.ny, w.z_counts, w.z_positions, w.z_counts, w.z_positions, changed,
                              volume);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(volume, 0.0);
}

// Facing the whole top 1 mm: 81 inner Z lines weigh 1, 36 border lines 1/2, 4 corners 1/4.
TEST_F(WorkVolume, FacedBlockLosesOneHundredCubicMillimetres) {
  WorkModel& w = work_models[0];
  w.level_count = 2;
  const double box[6] = {0, 0, 0, 10, 10, 5};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  ASSERT_EQ(work_undo_push(w), 1);
  auto all = [](int32_t, int32_t) { return true; };
  cut_grid(w.cells_z, w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, w.z_values, w.nx, 4, 6, all);
  // X lines (y + z * ny) and Y lines (z + x * nz) at z = 5 lose all their material.
  cut_grid(w.cells_x, w.capacity_x, w.x_counts, w.x_positions, w.x_attributes, w.x_values, w.ny, -1, 11,
           [](int32_t, int32_t z) { return z == 5; });
  cut_grid(w.cells_y, w.capacity_y, w.y_counts, w.y_positions, w.y_attributes, w.y_values, w.nz, -1, 11,
           [](int32_t z, int32_t) { return z == 5; });
  EXPECT_DOUBLE_EQ(work_compute_removed_volume(), -100.0);
  EXPECT_DOUBLE_EQ(removed_volume, -100.0);

  int64_t changed = 0;
  double volume = 0;
  const WorkLevelArrays& l = w.level_arrays;
  work_volume_difference_grid(w.capacity_x, w.ny, w.nz, l.x_counts[0], l.x_positions[0], l.x_counts[1],
                              l.x_positions[1], changed, volume);
  EXPECT_EQ(changed, 11);
  // Back at the stock nothing is removed (the ring's level 1 is the later cut, not the work before
  // it); one more step back turns the ring to the cut work, whose removal shows again.
  work_undo_back(w);
  EXPECT_EQ(work_compute_removed_volume(), 0.0);
  work_undo_back(w);
  EXPECT_EQ(w.current_level, 1);
  EXPECT_DOUBLE_EQ(work_compute_removed_volume(), -100.0);
  work_defined = 0;
  EXPECT_EQ(work_compute_removed_volume(), 0.0);
  EXPECT_EQ(removed_volume, 0.0);
}

// The grid with the most changed cells gives the volume: here the X grid.
TEST_F(WorkVolume, GridWithMostChangedCellsLeads) {
  WorkModel& w = work_models[0];
  w.level_count = 2;
  const double box[6] = {0, 0, 0, 4, 4, 4};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  work_pitch_squared = 4.0;  // the weight follows the shell's value
  ASSERT_EQ(work_undo_push(w), 1);
  // Take x in [1, 2] from the inner X line y = 2, z = 2 and from the X lines y = 1 ... 3 at z = 2.
  cut_grid(w.cells_x, w.capacity_x, w.x_counts, w.x_positions, w.x_attributes, w.x_values, w.ny, 1, 2,
           [](int32_t y, int32_t z) { return z == 2 && y >= 1 && y <= 3; });
  // 3 inner lines of weight 4 lose 1 mm each.
  EXPECT_DOUBLE_EQ(work_compute_removed_volume(), -12.0);
}

}  // namespace work_volume_test
