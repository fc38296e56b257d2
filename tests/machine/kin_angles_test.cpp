// Angle primitives and rotations about plain, inclined and tilted axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "kin_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "run/modal_state.h"
#include "run/run_state.h"

namespace kin_angles_test {

using namespace kintest;

namespace {

class KinAngles : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
};

TEST_F(KinAngles, SinCosExactAtRightAngles) {
    struct Case {
        double angle;
        int sign;
        double sine, cosine;
    };
    const Case cases[] = {
        {0, 1, 0, 1},     {360, 1, 0, 1},   {-360, -1, 0, 1}, {90, 1, 1, 0},   {90, -1, -1, 0},
        {-270, 1, 1, 0},  {-270, -1, -1, 0}, {-90, 1, -1, 0}, {270, 1, -1, 0}, {270, -1, 1, 0},
        {180, 1, 0, -1},  {180, -1, 0, -1}, {-180, 1, 0, -1},
    };
    for (const Case& c : cases) {
        double s = 7, co = 7;
        kin_axis_sin_cos(c.angle, c.sign, &s, &co);
        EXPECT_EQ(s, c.sine) << c.angle << " sign " << c.sign;
        EXPECT_EQ(co, c.cosine) << c.angle << " sign " << c.sign;
    }
}

TEST_F(KinAngles, SinCosOtherAnglesUseTheSignedAngle) {
    double s, c;
    kin_axis_sin_cos(30, -1, &s, &c);
    EXPECT_NEAR(s, -0.5, 1e-15);
    EXPECT_NEAR(c, std::sqrt(3.0) / 2, 1e-15);
    // Just past a full turn takes the trigonometric path: a tiny non-zero sine.
    kin_axis_sin_cos(360.0000001, 1, &s, &c);
    EXPECT_NE(s, 0.0);
    EXPECT_NEAR(s, 0.0000001 * kDeg, 1e-15);
}

TEST_F(KinAngles, RotaryDeltaTakesTheShorterWay) {
    struct Case {
        double a, b, plain, heidenhain;
    };
    const Case cases[] = {
        {350, 10, 20, 20},      {10, 350, -20, -20}, {0, 180, 180, 180},   {-360, 0, 0, 0},
        {360, 180, 180, -180},  {270, 450, -180, 180}, {-90, 90, -180, -180}, {720, 45, 45, 45},
        {-45, 45, 90, 90},      {100, -100, 160, 160},
    };
    for (const Case& c : cases) {
        dialect_heidenhain = 0;
        EXPECT_EQ(kin_rotary_delta(c.a, c.b), c.plain) << c.a << " -> " << c.b;
        dialect_heidenhain = 1;
        EXPECT_EQ(kin_rotary_delta(c.a, c.b), c.heidenhain) << c.a << " -> " << c.b << " (HEIDENHAIN)";
    }
}

TEST_F(KinAngles, RotaryDeltaInIncrementalModeIsTheRawDifference) {
    incremental_mode = 1;
    EXPECT_EQ(kin_rotary_delta(350, 10), -340);
    EXPECT_EQ(kin_rotary_delta(0, 720), 720);
}

TEST_F(KinAngles, WrapIntoRange) {
    double a = -400;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 360), 320);
    EXPECT_EQ(a, 320);
    a = 725;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, -180, 180), 5);
    a = 90;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 360), 90);
    a = -360;  // exactly whole turns below: lands on the low bound
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 360), 0);
    // A range narrower than a turn may leave the angle above high after the upward wrap.
    a = -300;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 30), 60);
}

TEST_F(KinAngles, WrapEndsForHugeAndRefusesNonFiniteAngles) {
    double a = 1e300;
    const double r = kin_wrap_angle_into_range(&a, -180, 180);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_LE(r, 180.0);
    a = -3.6e12 - 30;  // ten thousand million turns below
    EXPECT_NEAR(kin_wrap_angle_into_range(&a, 0, 360), 330, 1e-3);
    const double inf = std::numeric_limits<double>::infinity();
    a = inf;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 360), inf);
    a = -inf;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, 0, 360), -inf);
    a = std::nan("");
    EXPECT_TRUE(std::isnan(kin_wrap_angle_into_range(&a, 0, 360)));
    a = 500;
    EXPECT_EQ(kin_wrap_angle_into_range(&a, std::nan(""), 360), 500);
}

TEST_F(KinAngles, RotateInPlaneIsRightHandedAndCorrectInPlace) {
    // 90 degrees about Z: X goes to Y.
    double v[3] = {1, 2, 3};
    kin_rotate_in_plane(v, v, 0, 1, 2, 0, 1);
    EXPECT_EQ(v[0], -2);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 3);
    // About X by 90: Y goes to Z.
    double w[3] = {5, 1, 0};
    kin_rotate_in_plane(w, w, 0, 1, 0, 1, 2);
    EXPECT_EQ(w[0], 5);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 1);
}

// Every rotation must equal Rodrigues' rotation about its axis, with a separate destination and in place.
TEST_F(KinAngles, InclinedAndTiltedRotationsMatchAxisAngleRotation) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> ang(-180, 180), coord(-10, 10);
    for (int k = 0; k < 3; ++k) {
        int32_t plane[2];
        plane_of(k, plane);
        for (int trial = 0; trial < 200; ++trial) {
            const double alpha = ang(rng), theta = ang(rng);
            const double v[3] = {coord(rng), coord(rng), coord(rng)};
            AxisCase axis_case{k, INCLINED, alpha, 0, 1};
            double u[3], expect[3], got[3], in_place[3] = {v[0], v[1], v[2]};
            axis_direction(axis_case, u);
            rodrigues(u, theta * kDeg, v, expect);
            kin_rotate_about_inclined_axis(v, got, std::sin(alpha * kDeg), std::cos(alpha * kDeg),
                                           std::sin(theta * kDeg), std::cos(theta * kDeg), k, plane);
            kin_rotate_about_inclined_axis(in_place, in_place, std::sin(alpha * kDeg), std::cos(alpha * kDeg),
                                           std::sin(theta * kDeg), std::cos(theta * kDeg), k, plane);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[i], expect[i], 1e-12);
                EXPECT_EQ(in_place[i], got[i]);
            }
            if (k == 2) continue;  // tilted axes are A or B only
            const double el = ang(rng) / 2, az = ang(rng);
            AxisCase tilted{k, TILTED, el, az, 1};
            axis_direction(tilted, u);
            rodrigues(u, theta * kDeg, v, expect);
            double t_in_place[3] = {v[0], v[1], v[2]};
            kin_rotate_about_tilted_axis(v, got, std::sin(el * kDeg), std::cos(el * kDeg), std::sin(az * kDeg),
                                         std::cos(az * kDeg), std::sin(theta * kDeg), std::cos(theta * kDeg), k,
                                         plane);
            kin_rotate_about_tilted_axis(t_in_place, t_in_place, std::sin(el * kDeg), std::cos(el * kDeg),
                                         std::sin(az * kDeg), std::cos(az * kDeg), std::sin(theta * kDeg),
                                         std::cos(theta * kDeg), k, plane);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[i], expect[i], 1e-12);
                EXPECT_EQ(t_in_place[i], got[i]);
            }
        }
    }
}

TEST_F(KinAngles, InclinedBAt90IsRotationAboutZAndAt0AboutY) {
    const int32_t plane_b[2] = {2, 0};
    const double v[3] = {1, 2, 3};
    double out[3];
    // alpha 90: about +Z by 90 degrees: (x, y) -> (-y, x).
    kin_rotate_about_inclined_axis(v, out, 1, 0, 1, 0, 1, plane_b);
    EXPECT_EQ(out[0], -2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 3);
    // alpha 0: about +Y by 90 degrees: (z, x) -> (-x, z), i.e. x' = z, z' = -x.
    kin_rotate_about_inclined_axis(v, out, 0, 1, 1, 0, 1, plane_b);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], -1);
}

TEST_F(KinAngles, TiltedAWithZeroElevationAndAzimuthIsPlainAboutX) {
    const int32_t plane_a[2] = {1, 2};
    const double v[3] = {4, 1, 2};
    double out[3];
    kin_rotate_about_tilted_axis(v, out, 0, 1, 0, 1, 1, 0, 0, plane_a);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], -2);
    EXPECT_EQ(out[2], 1);
}

// The tilted rotation is defined for A and B axes only; an axis about Z given to it turns plainly
// about Z and never touches memory beside the destination.
TEST_F(KinAngles, TiltedRotationOfAZAxisStaysInItsArrays) {
    const int32_t plane_c[2] = {0, 1};
    const double v[3] = {4, 1, 2};
    double buffer[5] = {-7, 0, 0, 0, -9};
    double* out = buffer + 1;
    const double ce = std::cos(30 * kDeg), se = std::sin(30 * kDeg);
    kin_rotate_about_tilted_axis(v, out, se, ce, 0.6, 0.8, 1, 0, 2, plane_c);  // by 90 degrees
    EXPECT_EQ(buffer[0], -7);
    EXPECT_EQ(buffer[4], -9);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(out[2], 2);
}

TEST_F(KinAngles, AxisRotationsFollowTheAxisForm) {
    const double v[3] = {1, -2, 0.5};
    for (Form form : {PLAIN, INCLINED, TILTED}) {
        MachineCase m{"t", ROTARY_TABLE, {{1, form, 35, 20, 1}, {2, PLAIN, 0, 0, 1}},
                      {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0};
        apply_machine(m);
        double u[3], expect[3], got[3] = {v[0], v[1], v[2]};
        axis_direction(m.axis[0], u);
        rodrigues(u, 50 * kDeg, v, expect);
        kin_rotate_about_axis1(got, std::cos(50 * kDeg), std::sin(50 * kDeg), got);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expect[i], 1e-12) << form;
        // The current-angle routines use rotary_angle_cos_sin.
        set_current_angles(50, 0);
        double cur[3];
        kin_rotate_axis1_by_current_angle(v, cur);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cur[i], expect[i], 1e-12);
    }
    // The second axis through kin_rotate_about_axis2 is always plain.
    MachineCase m{"t", ROTARY_TABLE, {{0, PLAIN, 0, 0, 1}, {1, INCLINED, 40, 0, 1}},
                  {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0};
    apply_machine(m);
    double got[3];
    kin_rotate_about_axis2(v, 0, 1, got);  // plain B by 90: x' = z, z' = -x
    EXPECT_EQ(got[0], 0.5);
    EXPECT_EQ(got[1], -2);
    EXPECT_EQ(got[2], -1);
}

TEST_F(KinAngles, RotaryChainOrderDependsOnTheType) {
    // First axis A, second C, both 90 degrees; v = X.
    rotary_axis1_index = 0;
    plane_of(0, rotary_axis1_plane);
    rotary_axis2_index = 2;
    plane_of(2, rotary_axis2_plane);
    set_current_angles(90, 90);
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double out[3];
    // TABLE: C(A(v)): A leaves X, C turns X to Y.
    rotary_type = ROTARY_TABLE;
    kin_rotate_by_current_angles(x, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 1, 1e-15);
    EXPECT_NEAR(out[2], 0, 1e-15);
    // HEAD: A(C(v)): C turns X to Y, A turns Y to Z.
    rotary_type = ROTARY_HEAD;
    kin_rotate_by_current_angles(x, out);
    EXPECT_NEAR(out[0], 0, 1e-15);
    EXPECT_NEAR(out[1], 0, 1e-15);
    EXPECT_NEAR(out[2], 1, 1e-15);
    // In place as well.
    double v[3] = {y[0], y[1], y[2]};
    kin_rotate_by_current_angles(v, v);  // C: Y -> -X; A leaves -X
    EXPECT_NEAR(v[0], -1, 1e-15);
    EXPECT_NEAR(v[1], 0, 1e-15);
    EXPECT_NEAR(v[2], 0, 1e-15);
}

TEST_F(KinAngles, RotateXyBySpindleAngle) {
    double v[3] = {1, 2, 3};
    spindle_angle = 0;
    kin_rotate_xy_degrees(v, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    spindle_angle = 90;
    kin_rotate_xy_degrees(v, v);
    EXPECT_EQ(v[0], -2);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 3);
    spindle_angle = -270;
    double w[3] = {1, 0, 0}, o[3];
    kin_rotate_xy_degrees(w, o);
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 1);
    spindle_angle = 180;
    kin_rotate_xy_degrees(w, o);
    EXPECT_EQ(o[0], -1);
    EXPECT_EQ(o[1], 0);
    spindle_angle = 45;
    kin_rotate_xy_degrees(w, o);
    EXPECT_NEAR(o[0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(o[1], std::sqrt(0.5), 1e-15);
    // No axis sign applies.
    rotary_axis_signs[0] = rotary_axis_signs[1] = -1;
    spindle_angle = 90;
    kin_rotate_xy_degrees(w, o);
    EXPECT_EQ(o[1], 1);
}

}  // namespace

}  // namespace kin_angles_test
