// The automation thread's replay against a recording host, the macro interpreter's lines and the
// verification report's keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "definitions/controller.h"
#include "definitions/settings.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/process_table.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "simulation/automation.h"
#include "simulation/command_line.h"
#include "simulation/macro_script.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/verify_report.h"
#include "simulation/worker_state.h"

namespace automation_test {


namespace {

struct Sent {
  int32_t id;
  intptr_t param;
};
std::vector<Sent> sent;
int32_t closes = 0;
int32_t nc_missing = 0;
int32_t work_missing = 0;

int32_t record_command(int32_t id, intptr_t param) {
  sent.push_back({id, param});
  if (id == CMD_SELECT_NC || id == CMD_SELECT_NC_FIT_STOCK) nc_error_code = nc_missing ? 101 : 0;
  if (id == CMD_LOAD_WORK) work_file_found = work_missing ? 0 : 1;
  return 1;
}
int32_t never_running() { return 0; }
std::vector<int32_t> window_states;
void record_window_state(int32_t state) { window_states.push_back(state); }
void record_close() { ++closes; }

struct AutomationTest : ::testing::Test {
  // A working folder of the test's own: the automation log with no folder set goes there, never
  // into the folder the test program was started in (the source tree, for the test pass's
  // ThreadSanitizer runs).
  // The tests call SetUp again between their cases: the folder is made once.
  std::filesystem::path dir, previous;
  void SetUp() override {
    if (dir.empty()) {
      dir = std::filesystem::temp_directory_path() /
            ("zorvek_automation_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      previous = std::filesystem::current_path();
      std::filesystem::current_path(dir);
    }
    sim_reset_state();
    sent.clear();
    closes = nc_missing = work_missing = 0;
    nc_error_code = 0;
    window_states.clear();
    automation_host = AutomationHost{record_command, never_running, record_close, nullptr, nullptr, record_window_state};
  }
  void TearDown() override {
    sim_reset_state();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
  }
  std::vector<int32_t> replay(std::vector<std::string> args) {
    EXPECT_EQ(macro_parse_arguments(args), CMDLINE_OK) << command_line_error;
    macro_automation_thread();
    std::vector<int32_t> ids;
    for (const Sent& s : sent) ids.push_back(s.id);
    return ids;
  }
};

TEST_F(AutomationTest, RunModesReplayTheirCommands) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int32_t> ids;
    int32_t closes;
  };
  const Case cases[] = {
      {{"job.nc", "-X1"}, {CMD_SELECT_NC_FIT_STOCK}, 0},
      {{"job.nc", "-X10"}, {CMD_SELECT_NC}, 0},
      {{"job.nc", "-X2", "-Oout"}, {CMD_SELECT_NC_FIT_STOCK, CMD_REAL_CUT, CMD_SAVE_WORK}, 0},  // stays open
      {{"job.nc", "-X30"}, {CMD_SELECT_NC, CMD_SKIP_CUT}, 0},
      {{"job.nc", "-X4", "-V"}, {CMD_SELECT_NC_FIT_STOCK, CMD_VERIFY_REPORT, CMD_CUT_RESULT}, 0},
      {{"job.nc", "-X5", "-Oout"}, {CMD_SELECT_NC_FIT_STOCK, CMD_CUT_RESULT, CMD_SAVE_WORK}, 1},
      {{"job.nc", "-X60", "-VA"}, {CMD_SELECT_NC, CMD_CUT_RESULT, CMD_VERIFY_REPORT}, 1},
      {{"job.nc", "-V5"}, {CMD_SELECT_NC, CMD_VERIFY_REPORT}, 1},  // report in batch, then close
      {{"part.dme", "job.nc", "-X50"}, {CMD_LOAD_WORK, CMD_SELECT_NC, CMD_CUT_RESULT}, 1},
      {{"job.nc", "-Oout"}, {CMD_SELECT_NC_FIT_STOCK, CMD_SAVE_WORK}, 1},  // the fitting stock saved
      {{"part.dme", "-XM(1,2,3)", "-XPP", "-Oout"}, {CMD_LOAD_WORK, CMD_MOVE_WORK, CMD_SAVE_WORK}, 1},  // only the move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    SetUp();
    EXPECT_EQ(replay(c.args), c.ids);
    EXPECT_EQ(closes, c.closes);
  }
  // The batch report goes with parameter 1, the report of X4 without n with 0.
  SetUp();
  replay({"job.nc", "-X60", "-VA"});
  EXPECT_EQ(sent[2].param, 1);
  SetUp();
  replay({"job.nc", "-X4", "-V"});
  EXPECT_EQ(sent[1].param, 0);
}

TEST_F(AutomationTest, MissingFilesEndBatchAutomation) {
  nc_missing = 1;
  EXPECT_EQ(replay({"missing.nc", "-X5"}), (std::vector<int32_t>{CMD_SELECT_NC_FIT_STOCK}));
  EXPECT_EQ(closes, 1);
  SetUp();
  work_missing = 1;
  EXPECT_EQ(replay({"gone.dme", "job.nc", "-X6"}), (std::vector<int32_t>{CMD_LOAD_WORK}));
  EXPECT_EQ(closes, 1);
  // Outside batch modes the steps go on and the run reports the error.
  SetUp();
  nc_missing = 1;
  EXPECT_EQ(replay({"missing.nc", "-X2"}), (std::vector<int32_t>{CMD_SELECT_NC_FIT_STOCK, CMD_REAL_CUT}));
}

TEST_F(AutomationTest, MacroLinesSendTheirCommands) {
  nc_folder_setting = "/nc";
  work_folder = "/work";
  EXPECT_EQ(macro_execute_line("LOAD_WORK $(workdir)/part.dme"), 1);
  EXPECT_EQ(command_line_flags.work_file_path, "/work/part.dme");
  EXPECT_EQ(macro_execute_line("SELECT_NCDATA \"$(NCDIR)/a b.nc\""), 1);
  EXPECT_EQ(command_line_flags.nc_file_path, "/nc/a b.nc");
  EXPECT_EQ(macro_execute_line("SAVE_WORK out.stl,b2"), 1);
  EXPECT_EQ(command_line_flags.process_save_path, "out.stl");
  EXPECT_EQ(macro_execute_line("SAVE_WORK \"x y.stl\",b"), 1);
  EXPECT_EQ(macro_execute_line("SAVE_WORK plain"), 1);
  EXPECT_EQ(command_line_flags.process_save_path, "plain.DME");
  EXPECT_EQ(macro_execute_line("VERIFY SILENT"), 1);
  EXPECT_EQ(macro_execute_line("  # not a comment, no keyword"), 1);
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0].id, CMD_LOAD_WORK);
  EXPECT_EQ(sent[1].id, CMD_SELECT_NC);
  EXPECT_EQ(sent[2].param, 4);  // big-endian binary STL
  EXPECT_EQ(sent[3].param, 3);
  EXPECT_EQ(sent[4].param, 1);
  EXPECT_EQ(sent[5].id, CMD_VERIFY_REPORT);
  EXPECT_EQ(sent[5].param, 1);
  // The window commands reach the window: minimise, maximise, restore.
  for (const char* l : {"MINIMIZE_WINDOW", "maximize_window", "RESTORE_WINDOW"}) EXPECT_EQ(macro_execute_line(l), 1);
  EXPECT_EQ(window_states, (std::vector<int32_t>{1, 2, 3}));
  // LOAD_WORK without a blank before the name is refused (no stale path is loaded).
  EXPECT_LT(macro_execute_line("LOAD_WORKpart.dme"), 0);
  EXPECT_EQ(sent.size(), 6u);
}

std::vector<std::pair<int32_t, int32_t>> keys_sent;
void record_key(int32_t to_view, int32_t code) { keys_sent.push_back({to_view, code}); }

TEST_F(AutomationTest, MacroKeySendsTheVirtualKeyCodeOfItsCharacter) {
  // F and a digit: F1-F9 (the digit's code plus 63) to the view; M and Z (either case) nothing; any
  // other character its own code to the main window, which names a key by it (f, 102, is the
  // keypad's 6; a lower-case F does not make a function key). UNDO is the key C.
  automation_host.send_key = record_key;
  struct Case {
    const char* line;
    std::vector<std::pair<int32_t, int32_t>> want;
  } cases[] = {
      {"KEY F1", {{1, 112}}}, {"KEY F5", {{1, 116}}}, {"KEY F9", {{1, 120}}}, {"KEY F0", {{0, 'F'}}},
      {"KEY F", {{0, 'F'}}},  {"KEY f", {{0, 'f'}}},  {"KEY f5", {{0, 'f'}}}, {"KEY M", {}},
      {"KEY m", {}},          {"KEY Z", {}},          {"KEY z", {}},          {"KEY G", {{0, 'G'}}},
      {"KEY 7", {{0, '7'}}},  {"KEY +", {{0, '+'}}},  {"UNDO", {{0, 'C'}}},
  };
  for (const Case& c : cases) {
    keys_sent.clear();
    EXPECT_EQ(macro_execute_line(c.line), 1) << c.line;
    EXPECT_EQ(keys_sent, c.want) << c.line;
  }
  EXPECT_LT(macro_execute_line("KEY"), 0);
}

TEST_F(AutomationTest, MacroRefusesMalformedArgumentsAndPitches) {
  std::string out;
  EXPECT_LT(macro_expand_path_variables("$(ncdir/part.nc", out), 0);  // "$(" without ")"
  EXPECT_LT(macro_expand_path_variables("$(averyveryverylongname)/x", out), 0);
  EXPECT_EQ(macro_expand_path_variables("$(other)x", out), 1);
  EXPECT_EQ(out, "x");
  EXPECT_LT(macro_next_file_argument("LOAD_WORK \"unclosed", 9, out), 0);
  EXPECT_LT(macro_execute_line(("LOAD_WORK " + std::string(300, 'a')).c_str()), 0);
  EXPECT_TRUE(sent.empty());

  work_pitch = 1.0;
  move_pitch_length = 1.0;
  minimum_work_pitch = 0.1;
  const std::string n400(400, '9');
  const std::string refused[] = {"SET_WORK_PITCH", "SET_WORK_PITCH 0", "SET_WORK_PITCH -1", "SET_WORK_PITCH nan",
                                 "SET_WORK_PITCH 0.05", "SET_MOVE_PITCH 0", "SET_MOVE_PITCH inf", "SET_PITCH 0.5,0",
                                 "SET_PITCH", "SET_WORK_PITCH " + n400, "SET_MOVE_PITCH 1e300",
                                 "SET_PITCH 0.5,99999999999", "SET_MOVE_PITCH 0." + n400, "SLEEP 3600001",
                                 "SLEEP " + n400};
  for (const std::string& line : refused) {
    SCOPED_TRACE(line.substr(0, 30));
    EXPECT_LT(macro_execute_line(line.c_str()), 0);
    EXPECT_FALSE(macro_error.empty());
  }
  EXPECT_DOUBLE_EQ(work_pitch, 1.0);
  EXPECT_DOUBLE_EQ(move_pitch_length, 1.0);
  EXPECT_EQ(macro_execute_line("SET_PITCH 0.5"), 1);
  EXPECT_DOUBLE_EQ(work_pitch, 0.5);
  EXPECT_EQ(move_pitch_auto, 1);
  EXPECT_EQ(macro_execute_line("SET_PITCH 0.4,2"), 1);
  EXPECT_DOUBLE_EQ(move_pitch_length, 2.0);
  EXPECT_EQ(move_pitch_auto, 0);
  EXPECT_EQ(macro_execute_line("SET_INTERFERENCE_CHECK YCOS"), 1);
  EXPECT_EQ(rapid_check_mode, 1);
  EXPECT_EQ(holder_check_mode, 2);
  EXPECT_EQ(length_check_mode, 1);
  EXPECT_EQ(bottom_check_mode, 3);
}

TEST_F(AutomationTest, ScriptStopsAfterAFailedRunUnlessContinue) {
  const auto dir = std::filesystem::temp_directory_path() / ("zorvek_macro_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string mac = (dir / "s.mac").string();
  std::ofstream(mac) << "SELECT_NCDATA a.nc   \nCUT(REAL)\nCONTINUE\nCUT(SKIP)\nSAVE_WORK never\n";
  command_line_flags.macro_file_path = mac;
  run_end_reason = RUN_END_ALARM;  // every run of this host ends with an alarm
  macro_run_script();
  std::vector<int32_t> ids;
  for (const Sent& s : sent) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{CMD_SELECT_NC, CMD_REAL_CUT, CMD_SKIP_CUT}));
  EXPECT_EQ(command_line_flags.nc_file_path, "a.nc");  // trailing blanks trimmed
  EXPECT_EQ(macro_completed, 0);
  EXPECT_EQ(macro_running, 0);
  // EXEC starts the program with its argument, without a shell.
  const std::string marker = (dir / "ran").string();
  EXPECT_EQ(macro_execute_line(("EXEC /usr/bin/touch " + marker).c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(macro_execute_line("EXEC /nonexistent/program"), 1);  // passed over
  EXPECT_EQ(macro_execute_line("EXIT"), 0);
  EXPECT_EQ(closes, 1);
  std::filesystem::remove_all(dir);
}

// A line longer than the reader's 512 characters ends the script with a message naming it: its
// rest never runs as a command of its own. Blanks past the limit are no part of the line.
TEST_F(AutomationTest, ScriptLineLongerThanTheReaderEndsTheScript) {
  const std::string pad_to_limit = "# " + std::string(MACRO_LINE_BYTES - 2, 'x');
  const struct {
    std::string script;
    std::vector<int32_t> ids;
    bool refused;
  } cases[] = {
      {pad_to_limit + "\nCUT(REAL)\n", {CMD_REAL_CUT}, false},
      {pad_to_limit + "      \t \r\nCUT(REAL)\n", {CMD_REAL_CUT}, false},
      {pad_to_limit + "CUT(SKIP)\nCUT(REAL)\n", {}, true},
      {"CUT(REAL)\nSELECT_NCDATA " + std::string(600, 'a') + "\nCUT(SKIP)\n", {CMD_REAL_CUT}, true},
      {"CUT(REAL)\r" + std::string(600, 'b') + "\rCUT(SKIP)\r", {}, true},  // CR alone is no line end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script.substr(c.script.size() - 20));
    SetUp();
    std::ofstream("s.mac", std::ios::binary) << c.script;
    command_line_flags.macro_file_path = "s.mac";
    macro_run_script();
    std::vector<int32_t> ids;
    for (const Sent& sent_command : sent) ids.push_back(sent_command.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(automation_failure.find("is longer than 512 characters") != std::string::npos, c.refused);
    EXPECT_EQ(macro_completed, c.refused ? 0 : 1);
    EXPECT_EQ(closes, c.refused ? 1 : 0);  // an unattended run ends with the failure
  }
}

std::string report_of(const std::string& form) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  report_write_verify_text(f, &form, 12.5);
  std::fclose(f);
  std::string s(buffer, size);
  std::free(buffer);
  return s;
}

// The number behind $WK is read whole, however many digits it has: an entry of the table by its
// value, anything past the table nothing, and never a digit left behind as text.
TEST_F(AutomationTest, VerifyReportWorkOffsetNumbersAreReadWhole) {
  const std::vector<AxisPosition> saved(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT);
  work_offsets[0] = AxisPosition{{9, 9, 9, 0, 0}};
  work_offsets[1] = AxisPosition{{1, 2, 3, 0, 0}};
  work_offsets[200] = AxisPosition{{7, 0, 0, 0, 0}};
  const std::string wk1 = "(    1.000,    2.000,    3.000,    0.000,    0.000)";
  const std::string wk200 = "(    7.000,    0.000,    0.000,    0.000,    0.000)";
  const struct {
    std::string form, report;
  } cases[] = {
      {"$WK1|", wk1 + "|\n"},
      {"$WK0000000001|", wk1 + "|\n"},
      {"$WK" + std::string(400, '0') + "1|", wk1 + "|\n"},
      {"$WK200|", wk200 + "|\n"},
      {"$WK201|", "|\n"},
      {"$WK2147483648|", "|\n"},
      {"$WK99999999999|", "|\n"},
      {"$WK" + std::string(400, '9') + "|", "|\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.substr(0, 40));
    EXPECT_EQ(report_of(c.form), c.report);
  }
  std::copy(saved.begin(), saved.end(), work_offsets);
}

TEST_F(AutomationTest, VerifyReportKeywords) {
  verify_check = VerifyCheckValues{};
  verify_check.feed_time = 3600.0 + 120.0 + 3.2;  // 3723 s
  verify_check.process_tools = {5, 123};
  verify_check.process_times = {750.0, 61.0};
  verify_check.g_used[0] = verify_check.g_used[54] = verify_check.g_used[55] = 1;
  controller_dialect = 0;
  rapid_feedrate_threshold = 999999999.0;
  work_offsets[1] = AxisPosition{{1, 2, 3, 0, 0}};
  EXPECT_EQ(report_of("Time:$TIM"), "Time: 01:02:03\n");
  EXPECT_EQ(report_of("No,Tool,Time\n$EP_INFO"), "No,Tool,Time\n1,T05,00:12:30\n2,T123,00:01:01\n");
  EXPECT_EQ(report_of("$EP_INFO"), "  1 | T05  | 00:12:30\n  2 | T123 | 00:01:01\n");
  EXPECT_EQ(report_of("$GCODEW\n$GCODE"), "54,55\n00\n");
  EXPECT_EQ(report_of("$G54\nnext"), "(    1.000,    2.000,    3.000,    0.000,    0.000)\nnext\n");
  EXPECT_EQ(report_of("$WK300|$WK|$X1"), "||1\n");  // out of the table: nothing
  EXPECT_EQ(report_of("$RAPIDFEEDRATE $VOLUME"), "NO 12.500\n");
  EXPECT_EQ(report_of("$EXOFS,"), "(    0.000,    0.000,    0.000,    0.000,    0.000),\n");
  EXPECT_EQ(report_of(""), "");
  // Feeds and the spindle speed; a program without feed moves or an S word has none to give.
  verify_check.feed_extremes[0] = 1200.0;
  verify_check.feed_extremes[1] = 800.0;
  verify_check.feed_extremes[2] = 300.0;
  verify_check.feed_extremes[3] = 3000.0;
  EXPECT_EQ(report_of("$MAXF,$MAXF2,$MINF,$MAXS"), "   1200,    800,    300,    3000\n");
  verify_check.feed_extremes[0] = verify_check.feed_extremes[1] = verify_check.feed_extremes[3] = -9999999.0;
  verify_check.feed_extremes[2] = 9999999.0;
  EXPECT_EQ(report_of("$MAXF,$MAXF2,$MINF,$MAXS"), "   none,   none,   none,    none\n");
  // An offset far past any machine (G10 in G91, again and again) is written whole, never cut to a
  // shorter number: the sign, 309 digits, the point and three decimals.
  work_offsets[1] = AxisPosition{{-1.7976931348623157e308, 1e20, 0, 0, 0}};
  const std::string whole = report_of("$G54|");
  EXPECT_EQ(whole.size(), std::string("(,,,,)|\n").size() + 314 + 25 + 3 * 9);
  EXPECT_EQ(whole.substr(0, 20), "(-179769313486231570");
  EXPECT_NE(whole.find(",100000000000000000000.000,"), std::string::npos) << whole;
  work_offsets[1] = AxisPosition{};
}

// A time or length that no 64-bit integer holds (a move that a scale sent beyond every range) is
// said to be out of range: no figure comes from an undefined conversion.
TEST_F(AutomationTest, VerifyReportFiguresBeyondEveryRangeAreSaidSo) {
  verify_check = VerifyCheckValues{};
  verify_check.feed_time = 4e78;
  verify_check.feed_path_length = 1e78;
  verify_check.rapid_path_length = 12.4;
  verify_check.process_tools = {1};
  verify_check.process_times = {HUGE_VAL};
  EXPECT_EQ(report_of("$TIM|$TIME|$TIME2|$TIME1"), " out of range|out of range|out of range|      0\n");
  EXPECT_EQ(report_of("$LEN|$LEN1|$LEN2"), "out of range|     12|out of range\n");
  EXPECT_EQ(report_of("$EP_INFO"), "  1 | T01  | out of range\n");
  verify_check.feed_time = std::nan("");
  EXPECT_EQ(report_of("$TIM2"), " out of range\n");
  verify_check = VerifyCheckValues{};
}

}  // namespace

}  // namespace automation_test
