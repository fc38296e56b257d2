// Command-line parser: classification of bare files, options, final rules and rejected input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/os_info.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/status_display.h"
#include "simulation/command_line.h"
#include "simulation/run_control.h"
#include "simulation/sim_reset.h"

namespace command_line_test {

namespace {

// Feeds ready-split argument lists and raw command lines to the parser and checks what it leaves
// behind: the fields of command_line_flags plus separate globals such as automation_run_mode,
// silent_mode and command_line_error. All of this is shared state, so the fixture resets it around
// each test, and a test that parses again calls sim_reset_state in between. Accepted input is
// checked by its return code and the resulting fields. Refused argument lists go through
// check_refusals, which compares the code and looks at the message.
struct CommandLineTest : ::testing::Test {
  void SetUp() override { sim_reset_state(); }
  void TearDown() override { sim_reset_state(); }
  // Each element is one argument, so a blank between an option and its value is written as two
  // elements, {"-X", "2"}. Quoting is tested through macro_parse_command_line instead, which takes
  // the unsplit string.
  int32_t parse(std::vector<std::string> args) { return macro_parse_arguments(args); }
  // A reference to the global and not a copy, so the same name shows the new values after a reset
  // and another parse.
  const CommandLineFlags& f = command_line_flags;
  // A refused command line: its code (0: any code but CMDLINE_OK), a message under 200 characters.
  struct Case {
    // Must hold at least one element, because check_refusals reads args[0] for its trace text.
    std::vector<std::string> args;
    int32_t code;
  };
  void check_refusals(const Case* cases, size_t count);
};

TEST_F(CommandLineTest, EmptyCommandLineRequestsNothing) {
  EXPECT_EQ(macro_parse_command_line(""), CMDLINE_OK);
  EXPECT_EQ(f.settings_file_name, "zorvek.ini");
  EXPECT_EQ(f.automation_requested, 0);
  EXPECT_EQ(automation_run_mode, 0);
  EXPECT_EQ(f.nc_file_given, 0);
  EXPECT_EQ(f.save_work_format, 0);
}

TEST_F(CommandLineTest, BareFilesAreClassifiedByTheirEndings) {
  // Two settings files and two programs are in the list because duplicates resolve in opposite
  // directions. ctl.CTL shows that an upper-case ending is recognised and that the name keeps its
  // spelling.
  ASSERT_EQ(parse({"a.ini", "b.INI", "col.ctc", "tools.ttl", "ctl.CTL", "m.mtl", "job.nc", "part.dme", "later.nc"}),
            CMDLINE_OK);
  EXPECT_EQ(f.settings_file_name, "a.ini");  // the first wins
  EXPECT_EQ(f.colour_file_path, "col.ctc");
  EXPECT_EQ(f.tool_table_name, "tools.ttl");
  EXPECT_EQ(f.controller_file_name, "ctl.CTL");
  EXPECT_EQ(f.machine_file_name, "m.mtl");
  EXPECT_EQ(f.nc_file_path, "later.nc");  // a later program replaces the earlier one
  EXPECT_EQ(f.work_file_path, "part.dme");
  EXPECT_EQ(f.load_work_requested, 1);
  EXPECT_EQ(f.automation_requested, 1);
  // A later I option still replaces a bare settings file.
  sim_reset_state();
  ASSERT_EQ(parse({"a.ini", "-Iother"}), CMDLINE_OK);
  // The option's name came without an ending, so .INI was appended; a name that has one, such as
  // c:/set.ini further down, stays as given.
  EXPECT_EQ(f.settings_file_name, "other.INI");
}

TEST_F(CommandLineTest, StlAxisSuffix) {
  ASSERT_EQ(parse({"part.stl+Z"}), CMDLINE_OK);
  EXPECT_EQ(f.work_file_path, "part.stl");
  // The suffix is cut off the path and becomes a signed axis number counted from 1: +Z gives 3, -Y
  // below gives -2.
  EXPECT_EQ(f.stl_axis, 3);
  sim_reset_state();
  // The closing quote stands before the suffix, so the blank belongs to the name while -Y still
  // belongs to the same argument and is not taken for an option.
  ASSERT_EQ(macro_parse_command_line("\"my part.stl\"-Y"), CMDLINE_OK);
  EXPECT_EQ(f.work_file_path, "my part.stl");
  EXPECT_EQ(f.stl_axis, -2);
}

TEST_F(CommandLineTest, RunModeTable) {
  struct Case {
    const char* option;
    int32_t mode, keep_stock, closed, interference_closed, abort_code, silent;
  };
  // The first digit is the mode, a 0 behind it keeps the stock, and n or N closes a file. So -X30n
  // gives mode 3, keep_stock 1 and closed 1. With mode 5 the n sets the interference flag instead,
  // as in -X5n. Modes 5 and 6 switch the abort exit code on, and 6 is silent as well.
  const Case cases[] = {
      {"-X1", 1, 0, 0, 0, 0, 0},   {"-X10", 1, 1, 0, 0, 0, 0},  {"-X2", 2, 0, 0, 0, 0, 0},
      {"-X20", 2, 1, 0, 0, 0, 0},  {"-X3n", 3, 0, 1, 0, 0, 0},  {"-X30n", 3, 1, 1, 0, 0, 0},
      {"-X4", 4, 0, 0, 0, 0, 0},   {"-X40N", 4, 1, 1, 0, 0, 0}, {"-X5", 5, 0, 0, 0, 1, 0},
      {"-X5n", 5, 0, 0, 1, 1, 0},  {"-X50", 5, 1, 0, 0, 1, 0},  {"-X6", 6, 0, 0, 0, 1, 1},
      {"/x60", 6, 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Without this a flag set by one row, such as silent_mode, could still be set when the next
    // row expects 0.
    sim_reset_state();
    ASSERT_EQ(parse({"job.nc", c.option}), CMDLINE_OK) << command_line_error;
    EXPECT_EQ(automation_run_mode, c.mode);
    EXPECT_EQ(f.keep_stock_on_select, c.keep_stock);
    EXPECT_EQ(keep_result_files_closed, c.closed);
    EXPECT_EQ(f.keep_interference_file_closed, c.interference_closed);
    EXPECT_EQ(f.abort_exit_code_enabled, c.abort_code);
    EXPECT_EQ(silent_mode, c.silent);
    EXPECT_EQ(f.automation_requested, 1);
  }
  // Blanks may stand between X and its mode.
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-X", "2"}), CMDLINE_OK);
  EXPECT_EQ(automation_run_mode, 2);
  // Without an NC program there is no run.
  sim_reset_state();
  ASSERT_EQ(parse({"-X2"}), CMDLINE_OK);
  EXPECT_EQ(automation_run_mode, 0);
}

TEST_F(CommandLineTest, SaveRequestFollowsTheRunMode) {
  ASSERT_EQ(parse({"job.nc", "-X1", "-Oout"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 0);  // X1 with O: dropped
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-X2", "-Oout"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 1);
  // A save name without an ending gets .DME, which goes with format 1.
  EXPECT_EQ(f.process_save_path, "out.DME");
  sim_reset_state();
  // The words behind the name refine the save: b2 selects format 4 where a plain b, tested next,
  // selects 3, and W sets the coordinate override.
  ASSERT_EQ(parse({"job.nc", "-X5", "-Oout.stl,W,b2"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 4);
  EXPECT_EQ(f.process_save_path, "out.stl");
  EXPECT_EQ(f.save_export_coordinates_override, 1);
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-X4", "-O", "out.STL,b"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 3);
  // An NC program alone with O: the fitting stock is defined and saved, silently.
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-Oout.dmf"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 1);
  EXPECT_EQ(silent_mode, 1);
  EXPECT_EQ(f.title_progress_mode, 1);
  // Both a work and a program without a run: nothing is saved.
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "part.dme", "-Oout"}), CMDLINE_OK);
  EXPECT_EQ(f.save_work_format, 0);
}

TEST_F(CommandLineTest, WorkOperationsNeedAWorkAndASaveTarget) {
  // The final rules drop requests that do not fit together instead of refusing the line, so the
  // code is still CMDLINE_OK and only the flags tell what was dropped.
  ASSERT_EQ(parse({"job.nc", "-X2", "-XM(1,2,3)"}), CMDLINE_OK);
  EXPECT_EQ(f.work_move_requested, 0);  // no work, no save: dropped with the NC program
  EXPECT_EQ(f.nc_file_given, 0);
  EXPECT_EQ(automation_run_mode, 0);
  sim_reset_state();
  ASSERT_EQ(parse({"part.dme", "-XM", "(1,2,-3.5)", "-XRX", "90", "-Oout.dme"}), CMDLINE_OK);
  EXPECT_EQ(f.work_move_requested, 1);
  EXPECT_DOUBLE_EQ(f.work_move_vector[2], -3.5);
  EXPECT_EQ(f.work_rotate_requested, 1);
  // Axes count from 0 here, so X is 0, unlike stl_axis, where Z is 3.
  EXPECT_EQ(f.load_rotation_axis, 0);
  EXPECT_DOUBLE_EQ(f.rotation_angle, 90.0);
  EXPECT_EQ(f.save_work_format, 1);
  sim_reset_state();
  ASSERT_EQ(parse({"part.dme", "-XP12C", "-Oout.dme"}), CMDLINE_OK);
  // The field holds the pen number itself and not just 1.
  EXPECT_EQ(f.work_pen_strip_requested, 12);
  sim_reset_state();
  // The argument packs several values: the minus sign goes to difference_area as -1 and leaves the
  // margin positive at 0.05, h3 asks for colouring with pen 3, and the number behind the comma is
  // the emphasis range. With K present, difference_clear_colours_first is 0.
  ASSERT_EQ(parse({"part.dme", "-XD-0.05h3K,0.2", "-Kbasic.stl", "-Oout.dme"}), CMDLINE_OK);
  EXPECT_EQ(f.work_difference_requested, 1);
  EXPECT_EQ(f.difference_area, -1);
  EXPECT_DOUBLE_EQ(f.difference_margin, 0.05);
  EXPECT_EQ(f.difference_colour_by_pen, 1);
  EXPECT_EQ(f.difference_pen_number, 3);
  EXPECT_EQ(f.difference_clear_colours_first, 0);
  EXPECT_DOUBLE_EQ(f.difference_emphasis_range, 0.2);
  EXPECT_EQ(f.basic_model_path, "basic.stl");
  EXPECT_EQ(f.basic_model_title, "basic.stl");
}

TEST_F(CommandLineTest, StockPointPitchAndWindowOptions) {
  ASSERT_EQ(parse({"-D(0,0,0,100,100,30)", "-SM(1,2,3,45)", "-P(0.5,2)", "-(10,20,800,600)", "-G1", "-F", "14", "-N"}),
            CMDLINE_OK)
      << command_line_error;
  EXPECT_EQ(f.stock_kind, 1);
  EXPECT_DOUBLE_EQ(f.stock_max_corner[0], 0.0);  // the reverse of INITIAL SIZE
  EXPECT_DOUBLE_EQ(f.stock_min_corner[0], 100.0);
  EXPECT_DOUBLE_EQ(f.stock_min_corner[2], 30.0);
  // The M in -SM marks the point as machine coordinates; the count below is the number of values
  // given, here 4.
  EXPECT_EQ(f.control_point_in_machine_coordinates, 1);
  EXPECT_EQ(f.program_position_count, 4);
  EXPECT_DOUBLE_EQ(f.program_position[3], 45.0);
  EXPECT_EQ(f.control_point_given, 1);
  EXPECT_DOUBLE_EQ(f.work_pitch, 0.5);
  EXPECT_DOUBLE_EQ(f.move_pitch_length, 2.0);
  EXPECT_EQ(f.window_rect[2], 800);
  EXPECT_EQ(f.window_rect_given, 1);
  EXPECT_EQ(f.main_thread_processor, 1);
  EXPECT_EQ(f.panel_font_height, 14);
  EXPECT_EQ(f.no_menu, 1);
  EXPECT_EQ(f.load_work_requested, 1);
  sim_reset_state();
  // -DY makes a cylinder along Y, axis 1 counted from 0. -IC names a colour file, while
  // -Ic:/set.ini starts with the same letters and must still be read as a settings path with a
  // drive letter.
  ASSERT_EQ(parse({"-DY(1,2,3,40,20,0)", "-Tatc,3", "-IC", "colours", "-Ic:/set.ini"}), CMDLINE_OK);
  EXPECT_EQ(f.stock_kind, 3);
  EXPECT_EQ(f.cylinder_stock_axis, 1);
  EXPECT_DOUBLE_EQ(f.cylinder_stock[4], 20.0);
  EXPECT_EQ(f.tool_table_name, "atc.TTL");
  EXPECT_EQ(command_line_tool_number, 3);
  EXPECT_EQ(f.colour_file_path, "colours.CTC");
  EXPECT_EQ(f.settings_file_name, "c:/set.ini");
  sim_reset_state();
  // Cleared explicitly so that the checks below see only what this parse writes into the import
  // transform.
  cfg_reset_import_transform();
  ASSERT_EQ(parse({"-Dpart,W,MX5,S2"}), CMDLINE_OK);
  EXPECT_EQ(f.work_file_path, "part.DME");
  EXPECT_EQ(f.work_import_coordinates_override, 1);
  EXPECT_EQ(import_mirror_axes[0], 1);
  EXPECT_DOUBLE_EQ(import_mirror_planes[0], 5.0);
  // S2 names no axis, so the factor must reach the others too: Y is checked here and the switch of
  // Z below.
  EXPECT_DOUBLE_EQ(import_scale_factors[1], 2.0);
  EXPECT_EQ(import_scale_axes[2], 1);
}

TEST_F(CommandLineTest, ReportModes) {
  ASSERT_EQ(parse({"job.nc", "-X2", "-V5"}), CMDLINE_OK);
  EXPECT_EQ(f.verify_report_mode, 1);  // with a run V5 becomes V
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-V6"}), CMDLINE_OK);
  EXPECT_EQ(f.verify_report_mode, 6);
  EXPECT_EQ(silent_mode, 1);
  sim_reset_state();
  ASSERT_EQ(parse({"job.nc", "-X6", "-VA"}), CMDLINE_OK);
  EXPECT_EQ(f.verify_report_mode, 1);
  EXPECT_EQ(f.verify_after_cut, 1);
}

// An absolute path starts with the same slash that opens an option such as /X5, so the first
// character alone cannot tell them apart.
TEST_F(CommandLineTest, AbsolutePathsAreFilesNotOptions) {
  const auto dir = std::filesystem::temp_directory_path() / ("zorvek_cmdline_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string nc = (dir / "job.nc").string();
  const std::string ini = (dir / "set.ini").string();
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the parser runs.
  std::ofstream(nc) << "G0X0\n";
  std::ofstream(ini) << "\n";
  ASSERT_EQ(parse({ini, nc, "/X5"}), CMDLINE_OK);
  EXPECT_EQ(f.settings_file_name, ini);
  EXPECT_EQ(f.nc_file_path, nc);
  EXPECT_EQ(automation_run_mode, 5);
  // A missing program is not joined with what follows: the options stay options.
  sim_reset_state();
  ASSERT_EQ(parse({"missing.nc", "-X2"}), CMDLINE_OK);
  EXPECT_EQ(f.nc_file_path, "missing.nc");
  EXPECT_EQ(automation_run_mode, 2);
  std::filesystem::remove_all(dir);
}

TEST_F(CommandLineTest, BadInputIsRejectedWithAMessage) {
  const std::string long_name(300, 'a');
  // CMDLINE_ERR_SYNTAX means the form could not be read, CMDLINE_ERR_BAD_VALUE that a proper
  // number is out of range. So -P(-1,1) is a bad value, while nan and 1e999 do not count as
  // numbers at all.
  const Case cases[] = {
      {{"-Q"}, CMDLINE_ERR_UNKNOWN_OPTION},
      {{"-X7"}, CMDLINE_ERR_UNKNOWN_OPTION},
      {{"-Vx"}, CMDLINE_ERR_UNKNOWN_OPTION},
      {{"-"}, CMDLINE_ERR_UNKNOWN_OPTION},
      {{"-D(1,2,3,4,5"}, CMDLINE_ERR_SYNTAX},
      {{"-D(1,2,3)"}, CMDLINE_ERR_SYNTAX},
      {{"-DX(1,2,3,4,5,x)"}, CMDLINE_ERR_SYNTAX},
      {{"-S("}, CMDLINE_ERR_SYNTAX},
      {{"-S(1,2)"}, CMDLINE_ERR_SYNTAX},
      {{"-(1,2,3"}, CMDLINE_ERR_SYNTAX},
      {{"-XM(1,2"}, CMDLINE_ERR_SYNTAX},
      {{"-XD", "0.1"}, CMDLINE_ERR_SYNTAX},  // no h or n behind the margin
      {{"-P(0.5,0)"}, CMDLINE_ERR_BAD_VALUE},  // a move pitch of 0 would never end a move
      {{"-P(-1,1)"}, CMDLINE_ERR_BAD_VALUE},
      {{"-P(nan,1)"}, CMDLINE_ERR_SYNTAX},
      {{"-P(1e999,1)"}, CMDLINE_ERR_SYNTAX},
      {{"-I"}, CMDLINE_ERR_SYNTAX},
      {{"-I" + long_name}, CMDLINE_ERR_TOO_LONG},
      {{long_name + ".nc"}, CMDLINE_ERR_TOO_LONG},
      {{"-O" + long_name}, CMDLINE_ERR_TOO_LONG},
      {{"part.lnk"}, CMDLINE_ERR_SHORTCUT},
  };
  check_refusals(cases, std::size(cases));
  sim_reset_state();
  // Passed as a raw string because quotes only matter while the line is being split.
  EXPECT_EQ(macro_parse_command_line("job.nc \"unclosed name"), CMDLINE_ERR_SYNTAX);
  EXPECT_NE(command_line_error.find("quote"), std::string::npos);
}

// Numbers of 400 digits, beyond nine whole digits or not numbers at all, and arguments of 10,000
// characters: every option refuses them with a short message, none takes a clamped value.
TEST_F(CommandLineTest, HostileNumbersAndLongArgumentsAreRefused) {
  const std::string n400(400, '9');
  const std::string a10k(10000, 'a');
  // 1000000000 is the smallest whole number with ten digits, just past the limit. inf, nan and
  // 0x10 are there because the C library's strtod accepts them, so a parser that relied on it
  // alone would let them through.
  const std::string values[] = {n400, "1e300", "-1e300", "1e10", "1000000000", "inf", "nan", "0x10"};
  std::vector<Case> cases;
  for (const std::string& v : values) {
    cases.push_back({{"-D(" + v + ",1,1,0,0,0)"}, 0});
    cases.push_back({{"-DX(" + v + ",1,1,0,0,0)"}, 0});
    cases.push_back({{"-P(" + v + ",1)"}, 0});
    cases.push_back({{"-P(0.1," + v + ")"}, 0});
    cases.push_back({{"-S(" + v + ",0,0)"}, 0});
    cases.push_back({{"-XM(" + v + ",0,0)"}, 0});
    cases.push_back({{"-(" + v + ",0,100,100)"}, 0});
    cases.push_back({{"-G" + v}, 0});
    cases.push_back({{"-F" + v}, 0});
    cases.push_back({{"-X5" + v}, 0});
    cases.push_back({{"-XD", v}, 0});
  }
  // The loop variable is a std::string made from each literal, which turns option + a10k into a
  // concatenation.
  for (const std::string& option : {"-", "-D", "-O", "-T", "-I", "-K", "-X", "-V", "-XD"})
    cases.push_back({{option + a10k}, 0});
  cases.push_back({{a10k + ".nc"}, 0});
  cases.push_back({{"-T", a10k}, 0});
  check_refusals(cases.data(), cases.size());
}

// Runs each case from a reset state. The checks are EXPECTs, so one failing case does not hide
// those after it.
void CommandLineTest::check_refusals(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    // Cut to 40 characters, since some arguments are 10,000 long and would flood the failure
    // output.
    SCOPED_TRACE(c.args[0].substr(0, 40));
    sim_reset_state();
    const int32_t code = parse(c.args);
    if (c.code != 0) {
      EXPECT_EQ(code, c.code);
    } else {
      EXPECT_NE(code, CMDLINE_OK);
    }
    EXPECT_FALSE(command_line_error.empty());
    // With a 10,000-character argument this also proves that the message does not repeat the whole
    // argument.
    EXPECT_LT(command_line_error.size(), 200u);
  }
}

}  // namespace

}  // namespace command_line_test
