// A real cut with the live 3-D view against the same cut in result mode: worker steps per second
// when every step hands a redraw to the UI (the worker waits until the view has drawn its frame)
// and when none does, and the view's frames per second during the real cut. The sample tables,
// a 100 x 100 x 100 mm block at pitch 0.5 and a scripted program of 25 slots of 40 mm, each 0.2 mm
// deeper, at a move pitch of 1 mm (1000 steps a run); the UI side is timer 101's poll back to back
// with the view's repaint as its redraw. Run it under Xvfb (xvfb-run -a with QT_QPA_PLATFORM=xcb);
// skipped without a display server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>
#include <filesystem>

#include "app/view_widget.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/move_record.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/move_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/worker_state.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_transform.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace {

constexpr int32_t kSlots = 25;
int32_t next_slot = 0;
double depth = 0.0;       // program Z of the next slot
double top_z = 0.0;       // program Z of the block's top face
ViewWidget* view = nullptr;
bool ready = false;

int32_t source_open() {
  next_slot = 0;
  return SIM_OK;
}
void source_close() {}
int32_t source_next(SimMove& m) {
  if (next_slot >= kSlots) return 0;
  depth -= 0.2;
  const double x0 = (next_slot % 2) ? 70.0 : 30.0;
  m = SimMove{};
  m.kind = 1;
  m.has_motion = 1;
  m.block_command = 1;
  m.m_code = -1;
  m.tool_number = -1;
  m.requested_tool = -1;
  m.line_number = next_slot + 1;
  m.feed = 1000.0;
  m.start = AxisPosition{{x0, 50, depth, 0, 0}};
  m.end = AxisPosition{{100.0 - x0, 50, depth, 0, 0}};
  m.plane_first = 0;
  m.plane_second = 1;
  m.plane_normal = 2;
  std::snprintf(nc_line_buffer, NC_LINE_BUFFER_SIZE, "N%d G1 X%g Z%g F1000\n", next_slot + 1, 100.0 - x0, depth);
  nc_line_number = next_slot + 1;
  ++next_slot;
  return 1;
}
int32_t source_peek(const char**) { return 0; }

void redraw() {
  // As timer 101 does: the changed blocks of the current level are rebuilt by the next frame.
  view_raise_dirty(work_list_dirty[static_cast<size_t>(work_models[0].current_level)]);
  view->repaint_now();
}

bool set_up() {
  if (ready) return true;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "zorvek_bench_live_view";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::copy(ZORVEK_SAMPLES_DIR, folder, fs::copy_options::recursive, ec);
  fs::current_path(folder, ec);
  plat_set_message_handler([](int, const std::string&, const std::string&) {});
  if (def_load_definitions("zorvek.ini") < 0) return false;
  view_convert_applied_colours();
  view = new ViewWidget(nullptr);
  view->resize(800, 600);
  view->show();
  QElapsedTimer clock;
  clock.start();
  while ((view->windowHandle() == nullptr || !view->windowHandle()->isExposed() || view_gl_ready != 1) &&
         clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (view_gl_ready != 1) return false;
  stroke_config_count = 0;
  // The block is placed under the tool: its top 0.5 mm below the tool tip at program Z 0.
  program_position = AxisPosition{{50, 50, 0, 0, 0}};
  sim_update_current_position();
  const double* tip = tool_tip_work_position;
  const double box[6] = {tip[0] - 50, tip[1] - 50, tip[2] - 100.5, tip[0] + 50, tip[1] + 50, tip[2] - 0.5};
  top_z = -0.5;
  depth = top_z;
  WorkModel& work = work_models[0];
  work = WorkModel{};
  work.level_count = 1;
  if (work_create_box(work, box, 0.5) != 1 || view_alloc_block_list_ids(work, &block_list_ids[0]) != 1) return false;
  work_bind_grid_views(work);
  work_alloc_tool_dexels(work);
  view_update_point_marker_list_id(work);
  work_defined = 1;
  work_display_mode = 1;
  machine_display_mode = 0;
  display_scale = 100.0;
  view_rotation_centre[0] = tip[0] / display_scale;
  view_rotation_centre[1] = tip[1] / display_scale;
  view_rotation_centre[2] = (tip[2] - 50.0) / display_scale;
  view_zoom = 1.0;
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  view->repaint_now();
  move_pitch_length = 1.0;
  skip_view_count = 1;
  skip_block_count = 1;
  block_stop_mode = 0;
  program_started = 1;
  nc_file_path[0] = 0;
  sim_move_source = SimMoveSource{source_open, source_close, source_next, nullptr, source_peek, nullptr, nullptr};
  run_window_hooks = RunWindowHooks{};
  run_window_hooks.redraw = redraw;
  ready = true;
  return true;
}

// Argument: run mode, 1 real cut (a redraw every step), 3 cut and show result (no redraw).
void BM_CutWithLiveView(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs xcb (run under xvfb-run -a with QT_QPA_PLATFORM=xcb)");
    return;
  }
  if (!set_up()) {
    state.SkipWithError("no GL view or no sample tables");
    return;
  }
  int64_t steps = 0;
  const int32_t frames_before = view_repaint_count;
  for (auto _ : state) {
    sim_start_run(static_cast<int32_t>(state.range(0)));
    while (sim_poll_run() != RUN_POLL_ENDED) QCoreApplication::processEvents();
    steps += run_step_count;
  }
  state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["view_fps"] =
      benchmark::Counter(static_cast<double>(view_repaint_count - frames_before), benchmark::Counter::kIsRate);
  state.counters["steps_per_run"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CutWithLiveView)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete view;
  return 0;
}
