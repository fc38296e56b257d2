#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <utility>
#include <vector>

#include "tool_test_util.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/platform.h"
#include "run/run_state.h"

namespace tool_profile_test {

namespace {

const double kDeg = M_PI / 180.0;
using Points = std::vector<std::pair<double, double>>;

class ToolProfile : public ::testing::Test {
protected:
    void SetUp() override { tooltest::reset_tools(); }
    void TearDown() override {
        delete[] current_tool.segments;
        current_tool.segments = nullptr;
        tool_reset_state();
    }
    int build() {
        tool_derive_current_geometry(-1);
        return tool_build_profile();
    }
    static void expect_points(const Points& want, double tol = 1e-9) {
        ASSERT_EQ(tool_ring_count, static_cast<int32_t>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(tool_ring_radii[i], want[i].first, tol) << "point " << i;
            EXPECT_NEAR(tool_ring_heights[i], want[i].second, tol) << "point " << i;
        }
    }
};

TEST_F(ToolProfile, FlatWithoutLengthLineOrHolder) {
    tool_holder_offset = 100;
    tooltest::set_current(FLAT, 10, 0, 30);
    ASSERT_EQ(build(), TOOL_OK);
    expect_points({{0, 0}, {5, 0}, {5, 30}, {5, 30}});
    EXPECT_EQ(tool_cut_ring_count, 4);
    EXPECT_EQ(tool_profile_ring_count, 3);
    EXPECT_DOUBLE_EQ(tool_gauge_length, 130);
    EXPECT_DOUBLE_EQ(tool_assembly_height, 30);
    EXPECT_DOUBLE_EQ(holder_length, 0);
    // Rings of 36 points every 10 degrees: point 9 of ring 1 lies at 90 degrees.
    const double* p = tool_ring_point(0, 1, 9);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 5.0);
    EXPECT_EQ(p[2], 0.0);
    EXPECT_NEAR(tool_ring_point(0, 2, 3)[0], 5 * std::cos(30 * kDeg), 1e-12);
    EXPECT_DOUBLE_EQ(tool_box.min[0], -5);
    EXPECT_DOUBLE_EQ(tool_box.max[1], 5);
    EXPECT_DOUBLE_EQ(tool_box.max[2], 30);
    EXPECT_EQ(tool_list_dirty_flags[LIST_DIRTY_TOOL], 1);
}

TEST_F(ToolProfile, HeadsOfTheOtherRevolvedTypes) {
    const double tan30 = std::tan(30 * kDeg);
    const double b = 5 * kDeg;
    const float tb_d = static_cast<float>(2.0 * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b)));
    const double tb_r = tb_d / 2.0, tb_rt = 30 * std::tan(b) + tb_r;
    Points tb{{0, 0}};
    for (int i = 1; i <= 5; ++i) {
        const double x = i * std::cos(b) / 5;  // 5 steps up to the tangent point at radius cos 5
        tb.push_back({x, 1 - std::sqrt(1 - x * x)});
    }
    tb.push_back({tb_rt, 30});  // the side reaches the edge length at the top radius
    tb.push_back({tb_rt, std::max(30.0, 6 * tb_rt)});  // a shank of six radii, never below the top
    Points bull{{0, 0}, {3, 0}};
    for (int i = 1; i <= 5; ++i) {
        const double xp = 0.4 * i;  // corner centre (3, 2), radius 2, 5 steps from 3 to 5
        bull.push_back({3 + xp, 2 - std::sqrt(std::max(0.0, 4 - xp * xp))});
    }
    bull.push_back({5, 20});
    bull.push_back({5, 30});
    // The lollipop D10 on a 6 mm neck: the ball's lower quarter in 5 steps, its upper part in 5
    // steps of 0.8 up to where the neck leaves it (3 from the axis, sqrt(25 - 9) = 4 above the
    // centre), then the neck up to the edge length 5 D, and no shank below that.
    Points sphere{{0, 0}};
    for (int i = 1; i <= 5; ++i) sphere.push_back({double(i), 5 - std::sqrt(25.0 - i * i)});
    for (int i = 1; i <= 5; ++i) sphere.push_back({std::sqrt(25 - 0.64 * i * i), 5 + 0.8 * i});
    sphere.push_back({3, 50});
    sphere.push_back({3, 50});
    struct Row {
        const char* name;
        int32_t type;
        float D, r, f, alpha, a2, beta, v, s, h;
        Points want;
    } rows[] = {
        {"bull", BULL, 10, 2, 2, 0, 0, 0, 0, 0, 20, bull},
        // Flat tip of radius 1, cone to radius 5 rising by tan 30 per mm.
        {"drill", DRILL, 10, 0, 0, 30, 2, 0, 0, 0, 25, {{0, 0}, {1, 0}, {5, 4 * tan30}, {5, 25}, {5, 30}}},
        {"taperball", TAPERBALL, tb_d, 1, 1, 0, 0, 5, 0, 0, 30, tb},
        // The vertical cutter's bottom reaches in to D/2 - v.
        {"vertical", VERTICAL, 10, 0, 0, 0, 0, 0, 2, 0, 20, {{0, 0}, {3, 0}, {5, 20}, {5, 30}}},
        {"kegaki", KEGAKI, 3, 0, 0, 0, 0, 0, 0, 0, 9, {{0, 0}, {1.5, 0}, {1.5, 9}, {1.5, 9}}},
        {"sphere", SPHERE, 10, 0, 0, 0, 0, 0, 0, 6, 50, sphere},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tooltest::set_current(row.type, row.D, row.r, row.h);
        current_tool.corner_height = row.f;
        current_tool.corner_offset = row.type == BULL ? 3.0f : 0.0f;
        current_tool.bottom_angle = row.alpha;
        current_tool.bottom_angle_extra = row.a2;
        current_tool.side_angle = row.beta;
        current_tool.vertical_value = row.v;
        current_tool.shank_diameter = row.s;
        build();
        expect_points(row.want, 1e-6);
    }
}

TEST_F(ToolProfile, UpperPartAndNecks) {
    // Semicolon diameter 12 above a 10 mm cutter: the upper part from the edge length to L1.
    tooltest::set_current(FLAT, 10, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_1, {40, 0, 0, 0, 0, 16}, 12};
    build();
    expect_points({{0, 0}, {5, 0}, {5, 20}, {6, 20}, {6, 40}, {6, 40}});

    // LENGTH3: neck radius 2 to 20, first taper 2 degrees over 10, then 30 degrees to the shank.
    tooltest::set_current(FLAT, 4, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_3, {60, 20, 10, 2, 30, 12}, -1};
    build();
    const double neck = 2 + 10 * std::tan(2 * kDeg);
    expect_points({{0, 0}, {2, 0}, {2, 20}, {2, 20}, {neck, 30}, {6, (6 - neck) * std::sqrt(3.0) + 30}, {6, 60}},
                  1e-9);
    EXPECT_EQ(tool_neck_ring_index, 3);
    EXPECT_EQ(tool_profile_ring_count, 3);

    // LENGTH2A on a cutter longer than the neck: the shank runs on to h, and the head part
    // includes the length part.
    tooltest::set_current(FLAT, 6, 0, 40);
    tool_current_lengths = {TOOL_LENGTH_2A, {50, 25, 5, 0, 0, 16}, -1};
    build();
    expect_points({{0, 0}, {3, 0}, {3, 25}, {3, 25}, {8, 30}, {8, 40}, {8, 50}});
    EXPECT_EQ(tool_profile_ring_count, 6);
}

TEST_F(ToolProfile, BallQuarterCircleFollowsThePitch) {
    tooltest::set_current(BALL, 10, 5, 20);
    current_tool.corner_height = 5;
    build();
    // Pitch 1: int(5 / 1) = 5 points on the quarter circle of radius 5 centred (0, 5).
    Points want{{0, 0}};
    for (int x = 1; x <= 5; ++x) want.push_back({x, 5 - std::sqrt(25.0 - x * x)});
    want.push_back({5, 20});
    want.push_back({5, 30});
    expect_points(want);

    // A zero pitch never divides by zero: the finest count, 10 points.
    work_pitch = 0;
    build();
    EXPECT_EQ(tool_ring_count, 1 + 10 + 2);
    for (int i = 0; i < tool_ring_count; ++i) EXPECT_TRUE(std::isfinite(tool_ring_heights[i]));
}

TEST_F(ToolProfile, ArborHolderStacksCylinders) {
    tool_holder_offset = 50;
    tooltest::set_current(FLAT, 10, 0, 30);
    tool_current_lengths = {TOOL_LENGTH_1, {35, 0, 0, 0, 0, 0}, -1};
    current_holder = {1, HOLDER_ARBOR, 2, {40, 50}, {30, 20}, {}};
    build();
    expect_points({{0, 0}, {5, 0}, {5, 30}, {5, 35}, {20, 35}, {20, 65}, {25, 65}, {25, 85}});
    EXPECT_EQ(tool_cut_ring_count, 4);
    EXPECT_DOUBLE_EQ(tool_gauge_length, 135);
    EXPECT_DOUBLE_EQ(holder_length, 100);  // gauge length - L1
    EXPECT_DOUBLE_EQ(holder_box.min[0], -25);
    EXPECT_DOUBLE_EQ(holder_box.min[2], 35);
    EXPECT_DOUBLE_EQ(holder_box.max[2], 85);
    EXPECT_DOUBLE_EQ(tool_box.max[0], 5);
    EXPECT_DOUBLE_EQ(tool_box.max[2], 35);
    // Corner 7 is the maximum corner.
    EXPECT_DOUBLE_EQ(holder_box.corners[21], 25);
    EXPECT_DOUBLE_EQ(holder_box.corners[23], 85);
}

TEST_F(ToolProfile, Arbor3StepsAndTapersAndArbor2Polyline) {
    tooltest::set_current(FLAT, 10, 0, 30);
    tool_current_lengths = {TOOL_LENGTH_1, {35, 0, 0, 0, 0, 0}, -1};
    current_holder = {1, HOLDER_ARBOR3, 2, {20, 30, 40}, {10, 15}, {0, 1}};
    build();
    // Base, first diameter, a cylinder with a step, then a taper.
    expect_points({{0, 0}, {5, 0}, {5, 30}, {5, 35}, {10, 35}, {10, 45}, {15, 45}, {20, 60}});

    current_holder = {1, HOLDER_ARBOR2, 2, {40, 50}, {30, 20}, {}};
    build();
    expect_points({{0, 0}, {5, 0}, {5, 30}, {5, 35}, {20, 65}, {25, 85}});
}

TEST_F(ToolProfile, NeckGetsItsOwnBoxDuringARunThatMeasuresLengths) {
    tooltest::set_current(FLAT, 6, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_2, {50, 25, 5, 0, 0, 16}, -1};
    build();
    expect_points({{0, 0}, {3, 0}, {3, 20}, {3, 25}, {8, 30}, {8, 50}});
    EXPECT_EQ(tool_neck_ring_index, 3);
    EXPECT_DOUBLE_EQ(tool_box.max[0], 8);
    EXPECT_DOUBLE_EQ(tool_box.max[2], 50);
    EXPECT_DOUBLE_EQ(neck_box.max[2], 0);  // empty

    run_mode = 1;
    output_length_check_mode = 1;
    holder_check_mode = 1;
    build();
    EXPECT_DOUBLE_EQ(tool_box.max[0], 3);
    EXPECT_DOUBLE_EQ(tool_box.max[2], 25);  // the ring at the neck index goes into both
    EXPECT_DOUBLE_EQ(neck_box.min[2], 25);
    EXPECT_DOUBLE_EQ(neck_box.max[2], 50);
    EXPECT_DOUBLE_EQ(neck_box.max[0], 8);
}

TEST_F(ToolProfile, AngleHeadTurnsTheRings) {
    tooltest::set_current(FLAT, 10, 0, 30);
    angle_head_active = 1;
    angle_head_angles[2] = 90;  // C alone: unturned
    build();
    const double* p = tool_ring_point(0, 2, 0);
    EXPECT_EQ(p[0], 5.0);
    EXPECT_EQ(p[1], 0.0);
    EXPECT_EQ(p[2], 30.0);

    angle_head_angles[0] = 90;  // A 90 about X: (x, y, z) -> (x, -z, y), then C 90 about Z
    angle_head_angles[2] = 0;
    build();
    p = tool_ring_point(0, 2, 0);
    EXPECT_EQ(p[0], 5.0);
    EXPECT_EQ(p[1], -30.0);
    EXPECT_EQ(p[2], 0.0);
    const double* q = tool_ring_point(1, 2, 0);
    EXPECT_EQ(q[1], -30.0);
    EXPECT_DOUBLE_EQ(tool_box.min[1], -30);

    angle_head_angles[0] = 0;
    angle_head_angles[1] = 90;  // B 90 about Y: (x, y, z) -> (z, y, -x)
    build();
    p = tool_ring_point(0, 2, 0);
    EXPECT_EQ(p[0], 30.0);
    EXPECT_EQ(p[2], -5.0);
}

TEST_F(ToolProfile, RotatePoint2dIsExactAtQuarterTurns) {
    double x, y;
    tool_rotate_point_2d(90, 3, 4, x, y);
    EXPECT_EQ(x, -4.0);
    EXPECT_EQ(y, 3.0);
    tool_rotate_point_2d(-90, 3, 4, x, y);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, -3.0);
    tool_rotate_point_2d(30, 1, 0, x, y);
    EXPECT_NEAR(x, std::cos(30 * kDeg), 1e-15);
    EXPECT_NEAR(y, 0.5, 1e-15);
}

TEST_F(ToolProfile, TThrowHeadWithBothCorners) {
    tooltest::set_current(T_THROW, 20, 1, 5);
    current_tool.upper_corner_radius = 1;
    current_tool.t_throw_height = 5;
    current_tool.shank_diameter = 8;
    build();
    ASSERT_EQ(tool_ring_count, 26);
    EXPECT_DOUBLE_EQ(tool_ring_radii[1], 9);
    EXPECT_DOUBLE_EQ(tool_ring_heights[1], 0);
    // Lower corner: 90 degrees from the bottom to the side, centre (9, 1).
    EXPECT_NEAR(tool_ring_radii[7], 9 + std::cos(45 * kDeg), 1e-12);
    EXPECT_NEAR(tool_ring_heights[7], 1 - std::sin(45 * kDeg), 1e-12);
    EXPECT_DOUBLE_EQ(tool_ring_radii[12], 10);
    EXPECT_DOUBLE_EQ(tool_ring_heights[12], 1);
    // Straight flank up to the upper corner, then the corner from the side to the top.
    EXPECT_DOUBLE_EQ(tool_ring_radii[13], 10);
    EXPECT_DOUBLE_EQ(tool_ring_heights[13], 4);
    EXPECT_NEAR(tool_ring_radii[14], 9 + std::cos(9 * kDeg), 1e-12);
    EXPECT_NEAR(tool_ring_heights[14], 4 + std::sin(9 * kDeg), 1e-12);
    EXPECT_DOUBLE_EQ(tool_ring_radii[23], 9);
    EXPECT_DOUBLE_EQ(tool_ring_heights[23], 5);
    // Shank: radius 4 at the top of the head, up to 6 x 4.
    EXPECT_DOUBLE_EQ(tool_ring_radii[24], 4);
    EXPECT_DOUBLE_EQ(tool_ring_heights[24], 5);
    EXPECT_DOUBLE_EQ(tool_ring_heights[25], 24);
}

TEST_F(ToolProfile, RadiusToolConcaveCorner) {
    // D 10, r 2, f 3 (f >= r): inner radius e = 5 - 4 = 1.
    tooltest::set_current(RADIUS, 10, 2, 2);
    current_tool.corner_height = 3;
    current_tool.corner_offset = 1;
    build();
    Points want{{0, 3}, {1, 3}, {1, 2}};
    // The concave arc centred (3, 2) with radius 2, from x 1.4 down to (3, 0) and up to (5, 2).
    for (int k = 1; k <= 10; ++k) {
        const double x = 1 + 0.4 * k;
        want.push_back({x, k == 10 ? 2.0 : 2 - std::sqrt(4 - (x - 3) * (x - 3))});
    }
    want.push_back({5, 30});
    expect_points(want, 1e-9);
}

TEST_F(ToolProfile, OvalProfileNeverDropsBelowTheTip) {
    tooltest::set_current(OVAL, 10, 0, 20);
    current_tool.corner_offset = 5;
    current_tool.corner_height = 3;
    build();
    Points want{{0, 0}};
    for (int x = 1; x <= 5; ++x) want.push_back({x, x < 5 ? (1 - std::sqrt(1 - x * x / 25.0)) * 3 : 3.0});
    want.push_back({5, 20});
    want.push_back({5, 30});
    expect_points(want);
    for (int i = 0; i < tool_ring_count; ++i) EXPECT_GE(tool_ring_heights[i], 0.0);
}

TEST_F(ToolProfile, ImportMeshToolIsItsShankCylinder) {
    tooltest::set_current(IMPORT, 20, 0, 25);
    current_tool.shank_diameter = 8;
    build();
    expect_points({{4, 25}});
    EXPECT_DOUBLE_EQ(tool_gauge_length, 25);
}

ToolProfileSegment line(double x1, double y1, double x2, double y2, int group) {
    ToolProfileSegment s{};
    s.kind = SEGMENT_LINE;
    s.start[0] = x1;
    s.start[1] = y1;
    s.end[0] = x2;
    s.end[1] = y2;
    s.group = group;
    return s;
}

TEST_F(ToolProfile, ImportedProfileWithReversedArcAndGroups) {
    tooltest::set_current(IMPORT_TOOL, 10, -2, 10);
    ToolProfileSegment arc{};
    arc.kind = SEGMENT_ARC_REVERSED;  // clockwise from 180 to 90 degrees about (5, 0)
    arc.centre[0] = 5;
    arc.radius = 2;
    arc.start_angle = 180;
    arc.end_angle = 90;
    arc.start[0] = 3;
    arc.end[0] = 5;
    arc.end[1] = 2;
    arc.group = SEGMENT_GROUP_EDGE;
    current_tool.segments = new ToolProfileSegment[6]{line(0, 0, 3, 0, 1), arc, line(5, 2, 5, 10, 1),
                                                      line(5, 10, 4, 12, 2), line(4, 12, 10, 12, 3),
                                                      line(10, 12, 10, 30, 3)};
    current_tool.segment_count = current_tool.used_segment_count = 3;
    build();
    ASSERT_EQ(tool_ring_count, 13);
    EXPECT_NEAR(tool_ring_radii[6], 5 - std::sqrt(2.0), 1e-12);  // halfway: 135 degrees
    EXPECT_NEAR(tool_ring_heights[6], std::sqrt(2.0), 1e-12);
    EXPECT_DOUBLE_EQ(tool_ring_heights[12], 10);

    current_tool.segment_count = current_tool.used_segment_count = 6;
    build();
    EXPECT_EQ(tool_ring_count, 16);
    EXPECT_EQ(tool_profile_ring_count, 13);
    EXPECT_EQ(tool_cut_ring_count, 14);
    EXPECT_DOUBLE_EQ(holder_box.max[0], 10);
    EXPECT_DOUBLE_EQ(holder_box.min[2], 12);
    EXPECT_DOUBLE_EQ(holder_box.max[2], 30);
    EXPECT_DOUBLE_EQ(tool_box.max[2], 12);
}

TEST_F(ToolProfile, ImportedProfileWithManyArcsIsCappedWithAMessage) {
    tooltest::set_current(IMPORT_TOOL, 10, 1, 10);
    current_tool.segments = new ToolProfileSegment[10]();
    for (int i = 0; i < 10; ++i) {
        ToolProfileSegment& s = current_tool.segments[i];
        s.kind = SEGMENT_ARC;
        s.centre[1] = i;
        s.radius = 1;
        s.start_angle = 270;
        s.end_angle = 90;
        s.group = SEGMENT_GROUP_EDGE;
    }
    current_tool.segment_count = current_tool.used_segment_count = 10;
    const int before = plat_message_count();
    EXPECT_EQ(build(), TOOL_ERR_PROFILE_FULL);
    EXPECT_EQ(tool_ring_count, TOOL_PROFILE_POINT_MAX);
    EXPECT_EQ(tool_profile_truncated, 1);
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_LE(tool_cut_ring_count, tool_ring_count);
}

TEST_F(ToolProfile, TThrowWithLength3AndFullArbor3IsCapped) {
    tooltest::set_current(T_THROW, 20, 1, 5);
    current_tool.upper_corner_radius = 1;
    current_tool.t_throw_height = 5;
    current_tool.shank_diameter = 8;
    tool_current_lengths = {TOOL_LENGTH_3, {80, 20, 10, 2, 30, 16}, -1};
    HolderProfile h{1, HOLDER_ARBOR3, 10, {}, {}, {}};
    for (int i = 0; i <= 10; ++i) h.diameters[i] = 20 + 2 * i;
    for (int i = 0; i < 10; ++i) h.lengths[i] = 5;
    current_holder = h;
    EXPECT_EQ(build(), TOOL_ERR_PROFILE_FULL);
    EXPECT_EQ(tool_ring_count, TOOL_PROFILE_POINT_MAX);
    EXPECT_LE(tool_cut_ring_count, TOOL_PROFILE_POINT_MAX);
    EXPECT_TRUE(std::isfinite(tool_gauge_length));

    // One holder segment fewer fits exactly.
    current_holder.point_count = 9;
    EXPECT_EQ(build(), TOOL_OK);
    EXPECT_EQ(tool_profile_truncated, 0);
}

TEST_F(ToolProfile, UndefinedToolHasNoGaugeLength) {
    tool_holder_offset = 100;
    tool_gauge_length = 55;
    current_tool = ToolEntry{};
    EXPECT_EQ(tool_build_profile(), TOOL_OK);
    EXPECT_EQ(tool_gauge_length, 0.0);
}

TEST_F(ToolProfile, RingsMustBeAllocated) {
    tool_free_profile();
    tooltest::set_current(FLAT, 10, 0, 30);
    tool_derive_current_geometry(-1);
    EXPECT_EQ(tool_build_profile(), TOOL_ERR_NOT_ALLOCATED);
}

}  // namespace

}  // namespace tool_profile_test
