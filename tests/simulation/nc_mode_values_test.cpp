// Whole NC programs whose interpreter values switch on the worker's tool-axis interpolation: tool
// centre point control TYPE2 (G43.5) with vector interpolation on the A/C trunnion sample machine.
// Expected angles come from the trunnion's geometry worked out here: a tool vector (0, t, 1)
// points the tool along the table's A tilt of -atan(t) with C at 0.
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "machine/kinematics.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/worker_state.h"

namespace nc_mode_values_test {

using namespace worktest;

namespace {

constexpr double kDeg = kPi / 180.0;

class NcModeValues : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

struct StepSeen {
    AxisPosition program;
    double tip[3];
    double axis[3];
};
std::vector<StepSeen> steps_seen;
void keep_step()
{
    const WorkerSnapshot s = sim_read_snapshot();
    steps_seen.push_back({s.program_position, {s.tool_tip[0], s.tool_tip[1], s.tool_tip[2]},
                          {current_tool_axis[0], current_tool_axis[1], current_tool_axis[2]}});
}

std::string write_program(const char* name, const char* text)
{
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f) {
        std::fputs(text, f);
        std::fclose(f);
    }
    return path;
}

// G43.5 with TCL VECTOR INTERPOLATION: the line from X0 to X10 turns the tool from (0, 0, 1) to
// (0, 1, 1) over its steps. At every step the tool vector is (0, X / 10, 1), so the table's A is
// -atan(X / 10) while the tip stays on the programmed line. Without vector interpolation the same
// program steps A straight to its end value instead (the change is not handed to the frame).
TEST_F(NcModeValues, TypeTwoVectorInterpolationTurnsTheToolOverTheLine)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    const std::string nc = write_program("tcp2_vector.nc",
                                         "%\nG90 G54 G00 X0 Y0 Z50. A0 C0\n"
                                         "G43.5 H1 G01 X0 Y0 Z0 I0 J0 K1. F500\n"
                                         "G01 X10. I0 J1. K1.\nM30\n%\n");
    for (int vector = 1; vector >= 0; --vector) {
        SCOPED_TRACE(vector ? "vector interpolation" : "no vector interpolation");
        reset_all();
        machine_file_path = dir + "/table_5axis.mtl";
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1);
        ASSERT_EQ(rotary_type, ROTARY_TABLE);
        ctl_read_controller_file_at(dir + "/hanuc.ctl");
        tcl_vector_interpolation = vector;
        for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
            for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
        length_offsets[1] = 0.0;  // the tool in the spindle has no length: H1 must agree
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        program_position = AxisPosition{{0, 0, 100, 0, 0}};
        sim_update_current_position();
        steps_seen.clear();
        HostPlan plan;
        plan.on_redraw = keep_step;
        run_mode = 1;
        run_with_host(plan);
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        // The run ends with the tip on X10 and the tool along (0, 1, 1) / sqrt 2 (A -45, C 0).
        EXPECT_NEAR(tool_tip_work_position[0], 10.0, 1e-9);
        EXPECT_NEAR(tool_tip_work_position[1], 0.0, 1e-9);
        EXPECT_NEAR(tool_tip_work_position[2], 0.0, 1e-9);
        EXPECT_NEAR(current_tool_axis[1], std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(current_tool_axis[2], std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(program_position[3], -45.0, 1e-9);
        EXPECT_NEAR(std::remainder(program_position[4], 360.0), 0.0, 1e-9);
        int32_t on_line = 0, off_curve = 0;
        for (const StepSeen& s : steps_seen) {
            const double x = s.program[0];
            if (!(x > 1e-9)) continue;  // the moves before the turning line
            ++on_line;
            EXPECT_NEAR(s.tip[1], 0.0, 1e-9) << x;
            EXPECT_NEAR(s.tip[2], 0.0, 1e-9) << x;
            EXPECT_NEAR(std::remainder(s.program[4], 360.0), 0.0, 1e-9) << x;
            const double want = -std::atan(x / 10.0) / kDeg;
            if (vector) {
                EXPECT_NEAR(s.program[3], want, 1e-9) << x;
            } else if (std::fabs(s.program[3] - want) > 1e-6) {
                ++off_curve;
            }
        }
        EXPECT_GE(on_line, 10);
        // Stepped straight from A0 to A-45, the angle leaves the vector's curve between the ends.
        if (!vector) { EXPECT_GT(off_curve, 0); }
    }
    std::remove(nc.c_str());
}

}  // namespace

}  // namespace nc_mode_values_test
