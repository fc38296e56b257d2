// The interpreter's modes over a run, on the A/C trunnion sample machine with the default dialect.
// While the run goes, the status bar's mode text follows cylindrical (G7.1) and polar (G12.1)
// interpolation and their cancels. Where a stopped run leaves the machine, whatever mode the stop
// came in: after an Escape held in the mode, or an alarm raised in it, the machine is back at the
// run's start, every mode of the run is off, the report of the program reads what it read before
// the run, and the next run of the program ends where a run from the start ends. The modes: the
// reference returns G28 and G30 (their second leg runs in machine coordinates), a tilted plane
// turned to with G53.1, cylindrical interpolation (G7.1) and polar interpolation (G12.1).
#include <cmath>
#include <string>

#include "run_control_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/frame_state.h"
#include "nc/machining_time.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/position_swap.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "run/status_display.h"
#include "simulation/verify_report.h"

namespace run_modes_test {

using namespace runtest;

namespace {

struct ModeCase {
    const char* name;
    const char* program;  // line 1 is "%"; the stop comes before the line stop_line
    int32_t stop_line;
    const char* alarm_line;  // replaces line stop_line for the alarm: a zero feed
};

// Each program switches its mode on in the first lines and off again before M30.
const ModeCase kCases[] = {
    {"G28", "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG91 G28 X0 Y0\nG90 G00 X30.\nG00 Z50.\nM30\n%\n", 4,
     "G90 G01 X30. F0"},
    {"G30", "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG91 G30 X0 Y0\nG90 G00 X30.\nG00 Z50.\nM30\n%\n", 4,
     "G90 G01 X30. F0"},
    {"G53.1",
     "%\nG90 G54 G00 X0 Y0 Z100. A0 C0\nG68.2 X0 Y0 Z0 I0 J30. K0\nG53.1\nG00 X10. Y0 Z5.\nG01 X20. F200\nG69\n"
     "M30\n%\n",
     6, "G01 X20. F0"},
    {"G7.1", "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG19\nG07.1 C20.\nG01 Y10. F200\nG01 Y20.\nG07.1 C0\nG00 Z60.\nM30\n%\n", 6,
     "G01 Y20. F0"},
    {"G12.1", "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG12.1\nG01 X0 Y20. F100\nG01 X-20. Y0\nG13.1\nG00 Z60.\nM30\n%\n", 5,
     "G01 X-20. Y0 F0"},
};

std::string with_line(const char* program, int32_t line, const char* text)
{
    std::string out;
    int32_t n = 1;
    for (const char* p = program; *p != 0; ++p) {
        if (n == line) {
            out += text;
            while (*p != '\n') ++p;
        }
        out += *p;
        if (*p == '\n') ++n;
    }
    return out;
}

class RunModes : public RunFixture {
protected:
    AxisPosition start{{20, 0, 50, 0, 0}};
    void SetUp() override
    {
        RunFixture::SetUp();
        const std::string dir = ZORVEK_SAMPLES_DIR;
        machine_file_path = dir + "/table_5axis.mtl";
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_axis_count, 5);
        ctl_read_controller_file_at(dir + "/hanuc.ctl");
        for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
            for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
        nc_reset_state();
        sim_use_interpreter_source();
        check_f0 = 1;
        move_pitch_length = 1.0;
    }
    void place_at_start()
    {
        program_position = start;
        sim_update_current_position();
    }
    // Runs the selected program to its end; holds are resumed until the one before stop_line,
    // which is given Escape (stop_line 0: none is).
    // The texts status part 6 showed at the polls, each once in the order shown.
    std::vector<std::string> mode_texts;
    // The same for part 5, the work offset.
    std::vector<std::string> offset_texts;
    void run(int32_t stop_line, int32_t mode = 3)
    {
        block_stop_mode = stop_line > 0 ? 3 : 0;
        mode_texts.clear();
        offset_texts.clear();
        ASSERT_EQ(sim_start_run(mode), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const int32_t s = sim_poll_run();
            const StatusDisplay shown = sim_read_status_display();
            const std::string& text = shown.parts[6];
            if (s != RUN_POLL_ENDED && (mode_texts.empty() || mode_texts.back() != text)) mode_texts.push_back(text);
            const std::string& offset = shown.parts[5];
            if (s != RUN_POLL_ENDED && (offset_texts.empty() || offset_texts.back() != offset))
                offset_texts.push_back(offset);
            if (s == RUN_POLL_ENDED || s == RUN_POLL_IDLE) break;
            if (s == RUN_POLL_HELD) {
                if (ui_block_line >= stop_line) sim_abort_run();
                else sim_resume_run();
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "run did not end";
                abort_requested.store(1);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        block_stop_mode = 0;
    }
    void select(const std::string& text)
    {
        std::ofstream("part.nc", std::ios::binary) << text;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "part.nc");
    }
};

TEST_F(RunModes, StatusBarModeTextFollowsCylindricalAndPolarInterpolationDuringTheRun)
{
    struct Case {
        const char* mode;
        const char* text;
    };
    for (const Case& c : {Case{"G7.1", "Cylindrical(C-Z)"}, Case{"G12.1", "Polar Coordinate"}}) {
        SCOPED_TRACE(c.mode);
        for (const ModeCase& m : kCases)
            if (std::string(m.name) == c.mode) select(m.program);
        place_at_start();
        run(0, 1);  // real cut: the worker waits for every step's redraw, so each poll sees its step
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(mode_texts, (std::vector<std::string>{"Normal", c.text, "Normal"}));
        EXPECT_EQ(sim_read_status_display().parts[6], "Normal");
    }
}

TEST_F(RunModes, StatusBarWorkOffsetFollowsTheProgramsOffsetsDuringTheRun)
{
    select("%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG55 G00 X30.\nG00 X31.\nG54 G00 X20.\nG00 Z50.\nM30\n%\n");
    place_at_start();
    run(0, 1);
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(offset_texts, (std::vector<std::string>{"Workpiece(G54)", "Workpiece(G55)", "Workpiece(G54)"}));
}

TEST_F(RunModes, StopInAnyModeLeavesTheMachineAtTheStartAndTheNextRunAndReportClean)
{
    for (const ModeCase& c : kCases) {
        for (const bool alarm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (alarm ? " alarm" : " Escape"));
            const std::string clean = c.program;
            select(clean);
            // The reference: the report from the start and where a whole run from the start ends.
            place_at_start();
            const AxisPosition start_machine = machine_position;
            ASSERT_EQ(report_run_program_check(), 1);
            const double rapid = g0_path_length, feed = feed_path_length;
            messages = Messages{};
            run(0);
            ASSERT_EQ(run_end_reason, RUN_END_FINISHED);
            const AxisPosition end_machine = machine_position;
            place_at_start();

            // The stop.
            select(alarm ? with_line(c.program, c.stop_line, c.alarm_line) : clean);
            run(alarm ? 0 : c.stop_line);
            EXPECT_EQ(run_end_reason, alarm ? RUN_END_NC_ERROR : RUN_END_ABORTED);
            if (alarm) {
                EXPECT_EQ(messages.captions.size(), 1u);
            }
            for (int32_t k = 0; k < 5; ++k) {
                EXPECT_NEAR(program_position[k], start[k], 1e-9) << k;
                EXPECT_NEAR(machine_position[k], start_machine[k], 1e-9) << k;
            }
            EXPECT_EQ(block_command, 0);
            EXPECT_EQ(machine_coordinate_move, 0);
            EXPECT_EQ(machine_axis_interpolation, 0);
            EXPECT_EQ(tilted_plane_state, 0);
            EXPECT_EQ(tilted_plane_active, 0);
            EXPECT_EQ(cylindrical_interpolation, 0);
            EXPECT_EQ(osp_coordinate_mode, 0);
            // What was stopped is kept for the view's I key.
            EXPECT_GT(std::fabs(saved_position_state.program_position[0] - start[0]) +
                          std::fabs(saved_position_state.program_position[1] - start[1]) +
                          std::fabs(saved_position_state.program_position[2] - start[2]),
                      1.0);

            // The report and the next run read the program from the start.
            select(clean);
            ASSERT_EQ(report_run_program_check(), 1);
            EXPECT_NEAR(g0_path_length, rapid, 1e-6);
            EXPECT_NEAR(feed_path_length, feed, 1e-6);
            run(0);
            EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
            for (int32_t k = 0; k < 5; ++k) EXPECT_NEAR(machine_position[k], end_machine[k], 1e-9) << k;
            place_at_start();
        }
    }
}

}  // namespace

}  // namespace run_modes_test
