// Runs driven from the main window's side against the real worker: start, poll, hold and resume,
// abort, the end with its result code and message (or the automation log in batch), and the
// report files of the run compared whole.
#include "run_control_host.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "nc/alarm_log.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/subprogram_levels.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/interference_log.h"
#include "simulation/move_source.h"
#include "simulation/position_swap.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/run_policy.h"
#include "simulation/run_threads.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"

#include <fstream>
#include <regex>

namespace run_control_test {

using namespace runtest;

namespace {

class RunControl : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        stock_and_tool();
        ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
        tool_entries[1].defined = 1;
        tool_entries[1].type = FLAT;
    }
    // A rapid across the stock at Z 8 (2 mm below its top), then a rapid up in the air.
    void rapid_cut_then_retract()
    {
        motion_kind = 0;
        add_move(0, AxisPosition{{20, 10, 8, 0, 0}}, AxisPosition{{20, 13, 8, 0, 0}}, "G0 Y13");
        add_move(0, AxisPosition{{20, 13, 8, 0, 0}}, AxisPosition{{20, 13, 30, 0, 0}}, "Z30");
    }
};

TEST_F(RunControl, RunWithoutAlarmWritesOneToolLineAndShowsTheReport)
{
    length_check_mode = 1;  // height output: "height.txt"
    add_move(1, AxisPosition{{20, -10, 8, 0, 0}}, AxisPosition{{20, 50, 8, 0, 0}}, "G1 Y50 F1000");
    ASSERT_EQ(sim_start_run(1), 1);
    EXPECT_EQ(run_timer_interval, 5);
    drive();
    EXPECT_EQ(run_mode, 0);
    EXPECT_EQ(run_timer_interval, 0);
    EXPECT_EQ(run_result_code, 0);
    EXPECT_TRUE(messages.captions.empty());
    // The tool cut 2 mm below the stock top: the needed height is 2 + 1.
    EXPECT_EQ(read_text("height.txt"), "part.nc\nT01:FLAT:Height=   3.000\n");
    EXPECT_EQ(last_shown_reports, "height.txt");
}

TEST_F(RunControl, AlarmIsShownAtTheStopThenTheStartComesBackAndTheIKeySwapsBetweenThem)
{
    rapid_check_mode = 1;
    rapid_cut_then_retract();
    program_position = AxisPosition{{20, 10, 8, 0, 0}};
    sim_update_current_position();
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_EQ(run_end_reason, RUN_END_ALARM);
    EXPECT_EQ(run_result_code, RESULT_TOOL_DAMAGED);
    ASSERT_EQ(messages.captions.size(), 1u);
    // The reason in the body, above the program's path; the caption only names an alarm.
    EXPECT_EQ(messages.captions[0], "Alarm");
    EXPECT_EQ(messages.texts[0], "The tool was dameged. (G00 interference)\n\npart.nc");
    // Under the box: the tool on the rapid through the stock, and its block.
    const double stop_y = messages.shown_positions[0][1];
    EXPECT_GT(stop_y, 10.0);
    EXPECT_LE(stop_y, 13.0);
    EXPECT_EQ(messages.block_lines[0], 1);
    EXPECT_EQ(messages.block_texts[0], "G0 Y13");
    EXPECT_EQ(run_mode, 0);
    // After the box, then the I key twice: the start with the program's name, the stop with its
    // block, the start again. The frames and the panel read the same values.
    struct State {
        const char* moment;
        double y;
        int32_t block_state, block_line;
    };
    const State states[] = {{"after the box", 10.0, 1, 0}, {"after I", stop_y, 2, 1}, {"after I again", 10.0, 1, 0}};
    for (size_t i = 0; i < std::size(states); ++i) {
        const State& state = states[i];
        SCOPED_TRACE(state.moment);
        if (i > 0) { ASSERT_EQ(sim_swap_positions(POSITION_SWAP_SAVED), POSITION_SWAP_OK); }
        EXPECT_EQ(program_position[1], state.y);
        EXPECT_EQ(program_position[0], 20.0);
        EXPECT_EQ(tool_tip_work_position[1], state.y);
        EXPECT_EQ(ui_block_state, state.block_state);
        EXPECT_EQ(ui_block_line, state.block_line);
    }
    const WorkerSnapshot shown = sim_read_snapshot();
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(machine_position[k], shown.machine_position[k]) << k;
}

// A run that ends clean leaves the tool at its end with the last block shown; the I key shows the
// start with the start's block line (the program, no block), and the end with its block again.
TEST_F(RunControl, AfterACleanEndTheIKeySwapsTheBlockLineWithThePosition)
{
    rapid_check_mode = 0;
    rapid_cut_then_retract();
    program_position = AxisPosition{{20, 10, 8, 0, 0}};
    sim_update_current_position();
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_EQ(run_result_code, 0);
    EXPECT_TRUE(messages.captions.empty());
    struct State {
        const char* moment;
        double z;
        int32_t block_state, block_line;
    };
    const State states[] = {{"at the end", 30.0, 2, 2}, {"after I", 8.0, 1, 0}, {"after I again", 30.0, 2, 2}};
    for (size_t i = 0; i < std::size(states); ++i) {
        const State& state = states[i];
        SCOPED_TRACE(state.moment);
        if (i > 0) { ASSERT_EQ(sim_swap_positions(POSITION_SWAP_SAVED), POSITION_SWAP_OK); }
        EXPECT_EQ(program_position[2], state.z);
        EXPECT_EQ(ui_block_state, state.block_state);
        EXPECT_EQ(ui_block_line, state.block_line);
    }
}

TEST_F(RunControl, BatchRunLogsTheAlarmAndOpensNothing)
{
    rapid_check_mode = 1;
    length_check_mode = 1;
    automation_run_mode = 5;
    rapid_cut_then_retract();
    ASSERT_EQ(sim_start_run(1), 1);
    EXPECT_EQ(batch_alarm_logging, 1);
    drive();
    EXPECT_TRUE(messages.captions.empty());
    EXPECT_EQ(last_shown_reports, "");
    const std::string log = read_text("zorvek.log");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d：part\.nc\(1\) - The tool was dameged\. \(G00 interference\)\n)")))
        << log;
}

TEST_F(RunControl, BatchRunPassesItsBlockStopsButHoldsWhenTheUserAsks)
{
    block_stop_mode = 3;  // single block
    rapid_check_mode = 0;
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        script = Script{};
        rapid_cut_then_retract();
        automation_run_mode = 5;
        ASSERT_EQ(sim_start_run(1), 1);
        ASSERT_EQ(batch_alarm_logging, 1);
        // The stop key (or the STOP cell): the worker holds at the next block at the latest, since
        // every step of a real cut waits for the poll's redraw.
        if (asked) sim_request_pause();
        const DriveResult r = drive();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(r.holds, asked ? 1 : 0);
    }
}

TEST_F(RunControl, PausePolicyHoldsWritesTheInterferenceEntryAndResumes)
{
    rapid_check_mode = 2;
    interference_pause_enabled = 1;
    // Kept closed (X5n, the macro's CUT): the file is written and closed but not shown.
    for (const int32_t kept_closed : {0, 1}) {
        SCOPED_TRACE(kept_closed);
        command_line_flags.keep_interference_file_closed = kept_closed;
        make_stock(0, 0, 0, 40, 40, 10, 1.0);
        script = Script{};
        rapid_cut_then_retract();
        ASSERT_EQ(sim_start_run(1), 1);
        const DriveResult r = drive();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(r.holds, 1);
        ASSERT_EQ(r.held_status.size(), 1u);
        EXPECT_EQ(r.held_status[0], "RAPID(G00) Collide");
        EXPECT_EQ(run_result_code, 0);
        EXPECT_TRUE(messages.captions.empty());
        EXPECT_EQ(read_text("interference.txt"),
                  "<<< INTERFERENCE INFORMATION >>>\n-------------- (part.nc)\nRAPID(G00)\n1:G0 Y13\n");
        EXPECT_EQ(last_shown_reports, kept_closed ? "" : "interference.txt");
    }
    command_line_flags.keep_interference_file_closed = 0;
}

TEST_F(RunControl, ExistingInterference2GetsOneBlockLineAndOneLinePerAlarmStep)
{
    { std::ofstream("interference2.txt") << "old"; }
    rapid_check_mode = 2;
    interference_pause_enabled = 1;
    rapid_cut_then_retract();
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_FALSE(std::filesystem::exists("interference.txt"));
    // Three 1 mm steps, each uncovering new material ahead of the tool.
    EXPECT_EQ(read_text("interference2.txt"),
              "<<< INTERFERENCE2 INFORMATION >>>\n-------------- (part.nc)\n1:G0 Y13\n"
              "RAPID(G00):1/3:X20.000000Y11.000000Z8.000000A0.000000C0.000000\n"
              "RAPID(G00):2/3:X20.000000Y12.000000Z8.000000A0.000000C0.000000\n"
              "RAPID(G00):3/3:X20.000000Y13.000000Z8.000000A0.000000C0.000000\n");
    EXPECT_EQ(last_shown_reports, "interference2.txt");
}

TEST_F(RunControl, NurbsAlarmPointsGoToTheInterferenceFilesOfTheirBlock)
{
    // A straight NURBS "curve" through the block along Y at Z 8 with the spindle standing: the
    // first cutting point of every 10 mm span alarms and the rest of its span is skipped; the run
    // holds before the next block.
    for (const bool second_file : {false, true}) {
        SCOPED_TRACE(second_file);
        std::filesystem::remove("interference.txt");
        if (second_file) std::ofstream("interference2.txt") << "old";
        stock_and_tool();
        spindle_check_mode = 2;
        spindle_direction = 0;
        interference_pause_enabled = 1;
        motion_kind = 132;  // as the interpreter leaves it for the curve
        SimMove m = line_move(132, AxisPosition{{20, -10, 8, 0, 0}}, AxisPosition{{20, 50, 8, 0, 0}}, 1);
        script = Script{};
        script.moves = {m, line_move(0, m.end, AxisPosition{{20, 50, 30, 0, 0}}, 2)};
        script.lines = {"G6.2 Y50", "G0 Z30"};
        script.nurbs_from = m.start;
        script.nurbs_to = m.end;
        script.nurbs_spans = 6;
        program_position = m.start;
        ASSERT_EQ(sim_start_run(1), 1);
        const DriveResult r = drive();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(r.holds, 1);
        if (!second_file) {
            // The curve's own line, written when the curve ends (not with the next block's).
            EXPECT_EQ(read_text("interference.txt"),
                      "<<< INTERFERENCE INFORMATION >>>\n-------------- (part.nc)\nSPINDLE\n1:G6.2 Y50\n");
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists("interference.txt"));
        std::istringstream text(read_text("interference2.txt"));
        std::string line;
        std::vector<std::string> lines;
        while (std::getline(text, line)) lines.push_back(line);
        ASSERT_EQ(lines.size(), 3u + 6u) << read_text("interference2.txt");
        EXPECT_EQ(lines[2], "1:G6.2 Y50");
        // Spans 1-5 alarm at their first point, Y = -10 + 10 j + 1; span 0 where the tool first cuts.
        const std::regex position(R"(SPINDLE:(\d+)/10:X20\.000000Y(-?\d+)\.000000Z8\.000000A0\.000000C0\.000000)");
        for (int j = 0; j < 6; ++j) {
            std::smatch g;
            ASSERT_TRUE(std::regex_match(lines[3 + j], g, position)) << lines[3 + j];
            const int k = std::stoi(g[1]), y = std::stoi(g[2]);
            EXPECT_EQ(y, -10 + 10 * j + k) << lines[3 + j];
            if (j > 0) { EXPECT_EQ(k, 1) << lines[3 + j]; }
        }
    }
}

TEST_F(RunControl, LoadLimitLinesGoToLimitpWithTheCutArea)
{
    tool_load_limits[1].kind = 11;
    tool_load_limits[1].limits[0] = 0.001f;
    // A 10 mm wide slot 2 mm deep cut by a move along Y inside the stock.
    add_move(1, AxisPosition{{20, 10, 8, 0, 0}}, AxisPosition{{20, 12, 8, 0, 0}}, "G1 Y12 F600");
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    const std::string text = read_text("limitp.txt");
    // Two steps; each line: line, tip position, rotary values, the area per length, "(A)".
    std::regex line(R"(1:X20\.000000Y1[12]\.000000Z8\.000000A0\.000000C0\.000000:[0-9.]+\(A\)\n)");
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    const std::string first = text.substr(0, text.find('\n') + 1);
    EXPECT_TRUE(std::regex_match(first, line)) << first;
    EXPECT_EQ(limit_line_count, 2);
    EXPECT_EQ(last_shown_reports, "limitp.txt");
}

TEST_F(RunControl, AbortWhileHeldCleansUpWithoutAlarm)
{
    rapid_check_mode = 1;
    block_stop_mode = 3;
    rapid_cut_then_retract();
    run_result_code = 91;
    ASSERT_EQ(sim_start_run(1), 1);
    const DriveResult r = drive(0);
    EXPECT_EQ(r.holds, 1);
    EXPECT_EQ(run_end_reason, RUN_END_ABORTED);
    EXPECT_EQ(run_result_code, 91);
    EXPECT_TRUE(messages.captions.empty());
    EXPECT_EQ(run_mode, 0);
    EXPECT_EQ(abort_requested.load(), 0);
    EXPECT_EQ(abort_cleanup_active, 0);
    EXPECT_EQ(blink_timer_running, 0);
}

std::vector<std::string> shell_opened;
void record_shell_open(const std::string& path) { shell_opened.push_back(path); }

TEST_F(RunControl, RunEndAndAbortCloseTheAlarmLog)
{
    // The look-ahead left an entry in the log; the end of the run (finished or aborted) closes it,
    // and CHECK RADIUS OFFSET OPEN hands it to the shell.
    const auto previous = plat_set_shell_open_handler(record_shell_open);
    for (const int32_t abort : {0, 1}) {
        shell_opened.clear();
        radius_offset_log_mode = abort ? 1 : 2;
        block_stop_mode = abort ? 3 : 0;
        script = Script{};
        add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, "G1 X60");
        nc_write_radius_offset_alarm(-5.0, 7, "G1 Y50\n");
        ASSERT_EQ(sim_start_run(1), 1);
        drive(abort ? 0 : -1);
        EXPECT_EQ(nc_alarm_log, nullptr) << abort;
        EXPECT_EQ(radius_offset_alarm, 0) << abort;
        EXPECT_EQ(read_text("alarm.txt"), "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(-5.000) OFFSET\n7:G1 Y50\n");
        EXPECT_EQ(shell_opened, abort ? std::vector<std::string>{} : std::vector<std::string>{"alarm.txt"});
    }
    plat_set_shell_open_handler(previous);
    radius_offset_log_mode = 0;
}

TEST_F(RunControl, AlarmAndAbortReturnToTheStartWithItsWorkOffsetsKeepTheStopAndCloseSubprogramFiles)
{
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort);
        script = Script{};
        rapid_cut_then_retract();
        program_position = AxisPosition{{20, 10, 8, 0, 0}};
        work_offsets[1] = AxisPosition{{10, 0, 0, 0, 0}};
        work_offset_index = 1;
        nc_reset_state();  // the run's start: G54 with X10
        program_started = 1;
        // What the program did before the end: a G10 rewrite of G54, G55 selected, a sub-program file open.
        work_offsets[1][0] = 99.0;
        work_offset_index = 2;
        active_work_offset[0] = 0.0;
        std::FILE* sub = std::fopen("sub.nc", "w+");
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(nc_push_subprogram_file(sub, "sub.nc"), NC_OK);
        rapid_check_mode = abort ? 0 : 1;
        block_stop_mode = abort ? 3 : 0;
        ASSERT_EQ(sim_start_run(1), 1);
        drive(abort ? 0 : -1);
        EXPECT_EQ(run_end_reason, abort ? RUN_END_ABORTED : RUN_END_ALARM);
        EXPECT_EQ(subprogram_depth, 0);
        // Back at the start, in G54 as it was then; the frames and the panel show the same.
        EXPECT_EQ(work_offsets[1][0], 10.0);
        EXPECT_EQ(work_offset_index, 1);
        EXPECT_EQ(active_work_offset[0], 10.0);
        EXPECT_EQ(program_position[1], 10.0);
        const WorkerSnapshot shown = sim_read_snapshot();
        for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(program_position[k], shown.program_position[k]) << k;
        for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(machine_position[k], shown.machine_position[k]) << k;
        EXPECT_EQ(machine_position[0], 30.0);
        // The stop is kept for the I key, in the offset then in force.
        if (!abort) { EXPECT_GT(saved_position_state.program_position[1], 10.0); }
        EXPECT_EQ(saved_position_state.work_offset[0], 0.0);
        script = Script{};
        block_stop_mode = 0;
        rapid_check_mode = 0;
        ASSERT_EQ(sim_start_run(1), 1);
        drive();
        EXPECT_EQ(program_position[1], 10.0);
        EXPECT_EQ(work_offset_index, 1);
        EXPECT_EQ(active_work_offset[0], 10.0);
        // A position changed after a stop (a jog) is where the next run starts.
        program_position[2] = 40.0;
        sim_update_current_position();
        ASSERT_EQ(sim_start_run(1), 1);
        drive();
        EXPECT_EQ(program_position[2], 40.0);
    }
}

TEST_F(RunControl, ReportCommandChecksTheProgramThenWritesTheReport)
{
    // 10 mm at 600 mm/min after a G10 that rewrites G54: the report has the feed path, the
    // table is as before and the report goes to the shell unless silent.
    std::ofstream("part.nc") << "G90G0X0Y0Z50.\nG10L2P1X5.\nG1X10.F600\nM30\n";
    work_offsets[1] = AxisPosition{{1, 2, 3, 0, 0}};
    work_offset_index = 1;
    ui_english = 1;
    EXPECT_EQ(sim_report_output(0), "verify.txt");
    const std::string report = read_text("verify.txt");
    EXPECT_NE(report.find("Length of Feed Path:     10\n"), std::string::npos) << report;
    EXPECT_EQ(work_offsets[1][0], 1.0);
    EXPECT_EQ(last_shown_reports, "verify.txt");
    EXPECT_TRUE(messages.captions.empty());
    // G code flags survive the end of the check for the report.
    EXPECT_EQ(g_codes_used[10], 1);
    EXPECT_EQ(g_codes_used[1], 1);
    // An NC error (the start code "%" never comes): its result message and no report.
    std::filesystem::remove("verify.txt");
    last_shown_reports.clear();
    end_of_record_char = '%';
    EXPECT_EQ(sim_report_output(1), "");
    end_of_record_char = ' ';
    EXPECT_FALSE(std::filesystem::exists("verify.txt"));
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.captions[0], "Alarm");
    EXPECT_EQ(messages.texts[0], "Start Code(%) is not Fonud !\n\nNC error 3\npart.nc");
    // A program that is not there is said, not passed over.
    std::filesystem::remove("part.nc");
    EXPECT_EQ(sim_report_output(1), "");
    EXPECT_EQ(messages.captions.size(), 2u);
}

TEST_F(RunControl, MissingStartCodeEndsWithResult103)
{
    end_of_record_char = '%';  // a program must reach its "%" line first
    program_started = 0;
    add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, "G1 X60");
    ASSERT_EQ(sim_start_run(2), 1);
    drive();
    EXPECT_EQ(run_result_code, 103);
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, 28), "Start Code(%) is not Fonud !");
}

TEST_F(RunControl, NcErrorShowsTheFaultyBlockInThePanelAndTheLog)
{
    // A feed of 0 on line 14 (N100) under CHECK F0: the panel's block line and the log both name
    // line 14, not line 13, the last block that moved.
    std::string program = "%\n";
    for (int n = 1; n <= 10; ++n) program += "N" + std::to_string(n) + "\n";
    program += "N80 G90 G1 X30 Y30 Z30 F500\nN90 X32\nN100 G1 X34 F0\nN110 X36 F500\nM30\n%\n";
    std::ofstream("part.nc") << program;
    check_f0 = 1;
    program_position = AxisPosition{{30, 30, 30, 0, 0}};
    sim_use_interpreter_source();
    for (const int32_t batch : {0, 1}) {
        SCOPED_TRACE(batch);
        messages = Messages{};
        std::filesystem::remove("zorvek.log");
        automation_run_mode = batch ? 5 : 0;
        ui_block_line = 0;
        ASSERT_EQ(sim_start_run(1), 1);
        drive();
        EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
        EXPECT_EQ(run_result_code, 102);
        // Under the message (or when it was logged) the block line named the faulty block.
        ASSERT_EQ(messages.block_lines.size() + batch, 1u);
        if (!batch) { EXPECT_EQ(messages.block_lines[0], 14); }
        if (!batch) { EXPECT_EQ(messages.block_texts[0], "N100 G1 X34 F0"); }
        if (batch) {
            const std::string log = read_text("zorvek.log");
            EXPECT_NE(log.find("part.nc(14) - Zero Feedrate!"), std::string::npos) << log;
        } else {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_NE(messages.texts[0].find("Zero Feedrate!"), std::string::npos) << messages.texts[0];
        }
    }
    check_f0 = 0;
}

TEST_F(RunControl, RunCommandDuringARunOnlyChangesTheMode)
{
    block_stop_mode = 3;
    add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, "G1 X60");
    skip_block_count = 5;
    ASSERT_EQ(sim_start_run(1), 1);
    while (sim_poll_run() != RUN_POLL_HELD) std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_EQ(sim_start_run(2), 0);
    EXPECT_EQ(run_mode, 2);
    EXPECT_NE(sim_read_status_display().title.find(" - Cutting : Skip:5"), std::string::npos);
    sim_resume_run();
    drive();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
}

TEST_F(RunControl, ResultModePollShowsTheBoundedPublishedLineAndSlowsTheTimer)
{
    std::string long_line(300, 'X');
    add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, (long_line).c_str());
    block_stop_mode = 3;
    ASSERT_EQ(sim_start_run(3), 1);
    EXPECT_EQ(run_timer_interval, 100);
    while (sim_poll_run() != RUN_POLL_HELD) std::this_thread::sleep_for(std::chrono::microseconds(200));
    sim_resume_run();
    drive();
    EXPECT_EQ(std::strlen(ui_block_text), static_cast<size_t>(PANEL_BLOCK_TEXT_MAX));
    EXPECT_EQ(ui_block_line, 1);
}

TEST_F(RunControl, ToolReportThatCannotBeOpenedIsToldOnceAndSkipped)
{
    { std::ofstream("blocker") << "x"; }
    report_folder = "blocker/sub";
    length_check_mode = 1;
    add_move(1, AxisPosition{{20, -10, 8, 0, 0}}, AxisPosition{{20, 50, 8, 0, 0}}, "G1 Y50 F1000");
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(last_shown_reports, "");
    EXPECT_EQ(measured_height, 0.0);
}

TEST_F(RunControl, LimitFileThatCannotBeOpenedIsToldOnceAndTheRunGoesOn)
{
    std::filesystem::create_directory("limitp.txt");  // a folder of that name: the file cannot be made
    tool_load_limits[1].kind = 11;
    tool_load_limits[1].limits[0] = 0.001f;
    add_move(1, AxisPosition{{20, 10, 8, 0, 0}}, AxisPosition{{20, 14, 8, 0, 0}}, "G1 Y14 F600");
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(limit_line_count, 0);
    EXPECT_EQ(last_shown_reports, "");
}

TEST_F(RunControl, ProgramThatCannotBeOpenedIsReportedNotPassedAsSuccess)
{
    script.open_result = SIM_ERR_NO_PROGRAM;
    add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, "G1 X60");
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, 27), "The NC data does not exist.");
    EXPECT_EQ(run_mode, 0);
}

TEST(PublishedBlock, KeepsAtMost255CharactersAndStripsOnlyTheLineEnd)
{
    sim_reset_state();
    const struct { std::string in; std::string out; } rows[] = {
        {"G1 X5\r\n", "G1 X5"},
        {"G1 X5\n", "G1 X5"},
        {"", ""},
        {"G1 X5 ", "G1 X5 "},
        {std::string(254, 'A') + "\r\n", std::string(254, 'A')},
        {std::string(400, 'B') + "\n", std::string(255, 'B')},
    };
    for (const auto& row : rows) {
        sim_publish_block_line(7, row.in.c_str(), 0);
        EXPECT_EQ(std::string(sim_read_published_block().text), row.out);
    }
}

int32_t pump_calls = 0;
int32_t inner_result = -1;
void nested_pump()
{
    ++pump_calls;
    inner_result = sim_pump_messages();
}

TEST(MessagePump, RunsThrottledAndIsNeverReentered)
{
    sim_reset_state();
    pump_calls = 0;
    inner_result = -1;
    message_pump = nested_pump;
    EXPECT_EQ(sim_pump_messages(), 1);
    EXPECT_EQ(pump_calls, 1);
    EXPECT_EQ(inner_result, 0);
    EXPECT_EQ(sim_pump_messages(), 0);  // within the interval
    EXPECT_EQ(pump_calls, 1);
    sim_reset_state();
}

}  // namespace

}  // namespace run_control_test
