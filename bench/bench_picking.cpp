// Click-to-pick latency: one left click in mouse mode 1 on a work of about a million dexel lines and
// four million entries (a hollow cube of 577 mm on pitch 1 with 1 mm walls: every line that crosses
// the hollow holds four entries), where every entry is turned and projected once; the surface
// search of navigation is the same pass. Target: under 100 ms a click.
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "simulation/sim_reset.h"
#include "view/axes_markers.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/picking.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace {

constexpr double SIDE = 576.0;  // 577 lines an axis

bool ready = false;
int64_t entries = 0;

void build_hollow_cube() {
  def_reset_state();
  sim_reset_state();
  kin_reset();
  view_reset_state();
  work_model_reset();
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, SIDE, SIDE, SIDE};
  work_create_box(work, box, 1.0);
  work_defined = 1;
  const double positions[4] = {0.0, 1.0, SIDE - 1.0, SIDE};
  const uint8_t attributes[4] = {};
  const int32_t values[4] = {0, 10, 20, 0};
  const int32_t n = work.nx;
  for (int32_t grid : {GRID_Z, GRID_X, GRID_Y})
    for (int32_t j = 1; j < n - 1; ++j)
      for (int32_t i = 1; i < n - 1; ++i) work_store_grid_cell(work, grid, i, j, positions, attributes, values, 4);
  entries = 0;
  for (int64_t c = 0; c < work.cells_z; ++c) entries += work.z_counts[c];
  for (int64_t c = 0; c < work.cells_x; ++c) entries += work.x_counts[c];
  for (int64_t c = 0; c < work.cells_y; ++c) entries += work.y_counts[c];
  view_set_window_size(800, 600);
  perspective_view = 1;
  view_update_projection_scales();
  display_scale = SIDE;
  view_angle_a = 315.0;
  view_angle_b = 45.0;
  view_update_angle_sines();
  for (double& c : view_rotation_centre) c = 0.5;
  measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
  measure_point_marks.assign(MEASURE_POINT_MAX, 0);
  ready = true;
}

void click_to_pick(benchmark::State& state) {
  if (!ready) build_hollow_cube();
  int32_t found = 0;
  for (auto _ : state) {
    picked_point[0] = picked_point[1] = picked_point[2] = -1.0;  // every click finds a new point
    found += view_pick_point(1, 400, 300, 0) > 0 ? 1 : 0;
    view_measure_point(1);
    measure_point_count = 0;
  }
  if (found != static_cast<int32_t>(state.iterations())) state.SkipWithError("the click found no point");
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["cells"] = static_cast<double>(work_models[0].cells_z + work_models[0].cells_x + work_models[0].cells_y);
}
BENCHMARK(click_to_pick)->Unit(benchmark::kMillisecond);

void centre_at_cursor(benchmark::State& state) {
  if (!ready) build_hollow_cube();
  for (auto _ : state) {
    for (double& c : view_rotation_centre) c = 0.5;
    benchmark::DoNotOptimize(view_centre_at_cursor(400, 300, 1));
  }
}
BENCHMARK(centre_at_cursor)->Unit(benchmark::kMillisecond);

}  // namespace
