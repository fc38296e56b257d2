// The position update by interpolation mode and the blocks without motion, against geometry worked
// out here with plain rotation matrices: tool centre point control and a tilted plane on the A/C
// trunnion sample machine, polar and cylindrical interpolation, the coordinate cancels, the
// position preset, the offset re-derivation, the shortest rotary route and G53.6 about a fixed tip.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/mode_blocks.h"
#include "simulation/move_source.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"

namespace mode_positions_test {

using namespace worktest;

namespace {

constexpr double kDeg = kPi / 180.0;

struct Vec {
    double x, y, z;
};
Vec rot_x(Vec v, double deg)
{
    const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
    return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}
Vec rot_z(Vec v, double deg)
{
    const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
Vec add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec scale(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }

// The trunnion of table_5axis.mtl: A tilts about X through the pivot TP = (0, 0, -340); C turns the
// round table about Z through TP + TO, TO = (0, 0, 40), the centre of the table's top (machine Z0 is
// the home above it). A table turn by +angle turns the work by -angle in machine coordinates (the
// tool then moves positively against the work). The spindle gauge point lies L above the tip along
// machine Z. The work's origin lies at `origin` in machine coordinates with the table unturned: the
// machine's origin where no work offset is set, the table's centre under G54 of the sample
// controller of the trunnion (kTableTop).
const Vec kTP{0, 0, -340}, kTO{0, 0, 40}, kTableTop{0, 0, -300};
Vec work_to_machine(Vec q, double a, double c, Vec origin = {0, 0, 0})
{
    return add(kTP, rot_x(add(kTO, rot_z(sub(sub(add(q, origin), kTP), kTO), -c)), -a));
}

void expect_vec(const double* got, Vec want, double tol = 1e-9)
{
    EXPECT_NEAR(got[0], want.x, tol);
    EXPECT_NEAR(got[1], want.y, tol);
    EXPECT_NEAR(got[2], want.z, tol);
}

class ModePositions : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
    void load_trunnion()
    {
        machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/table_5axis.mtl";
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1);
        ASSERT_EQ(rotary_type, ROTARY_TABLE);
        ASSERT_EQ(machine_axis_count, 5);
    }
    // The trunnion with a sample controller (and tool table), no external offset and every work
    // offset at the centre of the table's top (as G54 of the trunnion's sample controller puts it); the program written to
    // a temporary file and selected for the interpreter, the tool at start (program coordinates).
    // Returns the file's path, empty when it could not be written.
    std::string select_trunnion_program(const char* controller, const char* tool_table, const char* file_name,
                                        const char* text, AxisPosition start)
    {
        const std::string dir = ZORVEK_SAMPLES_DIR;
        load_trunnion();
        ctl_read_controller_file_at(dir + "/" + controller);
        if (tool_table != nullptr) {
            tool_table_path = dir + "/" + tool_table;
            ttl_read_tool_table();
        }
        external_work_offset = AxisPosition{};
        for (int i = 1; i < CTL_WORK_OFFSET_COUNT; ++i)
            work_offsets[i] = AxisPosition{{kTableTop.x, kTableTop.y, kTableTop.z, 0, 0}};
        const std::string nc = ::testing::TempDir() + std::to_string(getpid()) + "_" + file_name;
        std::FILE* f = std::fopen(nc.c_str(), "w");
        if (f == nullptr) return "";
        std::fputs(text, f);
        std::fclose(f);
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", nc.c_str());
        sim_use_interpreter_source();
        program_position = start;
        sim_update_current_position();
        return nc;
    }
};

TEST_F(ModePositions, ToolCentrePointKeepsTheTipOnTheProgrammedPoint)
{
    load_trunnion();
    const double L = 100.0;
    tool_gauge_length = L;
    current_tool_length = 100.0f;
    tool_length_offset = 100.0;
    tcp_mode = 1;
    struct Row {
        double x, y, z, a, c;
    } rows[] = {{10, 20, 5, 30, 45}, {-15, 7, 12, -90, 270}, {0, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.a);
        program_position = AxisPosition{{r.x, r.y, r.z, r.a, r.c}};
        sim_update_current_position();
        const Vec q{r.x, r.y, r.z};
        expect_vec(tool_tip_work_position, q);
        expect_vec(machine_position.v, add(work_to_machine(q, r.a, r.c), {0, 0, L}));
        EXPECT_EQ(machine_position[3], r.a);
        EXPECT_EQ(machine_position[4], r.c);
        // The tool stands along machine Z: in work coordinates that is Z turned by A, then by C.
        expect_vec(current_tool_axis, rot_z(rot_x({0, 0, 1}, r.a), r.c));
    }
}

TEST_F(ModePositions, TiltedPlaneTurnsTheTableToThePlaneAndPlacesTheTip)
{
    load_trunnion();
    const double L = 120.0, tool = 80.0;
    tool_gauge_length = L;
    current_tool_length = static_cast<float>(tool);
    // A plane tilted 30 degrees about X: its Z axis is X-turned Z.
    const double c = std::cos(30 * kDeg), s = std::sin(30 * kDeg);
    const double rotation[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i) tilted_plane_frame.rotation[i] = rotation[i];
    tilted_plane_state = 1;
    tilted_plane_changed = 1;  // the tool has been turned to the plane
    program_position = AxisPosition{{10, 5, 2, 0, 0}};
    sim_update_current_position();
    // The axis of least turn from A0 C0 is A30 C0 (A-30 C180 needs half a turn of C).
    EXPECT_NEAR(machine_position[3], 30.0, 1e-9);
    EXPECT_NEAR(std::remainder(machine_position[4], 360.0), 0.0, 1e-9);
    const Vec axis = rot_x({0, 0, 1}, 30);
    const Vec point = rot_x({10, 5, 2}, 30);  // the program point in work coordinates
    const Vec tip = sub(point, scale(axis, tool));
    expect_vec(tool_tip_work_position, tip);
    expect_vec(current_tool_axis, axis);
    expect_vec(machine_position.v, add(work_to_machine(tip, 30, 0), {0, 0, L}));
}

TEST_F(ModePositions, PolarAndCylindricalFormsOfTheMachineAxes)
{
    active_work_offset = AxisPosition{{10, 0, 5, 0, 0}};
    // Polar: radius in X, angle in the second rotary axis.
    osp_coordinate_mode = 1;
    polar_angle_offset = 15.0;
    program_position = AxisPosition{{-3, 4, -2, 0, 0}};
    sim_update_current_position();
    EXPECT_NEAR(machine_position[0], 5.0 + 10.0, 1e-12);
    EXPECT_EQ(machine_position[1], 0.0);
    EXPECT_NEAR(machine_position[2], 3.0, 1e-12);
    EXPECT_NEAR(machine_position[4], std::atan2(4.0, -3.0) / kDeg + 15.0, 1e-9);
    osp_coordinate_mode = 0;
    polar_angle_offset = 0.0;
    // Cylindrical in the ZX plane: the circumference of a 50 mm radius runs along X, the radial
    // position is kept in Y.
    cylindrical_interpolation = 1;
    plane_normal_axis = 1;
    cylindrical_axis = 0;
    cylinder_mm_per_degree = 50.0 * kDeg;
    program_position = AxisPosition{{50.0 * 36.0 * kDeg, 48, -3, 0, 0}};
    sim_update_current_position();
    EXPECT_NEAR(machine_position[0], 48.0 + 10.0, 1e-12);
    EXPECT_EQ(machine_position[1], 0.0);
    EXPECT_NEAR(machine_position[2], 2.0, 1e-12);
    EXPECT_NEAR(machine_position[4], 36.0, 1e-9);
}

// ---- Blocks without motion ----------------------------------------------------------------------

SimMove block(int32_t command, int32_t has_motion = 0)
{
    SimMove m = line_move(1, AxisPosition{}, AxisPosition{});
    m.block_command = command;
    m.has_motion = has_motion;
    return m;
}

TEST_F(ModePositions, CoordinateCancelTakesTheProgramFromTheMachine)
{
    active_work_offset = AxisPosition{{100, 50, -200, 0, 0}};
    tool_gauge_length = 150.0;
    current_tool_length = 100.0f;
    tool_length_comp_active = 1;
    tool_length_axis = 2;
    tool_length_offset = 100.0;
    machine_position = AxisPosition{{130, 40, -20, 0, 0}};
    tilted_plane_changed = 1;
    const int32_t commands[] = {69, 255};
    for (int32_t cmd : commands) {
        SCOPED_TRACE(cmd);
        SimMove m = block(cmd, 1);
        EXPECT_EQ(sim_handle_block_modes(m, 0), BLOCK_MODE_NEXT);
        // Machine minus offset is the controlled point; the tool (150 - 100) comes off Z.
        EXPECT_EQ(previous_axis_position[0], 30.0);
        EXPECT_EQ(previous_axis_position[2], 180.0);
        EXPECT_EQ(axis_position[2], 130.0);
        EXPECT_EQ(move_end[2], 30.0);  // and the programmed length offset off the block end
        EXPECT_EQ(tilted_plane_changed, 0);
        EXPECT_EQ(tilted_plane_active, 0);
    }
}

// G69 while a coordinate rotation is being cancelled: the block finish takes the rotation off (the
// end becomes the tool's place in plain program coordinates, the length offset off Z) and the
// block goes on; nothing is taken from the machine.
TEST_F(ModePositions, CoordinateRotationCancelIsFinishedByTheBlock)
{
    active_work_offset = AxisPosition{{100, 50, -200, 0, 0}};
    tool_length_comp_active = 1;
    tool_length_axis = 2;
    tool_length_offset = 100.0;
    machine_position = AxisPosition{{130, 40, -20, 0, 0}};
    axis_position = AxisPosition{{5, 6, 107, 0, 0}};
    tilted_plane_active = 3;
    rotation3d_count = 1;
    rotation_centre_mode = 1;  // turned about an axis given by I, J or K
    SimMove m = block(69, 0);
    m.arc_3d_mode = 3;
    EXPECT_EQ(sim_handle_block_modes(m, 0), BLOCK_MODE_MOVE);
    EXPECT_EQ(previous_axis_position[0], 5.0);
    EXPECT_EQ(previous_axis_position[2], 107.0);
    EXPECT_EQ(move_end[0], 5.0);
    EXPECT_EQ(move_end[2], 7.0);
    EXPECT_EQ(tilted_plane_active, 0);
    EXPECT_EQ(rotation3d_count, 0);
}

TEST_F(ModePositions, PositionPresetStartsTheNextMoveAtTheProgramPosition)
{
    program_position = AxisPosition{{7, 8, 9, 0, 0}};
    previous_axis_position = AxisPosition{{1, 1, 1, 0, 0}};
    SimMove m = block(92);
    EXPECT_EQ(sim_handle_block_modes(m, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(previous_axis_position[0], 7.0);
    EXPECT_EQ(previous_axis_position[2], 9.0);
    EXPECT_EQ(machine_position[0], 7.0);
}

TEST_F(ModePositions, OffsetSettingRederivesFromTheMachineUntilItsEndBlock)
{
    active_work_offset = AxisPosition{{10, 0, 0, 0, 0}};
    machine_position = AxisPosition{{25, 3, 4, 0, 0}};
    offset_recompute_state = 1;
    tool_length_offset_copy = 12.0;
    SimMove m = block(1, 1);
    EXPECT_EQ(sim_handle_block_modes(m, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(previous_axis_position[0], 15.0);
    EXPECT_EQ(move_end[0], 15.0);
    EXPECT_EQ(tool_length_offset_copy, 0.0);
    EXPECT_EQ(offset_recompute_state, 1);
    // Without a copy the path replay's 354 only ends the state; the run's re-derives.
    previous_axis_position = AxisPosition{};
    SimMove end = block(354);
    EXPECT_EQ(sim_handle_block_modes(end, 1), BLOCK_MODE_NEXT);
    EXPECT_EQ(offset_recompute_state, 0);
    EXPECT_EQ(previous_axis_position[0], 0.0);
    offset_recompute_state = 1;
    EXPECT_EQ(sim_handle_block_modes(end, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(offset_recompute_state, 0);
    EXPECT_EQ(previous_axis_position[0], 15.0);
}

TEST_F(ModePositions, G49UnderKeepRederivesFromTheMachineUntilTheNextAxisWord)
{
    // G49MODE KEEP: the block parser's cancel leaves the machine where it stands, and the run takes
    // the program position from the machine until an axis word moves again.
    g49_mode = 1;
    tool_length_comp_active = 1;
    tool_length_axis = 2;
    tool_length_offset = tool_length_offset_copy = 25.0;
    active_work_offset = AxisPosition{{10, 0, 0, 0, 0}};
    machine_position = AxisPosition{{30, 5, 60, 0, 0}};
    nc_execute_block("G49\n");
    EXPECT_EQ(offset_recompute_state, 1);
    SimMove cancel = block(49);
    EXPECT_EQ(sim_handle_block_modes(cancel, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(previous_axis_position[0], 20.0);
    EXPECT_EQ(previous_axis_position[2], 60.0);
    EXPECT_EQ(move_end[2], 60.0);
    EXPECT_EQ(tool_length_offset_copy, 0.0);
    // The next axis word ends the state; that block is moved as usual.
    block_command = 0;
    nc_execute_block("Z50.\n");
    EXPECT_EQ(offset_recompute_state, 2);
    SimMove next = block(1, 1);
    EXPECT_EQ(sim_handle_block_modes(next, 0), BLOCK_MODE_MOVE);
    EXPECT_EQ(offset_recompute_state, 0);
    g49_mode = 0;
}

TEST_F(ModePositions, InterpolationSwitchesMakeThePositionsAgree)
{
    // Polar on: radius 20 at 90 degrees (offset 30: the rotary value is 120) is the point (0, 20).
    polar_angle_offset = 30.0;
    move_end = axis_position = AxisPosition{{20, 0, 5, 0, 120}};
    polar_interpolation_state = 1;
    SimMove on = block(121);
    EXPECT_EQ(sim_handle_block_modes(on, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(polar_interpolation_state, 0);
    for (const AxisPosition* p : {&move_end, &move_start, &axis_position, &previous_axis_position, &program_position}) {
        EXPECT_NEAR((*p)[0], 0.0, 1e-12);
        EXPECT_NEAR((*p)[1], 20.0, 1e-12);
    }
    // Polar off: back to radius and angle.
    move_end = AxisPosition{{-10, 10, 5, 0, 0}};
    polar_interpolation_state = 2;
    SimMove off = block(131);
    EXPECT_EQ(sim_handle_block_modes(off, 0), BLOCK_MODE_NEXT);
    EXPECT_NEAR(move_start[0], std::sqrt(200.0), 1e-12);
    EXPECT_EQ(move_start[1], 0.0);
    EXPECT_NEAR(axis_position[4], 135.0 + 30.0, 1e-9);
    polar_angle_offset = 0.0;
    // Cylindrical on in the ZX plane: X 50 goes to Y, C 36 to 36 degrees of a 50 mm circumference in X.
    plane_normal_axis = 1;
    cylindrical_axis = 0;
    cylinder_mm_per_degree = 50.0 * kDeg;
    cylindrical_interpolation = 1;
    move_end = axis_position = AxisPosition{{50, 0, -3, 0, 36}};
    cylindrical_mode_kind = 1;
    SimMove cyl = block(71);
    EXPECT_EQ(sim_handle_block_modes(cyl, 0), BLOCK_MODE_NEXT);
    EXPECT_NEAR(previous_axis_position[0], 50.0 * 36.0 * kDeg, 1e-12);
    EXPECT_EQ(previous_axis_position[1], 50.0);
    EXPECT_EQ(previous_axis_position[4], 0.0);
    // While it is on, a block without motion changes nothing.
    SimMove idle = block(1);
    EXPECT_EQ(sim_handle_block_modes(idle, 0), BLOCK_MODE_NEXT);
    // Off: the way back, and the mode ends.
    cylindrical_mode_kind = 2;
    EXPECT_EQ(sim_handle_block_modes(cyl, 0), BLOCK_MODE_NEXT);
    EXPECT_NEAR(move_start[0], 50.0, 1e-12);
    EXPECT_EQ(move_start[1], 0.0);
    EXPECT_NEAR(move_start[4], 36.0, 1e-9);
    EXPECT_EQ(cylindrical_interpolation, 0);
    // Plane selections without motion are dropped; with motion the block goes on.
    SimMove plane = block(18);
    EXPECT_EQ(sim_handle_block_modes(plane, 0), BLOCK_MODE_NEXT);
    SimMove moving = block(1, 1);
    EXPECT_EQ(sim_handle_block_modes(moving, 0), BLOCK_MODE_MOVE);
}

TEST_F(ModePositions, ToolCentrePointSwitchOnTakesTheTableAnglesAsReference)
{
    load_trunnion();
    tool_gauge_length = 100.0;
    current_tool_length = 100.0f;
    tool_length_offset = 100.0;
    tcl_coordinate_mode = 0;  // coordinates turn with the table
    program_position = AxisPosition{{10, 0, 0, 0, 90}};
    sim_update_current_position();
    const AxisPosition machine_before = machine_position;
    tcp_mode = 1;
    tcp_transition = 1;
    SimMove m = block(434);
    EXPECT_EQ(sim_handle_block_modes(m, 0), BLOCK_MODE_NEXT);
    EXPECT_EQ(tcp_transition, 0);
    EXPECT_EQ(tcp_rotary_reference[1], 90.0);
    EXPECT_NEAR(tcp_table_angle_cos_sin[2], 0.0, 1e-15);
    EXPECT_NEAR(tcp_table_angle_cos_sin[3], 1.0, 1e-15);
    // The machine does not move: the same machine axes come back from the new program position.
    sim_update_current_position();
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(machine_position[i], machine_before[i], 1e-9) << i;
    EXPECT_EQ(program_position[4], 0.0);
}

// ---- Rotary routes and machine-axis moves ---------------------------------------------------------

TEST_F(ModePositions, ShortestRouteTurnsTheShortWayAndWrapsIntoItsRange)
{
    use_script();
    rotary_stroke_flags[1] = 1;
    rotary_range_set[1] = 1;
    rotary_ranges[1][0] = 0.0;
    rotary_ranges[1][1] = 360.0;
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 350}}, AxisPosition{{0, 0, 0, 0, 10}})};
    program_position = AxisPosition{{0, 0, 0, 0, 350}};
    run_mode = 1;
    const HostResult r = run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    // 20 degrees at the start radius 1 and end radius 1: 20 x 2 pi / 360 = 0.349 mm, one step.
    EXPECT_EQ(run_step_count, 1);
    EXPECT_NEAR(program_position[4], 10.0, 1e-12);
    // A longer turn at 100 mm: 40 degrees the short way, 40 x (1 + 1) pi / 360 mm at the mean radius.
    reset_all();
    use_script();
    rotary_stroke_flags[1] = 1;
    rotary_range_set[1] = 1;
    rotary_ranges[1][0] = -180.0;
    rotary_ranges[1][1] = 180.0;
    move_pitch_length = 0.1;
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 160}}, AxisPosition{{0, 0, 0, 0, -160}})};
    program_position = AxisPosition{{0, 0, 0, 0, 160}};
    run_mode = 1;
    const HostResult r2 = run_with_host();
    const int64_t n = static_cast<int64_t>(std::ceil(40.0 * 2.0 * kPi / 360.0 / 0.1));
    EXPECT_EQ(run_step_count, n);
    ASSERT_EQ(static_cast<int64_t>(r2.redraw_positions.size()), n);
    for (int64_t j = 0; j < n; ++j) {
        double want = 160.0 + 40.0 * static_cast<double>(j + 1) / static_cast<double>(n);
        if (want > 180.0) want -= 360.0;
        EXPECT_NEAR(r2.redraw_positions[j][4], want, 1e-9) << j;
    }
    EXPECT_NEAR(program_position[4], -160.0, 1e-12);
}

TEST_F(ModePositions, G536TurnsTheTableAboutTheFixedTip)
{
    load_trunnion();
    tool_gauge_length = 100.0;
    current_tool_length = 100.0f;
    // The plane's tool axis: Z tilted 20 degrees about X; the table turns A to 20 over the steps.
    const double c = std::cos(20 * kDeg), s = std::sin(20 * kDeg);
    const double rotation[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i) tilted_plane_frame.rotation[i] = rotation[i];
    tilted_plane_mode = 0;
    program_position = AxisPosition{{12, -6, 4, 0, 0}};
    sim_update_current_position();
    const Vec tip{tool_tip_work_position[0], tool_tip_work_position[1], tool_tip_work_position[2]};
    use_script();
    SimMove m = line_move(0, program_position, program_position);
    m.block_command = 536;
    script.moves = {m};
    block_command = 536;
    run_mode = 1;
    const HostResult r = run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    ASSERT_GE(r.redraws, 2);
    EXPECT_NEAR(machine_position[3], 20.0, 1e-9);
    // At every step the machine holds the same work point under the tool: machine - L Z is the tip
    // carried by the table at the step's angles.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(tool_tip_work_position[i], (&tip.x)[i], 1e-9);
    expect_vec(machine_position.v, add(work_to_machine(tip, 20.0, machine_position[4]), {0, 0, 100.0}));
    block_command = 0;
}

}  // namespace

namespace {

// A lathe-kind round table turns the work under the tool at every step: a D6 flat tool plunged
// 5 mm at 20 mm from the table's axis cuts the ring 17 < r < 23, not a hole.
TEST_F(ModePositions, LatheTableCutsARingAroundItsAxis)
{
    load_trunnion();
    table2_kind = PART_KIND_LATHE;
    EXPECT_EQ(sim_turning_axis(), 4);
    const double pitch = 0.5;
    make_stock(-25, -25, 0, 25, 25, 20, pitch);
    work_pitch = pitch;
    move_pitch_length = pitch;
    set_tool(FLAT, 6.0, 0.0, 20.0);
    use_script();
    script.moves = {line_move(0, AxisPosition{{20, 0, 25, 0, 0}}, AxisPosition{{20, 0, 21, 0, 0}}),
                    line_move(1, AxisPosition{{20, 0, 21, 0, 0}}, AxisPosition{{20, 0, 15, 0, 0}})};
    program_position = AxisPosition{{20, 0, 25, 0, 0}};
    const double before = z_grid_volume();
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    const double ring = kPi * (23.0 * 23.0 - 17.0 * 17.0) * 5.0;
    // The grid errs by half a pitch over both rims of the ring; the scallops of 252 positions are far
    // smaller.
    EXPECT_NEAR(before - z_grid_volume(), ring, 2.0 * kPi * (23.0 + 17.0) * 5.0 * pitch * 0.5);
    EXPECT_EQ(program_position[4], 0.0);  // the turning angle is not kept
}

TEST_F(ModePositions, TurningAxisByKindModeAndMachine)
{
    EXPECT_EQ(sim_turning_axis(), -1);
    rotary_type = ROTARY_TABLE;
    struct Row {
        int32_t type, kind1, kind2, lathe1, lathe2, axis;
    } rows[] = {
        {ROTARY_TABLE, PART_KIND_LATHE, 0, 0, 0, 3}, {ROTARY_TABLE, 0, PART_KIND_LATHE, 0, 0, 4},
        {ROTARY_TABLE, 0, 0, 1, 0, 3},               {ROTARY_TABLE, 0, 0, 0, 1, 4},
        {ROTARY_MIX, PART_KIND_LATHE, 0, 1, 0, 4},
    };
    for (const Row& r : rows) {
        rotary_type = r.type;
        table1_kind = r.kind1;
        table2_kind = r.kind2;
        lathe1_mode = r.lathe1;
        lathe2_mode = r.lathe2;
        EXPECT_EQ(sim_turning_axis(), r.axis) << r.type << r.kind1 << r.kind2 << r.lathe1 << r.lathe2;
    }
}

}  // namespace

namespace {

// A plane tilted about X by deg: its rotation (columns: the images of X, Y, Z) and its inverse.
void set_plane_about_x(double deg)
{
    const double c = std::cos(deg * kDeg), s = std::sin(deg * kDeg);
    const double r[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    const double inv[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    for (int i = 0; i < 9; ++i) {
        tilted_plane_frame.rotation[i] = r[i];
        tilted_plane_frame.inverse[i] = inv[i];
    }
}

// G254 in the default dialect: the plane is the machine's present tilt; the program position is the
// tool tip seen in the plane (the tool length added along the plane's Z) and the block moves nothing.
TEST_F(ModePositions, PlaneFromTheMachinePlacesTheProgramInThePlane)
{
    load_trunnion();
    tool_gauge_length = 100.0;
    current_tool_length = 100.0f;
    set_plane_about_x(30.0);
    machine_position = AxisPosition{{10, 0, 130, 30, 0}};
    SimMove m = line_move(0, AxisPosition{}, AxisPosition{});
    m.block_command = 254;
    EXPECT_EQ(sim_prepare_move(m), 0);
    // The tip stands at machine (10, 0, 30); the table tilted by 30 carries the work point
    // TP + Rx(30)(tip - TP) there; the plane sees that point turned back by 30.
    const Vec q = add(kTP, rot_x(sub({10, 0, 30}, kTP), 30.0));
    const Vec in_plane = rot_x(q, -30.0);
    EXPECT_NEAR(program_position[0], in_plane.x, 1e-9);
    EXPECT_NEAR(program_position[1], in_plane.y, 1e-9);
    EXPECT_NEAR(program_position[2], in_plane.z + 100.0, 1e-9);
    EXPECT_EQ(axis_position[2], program_position[2]);
    EXPECT_EQ(move_end[1], program_position[1]);
}

// HEIDENHAIN: G68.2 solves the rotary targets of the plane; a motion block inside the plane that
// programs no rotary axis turns the axes to them, and once they stand there it does not.
TEST_F(ModePositions, HeidenhainPlaneTurnsTheRotaryAxesWithTheNextMotionBlock)
{
    load_trunnion();
    controller_dialect = 11;
    dialect_heidenhain = 1;
    tool_gauge_length = 100.0;
    current_tool_length = 100.0f;
    set_plane_about_x(30.0);
    machine_position = AxisPosition{{0, 0, 150, 0, 0}};
    SimMove plane = line_move(0, AxisPosition{}, AxisPosition{});
    plane.block_command = 682;
    plane.has_motion = 0;
    EXPECT_EQ(sim_prepare_move(plane), 0);
    // Least turn from A0 C0 to a tool along Rx(30) Z: A30 C0.
    EXPECT_NEAR(plane_rotary_targets[0], 30.0, 1e-9);
    EXPECT_NEAR(std::remainder(plane_rotary_targets[1], 360.0), 0.0, 1e-9);
    EXPECT_EQ(plane_machine_position[2], 150.0);
    tilted_plane_changed = 1;
    active_work_offset = AxisPosition{{0, 0, 0, 5, 0}};
    rotary_word_in_block = 0;
    SimMove move = line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{10, 0, 0, 0, 0}});
    EXPECT_EQ(sim_prepare_move(move), 1);
    EXPECT_EQ(plane_rotary_move, 1);
    EXPECT_NEAR(move.end[3], plane_rotary_targets[0] - 5.0, 1e-12);  // the target minus the rotary offset
    EXPECT_NEAR(move_end[3], move.end[3], 1e-12);
    machine_position[3] = plane_rotary_targets[0];
    machine_position[4] = plane_rotary_targets[1];
    SimMove next = line_move(1, AxisPosition{{10, 0, 0, 25, 0}}, AxisPosition{{20, 0, 0, 25, 0}});
    EXPECT_EQ(sim_prepare_move(next), 1);
    EXPECT_EQ(plane_rotary_move, 0);
    EXPECT_EQ(next.end[3], 25.0);
}

}  // namespace

namespace {

// Tool centre point type 2: a straight move whose tool vector turns from Z by the rotation vector
// (0, 1, 0) over its 10 steps; at step j the tool points along (0, j/10, 1), which the trunnion
// (A stroke -120 to 30) reaches at A = -atan(j / 10) with C at 0, while the tip runs along the
// programmed line.
TEST_F(ModePositions, TypeTwoToolCentrePointTurnsTheToolVectorOverTheSteps)
{
    load_trunnion();
    tool_gauge_length = 100.0;
    current_tool_length = 100.0f;
    tool_length_offset = 100.0;
    tcp_mode = 2;
    tcp_frame_flag = 1;
    tcp_rotation_mode = 1;
    tcp_rotation_vector[1] = 1.0;
    arc_center[0] = arc_center[1] = 0.0;
    arc_center[2] = 1.0;  // the tool vector at the start of the move
    use_script();
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{10, 0, 0, 0, 0}})};
    program_position = AxisPosition{};
    sim_update_current_position();
    run_mode = 1;
    const HostResult r = run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    ASSERT_EQ(r.redraw_positions.size(), 10u);
    for (int j = 1; j <= 10; ++j) {
        const AxisPosition& p = r.redraw_positions[j - 1];
        EXPECT_NEAR(p[3], -std::atan(j / 10.0) / kDeg, 1e-9) << j;
        EXPECT_NEAR(std::remainder(p[4], 360.0), 0.0, 1e-9) << j;
        EXPECT_NEAR(p[0], j, 1e-9);
    }
    // The tip ends on the programmed point with the tool along (0, 1, 1) / sqrt 2.
    expect_vec(tool_tip_work_position, {10, 0, 0});
    expect_vec(current_tool_axis, {0, std::sqrt(0.5), std::sqrt(0.5)});
}

}  // namespace

namespace {

// Polar interpolation through the interpreter on the trunnion's round table: the tool goes a
// quarter turn round the table's axis from X20 to Y20 (program coordinates), and after G13.1 the
// program position is radius 20 at C 90 with the tip where it was.
TEST_F(ModePositions, PolarInterpolationRunsThroughTheInterpreter)
{
    const std::string nc = select_trunnion_program("hanuc.ctl", nullptr, "polar_run.nc",
                                                  "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG12.1\nG01 X0 Y20. F100\nG13.1\nM30\n%\n",
                                                  AxisPosition{{20, 0, 50, 0, 0}});
    ASSERT_FALSE(nc.empty());
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_NEAR(std::remainder(machine_position[4], 360.0), 90.0, 1e-9);
    EXPECT_NEAR(machine_position[0], 20.0, 1e-9);
    EXPECT_NEAR(tool_tip_work_position[0], 0.0, 1e-9);
    EXPECT_NEAR(tool_tip_work_position[1], 20.0, 1e-9);
    EXPECT_NEAR(axis_position[0], 20.0, 1e-9);
    EXPECT_NEAR(axis_position[4], 90.0, 1e-9);
    std::remove(nc.c_str());
}

}  // namespace

namespace {

// A HEIDENHAIN spatial plane through the interpreter on the trunnion: PLANE SPATIAL SPA+30 TURN
// turns A to 30 with the next motion block, the program then runs in the plane, and PLANE RESET
// STAY leaves the table tilted with the tool where it is: the tip at the plane point (20, 0, 5)
// seen in the work, Rx(30) (20, 0, 5).
TEST_F(ModePositions, HeidenhainSpatialPlaneRunsThroughTheInterpreter)
{
    const std::string nc = select_trunnion_program("heidenhain.ctl", "atc.ttl", "plane_run.h",
                                                  "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n2 L Z+100 R0 FMAX\n"
                                                  "3 PLANE SPATIAL SPA+30 SPB+0 SPC+0 TURN FMAX\n4 L X+10 Y+0 Z+5 R0 FMAX\n5 L X+20 F200\n"
                                                  "6 PLANE RESET STAY\n7 END PGM T MM\n",
                                                  AxisPosition{{0, 0, 200, 0, 0}});
    ASSERT_FALSE(nc.empty());
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_NEAR(plane_rotary_targets[0], 30.0, 1e-9);
    EXPECT_NEAR(machine_position[3], 30.0, 1e-9);
    EXPECT_NEAR(std::remainder(machine_position[4], 360.0), 0.0, 1e-9);
    const Vec tip = rot_x({20, 0, 5}, 30.0);
    expect_vec(tool_tip_work_position, add(tip, kTableTop), 1e-6);
    expect_vec(machine_position.v, add(work_to_machine(tip, 30.0, 0.0, kTableTop), {0, 0, tool_gauge_length}), 1e-6);
    std::remove(nc.c_str());
}

}  // namespace

namespace {

// The same plane in the default dialect: G68.2 J30 defines it, G53.1 turns the table to it, the
// program runs in it and G69 cancels it with the tool kept where it is.
TEST_F(ModePositions, TiltedPlaneAndG531RunThroughTheInterpreter)
{
    const std::string nc = select_trunnion_program("hanuc.ctl", nullptr, "g682_run.nc",
                                                  "%\nG90 G54 G00 X0 Y0 Z100. A0 C0\nG68.2 X0 Y0 Z0 I0 J30. K0\nG53.1\nG00 X10. Y0 Z5.\n"
                                                  "G01 X20. F200\nG69\nM30\n%\n",
                                                  AxisPosition{{0, 0, 200, 0, 0}});
    ASSERT_FALSE(nc.empty());
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_NEAR(machine_position[3], 30.0, 1e-9);
    const Vec tip = rot_x({20, 0, 5}, 30.0);
    expect_vec(tool_tip_work_position, add(tip, kTableTop), 1e-6);
    expect_vec(machine_position.v, add(work_to_machine(tip, 30.0, 0.0, kTableTop), {0, 0, tool_gauge_length}), 1e-6);
    // After G69 the program is the machine's position again.
    EXPECT_NEAR(axis_position[0], machine_position[0], 1e-9);
    EXPECT_NEAR(axis_position[1], machine_position[1], 1e-9);
    std::remove(nc.c_str());
}

}  // namespace

namespace {

std::vector<Vec> snapshot_tips;
std::vector<AxisPosition> snapshot_axes;
void keep_snapshot_tip()
{
    const WorkerSnapshot s = sim_read_snapshot();
    snapshot_tips.push_back({s.tool_tip[0], s.tool_tip[1], s.tool_tip[2]});
    snapshot_axes.push_back(s.machine_position);
}

// G43.4 through the interpreter: the block that switches tool centre point control on also tilts
// the table to A-30 while the tip runs straight from where it stood to (10, 0, 5); the next block
// turns A back while the tip runs on to (20, 0, 5).
TEST_F(ModePositions, ToolCentrePointRunThroughTheInterpreterKeepsTheTipOnTheLines)
{
    const std::string nc = select_trunnion_program("hanuc.ctl", nullptr, "tcp_run.nc",
                                                  "%\nG90 G54 G00 X0 Y0 Z50. A0 C0\nG43.4 H1 G01 X10. Y0 Z5. A-30. C0 F500\nG01 X20. A0\nM30\n%\n",
                                                  AxisPosition{{0, 0, 100, 0, 0}});
    ASSERT_FALSE(nc.empty());
    length_offsets[1] = 0.0;  // the tool in the spindle has no length: H1 must agree
    snapshot_tips.clear();
    HostPlan plan;
    plan.on_redraw = keep_snapshot_tip;
    run_mode = 1;
    run_with_host(plan);
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    expect_vec(tool_tip_work_position, add({20, 0, 5}, kTableTop), 1e-9);
    EXPECT_NEAR(machine_position[3], 0.0, 1e-9);
    // Every tip after the rapid lies on (0, 0, 50) - (10, 0, 5) or on (10, 0, 5) - (20, 0, 5) (program
    // coordinates; the tips are the work's, whose origin is 300 lower).
    int32_t on_lines = 0;
    for (const Vec& work_tip : snapshot_tips) {
        const Vec t = sub(work_tip, kTableTop);
        if (t.z > 50.0 + 1e-9) continue;  // the rapid down to Z50
        const bool first = std::fabs(t.y) < 1e-9 && std::fabs(t.z - (50.0 - 4.5 * t.x)) < 1e-9 && t.x <= 10.0 + 1e-9;
        const bool second = std::fabs(t.y) < 1e-9 && std::fabs(t.z - 5.0) < 1e-9 && t.x >= 10.0 - 1e-9;
        EXPECT_TRUE(first || second) << t.x << " " << t.y << " " << t.z;
        ++on_lines;
    }
    EXPECT_GT(on_lines, 20);
    std::remove(nc.c_str());
}

// The same path through each dialect's own switch of tool centre point control: HEIDENHAIN M128
// and FUNCTION TCPM (which current posts write instead of M128), SIEMENS TRAORI. The tip runs on
// the two lines while the table tilts to A-30 and back.
TEST_F(ModePositions, ToolCentrePointOfEachDialectKeepsTheTipOnTheLines)
{
    const std::string hh = "0 BEGIN PGM T MM\n1 L X+0 Y+0 Z+50 A+0 C+0 R0 FMAX\n2 ";
    const std::string hh_path = "\n3 L X+10 Y+0 Z+5 A-30 C+0 R0 F500\n4 L X+20 A+0\n5 ";
    struct Case {
        const char* controller;
        std::string program;
    } cases[] = {
        {"heidenhain.ctl", hh + "M128" + hh_path + "M129\n6 END PGM T MM\n"},
        {"heidenhain.ctl", hh + "FUNCTION TCPM F TCP AXIS POS PATHCTRL AXIS" + hh_path + "FUNCTION RESET TCPM\n6 END PGM T MM\n"},
        {"heidenhain.ctl", hh + "function tcpm f cont axis pos pathctrl vector" + hh_path + "M129\n6 END PGM T MM\n"},
        {"siemens.ctl", "G90 G54 G0 X0 Y0 Z50 A0 C0\nTRAORI\nG1 X10 Y0 Z5 A-30 C0 F500\nX20 A0\nTRAFOOF\nM30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        reset_all();
        const std::string nc =
            select_trunnion_program(c.controller, nullptr, "tcp_dialect.nc", c.program.c_str(), AxisPosition{{0, 0, 100, 0, 0}});
        ASSERT_FALSE(nc.empty());
        // A controller without rotary letters (siemens.ctl) takes the machine's, as when the machine
        // file is read after it.
        if (rotary_axis_letters[0] == ' ') {
            rotary_axis_letters[0] = 'A';
            rotary_axis_letters[1] = 'C';
        }
        snapshot_tips.clear();
        snapshot_axes.clear();
        HostPlan plan;
        plan.on_redraw = keep_snapshot_tip;
        run_mode = 1;
        run_with_host(plan);
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        expect_vec(tool_tip_work_position, add({20, 0, 5}, kTableTop), 1e-9);
        EXPECT_NEAR(machine_position[3], 0.0, 1e-9);
        int32_t on_lines = 0, tilted = 0;
        for (const Vec& work_tip : snapshot_tips) {
            const Vec t = sub(work_tip, kTableTop);
            if (t.z > 50.0 + 1e-9) continue;  // the rapid down to Z50
            const bool first = std::fabs(t.y) < 1e-9 && std::fabs(t.z - (50.0 - 4.5 * t.x)) < 1e-9 && t.x <= 10.0 + 1e-9;
            const bool second = std::fabs(t.y) < 1e-9 && std::fabs(t.z - 5.0) < 1e-9 && t.x >= 10.0 - 1e-9;
            EXPECT_TRUE(first || second) << t.x << " " << t.y << " " << t.z;
            ++on_lines;
        }
        for (const AxisPosition& p : snapshot_axes) tilted += p[3] < -29.0 ? 1 : 0;
        EXPECT_GT(on_lines, 20);
        EXPECT_GT(tilted, 0);  // the table did tilt on the way
        std::remove(nc.c_str());
    }
}

// A round table that takes the short way (ROUTE SHORTEST in both controllers) still turns a whole
// turn when the program writes one as an increment: G91 C360. and HEIDENHAIN's IC+360 step through
// every angle (the short way to the same angle would not turn at all).
TEST_F(ModePositions, IncrementalTurnsOfAShortestRouteTableTurnTheWholeAmount)
{
    struct Case {
        const char* controller;
        const char* program;
        double amount;  // degrees the table turns
    } cases[] = {
        {"hanuc.ctl", "%\nG90 G54 G00 X20. Y0 Z50. A0 C0\nG91 G01 C360. F1000\nG90 G01 X21.\nM30\n%\n", 360.0},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 L X+20 Y+0 Z+50 A+0 C+0 R0 FMAX\n2 L IC+360 R0 F1000\n3 L X+21\n"
                           "4 END PGM T MM\n", 360.0},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 L X+20 Y+0 Z+50 A+0 C+0 R0 FMAX\n2 L IC-270 R0 F1000\n3 L X+21\n"
                           "4 END PGM T MM\n", 270.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        reset_all();
        const std::string nc = select_trunnion_program(c.controller, nullptr, "turn.nc", c.program, AxisPosition{{20, 0, 50, 0, 0}});
        ASSERT_FALSE(nc.empty());
        ASSERT_EQ(rotary_stroke_flags[1], 1);
        if (rotary_axis_letters[0] == ' ') {
            rotary_axis_letters[0] = 'A';
            rotary_axis_letters[1] = 'C';
        }
        run_mode = 1;
        const HostResult r = run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(nc_error_code, 0);
        double low = 0.0, high = 0.0;
        for (const AxisPosition& p : r.redraw_positions) {
            low = std::min(low, p[4]);
            high = std::max(high, p[4]);
        }
        EXPECT_NEAR(high - low, c.amount, 1e-9);
        std::remove(nc.c_str());
    }
}

// HEIDENHAIN: PLANE SPATIAL ... STAY leaves the axes where they are and the angles that turn the
// tool to the plane in Q120 to Q122; the post's L A+Q120 C+Q122 turns the table there in its own
// block (not to A0 C0, nor with the next block's move).
TEST_F(ModePositions, HeidenhainPlaneAnglesLeftInQParametersTurnTheTable)
{
    const std::string nc = select_trunnion_program("heidenhain.ctl", nullptr, "plane_stay.h",
                                                  "0 BEGIN PGM T MM\n1 L X+0 Y+0 Z+100 A+0 C+0 R0 FMAX\n"
                                                  "2 PLANE SPATIAL SPA+30 SPB+0 SPC+0 STAY\n3 L A+Q120 C+Q122 R0 FMAX\n"
                                                  "4 END PGM T MM\n",
                                                  AxisPosition{{0, 0, 200, 0, 0}});
    ASSERT_FALSE(nc.empty());
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_NEAR(machine_position[3], 30.0, 1e-9);
    EXPECT_NEAR(std::remainder(machine_position[4], 360.0), 0.0, 1e-9);
    ASSERT_EQ(nc_codes_not_read.size(), 2u);
    EXPECT_EQ(nc_codes_not_read[0].code, "A+Q120");
    EXPECT_EQ(nc_codes_not_read[1].code, "C+Q122");
    EXPECT_FALSE(nc_codes_not_read[0].reading.empty());
    std::remove(nc.c_str());
}

}  // namespace

namespace {

// Cylindrical interpolation through the interpreter on the round table: with the tool 20 from the
// table's axis, 10 mm along the circumference is 10 / (20 pi / 180) degrees of C, and G7.1 C0
// gives the program X20 and that C back.
TEST_F(ModePositions, CylindricalInterpolationRunsThroughTheInterpreter)
{
    const std::string nc = select_trunnion_program("hanuc.ctl", nullptr, "cylinder_run.nc",
                                                  "%\nG90 G54 G00 X20. Y0 Z5. A0 C0\nG19\nG07.1 C20.\nG01 Y10. F200\nG07.1 C0\nM30\n%\n",
                                                  AxisPosition{{20, 0, 50, 0, 0}});
    ASSERT_FALSE(nc.empty());
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(nc_error_code, 0);
    const double c = 10.0 / (20.0 * kDeg);
    EXPECT_NEAR(machine_position[4], c, 1e-9);
    EXPECT_NEAR(machine_position[0], 20.0, 1e-9);
    expect_vec(tool_tip_work_position, add({20.0 * std::cos(c * kDeg), 20.0 * std::sin(c * kDeg), 5.0}, kTableTop), 1e-9);
    EXPECT_NEAR(axis_position[0], 20.0, 1e-9);
    EXPECT_NEAR(axis_position[4], c, 1e-9);
    EXPECT_EQ(cylindrical_interpolation, 0);
    std::remove(nc.c_str());
}

}  // namespace

}  // namespace mode_positions_test
