#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

namespace work_storage_test {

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

// The storage transitions: the capacity inline, one more to the heap, the capacity back inline, 0
// empty; neighbours (inline and on the heap) intact.
TEST_F(WorkStorage, TransitionsBetweenInlineAndHeap) {
  constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
  RawGrid g;
  ASSERT_EQ(g.store(0, {-1, -2}), 1);
  ASSERT_EQ(g.store(2, {7, 8, 9, 10}), 1);
  ASSERT_EQ(g.store(1, ramp(cap, 1)), 1);
  EXPECT_EQ(g.load(1), ramp(cap, 1));

  ASSERT_EQ(g.store(1, ramp(cap + 1)), 1);
  EXPECT_EQ(g.counts[1], cap + 1);
  EXPECT_EQ(g.load(1), ramp(cap + 1));
  EXPECT_NE(g.heap(1), nullptr);

  // Back inline: nothing may be allocated for it (a failing allocator does not matter).
  work_alloc_failure_countdown = 0;
  ASSERT_EQ(g.store(1, ramp(cap, 50)), 1);
  EXPECT_EQ(g.load(1), ramp(cap, 50));
  ASSERT_EQ(g.store(1, {}), 1);
  EXPECT_EQ(g.counts[1], 0);
  EXPECT_TRUE(g.load(1).empty());
  work_alloc_failure_countdown = -1;

  EXPECT_EQ(g.load(0), (std::vector<double>{-1, -2}));
  EXPECT_EQ(g.load(2), (std::vector<double>{7, 8, 9, 10}));
}

TEST_F(WorkStorage, HeapCellReusesItsBlockOnlyForTheSameCount) {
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

// A long list takes one allocation; when it fails, an inline or heap cell keeps its entries.
TEST_F(WorkStorage, FailedHeapAllocationKeepsTheOldEntries) {
  for (int32_t before : {DEXEL_INLINE_CAPACITY, DEXEL_INLINE_CAPACITY + 2}) {
    RawGrid g;
    ASSERT_EQ(g.store(1, ramp(before, 1)), 1);
    work_alloc_failure_countdown = 0;
    EXPECT_EQ(g.store(1, ramp(20)), WORK_CELL_NO_MEMORY) << before;
    work_alloc_failure_countdown = -1;
    EXPECT_EQ(g.load(1), ramp(before, 1)) << before;
    work_alloc_failure_countdown = 1;  // the second allocation would fail: one is all it takes
    EXPECT_EQ(g.store(1, ramp(20)), 1) << before;
    work_alloc_failure_countdown = -1;
    EXPECT_EQ(g.load(1), ramp(20)) << before;
  }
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
  EXPECT_EQ(work_store_cell(1, DEXEL_INLINE_CAPACITY - 1, g.counts, g.positions, g.attributes, g.values, &p, &a, &v, 0),
            WORK_BAD_ARGUMENT);
  // The longest allowed list is stored and loaded in full.
  ASSERT_EQ(g.store(1, ramp(DEXEL_CELL_MAX)), 1);
  EXPECT_EQ(g.load(1), ramp(DEXEL_CELL_MAX));
}

TEST_F(WorkStorage, StoresFromTheCellsOwnSlots) {
  constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
  RawGrid g;
  ASSERT_EQ(g.store(1, ramp(cap, 1)), 1);
  // Drop the first entry, reading from the slots being written.
  double* slots = g.positions + 1 * cap;
  ASSERT_EQ(work_store_cell(1, cap, g.counts, g.positions, g.attributes, g.values, slots + 1, g.attributes + cap + 1,
                            g.values + cap + 1, cap - 1),
            1);
  EXPECT_EQ(g.counts[1], cap - 1);
  EXPECT_EQ(slots[0], 2);
  EXPECT_EQ(g.attributes[cap], 0x11);
  EXPECT_EQ(g.values[cap], 101);
  // A heap cell stored from its own block: to another heap count, then back inline.
  ASSERT_EQ(g.store(1, ramp(11)), 1);
  for (int32_t n : {cap + 3, cap}) {
    double* heap_p = g.heap(1);
    const int32_t count = g.counts[1];
    ASSERT_EQ(work_store_cell(1, cap, g.counts, g.positions, g.attributes, g.values, heap_p,
                              work_heap_attributes(heap_p, count), work_heap_values(heap_p, count), n),
              1);
    EXPECT_EQ(g.load(1), ramp(n)) << n;
  }
}

// One cell through every kind of storage: inline, heap, heap of another count (longer and
// shorter), inline, empty. Each store carries its own attributes and values, and every reader
// (full load, the partial loads, the attribute bytes in place) sees exactly the entries of the
// last store; the neighbour cells stay as they were.
TEST_F(WorkStorage, CellCyclesThroughInlineAndHeapStorage) {
  constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
  RawGrid g;
  ASSERT_EQ(g.store(0, ramp(cap, -5)), 1);
  ASSERT_EQ(g.store(2, ramp(cap + 4, 40)), 1);
  const int32_t steps[] = {cap, cap + 1, cap + 7, cap + 3, cap, 0};
  int32_t seed = 0;
  for (int32_t n : steps) {
    ++seed;
    std::vector<double> p(static_cast<size_t>(n));
    std::vector<uint8_t> a(static_cast<size_t>(n));
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      p[k] = seed * 100.0 + k;
      a[k] = static_cast<uint8_t>(seed * 16 + k);
      v[k] = seed * 1000 + k;
    }
    ASSERT_EQ(work_store_cell(1, cap, g.counts, g.positions, g.attributes, g.values, p.data(), a.data(), v.data(), n),
              1)
        << n;
    ASSERT_EQ(g.counts[1], n);
    std::vector<double> out_p(DEXEL_CELL_MAX);
    std::vector<uint8_t> out_a(DEXEL_CELL_MAX);
    std::vector<int32_t> out_v(DEXEL_CELL_MAX);
    int32_t m = -1;
    ASSERT_EQ(work_load_cell(1, cap, g.counts, g.positions, g.attributes, g.values, out_p.data(), out_a.data(),
                             out_v.data(), m),
              1);
    ASSERT_EQ(m, n);
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_EQ(out_p[k], p[k]) << n << " entry " << k;
      EXPECT_EQ(out_a[k], a[k]) << n << " attribute " << k;
      EXPECT_EQ(out_v[k], v[k]) << n << " value " << k;
    }
    std::fill(out_v.begin(), out_v.end(), -1);
    std::fill(out_a.begin(), out_a.end(), 0xEE);
    ASSERT_EQ(work_load_cell_positions_values(1, cap, g.counts, g.positions, g.values, out_p.data(), out_v.data(), m),
              1);
    ASSERT_EQ(work_load_cell_positions_attributes(1, cap, g.counts, g.positions, g.attributes, out_p.data(),
                                                  out_a.data(), m),
              1);
    std::vector<uint8_t> in_place(static_cast<size_t>(n) + 1, 0xEE);
    work_get_cell_attributes(1, cap, g.counts, g.positions, g.attributes, in_place.data());
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_EQ(out_v[k], v[k]) << n << " value " << k;
      EXPECT_EQ(out_a[k], a[k]) << n << " attribute " << k;
      EXPECT_EQ(in_place[k], a[k]) << n << " attribute in place " << k;
    }
    EXPECT_EQ(in_place[n], 0xEE) << n;  // nothing beyond the count
    if (n > 0) {
      EXPECT_EQ(work_cell_positions(g.positions, g.counts, 1, cap)[n - 1], p[n - 1]) << n;
    }
    EXPECT_EQ(g.load(0), ramp(cap, -5));
    EXPECT_EQ(g.load(2), ramp(cap + 4, 40));
  }
}

// A heap line cut where it lies keeps its shorter list at the offsets of its old count; settling
// stores it at the new count: inline, in an exact block, or (no memory for one) in its old block
// laid out again. Each way the entries, attributes and values read back whole and the store and
// release that follow see a consistent cell.
TEST_F(WorkStorage, SettlingAHeapCellCutInPlace) {
  constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
  struct Case {
    int32_t new_count;
    int64_t fail_at;  // allocation that fails (-1: none)
  };
  const Case cases[] = {{cap + 4, -1}, {cap + 4, 0}, {cap + 1, 0}, {cap, -1}, {cap, 0}, {0, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "new count " << k.new_count << ", failing " << k.fail_at);
    RawGrid g;
    const int32_t old_count = cap + 8;
    ASSERT_EQ(g.store(1, ramp(old_count)), 1);
    // The cut in place dropped the first entries: the rest moved down within each part of the block.
    double* block = g.heap(1);
    const int32_t dropped = old_count - k.new_count;
    uint8_t* a = work_heap_attributes(block, old_count);
    int32_t* v = work_heap_values(block, old_count);
    for (int32_t e = 0; e < k.new_count; ++e) {
      block[e] = block[e + dropped];
      a[e] = a[e + dropped];
      v[e] = v[e + dropped];
    }
    work_alloc_failure_countdown = k.fail_at;
    work_settle_heap_cell(1, cap, g.counts, g.positions, g.attributes, g.values, k.new_count);
    work_alloc_failure_countdown = -1;
    ASSERT_EQ(g.counts[1], k.new_count);
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> out_a(DEXEL_CELL_MAX);
    std::vector<int32_t> out_v(DEXEL_CELL_MAX);
    int32_t n = -1;
    ASSERT_EQ(work_load_cell(1, cap, g.counts, g.positions, g.attributes, g.values, p.data(), out_a.data(),
                             out_v.data(), n),
              1);
    ASSERT_EQ(n, k.new_count);
    for (int32_t e = 0; e < n; ++e) {
      EXPECT_EQ(p[e], e + dropped) << e;
      EXPECT_EQ(out_a[e], 0x10 * ((e + dropped) % 16) + 1) << e;
      EXPECT_EQ(out_v[e], 100 + e + dropped) << e;
    }
    // The cell goes on as any other: a store of another count, then the grid's release.
    ASSERT_EQ(g.store(1, ramp(cap + 2)), 1);
    EXPECT_EQ(g.load(1), ramp(cap + 2));
  }
}

TEST_F(WorkStorage, PartialLoadsAndAttributesInPlace) {
  RawGrid g;
  // Cell 0 holds one entry fewer than its slots, cell 1 lives on the heap.
  ASSERT_EQ(g.store(0, ramp(DEXEL_INLINE_CAPACITY - 1, 5)), 1);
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
  EXPECT_EQ(n, DEXEL_INLINE_CAPACITY - 1);
  EXPECT_EQ(v[n - 1], 100 + n - 1);
  ASSERT_EQ(work_load_cell_positions_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes,
                                                p.data(), a.data(), n),
            1);
  EXPECT_EQ(a[3], 0x31);

  std::vector<uint8_t> bytes(12);
  work_get_cell_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, bytes.data());
  EXPECT_EQ(bytes[2], 0x21);
  for (auto& b : bytes) b = 0xA1;
  work_put_cell_attributes(1, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, bytes.data());
  EXPECT_EQ(work_heap_attributes(g.heap(1), 12)[11], 0xA1);
  EXPECT_EQ(work_heap_values(g.heap(1), 12)[11], 111);  // the values beside them untouched
  work_put_cell_attributes(0, DEXEL_INLINE_CAPACITY, g.counts, g.positions, g.attributes, bytes.data());
  const int32_t n0 = DEXEL_INLINE_CAPACITY - 1;
  EXPECT_EQ(g.attributes[0], 0xA1);
  EXPECT_EQ(g.attributes[n0 - 1], 0xA1);
  EXPECT_EQ(g.attributes[n0], 0);  // beyond the cell's count
  EXPECT_EQ(g.counts[0], n0);
  EXPECT_EQ(g.positions[n0 - 1], 5 + n0 - 1);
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

}  // namespace work_storage_test
