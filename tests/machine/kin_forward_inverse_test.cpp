// Forward and inverse kinematics, rotary radii, table pivots, coordinate conversions and the view
// transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kin_test_support.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"

namespace kin_forward_inverse_test {

using namespace kintest;

namespace {

class KinForwardInverse : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
};

// Forward then inverse returns X, Y, Z, and the tool axis agrees with an independent rotation model,
// for every machine of the table over many random positions.
TEST_F(KinForwardInverse, RoundTripAndToolAxisOverMachineTable) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> lin(-500, 500), rot(-400, 400);
    for (int mi = 0; mi < count; ++mi) {
        const MachineCase& machine_case = machines[mi];
        apply_machine(machine_case);
        double u1[3], u2[3];
        axis_direction(machine_case.axis[0], u1);
        axis_direction(machine_case.axis[1], u2);
        if (machine_case.type != ROTARY_HEAD) {  // the second axis turns plainly
            u2[0] = u2[1] = u2[2] = 0.0;
            u2[machine_case.axis[1].index] = 1.0;
        }
        for (int trial = 0; trial < 500; ++trial) {
            AxisPosition m{{lin(rng), lin(rng), lin(rng), rot(rng), rot(rng)}};
            if (trial < 8) {  // right angles through the exact table
                m[3] = 90.0 * (trial % 4);
                m[4] = -90.0 * (trial / 2);
            }
            double tip[3], axis[3], back[3];
            kin_tool_tip_from_machine_axes(m, tip, axis);
            kin_machine_axes_from_tool_tip(tip, m[3], m[4], back);
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(back[i], m[i], 1e-9) << machine_case.name << " trial " << trial;
            // Independent tool axis.
            const double t1 = machine_case.axis[0].sign * m[3] * kDeg, t2 = machine_case.axis[1].sign * m[4] * kDeg;
            double d[3] = {base_tool_direction[0], base_tool_direction[1], base_tool_direction[2]}, e[3], f[3];
            if (machine_case.type == ROTARY_HEAD) {
                rodrigues(u2, t2, d, e);
                rodrigues(u1, t1, e, f);
            } else {
                rodrigues(u1, t1, d, e);
                rodrigues(u2, t2, e, f);
            }
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(axis[i], f[i], 1e-9) << machine_case.name;
            double axis2[3];
            kin_tool_axis_from_rotaries(m[3], m[4], axis2);
            for (int i = 0; i < 3; ++i) ASSERT_EQ(axis2[i], axis[i]);
            // The tool tip lies L back along the tool from the spindle end on head-carried tools:
            // on HEAD machines the distance from the spindle gauge point is L.
            if (machine_case.type == ROTARY_HEAD) {
                double gauge[3];
                double saved = tool_gauge_length;
                tool_gauge_length = 0.0;
                double ax0[3];
                kin_tool_tip_from_machine_axes(m, gauge, ax0);
                tool_gauge_length = saved;
                double dist = 0;
                for (int i = 0; i < 3; ++i) dist += (gauge[i] - tip[i]) * (gauge[i] - tip[i]);
                ASSERT_NEAR(std::sqrt(dist), machine_case.tool_length, 1e-9);
            }
        }
    }
}

TEST_F(KinForwardInverse, ZeroAnglesGiveTipBelowTheGaugePoint) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    for (int mi = 0; mi < count; ++mi) {
        const MachineCase& machine_case = machines[mi];
        apply_machine(machine_case);
        const AxisPosition m{{12, -34, 56, 0, 0}};
        double tip[3], axis[3];
        kin_tool_tip_from_machine_axes(m, tip, axis);
        const double L = machine_case.tool_length;
        double expect[3] = {12, -34, 56 - L};
        // Only TABLE machines lay the length along an angle head's direction.
        if (machine_case.type == ROTARY_TABLE && angle_head_active)
            for (int i = 0; i < 3; ++i) expect[i] = m[i] - L * base_tool_direction[i];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(tip[i], expect[i], 1e-12) << machine_case.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(axis[i], base_tool_direction[i], 1e-15) << machine_case.name;
        double back[3];
        kin_machine_axes_from_tool_tip(tip, 0, 0, back);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], m[i], 1e-12) << machine_case.name;
    }
}

TEST_F(KinForwardInverse, CTableAt90MapsByItsSign) {
    rotary_type = ROTARY_TABLE;  // first axis A, second C, pivots at 0
    const AxisPosition m{{3, 7, 0, 0, 90}};
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(m, tip, axis);
    EXPECT_EQ(tip[0], -7);
    EXPECT_EQ(tip[1], 3);
    rotary_axis_signs[1] = -1;
    kin_tool_tip_from_machine_axes(m, tip, axis);
    EXPECT_EQ(tip[0], 7);
    EXPECT_EQ(tip[1], -3);
}

TEST_F(KinForwardInverse, ToolAxisCleanUpOfTinyComponents) {
    // A HEAD with an A axis: tool direction tilted a tiny amount stays, tinier becomes 0.
    rotary_type = ROTARY_HEAD;
    base_tool_direction[0] = 1e-10;
    base_tool_direction[1] = 2e-9;
    base_tool_direction[2] = 1.0;
    double axis[3];
    kin_tool_axis_from_rotaries(0, 0, axis);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[1], 2e-9);
    EXPECT_EQ(axis[2], 1.0);
    // kin_rotate_point_by_rotaries leaves them.
    double v[3];
    kin_rotate_point_by_rotaries(0, 0, base_tool_direction, v);
    EXPECT_EQ(v[0], 1e-10);
}

TEST_F(KinForwardInverse, FourAxisMachineIgnoresItsRotaryAngles) {
    machine_axis_count = 4;
    rotary_type = ROTARY_TABLE;
    tool_gauge_length = 100;
    const AxisPosition m{{1, 2, 3, 45, 30}};
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(m, tip, axis);
    EXPECT_EQ(tip[0], 1);
    EXPECT_EQ(tip[1], 2);
    EXPECT_EQ(tip[2], 3);
    EXPECT_EQ(axis[0], 0);
    EXPECT_EQ(axis[1], 0);
    EXPECT_EQ(axis[2], 1);
    kin_tool_axis_from_rotaries(45, 30, axis);
    EXPECT_EQ(axis[2], 1);
}

TEST_F(KinForwardInverse, HeadAtZeroAnglesMachineIsTipPlusLength) {
    rotary_type = ROTARY_HEAD;
    head_position[2] = 150;
    head_offset[0] = 7;
    tool_gauge_length = 80;
    const double q[3] = {1, 2, 3};
    double xyz[3];
    kin_machine_axes_from_tool_tip(q, 0, 0, xyz);
    EXPECT_NEAR(xyz[0], 1, 1e-12);
    EXPECT_NEAR(xyz[1], 2, 1e-12);
    EXPECT_NEAR(xyz[2], 83, 1e-12);
}

TEST_F(KinForwardInverse, RotaryRadii) {
    // HEAD C-A, pivot 100 above the gauge point, tool 50: the tip is 150 below the A pivot.
    rotary_type = ROTARY_HEAD;
    rotary_axis1_index = 2;
    plane_of(2, rotary_axis1_plane);
    rotary_axis2_index = 0;
    plane_of(0, rotary_axis2_plane);
    head_position[2] = 100;
    head_position[1] = 20;
    tool_gauge_length = 50;
    double r[2];
    kin_rotary_radii(AxisPosition{{0, 0, 0, 0, 0}}, r);
    EXPECT_NEAR(r[1], std::hypot(20.0, 150.0), 1e-12);  // A plane (Y, Z)
    EXPECT_NEAR(r[0], 20.0, 1e-12);                      // C plane (X, Y)
    // TABLE A-C: radii do not depend on the tool length.
    reset_all();
    rotary_type = ROTARY_TABLE;
    table_position[1] = 10;
    table_offset[0] = 3;
    const AxisPosition m{{13, 30, 40, 0, 0}};
    tool_gauge_length = 10;
    kin_rotary_radii(m, r);
    EXPECT_NEAR(r[0], std::hypot(20.0, 40.0), 1e-12);  // A: (Y - 10, Z)
    EXPECT_NEAR(r[1], std::hypot(10.0, 20.0), 1e-12);  // C: (X - 3, Y - 10)
    double r2[2];
    tool_gauge_length = 500;
    kin_rotary_radii(m, r2);
    EXPECT_EQ(r2[0], r[0]);
    EXPECT_EQ(r2[1], r[1]);
}

TEST_F(KinForwardInverse, ProgramPointOnTableWithOffsetEqualToToolLengthMatchesToolTip) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    for (int mi = 0; mi < count; ++mi) {
        if (machines[mi].type != ROTARY_TABLE) continue;
        apply_machine(machines[mi]);
        current_tool_length = 60.0f;
        tool_length_offset = 60.0;
        const double q[3] = {11, -22, 33};
        double a[3], b[3];
        kin_machine_axes_from_tool_tip(q, 30, -75, a);
        kin_machine_axes_from_program_point(q, 30, -75, b);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << machines[mi].name;
    }
    // On a HEAD machine the program point uses the offset as the tool vector's length.
    apply_machine(machines[1]);
    tool_length_offset = 40;
    const double q[3] = {0, 0, 0};
    double b[3];
    kin_machine_axes_from_program_point(q, 0, 0, b);
    EXPECT_NEAR(b[2], 40, 1e-12);
}

TEST_F(KinForwardInverse, TablePivotRoundTrip) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ang(-180, 180), lin(-100, 100);
    for (int type : {ROTARY_TABLE, ROTARY_MIX}) {
        reset_all();
        rotary_type = type;
        table_position[0] = 12;
        table_position[1] = -5;
        table_position[2] = -40;
        table_offset[1] = 8;
        table_offset[2] = 3;
        for (int trial = 0; trial < 50; ++trial) {
            const double a = ang(rng) * kDeg, b = ang(rng) * kDeg;
            tcp_table_angle_cos_sin[0] = std::cos(a);
            tcp_table_angle_cos_sin[1] = std::sin(a);
            tcp_table_angle_cos_sin[2] = std::cos(b);
            tcp_table_angle_cos_sin[3] = std::sin(b);
            const double p0[3] = {lin(rng), lin(rng), lin(rng)};
            double p[3] = {p0[0], p0[1], p0[2]};
            kin_unrotate_table_pivots(p);
            kin_rotate_table_pivots(p);
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(p[i], p0[i], 1e-9);
        }
    }
    // Zero programmed angles leave the point; HEAD leaves it whatever the angles.
    reset_all();
    rotary_type = ROTARY_TABLE;
    table_position[0] = 5;
    double p[3] = {1, 2, 3};
    kin_unrotate_table_pivots(p);
    kin_rotate_table_pivots(p);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
    rotary_type = ROTARY_HEAD;
    tcp_table_angle_cos_sin[0] = 0;
    tcp_table_angle_cos_sin[1] = 1;
    kin_unrotate_table_pivots(p);
    EXPECT_EQ(p[0], 1);
}

TEST_F(KinForwardInverse, UnrotateTablePivotsByHand) {
    // MIX with C table at tp (10, 0, 0), programmed C 90: (20, 0, 5) turns to (10, 10, 5).
    rotary_type = ROTARY_MIX;
    table_position[0] = 10;
    tcp_table_angle_cos_sin[2] = 0;
    tcp_table_angle_cos_sin[3] = 1;
    double p[3] = {20, 0, 5};
    kin_unrotate_table_pivots(p);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 10);
    EXPECT_EQ(p[2], 5);
}

TEST_F(KinForwardInverse, WorkOffsetArithmetic) {
    active_work_offset = AxisPosition{{1, 2, 3, 4, 5}};
    AxisPosition in{{10, 20, 30, 40, 50}}, out;
    kin_subtract_work_offset(in, out);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[4], 45);
    kin_add_work_offset(out, out);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], in[i]);
}

TEST_F(KinForwardInverse, ProgramAndWorkCoordinatesRoundTrip) {
    rotary_type = ROTARY_TABLE;
    work_offsets[0] = AxisPosition{{5, 6, 7, 0, 0}};
    work_offsets[1] = AxisPosition{{10, 0, 0, 30, 45}};
    kin_activate_work_offset();
    ASSERT_EQ(table_placement_rotated, 1);
    // A tilted plane turned 90 degrees about Z with an origin.
    TiltedPlaneFrame& f = tilted_plane_frame;
    const double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double inv[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        f.rotation[i] = rot[i];
        f.inverse[i] = inv[i];
    }
    f.origin[0] = 1;
    f.origin[1] = 2;
    f.origin[2] = 3;
    const double p[3] = {4, -5, 6};
    double w[3], back[3];
    kin_program_to_work_coords(p, w);
    kin_work_to_program_coords(w, back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12);
    // Without rotation the work point is the frame point plus the offset.
    reset_all();
    active_work_offset = AxisPosition{{100, 200, 300, 0, 0}};
    kin_program_to_work_coords(p, w);
    EXPECT_EQ(w[0], 104);
    EXPECT_EQ(w[1], 195);
    EXPECT_EQ(w[2], 306);
    kin_work_to_program_coords(w, back);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], p[i]);
}

TEST_F(KinForwardInverse, ShiftAlongToolAxisWritesProgramPosition) {
    // HEAD, fixed tool centre point coordinates, no rotary offset.
    rotary_type = ROTARY_HEAD;
    tool_gauge_length = 100;
    current_tool_length = 60.0f;
    tool_length_offset = 60;
    active_work_offset = AxisPosition{{1, 2, 3, 0, 0}};
    machine_position = AxisPosition{{0, 0, 0, 10, 20}};
    tcp_rotary_reference[1] = 5;
    const double tip[3] = {10, 20, 30};
    const double axis[3] = {0, 0, 1};
    kin_shift_along_tool_axis(tip, axis);
    // q = tip + (100 - 60) axis, then z - (100 - 60): the tip again.
    EXPECT_NEAR(program_position[0], 9, 1e-12);
    EXPECT_NEAR(program_position[1], 18, 1e-12);
    EXPECT_NEAR(program_position[2], 27, 1e-12);
    EXPECT_EQ(program_position[3], 10);
    EXPECT_EQ(program_position[4], 15);
}

// The view transform takes a point carried by the table back to where it stands on the machine.
TEST_F(KinForwardInverse, ViewTransformUndoesTheTableTurn) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    for (int mi = 0; mi < count; ++mi) {
        const MachineCase& machine_case = machines[mi];
        if (machine_case.type != ROTARY_TABLE && machine_case.type != ROTARY_MIX) continue;
        apply_machine(machine_case);
        tool_gauge_length = 0.0;
        head_position[0] = head_position[1] = head_position[2] = 0.0;
        angle_head_active = 0;
        machine_position = AxisPosition{{40, -25, 15, 35, -120}};
        set_current_angles(machine_position[3], machine_position[4]);
        double work[3], axis[3], display[3];
        kin_tool_tip_from_machine_axes(machine_position, work, axis);
        kin_apply_rotary_view_transform(work, display);
        // MIX: only the table (second) axis is undone; the head turn about hp = 0 with L = 0 is none.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(display[i], machine_position[i], 1e-9) << machine_case.name;
        // The reversal offsets are added unless switched off.
        view_reversal_offsets[0] = 1000;
        kin_apply_rotary_view_transform(work, display);
        EXPECT_NEAR(display[0], machine_position[0] + 1000, 1e-9);
        view_no_reversal_offsets = 1;
        kin_apply_rotary_view_transform(work, display);
        EXPECT_NEAR(display[0], machine_position[0], 1e-9);
        // An unturned table display leaves the point.
        view_table_not_turned = 1;
        kin_apply_rotary_view_transform(work, display);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(display[i], work[i]);
    }
}

// Every routine that takes a source and a destination gives the same result when they are the
// same array.
TEST_F(KinForwardInverse, TransformsAreCorrectInPlace) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    for (int mi = 0; mi < count; ++mi) {
        apply_machine(machines[mi]);
        machine_position = AxisPosition{{40, -25, 15, 35, -120}};
        set_current_angles(35, -120);
        work_offsets[1] = AxisPosition{{3, 4, 5, 20, 30}};
        kin_activate_work_offset();
        const double p0[3] = {7.5, -3.25, 12.0};
        using Fn = void (*)(const double*, double*);
        const Fn fns[] = {
            [](const double* a, double* b) { kin_rotate_point_by_rotaries(35, -120, a, b); },
            [](const double* a, double* b) { kin_machine_axes_from_tool_tip(a, 35, -120, b); },
            [](const double* a, double* b) { kin_machine_axes_from_program_point(a, 35, -120, b); },
            [](const double* a, double* b) { kin_program_to_work_coords(a, b); },
            [](const double* a, double* b) { kin_work_to_program_coords(a, b); },
            [](const double* a, double* b) { kin_to_work_system(a, b); },
            [](const double* a, double* b) { kin_apply_rotary_view_transform(a, b); },
            [](const double* a, double* b) { kin_rotate_by_current_angles(a, b); },
            [](const double* a, double* b) { kin_rotate_axis1_by_current_angle(a, b); },
            [](const double* a, double* b) { kin_place_point_turned_by_axis1(machine_position, a, b); },
            [](const double* a, double* b) { kin_place_point_mixed(machine_position, a, b); },
            [](const double* a, double* b) { kin_place_point_turned_by_axis2(machine_position, a, b); },
            [](const double* a, double* b) { kin_place_point_turned_by_table_axes(machine_position, a, b); },
            [](const double* a, double* b) { kin_place_point_turned_by_table_axis1(machine_position, a, b); },
        };
        for (size_t f = 0; f < sizeof fns / sizeof fns[0]; ++f) {
            double separate[3], same[3] = {p0[0], p0[1], p0[2]};
            fns[f](p0, separate);
            fns[f](same, same);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(same[i], separate[i]) << machines[mi].name << " routine " << f;
        }
    }
}

}  // namespace

}  // namespace kin_forward_inverse_test
