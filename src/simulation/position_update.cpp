/*
 * Works out where the tool is: from the program position it derives the machine axes, the tool tip
 * and the tool axis, or, when the machine axes are the given side, the program position from them.
 * The choice lies in derive, which takes the first mode that applies and hands over to that mode's
 * helper. The three update entry points differ only in where the tip and axis go and in how much
 * of the shared position state derive may overwrite. Rotary cosines and sines are refreshed only
 * with the current position.
 */
#include "simulation/position_update.h"

#include <cmath>
#include <cstring>

#include "machine/kinematics.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/move_record.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

// Degrees per radian (180 / pi), since atan returns radians and the angles here are in degrees.
constexpr double kDegrees = 57.29577951308232;

// d: how far the machine's controlled point lies above the programmed tool tip.
double tool_length_term() { return tool_gauge_length - static_cast<double>(current_tool_length); }

void add_tool_length_term(AxisPosition& m)
{
    // With a gauge length of 150 and a tool length of 100, d is 50 and machine Z rises by 50; with
    // an angle head the 50 goes along base_tool_direction and may reach X and Y too.
    const double d = tool_length_term();
    if (angle_head_active) {
        for (int i = 0; i < 3; ++i) m[i] += d * base_tool_direction[i];
    } else {
        m[2] += d;
    }
}

// Machine-coordinate move: the machine axes are given; the program and the block ends follow.
void machine_coordinate_derive(double tip[3], double axis[3])
{
    if (machine_axis_count != 5) {
        for (int i = 0; i < 3; ++i) {
            tip[i] = machine_position[i] - tool_gauge_length * base_tool_direction[i];
            axis[i] = base_tool_direction[i];
        }
    } else {
        kin_tool_tip_from_machine_axes(machine_position, tip, axis);
    }
    // program_position keeps the tool-length term here; it comes off axis_position and move_end
    // further down.
    for (int i = 0; i < 5; ++i) program_position[i] = machine_position[i] - active_work_offset[i];
    axis_position = program_position;
    move_end = program_position;
    // The automatic offset takes precedence over length compensation, so only one of them comes
    // off the block end. The range test keeps the index on X, Y or Z.
    if (automatic_tool_offset) {
        move_end[0] -= tool_tip_offset[0];
        move_end[2] -= tool_tip_offset[2];
    } else if (tool_length_comp_active && tool_length_axis >= 0 && tool_length_axis < 3) {
        move_end[tool_length_axis] -= tool_length_offset;
    }
    const double d = tool_length_term();
    if (angle_head_active) {
        axis_position[2] -= d * base_tool_direction[2];
        for (int i = 0; i < 3; ++i) move_end[i] -= d * base_tool_direction[i];
    } else {
        axis_position[2] -= d;
        move_end[2] -= d;
    }
}

}  // namespace

namespace {

// Which variant of the derivation runs: the run's own, the path display's (machine axes into
// machine_position in some modes), or the path display's per point (nothing stored).
enum Variant { VARIANT_CURRENT = 0, VARIANT_PATH = 1, VARIANT_POINT = 2 };

// Zero tells follow_program that there is no usable scale, so it takes the programmed rotary value
// instead of dividing.
double cylinder_mm_per_degree_or_zero() { return cylinder_mm_per_degree > 0.0 ? cylinder_mm_per_degree : 0.0; }

// Tool centre point control: the programmed point is the tool tip.
void tcp_derive(const AxisPosition& p, AxisPosition& m, double tip[3], double axis[3])
{
    const AxisPosition& w = active_work_offset;
    for (int i = 0; i < 3; ++i) tip[i] = p[i] + w[i];
    m[3] = p[3] + w[3] + tcp_rotary_reference[0];
    m[4] = p[4] + w[4] + tcp_rotary_reference[1];
    if (rotary_type != ROTARY_TABLE) tip[2] += tool_length_term();
    // Needs m[3] and m[4] from above. The point is turned back only where a machine angle differs
    // from the programmed one: p[4] = 30 with a reference of 5 gives 35, which differs. In
    // tcl_coordinate_mode a rotary work offset must be set as well.
    if (!tcl_coordinate_mode || w[3] != 0.0 || w[4] != 0.0) {
        if ((rotary_type == ROTARY_TABLE && (m[3] != p[3] || m[4] != p[4])) ||
            (rotary_type == ROTARY_MIX && m[4] != p[4]))
            kin_unrotate_table_pivots(tip);
    }
    double xyz[3];
    kin_machine_axes_from_program_point(tip, m[3], m[4], xyz);
    for (int i = 0; i < 3; ++i) m[i] = xyz[i];
    kin_tool_axis_from_rotaries(m[3], m[4], axis);
    // The machine axes are already solved from the programmed point, so this moves only the
    // reported tip. On a table machine a tool length of 100 with an offset of 98 moves it 2
    // against the tool axis.
    const double back = rotary_type == ROTARY_TABLE ? static_cast<double>(current_tool_length) - tool_length_offset
                                                    : tool_gauge_length - tool_length_offset;
    if (back != 0.0)
        for (int i = 0; i < 3; ++i) tip[i] -= back * axis[i];
}

// Machine-axis interpolation: the program follows the machine axes.
void machine_axis_derive(double tip[3], double axis[3])
{
    kin_tool_tip_from_machine_axes(machine_position, tip, axis);
    // The tilted plane takes only X, Y and Z from the tip; the program's rotary values stay as
    // they were.
    if (tilted_plane_state == 1) {
        double q[3];
        kin_work_to_program_coords(tip, q);
        for (int i = 0; i < 3; ++i) program_position[i] = q[i];
        move_end[2] = program_position[2] + static_cast<double>(current_tool_length);
    } else {
        for (int i = 0; i < 5; ++i) program_position[i] = machine_position[i] - active_work_offset[i];
        // Reverses the Z term that add_tool_length_term adds when no angle head is active.
        program_position[2] -= tool_length_term();
        move_end[2] = program_position[2];
        if (automatic_tool_offset) {
            move_end[0] = program_position[0] - tool_tip_offset[0];
            move_end[2] = program_position[2] - tool_tip_offset[2];
            axis_position = program_position;
            return;
        }
    }
    // Changes something only after the tilted branch, where program Z takes on the tool length: 20
    // in the plane with a length of 100 becomes 120. After the other branch both values are
    // already equal.
    program_position[2] = move_end[2];
    axis_position = program_position;
    for (int i = 0; i < 5; ++i)
        if (i != 2) move_end[i] = program_position[i];
    // Has to follow the copy above, which would otherwise overwrite the compensated X or Y.
    if (tool_length_comp_active && tool_length_axis >= 0 && tool_length_axis < 3)
        move_end[tool_length_axis] -= tool_length_offset;
}

// Tilted working plane being set up: the program point lies in the plane's frame.
void tilted_plane_derive(const AxisPosition& p, AxisPosition& m, double tip[3], double axis[3])
{
    kin_program_to_work_coords(p.v, tip);
    double rot[2] = {0.0, 0.0};
    // Until the plane has changed, the tool keeps its base direction and both rotaries stay at 0.
    // Afterwards the axis comes first, because the rotary angles are solved from it.
    if (!tilted_plane_changed) {
        for (int i = 0; i < 3; ++i) axis[i] = base_tool_direction[i];
    } else {
        sim_tilted_plane_tool_axis(axis);
        sim_plane_rotary_values(axis, rot);
    }
    const double ctl = static_cast<double>(current_tool_length);
    // The programmed point lies one tool length along the axis from the tip, so the tip is found
    // before the machine axes are solved.
    for (int i = 0; i < 3; ++i) tip[i] -= ctl * axis[i];
    double xyz[3];
    kin_machine_axes_from_tool_tip(tip, rot[0], rot[1], xyz);
    for (int i = 0; i < 3; ++i) m[i] = xyz[i];
    m[3] = rot[0];
    m[4] = rot[1];
    // The programmed rotary angles replace the solved ones while X, Y and Z stay as solved, so tip
    // and axis must be derived again from the final machine axes.
    if (plane_rotary_move) {
        m[3] = p[3] + active_work_offset[3];
        m[4] = p[4] + active_work_offset[4];
        kin_tool_tip_from_machine_axes(m, tip, axis);
    }
}

// Polar, cylindrical or plain: the machine axes follow the program.
void follow_program(const AxisPosition& p, AxisPosition& m, double tip[3], double axis[3])
{
    const AxisPosition& w = active_work_offset;
    if (osp_coordinate_mode) {
        sim_polar_position(p, 1, m);
        for (int i = 0; i < 5; ++i) m[i] += w[i];
    } else if (cylindrical_interpolation) {
        // An index outside the expected range falls back to 1, which keeps the array accesses
        // below in bounds.
        const int32_t normal = plane_normal_axis >= 0 && plane_normal_axis < 3 ? plane_normal_axis : 1;
        const int32_t around = cylindrical_axis == 0 || cylindrical_axis == 1 ? cylindrical_axis : 1;
        const double per_degree = cylinder_mm_per_degree_or_zero();
        m[0] = p[normal] + w[0];
        m[1] = w[1];
        // The programmed distance around the cylinder becomes a rotation in m[4], so Y just rests
        // at its work offset. At 0.5 mm per degree, 45 mm gives 90 degrees.
        m[2] = p[2] + w[2];
        m[3] = p[3] + w[3];
        m[4] = (per_degree > 0.0 ? p[around] / per_degree : p[4]) + w[4];
    } else {
        for (int i = 0; i < 5; ++i) m[i] = p[i] + w[i];
    }
    add_tool_length_term(m);
    // Without five axes the tool direction is fixed, and the tip lies one gauge length back along
    // it from the machine point.
    if (machine_axis_count != 5) {
        for (int i = 0; i < 3; ++i) {
            tip[i] = m[i] - tool_gauge_length * base_tool_direction[i];
            axis[i] = base_tool_direction[i];
        }
        return;
    }
    kin_tool_tip_from_machine_axes(m, tip, axis);
}

bool machine_axis_block() { return block_command == 531 || block_command == 536; }

// The derivation by the first mode that applies; see the variants' table in position_update.h.
void derive(const AxisPosition& p, const AxisPosition* given_machine, double tip[3], double axis[3], Variant v)
{
    // The order is the precedence: given machine axes, then tool centre point control, then the
    // tilted plane, then the plain modes. given_machine counts only in this first branch; null
    // means the current machine axes.
    if (machine_coordinate_move == 2 || machine_axis_block() || machine_axis_interpolation) {
        const AxisPosition& m = given_machine ? *given_machine : machine_position;
        if (v == VARIANT_POINT) {
            kin_tool_tip_from_machine_axes(m, tip, axis);
            return;
        }
        machine_position = m;
        if (machine_coordinate_move == 2) {
            machine_coordinate_derive(tip, axis);
        } else {
            machine_axis_derive(tip, axis);
        }
        return;
    }
    // The helpers work on a copy, so each variant can decide below whether the result is stored.
    AxisPosition m = machine_position;
    if (tcp_mode != 0) {
        tcp_derive(p, m, tip, axis);
        // Stricter than the test at the end: under tool centre point control the path variant
        // leaves machine_position alone, while in the tilted and plain modes it stores it.
        if (v == VARIANT_CURRENT) machine_position = m;
        return;
    }
    if (tilted_plane_state == 1) tilted_plane_derive(p, m, tip, axis);
    else follow_program(p, m, tip, axis);
    if (v != VARIANT_POINT) machine_position = m;
}

}  // namespace

void sim_update_current_position()
{
    derive(program_position, nullptr, tool_tip_work_position, current_tool_axis, VARIANT_CURRENT);
    double s = 0.0, c = 1.0;
    // Must run after derive, which may have changed the machine angles. The array holds the cosine
    // before the sine for each rotary, the reverse of the call's argument order.
    kin_axis_sin_cos(machine_position[3], rotary_axis_signs[0], &s, &c);
    rotary_angle_cos_sin[0] = c;
    rotary_angle_cos_sin[1] = s;
    kin_axis_sin_cos(machine_position[4], rotary_axis_signs[1], &s, &c);
    rotary_angle_cos_sin[2] = c;
    rotary_angle_cos_sin[3] = s;
}

// Tip and axis go to the caller, but shared state can change: machine_position in several modes,
// and also program_position, axis_position and move_end when the machine axes are given. A caller
// that needs the old values must keep them itself.
void sim_update_positions_for_path(const AxisPosition& program, const AxisPosition& machine, double tip[3],
                                   double axis[3])
{
    derive(program, &machine, tip, axis, VARIANT_PATH);
}

// Derives a single point without storing into the shared positions, whichever mode is active.
void sim_update_positions_for_path_point(const AxisPosition& program, const AxisPosition& machine, double tip[3],
                                         double axis[3])
{
    derive(program, &machine, tip, axis, VARIANT_POINT);
}

void sim_machine_axes_of(const AxisPosition& program, AxisPosition& machine)
{
    // For machine-coordinate moves and machine-axis blocks this copy is already the answer, and
    // program is not used. Otherwise the mode's helper fills it, and the tip and axis are thrown
    // away.
    machine = machine_position;
    if (machine_coordinate_move == 2 || machine_axis_block()) return;
    double tip[3], axis[3];
    if (tcp_mode != 0) tcp_derive(program, machine, tip, axis);
    else if (tilted_plane_state == 1) tilted_plane_derive(program, machine, tip, axis);
    else follow_program(program, machine, tip, axis);
}

void sim_tilted_plane_tool_axis(double axis[3])
{
    const double up[3] = {0.0, 0.0, 1.0};
    double a[3];
    // The plane's own Z direction is turned by the plane's frame first and by the table placement
    // second; swapping the two rotations would generally give another axis.
    geom_mat3_apply(tilted_plane_frame.rotation, up, a);
    if (table_placement_rotated) geom_mat3_apply(table_placement_rotation, a, axis);
    else for (int i = 0; i < 3; ++i) axis[i] = a[i];
}

void sim_plane_rotary_values(const double axis[3], double out[2])
{
    // In this mode the angles are taken as set: axis is ignored and no range is applied.
    if (tilted_plane_mode == 3) {
        out[0] = tilted_plane_angles[0];
        out[1] = tilted_plane_angles[1];
        return;
    }
    const double previous[2] = {machine_move_start[3], machine_move_start[4]};
    kin_solve_rotary_angles(axis, previous, rotary_range_set, rotary_ranges[0], rotary_ranges[1], out);
}

double sim_polar_position(const AxisPosition& p, int32_t with_tool_offset, AxisPosition& out)
{
    const double x = p[0], y = p[1];
    double r = 0.0, angle = 0.0;
    // Points on an axis are handled apart, which also avoids dividing by zero; the origin gives
    // radius 0 and angle 0. Elsewhere the quadrant sets the angle: x = -3, y = 4 gives radius 5
    // and 180 - 53.13 = 126.87 degrees.
    if (y == 0.0) {
        r = std::fabs(x);
        angle = x >= 0.0 ? 0.0 : 180.0;
    } else if (x == 0.0) {
        r = std::fabs(y);
        angle = y >= 0.0 ? 90.0 : 270.0;
    } else {
        r = std::sqrt(x * x + y * y);
        if (x > 0.0) angle = y > 0.0 ? std::atan(y / x) * kDegrees : 360.0 - std::atan(-y / x) * kDegrees;
        else angle = y > 0.0 ? 180.0 - std::atan(-y / x) * kDegrees : 180.0 + std::atan(y / x) * kDegrees;
    }
    // All inputs are read before out is written, so p and out may be the same object.
    const double first_rotary = p[3];
    const double z = p[2];
    out[0] = r;
    out[1] = 0.0;
    out[2] = z;
    out[3] = first_rotary;
    // The sum is not wrapped: 350 with an offset of 20 gives 370.
    out[4] = angle + polar_angle_offset;
    if (with_tool_offset && automatic_tool_offset) {
        // The X offset lengthens the radius, as it is added after the conversion to polar form.
        out[0] += tool_tip_offset[0];
        out[2] += tool_tip_offset[2];
    }
    return out[4];
}

void sim_offset_point_along_blend(const double centre[3], const double u[3], const double v[3],
                                  const double normal[3], double r, double c, double s, double rise, double out[3])
{
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = c * u[i] + s * v[i];
    const double len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // A zero or NaN length leaves out untouched, so the caller must have set it beforehand.
    // Otherwise w is scaled to unit length: with perpendicular unit u and v, c = s = 1 and r = 10,
    // the point lies 7.07 along each.
    if (!(len > 0.0)) return;
    for (int i = 0; i < 3; ++i) out[i] = centre[i] + r * w[i] / len + rise * normal[i];
}

void sim_save_position_snapshot()
{
    // Each call overwrites the record that sim_swap_positions trades for
    // POSITION_SWAP_INTERFERENCE, so keeping the first interference is up to the caller.
    InterferencePositionSnapshot& s = interference_position_snapshot;
    s.tool_number = current_tool_number;
    s.program_position = program_position;
    s.machine_position = machine_position;
    s.work_offset = active_work_offset;
    std::memcpy(s.tool_tip, tool_tip_work_position, sizeof s.tool_tip);
    std::memcpy(s.tool_axis, current_tool_axis, sizeof s.tool_axis);
}
