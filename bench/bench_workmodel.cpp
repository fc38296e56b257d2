// Work model throughput: cell store and load, interval cuts and unions, the undo push of a large
// block, and a count of heap allocations made while storing short lists (expected: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "workmodel/work_model.h"

// ---------------------------------------------------------------------------------------------
// Every heap allocation of the process is counted.
// ---------------------------------------------------------------------------------------------

static std::atomic<int64_t> g_allocations{0};

// The replacements pair malloc with free on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A grid of cells with the standard layout, outside any work.
struct Grid {
  explicit Grid(int64_t cells)
      : counts(static_cast<size_t>(cells), 0),
        positions(static_cast<size_t>(cells) * DEXEL_INLINE_CAPACITY),
        attributes(static_cast<size_t>(cells) * DEXEL_INLINE_CAPACITY),
        values(static_cast<size_t>(cells) * DEXEL_INLINE_CAPACITY) {}
  ~Grid() {
    for (size_t c = 0; c < counts.size(); ++c) store(static_cast<int64_t>(c), 0);
  }
  int32_t store(int64_t cell, int32_t n) {
    return work_store_cell(cell, DEXEL_INLINE_CAPACITY, counts.data(), positions.data(), attributes.data(),
                           values.data(), source_p, source_a, source_v, n);
  }
  std::vector<int32_t> counts;
  std::vector<double> positions;
  std::vector<uint8_t> attributes;
  std::vector<int32_t> values;
  double source_p[64];
  uint8_t source_a[64] = {};
  int32_t source_v[64] = {};
};

constexpr int64_t kCells = 4096;

// Store then load lists of 2 to the inline capacity in steps of 2 (inline), cycling through the cells.
void BM_StoreLoadInline(benchmark::State& state) {
  Grid g(kCells);
  for (int k = 0; k < 64; ++k) g.source_p[k] = k;
  std::vector<double> out_p(DEXEL_CELL_MAX);
  std::vector<uint8_t> out_a(DEXEL_CELL_MAX);
  std::vector<int32_t> out_v(DEXEL_CELL_MAX);
  int64_t cell = 0;
  int32_t n = 2;
  const int64_t before = g_allocations.load();
  for (auto _ : state) {
    g.store(cell, n);
    int32_t count = 0;
    work_load_cell(cell, DEXEL_INLINE_CAPACITY, g.counts.data(), g.positions.data(), g.attributes.data(),
                   g.values.data(), out_p.data(), out_a.data(), out_v.data(), count);
    benchmark::DoNotOptimize(count);
    cell = (cell + 1) % kCells;
    n = n >= DEXEL_INLINE_CAPACITY ? 2 : n + 2;
  }
  const int64_t made = g_allocations.load() - before;
  state.counters["allocations"] = static_cast<double>(made);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreLoadInline);

// Lists of up to the inline capacity, every count 0 ... capacity and every transition between them:
// no allocation.
void BM_StoreShortListsAllocations(benchmark::State& state) {
  Grid g(kCells);
  for (int k = 0; k < 64; ++k) g.source_p[k] = k;
  int64_t cell = 0;
  int32_t n = 0;
  const int64_t before = g_allocations.load();
  for (auto _ : state) {
    g.store(cell, n);
    cell = (cell + 7) % kCells;
    n = (n + 1) % (DEXEL_INLINE_CAPACITY + 1);
  }
  const int64_t made = g_allocations.load() - before;  // read before the counters map allocates
  state.counters["allocations"] = static_cast<double>(made);
  state.counters["allocations_per_store"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreShortListsAllocations);

// For contrast: lists that alternate between 10 and 12 entries reallocate their heap block per store.
void BM_StoreLoadHeap(benchmark::State& state) {
  Grid g(kCells);
  for (int k = 0; k < 64; ++k) g.source_p[k] = k;
  std::vector<double> out_p(DEXEL_CELL_MAX);
  int64_t cell = 0;
  int32_t n = 10;
  const int64_t before = g_allocations.load();
  for (auto _ : state) {
    g.store(cell, n);
    int32_t count = 0;
    work_load_cell_positions(cell, DEXEL_INLINE_CAPACITY, g.counts.data(), g.positions.data(), out_p.data(), count);
    benchmark::DoNotOptimize(count);
    cell = (cell + 1) % kCells;
    if (cell == 0) n = n == 10 ? 12 : 10;
  }
  const int64_t made = g_allocations.load() - before;
  state.counters["allocations_per_store"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreLoadHeap);

// A split of one segment of a fresh 2-entry list (the common case of a cut through stock).
void BM_CutIntervalSplit(benchmark::State& state) {
  double p[DEXEL_CELL_MAX];
  uint8_t a[DEXEL_CELL_MAX];
  int32_t v[DEXEL_CELL_MAX];
  for (auto _ : state) {
    p[0] = 0.0;
    p[1] = 50.0;
    int32_t n = 2;
    benchmark::DoNotOptimize(work_cut_interval(p, a, v, n, 10.0, 12.0));
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutIntervalSplit);

// The recorded cut with removed pieces and volume on an 8-entry list, trimming two segments.
void BM_CutIntervalRecorded(benchmark::State& state) {
  double p[DEXEL_CELL_MAX];
  uint8_t a[DEXEL_CELL_MAX] = {};
  int32_t v[DEXEL_CELL_MAX] = {};
  double removed[DEXEL_CELL_MAX];
  const uint8_t attrs[2] = {0x30, 0x30};
  const int32_t vals[2] = {7, 7};
  const double list[8] = {0, 5, 8, 13, 16, 21, 24, 29};
  double volume = 0.0;
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k) p[k] = list[k];
    int32_t n = 8;
    int32_t removed_count = 0;
    work_cut_interval_recorded(p, a, v, n, 0.1, 0.0, 0.01, volume, removed, removed_count, 11.0, 18.0, attrs, vals);
    benchmark::DoNotOptimize(n);
  }
  benchmark::DoNotOptimize(volume);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutIntervalRecorded);

// Union of an interval that merges two segments of an 8-entry list.
void BM_UnionInterval(benchmark::State& state) {
  double p[DEXEL_CELL_MAX];
  const double list[8] = {0, 5, 8, 13, 16, 21, 24, 29};
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k) p[k] = list[k];
    int32_t n = 8;
    work_union_interval(p, n, 12.0, 17.0);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnionInterval);

// Undo push of a block of 1000 x 1000 x 500 lines (pitch 1) with two levels: each push copies one
// whole level (about 216 MB) into the other.
void BM_UndoPushLargeBlock(benchmark::State& state) {
  work_model_reset();
  WorkModel& w = work_models[0];
  w.level_count = 2;
  const double box[6] = {0, 0, 0, 999, 999, 499};
  if (work_create_box(w, box, 1.0) != 1) {
    state.SkipWithError("the block could not be allocated");
    return;
  }
  const int64_t level_bytes = (w.cells_x + w.cells_y + w.cells_z) * (4 + 13 * int64_t{DEXEL_INLINE_CAPACITY});
  for (auto _ : state) {
    if (work_undo_push(w) != 1) {
      state.SkipWithError("push failed");
      break;
    }
  }
  state.counters["lines"] = static_cast<double>(w.nx) * w.ny * w.nz;
  state.counters["cells"] = static_cast<double>(w.cells_x + w.cells_y + w.cells_z);
  state.counters["bytes_per_push"] = static_cast<double>(level_bytes);
  state.counters["work_memory_bytes"] = static_cast<double>(work_memory_size(w));
  state.SetBytesProcessed(state.iterations() * level_bytes);
  work_model_reset();
}
BENCHMARK(BM_UndoPushLargeBlock)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
