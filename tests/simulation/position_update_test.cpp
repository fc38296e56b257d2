// The position derivation: ordinary machine axes from the program, machine-coordinate moves, the
// polar form of a position and the point of a three-dimensional arc step. Expected values by hand.
#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/move_record.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/move_state.h"
#include "simulation/position_update.h"

namespace position_update_test {

using namespace worktest;

namespace {

class PositionUpdate : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

TEST_F(PositionUpdate, OrdinaryModeAddsTheWorkOffsetAndTheToolLengthTerm)
{
    active_work_offset = AxisPosition{{100, -50, -300, 0, 0}};
    current_tool_length = 40.0f;
    tool_gauge_length = 150.0;
    for (int32_t axes : {3, 5}) {
        SCOPED_TRACE(axes);
        machine_axis_count = axes;
        program_position = AxisPosition{{10, 20, 30, 0, 0}};
        sim_update_current_position();
        EXPECT_EQ(machine_position[0], 110.0);
        EXPECT_EQ(machine_position[1], -30.0);
        EXPECT_EQ(machine_position[2], 30.0 - 300.0 + (150.0 - 40.0));
        // The tip lies the tool length below the programmed point, in the work's frame.
        EXPECT_NEAR(tool_tip_work_position[0], 110.0, 1e-12);
        EXPECT_NEAR(tool_tip_work_position[2], 30.0 - 300.0 - 40.0, 1e-12);
        EXPECT_EQ(current_tool_axis[2], 1.0);
    }
    // Cosines of the machine rotary values are exact at quarter turns.
    machine_axis_count = 5;
    for (double a : {0.0, 90.0, 180.0, 270.0}) {
        program_position = AxisPosition{{0, 0, 0, a, 0}};
        sim_update_current_position();
        EXPECT_EQ(rotary_angle_cos_sin[0], a == 0.0 ? 1.0 : a == 180.0 ? -1.0 : 0.0);
    }
}

TEST_F(PositionUpdate, MachineCoordinateMoveDerivesTheProgram)
{
    machine_coordinate_move = 2;
    active_work_offset = AxisPosition{{100, 0, -300, 0, 0}};
    current_tool_length = 40.0f;
    tool_gauge_length = 150.0;
    machine_position = AxisPosition{{150, 10, -100, 0, 0}};
    sim_update_current_position();
    EXPECT_EQ(program_position[0], 50.0);
    EXPECT_EQ(program_position[2], 200.0);
    EXPECT_EQ(axis_position[2], 200.0 - 110.0);  // the length term taken off
    machine_coordinate_move = 0;
}

TEST_F(PositionUpdate, PolarFormByQuadrant)
{
    polar_angle_offset = 10.0;
    struct Row {
        double x, y, radius, angle;
    } rows[] = {{0, 0, 0, 0},   {-5, 0, 5, 180}, {0, -5, 5, 270}, {0, 5, 5, 90},
                {1, -1, std::sqrt(2.0), 315}, {1, 1, std::sqrt(2.0), 45}, {-1, 1, std::sqrt(2.0), 135},
                {-1, -1, std::sqrt(2.0), 225}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.angle);
        AxisPosition out{};
        const double a = sim_polar_position(AxisPosition{{r.x, r.y, 7, 3, 0}}, 0, out);
        EXPECT_NEAR(out[0], r.radius, 1e-12);
        EXPECT_NEAR(a, r.angle + 10.0, 1e-12);
        EXPECT_EQ(out[1], 0.0);
        EXPECT_EQ(out[2], 7.0);
        EXPECT_EQ(out[3], 3.0);
    }
}

TEST_F(PositionUpdate, ArcPointAlongTwoVectors)
{
    const double centre[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, n[3] = {0, 0, 1};
    double out[3] = {9, 9, 9};
    sim_offset_point_along_blend(centre, u, v, n, 2.0, 0.0, 1.0, 0.5, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], 4.0);
    EXPECT_DOUBLE_EQ(out[2], 3.5);
    // A zero blend vector leaves the point as it was.
    const double zero[3] = {0, 0, 0};
    double kept[3] = {9, 8, 7};
    sim_offset_point_along_blend(centre, zero, zero, n, 2.0, 1.0, 0.0, 0.5, kept);
    EXPECT_EQ(kept[0], 9.0);
    EXPECT_EQ(kept[1], 8.0);
    EXPECT_EQ(kept[2], 7.0);
}

}  // namespace

}  // namespace position_update_test
