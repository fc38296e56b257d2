// NC program selection and the optimum stock on the sample definitions, without a window: the
// fitted block's corners and cell counts against values worked out by hand, the per-program reset,
// and the faults that must not come back.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/app_files.h"
#include "app/app_main.h"
#include "app/app_unattended_messages.h"
#include "app/work_replace.h"
#include "app_test_support.h"
#include "platform/platform.h"
#include "app/app_file_dialogs.h"
#include "app/nc_select.h"
#include "app/panel/panel_widget.h"
#include "definitions/definitions_load.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/plugin_exports.h"
#include "run/run_state.h"
#include "simulation/automation_log.h"
#include "simulation/path_replay.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "view/view_reset.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"
#include "simulation/run_threads.h"

namespace nc_select_test {

namespace {

int32_t questions_asked = 0;
int32_t question_answer = 1;
std::string last_question;
int32_t asking(const std::string& caption, const std::string& text) {
  ++questions_asked;
  last_question = caption + " | " + text;
  return question_answer;
}

struct NcSelect : testing::Test {
  SampleFolder* folder = nullptr;
  void SetUp() override {
    folder = new SampleFolder();
    def_load_definitions("zorvek.ini");
    work_model_reset();
    view_reset_state();
    app_reset_work_replace();
    app_reset_nc_select();
    app_set_question_handler(asking);
    questions_asked = 0;
    question_answer = 1;
    // A window closed by an earlier test's unattended run leaves its close marked unattended: here
    // somebody answers the questions.
    app_set_unattended_close(0);
    work_defined = 0;
    ui_english = 1;
    record_messages();
    for (float& m : work_margins) m = 0.0f;
    work_pitch_auto = 0;
    initial_work_pitch = work_pitch = 1.0;
    current_tool_length = 0.0f;
    program_position = AxisPosition{};
    sim_update_current_position();
  }
  void TearDown() override {
    app_reset_nc_select();
    app_reset_file_dialogs();
    work_model_reset();
    view_reset_state();
    work_defined = 0;
    automation_run_mode = 0;
    silent_mode = 0;
    ui_english = 0;
    nc_error_code = 0;
    nc_file_path[0] = '\0';
    plat_set_message_handler(nullptr);
    delete folder;
  }
  std::string program(const std::string& name, const std::string& text) {
    const std::string path = (folder->path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Corners in program coordinates; the stock lies where the tool cuts: shifted by the sample
  // controller's G54 offset (-50, -30, -200).
  void expect_corners(const double lo[3], const double hi[3]) {
    const double g54[3] = {-50.0, -30.0, -200.0};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(stock_min_corner[k], lo[k] + g54[k], 1e-9) << "min " << k;
      EXPECT_NEAR(stock_max_corner[k], hi[k] + g54[k], 1e-9) << "max " << k;
    }
  }
};

TEST_F(NcSelect, FittedStockFromFeedMovesAndFromRapidsOnly) {
  // Feed moves end at (0,0,-2) and (0.3,0,-2): X spans 0.3 at pitch 1 -> nx = int(1.8) = 1, held
  // at 2, max X = 1; Y spans 0 -> ny 2; Z from -2 - 10 = -12 up to the program's Z0 (no cut shows
  // a top, no Z margin is set: a guess the run's notes tell): nz = 13.
  const std::string feed = program("feed.nc", "G90G0X0Y0Z50.\nG1Z-2.F100\nX0.3\nG0Z50.\nM30\n");
  EXPECT_EQ(app_select_nc_program(feed, 0, 1), 0);
  EXPECT_EQ(nc_error_code, 0);
  EXPECT_EQ(nc_program_selected, 1);
  EXPECT_EQ(optimum_stock_cells[0], 2);
  EXPECT_EQ(optimum_stock_cells[1], 2);
  const double lo1[3] = {0, 0, -12}, hi1[3] = {1, 1, 0};
  expect_corners(lo1, hi1);
  WorkModel& w = work_models[0];
  EXPECT_EQ(w.nx, 2);
  EXPECT_EQ(w.ny, 2);
  EXPECT_EQ(w.nz, 13);
  EXPECT_EQ(work_fit_top_guess.set, 1);
  EXPECT_EQ(work_fit_top_guess.at_zero, 1);
  EXPECT_NEAR(work_fit_top_guess.highest_cut, -2.0, 1e-9);
  EXPECT_EQ(work_defined, 1);
  EXPECT_EQ(work_ever_defined, 1);
  EXPECT_EQ(questions_asked, 0);  // no work before: nothing to ask

  // Rapids only: X -10..10, Y 5..20 from their ends; Z max = 40 - 5 = 35, min = 35 - 10 - 10 = 15.
  // nx = int(20 + 1.5) = 21, ny = int(15 + 1.5) = 16, nz = int(20 + 1.5) = 21. The first rapid
  // comes down to Z30 over the block: the block goes down 5 mm under it.
  const std::string rapid = program("rapid.nc", "G90G0X10.Y20.Z30.\nX-10.Y5.Z40.\nM30\n");
  EXPECT_EQ(app_select_nc_program(rapid, 0, 1), 0);
  EXPECT_EQ(questions_asked, 1);  // a work existed
  EXPECT_EQ(nc_program_selected, 2);
  const double lo2[3] = {-10, 5, 10}, hi2[3] = {10, 20, 30};
  expect_corners(lo2, hi2);
  EXPECT_EQ(optimum_stock_cells[0], 21);
  EXPECT_EQ(optimum_stock_cells[1], 16);
  EXPECT_EQ(w.nz, 21);

  // Margins widen X and Y on both sides and add to Z's top: a Z margin set is taken as it stands,
  // with no guess at the program's Z0.
  work_margins[0] = 2.0f;
  work_margins[1] = 1.0f;
  work_margins[2] = 3.0f;
  EXPECT_EQ(app_select_nc_program(feed, 0, 1), 0);
  // X -2 .. 2.3: the cell count is rounded up, nx = ceil(4.3) + 1 = 6 -> max X 3, never short of
  // the cut at 2.3; Y -1 .. 1: ny = 3 -> max 1; nz = 13 + 1 = 14 -> max Z = -12 + 13 = 1.
  const double lo3[3] = {-2, -1, -12}, hi3[3] = {3, 1, 1};
  expect_corners(lo3, hi3);
  EXPECT_EQ(work_fit_top_guess.set, 0);
  EXPECT_EQ(optimum_stock_cells[0], 6);

  // The top is never below the highest cut: cuts at Z 2 and Z 3.4 (above the program's Z0) give
  // 11.4 mm from the bottom, twelve whole pitches down from the top at Z 3.4 (the rounding extends
  // the block downward).
  work_margins[0] = work_margins[1] = work_margins[2] = 0.0f;
  EXPECT_EQ(app_select_nc_program(program("step.nc", "G90G0X0Y0Z50.\nG1Z2.F100\nX5.\nZ3.4\nX10.\nG0Z50.\nM30\n"), 0, 1), 0);
  const double lo4[3] = {0, 0, -8.6}, hi4[3] = {10, 1, 3.4};
  expect_corners(lo4, hi4);
  work_margins[0] = 2.0f;
  work_margins[1] = 1.0f;
  work_margins[2] = 3.0f;

  // A negative Z margin that eats the whole height still leaves two layers: nz = 2, max Z = -11.
  work_margins[2] = -20.0f;
  EXPECT_EQ(app_select_nc_program(feed, 0, 1), 0);
  EXPECT_EQ(w.nz, 2);
  EXPECT_NEAR(stock_max_corner[2], -11.0 - 200.0, 1e-9);

  // The tool is lifted clear of the new work: its tip a tool length above the stock's top, and a
  // position update keeps it there.
  program_position = AxisPosition{{0, 0, -1000, 0, 0}};
  sim_update_current_position();
  work_margins[2] = 0.0f;
  EXPECT_EQ(app_select_nc_program(feed, 0, 1), 0);
  // (The fitting selects the current tool again: its length is the table's.)
  EXPECT_NEAR(tool_tip_work_position[2], 0.0 - 200.0 + double(current_tool_length), 1e-9);
  const AxisPosition lifted = machine_position;
  sim_update_current_position();
  for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(machine_position[k], lifted[k], 1e-9) << k;

  // Not while a run is on: the program and the work stay.
  run_mode = 1;
  recorded_messages.clear();
  EXPECT_EQ(app_select_nc_program(rapid, 0, 1), 1);
  run_mode = 0;
  EXPECT_EQ(std::string(nc_file_path), feed);
  EXPECT_EQ(w.nz, 13);
  EXPECT_EQ(recorded_messages.size(), 1u);
}

TEST_F(NcSelect, AnErrorOrNoMoveChangesNothingAndAFailedStockKeepsTheOldWork) {
  const std::string good = program("good.nc", "G90G0X0Y0Z50.\nG1Z-2.F100\nX10.\nM30\n");
  ASSERT_EQ(app_select_nc_program(good, 0, 1), 0);
  WorkModel& w = work_models[0];
  const int32_t nx = w.nx;
  const double* kept_extent = w.extent_max;
  const int32_t tool = current_tool_number;

  // A data-check error: the alarm, and the pitch, the tool and the work as they were.
  work_pitch_auto = 1;
  work_pitch = initial_work_pitch = 0.7;
  recorded_messages.clear();
  const std::string bad = program("bad.nc", "G90G1X10.F0\nM30\n");
  EXPECT_EQ(app_select_nc_program(bad, 0, 1), 0);
  EXPECT_GT(nc_error_code, 0);
  EXPECT_FALSE(recorded_messages.empty());
  EXPECT_DOUBLE_EQ(work_pitch, 0.7);
  EXPECT_EQ(current_tool_number, tool);
  EXPECT_EQ(w.nx, nx);
  EXPECT_EQ(w.extent_max, kept_extent);
  work_pitch_auto = 0;
  work_pitch = initial_work_pitch = 1.0;

  // No move at all: refused with a message, no stock from unset extents.
  recorded_messages.clear();
  const std::string still = program("still.nc", "G90\nM30\n");
  EXPECT_EQ(app_select_nc_program(still, 0, 1), 0);
  EXPECT_EQ(nc_error_code, 0);
  ASSERT_FALSE(recorded_messages.empty());
  EXPECT_NE(recorded_messages.back().find("no move"), std::string::npos) << recorded_messages.back();
  EXPECT_EQ(w.nx, nx);
  EXPECT_EQ(w.extent_max, kept_extent);

  // The stock cannot be made: "Memory over!", and the old work and work_defined stay.
  recorded_messages.clear();
  work_alloc_failure_countdown = 0;
  EXPECT_EQ(app_select_nc_program(good, 0, 1), 0);
  work_alloc_failure_countdown = -1;
  ASSERT_FALSE(recorded_messages.empty());
  EXPECT_NE(recorded_messages.back().find("Memory over!"), std::string::npos);
  EXPECT_EQ(w.nx, nx);
  EXPECT_EQ(w.extent_max, kept_extent);
  EXPECT_EQ(work_defined, 1);

  // Answering no keeps the work but forgets the loaded work file.
  question_answer = 0;
  loaded_work_path = "/works/old.dme";
  EXPECT_EQ(app_select_nc_program(good, 0, 1), 0);
  EXPECT_EQ(w.extent_max, kept_extent);
  EXPECT_TRUE(loaded_work_path.empty());
}

// A cut far away (a stray digit: G1 X999999999.) asks for a block the memory cannot hold: refused
// before anything of it is made (the allocator set to fail would otherwise say so), with the size
// it would need and why, and the old work stays. The refusal holds the block's real length, not a
// shorter one.
TEST_F(NcSelect, AStockTheMemoryCannotHoldIsRefusedWithItsSize) {
  const std::string good = program("good.nc", "G90G0X0Y0Z50.\nG1Z-2.F100\nX10.\nM30\n");
  ASSERT_EQ(app_select_nc_program(good, 0, 1), 0);
  WorkModel& w = work_models[0];
  const int32_t nx = w.nx;
  const double* kept_extent = w.extent_max;
  for (const char* far : {"X999999999.", "X-999999999. Y999999999.", "Y-999999999."}) {
    recorded_messages.clear();
    const std::string text = std::string("G90G0X50.Y30.Z10.\nG1Z-0.5F300\nG1") + far + "F300\nG0Z10.\nM30\n";
    work_alloc_failure_countdown = 0;
    EXPECT_EQ(app_select_nc_program(program("far.nc", text), 0, 1), 0) << far;
    work_alloc_failure_countdown = -1;
    ASSERT_FALSE(recorded_messages.empty()) << far;
    const std::string& said = recorded_messages.back();
    EXPECT_NE(said.find("Memory over!"), std::string::npos) << said;
    EXPECT_NE(said.find("would need"), std::string::npos) << said;
    EXPECT_NE(said.find("grid lines"), std::string::npos) << said;
    // The block spans the whole cut: its longest axis has as many lines as the cut's length.
    const double longest = std::max(work_size_refusal.lines[0], work_size_refusal.lines[1]);
    EXPECT_GT(longest * work_pitch, 0.99e8) << far;
    EXPECT_EQ(w.nx, nx);
    EXPECT_EQ(w.extent_max, kept_extent);
    EXPECT_EQ(work_defined, 1);
  }
}

TEST_F(NcSelect, UnattendedQuestionsAreAnsweredYesAndLogged) {
  const std::string good = program("good.nc", "G90G0X0Y0Z50.\nG1Z-2.F100\nX10.\nM30\n");
  ASSERT_EQ(app_select_nc_program(good, 0, 1), 0);
  automation_run_mode = 5;
  const double* old_extent = work_models[0].extent_max;
  EXPECT_EQ(app_select_nc_program(good, 0, 1), 0);
  EXPECT_EQ(questions_asked, 0);
  EXPECT_NE(work_models[0].extent_max, old_extent);  // replaced without a box
  std::string all_logs;
  {
    std::ifstream in(macro_log_path());
    std::stringstream ss;
    ss << in.rdbuf();
    all_logs = ss.str();
  }
  EXPECT_NE(all_logs.find("Do you update the work? - yes"), std::string::npos) << all_logs;
}

TEST_F(NcSelect, DropTakesThePathUntestedAndACommandLinePathIsLookedFor) {
  // A dropped file: taken as it stands, no existence test, the run commands' state set.
  path_display = 1;
  EXPECT_EQ(app_select_nc_program("/nowhere/dropped.nc", 1), 0);
  EXPECT_STREQ(nc_file_path, "/nowhere/dropped.nc");
  EXPECT_EQ(nc_program_selected, 1);
  EXPECT_EQ(preset_file_pending, 0);
  EXPECT_EQ(path_display, 0);
  // Named without ".NC": found with it appended.
  program("named.NC", "G90G0X0Y0Z50.\nM30\n");
  EXPECT_EQ(app_select_nc_program((folder->path() / "named").string(), 0), 0);
  EXPECT_EQ(std::string(nc_file_path), (folder->path() / "named.NC").string());
  // Missing: error 101 and the message with the path; not selected again.
  recorded_messages.clear();
  EXPECT_EQ(app_select_nc_program((folder->path() / "missing.nc").string(), 0), 1);
  EXPECT_EQ(nc_error_code, 101);
  ASSERT_FALSE(recorded_messages.empty());
  EXPECT_NE(recorded_messages.back().find("missing.nc"), std::string::npos);
  EXPECT_EQ(nc_program_selected, 2);
  // A reader plug-in claims its suffix.
  int lib = 0;
  plugin_reader_libraries[2] = &lib;
  plugin_reader_suffixes[2] = ".NCD;.TAP";
  EXPECT_EQ(app_select_nc_program("/nowhere/part.TAP", 1), 0);
  EXPECT_EQ(reader_plugin_index, 2);
  plugin_reset_slots();
  // A cancelled dialog still switches the path display off and enables nothing.
  app_set_file_chooser([](QWidget*, FileDialogRequest&) { return int32_t{0}; });
  path_display = 1;
  path_display_linear = 1;
  nc_file_write_time = 12345;
  nc_program_selected = 0;
  EXPECT_EQ(app_select_nc_command(APP_CMD_SELECT_NC), 0);
  EXPECT_EQ(path_display, 0);
  EXPECT_EQ(path_display_linear, 0);
  EXPECT_EQ(nc_file_write_time, 0);
  EXPECT_EQ(nc_program_selected, 0);
}

// A macro that holds until the test lets it go.
std::atomic<int32_t> macro_release{0};
void held_macro() {
  while (macro_release.load() == 0 && abort_requested.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(NcSelect, NobodyIsAskedWhileTheAutomationDrivesTheWindow) {
  struct Case {
    const char* what;
    bool macro, close, asked;
  };
  const Case cases[] = {{"a user at the window", false, false, true},
                        {"a macro running", true, false, false},
                        {"the close the automation asked for", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_reset_run_threads();
    macro_release = 0;
    if (c.macro) {
      ASSERT_EQ(sim_start_thread(THREAD_MACRO, held_macro, 0), 1);
    }
    app_set_unattended_close(c.close ? 1 : 0);
    std::filesystem::remove(folder->path() / "zorvek.log");
    questions_asked = 0;
    question_answer = 0;  // a user would say no
    const int32_t answer = app_ask_yes_no("Use it?", "使いますか？", "part.nc");
    macro_release = 1;
    EXPECT_EQ(sim_stop_threads(5000), 1);
    app_set_unattended_close(0);
    // Unattended, the question takes its default answer (yes), in the log, and never waits.
    EXPECT_EQ(questions_asked, c.asked ? 1 : 0);
    EXPECT_EQ(answer, c.asked ? 0 : 1);
    const std::string log = folder->read("zorvek.log");
    EXPECT_EQ(log.find("part.nc - Use it? - yes (unattended)\n") != std::string::npos, !c.asked) << log;
  }
  sim_reset_run_threads();
}

}  // namespace

}  // namespace nc_select_test
