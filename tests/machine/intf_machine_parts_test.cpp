// Machine-part interference on synthetic scenes: a head box lowered onto a block, walls found only
// by the crossing grids, vice and table together, basic models and their free boxes, table-moved
// axes, and placements that must not misbehave on degenerate geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "intf_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "machine/interference_checks.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"

namespace intf_machine_parts_test {

using intftest::flag;

namespace {

class IntfMachineParts : public ::testing::Test {
protected:
    void SetUp() override { intftest::reset_all(); }
    void TearDown() override { intftest::reset_all(); }

    static void stopping_probes(bool on) {
        output_length_check_mode = on ? 1 : 0;
        holder_check_mode = on ? 1 : 0;
    }
};

AxisPosition at(double x, double y, double z) { return AxisPosition{{x, y, z, 0.0, 0.0}}; }

}  // namespace

// Block 0..40 x 0..40 x 0..20 at pitch 1; a 10 x 10 x 30 head box whose bottom is at the machine Z.
TEST_F(IntfMachineParts, HeadBoxLoweredOntoBlock)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    intftest::set_box_part(head_mesh, {-5, -5, 0, 5, 5, 30});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    struct Case {
        AxisPosition position;
        int32_t want;
    } cases[] = {
        {at(20, 20, 25), 0},    // 5 above the top
        {at(20, 20, 20.5), 0},  // just above
        {at(20, 20, 20), 1},    // bottom face on the top face: segment ends count
        {at(20, 20, 19.5), 1},
        {at(20, 20, 2), 1},
        {at(60, 20, 10), 0},    // beside the block
        {at(44.5, 20, 10), 1},  // the box reaches x = 39.5 .. 49.5 over the edge
        {at(45.5, 20, 10), 0},  // and x = 40.5 .. 50.5 misses it
    };
    for (const Case& c : cases) {
        intf_reset_results();
        machine_position = c.position;
        intf_check_head_part();
        EXPECT_EQ(flag(PAIR_HEAD_WORK), c.want) << c.position[0] << " " << c.position[2];
    }

    // A stopping probe reports the Z grid and sets no flag; a plain probe sets the flag, code 0.
    intf_reset_results();
    stopping_probes(true);
    intf_probe_head_part(at(20, 20, 19.5));
    EXPECT_EQ(head_probe_pair_code.load(), 11);
    EXPECT_EQ(flag(PAIR_HEAD_WORK), 0);
    intf_probe_head_part(at(20, 20, 25));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    holder_check_mode = 3;
    intf_probe_head_part(at(20, 20, 19.5));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    EXPECT_EQ(flag(PAIR_HEAD_WORK), 1);
}

// A wall standing vertical in the work lies along the Z lines: only the X or the Y grid sees it.
TEST_F(IntfMachineParts, VerticalWallFoundByCrossingGrids)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    pair_check_modes[PAIR_HEAD1_WORK] = PAIR_CHECK_PAUSE;
    stopping_probes(true);
    struct Case {
        const char* name;
        double a[3], b[3], c[3], d[3];
        int32_t want;
    } cases[] = {
        {"wall normal to X", {0, -5, 0}, {0, 5, 0}, {0, 5, 30}, {0, -5, 30}, 22},
        {"wall normal to Y", {-5, 0, 0}, {5, 0, 0}, {5, 0, 30}, {-5, 0, 30}, 23},
    };
    for (const Case& c : cases) {
        std::vector<StlTriangle> wall;
        intftest::add_triangle(wall, c.a, c.b, c.c);
        intftest::add_triangle(wall, c.a, c.c, c.d);
        intftest::set_part(head1_mesh, wall);
        intf_probe_head1_part(at(20.3, 20.3, 10));
        EXPECT_EQ(head_probe_pair_code.load(), c.want) << c.name;
        intf_probe_head1_part(at(20.3, 20.3, 20.5));
        EXPECT_EQ(head_probe_pair_code.load(), 0) << c.name;
    }
}

// The head reaches into the vice and down into the table; a stopping probe names the vice only.
TEST_F(IntfMachineParts, VicePrecedesTableInAProbe)
{
    intftest::set_box_part(head_mesh, {-10, -10, 0, 10, 10, 100});
    vice_model_count = 1;
    intftest::set_box_fixture(vice_meshes[0], {0, -20, 0, 40, 20, 30});
    intftest::set_box_fixture(table_mesh, {-100, -100, -50, 100, 100, 0});
    pair_check_modes[PAIR_HEAD_VICE] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_HEAD_TABLE] = PAIR_CHECK_ALARM;

    machine_position = at(0, 0, -5);
    intf_check_head_part();
    EXPECT_EQ(flag(PAIR_HEAD_VICE), 1);
    EXPECT_EQ(flag(PAIR_HEAD_TABLE), 1);

    intf_reset_results();
    stopping_probes(true);
    intf_probe_head_part(at(0, 0, -5));
    EXPECT_EQ(head_probe_pair_code.load(), 14);
    EXPECT_EQ(flag(PAIR_HEAD_VICE), 0);
    EXPECT_EQ(flag(PAIR_HEAD_TABLE), 0);

    // Above the vice (bottom at 31) nothing; beside it (x -60) only the table.
    intf_probe_head_part(at(0, 0, 31));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    intf_probe_head_part(at(-60, 0, -5));
    EXPECT_EQ(head_probe_pair_code.load(), 15);
}

TEST_F(IntfMachineParts, EmptyPartAndIgnoredWork)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    vice_model_count = 1;
    intftest::set_box_fixture(vice_meshes[0], {0, 0, 20, 40, 40, 30});
    pair_check_modes[PAIR_HEAD1_WORK] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_HEAD1_VICE] = PAIR_CHECK_ALARM;
    // No triangles: nothing is set and a probe leaves the code 0.
    machine_position = at(20, 20, 10);
    intf_check_head1_part();
    stopping_probes(true);
    intf_probe_head1_part(at(20, 20, 10));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    for (int p = 0; p < PAIR_CHECK_SETTINGS_COUNT; ++p) EXPECT_EQ(flag(p), 0);
    stopping_probes(false);

    // The box reaches into the work and through the vice: with the work ignored only the vice.
    intftest::set_box_part(head1_mesh, {-5, -5, 0, 5, 5, 30});
    work_ignored = 1;
    intf_check_head1_part();
    EXPECT_EQ(flag(PAIR_HEAD1_WORK), 0);
    EXPECT_EQ(flag(PAIR_HEAD1_VICE), 1);
    work_ignored = 0;
    work_defined = 0;
    intf_reset_results();
    intf_check_head1_part();
    EXPECT_EQ(flag(PAIR_HEAD1_WORK), 0);
    EXPECT_EQ(flag(PAIR_HEAD1_VICE), 1);
    work_defined = 1;
    intf_reset_results();
    intf_check_head1_part();
    EXPECT_EQ(flag(PAIR_HEAD1_WORK), 1);
    EXPECT_EQ(flag(PAIR_HEAD1_VICE), 1);
}

// One basic model held as region pieces: a free box that holds the whole placed part ends the
// test before any piece is looked at, even one the part crosses.
TEST_F(IntfMachineParts, BasicModelFreeBox)
{
    intftest::set_box_part(head_mesh, {-5, -5, 0, 5, 5, 30});
    pair_check_modes[PAIR_HEAD_BASIC] = PAIR_CHECK_ALARM;
    basic_model_count = 1;
    basic_mesh_count = BASIC_PIECE_MAX;
    intftest::set_box_fixture(basic_meshes[7], {-20, -20, -10, 20, 20, 10});  // the head's bottom is in it
    struct Case {
        const char* name;
        double free_low[3], free_high[3];
        int32_t want_flag;
        int32_t want_code;
    } cases[] = {
        {"free box holds the part", {-6, -6, -1}, {6, 6, 31}, 0, 0},
        {"free box touches the part", {-5, -6, -1}, {6, 6, 31}, 1, 18},
        {"free box elsewhere", {100, 100, 100}, {200, 200, 200}, 1, 18},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            basic_gap_low[0][k] = c.free_low[k];
            basic_gap_high[0][k] = c.free_high[k];
        }
        intf_reset_results();
        stopping_probes(false);
        machine_position = at(0, 0, 0);
        intf_check_head_part();
        EXPECT_EQ(flag(PAIR_HEAD_BASIC), c.want_flag) << c.name;
        stopping_probes(true);
        intf_probe_head_part(at(0, 0, 0));
        EXPECT_EQ(head_probe_pair_code.load(), c.want_code) << c.name;
    }
}

// Several basic models: each held whole with its own free box; part triangles inside a model's
// free box are passed over.
TEST_F(IntfMachineParts, SeveralBasicModels)
{
    pair_check_modes[PAIR_HEAD2_BASIC] = PAIR_CHECK_ALARM;
    stopping_probes(true);
    basic_model_count = 2;
    basic_mesh_count = 2;
    intftest::set_box_fixture(basic_meshes[0], {100, 100, 0, 120, 120, 20});  // far away
    intftest::set_box_fixture(basic_meshes[1], {-20, -20, -10, 20, 20, 10});
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            basic_gap_low[i][k] = 500;
            basic_gap_high[i][k] = 600;
        }
    intftest::set_box_part(head2_mesh, {-5, -5, 0, 5, 5, 30});
    intf_probe_head2_part(at(0, 0, 0));
    EXPECT_EQ(head_probe_pair_code.load(), 39);
    intf_probe_head2_part(at(0, 0, 10.5));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    // A free box of the second model around the upper part of the head: the side triangles of the
    // head reach below it and still cross the model's top; a free box around the whole head returns.
    for (int k = 0; k < 3; ++k) {
        basic_gap_low[1][k] = k == 2 ? 1 : -6;
        basic_gap_high[1][k] = k == 2 ? 31 : 6;
    }
    intf_probe_head2_part(at(0, 0, 0));
    EXPECT_EQ(head_probe_pair_code.load(), 39);
    basic_gap_low[1][2] = -1;
    intf_probe_head2_part(at(0, 0, 0));
    EXPECT_EQ(head_probe_pair_code.load(), 0);
}

// X moves the table: the head meets the work where X puts it, and the basic model (on the machine,
// not on the table) where X = 0 puts it.
TEST_F(IntfMachineParts, TableMovedAxesMoveThePartForWorkNotForBasic)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    intftest::set_box_part(head_mesh, {-5, -5, 0, 5, 5, 30});
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    pair_check_modes[PAIR_HEAD_BASIC] = PAIR_CHECK_ALARM;
    basic_model_count = 1;
    basic_mesh_count = BASIC_PIECE_MAX;
    intftest::set_box_fixture(basic_meshes[0], {-10, 10, 0, 10, 30, 18});
    for (int k = 0; k < 3; ++k) {
        basic_gap_low[0][k] = 1000;
        basic_gap_high[0][k] = 1001;
    }
    struct Case {
        int8_t x_moves_table;
        double x;
        int32_t want_work, want_basic;
    } cases[] = {
        {1, 20, 1, 1},
        {1, 60, 0, 1},
        {0, 20, 1, 0},
        {0, 0, 1, 1},  // head over x -5 .. 5 reaches into the work's corner and the model
    };
    for (const Case& c : cases) {
        table_moved_axes[0] = c.x_moves_table;
        intf_reset_results();
        machine_position = at(c.x, 20, 15);
        intf_check_head_part();
        EXPECT_EQ(flag(PAIR_HEAD_WORK), c.want_work) << int(c.x_moves_table) << " " << c.x;
        EXPECT_EQ(flag(PAIR_HEAD_BASIC), c.want_basic) << int(c.x_moves_table) << " " << c.x;
    }
}

// On a TABLE machine HEAD tests every TABLE1 piece: a crossing with the last piece is found.
TEST_F(IntfMachineParts, AllTable1PiecesOnATableMachine)
{
    rotary_type = ROTARY_TABLE;
    table1_piece_count = TABLE1_PIECE_MAX;
    intftest::set_box_fixture(table1_meshes[TABLE1_PIECE_MAX - 1], {-20, -20, -10, 20, 20, 0});
    intftest::set_box_part(head_mesh, {-5, -5, 0, 5, 5, 30});
    pair_check_modes[PAIR_HEAD_TABLE1] = PAIR_CHECK_ALARM;
    machine_position = at(0, 0, -2);
    intf_check_head_part();
    EXPECT_EQ(flag(PAIR_HEAD_TABLE1), 1);
    intf_reset_results();
    machine_position = at(0, 0, 1);
    intf_check_head_part();
    EXPECT_EQ(flag(PAIR_HEAD_TABLE1), 0);
}

// A head turned on a HEAD machine (C then A, pivot 100 above the gauge point): HEAD2 is placed by
// both head axes. A 60 long arm along -Z at A = 90 points along +Y (rotation about X) and reaches
// a vice beside the spindle that it misses when straight.
TEST_F(IntfMachineParts, TurnedHeadIsPlacedByBothHeadAxes)
{
    int n = 0;
    const kintest::MachineCase* machines = kintest::machine_table(&n);
    kintest::apply_machine(machines[1]);  // head C-A, pivot (0, 0, 150), offset (10, -5, 20)
    head_offset[0] = head_offset[1] = head_offset[2] = 0.0;
    head_position_plus_offset[0] = head_position_plus_offset[1] = 0.0;
    head_position_plus_offset[2] = 150.0;
    // Arm: x -2 .. 2, y -2 .. 2, z 90 .. 150 (model), below the pivot at z 150.
    intftest::set_box_part(head2_mesh, {-2, -2, 90, 2, 2, 150});
    vice_model_count = 1;
    // Worked out by hand: at A = 90 about X, (x, y, z) - pivot -> (x, -(z - 150), y) + pivot, so
    // the arm covers y 0 .. 60 at z 148 .. 152; the vice there is 40 .. 50 in y.
    intftest::set_box_fixture(vice_meshes[0], {-10, 40, 140, 10, 50, 160});
    pair_check_modes[PAIR_HEAD2_VICE] = PAIR_CHECK_ALARM;
    stopping_probes(true);
    kintest::set_current_angles(0, 90);
    intf_probe_head2_part(AxisPosition{{0, 0, 0, 0, 90}});
    EXPECT_EQ(head_probe_pair_code.load(), 34);
    kintest::set_current_angles(0, -90);
    intf_probe_head2_part(AxisPosition{{0, 0, 0, 0, -90}});
    EXPECT_EQ(head_probe_pair_code.load(), 0);
    kintest::set_current_angles(0, 0);
    intf_probe_head2_part(AxisPosition{{0, 0, 0, 0, 0}});
    EXPECT_EQ(head_probe_pair_code.load(), 0);
}

// A far vertex (a placement gone wrong) must neither overrun the index conversion nor stop the
// test: the range is clamped to the grid. A triangle that is not a number is passed over.
TEST_F(IntfMachineParts, FarAndNonFiniteTrianglesAreSafe)
{
    intftest::make_block_work({0, 0, 0, 40, 40, 20}, 1.0);
    pair_check_modes[PAIR_HEAD_WORK] = PAIR_CHECK_ALARM;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double a[3], b[3], c[3];
        int32_t want;
    } cases[] = {
        {"far vertices, plane through the work", {5, 5, 10}, {1e60, 5, 10}, {5, 1e60, 10}, 1},
        {"far vertices below the work", {5, 5, -10}, {1e60, 5, -10}, {5, 1e60, -10}, 0},
        {"far negative vertices", {35, 35, 10}, {-1e60, 35, 10}, {35, -1e60, 10}, 1},
        {"a vertex not a number", {5, 5, 10}, {30, 5, 10}, {5, nan, 10}, 0},
        {"a vertex at infinity", {5, 5, 10}, {HUGE_VAL, 5, 10}, {5, 30, 10}, 0},
    };
    for (const Case& c : cases) {
        std::vector<StlTriangle> tri;
        intftest::add_triangle(tri, c.a, c.b, c.c);
        intftest::set_part(head_mesh, tri);
        // The box of a mesh with such vertices is as wide as they make it.
        intf_reset_results();
        machine_position = at(0, 0, 0);
        intf_check_head_part();
        EXPECT_EQ(flag(PAIR_HEAD_WORK), c.want) << c.name;
    }
}

}  // namespace intf_machine_parts_test
