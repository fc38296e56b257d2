// Coordinate transforms and position routines (see position_routines.h).
#include "nc/position_routines.h"

#include <cmath>
#include <cstdint>

#include "machine/kinematics.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/current_position.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "run/axis_position.h"

// Carries coordinates between the frames of the interpreter: scaling and rotation of single
// points, work offsets recomputed for a turned table, tool offsets, the cylinder layout, and
// positions re-based after a tool length change. The point routines change only what they are
// passed but read mode globals such as rotation_angle and rotation_centre_mode, which must be set
// beforehand. The routines for work offsets, length changes and the cylinder switch overwrite
// shared state, so their place in the block sequence matters.
int32_t orientation_angle_mode = 0;
double rotation_centre[3] = {};

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

double factor_of(int32_t axis) { return scaling_uniform ? scale_factor_uniform : scale_factors[axis]; }

}  // namespace

// in and out are ordered like the triple, while flags, centre and factors are looked up by axis
// number. With factor 2 and centre 10, an input of 15 becomes 20. The normal value passes through
// unscaled.
void nc_scale_plane_point(const int32_t t[3], const double in[3], double out[3])
{
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t a = t[k];
        if (scaling_active && block_command != 92 && scale_axis_flags[a])
            out[k] = (in[k] - scaling_centre[a]) * factor_of(a) + scaling_centre[a];
        else
            out[k] = in[k];
    }
    out[2] = in[2];
}

// Does not look at scaling_active, so the caller decides whether scaling applies at all.
void nc_scale_coordinate(int32_t axis, double& value)
{
    if (axis < 0 || axis > 2 || !scale_axis_flags[axis]) return;
    value = (value - scaling_centre[axis]) * factor_of(axis) + scaling_centre[axis];
}

// Turns a point given relative to the centre and then adds the centre, indexed by axis. When
// rotation_angle is 0, c and s are ignored and just the shift remains.
void nc_rotation_to_program(double p[3], const int32_t t[3], double c, double s, const double C[3])
{
    const int32_t a = t[0], b = t[1], n = t[2];
    if (rotation_angle != 0.0) {
        const double pa = p[a], pb = p[b];
        p[a] = pa * c - pb * s + C[a];
        p[b] = pb * c + pa * s + C[b];
        p[n] = p[n] + C[n];
    } else {
        for (int32_t k = 0; k < 3; ++k) p[k] += C[k];
    }
}

// Undoes nc_rotation_to_program by removing the centre before turning back. With centre (10, 0)
// and 90 degrees, (10, 5) becomes (5, 0), and the forward routine returns it to (10, 5).
void nc_rotation_to_local(double p[3], const int32_t t[3], double c, double s, const double C[3])
{
    const int32_t a = t[0], b = t[1], n = t[2];
    if (rotation_angle != 0.0) {
        const double da = p[a] - C[a], db = p[b] - C[b];
        p[a] = da * c + db * s;
        p[b] = db * c - da * s;
        p[n] = p[n] - C[n];
    } else {
        for (int32_t k = 0; k < 3; ++k) p[k] -= C[k];
    }
}

// Here the centre is ordered like the triple, not by axis. Mode 0 turns about the centre and
// leaves the normal value alone; another mode turns about the origin and then shifts all three
// coordinates by C.
void nc_rotate_point(double p[3], const int32_t t[3], double c, double s, const double C[3])
{
    const int32_t a = t[0], b = t[1], n = t[2];
    if (rotation_centre_mode == 0) {
        const double da = p[a] - C[0], db = p[b] - C[1];
        p[a] = da * c - db * s + C[0];
        p[b] = db * c + da * s + C[1];
    } else {
        const double pa = p[a], pb = p[b];
        p[a] = pa * c - pb * s + C[0];
        p[b] = pb * c + pa * s + C[1];
        p[n] = p[n] + C[2];
    }
}

void nc_rotate_point_inverse(double p[3], const int32_t t[3], double c, double s, const double C[3])
{
    const int32_t a = t[0], b = t[1], n = t[2];
    if (rotation_centre_mode == 0) {
        const double da = p[a] - C[0], db = p[b] - C[1];
        p[a] = da * c + db * s + C[0];
        p[b] = db * c - da * s + C[1];
    } else {
        const double pa = p[a], pb = p[b];
        p[a] = pa * c + pb * s + C[0];
        p[b] = pb * c - pa * s + C[1];
        p[n] = p[n] + C[2];
    }
}

int32_t nc_rotate_work_offset_with_table(const AxisPosition& P, int32_t code)
{
    int32_t entry = -1;
    // Codes 1 to 48 land on entries 7 to 54, and codes 55 to 59 on entries 2 to 6. Code 54 selects
    // nothing here and returns 0.
    if (code >= 1 && code <= 48) entry = code + 6;
    if (code >= 55 && code <= 59) entry = code - 53;
    if (entry < 0) return 0;
    const AxisPosition W = active_work_offset;
    const double* Tp = table_position;
    const double* To = table_offset;
    const double alpha = machine_position[3];
    // The negative angle takes the point back to the unturned table. It is then turned by P[4] in
    // the first and third coordinates, and finally turned forward by the present angle plus P[3].
    const double beta = -alpha * DEG;
    const double y1 = W[1] - Tp[1] + P[1], z1 = W[2] - Tp[2] + P[2];
    const double B = W[0] + P[0] - (Tp[0] + To[0]);
    const double C = std::cos(beta) * z1 - std::sin(beta) * y1 - To[2];
    const double D = std::cos(beta) * y1 + std::sin(beta) * z1;
    const double gamma = -P[4] * DEG;
    const double I = std::cos(gamma) * C - std::sin(gamma) * B + To[2];
    const double X = std::cos(gamma) * B + std::sin(gamma) * C + Tp[0] + To[0];
    const double delta = (alpha + P[3]) * DEG;
    AxisPosition& e = work_offsets[entry];
    e[0] = X;
    e[1] = std::cos(delta) * D + std::sin(delta) * I + Tp[1];
    e[2] = std::cos(delta) * I - std::sin(delta) * D + Tp[2];
    e[3] = W[3];
    e[4] = W[4];
    coordinate_axes_dirty = 1;
    return 1;
}

int32_t nc_transfer_work_offset_with_table(int32_t source_code, double sx, double sy, double sz, double d1,
                                           double d2, int32_t target_code)
{
    if (source_code < 54 || source_code > 59 || target_code < 54 || target_code > 59) return 0;
    const AxisPosition S = work_offsets[source_code - 53];
    AxisPosition& T = work_offsets[target_code - 53];
    const double* Tp = table_position;
    const double* To = table_offset;
    T[3] = S[3];
    T[4] = S[4];
    // Turns the source point back by the source entry's own angle; d2 then turns it in the first
    // and second coordinates, and d1 in the second and third. With d2 0 and d1 equal to S[3] the
    // turns cancel, leaving the given point plus the source offset.
    const double g = S[3] * DEG;
    const double t = sy + S[1] - Tp[1], o = sz + S[2] - Tp[2];
    const double F = std::cos(g) * t - std::sin(g) * o - To[1];
    const double G = std::cos(g) * o + std::sin(g) * t;
    const double H = sx + S[0] - Tp[0] - To[0];
    const double r2 = d2 * DEG, r1 = d1 * DEG;
    const double M = F * std::sin(r2) + H * std::cos(r2) + To[0];
    const double N = F * std::cos(r2) - H * std::sin(r2) + To[1];
    T[0] = Tp[0] + M;
    T[1] = G * std::sin(r1) + N * std::cos(r1) + Tp[1];
    T[2] = G * std::cos(r1) - N * std::sin(r1) + Tp[2];
    coordinate_axes_dirty = 1;
    return 1;
}

void nc_reset_after_length_change()
{
    // The tool-length-compensated machine position is taken as the machine position here.
    AxisPosition compensated = machine_position;
    if (!dialect_heidenhain && !dialect_siemens) {
        const double d = active_holder_offset - double(current_tool_length);
        if (angle_head_active) {
            for (int32_t k = 0; k < 3; ++k) compensated[k] -= d * base_tool_direction[k];
        } else {
            compensated[2] -= d;
        }
        kin_subtract_work_offset(compensated, previous_axis_position);
    } else {
        kin_subtract_work_offset(compensated, previous_axis_position);
    }
    // Every program position restarts from the same value, so previous_axis_position has to be
    // finished first. For Heidenhain and Siemens, four of them then lose the tool length, while
    // axis_position and previous_axis_position keep it.
    move_start = move_end = axis_position = block_program_position = program_position = previous_axis_position;
    if (dialect_heidenhain || dialect_siemens) {
        const int32_t a = tool_length_axis;
        if (a >= 0 && a < 3) {
            move_start[a] -= tool_length_offset;
            move_end[a] -= tool_length_offset;
            block_program_position[a] -= tool_length_offset;
            program_position[a] -= tool_length_offset;
        }
    }
}

void nc_set_rotary_shortest_path(int32_t value)
{
    for (int32_t r = 0; r < 2; ++r) {
        double low = 0.0, high = 0.0;
        bool found = false;
        // The first stroke configuration flagged for the axis decides its range; later ones are
        // not consulted.
        for (int32_t c = 0; c < stroke_config_count && c < STROKE_CONFIG_MAX; ++c) {
            if (!stroke_config_flags[c][3 + r]) continue;
            low = stroke_ranges[c][3 + r][0];
            high = stroke_ranges[c][3 + r][1];
            found = true;
            break;
        }
        // A range of -180 to 180 qualifies, 0 to 359 does not. An axis with a non-zero default
        // keeps its flag.
        if (found && high - low >= 360.0 && rotary_route_shortest_default[r] == 0)
            rotary_stroke_flags[r] = int8_t(value);
    }
}

// Starts from the Z direction and applies the turns from the last angle back to a0, since each
// acts on the result of the one before. Modes 0 and 2 do not use a2.
void nc_tool_axis_from_angles(double a0, double a1, double a2, double v[3])
{
    auto rot = [](double angle, int32_t axis, const double in[3], double out[3]) {
        double s = 0.0, c = 1.0;
        kin_axis_sin_cos(angle, 1, &s, &c);
        // Taking the other two axes in cyclic order gives each axis the same sense of rotation.
        // For axis 1, sine 1 and cosine 0 turn Z into X.
        const int32_t j = (axis + 1) % 3, k = (axis + 2) % 3;
        out[axis] = in[axis];
        out[j] = c * in[j] - s * in[k];
        out[k] = c * in[k] + s * in[j];
    };
    const double z[3] = {0.0, 0.0, 1.0};
    double t1[3], t2[3], t3[3];
    switch (orientation_angle_mode) {
    case 0:
        rot(a1, 0, z, t1);
        rot(a0, 2, t1, t2);
        break;
    case 1:
        rot(a2, 0, z, t1);
        rot(a1, 1, t1, t3);
        rot(a0, 2, t3, t2);
        break;
    case 2:
        rot(a1, 1, z, t1);
        rot(a0, 0, t1, t2);
        break;
    default:
        return;
    }
    v[0] = t2[0];
    v[1] = t2[1];
    v[2] = t2[2];
}

int32_t nc_to_units(double length)
{
    const double u = length * double(length_unit_divisor);
    double r = 0.0;
    // Adding half before truncating sends 2.5 to 3, and the mirrored case sends -2.5 to -3. A NaN
    // meets neither condition and gives 0.
    if (u > 0) r = std::trunc(u + 0.5);
    else if (u < 0) r = std::trunc(u - 0.5);
    // The limits are tested before the cast because converting a double outside the int32 range is
    // undefined.
    if (!(r < 2147483647.0)) return INT32_MAX;
    if (!(r > -2147483648.0)) return INT32_MIN;
    return int32_t(r);
}

// The cases are tried in order and the first that fits ends the function. The tilted plane takes a
// single length offset on the tool axis, and the plain case at the end adds X and Z but not Y.
void nc_add_tool_offsets(AxisPosition& p)
{
    const double tx = tool_tip_offset[0], ty = tool_tip_offset[1], tz = tool_tip_offset[2];
    if (osp_coordinate_mode && reference_return_kind == 0) return;
    // While a switch to cylindrical mode is pending (kind 1), the position still has the plain
    // layout, so it falls through to the later cases.
    if (cylindrical_interpolation && reference_return_kind == 0 && cylindrical_mode_kind != 1) {
        p[plane_normal_axis] += tx;
        p[2] += tz;
        return;
    }
    // The OSP tilted tool offset leans with the head: all three of its parts.
    if (dialect_osp && tilted_tool_offset_state >= 1) {
        p[0] += tx;
        p[1] += ty;
        p[2] += tz;
        return;
    }
    if (tilted_plane_active) {
        if (tool_length_axis >= 0 && tool_length_axis < 3) p[tool_length_axis] += tool_length_offset;
        return;
    }
    p[0] += tx;
    p[2] += tz;
}

int32_t nc_apply_cylindrical_switch()
{
    if (cylindrical_mode_kind != 1 && cylindrical_mode_kind != 2) return 0;
    const int32_t on = cylindrical_mode_kind == 1;
    // Cleared before the conversion, so a second call for the same block returns 0 and cannot
    // convert the positions twice.
    cylindrical_mode_kind = 0;
    const int32_t normal = plane_normal_axis >= 0 && plane_normal_axis < 3 ? plane_normal_axis : 1;
    const int32_t around = cylindrical_axis == 0 || cylindrical_axis == 1 ? cylindrical_axis : 1;
    // The circumference runs cylinder_mm_per_degree millimetres per degree of the rotary axis.
    const double per_degree = cylinder_mm_per_degree;
    AxisPosition* sets[2] = {&move_end, &axis_position};
    for (AxisPosition* p : sets) {
        AxisPosition& q = *p;
        if (on) {
            // Both values are read before anything is written, because the target axes may include
            // axis 0. At 0.5 mm per degree, a rotary angle of 90 becomes 45 mm along the
            // circumference.
            const double x = q[0], rotary = q[4];
            q[normal] = x;
            q[around] = per_degree * rotary;
            q[4] = 0.0;
        } else {
            const double x = q[normal], along = q[around];
            q[0] = x;
            q[1] = 0.0;
            // Without a positive scale the angle cannot be recovered, so the rotary value stays as
            // it is.
            if (per_degree > 0.0) q[4] = along / per_degree;
        }
    }
    if (!on) cylindrical_interpolation = 0;
    return 1;
}

// Works from machine to program: the work offset comes off all five axes, then the length term
// comes off along the tool direction, or off Z without an angle head. Machine Z 300, offset 100,
// gauge length 120 and tool length 70 give 300 - 100 - 50 = 150.
void nc_rederive_from_machine()
{
    for (int32_t i = 0; i < 5; ++i) previous_axis_position[i] = machine_position[i] - active_work_offset[i];
    // The machine stands the tool's length term above the programmed tip (see the position update).
    const double d = tool_gauge_length - double(current_tool_length);
    if (angle_head_active) {
        for (int32_t i = 0; i < 3; ++i) previous_axis_position[i] -= d * base_tool_direction[i];
    } else {
        previous_axis_position[2] -= d;
    }
    // Copied only after the length term is removed, so that all four positions agree.
    axis_position = move_start = move_end = previous_axis_position;
    machine_move_target = machine_position;
    tool_length_offset_copy = 0.0;
}
