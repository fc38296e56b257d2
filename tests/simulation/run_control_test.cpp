// Runs driven from the main window's side against the real worker: start, poll, hold and resume,
// abort, the end with its result code and message (or the automation log in batch), and the
// report files of the run compared whole.
#include "run_control_host.h"

#include <regex>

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

TEST_F(RunControl, AlarmPolicyEndsTheRunWithItsMessageAndReturnsToTheStart)
{
    rapid_check_mode = 1;
    rapid_cut_then_retract();
    program_position = AxisPosition{{20, 10, 8, 0, 0}};
    ASSERT_EQ(sim_start_run(1), 1);
    drive();
    EXPECT_EQ(run_end_reason, RUN_END_ALARM);
    EXPECT_EQ(run_result_code, RESULT_TOOL_DAMAGED);
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.captions[0], "The tool was dameged. (G00 interference)");
    EXPECT_EQ(messages.texts[0], "part.nc");
    EXPECT_EQ(program_position[1], 10.0);
    EXPECT_EQ(run_mode, 0);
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

TEST_F(RunControl, PausePolicyHoldsWritesTheInterferenceEntryAndResumes)
{
    rapid_check_mode = 2;
    interference_pause_enabled = 1;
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
    EXPECT_EQ(last_shown_reports, "interference.txt");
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

TEST_F(RunControl, MissingStartCodeEndsWithResult103)
{
    program_started = 0;
    add_move(1, AxisPosition{{50, 50, 30, 0, 0}}, AxisPosition{{60, 50, 30, 0, 0}}, "G1 X60");
    ASSERT_EQ(sim_start_run(2), 1);
    drive();
    EXPECT_EQ(run_result_code, 103);
    ASSERT_EQ(messages.captions.size(), 1u);
    EXPECT_EQ(messages.captions[0], "Start Code(%) is not Fonud !");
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
    EXPECT_EQ(messages.captions[0], "The NC data does not exist.");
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
    message_pump = nested_pump;
    EXPECT_EQ(sim_pump_messages(), 1);
    EXPECT_EQ(pump_calls, 1);
    EXPECT_EQ(inner_result, 0);
    EXPECT_EQ(sim_pump_messages(), 0);  // within the interval
    EXPECT_EQ(pump_calls, 1);
    sim_reset_state();
}

}  // namespace
