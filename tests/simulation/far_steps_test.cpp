// Feed steps whose sweep lies wholly outside the work are not recorded (work_cut_trace.h): the run's
// answers stay what they are when every step is recorded. Programs drawn from a seed cut slots
// and arcs in a block, leave the work far (a feed or a rapid out along the plan, a helix of a small
// circle far below the block, some ending just short of where the cut can still reach the block),
// come back into it and rapid back along their own cuts, into fresh material and down their own
// helix holes; each is run with the far steps left out and with every step recorded, and the
// alarms (every rapid step into material, with its block and place, as interference2.txt lists
// them), removed volume, machining time, steps and final position must agree, while the record
// left out what it could.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "run_control_host.h"
#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "nc/machining_time.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/interference_log.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_trace.h"

namespace far_steps_test {

using namespace worktest;

namespace {

// The block (program coordinates = machine coordinates: the work offsets are cleared).
constexpr double kBox[6] = {0.0, 0.0, -10.0, 60.0, 40.0, 0.0};

struct Answers {
    int32_t reason = 0;
    int64_t steps = 0;
    double volume = 0.0;
    double cutting = 0.0;
    double rapid = 0.0;
    AxisPosition end{};
    std::string alarms;  // interference2.txt: each alarm step's block and place
    int64_t sweeps = 0;
};

// A program of slots, arcs and far trips drawn from the seed.
std::string draw_program(uint64_t seed)
{
    std::mt19937_64 random(seed);
    auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0));
    };
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
    std::ostringstream p;
    p.setf(std::ios::fixed);
    p.precision(3);
    p << "%\nO4000\nG90 G17 G21 G40 G49 G80\nG0 X-10. Y20. Z5.\n";
    for (int k = 0; k < 4; ++k) {
        // How far past the block a trip goes across the plan, and how deep a helix goes: from short
        // of where the cut stops reaching the block (some ten metres up the tool's axis) to past it.
        const double far = uniform(200.0, 3000.0);
        const double deep = uniform(9900.0, 11000.0);
        const double x = uniform(10.0, 50.0), y = uniform(8.0, 32.0), depth = uniform(1.0, 4.0);
        switch (pick(4)) {
        case 0: {
            // A slot, fed out far along X and back at a new Y, then rapids back along the way in,
            // out of the block along it and back, and across fresh material.
            const double y2 = std::fmin(35.0, y + uniform(6.0, 10.0));
            p << "G0 X" << x << " Y" << y << " Z5.\nG1 Z" << -depth << " F300\nG1 X" << x + 5.0 << "\n";
            const bool plus = pick(2) != 0;
            p << "G1 X" << (plus ? far : -far) << "\nG1 Y" << y2 << "\nG1 X" << x << " Y" << y2 << "\n";
            p << "G0 X" << x + 4.0 << "\nG0 X" << x << "\nG0 X" << (plus ? 70.0 : -10.0) << "\nG0 X" << x << "\n";
            p << "G0 X" << x + 2.0 << " Y" << (y + y2) / 2.0 << "\nG0 Z5.\n";
            break;
        }
        case 1: {
            // A helix about a small circle far below the block, out sideways and up beside the
            // block, rapids down its hole and across it.
            const double r = uniform(0.2, 2.0);
            p << "G0 X" << x << " Y" << y << " Z5.\nG1 Z-1. F300\n";
            p << (pick(2) ? "G3" : "G2") << " X" << x << " Y" << y  << " Z" << -deep << " I" << r << "\n";
            p << "G0 X-20.\nG0 Z5.\nG0 X" << x + r << " Y" << y << "\nG0 Z" << -depth << "\nG0 Y"
              << y + 2.0 * r << "\nG0 Z5.\n";
            break;
        }
        case 2: {
            // A rapid far out and back down beside the block, then a feed in and rapids along the cut.
            p << "G0 Z5.\nG0 Y" << (pick(2) ? far : -far) << "\nG0 X-10. Y" << y << "\nG0 Z" << -depth
              << "\nG1 X" << x << " F300\nG0 X" << x - 8.0 << "\nG0 X" << x - 3.0 << " Y" << y + 1.5
              << "\nG0 Z5.\n";
            break;
        }
        default: {
            // An arc in the block, a feed far out across the plan from its end and back onto it,
            // and a rapid back along the arc.
            const double r = uniform(3.0, 8.0);
            p << "G0 X" << x - r << " Y" << y << " Z5.\nG1 Z" << -depth << " F300\n";
            p << "G2 X" << x + r << " Y" << y << " I" << r << "\n";
            p << "G1 X" << x + r + far << " Y" << y - far << "\nG1 X" << x + r << " Y" << y << "\n";
            p << "G0 X" << x << " Y" << y + r << "\nG0 Z5.\n";
            break;
        }
        }
    }
    p << "G0 Z5.\nM30\n%\n";
    return p.str();
}

class FarSteps : public runtest::RunFixture {
protected:
    Answers run(const std::string& text, bool record_far)
    {
        reset_all();
        ui_english = 1;
        program_started = 1;
        ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl");
        for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
            for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
        set_tool(FLAT, 6.0, 0.0, 20.0);
        // Every rapid step into material is listed in interference2.txt, with its place; the run
        // goes on past it (nothing here holds it).
        rapid_check_mode = 2;
        interference_pause_enabled = 1;
        { std::ofstream("interference2.txt") << ""; }
        make_stock(kBox[0], kBox[1], kBox[2], kBox[3], kBox[4], kBox[5], 0.5);
        work_pitch = 0.5;
        move_pitch_length = 5.0;
        skip_view_count = 1000000;
        trace_records_far_steps = record_far;
        std::ofstream("part.nc", std::ios::binary) << text;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", "part.nc");
        sim_use_interpreter_source();
        program_position = AxisPosition{{-10.0, 20.0, 15.0, 0, 0}};
        sim_update_current_position();
        const double before = z_grid_volume();
        run_mode = 3;
        run_with_host();
        report_close_interference_log(nullptr);
        Answers a;
        a.reason = run_end_reason;
        a.steps = run_step_count;
        a.volume = before - z_grid_volume();
        a.cutting = cutting_time;
        a.rapid = rapid_time;
        a.end = program_position;
        a.alarms = runtest::read_text("interference2.txt");
        a.sweeps = work_cut_trace_count();
        return a;
    }
};

}  // namespace

TEST_F(FarSteps, LeavingFarStepsOutOfTheRecordChangesNoAnswer)
{
    int64_t alarms = 0, sweeps_left_out = 0, sweeps_recorded = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const std::string text = draw_program(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + text);
        const Answers all = run(text, true);
        const Answers left_out = run(text, false);
        EXPECT_EQ(all.reason, RUN_END_FINISHED);
        EXPECT_EQ(left_out.reason, all.reason);
        EXPECT_EQ(left_out.steps, all.steps);
        EXPECT_EQ(left_out.volume, all.volume);
        EXPECT_GT(all.volume, 0.0);
        EXPECT_EQ(left_out.cutting, all.cutting);
        EXPECT_EQ(left_out.rapid, all.rapid);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(left_out.end[k], all.end[k]) << "axis " << k;
        EXPECT_EQ(left_out.alarms, all.alarms);
        alarms += static_cast<int64_t>(std::count(all.alarms.begin(), all.alarms.end(), ':'));
        sweeps_left_out += left_out.sweeps;
        sweeps_recorded += all.sweeps;
    }
    // The programs do meet material at rapid, and their far steps were left out.
    EXPECT_GT(alarms, 0);
    EXPECT_LT(sweeps_left_out, sweeps_recorded);
}

}  // namespace far_steps_test
