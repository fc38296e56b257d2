// Whole programs of each dialect traced block by block against golden files whose values were
// worked out by hand from the program text.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "run/axis_position.h"
#include "run/modal_state.h"

namespace nc_golden_test {

using namespace nctest;

namespace {

struct GoldenCase {
    const char* controller;
    const char* program;
    const char* golden;
};

const GoldenCase golden_cases[] = {
    {"default.ctl", "default.nc", "default.golden"},
    {"osp.ctl", "osp.nc", "osp.golden"},
    {"mazak.ctl", "mazak.nc", "mazak.golden"},
    {"siemens.ctl", "siemens.nc", "siemens.golden"},
    {"heidenhain.ctl", "heidenhain.nc", "heidenhain.golden"},
};

// Tool 1 in the spindle; a DIRECT changer whose tool-change position is Z 400 reached Z first, then
// X and Y.
void set_up_tool_changer()
{
    current_tool_number = 1;
    atc_type = ATC_DIRECT;
    tool_change_position_set = 1;
    tool_change_position = AxisPosition{{0.0, 0.0, 400.0, 0.0, 0.0}};
    ASSERT_EQ(mtl_build_tool_change_route("Z-XY"), 1);
}

}  // namespace

TEST(NcGoldenTrace, EveryDialectMatchesItsGoldenFile)
{
    for (const GoldenCase& c : golden_cases) {
        SCOPED_TRACE(c.program);
        reset_everything();
        use_controller(c.controller);
        set_up_tool_changer();
        const std::string trace = trace_program(data_path(c.program));
        EXPECT_EQ(trace, read_text(data_path(c.golden)));
    }
    reset_everything();
}

TEST(NcGoldenTrace, G10L2WroteTheWorkOffsetOfTheDefaultProgram)
{
    reset_everything();
    use_controller("default.ctl");
    set_up_tool_changer();
    trace_program(data_path("default.nc"));
    EXPECT_EQ(work_offsets[1][0], -100.0);
    EXPECT_EQ(active_work_offset[0], -100.0);
    EXPECT_EQ(reference_point_index, 2);  // G30 P3
    EXPECT_EQ(block_tool_number, 2);
    EXPECT_EQ(spindle_speed_word, 1200);
    reset_everything();
}

}  // namespace nc_golden_test
