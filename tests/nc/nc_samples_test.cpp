// The sample NC programs of every dialect run through the fetch and the parser with their sample
// controller to their program end; their last block stands where the program text puts it.
#include "nc_test_support.h"
#include "definitions/controller.h"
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

}  // namespace nc_samples_test
