/*
 * Checks that tool_profile_values works out a pocket's profile from its tool entry, length entry
 * and holder profile alone, giving the numbers that tool_select_current leaves in the current-tool
 * globals. The main test selects another pocket, computes pocket 2 on the side, confirms that the
 * globals did not move, then selects pocket 2 and compares. The order matters, because computing
 * first shows that pocket 2 need not be selected beforehand. A second test covers a tool without a
 * length record and an undefined entry.
 */
#include <gtest/gtest.h>

#include "definitions/tool_profile_values.h"
#include "definitions/tool_table.h"
#include "tool_test_util.h"
#include "definitions/tools.h"

namespace tool_profile_values_test {

namespace {

class ToolProfileValuesTest : public ::testing::Test {
protected:
    void SetUp() override { tooltest::reset_tools(); }
    void TearDown() override { tool_reset_state(); }
};

ToolEntry make_tool(int32_t type, float d, float r, float h) {
    ToolEntry t{};
    t.defined = 1;
    t.type = type;
    t.diameter = d;
    t.corner_radius = r;
    t.length = h;
    // A freshly allocated table holds -1 here, so the zeros that ToolEntry{} gives have to be
    // overwritten.
    t.group_start[0] = t.group_start[1] = t.group_start[2] = -1;
    return t;
}

// A pocket's values are those the selection derives when the pocket becomes current, and working
// them out leaves the current tool alone.
TEST_F(ToolProfileValuesTest, APocketsValuesMatchItsSelectionAndLeaveTheCurrentToolAlone) {
    tool_entries[1] = make_tool(BALL, 10, 5, 20);
    ToolEntry taper = make_tool(DRILL, 10, 1, 20);
    taper.side_angle = 10;
    taper.bottom_angle = 20;
    tool_entries[2] = taper;
    tool_length_entries[2].kind = TOOL_LENGTH_2;
    const float lengths[6] = {60, 30, 5, 0, 0, 16};
    for (int i = 0; i < 6; ++i) tool_length_entries[2].values[i] = lengths[i];
    tool_length_entries[2].semicolon_value = -1.0f;
    holder_profiles[2].defined = 1;
    holder_profiles[2].point_count = 2;
    holder_profiles[2].diameters[0] = 30;
    holder_profiles[2].lengths[0] = 10;
    holder_profiles[2].diameters[1] = 40;
    holder_profiles[2].lengths[1] = 15;

    // Pocket 1 has corner radius 5 and pocket 2 has 1, so a leak into the globals would show.
    // Pitch 0 adds no clearance, so the holder keeps its written sizes.
    tool_select_current(1, 0.0);
    const double ball_corner = tool_corner_radius, ball_start = tool_bottom_radius;
    ToolProfileValues v;
    tool_profile_values(tool_entries[2], tool_length_entries[2], holder_profiles[2], v);
    EXPECT_EQ(tool_corner_radius, ball_corner);
    EXPECT_EQ(tool_bottom_radius, ball_start);
    EXPECT_EQ(current_tool.type, BALL);

    tool_select_current(2, 0.0);
    EXPECT_DOUBLE_EQ(v.tool_corner_start_radius, tool_bottom_radius);
    EXPECT_DOUBLE_EQ(v.tool_corner_end_radius, tool_taper_start_radius);
    EXPECT_DOUBLE_EQ(v.tool_corner_centre_radius, tool_corner_offset);
    EXPECT_DOUBLE_EQ(v.tool_corner_centre_height, tool_centre_height);
    EXPECT_DOUBLE_EQ(v.tool_flank_top_radius, tool_bound_radius);
    EXPECT_DOUBLE_EQ(v.tool_flank_slope, tool_taper_slope);
    EXPECT_DOUBLE_EQ(v.tool_flank_offset, tool_taper_offset);
    EXPECT_DOUBLE_EQ(v.tool_shank_radius, tool_shank_radius);
    EXPECT_DOUBLE_EQ(v.tool_bottom_slope, tool_point_slope);
    for (int i = 0; i <= 2; ++i) EXPECT_DOUBLE_EQ(v.tool_holder_heights[i], holder_ring_heights[i]) << i;
    // Ring heights add up from the tip: projection 60, then holder lengths 10 and 15, giving 85.
    EXPECT_DOUBLE_EQ(v.tool_holder_heights[2], 85.0);
    EXPECT_DOUBLE_EQ(v.tool_profile_length, tool_assembly_height);
}

TEST_F(ToolProfileValuesTest, ToolsWithoutLengthRecordOrDefinition) {
    ToolProfileValues v;
    ToolLengthEntry none{};
    none.semicolon_value = -1.0f;
    HolderProfile no_holder{};
    const ToolEntry flat = make_tool(FLAT, 10, 0, 20);
    tool_profile_values(flat, none, no_holder, v);
    // The short shank stands 6 x the shank radius above the tip.
    EXPECT_DOUBLE_EQ(v.tool_holder_heights[0], 30.0);
    // With no corner radius and no side angle, the corner start and the flank top both lie at 10 /
    // 2 = 5.
    EXPECT_DOUBLE_EQ(v.tool_corner_start_radius, 5.0);
    EXPECT_DOUBLE_EQ(v.tool_flank_top_radius, 5.0);
    ToolEntry empty = flat;
    empty.defined = 0;
    tool_profile_values(empty, none, no_holder, v);
    // v still holds 5 from the flat tool, so 0 here shows that an undefined entry overwrites old
    // results.
    EXPECT_EQ(v.tool_flank_top_radius, 0.0);
    EXPECT_EQ(v.tool_profile_length, 0.0);
}

}  // namespace

}  // namespace tool_profile_values_test
