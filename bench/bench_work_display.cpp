// The work display on a pocketed block of about a million lattice cells (100 x 100 x 100 mm on
// pitch 1, a 60 x 60 mm pocket 40 mm deep and a ball-nosed groove in its floor), in a headless
// 800 x 600 context on llvmpipe: recompiling 1, 8 and 64 changed display blocks (the blocks with
// the most surface, so the figures are the worst case of a cut; target for one block under 5 ms,
// the redraw hand-over's poll), the rebuild of every block (target under 1 s), and a frame of the
// whole work from its lists (target under 50 ms). Every iteration ends with glFinish.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "bench_pocket_work.h"
#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace {

GlHost host;
bool ready = false;
std::vector<int32_t> busiest;  // blocks by primitive count, most first

void build_pocketed_work(WorkModel& work) {
  sim_reset_run_state();
  work_cut_reset();
  work_defined = 1;
  motion_kind = 1;
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 100, 100};
  work_create_box(work, box, 1.0);
  work_bind_grid_views(work);
  auto tool = [](int32_t type, double diameter, double corner, int32_t pen) {
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
    current_tool.diameter = static_cast<float>(diameter);
    current_tool.corner_radius = static_cast<float>(corner);
    current_tool.length = 80.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = static_cast<uint8_t>(pen * 16);
  };
  const double up[3] = {0, 0, 1};
  auto line = [&](double x0, double y0, double x1, double y1, double z) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    const int n = static_cast<int>(std::ceil(len / 0.5));
    for (int k = 0; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      const double tip[3] = {x0 + f * (x1 - x0), y0 + f * (y1 - y0), z};
      work_cut_step(work, tip, up);
    }
  };
  tool(FLAT, 10.0, 0.0, 3);
  for (double y = 25.3; y <= 75.3; y += 5.0) line(25.3, y, 75.3, y, 60.2);
  tool(BALL, 8.0, 4.0, 5);
  line(30.1, 50.7, 70.1, 50.7, 57.0);
}

bool open_scene(benchmark::State& state) {
  if (ready) return true;
  def_reset_state();
  sim_reset_state();
  kin_reset();
  view_reset_state();
  if (view_gl_host_open(host, 800, 600) != GL_HOST_OK || view_reserve_display_lists() != 1) {
    state.SkipWithError("no headless OpenGL");
    return false;
  }
  view_set_window_size(800, 600);
  rotary_type = ROTARY_NONE;
  machine_display_mode = tool_display_mode = 0;
  work_display_mode = 1;
  mesh_mode = 0;
  display_scale = 100.0;
  view_angle_a = 315.0;
  view_angle_b = 45.0;
  view_update_angle_sines();
  for (double& c : view_rotation_centre) c = 0.5;
  WorkModel& work = work_models[0];
  build_pocketed_work(work);
  view_alloc_block_list_ids(work, &block_list_ids[0]);
  view_update_point_marker_list_id(work);
  std::fill(work.block_changed, work.block_changed + work.block_count, uint8_t{1});
  view_rebuild_work_blocks(work, block_list_ids[0], 0);
  glFinish();
  const int32_t* counts = view_block_mesh_counts(work, 0);
  busiest.resize(static_cast<size_t>(work.block_count));
  std::iota(busiest.begin(), busiest.end(), 0);
  std::stable_sort(busiest.begin(), busiest.end(), [&](int32_t a, int32_t b) { return counts[a] > counts[b]; });
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  view_set_projection();
  glMatrixMode(GL_MODELVIEW);
  ready = true;
  return true;
}

int64_t primitives_of(const std::vector<int32_t>& blocks) {
  const int32_t* counts = view_block_mesh_counts(work_models[0], 0);
  int64_t n = 0;
  for (int32_t b : blocks) n += counts[b] > 0 ? counts[b] : 0;
  return n;
}

void rebuild_changed_blocks(benchmark::State& state) {
  if (!open_scene(state)) return;
  WorkModel& work = work_models[0];
  const std::vector<int32_t> blocks(busiest.begin(), busiest.begin() + std::min<int64_t>(state.range(0), work.block_count));
  for (auto _ : state) {
    for (int32_t b : blocks) work.block_changed[b] = 1;
    view_rebuild_work_blocks(work, block_list_ids[0], 0);
    glFinish();
  }
  state.counters["blocks"] = static_cast<double>(blocks.size());
  state.counters["primitives"] = static_cast<double>(primitives_of(blocks));
}
BENCHMARK(rebuild_changed_blocks)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void rebuild_every_block(benchmark::State& state) {
  if (!open_scene(state)) return;
  WorkModel& work = work_models[0];
  for (auto _ : state) {
    std::fill(work.block_changed, work.block_changed + work.block_count, uint8_t{1});
    view_rebuild_work_blocks(work, block_list_ids[0], 0);
    glFinish();
  }
  state.counters["blocks"] = static_cast<double>(work.block_count);
  state.counters["primitives"] = static_cast<double>(primitives_of(busiest));
  state.counters["cells"] = static_cast<double>(work.nx - 1) * (work.ny - 1) * (work.nz - 1);
}
BENCHMARK(rebuild_every_block)->Unit(benchmark::kMillisecond);

void frame_of_the_whole_work_800x600(benchmark::State& state) {
  if (!open_scene(state)) return;
  for (auto _ : state) {
    view_render_frame(work_models[0], block_list_ids[0]);
    glFinish();
  }
  state.counters["primitives"] = static_cast<double>(primitives_of(busiest));
}
BENCHMARK(frame_of_the_whole_work_800x600)->Unit(benchmark::kMillisecond);

// The first build of every display block of the pocketed 100 x 80 x 20 mm block (bench_pocket_work.h)
// on pitch 0.25 and 0.1, the lists compiled (target at pitch 0.1: under 1 s). Second argument 2:
// the blocks meshed side by side on the cut's helpers while the calling thread compiles their
// lists, 1: everything on the calling thread, 0: the same with every cell visited. Runs last: it
// puts its own work in place of the scene's.
void first_build_of_the_pocketed_block(benchmark::State& state) {
  if (!open_scene(state)) return;
  WorkModel& work = work_models[0];
  view_free_block_list_ids(work, &block_list_ids[0]);
  work_free(work);
  work = WorkModel{};
  benchpocket::build(work, static_cast<double>(state.range(0)) / 100.0);
  view_alloc_block_list_ids(work, &block_list_ids[0]);
  view_update_point_marker_list_id(work);
  const int32_t saved_limit = cut_thread_limit, saved_skip = cell_pass_skip_cells;
  if (state.range(1) < 2) cut_thread_limit = 1;
  if (state.range(1) == 0) cell_pass_skip_cells = 0;
  for (auto _ : state) {
    std::fill(work.block_changed, work.block_changed + work.block_count, uint8_t{1});
    view_rebuild_work_blocks(work, block_list_ids[0], 0);
    glFinish();
  }
  cut_thread_limit = saved_limit;
  cell_pass_skip_cells = saved_skip;
  const int32_t* counts = view_block_mesh_counts(work, 0);
  int64_t primitives = 0;
  for (int32_t b = 0; b < work.block_count; ++b) primitives += counts[b] > 0 ? counts[b] : 0;
  state.counters["blocks"] = static_cast<double>(work.block_count);
  state.counters["primitives"] = static_cast<double>(primitives);
  state.counters["cells"] = static_cast<double>(work.nx - 1) * (work.ny - 1) * (work.nz - 1);
  view_free_block_list_ids(work, &block_list_ids[0]);
  work_free(work);
  work = WorkModel{};
  ready = false;
}
BENCHMARK(first_build_of_the_pocketed_block)
    ->ArgNames({"pitch_hundredths", "mode"})
    ->Args({25, 2})
    ->Args({25, 1})
    ->Args({25, 0})
    ->Args({10, 2})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
