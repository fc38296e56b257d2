// The sample NC programs of every dialect run through the fetch and the parser with their sample
// controller to their program end; their last block stands where the program text puts it.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "nc_test_support.h"
#include "move_trace.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/move_state.h"

namespace nc_samples_test {

using namespace nctest;

TEST(NcSamples, EverySampleRunsToItsEnd)
{
    struct SampleCase {
        const char* controller;
        const char* program;
        double x, y, z;
        int32_t last_m;
    } cases[] = {
        {"hanuc.ctl", "face_default.nc", -10.0, 58.5, 10.0, -1},   // the "%" line after M30
        {"osp.ctl", "face_osp.min", 130.0, 10.0, 10.0, 2},
        {"mazak.ctl", "turn_mazak.nc", 40.0, 0.0, 2.0, 30},          // X 80 on the diameter
        {"siemens.ctl", "pocket_siemens.mpf", 20.0, 20.0, 50.0, 30},
        {"heidenhain.ctl", "contour_heidenhain.h", -10.0, -10.0, 50.0, -1},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.program);
        reset_everything();
        ctl_read_controller_file_at(dir + "/" + c.controller);
        const std::string trace = trace_program(dir + "/" + c.program);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(program_state, 2);
        EXPECT_EQ(move_end[0], c.x);
        EXPECT_EQ(move_end[1], c.y);
        EXPECT_EQ(move_end[2], c.z);
        const size_t end = trace.find_last_of('\n', trace.size() - 2);
        const std::string last_line = trace.substr(end == std::string::npos ? 0 : end + 1);
        EXPECT_NE(last_line.find(" M" + std::to_string(c.last_m) + " "), std::string::npos) << last_line;
        EXPECT_GT(nc_line_number, 8);
    }
    reset_everything();
}

// The tool-change route of each sample 5-axis machine, read after hanuc.ctl as the command line
// reads them (its words call the rotary axes A and C, whatever the machine names them): from a
// point with both rotary axes turned, Z goes up to the change position first, then the rotary axes
// the route names go home (the head's C and B, the mixed machine's B alone, the trunnion's A and
// C), then X and Y. The head's and the mixed machine's position is machine (0, 0, -100, 0, 0),
// program X50 Y30 Z100 under G54; the trunnion's stands at machine Y200.
TEST(NcSamples, ToolChangeRouteOfTheSample5AxisMachinesAfterTheSampleController)
{
    struct RouteCase {
        const char* machine;
        const char* rotary_and_xy;  // the trace of the route's second and third steps
    } cases[] = {
        {"head_5axis.mtl", "3 G0 30.0000,20.0000,100.0000 > 30.0000,20.0000,100.0000 AB 0.0000,0.0000\n"
                           "3 G0 30.0000,20.0000,100.0000 > 50.0000,30.0000,100.0000\n"},
        {"mix_5axis.mtl", "3 G0 30.0000,20.0000,100.0000 > 30.0000,20.0000,100.0000 AB 0.0000,30.0000\n"
                          "3 G0 30.0000,20.0000,100.0000 > 50.0000,30.0000,100.0000 AB 0.0000,30.0000\n"},
        {"table_5axis.mtl", "3 G0 30.0000,20.0000,100.0000 > 30.0000,20.0000,100.0000 AB 0.0000,0.0000\n"
                            "3 G0 30.0000,20.0000,100.0000 > 50.0000,230.0000,100.0000\n"},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    const std::string program = ::testing::TempDir() + std::to_string(getpid()) + "_route.nc";
    {
        std::ofstream out(program);
        out << "%\nG90 G54 G0 X30. Y20. Z10. A20. C30.\nT1 M6\nM30\n%\n";
    }
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.machine);
        reset_everything();
        ctl_read_controller_file_at(dir + "/hanuc.ctl");
        machine_file_path = dir + "/" + c.machine;
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1);
        // The trunnion's changer (WAIT2) brings in the standby tool at M6: one must be waiting.
        standby_tool_number = 5;
        EXPECT_EQ(trace_program_moves(program),
                  std::string("2 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,10.0000 AB 20.0000,30.0000\n"
                              "3 G0 30.0000,20.0000,10.0000 > 30.0000,20.0000,100.0000 AB 20.0000,30.0000\n") +
                      c.rotary_and_xy);
    }
    std::remove(program.c_str());
    reset_everything();
}

}  // namespace nc_samples_test
