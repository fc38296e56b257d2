// Inverse kinematics and the table-pivot turns of tool centre point control.
#include "machine/kinematics.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "run/current_position.h"
#include "run/modal_state.h"

namespace {

// Finds the linear axis positions that bring the tool to a given point at given rotary angles, and
// turns points about the table pivots in either direction. Both public inverses feed one shared
// routine and differ only in the tool lengths they pass. The two pivot turns undo each other and
// read tcp_table_angle_cos_sin, which must be filled beforehand.
void angle_pairs(double theta1, double theta2, double cs[4]) {
    kin_axis_sin_cos(theta1, rotary_axis_signs[0], &cs[1], &cs[0]);
    kin_axis_sin_cos(theta2, rotary_axis_signs[1], &cs[3], &cs[2]);
}

// Plain rotation in the plane (a, b) of centre + Rot(c, s)(w - centre); other coordinates kept.
void turn_in_plane_about(double w[3], const double centre[3], double c, double s, const int32_t plane[2]) {
    // A negated s reverses a turn: centre (10, 0), w (10, 2), c = 0 and s = -1 give (12, 0).
    const int32_t a = plane[0], b = plane[1];
    const double da = w[a] - centre[a], db = w[b] - centre[b];
    w[a] = centre[a] + c * da - s * db;
    w[b] = centre[b] + c * db + s * da;
}

// Shared body of both inverses; tool_vector_length is the length that enters the head formulas,
// table_length the length added along the tool direction on TABLE machines.
void machine_axes(const double q[3], double theta1, double theta2, double tool_vector_length,
                  double table_length, double xyz[3]) {
    const double* hp = head_position;
    const double* ho = head_offset;
    const double* tp = table_position;
    double cs[4];
    angle_pairs(theta1, theta2, cs);
    double v[3];
    // The turned vector from machine position to tip depends on the angles alone, so subtracting
    // it from the point leaves the linear axes. At zero angles with length 100, Z 200 gives 300.
    if (rotary_type == ROTARY_HEAD) {
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - tool_vector_length;
        kin_rotate_about_axis2_in_form(v, cs[2], cs[3], v);
        for (int i = 0; i < 3; ++i) v[i] -= ho[i];
        kin_rotate_about_axis1(v, cs[0], cs[1], v);
        for (int i = 0; i < 3; ++i) xyz[i] = q[i] - v[i] - (hp[i] + ho[i]);
    } else if (rotary_type == ROTARY_TABLE) {
        double a[3];
        for (int i = 0; i < 3; ++i) a[i] = q[i] - tp[i];
        // The forward chain turns axis 1 and then axis 2, so axis 2 has to be undone first, with
        // its sine negated.
        turn_in_plane_about(a, table_offset, cs[2], -cs[3], rotary_axis2_plane);
        kin_rotate_about_axis1(a, cs[0], -cs[1], a);
        for (int i = 0; i < 3; ++i) xyz[i] = a[i] + tp[i];
        // The tool does not turn on a table machine, so its length is added after the point has
        // been turned back.
        if (angle_head_active) {
            for (int i = 0; i < 3; ++i) xyz[i] += table_length * base_tool_direction[i];
        } else {
            xyz[2] += table_length;
        }
    } else {
        double b[3] = {q[0], q[1], q[2]};
        // Only the point is turned back by the table angle. The head vector is subtracted
        // afterwards because the table does not carry the head.
        turn_in_plane_about(b, tp, cs[2], -cs[3], rotary_axis2_plane);
        v[0] = -hp[0];
        v[1] = -hp[1];
        v[2] = -hp[2] - tool_vector_length;
        kin_rotate_about_axis1(v, cs[0], cs[1], v);
        for (int i = 0; i < 3; ++i) xyz[i] = b[i] - (v[i] + hp[i]);
    }
}

}  // namespace

void kin_machine_axes_from_tool_tip(const double tip[3], double theta1, double theta2, double xyz[3]) {
    machine_axes(tip, theta1, theta2, tool_gauge_length, tool_gauge_length, xyz);
}

// With gauge length 150, offset 98 and tool length 100, head formulas use 98 while a table machine
// adds 150 + 98 - 100 = 148.
void kin_machine_axes_from_program_point(const double point[3], double theta1, double theta2, double xyz[3]) {
    const double tlo = tool_length_offset;
    machine_axes(point, theta1, theta2, tlo, tool_gauge_length + tlo - current_tool_length, xyz);
}

// Turns axis 2 first and then axis 1, changing p in place. Types other than TABLE and MIX leave p
// as it was.
void kin_unrotate_table_pivots(double p[3]) {
    const double cA = tcp_table_angle_cos_sin[0], sA = tcp_table_angle_cos_sin[1];
    const double cB = tcp_table_angle_cos_sin[2], sB = tcp_table_angle_cos_sin[3];
    const double* tp = table_position;
    if (rotary_type == ROTARY_TABLE) {
        double a[3];
        for (int i = 0; i < 3; ++i) a[i] = p[i] - tp[i];
        turn_in_plane_about(a, table_offset, cB, sB, rotary_axis2_plane);
        // The first axis passes through table_position, which has been subtracted, so its centre
        // is the origin.
        const double zero[3] = {0.0, 0.0, 0.0};
        turn_in_plane_about(a, zero, cA, sA, rotary_axis1_plane);
        for (int i = 0; i < 3; ++i) p[i] = tp[i] + a[i];
    } else if (rotary_type == ROTARY_MIX) {
        turn_in_plane_about(p, tp, cB, sB, rotary_axis2_plane);
    }
}

// Reverses both the order and the sine signs of kin_unrotate_table_pivots, so one call after the
// other restores the point apart from rounding.
void kin_rotate_table_pivots(double p[3]) {
    const double cA = tcp_table_angle_cos_sin[0], sA = tcp_table_angle_cos_sin[1];
    const double cB = tcp_table_angle_cos_sin[2], sB = tcp_table_angle_cos_sin[3];
    const double* tp = table_position;
    if (rotary_type == ROTARY_TABLE) {
        double a[3];
        for (int i = 0; i < 3; ++i) a[i] = p[i] - tp[i];
        const double zero[3] = {0.0, 0.0, 0.0};
        turn_in_plane_about(a, zero, cA, -sA, rotary_axis1_plane);
        turn_in_plane_about(a, table_offset, cB, -sB, rotary_axis2_plane);
        for (int i = 0; i < 3; ++i) p[i] = a[i] + tp[i];
    } else if (rotary_type == ROTARY_MIX) {
        // Only the second axis belongs to the table here, so the first angle plays no part.
        turn_in_plane_about(p, tp, cB, -sB, rotary_axis2_plane);
    }
}
