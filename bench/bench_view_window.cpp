// Frames per second of the live 3-D view in its GL widget (run it under Xvfb with
// QT_QPA_PLATFORM=xcb): a 200 x 200 x 50 mm block at pitch 0.2 (1000 x 1000 cells on the Z grid),
// seen whole, with the blocks along a moving path marked changed before every frame, as a cut
// marks them. Skipped without a display server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdlib>

#include "app/view_widget.h"
#include "platform/platform.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace {

void BM_ViewFramesDuringCut(benchmark::State& state) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    state.SkipWithError("needs xcb (run under xvfb-run -a with QT_QPA_PLATFORM=xcb)");
    return;
  }
  view_convert_applied_colours();
  ViewWidget view(nullptr);
  view.resize(800, 600);
  view.show();
  QElapsedTimer clock;
  clock.start();
  while ((view.windowHandle() == nullptr || !view.windowHandle()->isExposed() || view_gl_ready != 1) && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (view_gl_ready != 1) {
    state.SkipWithError("no GL view");
    return;
  }
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 200, 200, 50};
  if (work_create_box(work, box, 0.2) != 1 || view_alloc_block_list_ids(work, &block_list_ids[0]) != 1) {
    state.SkipWithError("work not created");
    return;
  }
  view_update_point_marker_list_id(work);
  work_defined = 1;
  work_display_mode = 1;
  machine_display_mode = tool_display_mode = 0;
  rotary_type = ROTARY_NONE;
  display_scale = 200.0;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.5;
  view_rotation_centre[2] = 0.125;
  view_zoom = 1.0;
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  view.repaint_now();  // the first frame builds every block
  int64_t frame = 0;
  for (auto _ : state) {
    // A cut touches a few neighbouring blocks between two redraws.
    for (int32_t k = 0; k < 3; ++k) work.block_changed[(frame * 3 + k) % work.block_count] = 1;
    view_raise_dirty(work_list_dirty[0]);
    view.repaint_now();
    QCoreApplication::processEvents();
    ++frame;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
  state.counters["blocks"] = work.block_count;
  view_free_block_list_ids(work, &block_list_ids[0]);
  work_model_reset();
}
BENCHMARK(BM_ViewFramesDuringCut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
