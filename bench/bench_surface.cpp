// Surface extraction speed: one display block of a pocketed block, the whole work's triangulation
// (about a million lattice cells) into a counting sink, and the binary STL save to a file. Reports
// facets per second and the peak resident size before and after the saves (facets are written as
// the surface is contoured, so it must stay far below the file's size).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "bench_pocket_work.h"
#include "platform/platform.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workfiles/closed_surface.h"
#include "workfiles/stl_export.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace fs = std::filesystem;

namespace {

WorkModel work;

// A 100 x 100 x 100 mm block on pitch 1 (1,000,000 lattice cells) with a 60 x 60 mm pocket 40 mm
// deep, cleared by a 10 mm end mill in passes 5 mm apart, and a ball-nosed groove across its floor.
void build_pocketed_block()
{
  if (work.nx != 0) return;
  sim_reset_run_state();
  work_cut_reset();
  work_defined = 1;
  motion_kind = 1;
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 100, 100};
  work_create_box(work, box, 1.0);
  work_bind_grid_views(work);
  auto tool = [](int32_t type, double diameter, double corner) {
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
    tool_pen_attribute = 3 * 16;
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
  tool(FLAT, 10.0, 0.0);
  for (double y = 25.3; y <= 75.3; y += 5.0) line(25.3, y, 75.3, y, 60.2);
  tool(BALL, 8.0, 4.0);
  line(30.1, 50.7, 70.1, 50.7, 57.0);
}

struct CountingSink {
  static int32_t rectangle(void*, const double*, const double*, const double*, const double*) { return 1; }
  static int32_t triangle(void*, int64_t& count, const double*, const double*, const double*)
  {
    ++count;
    return 1;
  }
};

void count_polygon(void* context, const double (*)[3], const uint8_t*, int32_t n)
{
  *static_cast<int64_t*>(context) += n - 2;
}

// The display's use: every polygon of the cell, none left out.
void assemble_all(void* context, const FaceSegment* segments, int32_t count, const CellSideFlags& flags)
{
  view_assemble_cell_polygons(segments, count, flags, 0, count_polygon, context);
}

long peak_rss_kb()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_SurfaceOneDisplayBlock(benchmark::State& state)
{
  build_pocketed_block();
  // The display block holding the pocket's corner at (25, 25, 60).
  const int32_t bx = work.block_first_x[25], by = work.block_first_y[25], bz = work.block_first_z[60];
  auto range = [](const int32_t* first, int32_t block, int32_t n, int32_t& lo, int32_t& hi) {
    lo = -1;
    hi = -1;
    for (int32_t i = 0; i < n; ++i)
      if (first[i] == block) {
        if (lo < 0) lo = i;
        hi = i + 1;
      }
  };
  int32_t i0, i1, j0, j1, k0, k1;
  range(work.block_first_x, bx, work.nx - 1, i0, i1);
  range(work.block_first_y, by, work.ny - 1, j0, j1);
  range(work.block_first_z, bz, work.nz - 1, k0, k1);
  SideCoverage none;
  int64_t triangles = 0;
  CellPassSinks sinks;
  sinks.cell = assemble_all;
  sinks.context = &triangles;
  int64_t total = 0;
  for (auto _ : state) {
    triangles = 0;
    view_run_cell_pass(work, i0, i1, j0, j1, k0, k1, none, sinks);
    total += triangles;
  }
  state.counters["cells"] = static_cast<double>(i1 - i0) * (j1 - j0) * (k1 - k0);
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["facets_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SurfaceOneDisplayBlock)->Unit(benchmark::kMicrosecond);

void BM_SurfaceWholeWork(benchmark::State& state)
{
  build_pocketed_block();
  ExportFacetSink sink;
  sink.rectangle = CountingSink::rectangle;
  sink.triangle = CountingSink::triangle;
  int64_t facets = 0, total = 0;
  for (auto _ : state) {
    view_triangulate_work(work, sink, facets);
    total += facets;
  }
  state.counters["cells"] = static_cast<double>(work.nx - 1) * (work.ny - 1) * (work.nz - 1);
  state.counters["facets"] = static_cast<double>(facets);
  state.counters["facets_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SurfaceWholeWork)->Unit(benchmark::kMillisecond);

void BM_SaveStl(benchmark::State& state)
{
  build_pocketed_block();
  const int32_t mode = static_cast<int32_t>(state.range(0));
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string path = (fs::temp_directory_path() / ("zorvek_bench_surface_" + std::to_string(tick) + ".stl")).string();
  const double offset[3] = {0, 0, 0};
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const long rss_before = peak_rss_kb();
  int64_t facets = 0, total = 0;
  for (auto _ : state) {
    workfile_save_stl(work, path, mode, 0, 0, identity, offset, &facets);
    total += facets;
  }
  state.counters["facets"] = static_cast<double>(facets);
  state.counters["facets_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
  state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - rss_before);
  state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / 1e6;
  fs::remove(path);
}
BENCHMARK(BM_SaveStl)->Arg(STL_SAVE_BINARY_LE)->Arg(STL_SAVE_TEXT)->Unit(benchmark::kMillisecond);

// The pocketed 100 x 80 x 20 mm block (bench_pocket_work.h) on pitch 0.25 and 0.1, one work per
// pitch, built once.
WorkModel& pocket_work(int64_t pitch_hundredths)
{
  static WorkModel works[2];
  WorkModel& w = works[pitch_hundredths == 10 ? 1 : 0];
  if (w.nx == 0) benchpocket::build(w, static_cast<double>(pitch_hundredths) / 100.0);
  return w;
}

// The closed surface pass chosen by a benchmark's second argument for its lifetime; 1: the pass as
// configured (blocks without surface skipped, slabs side by side), 2: blocks skipped on one thread,
// 0: every cell visited on one thread.
struct PocketPassChoice {
  explicit PocketPassChoice(int64_t skipping) : saved(closed_surface_pass)
  {
    if (skipping != 1) closed_surface_pass.side_by_side = 0;
    if (skipping == 0) closed_surface_pass.skip_uniform = 0;
  }
  ~PocketPassChoice() { closed_surface_pass = saved; }
  const ClosedSurfacePass saved;
};

// The export's triangulation into a counting sink; second argument: the pass (PocketPassChoice).
void BM_PocketTriangulation(benchmark::State& state)
{
  WorkModel& w = pocket_work(state.range(0));
  const PocketPassChoice pass(state.range(1));
  ExportFacetSink sink;
  sink.rectangle = CountingSink::rectangle;
  sink.triangle = CountingSink::triangle;
  int64_t facets = 0;
  for (auto _ : state) view_triangulate_work(w, sink, facets);
  state.counters["cells"] = static_cast<double>(w.nx - 1) * (w.ny - 1) * (w.nz - 1);
  state.counters["facets"] = static_cast<double>(facets);
}
BENCHMARK(BM_PocketTriangulation)
    ->ArgNames({"pitch_hundredths", "skipping"})
    ->Args({25, 1})
    ->Args({25, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({25, 2})
    ->Args({10, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Saving the pocketed work as STL in the given format, the write included; second argument: the
// pass (PocketPassChoice).
void save_pocket_stl(benchmark::State& state, int32_t format)
{
  WorkModel& w = pocket_work(state.range(0));
  const PocketPassChoice pass(state.range(1));
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string path =
      (fs::temp_directory_path() / ("zorvek_bench_pocket_" + std::to_string(format) + "_" + std::to_string(tick) +
                                    ".stl"))
          .string();
  const double offset[3] = {0, 0, 0};
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int64_t facets = 0;
  for (auto _ : state) workfile_save_stl(w, path, format, 0, 0, identity, offset, &facets);
  state.counters["facets"] = static_cast<double>(facets);
  state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / 1e6;
  fs::remove(path);
}

// Binary STL (target at pitch 0.1: under 1 s).
void BM_PocketSaveBinaryStl(benchmark::State& state) { save_pocket_stl(state, STL_SAVE_BINARY_LE); }
BENCHMARK(BM_PocketSaveBinaryStl)
    ->ArgNames({"pitch_hundredths", "skipping"})
    ->Args({25, 1})
    ->Args({25, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({25, 2})
    ->Args({10, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Text STL at pitch 0.25.
void BM_PocketSaveTextStl(benchmark::State& state) { save_pocket_stl(state, STL_SAVE_TEXT); }
BENCHMARK(BM_PocketSaveTextStl)
    ->ArgNames({"pitch_hundredths", "skipping"})
    ->Args({25, 1})
    ->Args({25, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The display's cell pass over the whole pocketed block, polygons assembled and counted; second
// argument 1: cells without a dexel end passed over, 0: every cell visited.
void BM_PocketCellPass(benchmark::State& state)
{
  WorkModel& w = pocket_work(state.range(0));
  const int32_t saved = cell_pass_skip_cells;
  cell_pass_skip_cells = static_cast<int32_t>(state.range(1));
  SideCoverage none;
  int64_t triangles = 0;
  CellPassSinks sinks;
  sinks.cell = assemble_all;
  sinks.context = &triangles;
  for (auto _ : state) {
    triangles = 0;
    view_run_cell_pass(w, 0, w.nx - 1, 0, w.ny - 1, 0, w.nz - 1, none, sinks);
  }
  cell_pass_skip_cells = saved;
  state.counters["cells"] = static_cast<double>(w.nx - 1) * (w.ny - 1) * (w.nz - 1);
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_PocketCellPass)
    ->ArgNames({"pitch_hundredths", "skipping"})
    ->Args({25, 1})
    ->Args({25, 0})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
