// The information panel's model during a worker run, without a toolkit (this test also runs under
// ThreadSanitizer): the UI side polls what the worker published and builds the cells from it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../simulation/worker_host.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "nc/frame_state.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"
#include "view/measurement.h"
#include "workmodel/work_model.h"

namespace panel_run_test {

namespace {

// The samples in a folder of their own, with the machine file of the test named in the settings.
struct PanelRun : testing::Test {
  std::filesystem::path previous, dir;
  void load(const char* machine) {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvek_panel_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::copy(ZORVEK_SAMPLES_DIR, dir, std::filesystem::copy_options::recursive);
    std::filesystem::current_path(dir);
    std::ifstream in(dir / "zorvek.ini", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string ini = ss.str();
    const size_t k = ini.find("MACHINE_TABLE=");
    ASSERT_NE(k, std::string::npos);
    ini.replace(k, ini.find_first_of("\r\n", k) - k, std::string("MACHINE_TABLE=") + machine);
    std::ofstream(dir / "zorvek.ini", std::ios::binary) << ini;
    plat_reset();
    def_reset_state();
    sim_reset_state();
    panel_reset_state();
    plat_set_message_handler([](int, const std::string&, const std::string&) {});
    ASSERT_GE(def_load_definitions((dir / "zorvek.ini").string()), 0);
    panel_build_axis_labels();
    ui_english = 1;
    work_defined = 0;
    work_models[0].nx = 0;
    panel_run = PanelRunValues{};
    measure_points.assign(static_cast<size_t>(MEASURE_POINT_MAX) * 3, 0.0);
    panel_place_cells(1000, 700);
    panel_build_all();
  }
  void TearDown() override {
    ui_english = 0;
    plat_set_message_handler(nullptr);
    std::vector<double>().swap(measure_points);
    std::error_code ec;
    if (!previous.empty()) std::filesystem::current_path(previous, ec);
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

const std::string& text(int32_t id) { return panel_cells[id].text; }

// A real worker run against this thread as the UI: at each redraw hand-over the panel's poll shows
// the block line and the axis values the worker published, between hand-overs it reads only the
// snapshot, and a held run blinks GO and ESC with the held block on the line.
TEST_F(PanelRun, RunFollowsTheWorkerSnapshotAndAHeldRunBlinks) {
  load("oguma.mtl");
  worktest::use_script();
  worktest::script = worktest::Script{};
  const char* lines[3] = {"G01 X5. Y2. F500", "X10. Y4.", "X15. Y6."};
  for (int k = 0; k < 3; ++k) {
    worktest::script.moves.push_back(worktest::line_move(1, AxisPosition{{5.0 * k, 2.0 * k, 0, 0, 0}},
                                                         AxisPosition{{5.0 * (k + 1), 2.0 * (k + 1), 0, 0, 0}}, k + 1));
    worktest::script.lines.push_back(lines[k]);
  }
  move_pitch_length = 1.0;
  skip_view_count = 1;
  block_stop_mode = 0;
  stroke_config_count = 0;  // the sample's strokes are not what this run checks
  run_mode = 1;
  abort_requested.store(0);
  auto value = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, "\t\t%9.3f", x);
    return std::string(b);
  };
  ASSERT_EQ(sim_start_thread(THREAD_WORKER, sim_run_worker, 0), 1);
  int32_t redraws = 0, holds = 0;
  std::vector<int32_t> lines_seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sim_thread_running(THREAD_WORKER)) {
    if (std::chrono::steady_clock::now() > deadline) {
      abort_requested.store(1);
      ADD_FAILURE() << "worker did not end";
      break;
    }
    PanelRunValues v;
    if (redraw_requested.load(std::memory_order_acquire)) {
      const WorkerSnapshot s = sim_read_snapshot();
      ui_block_line = s.block_line;  // as the run's poll takes it at a hand-over
      std::memcpy(ui_block_text, s.block_text, sizeof ui_block_text);
      panel_read_run_values(v);
      panel_apply_run_values(v);
      EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE), value(s.program_position[0]));
      EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE + 1), value(s.program_position[1]));
      EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL), "\t\t" + std::to_string(s.block_line) + ":");
      EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), lines[s.block_line - 1]);
      if (lines_seen.empty() || lines_seen.back() != s.block_line) lines_seen.push_back(s.block_line);
      if (redraws++ == 2) pause_requested.store(1, std::memory_order_release);
      redraw_requested.store(0, std::memory_order_release);
    } else if (worker_paused.load(std::memory_order_acquire)) {
      const WorkerSnapshot s = sim_read_snapshot();
      ui_block_line = s.block_line;
      std::memcpy(ui_block_text, s.block_text, sizeof ui_block_text);
      hold_blink_phase.store(1);
      panel_read_run_values(v);
      panel_apply_run_values(v);
      EXPECT_EQ(v.held, 1);
      EXPECT_EQ(text(PANEL_CELL_RUN_STOP), "\tGO");
      EXPECT_EQ(text(PANEL_CELL_RUN_ESC), "\tESC");
      EXPECT_EQ(text(PANEL_CELL_BLOCK_TEXT), "X10. Y4.");
      EXPECT_EQ(text(PANEL_CELL_AXIS_VALUE), value(5.0));
      hold_blink_phase.store(0);
      panel_read_run_values(v);
      panel_apply_run_values(v);
      EXPECT_EQ(text(PANEL_CELL_RUN_STOP), "\t");
      EXPECT_EQ(text(PANEL_CELL_RUN_ESC), "\t");
      ++holds;
      pause_requested.store(0, std::memory_order_release);
      worker_paused.store(0, std::memory_order_release);
      while (worker_paused.load(std::memory_order_acquire) && sim_thread_running(THREAD_WORKER))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      // The worker moves on meanwhile: the poll reads only what it published.
      panel_read_run_values(v);
      panel_apply_run_values(v);
    }
  }
  sim_reset_run_threads();
  run_mode = 0;
  EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
  EXPECT_EQ(holds, 1);
  // Three moves of sqrt(29) mm at a 1 mm pitch: 6 steps each, each handed over.
  EXPECT_EQ(redraws, 18);
  EXPECT_EQ(lines_seen, (std::vector<int32_t>{1, 2, 3}));
  worktest::script = worktest::Script{};
  sim_use_interpreter_source();
}

// A real run of a program that calls a sub-program file, driven as the main window drives it (start,
// poll, resume at the M00 holds): the block line takes the sub-program's level only from what the
// worker published, so held inside O1000 the label names it and the line number stands in front of
// the block, and back in the main program the label is the line number again.
TEST_F(PanelRun, HeldInASubProgramTheBlockLineNamesIt) {
  load("oguma.mtl");
  const std::string program = (dir / "calls_sub.nc").string();
  std::ofstream(program, std::ios::binary) << "%\nG90 G54 G00 X0 Y0 Z50.\nM00\nM198 P1000\nM00\nM30\n%\n";
  std::ofstream(dir / "O1000", std::ios::binary) << "O1000\nG01 X10. F500\nM00\nG01 X20.\nM99\n";
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", program.c_str());
  sim_use_interpreter_source();
  move_pitch_length = 5.0;
  skip_view_count = 1;
  block_stop_mode = 1;  // hold at M00
  stroke_config_count = 0;
  ASSERT_EQ(sim_start_run(1), 1);
  std::vector<std::string> held;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sim_poll_run() != RUN_POLL_ENDED) {
    if (std::chrono::steady_clock::now() > deadline) {
      sim_abort_run();
      ADD_FAILURE() << "the run did not end";
      while (sim_poll_run() != RUN_POLL_ENDED) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      break;
    }
    PanelRunValues v;
    panel_read_run_values(v);
    panel_apply_run_values(v);
    if (blink_timer_running) {
      held.push_back(text(PANEL_CELL_BLOCK_LABEL) + "|" + text(PANEL_CELL_BLOCK_TEXT));
      sim_resume_run();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  block_stop_mode = 0;
  EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
  EXPECT_EQ(held, (std::vector<std::string>{"\t\t3:|M00", "\t\tO1000|       3:M00", "\t\t5:|M00"}));
  // The end of the run shows the main program's last block.
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL).rfind("\t\t", 0), 0u);
  EXPECT_EQ(text(PANEL_CELL_BLOCK_LABEL).find('O'), std::string::npos);
  sim_reset_run_control();
}

// During a run the axis labels follow the interpreter's modes as the worker published them (the live
// values may have moved on): the OSP angle correction (with a rotation), the coordinate rotation and
// the polar interpolation each choose their row.
TEST_F(PanelRun, RunModesComeFromTheWorkerSnapshot) {
  load("oguma.mtl");
  struct Case {
    int32_t osp, tilt_offset, rotation, polar;
    int32_t angle_correction, rotation_active, polar_active, row;
  } cases[] = {
      {1, 1, 0, 0, 1, 0, 0, 9},  {1, 2, 2, 0, 2, 1, 0, 10}, {0, 1, 0, 0, 0, 0, 0, 0},
      {0, 0, 2, 0, 0, 1, 0, 5},  {0, 0, 0, 1, 0, 0, 1, 6},  {1, 0, 0, 1, 0, 0, 1, 6},
  };
  const int32_t saved_osp = dialect_osp;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.osp << c.tilt_offset << c.rotation << c.polar);
    dialect_osp = c.osp;
    tilted_tool_offset_state = c.tilt_offset;
    tilted_plane_active = c.rotation;
    osp_coordinate_mode = c.polar;
    sim_publish_snapshot(0);
    tilted_tool_offset_state = tilted_plane_active = osp_coordinate_mode = 0;
    run_mode = 1;
    PanelRunValues v;
    panel_read_run_values(v);
    run_mode = 0;
    EXPECT_EQ(v.angle_correction_mode, c.angle_correction);
    EXPECT_EQ(v.coordinate_rotation_active, c.rotation_active);
    EXPECT_EQ(v.polar_interpolation_active, c.polar_active);
    panel_apply_run_values(v);
    EXPECT_EQ(text(PANEL_CELL_AXIS_LABEL), std::string(panel_axis_labels[c.row][0])) << "row " << c.row;
  }
  dialect_osp = saved_osp;
}

// The work's Max/Min rows during a run: the worker cuts the lines (and moves them to new blocks)
// between hand-overs, so the panel reads them only at a hand-over and otherwise keeps what it
// showed (under the sanitizers a read between hand-overs is a race or a read of a freed block).
// A D10 flat tool faces the whole top of a 20 x 20 x 10 stock 2 mm down, so Z max falls to 8.
TEST_F(PanelRun, WorkExtentIsReadOnlyWhileTheWorkerWaits) {
  load("oguma.mtl");
  worktest::reset_all();  // a plain three-axis machine: program, machine and work coordinates agree
  worktest::make_stock(0, 0, 0, 20, 20, 10, 0.5);
  work_pitch = 0.5;
  move_pitch_length = 0.5;
  worktest::set_tool(FLAT, 10.0, 0.0, 20.0);
  worktest::use_script();
  worktest::script = worktest::Script{};
  int32_t line = 0;
  auto add = [&line](int32_t kind, AxisPosition from, AxisPosition to) {
    worktest::script.moves.push_back(worktest::line_move(kind, from, to, ++line));
    worktest::script.lines.push_back("G01");
  };
  AxisPosition at{{-8, -2, 8, 0, 0}};
  for (double y = -2.0; y <= 22.0; y += 4.0) {
    const AxisPosition start{{-8, y, 8, 0, 0}}, end{{28, y, 8, 0, 0}};
    add(1, at, start);
    add(1, start, end);
    at = end;
  }
  program_position = AxisPosition{{-8, -2, 8, 0, 0}};
  skip_view_count = 1;
  block_stop_mode = 0;
  stroke_config_count = 0;
  extent_in_work_coordinates = 0;
  run_mode = 3;
  abort_requested.store(0);
  panel_build_work_extent();
  const std::string z_max_before = text(PANEL_CELL_WORK_VALUE + 3);
  ASSERT_EQ(sim_start_thread(THREAD_WORKER, sim_run_worker, 0), 1);
  std::string shown = z_max_before;
  int32_t kept = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (sim_thread_running(THREAD_WORKER)) {
    if (std::chrono::steady_clock::now() > deadline) {
      abort_requested.store(1);
      ADD_FAILURE() << "worker did not end";
      break;
    }
    if (redraw_requested.load(std::memory_order_acquire)) {
      panel_build_work_extent();
      shown = text(PANEL_CELL_WORK_VALUE + 3);
      redraw_requested.store(0, std::memory_order_release);
    } else if (worker_paused.load(std::memory_order_acquire)) {
      worker_paused.store(0, std::memory_order_release);
    } else {
      panel_build_work_extent();
      if (sim_thread_running(THREAD_WORKER) && !redraw_requested.load(std::memory_order_acquire)) {
        EXPECT_EQ(text(PANEL_CELL_WORK_VALUE + 3), shown);
        ++kept;
      }
    }
  }
  sim_reset_run_threads();
  run_mode = 0;
  EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
  EXPECT_GT(kept, 0);
  // After the run the rows follow the faced top.
  panel_build_work_extent();
  EXPECT_NE(text(PANEL_CELL_WORK_VALUE + 3), z_max_before);
  EXPECT_NE(text(PANEL_CELL_WORK_VALUE + 3).find("8.000"), std::string::npos) << text(PANEL_CELL_WORK_VALUE + 3);
  worktest::script = worktest::Script{};
  sim_use_interpreter_source();
  work_defined = 0;
}

}  // namespace

}  // namespace panel_run_test
