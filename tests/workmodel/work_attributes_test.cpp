/*
 * Exercises the per-entry attribute bytes of a work's cells: clearing pen codes, setting and
 * stripping the paint bit, and saving the bytes to a snapshot. The fixture builds a small box in
 * work_models[0]. The tests plant known bytes in Z cells through store_z, run an operation over
 * the whole work and read the cells back through bytes_z. A snapshot is allocated first, then
 * filled, and its bytes are later looked up using the work's own counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

namespace work_attributes_test {

namespace {

class WorkAttributes : public ::testing::Test {
 protected:
  // The box spans 0 to 3 at pitch 1, so each axis has four grid lines and cell (x, y) of the Z
  // grid has index x + 4y.
  void SetUp() override {
    work_model_reset();
    plat_reset();
    WorkModel& w = work_models[0];
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 3, 3, 3};
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  }
  void TearDown() override { work_model_reset(); }

  // Gives the Z cell (x, y) the attribute bytes given (one entry per byte).
  static void store_z(int32_t x, int32_t y, const std::vector<uint8_t>& bytes) {
    WorkModel& w = work_models[0];
    std::vector<double> p(bytes.size());
    std::vector<int32_t> v(bytes.size(), 0);
    for (size_t k = 0; k < bytes.size(); ++k) p[k] = static_cast<double>(k);
    // A failed ASSERT here returns from the helper only; the calling test carries on with the cell
    // as it was.
    ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, p.data(), bytes.data(), v.data(),
                                   static_cast<int32_t>(bytes.size())),
              1);
  }
  // The count sizes the result before the copy, so slots beyond a cell's last entry never show up
  // here.
  static std::vector<uint8_t> bytes_z(int32_t x, int32_t y) {
    const WorkModel& w = work_models[0];
    const int64_t cell = x + int64_t{y} * w.nx;
    std::vector<uint8_t> out(static_cast<size_t>(w.z_counts[cell]));
    work_get_cell_attributes(cell, w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, out.data());
    return out;
  }
};

using Bytes = std::vector<uint8_t>;

}  // namespace

// The pen code is the upper four bits of a byte. Clearing pen 12 turns 0xC1 into 0x01: the code
// goes and the low paint bit stays.
TEST_F(WorkAttributes, ClearingOnePenLeavesTheOthers) {
  WorkModel& w = work_models[0];
  store_z(0, 0, {0xC0, 0xC1});
  store_z(1, 0, {0x20, 0x30, 0x31, 0x40});
  work_clear_pen_code(w, 12);
  EXPECT_EQ(bytes_z(0, 0), (Bytes{0x00, 0x01}));
  work_clear_pen_code(w, 3);
  EXPECT_EQ(bytes_z(1, 0), (Bytes{0x20, 0x00, 0x01, 0x40}));
  work_clear_all_pen_codes(w);
  EXPECT_EQ(bytes_z(1, 0), (Bytes{0x00, 0x00, 0x01, 0x00}));
}

TEST_F(WorkAttributes, PaintingReachesHeapCellsAndStripsCleanly) {
  WorkModel& w = work_models[0];
  Bytes ten;
  for (int k = 0; k < 10; ++k) ten.push_back(static_cast<uint8_t>(k << 4));
  store_z(2, 2, ten);
  store_z(1, 1, {0x30});  // one entry: its second slot lies beyond the count
  const int64_t short_cell = 1 + 1 * int64_t{w.nx};
  // Written straight into the array, because bytes_z would not show a slot past the count.
  // Painting must go by the count, not by the capacity.
  w.z_attributes[short_cell * w.capacity_z + 1] = 0x40;
  work_paint_all(w);
  Bytes painted = bytes_z(2, 2);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(painted[k], (k << 4) | 1);
  EXPECT_EQ(bytes_z(0, 0), (Bytes{0x01, 0x01}));
  EXPECT_EQ(bytes_z(1, 1), (Bytes{0x31}));
  // The X and Y grids are painted too; index 1 is the second entry of X cell 0, and the next line
  // checks the second entry of Y cell 5.
  EXPECT_EQ(w.x_attributes[1], 0x01);
  EXPECT_EQ(w.y_attributes[w.capacity_y * 5 + 1], 0x01);
  EXPECT_EQ(w.z_attributes[short_cell * w.capacity_z + 1], 0x40);  // untouched
  work_clear_paint(w);
  EXPECT_EQ(bytes_z(2, 2), ten);
  EXPECT_EQ(bytes_z(0, 0), (Bytes{0x00, 0x00}));
}

TEST_F(WorkAttributes, SnapshotKeepsLongCellsOnItsOwnHeap) {
  WorkModel& w = work_models[0];
  Bytes twelve(12, 0x51);
  twelve[11] = 0x90;
  store_z(1, 2, twelve);
  store_z(3, 3, {0x21, 0x40});  // an inline cell
  AttributeSnapshot snapshot;
  ASSERT_EQ(work_alloc_attribute_snapshot(snapshot, w), 1);
  ASSERT_EQ(work_save_attributes(w, snapshot), 1);
  // Both calls alter the live bytes, for example 0x40 to 0x41 to 0x01, so a snapshot that shared
  // storage with the work would fail the comparisons below.
  work_paint_all(w);
  work_clear_all_pen_codes(w);

  const int64_t long_cell = 1 + 2 * int64_t{w.nx};
  const uint8_t* saved = work_side_bytes(snapshot.z_attributes, w.z_counts, long_cell, w.capacity_z);
  ASSERT_NE(saved, work_cell_attributes(w.z_positions, w.z_attributes, w.z_counts, long_cell, w.capacity_z));
  EXPECT_EQ(Bytes(saved, saved + 12), twelve);
  const int64_t short_cell = 3 + 3 * int64_t{w.nx};
  const uint8_t* saved_short = work_side_bytes(snapshot.z_attributes, w.z_counts, short_cell, w.capacity_z);
  EXPECT_EQ(saved_short[1], 0x40);
  // Restore the colours cell by cell from the snapshot.
  work_put_cell_attributes(long_cell, w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, saved);
  work_put_cell_attributes(short_cell, w.capacity_z, w.z_counts, w.z_positions, w.z_attributes, saved_short);
  EXPECT_EQ(bytes_z(1, 2), twelve);
  EXPECT_EQ(bytes_z(3, 3), (Bytes{0x21, 0x40}));
  work_free_attribute_snapshot(snapshot, w);
  EXPECT_EQ(snapshot.z_attributes, nullptr);
}

TEST_F(WorkAttributes, SnapshotFailuresAreReportedAndReleasable) {
  WorkModel& w = work_models[0];
  for (int32_t g = 0; g < 3; ++g) {
    AttributeSnapshot snapshot;
    work_alloc_failure_countdown = g;
    // A countdown of g makes allocation g fail, counted from 0, so the codes run from -1 to -3.
    EXPECT_EQ(work_alloc_attribute_snapshot(snapshot, w), -(g + 1));
    EXPECT_EQ(snapshot.z_attributes, nullptr);
    EXPECT_EQ(snapshot.y_attributes, nullptr);
  }
  store_z(0, 1, Bytes(9, 0x10));
  store_z(0, 2, Bytes(11, 0x20));
  AttributeSnapshot snapshot;
  // Succeeds without the countdown being set back, so the test relies on a spent countdown failing
  // a single allocation.
  ASSERT_EQ(work_alloc_attribute_snapshot(snapshot, w), 1);
  work_alloc_failure_countdown = 0;
  EXPECT_EQ(work_save_attributes(w, snapshot), WORK_SNAPSHOT_NO_MEMORY);
  work_free_attribute_snapshot(snapshot, w);  // the leak checker sees the one array that was made
}

}  // namespace work_attributes_test
