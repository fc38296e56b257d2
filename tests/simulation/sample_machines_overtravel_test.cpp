// Whole programs on the sample 5-axis machines with the sample controller read first, as the command
// line `hanuc.ctl head_5axis.mtl` reads them: a rapid that turns a rotary axis just within its
// stroke runs to the end, one that turns it just beyond stops with overtravel of that axis at that
// block. hanuc.ctl calls the first rotary axis A and the second C, whatever the machine names them:
// on the head (C +-360, B +-110) the word C turns the tilt B, on the mixed machine (B -30..110, C)
// the word A turns B, on the trunnion (A -120..30, C) the words are the axes' own.
#include <string>
#include <unistd.h>
#include <cstdio>
#include <fstream>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"

namespace sample_machines_overtravel_test {

using namespace worktest;

namespace {

class SampleMachinesOvertravel : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override
    {
        reset_all();
        tool_free_tables();
    }
};

}  // namespace

TEST_F(SampleMachinesOvertravel, RotaryStrokesStopTheRunWhereTheMachineFileSays)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    struct Case {
        const char* machine;
        const char* word;  // the rotary word of the block, in hanuc.ctl's letters
        int32_t axis;      // the machine axis beyond its stroke (3 first rotary, 4 second), -1 none
        double limit;      // that axis's stroke end
    } cases[] = {
        {"table_5axis.mtl", "A29.", -1, 0.0},   {"table_5axis.mtl", "A31.", 3, 30.0},
        {"table_5axis.mtl", "A-121.", 3, -120.0}, {"head_5axis.mtl", "C109.", -1, 0.0},
        {"head_5axis.mtl", "C111.", 4, 110.0},  {"head_5axis.mtl", "C-111.", 4, -110.0},
        {"head_5axis.mtl", "A200.", -1, 0.0},   {"mix_5axis.mtl", "A-29.", -1, 0.0},
        {"mix_5axis.mtl", "A-31.", 3, -30.0},   {"mix_5axis.mtl", "A111.", 3, 110.0},
    };
    const std::string nc = ::testing::TempDir() + std::to_string(getpid()) + "_rotary_stroke.nc";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.machine << " G0 " << c.word);
        reset_all();
        ctl_read_controller_file_at(dir + "/hanuc.ctl");
        machine_file_path = dir + "/" + c.machine;
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1);
        tool_table_path = dir + "/atc.ttl";
        ttl_read_tool_table();
        make_stock(-25, -25, -300, 25, 25, -280, 1.0);
        work_pitch = 1.0;
        move_pitch_length = 1.0;
        {
            std::ofstream out(nc);
            out << "%\nG90 G0 X0. Y0. Z50.\nG0 " << c.word << "\nG0 X10.\nM30\n%\n";
        }
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        program_position = AxisPosition{{0, 0, 150, 0, 0}};
        sim_update_current_position();
        run_mode = 3;
        run_with_host();
        if (c.axis < 0) {
            EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
            EXPECT_EQ(overtravel_axis, -1);
            continue;
        }
        EXPECT_EQ(run_end_reason, RUN_END_OVERTRAVEL);
        EXPECT_EQ(overtravel_axis, c.axis);
        EXPECT_EQ(nc_line_number, 3);
        // Stopped at the first step past the stroke's end, before the programmed angle.
        const double reached = machine_position[c.axis];
        if (c.limit > 0) {
            EXPECT_GT(reached, c.limit);
            EXPECT_LT(reached, c.limit + 1.0);
        } else {
            EXPECT_LT(reached, c.limit);
            EXPECT_GT(reached, c.limit - 1.0);
        }
    }
    std::remove(nc.c_str());
}

}  // namespace sample_machines_overtravel_test
