// Stroke ranges with the overtravel axis letter, and the tool-axis interpolation frame.
#include <gtest/gtest.h>

#include <cmath>

#include "kin_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace kin_stroke_frame_test {

using namespace kintest;

namespace {

class KinStroke : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        axis_chars[0] = 'U';  // letters come from the controller
        axis_chars[1] = 'V';
        axis_chars[2] = 'W';
        rotary_axis_letters[0] = 'B';
        rotary_axis_letters[1] = 'C';
    }
    static void range(int config, int axis, double lo, double hi) {
        stroke_config_flags[config][axis] = 1;
        stroke_ranges[config][axis][0] = lo;
        stroke_ranges[config][axis][1] = hi;
        if (stroke_config_count < config + 1) stroke_config_count = config + 1;
    }
};

TEST_F(KinStroke, ToleranceAtTheLimit) {
    range(0, 0, -100, 100);
    overtravel_axis_letter = '?';
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{100.000005, 0, 0, 0, 0}}), -1);
    EXPECT_EQ(overtravel_axis_letter, '?');  // unchanged when inside
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{100.0001, 0, 0, 0, 0}}), 0);
    EXPECT_EQ(overtravel_axis_letter, 'U');
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{-100.0001, 0, 0, 0, 0}}), 0);
}

TEST_F(KinStroke, RotaryOnlyConfiguration) {
    range(0, 3, -30, 120);
    range(0, 4, -360, 360);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{1e6, 1e6, 1e6, 0, 0}}), -1);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{0, 0, 0, 121, 0}}), 3);
    EXPECT_EQ(overtravel_axis_letter, 'B');
    EXPECT_EQ(kin_find_overtravel_axis(AxisPosition{{0, 0, 0, 0, -400}}), 4);
    EXPECT_EQ(overtravel_axis_letter, 'C');
}

TEST_F(KinStroke, FirstAxisOutsideInOrder) {
    range(0, 0, 0, 10);
    range(0, 1, 0, 10);
    range(0, 2, 0, 10);
    EXPECT_EQ(kin_find_overtravel_axis(AxisPosition{{5, 11, 12, 0, 0}}), 1);
    EXPECT_EQ(overtravel_axis_letter, 'V');
}

TEST_F(KinStroke, SecondConfigurationHoldsThePosition) {
    for (int a = 0; a < 3; ++a) range(0, a, 0, 100);
    for (int a = 0; a < 3; ++a) range(1, a, -50, 200);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{150, 50, 50, 0, 0}}), -1);
}

TEST_F(KinStroke, SmallestExcessOverConfigurationsDecides) {
    // Configuration 0: X outside by 5. Configuration 1: Y outside by 2 (X inside).
    range(0, 0, 0, 100);
    range(0, 1, 0, 100);
    range(1, 0, 0, 200);
    range(1, 1, 0, 48);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{105, 50, 0, 0, 0}}), 1);
    EXPECT_EQ(overtravel_axis_letter, 'V');
    // Equal excess keeps the earlier configuration.
    stroke_ranges[1][1][1] = 45;
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{105, 50, 0, 0, 0}}), 0);
    EXPECT_EQ(overtravel_axis_letter, 'U');
}

TEST_F(KinStroke, RotaryOutsideConfigurationZeroIsReportedEvenIfAnotherHoldsIt) {
    for (int a = 0; a < 3; ++a) range(0, a, 0, 100);
    range(0, 3, -10, 10);
    for (int a = 0; a < 3; ++a) range(1, a, 0, 100);
    range(1, 3, -90, 90);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{50, 50, 50, 45, 0}}), 3);
    EXPECT_EQ(overtravel_axis_letter, 'B');
}

// A machine file that numbers its second range 2 leaves configuration 1 without any range: that
// gap holds no position, so the linear overtravel is still reported.
TEST_F(KinStroke, ConfigurationWithoutRangesHoldsNothing) {
    for (int a = 0; a < 3; ++a) range(0, a, -100, 100);
    for (int a = 0; a < 3; ++a) range(2, a, -100, 150);
    ASSERT_EQ(stroke_config_count, 3);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{120, 0, 0, 0, 0}}), -1);  // configuration 2 holds it
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{170, 0, 0, 0, 0}}), 0);
    EXPECT_EQ(overtravel_axis_letter, 'U');
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{0, -104, 0, 0, 0}}), 1);
    EXPECT_EQ(overtravel_axis_letter, 'V');
    // A range given for configuration 1 only on Z still holds positions by Z alone.
    range(1, 2, -100, 50);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{170, 0, 0, 0, 0}}), -1);
}

TEST_F(KinStroke, DisabledAxisIsNeverReported) {
    stroke_config_count = 1;
    stroke_ranges[0][0][0] = 0;
    stroke_ranges[0][0][1] = 1;  // limits kept but the flag is clear
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{1e9, 0, 0, 0, 0}}), -1);
}

TEST_F(KinStroke, ConfigurationCountBeyondTheTableIsBounded) {
    range(0, 0, 0, 10);
    for (int c = 1; c < STROKE_CONFIG_MAX; ++c) range(c, 0, 0, 10 + c);
    stroke_config_count = 1000;  // never read past the six configurations
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{100, 0, 0, 0, 0}}), 0);
    EXPECT_EQ(kin_check_overtravel(AxisPosition{{14, 0, 0, 0, 0}}), -1);
}

class KinToolFrame : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        arc_center[0] = 0.2;
        arc_center[1] = 0.0;
        arc_center[2] = 1.0;
        arc_center[3] = 0.1;
        arc_center[4] = 0.05;
        arc_center[5] = 0.0;
    }
};

TEST_F(KinToolFrame, WithoutInterpolationTheSteppedBaseVectorIsReturned) {
    double u[3] = {1, 0, 0}, o[3];
    const double p[3] = {0, 0, 0};
    tool_axis_interp_angle = 0.7;
    kin_step_tool_frame(p, 0.1, 3, u, o);
    EXPECT_NEAR(o[0], 0.5, 1e-15);
    EXPECT_NEAR(o[1], 0.15, 1e-15);
    EXPECT_NEAR(o[2], 1.0, 1e-15);
    EXPECT_EQ(tool_axis_interp_angle, 0.7);  // untouched
}

TEST_F(KinToolFrame, ZeroAngleKeepsTheVectorInEveryMode) {
    const double dirs[][3] = {{1, 0, 0}, {0, 0, 1}, {0.6, 0.8, 0}, {0.3, -0.4, 0.866}, {-1, 0, 0}};
    const double v0[3] = {0.3, -0.2, 0.9};
    for (int mode : {0, 1, 2, -1}) {
        tool_axis_interp_mode = mode;
        tool_axis_interp_angle = 0.0;
        for (const auto& u : dirs) {
            double v[3] = {v0[0], v0[1], v0[2]};
            const double n[3] = {0, 0, 1};
            kin_rotate_direction_spherical(u, n, v);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], v0[i], 1e-12) << "mode " << mode;
        }
    }
}

TEST_F(KinToolFrame, TurnKeepsLengthAndIsUndoneByTheOppositeAngle) {
    const double u[3] = {0.48, 0.6, 0.64}, n[3] = {0.8, -0.6, 0.0};
    const double v0[3] = {0.1, 0.7, -0.3};
    const double len0 = std::sqrt(v0[0] * v0[0] + v0[1] * v0[1] + v0[2] * v0[2]);
    for (int mode : {0, 1, 2, -1}) {
        tool_axis_interp_mode = mode;
        double v[3] = {v0[0], v0[1], v0[2]};
        tool_axis_interp_angle = 0.9;
        kin_rotate_direction_spherical(u, n, v);
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), len0, 1e-12);
        double moved = 0;
        for (int i = 0; i < 3; ++i) moved += std::fabs(v[i] - v0[i]);
        EXPECT_GT(moved, 1e-3);
        tool_axis_interp_angle = -0.9;
        kin_rotate_direction_spherical(u, n, v);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], v0[i], 1e-12) << "mode " << mode;
    }
    // Mode 2 turns the opposite way to mode 0, mode -1 the opposite way to mode 1.
    for (auto pair : {std::pair<int, int>{0, 2}, std::pair<int, int>{1, -1}}) {
        double a[3] = {v0[0], v0[1], v0[2]}, b[3] = {v0[0], v0[1], v0[2]};
        tool_axis_interp_mode = pair.first;
        tool_axis_interp_angle = 0.4;
        kin_rotate_direction_spherical(u, n, a);
        tool_axis_interp_mode = pair.second;
        tool_axis_interp_angle = -0.4;
        kin_rotate_direction_spherical(u, n, b);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
    }
}

TEST_F(KinToolFrame, HandWorkedTurnAboutY) {
    // u along +X, n along +Z: azimuth, elevation and frame angle are 0; mode 0 by 90 degrees turns
    // (x, y, z) into (z, y, -x).
    const double u[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    double v[3] = {1, 2, 3};
    tool_axis_interp_mode = 0;
    tool_axis_interp_angle = kPi / 2;
    kin_rotate_direction_spherical(u, n, v);
    EXPECT_NEAR(v[0], 3, 1e-12);
    EXPECT_NEAR(v[1], 2, 1e-12);
    EXPECT_NEAR(v[2], -1, 1e-12);
}

TEST_F(KinToolFrame, StepWritesTheAngleAndTurnsTheVector) {
    tool_axis_interp_start = 0.1;
    tool_axis_interp_mode = 0;
    arc_center[3] = arc_center[4] = arc_center[5] = 0.0;
    arc_center[0] = 0.0;
    arc_center[1] = 0.0;
    arc_center[2] = 1.0;
    double u[3] = {1, 0, 0}, o[3];
    const double p[3] = {0, 0, 0};
    motion_kind = 1;
    kin_step_tool_frame(p, 0.2, 2, u, o);
    EXPECT_NEAR(tool_axis_interp_angle, 0.5, 1e-15);
    // o = Z; g = Z x X = Y; n = X x Y = Z; turn by 0.5 as in the hand example: (z, y, -x) pattern.
    EXPECT_NEAR(o[0], std::sin(0.5), 1e-12);
    EXPECT_NEAR(o[1], 0.0, 1e-12);
    EXPECT_NEAR(o[2], std::cos(0.5), 1e-12);
}

TEST_F(KinToolFrame, VectorParallelToTheDirectionIsKeptWithoutNaN) {
    tool_axis_interp_start = 0.3;
    arc_center[0] = 1;
    arc_center[1] = 0;
    arc_center[2] = 0;
    arc_center[3] = arc_center[4] = arc_center[5] = 0;
    double u[3] = {1, 0, 0}, o[3];
    const double p[3] = {0, 0, 0};
    motion_kind = 1;
    kin_step_tool_frame(p, 0.0, 0, u, o);
    EXPECT_EQ(o[0], 1);
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], 0);
}

TEST_F(KinToolFrame, CircularMovesUseTheArcTangent) {
    tool_axis_interp_start = 0.3;
    arc_centre_axis[0] = 10;
    arc_centre_axis[1] = 0;
    const double p[3] = {20, 0, 5};  // on the arc, radius along +X
    double cw[3] = {1, 0, 0}, ccw[3] = {1, 0, 0}, o[3];
    motion_kind = 2;
    kin_step_tool_frame(p, 0.0, 0, cw, o);
    motion_kind = 3;
    kin_step_tool_frame(p, 0.0, 0, ccw, o);
    // (X) x (+Z) = -Y clockwise; (X) x (-Z) = +Y counter-clockwise.
    EXPECT_NEAR(cw[0], 0, 1e-15);
    EXPECT_NEAR(cw[1], -1, 1e-15);
    EXPECT_NEAR(ccw[1], 1, 1e-15);
    EXPECT_NEAR(cw[2], 0, 1e-15);
    // At the arc centre there is no tangent: the direction and the stepped vector are kept.
    double u[3] = {0, 1, 0};
    const double centre[3] = {10, 0, 5};
    kin_step_tool_frame(centre, 0.0, 0, u, o);
    EXPECT_EQ(u[1], 1);
    EXPECT_FALSE(std::isnan(o[0]) || std::isnan(o[1]) || std::isnan(o[2]));
    EXPECT_NEAR(o[0], 0.2, 1e-15);
    EXPECT_NEAR(o[2], 1.0, 1e-15);
}

}  // namespace

}  // namespace kin_stroke_frame_test
