// The needed-length search against a head box and a block: the gauge length grows in 0.1 mm steps
// until the head stands clear of the block's top, and stops at the 499 mm bound.
#include <cmath>

#include "../machine/intf_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "machine/interference_checks.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/tool_length_search.h"

namespace tool_length_search_test {

namespace {

class ToolLengthSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        intftest::reset_all();
        sim_reset_tool_measurements();
        output_length_check_mode = 1;
        holder_check_mode = 1;
        pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
        // A 10 x 10 head box whose bottom lies at the machine position (the spindle gauge point).
        intftest::set_box_part(head_mesh, {-5, -5, 0, 5, 5, 30});
        tool_current_lengths = ToolLengthEntry{};
        tool_current_lengths.kind = TOOL_LENGTH_1;
        tool_current_lengths.values[0] = 2.0f;  // L1: the tool stands 2 mm out of its holder
    }
    void TearDown() override { intftest::reset_all(); }

    // Rings of the given radii and heights above the tip.
    static void make_rings(const double* radii, const double* heights, int32_t count)
    {
        ASSERT_EQ(tool_alloc_rings(), TOOL_OK);
        for (int r = 0; r < count; ++r)
            for (int k = 0; k < TOOL_RING_POINTS; ++k) {
                const double a = k * 10.0 * kintest::kDeg;
                const double q[3] = {radii[r] * std::cos(a), radii[r] * std::sin(a), heights[r]};
                for (int c = 0; c < 3; ++c) tool_ring_point(0, r, k)[c] = tool_ring_point(1, r, k)[c] = q[c];
            }
        tool_ring_count = count;
    }
    // The box of a ring range: radius r, from z0 to z1 above the tip.
    static void set_box(ToolBox& b, double r, double z0, double z1)
    {
        const double lo[3] = {-r, -r, z0}, hi[3] = {r, r, z1};
        double corners[8][3];
        part_box_corners(lo, hi, corners);
        for (int k = 0; k < 3; ++k) {
            b.min[k] = lo[k];
            b.max[k] = hi[k];
        }
        for (int c = 0; c < 8; ++c)
            for (int k = 0; k < 3; ++k) b.corners[3 * c + k] = corners[c][k];
    }

    // The tool tip at height z over the middle of the block, with a gauge length of total.
    void search_at(double z, double total)
    {
        tool_gauge_length = total;
        const double tip[3] = {20, 20, z}, axis[3] = {0, 0, 1};
        machine_position = AxisPosition{{tip[0], tip[1], tip[2] + total, 0, 0}};
        sim_search_tool_length(tip, axis);
    }
};

TEST_F(ToolLengthSearch, HeadIsPushedBackUntilItClearsTheBlock)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    // A 3 mm gauge length puts the head 2 mm into the block. It clears once the gauge point stands
    // more than 5 mm above the tip: the first 0.1 step beyond 5 (the top face itself still touches).
    search_at(15.0, 3.0);
    const double holder_to_gauge = 3.0 - 2.0;  // total - L1
    EXPECT_GE(needed_gauge_length, 5.0 - 1e-9);
    EXPECT_LE(needed_gauge_length, 5.1 + 1e-9);
    EXPECT_NEAR(needed_length, needed_gauge_length - holder_to_gauge, 1e-9);
    EXPECT_EQ(arbor_head_report_pair_code, 11);  // the head against the work, found in the Z lines
    EXPECT_EQ(interference_hit_flags[PAIR_HEAD_WORK].load(), 0);  // a search raises no alarm
    // A long tool needs nothing more.
    sim_reset_tool_measurements();
    search_at(15.0, 30.0);
    EXPECT_EQ(needed_length, 0.0);
    EXPECT_EQ(needed_gauge_length, 28.0);
    EXPECT_EQ(arbor_head_report_pair_code, 0);
}

TEST_F(ToolLengthSearch, SearchStopsAtTheBound)
{
    // The head would need 585 mm: the search stops at the first length at or above 499.
    intftest::make_block_work({0, 0, 0, 40, 40, 600}, 2.0);
    search_at(15.0, 3.0);
    EXPECT_GE(needed_length, TOOL_LENGTH_SEARCH_MAX);
    EXPECT_LT(needed_length, TOOL_LENGTH_SEARCH_MAX + TOOL_LENGTH_SEARCH_STEP);
}

// A tool of radius 5 up to 40 above its tip in a holder of radius 20 from 40 to 80, 50 mm down
// beside a vice whose top is at 0: the holder must stand out until its face clears the vice top,
// a projection of just over 50 instead of the 40 it has.
TEST_F(ToolLengthSearch, HolderIsPushedOutUntilItClearsTheVice)
{
    const double radii[5] = {5, 5, 5, 20, 20}, heights[5] = {0, 20, 40, 40, 80};
    make_rings(radii, heights, 5);
    tool_cut_ring_count = 3;
    set_box(tool_box, 5, 0, 40);
    set_box(holder_box, 20, 40, 80);
    vice_model_count = 1;
    intftest::set_box_fixture(vice_meshes[0], {10, -10, -50, 30, 10, 0});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_NO;
    pair_check_modes[PAIR_ARBOR_VICE] = PAIR_CHECK_ALARM;
    tool_current_lengths.values[0] = 40.0f;
    run_mode = 1;
    search_at(-50.0, 100.0);
    run_mode = 0;
    EXPECT_GE(needed_length, 50.0 - 1e-9);
    EXPECT_LE(needed_length, 50.1 + 1e-9);
    EXPECT_EQ(arbor_head_report_pair_code, 4);  // the holder rings against the vice
    EXPECT_NEAR(needed_gauge_length, 60.0 + needed_length, 1e-9);  // total - L1 above the face
}

// A necked tool (L1 60 out of the holder, neck L2 30): radius 5 up to the neck's top at 30, a
// shank cone to radius 8 at 40, radius 8 up to the holder face at 60, the holder 20 wide above.
// 40 mm below the top of a vice whose edge is 6 from the tool, the cone must clear the vice: its radius-6
// circle lies 10/3 above the neck's top, so the neck must be longer than 40 - 10/3 = 36.67 and the
// projection L1 - L2 + that.
TEST_F(ToolLengthSearch, NeckGrowsUntilTheShankClearsTheVice)
{
    const double radii[6] = {5, 5, 8, 8, 20, 20}, heights[6] = {0, 30, 40, 60, 60, 100};
    make_rings(radii, heights, 6);
    tool_neck_ring_index = 1;
    tool_cut_ring_count = 4;
    set_box(tool_box, 8, 0, 60);
    set_box(neck_box, 8, 30, 60);
    set_box(holder_box, 20, 60, 100);
    vice_model_count = 1;
    // 35 deep, so that the shank pushed down by the search always crosses one of its faces (a part
    // wholly inside a fixture crosses none).
    intftest::set_box_fixture(vice_meshes[0], {26, 10, -35, 50, 30, 0});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_NO;
    pair_check_modes[PAIR_ARBOR_VICE] = PAIR_CHECK_ALARM;
    tool_current_lengths.kind = TOOL_LENGTH_2;
    tool_current_lengths.values[0] = 60.0f;
    tool_current_lengths.values[1] = 30.0f;
    run_mode = 1;
    search_at(-40.0, 100.0);
    run_mode = 0;
    const double neck = 40.0 - 10.0 / 3.0;
    EXPECT_GT(needed_taper_length, neck - 1e-9);
    EXPECT_LE(needed_taper_length, neck + 0.1 + 1e-9);
    EXPECT_EQ(taper_report_pair_code, 4);  // the shank against the vice
    EXPECT_NEAR(needed_length, 30.0 + needed_taper_length, 1e-9);
    EXPECT_EQ(arbor_head_report_pair_code, 0);  // the holder is clear at that projection
}

}  // namespace

}  // namespace tool_length_search_test
