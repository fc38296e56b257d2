// Placement of machine-part model points at the current machine position.
#include "machine/kinematics.h"
#include "definitions/machine_records.h"
#include "run/axis_position.h"

namespace {

// On the plane of axis 2: out = centre + R2plain (f - centre) with the current second angle; the
// axis-2 coordinate is copied from f.
void turn_plane2_current(const double f[3], const double centre[3], double out[3]) {
    // The cosine and sine are stored values, so they must have been updated for the current second
    // angle before any placement call.
    const double c = rotary_angle_cos_sin[2], s = rotary_angle_cos_sin[3];
    const int32_t a = rotary_axis2_plane[0], b = rotary_axis2_plane[1];
    const double da = f[a] - centre[a], db = f[b] - centre[b];
    // This coordinate and both differences are read before out is written, which allows out and f
    // to be the same array.
    const double fk = f[rotary_axis2_index];
    out[a] = centre[a] + c * da - s * db;
    out[b] = centre[b] + c * db + s * da;
    out[rotary_axis2_index] = fk;
}

}  // namespace

// The translation is applied before the matrix, whose columns are stored one after another. For p
// (1, 0, 0), translation (2, 0, 0) and a matrix carrying X onto Y, the result is (0, 3, 0);
// turning first would give (2, 1, 0).
void kin_apply_model_placement(int32_t placed, const double translation[3], const double matrix[9], double p[3]) {
    if (!placed) return;
    const double x = p[0] + translation[0], y = p[1] + translation[1], z = p[2] + translation[2];
    p[0] = matrix[0] * x + matrix[3] * y + matrix[6] * z;
    p[1] = matrix[1] * x + matrix[4] * y + matrix[7] * z;
    p[2] = matrix[2] * x + matrix[5] * y + matrix[8] * z;
}

// Only the linear values of m are used; both turns take the stored current angles, so m and those
// angles must describe the same position.
void kin_place_point_turned_by_axis1(const AxisPosition& m, const double p[3], double out[3]) {
    const double* hp = head_position;
    double e[3] = {p[0] - hp[0], p[1] - hp[1], p[2] - hp[2]};
    kin_rotate_axis1_by_current_angle(e, e);
    double f[3];
    // The machine position is added before the second turn so that the table carries the complete
    // point.
    for (int i = 0; i < 3; ++i) f[i] = e[i] + hp[i] + m[i];
    turn_plane2_current(f, table_position, out);
}

void kin_place_point_mixed(const AxisPosition& m, const double p[3], double out[3]) {
    // The first axis turns about head_position on a mixed machine, while other types use the pivot
    // that includes the head offset.
    const double* h = rotary_type == ROTARY_MIX ? head_position : head_position_plus_offset;
    double e[3] = {p[0] - h[0], p[1] - h[1], p[2] - h[2]};
    kin_rotate_axis1_by_current_angle(e, e);
    for (int i = 0; i < 3; ++i) out[i] = h[i] + e[i] + m[i];
}

// Follows the head chain of the tool tip calculation: with matching angles, a point at (0, 0, -L),
// L being the gauge length, lands on the tip.
void kin_place_point_turned_by_axis2(const AxisPosition& m, const double p[3], double out[3]) {
    const double* hp = head_position;
    const double* ho = head_offset;
    double e[3] = {p[0] - hp[0], p[1] - hp[1], p[2] - hp[2]};
    kin_rotate_about_axis2_in_form(e, rotary_angle_cos_sin[2], rotary_angle_cos_sin[3], e);
    for (int i = 0; i < 3; ++i) e[i] -= ho[i];
    kin_rotate_axis1_by_current_angle(e, e);
    for (int i = 0; i < 3; ++i) out[i] = hp[i] + ho[i] + e[i] + m[i];
}

void kin_place_point_by_rotary_type(const AxisPosition& m, const double p[3], double out[3]) {
    const double* tp = table_position;
    const double q[3] = {m[0] + p[0], m[1] + p[1], m[2] + p[2]};
    // Types other than TABLE and MIX leave out unwritten, so the caller must not rely on it for
    // them.
    if (rotary_type == ROTARY_TABLE) {
        double a[3] = {q[0] - tp[0], q[1] - tp[1], q[2] - tp[2]};
        kin_rotate_axis1_by_current_angle(a, a);
        for (int i = 0; i < 3; ++i) out[i] = tp[i] + a[i];
    } else if (rotary_type == ROTARY_MIX) {
        turn_plane2_current(q, tp, out);
    }
}

void kin_place_point_turned_by_table_axes(const AxisPosition& m, const double p[3], double out[3]) {
    const double* tp = table_position;
    double a[3] = {m[0] + p[0] - tp[0], m[1] + p[1] - tp[1], m[2] + p[2] - tp[2]};
    kin_rotate_axis1_by_current_angle(a, a);
    // table_offset is measured from the first pivot, so this turn must happen before
    // table_position is added back.
    turn_plane2_current(a, table_offset, out);
    for (int i = 0; i < 3; ++i) out[i] += tp[i];
}

// Does the same calculation as the TABLE branch of kin_place_point_by_rotary_type, but without
// testing the machine type.
void kin_place_point_turned_by_table_axis1(const AxisPosition& m, const double p[3], double out[3]) {
    const double* tp = table_position;
    double a[3] = {m[0] + p[0] - tp[0], m[1] + p[1] - tp[1], m[2] + p[2] - tp[2]};
    kin_rotate_axis1_by_current_angle(a, a);
    for (int i = 0; i < 3; ++i) out[i] = tp[i] + a[i];
}
