// Frames rendered on the UI thread while the worker runs: every frame takes the machine position,
// spindle angle, cut switch and tool of one published snapshot (never a mix of two positions, never
// the live values the worker is writing), and after the run the live values again. The worker runs
// scripted diagonal moves against this thread, which renders between and at the redraw hand-overs.
// Built into test_view and, alone, into the ThreadSanitizer pass (test_render_run).
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <set>

#include "../simulation/worker_host.h"
#include "view_test_support.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/run_threads.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_host.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace render_run_test {

using namespace worktest;

namespace {

// The position a frame drew with: the head side carries the axes the table does not.
AxisPosition frame_position() {
  AxisPosition p{};
  for (int i = 0; i < 3; ++i) p[i] = head_side_offset_mm[i] - table_side_offset_mm[i];
  return p;
}

bool same_xyz(const AxisPosition& a, const AxisPosition& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

class RenderDuringRun : public ::testing::Test {
 protected:
  GlHost host;
  bool opened = false;
  void SetUp() override {
    reset_all();
    use_script();
    view_reset_state();
    OPEN_GL_HOST_OR_SKIP(host, 32, 32);
    opened = true;
    ListRecorder::install(700);
    ASSERT_EQ(view_reserve_display_lists(), 1);
    view_set_window_size(32, 32);
    display_scale = 100.0;
    // X and Y on the table, Z on the head: both sides carry part of each position.
    table_moved_axes[0] = table_moved_axes[1] = 1;
    table_moved_axes[2] = 0;
    machine_display_mode = tool_display_mode = 1;
    work_display_mode = 0;
  }
  void TearDown() override {
    if (opened) {
      ListRecorder::uninstall();
      view_gl_host_close(host);
    }
    view_reset_state();
    reset_all();
    sim_use_interpreter_source();
  }
  void render() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view_render_frame(work_models[0], nullptr);
  }
};

TEST_F(RenderDuringRun, EachFrameDrawsOnePublishedPosition) {
  // Ten diagonal moves: every step changes X, Y and Z at once, so a frame that took its axes from
  // two positions shows a point no snapshot holds.
  AxisPosition at{};
  for (int k = 0; k < 10; ++k) {
    const AxisPosition to{{at[0] + 3.0, at[1] + 2.0, at[2] - 1.0, 0, 0}};
    script.moves.push_back(line_move(1, at, to, k + 1));
    script.lines.push_back("G1");
    at = to;
  }
  move_pitch_length = 0.5;
  run_mode = 1;  // a redraw at every step

  abort_requested.store(0);
  ASSERT_EQ(sim_start_thread(THREAD_WORKER, sim_run_worker, 0), 1);
  int32_t frames = 0, handover_frames = 0, bracketed = 0;
  std::set<double> seen_x;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sim_thread_running(THREAD_WORKER)) {
    if (std::chrono::steady_clock::now() > deadline) {
      abort_requested.store(1, std::memory_order_release);
      ADD_FAILURE() << "worker did not end";
      break;
    }
    if (redraw_requested.load(std::memory_order_acquire)) {
      // At the hand-over the worker waits: the frame shows exactly what it published, which is
      // also its current position.
      const WorkerSnapshot s = sim_read_snapshot();
      render();
      const AxisPosition p = frame_position();
      EXPECT_TRUE(same_xyz(p, s.machine_position)) << "frame " << frames;
      EXPECT_TRUE(same_xyz(p, machine_position)) << "frame " << frames;
      EXPECT_EQ(cut_enabled_drawn, s.cut_enabled);
      seen_x.insert(p[0]);
      ++handover_frames;
      ++frames;
      redraw_requested.store(0, std::memory_order_release);
      continue;
    }
    // Between hand-overs the worker moves on: the frame still shows one whole publish.
    const WorkerSnapshot before = sim_read_snapshot();
    render();
    const WorkerSnapshot after = sim_read_snapshot();
    const AxisPosition p = frame_position();
    if (before.sequence == after.sequence) {
      ++bracketed;
      EXPECT_TRUE(same_xyz(p, before.machine_position)) << "frame " << frames;
    } else if (after.sequence == before.sequence + 1) {
      EXPECT_TRUE(same_xyz(p, before.machine_position) || same_xyz(p, after.machine_position)) << "frame " << frames;
    }
    ++frames;
  }
  sim_reset_run_threads();
  EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
  // 10 moves of sqrt(14) mm at a 0.5 mm pitch: 8 steps each, each handed over.
  EXPECT_EQ(handover_frames, 80);
  EXPECT_EQ(seen_x.size(), 80u);
  EXPECT_GT(bracketed, 0);

  // With no run the frame takes the live values, which the UI thread owns again.
  run_mode = 0;
  machine_position = AxisPosition{{1.5, -2.5, 7.0, 0, 0}};
  render();
  EXPECT_TRUE(same_xyz(frame_position(), machine_position));
}

}  // namespace

}  // namespace render_run_test
