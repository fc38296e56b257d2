// The separated-piece fill over about 10 million segments: a 288 mm lattice at pitch 1 of walls
// 0.5 mm thick every 4 mm across X, Y and Z (one piece). Lines between the walls cross 73 wall
// segments each, lines inside a wall are one segment. The whole selection (counts, buffers, the
// fill, the search for unreached segments) ends with "the whole work is selected" and changes
// nothing, so every iteration runs on the same work; the fill alone is timed separately.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/platform.h"
#include "workfiles/piece_selection.h"
#include "workmodel/work_model.h"

namespace {

constexpr double SIZE = 288.0;
constexpr double PERIOD = 4.0;
constexpr double HALF_WALL = 0.25;

bool in_wall(double c) {
  const double r = c - PERIOD * static_cast<int>(c / PERIOD + 0.5);
  return r >= -HALF_WALL && r <= HALF_WALL;
}

void make_lattice(WorkModel& work) {
  work.level_count = 1;
  const double box[6] = {0, 0, 0, SIZE, SIZE, SIZE};
  work_create_box(work, box, 1.0);
  std::vector<double> walls;
  for (double c = 0; c <= SIZE; c += PERIOD) walls.insert(walls.end(), {std::max(0.0, c - HALF_WALL), std::min(SIZE, c + HALF_WALL)});
  const std::vector<uint8_t> a(walls.size(), 0);
  const std::vector<int32_t> v(walls.size(), 0);
  const int32_t n = work.nx;
  for (int grid : {GRID_Z, GRID_X, GRID_Y})
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        if (in_wall(i * 1.0) || in_wall(j * 1.0)) continue;  // a line inside a wall stays solid
        work_store_grid_cell(work, grid, i, j, walls.data(), a.data(), v.data(), static_cast<int32_t>(walls.size()));
      }
}

void BM_PieceSelectionWholeLattice(benchmark::State& state) {
  plat_set_message_handler([](int, const std::string&, const std::string&) {});
  WorkModel& work = work_models[0];
  make_lattice(work);
  PieceSegmentCounts counts;
  workedit_count_segments(work, counts);
  for (auto _ : state) {
    if (workedit_select_piece(work, DexelSegmentRef{GRID_Z, 1, 1, 0, 0}, 0) != PIECE_WHOLE_WORK)
      state.SkipWithError("the lattice is one piece");
  }
  state.counters["segments"] = double(counts.total);
  work_model_reset();
}

void BM_PieceFillLattice(benchmark::State& state) {
  plat_set_message_handler([](int, const std::string&, const std::string&) {});
  WorkModel& work = work_models[0];
  make_lattice(work);
  PieceSegmentCounts counts;
  workedit_count_segments(work, counts);
  PieceBuffers b;
  if (workedit_alloc_piece_buffers(work, counts, b) != 1) state.SkipWithError("no memory");
  for (auto _ : state) {
    state.PauseTiming();
    workedit_clear_piece_marks(work, b);
    b.stack[0] = DexelSegmentRef{GRID_Z, 1, 1, 0, 0};
    state.ResumeTiming();
    if (workedit_flood_fill_piece(work, b) != PIECE_WHOLE_WORK) state.SkipWithError("the lattice is one piece");
  }
  state.counters["segments"] = double(counts.total);
  workedit_free_piece_buffers(b);
  work_model_reset();
}

BENCHMARK(BM_PieceSelectionWholeLattice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PieceFillLattice)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
