// Work offsets with their rotary offset frames, and part-model placement at the machine position.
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

namespace kin_offsets_placement_test {

using namespace kintest;

namespace {

// Checks how a work offset becomes a placement frame and how model points are placed at the
// machine position, against values worked by hand or taken from the forward kinematics. The
// routines read much of their input from shared globals such as rotary_type, the pivots and
// work_offsets, so a test starts from reset_all, writes the globals it needs, then calls the
// routine. A changed offset or index takes effect only once kin_activate_work_offset runs.
// Matrices hold the images of the unit axes one after another: entries 3k to 3k+2 are where axis k
// goes.
class KinOffsets : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
};

// With both rotary offsets zero, the linear offset must pass through unchanged whatever the
// machine type. Entry 1 is filled without setting work_offset_index, so this relies on reset_all
// leaving that entry selected.
TEST_F(KinOffsets, PlainOffsetOnEveryMachineType) {
    for (int type : {ROTARY_NONE, ROTARY_HEAD, ROTARY_TABLE, ROTARY_MIX}) {
        reset_all();
        rotary_type = type;
        work_offsets[1] = AxisPosition{{10, 20, 30, 0, 0}};
        kin_activate_work_offset();
        EXPECT_EQ(table_placement_offset[0], 10);
        EXPECT_EQ(table_placement_offset[1], 20);
        EXPECT_EQ(table_placement_offset[2], 30);
        // Indices 0, 4 and 8 are the diagonal of a 3x3 matrix, so this expects the exact identity.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(table_placement_rotation[i], (i % 4 == 0) ? 1.0 : 0.0);
        EXPECT_EQ(table_placement_rotated, 0);
        EXPECT_EQ(table_placement_shifted, 1);
        EXPECT_EQ(coordinate_axes_dirty, 1);
        EXPECT_EQ(active_work_offset[2], 30);
        // The matching rotation entry is 1, so this entry shows the bare axis length of 0.2.
        EXPECT_NEAR(table_placement_axes[0], 0.2, 1e-15);
    }
}

TEST_F(KinOffsets, TableOffsetWithCAt90) {
    rotary_type = ROTARY_TABLE;  // A then C, pivots at 0
    work_offsets[1] = AxisPosition{{10, 0, 0, 0, 90}};
    kin_activate_work_offset();
    // The table turn carries the offset with it: (10, 0, 0) turned by C 90 about the origin is (0,
    // 10, 0). Exact comparison needs exact sines and cosines at right angles; a cosine of about
    // 6e-17 in place of 0 would already fail here.
    EXPECT_EQ(table_placement_offset[0], 0);
    EXPECT_EQ(table_placement_offset[1], 10);
    EXPECT_EQ(table_placement_offset[2], 0);
    // The first three entries are the image of X, which C 90 turns to (0, 1, 0).
    EXPECT_EQ(table_placement_rotation[0], 0);
    EXPECT_EQ(table_placement_rotation[1], 1);
    EXPECT_EQ(table_placement_rotation[2], 0);
    EXPECT_EQ(table_placement_rotated, 1);
    // Inverse of the rotation.
    EXPECT_NEAR(table_placement_inverse_rotation[1], -1, 1e-15);
    // A point in work coordinates goes back to program axes.
    const double p[3] = {0, 15, 0};
    double out[3];
    // The origin is subtracted first and the inverse turn follows: (0, 15, 0) - (0, 10, 0) = (0,
    // 5, 0), and -90 degrees about Z makes that (5, 0, 0). Turning first would give (15, -10, 0).
    kin_to_work_system(p, out);
    EXPECT_NEAR(out[0], 5, 1e-12);
    EXPECT_NEAR(out[1], 0, 1e-12);
    EXPECT_NEAR(out[2], 0, 1e-12);
}

// The offset origin is the forward kinematics' tool point of the offset on a TABLE machine with no
// tool length, and the rotation columns are the tool-axis chain of the unit vectors.
TEST_F(KinOffsets, TableFrameAgreesWithForwardKinematics) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    for (int mi = 0; mi < count; ++mi) {
        if (machines[mi].type != ROTARY_TABLE) continue;
        apply_machine(machines[mi]);
        // These two lines must follow apply_machine, which sets up the machine's tool. Any
        // remaining length would move the tip away from the frame origin, since the frame knows
        // nothing of the tool.
        tool_gauge_length = 0.0;
        angle_head_active = 0;
        const AxisPosition o{{12, -7, 25, 33, -140}};
        double origin[3], rot[9], triad[9];
        // The 0.5 is the length of the axes written to triad, which is why each triad entry below
        // must be exactly half its rotation entry.
        kin_build_rotary_offset_frame(o, origin, rot, 0.5, triad);
        double tip[3], axis[3];
        kin_tool_tip_from_machine_axes(o, tip, axis);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(origin[i], tip[i], 1e-9) << machines[mi].name;
        for (int k = 0; k < 3; ++k) {
            double e[3] = {0, 0, 0}, img[3];
            e[k] = 1;
            // Rotating the unit vector of axis k gives the three entries of rot that start at 3k.
            // This pins down the storage order: a transposed matrix would hold the inverse turn.
            kin_rotate_point_by_rotaries(o[3], o[4], e, img);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(rot[3 * k + i], img[i], 1e-12);
                EXPECT_EQ(triad[3 * k + i], 0.5 * rot[3 * k + i]);
            }
        }
    }
}

TEST_F(KinOffsets, MixOffsetTurnsOnlyWithTheTableAxis) {
    rotary_type = ROTARY_MIX;  // head A, table C
    table_position[0] = 10;
    // The 30 belongs to the first axis, which is carried by the head, so it must neither turn the
    // frame nor set the rotated flag.
    work_offsets[1] = AxisPosition{{20, 0, 5, 30, 0}};
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_rotated, 0);
    EXPECT_EQ(table_placement_offset[0], 20);
    EXPECT_EQ(table_placement_rotation[0], 1);
    // Now the table axis has the 90. Relative to the pivot the offset is (10, 0), which turns to
    // (0, 10); adding the pivot back gives (10, 10), and Z stays 5.
    work_offsets[1] = AxisPosition{{20, 0, 5, 0, 90}};
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_rotated, 1);
    EXPECT_EQ(table_placement_offset[0], 10);  // (10, 10, 5): turned about (10, 0)
    EXPECT_EQ(table_placement_offset[1], 10);
    EXPECT_EQ(table_placement_offset[2], 5);
}

// No axis of a HEAD machine carries the part, so even two nonzero rotary offsets leave the frame
// unturned and the linear offset as entered.
TEST_F(KinOffsets, HeadOffsetNeverRotates) {
    rotary_type = ROTARY_HEAD;
    work_offsets[1] = AxisPosition{{1, 2, 3, 45, 90}};
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_rotated, 0);
    EXPECT_EQ(table_placement_rotation[0], 1);
    EXPECT_EQ(table_placement_offset[0], 1);
}

// Entry 0 is the external offset and is added to whichever entry is selected: X is 1 + 10 = 11 and
// Z is 1 + 30 = 31.
TEST_F(KinOffsets, SelectedEntryAddsToTheExternalOffset) {
    work_offsets[0] = AxisPosition{{1, 1, 1, 0, 0}};
    work_offsets[2] = AxisPosition{{10, 20, 30, 0, 0}};
    work_offset_index = 2;
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_position[0], 11);
    EXPECT_EQ(active_work_offset[2], 31);
    // Selecting entry 0 must count it once, giving 1 and not 2.
    work_offset_index = 0;
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_position[0], 1);
    EXPECT_EQ(table_placement_position[2], 1);
    // Zero offset: not shifted.
    work_offsets[0] = AxisPosition{};
    kin_activate_work_offset();
    EXPECT_EQ(table_placement_shifted, 0);
}

TEST_F(KinOffsets, IndexOutsideTheTableSelectsTheExternalOffsetOnly) {
    work_offsets[0] = AxisPosition{{4, 5, 6, 0, 0}};
    // The values cover one below the first entry, one past the last and one far beyond. Each must
    // fall back to the external offset without adding a selected entry.
    for (int bad : {-1, int(CTL_WORK_OFFSET_COUNT), 100000}) {
        work_offset_index = bad;
        kin_activate_work_offset();
        EXPECT_EQ(table_placement_position[0], 4);
        EXPECT_EQ(table_placement_position[2], 6);
    }
}

TEST_F(KinOffsets, SetupFrameFromTheExternalOffset) {
    rotary_type = ROTARY_TABLE;
    work_offsets[0] = AxisPosition{{10, 0, 0, 0, 90}};
    work_offsets[1] = AxisPosition{{50, 50, 50, 0, 0}};  // not part of the setup frame
    // Cleared beforehand so that the last check proves that building the frame raises the flag
    // itself.
    coordinate_axes_dirty = 0;
    kin_build_setup_frame();
    EXPECT_EQ(setup_frame.origin[0], 0);
    EXPECT_EQ(setup_frame.origin[1], 10);
    EXPECT_EQ(setup_frame.rotation[1], 1);
    // The image of X has Y component 1, so this entry is the axis length of the setup triad, 0.05.
    EXPECT_EQ(setup_frame.triad[1], 0.05);
    EXPECT_NEAR(setup_frame.inverse[3], 1, 1e-15);  // inverse image of Y is X
    EXPECT_EQ(coordinate_axes_dirty, 1);
}

// Placement takes the machine position as an argument, but the turn can come from the current
// angles instead. Tests that need a turn therefore call set_current_angles as well, and some pass
// a position whose own angles are zero.
class KinPlacement : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
};

TEST_F(KinPlacement, ModelPlacement) {
    const double t[3] = {1, 2, 3};
    const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // 90 degrees about Z
    double p[3] = {1, 0, 0};
    // A zero flag switches the placement off, so the point must come back untouched although the
    // shift and matrix are given.
    kin_apply_model_placement(0, t, m, p);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    // The shift is applied before the turn: (1, 0, 0) + (1, 2, 3) = (2, 2, 3), which is then
    // rotated. The opposite order would give (1, 3, 3).
    kin_apply_model_placement(1, t, m, p);  // M (2, 2, 3) = (-2, 2, 3)
    EXPECT_EQ(p[0], -2);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 3);
}

// Without a turn, subtracting a pivot and adding it back cancels, so each placement reduces to a
// plain shift whatever the machine's pivots are. The tolerance allows for rounding in that round
// trip. Apart from kin_place_point_mixed, the routines are tried only on the machine types named
// in the conditions.
TEST_F(KinPlacement, ZeroAnglesGivePointPlusMachinePosition) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    const AxisPosition m{{5, -6, 7, 0, 0}};
    const double p[3] = {1, 2, 3};
    for (int mi = 0; mi < count; ++mi) {
        apply_machine(machines[mi]);
        set_current_angles(0, 0);
        double out[3];
        const int type = machines[mi].type;
        if (type == ROTARY_MIX) {
            kin_place_point_turned_by_axis1(m, p, out);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
        }
        kin_place_point_mixed(m, p, out);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
        if (type == ROTARY_HEAD) {
            kin_place_point_turned_by_axis2(m, p, out);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
        }
        if (type == ROTARY_TABLE || type == ROTARY_MIX) {
            kin_place_point_by_rotary_type(m, p, out);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
        }
        if (type == ROTARY_TABLE) {
            kin_place_point_turned_by_table_axes(m, p, out);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
            kin_place_point_turned_by_table_axis1(m, p, out);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], p[i] + m[i], 1e-12);
        }
    }
}

TEST_F(KinPlacement, HeadPartAtOriginAndZeroAnglesIsThePointItself) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    // Entry 1 of the machine table is a HEAD machine; reordering the table would change what this
    // test covers.
    apply_machine(machines[1]);
    const double p[3] = {3, 4, 5};
    double out[3];
    kin_place_point_turned_by_axis2(AxisPosition{}, p, out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], p[i]);
}

TEST_F(KinPlacement, ByRotaryTypeLeavesTheOutputOnHeadAndNone) {
    for (int type : {ROTARY_HEAD, ROTARY_NONE}) {
        rotary_type = type;
        // The marker values show that nothing is written for these types. A caller must therefore
        // give the output a value beforehand or not use it afterwards.
        double out[3] = {-1, -2, -3};
        const double p[3] = {1, 1, 1};
        kin_place_point_by_rotary_type(AxisPosition{{1, 2, 3, 4, 5}}, p, out);
        EXPECT_EQ(out[0], -1);
        EXPECT_EQ(out[1], -2);
        EXPECT_EQ(out[2], -3);
    }
}

// The tool tip as a point of the head equals the forward kinematics: on HEAD machines through
// both head axes, on MIX machines through the head axis seen in the table frame, and on TABLE
// machines the machine point in the work frame.
TEST_F(KinPlacement, PlacedToolTipMatchesForwardKinematics) {
    int count = 0;
    const MachineCase* machines = machine_table(&count);
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> lin(-300, 300), rot(-360, 360);
    for (int mi = 0; mi < count; ++mi) {
        const MachineCase& machine_case = machines[mi];
        apply_machine(machine_case);
        // The spindle tip below lies straight down Z, which matches the forward kinematics only
        // while no angle head redirects the tool.
        angle_head_active = 0;
        for (int trial = 0; trial < 50; ++trial) {
            const AxisPosition m{{lin(rng), lin(rng), lin(rng), rot(rng), rot(rng)}};
            // The forward kinematics gets its angles from m, while placement can draw on the
            // current angles, so both must hold the same pair for the results to agree.
            set_current_angles(m[3], m[4]);
            double tip[3], axis[3], out[3];
            kin_tool_tip_from_machine_axes(m, tip, axis);
            // In head coordinates the gauge point is the origin and the tool tip lies one tool
            // length below it.
            const double spindle_tip[3] = {0, 0, -machine_case.tool_length};
            if (machine_case.type == ROTARY_HEAD) {
                kin_place_point_turned_by_axis2(m, spindle_tip, out);
            } else if (machine_case.type == ROTARY_MIX) {
                kin_place_point_turned_by_axis1(m, spindle_tip, out);
            } else if (machine_case.type == ROTARY_TABLE) {
                kin_place_point_turned_by_table_axes(m, spindle_tip, out);
            } else {
                // Other machine types have no matching placement routine here, and out would be
                // compared without having been written.
                continue;
            }
            for (int i = 0; i < 3; ++i) ASSERT_NEAR(out[i], tip[i], 1e-9) << machine_case.name;
        }
    }
}

TEST_F(KinPlacement, MixedTurnsAboutTheFirstAxisPivot) {
    // HEAD with first axis C: pivot hp + ho = (10, 0, 0); a point at (20, 0, 0) turned by 90 -> (10, 10, 0).
    rotary_type = ROTARY_HEAD;
    // The axis index and its plane describe the same axis and have to be changed together.
    rotary_axis1_index = 2;
    plane_of(2, rotary_axis1_plane);
    head_position_plus_offset[0] = 10;
    head_position[0] = 99;  // not used on HEAD machines
    set_current_angles(90, 0);
    const double p[3] = {20, 0, 0};
    double out[3];
    // The machine position is added after the turn: (10, 10, 0) + (1, 1, 1) = (11, 11, 1). Had the
    // pivot been the 99 in head_position, the result would be (100, -78, 1).
    kin_place_point_mixed(AxisPosition{{1, 1, 1, 0, 0}}, p, out);
    EXPECT_NEAR(out[0], 11, 1e-12);
    EXPECT_NEAR(out[1], 11, 1e-12);
    EXPECT_NEAR(out[2], 1, 1e-12);
    // MIX uses the head position.
    rotary_type = ROTARY_MIX;
    // The sum of position and offset still holds 10, so the result tells the two pivots apart:
    // about 0 the point turns to (0, 20, 0), about 10 it would turn to (10, 10, 0).
    head_position[0] = 0;
    kin_place_point_mixed(AxisPosition{}, p, out);
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], 20, 1e-12);
}

TEST_F(KinPlacement, TurnedByTableAxis1AboutThePivot) {
    rotary_type = ROTARY_TABLE;  // A first
    table_position[1] = 10;
    set_current_angles(90, 0);
    const double p[3] = {0, 20, 0};
    double out[3];
    // Adding the pivot back to (0, 0, 10) gives (0, 10, 10). A turn about the origin would give
    // (0, 0, 20).
    kin_place_point_turned_by_table_axis1(AxisPosition{}, p, out);  // (0, 10, 0) about X by 90 -> (0, 0, 10)
    EXPECT_NEAR(out[0], 0, 1e-12);
    EXPECT_NEAR(out[1], 10, 1e-12);
    EXPECT_NEAR(out[2], 10, 1e-12);
}

}  // namespace

}  // namespace kin_offsets_placement_test
