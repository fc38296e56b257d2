// The XYZ cut of a 100 mm cube at pitch 0.17 (589 lines along each axis, about 1.04 million lines in
// the three grids): keep and remove of a box on the axis-aligned path, and the same box by planes on
// the work turned 30 degrees about Z.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/platform.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/work_model.h"

namespace {

const double CUBE[6] = {0, 0, 0, 100, 100, 100};
constexpr double PITCH = 0.17;

void make_cube(WorkModel& work, double degrees) {
  work.level_count = 1;
  const double a = degrees * M_PI / 180.0;
  const double placement[12] = {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1, 0, 0, 0};
  work_create_box_placed(work, CUBE, placement, PITCH);
}

void run(benchmark::State& state, double degrees, int32_t remove) {
  plat_set_message_handler([](int, const std::string&, const std::string&) {});
  WorkModel& work = work_models[0];
  // A box inside the cube's extent on every axis (in machine coordinates).
  const double lo[3] = {-40.3, 20.3, 10.3}, hi[3] = {60.1, 110.1, 80.1};
  const double aligned_lo[3] = {20.3, 20.3, 10.3}, aligned_hi[3] = {80.1, 80.1, 80.1};
  for (auto _ : state) {
    state.PauseTiming();
    make_cube(work, degrees);
    xyz_cut_remove_range = remove;
    xyz_cut_in_work_coordinates = 0;
    for (int k = 0; k < 6; ++k) xyz_cut_bound_inside[k] = 1;
    state.ResumeTiming();
    const int32_t rc = degrees == 0.0 ? workedit_cut_xyz(work, aligned_lo, aligned_hi) : workedit_cut_xyz(work, lo, hi);
    if (rc != 1) state.SkipWithError("cut failed");
  }
  state.counters["lines"] = double(work.cells_x + work.cells_y + work.cells_z);
  work_model_reset();
}

void BM_XyzCutAlignedKeep(benchmark::State& state) { run(state, 0.0, 0); }
void BM_XyzCutAlignedRemove(benchmark::State& state) { run(state, 0.0, 1); }
void BM_XyzCutPlanesKeep(benchmark::State& state) { run(state, 30.0, 0); }
void BM_XyzCutPlanesRemove(benchmark::State& state) { run(state, 30.0, 1); }

BENCHMARK(BM_XyzCutAlignedKeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XyzCutAlignedRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XyzCutPlanesKeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XyzCutPlanesRemove)->Unit(benchmark::kMillisecond);

}  // namespace
