#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tool_test_util.h"
#include "definitions/settings.h"
#include "definitions/tools.h"

namespace tool_geometry_test {

namespace {

constexpr double kTol = 1e-6;
const double kDeg = M_PI / 180.0;

class ToolGeometry : public ::testing::Test {
protected:
    void SetUp() override { tooltest::reset_tools(); }
    void TearDown() override { tool_reset_state(); }
};

struct HeadCase {
    const char* name;
    int32_t type;
    float D, r, e, f, alpha, a2, beta, dmax, h;
    double rc, xc, xb, yc, xs, rt, taper_slope;
};

TEST_F(ToolGeometry, HeadValuesOfTheRevolvedFamilies) {
    const double tan30 = std::tan(30 * kDeg);
    const float taperball_d =
        static_cast<float>(2.0 * (std::cos(5 * kDeg) + std::sin(5 * kDeg) * std::tan(5 * kDeg) - std::tan(5 * kDeg)));
    const double tb_r = taperball_d / 2.0;
    const HeadCase cases[] = {
        {"ball", BALL, 10, 5, 0, 5, 0, 0, 0, 0, 20, 5, 0, 0, 5, 5, 5, 0},
        {"bull", BULL, 10, 2, 3, 2, 0, 0, 0, 0, 20, 2, 3, 3, 2, 5, 5, 0},
        {"flat", FLAT, 10, 0, 0, 0, 0, 0, 0, 0, 20, 0, 5, 5, 0, 5, 5, 0},
        // Corner radius within 0.001 of D/2 behaves as a ball.
        {"near ball", BULL, 10, 4.9995f, 0.0005f, 4.9995f, 0, 0, 0, 0, 20, 4.9995f, 0, 0, 4.9995f, 5, 5, 0},
        // Point drill with a 2 mm flat tip: the cone rises by tan 30 from radius 1 to 5.
        {"drill", DRILL, 10, 0, 5, 0, 30, 2, 0, 0, 40, 0, 5, 5, 4 * tan30, 5, 5, 0},
        // A negative corner radius takes the corner height f as written.
        {"neg radius", DRILL, 10, -2, 0, 2, 0, 0, 0, 0, 40, 2, 3, 3, 2, 5, 5, 0},
        // A 45 degree side: slope exactly 1, top radius = h + R.
        {"side 45", DRILL, 10, 0, 0, 0, 0, 0, 45, 0, 20, 0, 5, 5, 0, 5, 25, 1},
        // Taper ball r 1, 5 degrees: the side touches the ball where its radius is cos 5.
        {"taperball", TAPERBALL, taperball_d, 1, 0, 1, 0, 0, 5, 0, 30, 1, 0, 0, 1, std::cos(5 * kDeg),
         30 * std::tan(5 * kDeg) + tb_r, 1 / std::tan(5 * kDeg)},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        tooltest::set_current(c.type, c.D, c.r, c.h);
        current_tool.corner_offset = c.e;
        current_tool.corner_height = c.f;
        current_tool.bottom_angle = c.alpha;
        current_tool.bottom_angle_extra = c.a2;
        current_tool.side_angle = c.beta;
        current_tool.max_diameter = c.dmax;
        tool_derive_current_geometry(-1);
        EXPECT_NEAR(tool_corner_radius, c.rc, kTol);
        EXPECT_NEAR(tool_corner_offset, c.xc, kTol);
        EXPECT_NEAR(tool_bottom_radius, c.xb, kTol);
        EXPECT_NEAR(tool_centre_height, c.yc, kTol);
        EXPECT_NEAR(tool_taper_start_radius, c.xs, 1e-5);
        EXPECT_NEAR(tool_bound_radius, c.rt, 1e-5);
        EXPECT_NEAR(tool_taper_slope, c.taper_slope, kTol);
    }
}

TEST_F(ToolGeometry, DrillPointValues) {
    tooltest::set_current(DRILL, 10, 0, 40);
    current_tool.bottom_angle = 30;
    current_tool.bottom_angle_extra = 2;
    tool_derive_current_geometry(-1);
    const double tan30 = std::tan(30 * kDeg);
    EXPECT_DOUBLE_EQ(tool_point_radius, 1.0);
    EXPECT_NEAR(tool_point_offset, -tan30, kTol);
    EXPECT_NEAR(tool_point_length, 4 * tan30, kTol);  // height of the cone at the outer radius
}

TEST_F(ToolGeometry, TaperBallSideMeetsTheBallAtTheTangentPoint) {
    const double b = 5 * kDeg;
    const float d = static_cast<float>(2.0 * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b)));
    tooltest::set_current(TAPERBALL, d, 1, 30);
    current_tool.corner_height = 1;
    current_tool.side_angle = 5;
    tool_derive_current_geometry(-1);
    // Tangent point of a 5 degree side on a unit ball centred 1 above the tip: (cos 5, 1 - sin 5).
    EXPECT_NEAR(tool_taper_start_height, 1 - std::sin(b), 1e-5);
    EXPECT_NEAR(tool_taper_end_height - tool_taper_start_height,
                (tool_bound_radius - std::cos(b)) / std::tan(b), 1e-5);
}

TEST_F(ToolGeometry, OvalWithSemiAxisAtTheRadiusHasNoCorner) {
    tooltest::set_current(OVAL, 10, 1, 20);
    current_tool.corner_offset = 5;
    current_tool.corner_height = 3;
    tool_derive_current_geometry(-1);
    EXPECT_EQ(tool_corner_radius, 0.0);
    EXPECT_EQ(tool_corner_offset, 5.0);
    EXPECT_EQ(tool_bottom_radius, 5.0);
    EXPECT_EQ(tool_centre_height, 3.0);
    EXPECT_EQ(tool_oval_offset, 3.0);
    EXPECT_EQ(tool_point_slope, -1.0);
    EXPECT_EQ(tool_oval_radius_squared, 25.0);
}

TEST_F(ToolGeometry, OvalCornerOnACircularOval) {
    // Oval radius 10 both ways centred 10 above the tip; a 2 mm corner whose centre lies at radius
    // 6 touches it where the ray from the oval centre through the corner centre meets it:
    // centre distance 8, so the touch point is at x = 6 * 10 / 8 = 7.5, and the corner centre
    // height is 10 - sqrt(8^2 - 6^2).
    tooltest::set_current(OVAL, 16, 2, 30);
    current_tool.corner_offset = 10;
    current_tool.corner_height = 10;
    tool_derive_current_geometry(-1);
    EXPECT_NEAR(tool_corner_offset, 7.5, 1e-9);
    EXPECT_NEAR(tool_bottom_radius, 6.0, 1e-12);
    EXPECT_NEAR(tool_centre_height, 10 - std::sqrt(28.0), 1e-9);
    EXPECT_NEAR(tool_oval_offset, 10 - 10 * std::sqrt(1 - 0.5625), 1e-9);
}

TEST_F(ToolGeometry, OvalCornerOnAnEllipseLiesOnTheNormal) {
    // Ellipse e 8, f 5, corner 1.5 on a 14 mm tool: the corner centre at radius q = 5.5 lies on
    // the ellipse normal at the touch point x, at distance rc.
    const double e = 8, f = 5, rc = 1.5, D = 14, q = D / 2 - rc;
    const double x = tool_derive_oval_corner(e, f, rc, D);
    ASSERT_GT(x, q);
    ASSERT_LT(x, D / 2);
    const double y = f - f * std::sqrt(1 - x * x / (e * e));
    const double nx = x / (e * e), ny = (y - f) / (f * f);
    EXPECT_NEAR(x - q, rc * nx / std::hypot(nx, ny), 1e-7);
    // No root inside the interval gives 0.
    EXPECT_EQ(tool_derive_oval_corner(8, 5, 0.0, 20), 0.0);
}

// A SPHERE tool is a ball of its diameter on a neck of its shank diameter; a shank that is not
// given, or not thinner than the ball, leaves a ball end mill.
TEST_F(ToolGeometry, SphereIsABallOnItsNeck) {
    struct {
        float s;
        int32_t height_check;
        double neck, upper;
        int32_t has_upper;
    } rows[] = {
        {6, 0, 3, 3, 0},
        {6, 1, 3, 3.5, 1},  // type B enlarges the part above the edge from the neck's radius
        {0, 0, 5, 5, 0},
        {10, 0, 5, 5, 0},
        {12, 0, 5, 5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.s);
        tooltest::set_current(SPHERE, 10, 0, 50);
        current_tool.shank_diameter = row.s;
        tool_current_lengths.kind = TOOL_LENGTH_1;
        tool_current_lengths.values[0] = 60;
        tool_current_lengths.values[5] = 16;
        tool_current_lengths.semicolon_value = -1;
        height_check_type = row.height_check;
        height_check_offset = 0.5;
        tool_derive_current_geometry(-1);
        EXPECT_NEAR(tool_corner_radius, 5, kTol);
        EXPECT_NEAR(tool_corner_offset, 0, kTol);
        EXPECT_NEAR(tool_bottom_radius, 0, kTol);
        EXPECT_NEAR(tool_centre_height, 5, kTol);
        EXPECT_NEAR(tool_bound_radius, 5, kTol);
        EXPECT_NEAR(tool_point_length, 0, kTol);
        EXPECT_NEAR(tool_cut_radius, row.neck, kTol);
        EXPECT_NEAR(tool_shank_radius, row.neck, kTol);
        EXPECT_NEAR(tool_upper_radius, row.upper, kTol);
        EXPECT_EQ(tool_has_upper_radius, row.has_upper);
    }
    height_check_type = 0;
    height_check_offset = 0;
}

TEST_F(ToolGeometry, VerticalAndRadiusValues) {
    tooltest::set_current(VERTICAL, 10, 0, 20);
    current_tool.vertical_value = 2;
    tool_derive_current_geometry(-1);
    EXPECT_DOUBLE_EQ(tool_vertical_inner_radius_squared, 9.0);

    struct {
        double D, r, z, expect;
    } rows[] = {
        {10, 2, 3, 1.0},                      // above the corner: D/2 - 2r
        {10, 2, 2, 1.0},                      // at the corner top
        {10, 2, 1, 3.0 - std::sqrt(3.0)},     // inside the corner arc
        {10, 2, 0, 3.0},                      // at the tip
    };
    for (auto& row : rows) EXPECT_NEAR(tool_corner_inner_radius(row.D, row.r, row.z), row.expect, 1e-12);
}

TEST_F(ToolGeometry, UpperRadiusByHeightCheckType) {
    struct {
        int32_t type;
        double offset;
        float semicolon;
        int32_t kind;
        double upper;
        int32_t has;
    } rows[] = {
        {0, 0.0, 12, TOOL_LENGTH_1, 6.0, 1},   // semicolon value: its half
        {0, 0.0, -1, TOOL_LENGTH_1, 5.0, 0},   // type A keeps the top radius
        {1, 0.3, -1, TOOL_LENGTH_1, 5.3, 1},   // type B adds its value
        {2, 0.0, -1, TOOL_LENGTH_1, 0.0, 0},   // type C: no upper part
        {2, 0.0, -1, TOOL_LENGTH_2A, 5.0, 0},  // A length kinds keep the top radius
    };
    for (auto& row : rows) {
        tooltest::set_current(FLAT, 10, 0, 20);
        tool_current_lengths.kind = row.kind;
        tool_current_lengths.values[0] = 40;
        tool_current_lengths.values[1] = 30;
        tool_current_lengths.values[5] = 16;
        tool_current_lengths.semicolon_value = row.semicolon;
        height_check_type = row.type;
        height_check_offset = row.offset;
        tool_derive_current_geometry(-1);
        EXPECT_NEAR(tool_upper_radius, row.upper, 1e-6);
        EXPECT_EQ(tool_has_upper_radius, row.has);
    }
}

TEST_F(ToolGeometry, LengthLines) {
    // No length line: the upper part ends at 6 x the shank radius, which becomes L1.
    tooltest::set_current(FLAT, 10, 0, 20);
    tool_derive_current_geometry(-1);
    EXPECT_DOUBLE_EQ(tool_upper_end_height, 30.0);
    EXPECT_FLOAT_EQ(tool_current_lengths.values[0], 30.0f);

    // LENGTH2: neck of radius 3 to 25, a 5 mm taper out to the 16 mm shank.
    tooltest::set_current(FLAT, 6, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_2, {50, 25, 5, 0, 0, 16}, -1};
    tool_derive_current_geometry(-1);
    EXPECT_DOUBLE_EQ(tool_cut_radius, 3.0);
    EXPECT_DOUBLE_EQ(tool_shank_radius, 8.0);
    EXPECT_DOUBLE_EQ(tool_neck_taper_factor, 1.0);  // 5 / (8 - 3)
    EXPECT_DOUBLE_EQ(tool_neck_taper_length, 5.0);
    EXPECT_DOUBLE_EQ(tool_upper_end_height, 25.0);

    // LENGTH3: neck taper 2 degrees over 10 mm, then 30 degrees out to the 12 mm shank.
    tooltest::set_current(FLAT, 4, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_3, {60, 20, 10, 2, 30, 12}, -1};
    tool_derive_current_geometry(-1);
    const double neck = 2 + 10 * std::tan(2 * kDeg);
    EXPECT_NEAR(tool_neck_radius, neck, 1e-9);
    EXPECT_NEAR(tool_lt_slope, 1 / std::tan(2 * kDeg), 1e-9);
    EXPECT_NEAR(tool_neck_taper_factor, std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(tool_neck_taper_length, (6 - neck) * std::sqrt(3.0) + 10, 1e-9);
    EXPECT_DOUBLE_EQ(tool_shank_radius, 6.0);
}

TEST_F(ToolGeometry, Length3WithZeroAnglesStaysFinite) {
    // Second taper angle 0: a plain step to the shank, never an infinite taper length.
    tooltest::set_current(FLAT, 4, 0, 20);
    tool_current_lengths = {TOOL_LENGTH_3A, {60, 20, 10, 0, 0, 12}, -1};
    tool_entries[3].length = 20;
    tool_derive_current_geometry(3);
    EXPECT_EQ(tool_neck_taper_factor, 0.0);
    EXPECT_EQ(tool_lt_slope, DBL_MAX);  // the first taper angle 0: the largest slope
    EXPECT_DOUBLE_EQ(tool_neck_radius, 2.0);
    EXPECT_DOUBLE_EQ(tool_neck_taper_length, 10.0);
    EXPECT_FLOAT_EQ(current_tool.length, 30.0f);  // raised to L2 + taper length
    EXPECT_FLOAT_EQ(tool_entries[3].length, 30.0f);
    EXPECT_TRUE(std::isfinite(tool_neck_taper_length));
}

TEST_F(ToolGeometry, HolderRings) {
    tooltest::set_current(FLAT, 10, 0, 30);
    tool_current_lengths = {TOOL_LENGTH_1, {35, 0, 0, 0, 0, 0}, -1};
    current_holder = {1, HOLDER_ARBOR, 2, {40, 50}, {30, 20}, {}};
    tool_derive_current_geometry(-1);
    const double radii[] = {5, 20, 25}, heights[] = {35, 65, 85};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(holder_ring_radii[i], radii[i]);
        EXPECT_DOUBLE_EQ(holder_ring_heights[i], heights[i]);
    }

    // ARBOR3 has one radius more: the last diameter. L1 0 starts the holder at h.
    tooltest::set_current(FLAT, 10, 0, 30);
    tool_current_lengths = {TOOL_LENGTH_1, {0, 0, 0, 0, 0, 0}, -1};
    current_holder = {1, HOLDER_ARBOR3, 2, {20, 30, 40}, {10, 15}, {0, 1}};
    tool_derive_current_geometry(-1);
    const double r3[] = {5, 10, 15, 20}, h3[] = {30, 40, 55};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(holder_ring_radii[i], r3[i]);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(holder_ring_heights[i], h3[i]);
}

struct TThrowCase {
    const char* name;
    float D, D2, a, r, r2;
    double xb, yc, m, n, ucr, uch, low_r, high_r, width, r_arc, r2_arc;
};

TEST_F(ToolGeometry, TThrowCornersAndFlank) {
    const double s45 = std::sqrt(0.5), t225 = std::tan(22.5 * kDeg), t675 = std::tan(67.5 * kDeg);
    const TThrowCase cases[] = {
        // Straight flank: 45 degree corner halves, both arcs sweep 90 degrees.
        {"straight", 20, 0, 5, 1, 1, 9, 1, 1, 4, 9, 4, 10, 10, 20, 90, 90},
        // Flank widening 20 -> 24 over 2 mm (45 degrees): lower corner half angle 67.5.
        {"widening", 20, 24, 2, 1, 0.5f, 10 - 1 / t675, 1, s45 / t675, 2 - s45 * 0.5 / t225, 12 - 0.5 / t225, 1.5,
         (4 * (s45 / t675) / 2 + 20) / 2, (4 * (2 - s45 * 0.5 / t225) / 2 + 20) / 2,
         2 * (12 - 0.5 / t225 + 0.5), 45, 135},
        // Flank narrowing 24 -> 20: lower corner half angle 22.5.
        {"narrowing", 24, 20, 2, 1, 0.5f, 12 - 1 / t225, 1, s45 / t225, 2 - s45 * 0.5 / t675, 10 - 0.5 / t675, 1.5,
         (-4 * (s45 / t225) / 2 + 24) / 2, (-4 * (2 - s45 * 0.5 / t675) / 2 + 24) / 2,
         2 * (12 - 1 / t225 + 1), 135, 45},
    };
    for (const TThrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEntry t{};
        t.type = T_THROW;
        t.diameter = c.D;
        t.max_diameter = c.D2;
        t.t_throw_height = c.a;
        t.corner_radius = c.r;
        t.upper_corner_radius = c.r2;
        tool_derive_taper_geometry(t);
        EXPECT_NEAR(tool_bottom_radius, c.xb, 1e-6);
        EXPECT_NEAR(tool_centre_height, c.yc, 1e-6);
        EXPECT_NEAR(t_throw_cone_low_height, c.m, 1e-6);
        EXPECT_NEAR(t_throw_cone_high_height, c.n, 1e-6);
        EXPECT_NEAR(t_throw_upper_corner_radius, c.ucr, 1e-6);
        EXPECT_NEAR(t_throw_upper_corner_height, c.uch, 1e-6);
        EXPECT_NEAR(t_throw_cone_low_radius, c.low_r, 1e-6);
        EXPECT_NEAR(t_throw_cone_high_radius, c.high_r, 1e-6);
        EXPECT_NEAR(t_throw_width, c.width, 1e-6);
        EXPECT_NEAR(t_throw_neck_height, c.n - c.m, 1e-6);
        // Arc sweeps are degrees.
        EXPECT_NEAR(t_throw_r_arc_angle, c.r_arc, 1e-9);
        EXPECT_NEAR(t_throw_r2_arc_angle, c.r2_arc, 1e-9);
    }
}

TEST_F(ToolGeometry, TThrowWidening45DegreeFlankPassesThroughTheLowerTangentPoint) {
    // Independent check: the flank runs from (10, 0) to (12, 2), so y = x - 10; the lower corner
    // circle (centre (xb, 1), radius 1) touches it at 45 degrees from the bottom.
    ToolEntry t{};
    t.type = T_THROW;
    t.diameter = 20;
    t.max_diameter = 24;
    t.t_throw_height = 2;
    t.corner_radius = 1;
    tool_derive_taper_geometry(t);
    const double tx = tool_bottom_radius + std::cos(45 * kDeg), ty = 1 - std::sin(45 * kDeg);
    EXPECT_NEAR(ty, tx - 10, 1e-9);
    EXPECT_NEAR(t_throw_cone_low_radius, tx, 1e-9);
    EXPECT_NEAR(t_throw_cone_low_height, ty, 1e-9);
}

TEST_F(ToolGeometry, TThrowWithoutHeightGivesNoNaN) {
    ToolEntry t{};
    t.type = T_THROW;
    t.diameter = 20;
    t.max_diameter = 24;
    t.t_throw_height = 0;
    t.corner_radius = 1;
    t.upper_corner_radius = 0.5f;
    tool_derive_taper_geometry(t);
    for (double v : {tool_bottom_radius, tool_centre_height, t_throw_cone_low_height, t_throw_cone_high_height,
                     t_throw_cone_low_radius, t_throw_cone_high_radius, t_throw_upper_corner_radius,
                     t_throw_width, t_throw_neck_height, t_throw_r_arc_angle, t_throw_r2_arc_angle})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_DOUBLE_EQ(t_throw_cone_low_radius, 10.0);
    EXPECT_LT(t_throw_neck_height, 0.0);  // the corners overlap: the table reader drops them

    // The full derivation of such a tool stays finite too.
    tooltest::set_current(T_THROW, 20, 1, 0);
    current_tool.max_diameter = 24;
    current_tool.shank_diameter = 8;
    tool_derive_current_geometry(-1);
    for (double v : {tool_corner_offset, tool_bottom_radius, tool_centre_height, tool_taper_start_radius,
                     tool_bound_radius, tool_upper_radius, tool_upper_end_height})
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace

}  // namespace tool_geometry_test
