#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

namespace {

// Three cells of one grid with the standard capacity, laid out like a work's grid arrays.
struct RawGrid {
  static constexpr int32_t kCells = 3;
  int32_t counts[kCells] = {0, 0, 0};
  double positions[kCells * DEXEL_INLINE_CAPACITY] = {};
  uint8_t attributes[kCells * DEXEL_INLINE_CAPACITY] = {};
  int32_t values[kCells * DEXEL_INLINE_CAPACITY] = {};

  int32_t store(int64_t cell, const std::vector<double>& list) {
    std::vector<uint8_t> a(list.size());
    std::vector<int32_t> v(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
      a[k] = static_cast<uint8_t>(0x10 * (k % 16) + 1);
      v[k] = static_cast<int32_t>(100 + k);
    }
    return work_store_cell(cell, DEXEL_INLINE_CAPACITY, counts, positions, attributes, values, list.data(),
                           a.data(), v.data(), static_cast<int32_t>(list.size()));
  }
  std::vector<double> load(int64_t cell) const {
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> a(DEXEL_CELL_MAX);
    std::vector<int32_t> v(DEXEL_CELL_MAX);
    int32_t n = -1;
    EXPECT_EQ(work_load_cell(cell, DEXEL_INLINE_CAPACITY, counts, positions, attributes, values, p.data(), a.data(),
                             v.data(), n),
              1);
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_EQ(a[k], 0x10 * (k % 16) + 1) << "attribute " << k;
      EXPECT_EQ(v[k], 100 + k) << "value " << k;
    }
    p.resize(static_cast<size_t>(n));
    return p;
  }
  double* heap(int64_t cell) const { return work_heap_positions(positions, cell, DEXEL_INLINE_CAPACITY); }
  ~RawGrid() {
    for (int64_t c = 0; c < kCells; ++c)
      if (counts[c] > DEXEL_INLINE_CAPACITY) store(c, {});
  }
};

std::vector<double> ramp(int n, double start = 0.0) {
  std::vector<double> out;
  for (int k = 0; k < n; ++k) out.push_back(start + k);
  return out;
}

class WorkStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    work_model_reset();
    plat_reset();
  }
  void TearDown() override { work_model_reset(); }
};

}  // namespace

// The six storage transitions: 2 inline, 9 to the heap, 8 back inline, 0 empty; neighbours intact.
TEST_F(WorkStorage, TransitionsBetweenInlineAndHeap) {
  RawGrid g;
  ASSERT_EQ(g.store(0, {-1, -2}), 1);
  ASSERT_EQ(g.store(2, {7, 8, 9, 10}), 1);
  ASSERT_EQ(g.store(1, {1, 2}), 1);
  EXPECT_EQ(g.load(1), (std::vector<double>{1, 2}));

  ASSERT_EQ(g.store(1, ramp(9)), 1);
  EXPECT_EQ(g.counts[1], 9);
  EXPECT_EQ(g.load(1), ramp(9));
  EXPECT_NE(g.heap(1), nullptr);

  // Back inline: nothing may be allocated for it (a failing allocator does not matter).
  work_alloc_failure_countdown = 0;
  ASSERT_EQ(g.store(1, ramp(8, 50)), 1);
  EXPECT_EQ(g.load(1), ramp(8, 50));
  ASSERT_EQ(g.store(1, {}), 1);
  EXPECT_EQ(g.counts[1], 0);
  EXPECT_TRUE(g.load(1).empty());
  work_alloc_failure_countdown = -1;

  EXPECT_EQ(g.load(0), (std::vector<double>{-1, -2}));
  EXPECT_EQ(g.load(2), (std::vector<double>{7, 8, 9, 10}));
}

TEST_F(WorkStorage, HeapCellReusesItsArraysOnlyForTheSameCount) {
  RawGrid g;
  ASSERT_EQ(g.store(1, ramp(10)), 1);
  double* first = g.heap(1);
  work_alloc_failure_countdown = 0;  // no allocation may happen for an equal count
  ASSERT_EQ(g.store(1, ramp(10, 5)), 1);
  EXPECT_EQ(g.heap(1), first);
  EXPECT_EQ(g.load(1), ramp(10, 5));
  // A different count reallocates; with the allocator failing the cell keeps its entries.
  EXPECT_EQ(g.store(1, ramp(12)), WORK_CELL_NO_MEMORY);
  EXPECT_EQ(g.load(1), ramp(10, 5));
  ASSERT_EQ(g.store(1, ramp(12, 1)), 1);
  EXPECT_NE(g.heap(1), first);
  EXPECT_EQ(g.load(1), ramp(12, 1));
}

TEST_F(WorkStorage, FailedHeapAllocationKeepsTheInlineEntries) {
  RawGrid g;
  ASSERT_EQ(g.store(1, {1, 2, 3, 4}), 1);
  for (int64_t fail_at : {0, 1, 2}) {
    work_alloc_failure_countdown = fail_at;
    EXPECT_EQ(g.store(1, ramp(20)), WORK_CELL_NO_MEMORY);
    EXPECT_EQ(g.load(1), (std::vector<double>{1, 2, 3, 4}));
  }
  work_alloc_failure_countdown = -1;
}

TEST_F(WorkStorage, RefusesCountsBeyondTheCellLimitAndSmallCapacities) {
  RawGrid g;
  ASSERT_EQ(g.store(1, {1, 2}), 1);
  std::vector<double> too_long = ramp(DEXEL_CELL_MAX + 2);
  EXPECT_EQ(g.store(1, too_long), WORK_CELL_TOO_LONG);
  EXPECT_EQ(g.load(1), (std::vector<double>{1, 2}));
  double p = 0;
  uint8_t a = 0;
  int32_t v = 0;
  EXPECT_EQ(work_store_cell(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, g.values, &p, &a, &v, -2),
            WORK_CELL_TOO_LONG);
  EXPECT_EQ(work_store_cell(1, 4, g.counts, g.positions, g.attributes, g.values, &p, &a, &v, 0), WORK_BAD_ARGUMENT);
  // The longest allowed list is stored and loaded in full.
  ASSERT_EQ(g.store(1, ramp(DEXEL_CELL_MAX)), 1);
  EXPECT_EQ(g.load(1), ramp(DEXEL_CELL_MAX));
}

TEST_F(WorkStorage, StoresFromTheCellsOwnSlots) {
  RawGrid g;
  ASSERT_EQ(g.store(1, {1, 2, 3, 4}), 1);
  // Keep the last pair only, reading from the slots being written.
  double* slots = g.positions + 1 * DEXEL_INLINE_CAPACITY;
  ASSERT_EQ(work_store_cell(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, g.values, slots + 2,
                            g.attributes + 10, g.values + 10, 2),
            1);
  EXPECT_EQ(slots[0], 3);
  EXPECT_EQ(slots[1], 4);
  EXPECT_EQ(g.values[8], 102);
  // Heap cell shrunk to inline from its own heap arrays.
  ASSERT_EQ(g.store(1, ramp(11)), 1);
  double* heap_p = g.heap(1);
  uint8_t* heap_a = work_heap_attributes(g.attributes, 1, DEXEL_INLINE_CAPACITY);
  int32_t* heap_v = work_heap_values(g.values, 1, DEXEL_INLINE_CAPACITY);
  ASSERT_EQ(work_store_cell(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, g.values, heap_p, heap_a,
                            heap_v, 6),
            1);
  EXPECT_EQ(g.load(1), ramp(6));
}

TEST_F(WorkStorage, PartialLoadsAndAttributesInPlace) {
  RawGrid g;
  ASSERT_EQ(g.store(0, {5, 6}), 1);
  ASSERT_EQ(g.store(1, ramp(12)), 1);
  std::vector<double> p(DEXEL_CELL_MAX);
  std::vector<int32_t> v(DEXEL_CELL_MAX);
  std::vector<uint8_t> a(DEXEL_CELL_MAX);
  int32_t n = 0;
  ASSERT_EQ(work_load_cell_positions(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, p.data(), n), 1);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(p[11], 11);
  ASSERT_EQ(work_load_cell_positions_values(0, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.values, p.data(),
                                            v.data(), n),
            1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(v[1], 101);
  ASSERT_EQ(work_load_cell_positions_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes,
                                                p.data(), a.data(), n),
            1);
  EXPECT_EQ(a[3], 0x31);

  std::vector<uint8_t> bytes(12);
  work_get_cell_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.attributes, bytes.data());
  EXPECT_EQ(bytes[2], 0x21);
  for (auto& b : bytes) b = 0xA1;
  work_put_cell_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.attributes, bytes.data());
  EXPECT_EQ(work_heap_attributes(g.attributes, 1, DEXEL_INLINE_CAPACITY)[11], 0xA1);
  work_put_cell_attributes(0, DEXEL_INLINE_CAPACITY, g.counts, g.attributes, bytes.data());
  EXPECT_EQ(g.attributes[0], 0xA1);
  EXPECT_EQ(g.attributes[1], 0xA1);
  EXPECT_EQ(g.attributes[2], 0);  // beyond the cell's count
  EXPECT_EQ(g.counts[0], 2);
  EXPECT_EQ(g.positions[1], 6);
}

TEST_F(WorkStorage, GridCellIndexFollowsEachGridsNesting) {
  WorkModel& w = work_models[0];
  w.level_count = 1;
  const double box[6] = {0, 0, 0, 3, 2, 1};  // nx 4, ny 3, nz 2
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  const double p[2] = {0.25, 0.75};
  const uint8_t a[2] = {0, 0};
  const int32_t v[2] = {0, 0};
  struct Case {
    int32_t grid, i, j;
    int32_t* counts;
    int64_t cell;
  };
  const Case cases[] = {
      {GRID_Z, 3, 1, w.z_counts, 3 + 1 * 4},  // x + y * nx
      {GRID_Y, 1, 2, w.y_counts, 1 + 2 * 2},  // z + x * nz
      {GRID_X, 2, 1, w.x_counts, 2 + 1 * 3},  // y + z * ny
  };
  for (const Case& c : cases) {
    ASSERT_EQ(work_store_grid_cell(w, c.grid, c.i, c.j, p, a, v, 1), 1);
    EXPECT_EQ(c.counts[c.cell], 1) << "grid " << c.grid;
  }
  EXPECT_EQ(work_store_grid_cell(w, GRID_Z, 4, 0, p, a, v, 2), WORK_BAD_ARGUMENT);
  EXPECT_EQ(work_store_grid_cell(w, GRID_Y, 0, 4, p, a, v, 2), WORK_BAD_ARGUMENT);
  EXPECT_EQ(work_store_grid_cell(w, 3, 0, 0, p, a, v, 2), WORK_BAD_ARGUMENT);
}

TEST_F(WorkStorage, ExtentOfEmptyPlainAndRotatedWork) {
  WorkModel& w = work_models[0];
  w.level_count = 1;
  double lo[3], hi[3];
  work_get_extent(w, lo, hi);  // no work at all
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lo[k], 1e12);
    EXPECT_EQ(hi[k], -1e12);
  }
  // Allocated but without material.
  w.nx = 3;
  w.ny = 3;
  w.nz = 3;
  w.pitch = 1.0;
  ASSERT_EQ(work_setup_grid(w), 1);
  ASSERT_EQ(work_alloc(w), 1);
  work_get_extent(w, lo, hi);
  EXPECT_EQ(lo[2], 1e12);
  EXPECT_EQ(hi[0], -1e12);
  work_free(w);

  const double box[6] = {0, 0, 0, 10, 4, 2};
  ASSERT_EQ(work_create_box(w, box, 1.0), 1);
  work_get_extent(w, lo, hi);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(lo[k], box[k]);
    EXPECT_DOUBLE_EQ(hi[k], box[3 + k]);
  }
  // Turned 90 degrees about Z (X to +Y, Y to -X) and moved by 100 along X.
  const double turned[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};
  ASSERT_EQ(work_create_box_placed(w, box, turned, 1.0), 1);
  work_get_extent(w, lo, hi);
  EXPECT_DOUBLE_EQ(lo[0], 96);
  EXPECT_DOUBLE_EQ(hi[0], 100);
  EXPECT_DOUBLE_EQ(lo[1], 0);
  EXPECT_DOUBLE_EQ(hi[1], 10);
  EXPECT_DOUBLE_EQ(lo[2], 0);
  EXPECT_DOUBLE_EQ(hi[2], 2);
}

TEST_F(WorkStorage, ResetReleasesEveryWorkAndTheBaseShape) {
  const double box[6] = {0, 0, 0, 4, 4, 4};
  for (int k : {0, 5, 19}) {
    work_models[k].level_count = 2;
    ASSERT_EQ(work_create_box(work_models[k], box, 1.0), 1);
  }
  base_shape_model.level_count = 1;
  ASSERT_EQ(work_create_box(base_shape_model, box, 0.5), 1);
  work_model_reset();
  EXPECT_EQ(work_models[5].nx, 0);
  EXPECT_EQ(work_models[5].z_counts, nullptr);
  EXPECT_EQ(base_shape_model.nx, 0);
  EXPECT_EQ(current_work_index, 0);
}
