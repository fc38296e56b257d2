// Information panel painting without a display (Qt's offscreen platform, painting into an image):
// the whole panel, and the groups a run updates at each poll (axis values, the stop and run cells
// and the block line). The poll runs every 5 ms during a run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <cstdlib>
#include <filesystem>

#include "app/app_main.h"
#include "app/panel/panel.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "definitions/definitions_load.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"
#include "view/measurement.h"

namespace {

// The two benchmarks time painting into an in-memory image. Each first calls prepare, which resets
// the global state they share and loads a sample machine, so neither starts from what the other
// left. An iteration then fills or updates the cells, paints them and clears their dirty marks, in
// that order. main creates the QApplication before any benchmark runs, because they ask it for the
// style.
constexpr int WIDTH = 1000, HEIGHT = 700;

void prepare(const char* machine_file) {
  std::filesystem::current_path(ZORVEK_SAMPLES_DIR);
  plat_reset();
  def_reset_state();
  sim_reset_state();
  panel_reset_state();
  def_load_definitions(std::string(ZORVEK_SAMPLES_DIR) + "/zorvek.ini");
  machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/" + machine_file;
  mtl_read_machine_file(1);
  panel_build_axis_labels();
  ui_english = 1;
  // A flat array with three numbers for each point.
  measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
  panel_run = PanelRunValues{};
  // Laid out to the same size as the images painted into.
  panel_place_cells(WIDTH, HEIGHT);
}

void BM_PanelFullRepaint(benchmark::State& state) {
  // Only 5 picks the five-axis machine; any other argument loads the other one.
  prepare(state.range(0) == 5 ? "head_5axis.mtl" : "oguma.mtl");
  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
  const QPalette palette = panel_palette();
  QStyle* style = QApplication::style();
  for (auto _ : state) {
    QPainter p(&image);
    // Rebuilding the cells is inside the timed loop, so the result is build plus paint.
    panel_build_all();
    benchmark::DoNotOptimize(panel_paint_cells(p, style, palette, QRegion(), false));
    panel_clear_dirty();
  }
}
BENCHMARK(BM_PanelFullRepaint)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

// Each poll brings moved axes and a new block: the changed cells only are painted.
void BM_PanelPollRepaint(benchmark::State& state) {
  prepare("head_5axis.mtl");
  QImage image(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
  const QPalette palette = panel_palette();
  QStyle* style = QApplication::style();
  PanelRunValues v;
  v.run_mode = 1;
  v.new_block = 1;
  int64_t step = 0, cells = 0;
  for (auto _ : state) {
    ++step;
    // Step 1 gives 0.013, 0.026 up to 0.065 and step 2 doubles them, so every axis differs from
    // the poll before.
    for (int k = 0; k < 5; ++k) v.program_position[k] = 0.013 * static_cast<double>(step) * (k + 1);
    v.block_line = static_cast<int32_t>(step);
    // Odd steps show the G01 line and even steps the G02 line, so the text changes at each poll
    // too.
    panel_copy_text(v.block_text, sizeof v.block_text, step % 2 ? "G01 X10.5 Y-3.25 Z-1. F800" : "G02 X20. Y0 R10.");
    panel_apply_run_values(v);
    QPainter p(&image);
    cells += panel_paint_cells(p, style, palette, QRegion(), true);
    panel_clear_dirty();
  }
  // step was raised once per iteration, so this is the mean number of cells painted.
  state.counters["cells_per_poll"] = static_cast<double>(cells) / static_cast<double>(step);
}
BENCHMARK(BM_PanelPollRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication, whose constructor chooses the platform; a value already set in
  // the environment is kept.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
