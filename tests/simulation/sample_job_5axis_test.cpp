// The 5-axis sample job (samples/unattended/job_5axis.nc) up to its first slot, run through the
// interpreter on the A/C trunnion machine (table_5axis.mtl) and on the 3-axis machine (oguma.mtl).
// With A = C = 0 both must cut the same: the 50 x 50 facing 1 mm deep plus a 10 mm slot 3 mm deep
// across the block. The trunnion's tool changer loads the tool held ready at M6 (ATC TYPE WAIT2),
// so the program must have called its end mill before the change.
#include <string>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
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

namespace sample_job_5axis_test {

using namespace worktest;

namespace {

class SampleJob5Axis : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override
    {
        reset_all();
        tool_free_tables();
    }
};

// The sample program cut after the block that starts with `last`, ended with M30.
std::string program_through(const std::string& path, const std::string& last)
{
    std::ifstream in(path);
    std::string line, out;
    while (std::getline(in, line)) {
        out += line + "\n";
        if (line.rfind(last, 0) == 0) break;
    }
    return out + "N999 M30\n%\n";
}

TEST_F(SampleJob5Axis, FirstSlotCutsAlikeOnTheTableAndTheThreeAxisMachine)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    const std::string text = program_through(dir + "/unattended/job_5axis.nc", "N210");
    ASSERT_NE(text.find("N200"), std::string::npos);
    const std::string nc = ::testing::TempDir() + std::to_string(getpid()) + "_" + "job_5axis_first_slot.nc";
    {
        std::ofstream out(nc);
        out << text;
    }
    // Facing Z20 -> Z19 over the whole 50 x 50 top, then the D10 slot Z19 -> Z16 through the
    // 50 mm block (its ends lie outside the stock).
    const double expected = 50.0 * 50.0 * 1.0 + 50.0 * 10.0 * 3.0;
    const double pitch = 0.5;
    double removed[2] = {0.0, 0.0};
    // On each machine the block stands where G54 of its controller puts the work's origin (machine
    // Z0 is each machine's home, far above its table: the program's G53 Z0 after the tool change
    // is a retract on both).
    struct Setup {
        const char* machine;
        const char* controller;
        double origin[3];  // G54 of the controller
    };
    const Setup setups[2] = {{"oguma.mtl", "unattended/mill3_vice.ctl", {-50, -30, -200}},
                             {"table_5axis.mtl", "unattended/mill3.ctl", {0, 0, -300}}};
    for (int m = 0; m < 2; ++m) {
        const Setup& setup = setups[m];
        SCOPED_TRACE(setup.machine);
        reset_all();
        machine_file_path = dir + "/" + setup.machine;
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1);
        ctl_read_controller_file_at(dir + "/" + setup.controller);
        tool_table_path = dir + "/unattended/mill3.ttl";
        ttl_read_tool_table();
        const double* o = setup.origin;
        make_stock(o[0] - 25, o[1] - 25, o[2], o[0] + 25, o[1] + 25, o[2] + 20, pitch);
        work_pitch = pitch;
        move_pitch_length = pitch;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        program_position = AxisPosition{{0, 0, 150, 0, 0}};
        sim_update_current_position();
        const double before = z_grid_volume();
        run_mode = 3;
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(current_tool_number, 2);  // the D10 end mill did the cutting
        removed[m] = before - z_grid_volume();
        // The grid may err by half a pitch along the slot's two sides and the block's outline.
        EXPECT_NEAR(removed[m], expected, (2 * 50.0 * 3.0 + 4 * 50.0 * 1.0) * pitch * 0.5);
    }
    EXPECT_NEAR(removed[1], removed[0], 1.0);
    std::remove(nc.c_str());
}

}  // namespace

}  // namespace sample_job_5axis_test
