// Forward kinematics, the rotary radii, coordinate conversions and the view transform.
#include <cmath>

#include "machine/kinematics.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"

namespace {

// Turns machine axis positions into a tool tip and a tool axis, measures how far the tool lies
// from each rotary axis, and converts points between program, work and display coordinates. Angles
// become cosine and sine pairs first, then pass through rotations whose order and pivots depend on
// rotary_type. Machine geometry, tool lengths and offsets come from shared globals that must be
// current before a call. Results go to the caller's arrays, except in kin_shift_along_tool_axis,
// which writes program_position. The view transform takes its angles from rotary_angle_cos_sin, so
// that array must match machine_position.
void angle_pairs(double theta1, double theta2, double cs[4]) {
    kin_axis_sin_cos(theta1, rotary_axis_signs[0], &cs[1], &cs[0]);
    kin_axis_sin_cos(theta2, rotary_axis_signs[1], &cs[3], &cs[2]);
}

// The rotary chain of v: HEAD R1 R2 v (both in form), other types R2plain R1 v.
void rotary_chain(const double cs[4], const double v[3], double out[3]) {
    // Rotations about different axes do not commute. On a head the first axis carries the second,
    // so the second turn is applied first; otherwise the order is reversed.
    if (rotary_type == ROTARY_HEAD) {
        kin_rotate_about_axis2_in_form(v, cs[2], cs[3], out);
        kin_rotate_about_axis1(out, cs[0], cs[1], out);
    } else {
        kin_rotate_about_axis1(v, cs[0], cs[1], out);
        kin_rotate_about_axis2(out, cs[2], cs[3], out);
    }
}

void clean_small(double v[3]) {
    // Rounding residue, such as the 6e-17 that a cosine of 90 degrees leaves, becomes an exact 0,
    // as does a negative zero. The vector is not normalised again afterwards.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) < 1e-9) v[i] = 0.0;
}

// On the plane of axis 2: w = centre + R2plain (w - centre); the axis-2 coordinate is kept.
void turn_plane2_about(double w[3], const double centre[3], double c, double s) {
    const int32_t a = rotary_axis2_plane[0], b = rotary_axis2_plane[1];
    // Both differences are taken before either write because w is changed in place. With centre
    // (10, 0), w (12, 0), c = 0 and s = 1, da is 2 and w becomes (10, 2).
    const double da = w[a] - centre[a], db = w[b] - centre[b];
    w[a] = centre[a] + c * da - s * db;
    w[b] = centre[b] + c * db + s * da;
}

// Measures from the origin, so the caller must subtract the axis pivot first; in-plane components
// 3 and 4 give 5.
double plane_distance(const double v[3], const int32_t plane[2]) {
    return std::sqrt(v[plane[0]] * v[plane[0]] + v[plane[1]] * v[plane[1]]);
}

}  // namespace

// With all angles at 0 the pivots cancel and the tip is the machine position lowered by the gauge
// length: Z 300 with length 100 gives 200. On five-axis machines kin_machine_axes_from_tool_tip
// undoes this for the same angles.
void kin_tool_tip_from_machine_axes(const AxisPosition& m, double tip[3], double axis[3]) {
    const double* d = base_tool_direction;
    // Without five axes the position is returned as the tip itself, with no tool length taken off.
    if (machine_axis_count != 5) {
        tip[0] = m[0];
        tip[1] = m[1];
        tip[2] = m[2];
        axis[0] = d[0];
        axis[1] = d[1];
        axis[2] = d[2];
        return;
    }
    const double L = tool_gauge_length;
    const double* hp = head_position;
    const double* ho = head_offset;
    const double* tp = table_position;
    const double* to = table_offset;
    double cs[4];
    angle_pairs(m[3], m[4], cs);
    double v[3];
    if (rotary_type == ROTARY_HEAD) {
        // This is the vector from the head pivot to the tip before any turn.
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - L;
        kin_rotate_about_axis2_in_form(v, cs[2], cs[3], v);
        // The offset between the two head pivots is taken off between the turns. Before the first
        // turn it would wrongly swing with axis 2.
        for (int i = 0; i < 3; ++i) v[i] -= ho[i];
        kin_rotate_about_axis1(v, cs[0], cs[1], v);
        for (int i = 0; i < 3; ++i) tip[i] = v[i] + hp[i] + ho[i] + m[i];
    } else if (rotary_type == ROTARY_TABLE) {
        for (int i = 0; i < 3; ++i) v[i] = m[i] - tp[i];
        // An angle head carries its length along the base tool direction; otherwise the length
        // lies along Z.
        if (angle_head_active) {
            for (int i = 0; i < 3; ++i) v[i] -= L * d[i];
        } else {
            v[2] -= L;
        }
        kin_rotate_about_axis1(v, cs[0], cs[1], v);
        // v is already relative to table_position, so table_offset serves directly as the second
        // centre.
        turn_plane2_about(v, to, cs[2], cs[3]);
        for (int i = 0; i < 3; ++i) tip[i] = v[i] + tp[i];
    } else {
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - L;
        kin_rotate_about_axis1(v, cs[0], cs[1], v);
        // The linear position is added before the table turn because the table swings the whole
        // point about its pivot, not just the tool vector.
        for (int i = 0; i < 3; ++i) v[i] += hp[i] + m[i];
        turn_plane2_about(v, tp, cs[2], cs[3]);
        tip[0] = v[0];
        tip[1] = v[1];
        tip[2] = v[2];
    }
    // A direction has no location, so it goes through the turns without pivots or offsets.
    rotary_chain(cs, d, axis);
    clean_small(axis);
}

void kin_tool_axis_from_rotaries(double theta1, double theta2, double axis[3]) {
    if (machine_axis_count != 5) {
        axis[0] = base_tool_direction[0];
        axis[1] = base_tool_direction[1];
        axis[2] = base_tool_direction[2];
        return;
    }
    double cs[4];
    angle_pairs(theta1, theta2, cs);
    rotary_chain(cs, base_tool_direction, axis);
    clean_small(axis);
}

// Turns about the origin, ignoring pivots. There is no axis count test and small components are
// not zeroed, unlike in kin_tool_axis_from_rotaries.
void kin_rotate_point_by_rotaries(double theta1, double theta2, const double src[3], double dst[3]) {
    double cs[4];
    angle_pairs(theta1, theta2, cs);
    rotary_chain(cs, src, dst);
}

// Each radius is taken just before the turn about its own axis, since that turn cannot change it.
// On a head with zero head_position and length 100, radii[1] is 100 if the plane of axis 2
// contains Z.
void kin_rotary_radii(const AxisPosition& m, double radii[2]) {
    const double L = tool_gauge_length;
    const double* hp = head_position;
    const double* tp = table_position;
    double cs[4];
    angle_pairs(m[3], m[4], cs);
    double v[3], w[3];
    if (rotary_type == ROTARY_HEAD) {
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - L;
        radii[1] = plane_distance(v, rotary_axis2_plane);
        kin_rotate_about_axis2_in_form(v, cs[2], cs[3], w);
        for (int i = 0; i < 3; ++i) w[i] -= head_offset[i];
        radii[0] = plane_distance(w, rotary_axis1_plane);
    } else if (rotary_type == ROTARY_TABLE) {
        for (int i = 0; i < 3; ++i) v[i] = m[i] - tp[i];
        radii[0] = plane_distance(v, rotary_axis1_plane);
        kin_rotate_about_axis1(v, cs[0], cs[1], w);
        // Only the two in-plane coordinates are shifted, as plane_distance reads no other.
        w[rotary_axis2_plane[0]] -= table_offset[rotary_axis2_plane[0]];
        w[rotary_axis2_plane[1]] -= table_offset[rotary_axis2_plane[1]];
        radii[1] = plane_distance(w, rotary_axis2_plane);
    } else {
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - L;
        radii[0] = plane_distance(v, rotary_axis1_plane);
        kin_rotate_about_axis1(v, cs[0], cs[1], w);
        for (int i = 0; i < 3; ++i) w[i] += hp[i] + m[i] - tp[i];
        radii[1] = plane_distance(w, rotary_axis2_plane);
    }
}

void kin_shift_along_tool_axis(const double point[3], const double axis[3]) {
    const double ltool = current_tool_length;
    const double tlo = tool_length_offset;
    const double L = tool_gauge_length;
    const AxisPosition& W = active_work_offset;
    double q[3] = {point[0], point[1], point[2]};
    if (rotary_type == ROTARY_TABLE) {
        // The shift is the tool length less the active offset, along the tool axis: 100 against 98
        // moves the point by 2.
        if (tlo != ltool)
            for (int i = 0; i < 3; ++i) q[i] += (ltool - tlo) * axis[i];
    } else if (L != tlo) {
        for (int i = 0; i < 3; ++i) q[i] += (L - tlo) * axis[i];
    }
    // In this mode, with no rotary work offset, the pivot turn is skipped and only the Z
    // correction remains.
    if (tcl_coordinate_mode && W[3] == 0.0 && W[4] == 0.0) {
        if (rotary_type != ROTARY_TABLE) q[2] -= (L - ltool);
    } else if (rotary_type == ROTARY_TABLE) {
        // This compares with the program angles of the previous call, so it must come before they
        // are overwritten at the end.
        if (machine_position[3] != program_position[3] || machine_position[4] != program_position[4])
            kin_rotate_table_pivots(q);
    } else {
        if (rotary_type == ROTARY_MIX && machine_position[4] != program_position[4]) kin_rotate_table_pivots(q);
        q[2] -= (L - ltool);
    }
    const double t1 = machine_position[3], t2 = machine_position[4];
    program_position[0] = q[0] - W[0];
    program_position[1] = q[1] - W[1];
    program_position[2] = q[2] - W[2];
    // Rotary values lose both the work offset and the reference: machine angle 90, offset 10 and
    // reference 30 give 50.
    program_position[3] = t1 - W[3] - tcp_rotary_reference[0];
    program_position[4] = t2 - W[4] - tcp_rotary_reference[1];
}

void kin_program_to_work_coords(const double program[3], double work[3]) {
    double u[3];
    geom_mat3_apply(tilted_plane_frame.rotation, program, u);
    for (int i = 0; i < 3; ++i) u[i] += tilted_plane_frame.origin[i];
    // table_placement_offset already contains the work offset, turned by its angles. Adding
    // active_work_offset here as well would count it twice.
    if (table_placement_rotated) {
        geom_mat3_apply(table_placement_rotation, u, work);
        for (int i = 0; i < 3; ++i) work[i] += table_placement_offset[i];
    } else {
        for (int i = 0; i < 3; ++i) work[i] = u[i] + active_work_offset[i];
    }
}

// Undoes kin_program_to_work_coords step by step in reverse order, using the stored inverse
// matrices, which must belong to the same frames.
void kin_work_to_program_coords(const double work[3], double program[3]) {
    double v[3];
    if (table_placement_rotated) {
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = work[i] - table_placement_offset[i];
        geom_mat3_apply(table_placement_inverse_rotation, d, v);
        for (int i = 0; i < 3; ++i) v[i] -= tilted_plane_frame.origin[i];
    } else {
        for (int i = 0; i < 3; ++i) v[i] = work[i] - tilted_plane_frame.origin[i] - active_work_offset[i];
    }
    geom_mat3_apply(tilted_plane_frame.inverse, v, program);
}

// Covers the three linear and two rotary values one by one, without turning anything, so in and
// out may be the same object.
void kin_subtract_work_offset(const AxisPosition& in, AxisPosition& out) {
    for (int i = 0; i < 5; ++i) out[i] = in[i] - active_work_offset[i];
}

void kin_add_work_offset(const AxisPosition& in, AxisPosition& out) {
    for (int i = 0; i < 5; ++i) out[i] = active_work_offset[i] + in[i];
}

void kin_apply_rotary_view_transform(const double work[3], double display[3]) {
    const double* tp = table_position;
    const double c1 = rotary_angle_cos_sin[0], s1 = rotary_angle_cos_sin[1];
    const double c2 = rotary_angle_cos_sin[2], s2 = rotary_angle_cos_sin[3];
    double out[3] = {work[0], work[1], work[2]};
    // Negated sines reverse the turns, so axis 2 is undone before axis 1. With both angles at 0
    // the point needs no turn.
    if (rotary_type == ROTARY_TABLE && (machine_position[3] != 0.0 || machine_position[4] != 0.0) &&
        !view_table_not_turned) {
        const double* e = table_second_axis_pivot;
        double a[3];
        for (int i = 0; i < 3; ++i) a[i] = work[i] - e[i];
        kin_rotate_about_axis2(a, c2, -s2, a);
        // Moves the point from the second pivot back to machine coordinates, then makes it
        // relative to the first pivot for the next turn.
        for (int i = 0; i < 3; ++i) a[i] = e[i] + a[i] - tp[i];
        kin_rotate_about_axis1(a, c1, -s1, out);
        for (int i = 0; i < 3; ++i) out[i] += tp[i];
    } else if (rotary_type == ROTARY_MIX && machine_position[4] != 0.0 && !view_table_not_turned) {
        turn_plane2_about(out, tp, c2, -s2);
    }
    // The reversal offsets apply even when no rotary turn was made.
    if (!view_no_reversal_offsets)
        for (int i = 0; i < 3; ++i) out[i] += view_reversal_offsets[i];
    for (int i = 0; i < 3; ++i) display[i] = out[i];
}
