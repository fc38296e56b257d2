// Small programs of every dialect traced with the arc record, the finished axis position, the
// active work offset, the cycle words and the tilted-plane matrix, against golden files whose
// values were worked out by hand from the program text.
#include "nc_frames_support.h"
#include "definitions/controller.h"
#include "run/axis_position.h"
#include "run/modal_state.h"

namespace frames_golden_test {

using namespace nctest;

namespace {

// Offsets the programs use: G54 at zero, G55 at X 100, H5 = 100 with wear -0.5.
void set_up_offsets()
{
    work_offsets[1] = AxisPosition{};
    work_offsets[2] = AxisPosition{{100.0, 0.0, 0.0, 0.0, 0.0}};
    length_offsets[5] = 100.0f;
    length_wear_offsets[5] = -0.5f;
    lathe_mode = 0;  // X as a radius (a reset keeps the mode of an earlier pass)
}

struct FramesCase {
    const char* controller;
    const char* program;
    const char* golden;
};

const FramesCase frames_cases[] = {
    {"default.ctl", "frames_default.nc", "frames_default.golden"},
    {"osp.ctl", "frames_osp.nc", "frames_osp.golden"},
    {"mazak.ctl", "frames_mazak.nc", "frames_mazak.golden"},
    {"siemens.ctl", "frames_siemens.nc", "frames_siemens.golden"},
    {"heidenhain.ctl", "frames_heidenhain.nc", "frames_heidenhain.golden"},
};

}  // namespace

TEST(NcFramesGolden, EveryDialectMatchesItsGoldenFile)
{
    for (const FramesCase& c : frames_cases) {
        SCOPED_TRACE(c.program);
        reset_everything();
        use_controller(c.controller);
        set_up_offsets();
        const std::string trace = trace_frames_program(data_path(c.program));
        EXPECT_EQ(trace, read_text(data_path(c.golden)));
    }
    reset_everything();
}

}  // namespace frames_golden_test
