// Angle primitives and the rotations about plain, inclined and tilted rotary axes.
#include <cmath>

#include "machine/kinematics.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "run/modal_state.h"
#include "run/run_state.h"

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Reduces an angle into one turn: positive x into (0, 360), negative x into (0, 360], 0 stays 0.
double reduce_turn(double x) {
    // Truncation drops the whole turns: 450 gives 90, and 720 gives 0.
    if (x > 0.0) return x - std::trunc(x / 360.0) * 360.0;
    // The remainder is zero or negative here, so one turn is added: -450 gives -90 + 360 = 270,
    // while -360 gives 360 rather than 0.
    if (x < 0.0) return x - std::trunc(x / 360.0) * 360.0 + 360.0;
    return x;
}
}  // namespace

// Multiples of a quarter turn within one turn get exact values, since sin and cos of a rounded pi
// leave small residues. A negative sign reverses the turn, which flips the sine and leaves the
// cosine; a sign of zero counts as positive.
void kin_axis_sin_cos(double angle, int32_t sign, double* sine, double* cosine) {
    const double sg = sign < 0 ? -1.0 : 1.0;
    if (angle == 0.0 || angle == 360.0 || angle == -360.0) {
        *sine = 0.0;
        *cosine = 1.0;
    } else if (angle == 90.0 || angle == -270.0) {
        *sine = sg;
        *cosine = 0.0;
    } else if (angle == -90.0 || angle == 270.0) {
        *sine = -sg;
        *cosine = 0.0;
    } else if (angle == 180.0 || angle == -180.0) {
        *sine = 0.0;
        *cosine = -1.0;
    } else {
        const double r = sg * angle * kDegToRad;
        *sine = std::sin(r);
        *cosine = std::cos(r);
    }
}

// Incremental mode takes the plain difference. Otherwise both angles are reduced to one turn and
// the shorter way round is returned: from 350 to 10, r is -340, which becomes 20.
double kin_rotary_delta(double a, double b) {
    if (incremental_mode) return b - a;
    const double r = reduce_turn(b) - reduce_turn(a);
    if (r > 180.0) return r - 360.0;
    // At exactly half a turn both ways are equally long, so under dialect_heidenhain the unreduced
    // angles decide: from 360 to 180 the reduced difference is 180, but a > b makes it -180.
    if (r == 180.0) return (dialect_heidenhain && a > b) ? -180.0 : 180.0;
    if (r > 0.0) return r;
    if (r == 0.0) return 0.0;
    if (r < -180.0) return r + 360.0;
    // The mirror case: from 180 to 360, r is 0 - 180 = -180, and a < b turns it into 180. A
    // negative a keeps -180.
    if (r == -180.0) return (dialect_heidenhain && a < b && a >= 0.0) ? 180.0 : -180.0;
    return r;
}

// Shifts the angle by whole turns towards [low, high] and both stores and returns it; non-finite
// input leaves it untouched. A range narrower than one turn may contain no equivalent angle, so
// the result can then lie outside it.
double kin_wrap_angle_into_range(double* angle, double low, double high) {
    double x = *angle;
    if (!std::isfinite(x) || !std::isfinite(low) || !std::isfinite(high)) return x;
    if (x < low) {
        // Whole turns needed to reach low, computed at once; the checks absorb rounding.
        x += std::ceil((low - x) / 360.0) * 360.0;
        // Coming from below, the result is the smallest equivalent angle not under low: -400 with
        // low 0 needs two turns and gives 320.
        if (x < low) x += 360.0;
        else if (x - 360.0 >= low) x -= 360.0;
    } else if (x > high) {
        // Coming from above, it is the largest equivalent angle not over high: 725 with high 360
        // drops two turns and gives 5.
        x -= std::ceil((x - high) / 360.0) * 360.0;
        if (x > high) x -= 360.0;
        else if (x + 360.0 <= high) x += 360.0;
    }
    *angle = x;
    return x;
}

void kin_rotate_in_plane(const double src[3], double dst[3], double c, double s, int32_t k, int32_t i,
                         int32_t j) {
    // All inputs are read before the first write, so src and dst may be the same array, as
    // kin_rotate_by_current_angles needs.
    const double xk = src[k], xi = src[i], xj = src[j];
    dst[k] = xk;
    dst[i] = c * xi - s * xj;
    dst[j] = c * xj + s * xi;
}

// The axis lies in the plane of k and plane[0], at alpha from k. Tilting it onto k reduces the job
// to a plain turn that leaves tk alone, and the same tilt is then reversed. Passing one array as
// src and dst works here too.
void kin_rotate_about_inclined_axis(const double src[3], double dst[3], double sin_alpha, double cos_alpha,
                                    double sin_theta, double cos_theta, int32_t k, const int32_t plane[2]) {
    const int32_t a = plane[0], b = plane[1];
    const double xk = src[k], xa = src[a], xb = src[b];
    // Tilt the axis onto e_k.
    const double tk = xk * cos_alpha + xa * sin_alpha;
    const double ta = xa * cos_alpha - xk * sin_alpha;
    // Turn in the plane pair.
    const double ya = ta * cos_theta - xb * sin_theta;
    const double yb = xb * cos_theta + ta * sin_theta;
    // Tilt back.
    dst[k] = tk * cos_alpha - ya * sin_alpha;
    dst[a] = ya * cos_alpha + tk * sin_alpha;
    dst[b] = yb;
}

void kin_rotate_about_tilted_axis(const double src[3], double dst[3], double sin_el, double cos_el,
                                  double sin_az, double cos_az, double sin_theta, double cos_theta, int32_t k,
                                  const int32_t plane[2]) {
    // Only axes about X and Y can be tilted (the azimuth turns in the pair (k, 1 - k)); an axis
    // about Z turns plainly instead of indexing outside the arrays.
    if (k == 2) {
        kin_rotate_in_plane(src, dst, cos_theta, sin_theta, 2, plane[0], plane[1]);
        return;
    }
    // An index that names no axis leaves the point unrotated.
    if (k != 0 && k != 1) {
        for (int i = 0; i < 3; ++i) dst[i] = src[i];
        return;
    }
    const int32_t n = 1 - k;
    // The steps update this copy in place, each using the result of the one before, and dst is
    // written only at the end.
    double x[3] = {src[0], src[1], src[2]};
    // Turn by -az in the pair (k, n).
    double xk = x[k] * cos_az + x[n] * sin_az;
    double xn = x[n] * cos_az - x[k] * sin_az;
    x[k] = xk;
    x[n] = xn;
    // Turn by -el in the pair (k, z).
    xk = x[k] * cos_el + x[2] * sin_el;
    double xz = x[2] * cos_el - x[k] * sin_el;
    x[k] = xk;
    x[2] = xz;
    // Turn by theta in the axis's plane pair.
    const int32_t a = plane[0], b = plane[1];
    // The plane pair has to be the two indices other than k, because x[k] now holds the component
    // along the axis and must survive the turn.
    const double ya = x[a] * cos_theta - x[b] * sin_theta;
    const double yb = x[b] * cos_theta + x[a] * sin_theta;
    x[a] = ya;
    x[b] = yb;
    // Undo the elevation.
    const double vk = x[k] * cos_el - x[2] * sin_el;
    const double vz = x[k] * sin_el + x[2] * cos_el;
    // Undo the azimuth.
    dst[k] = vk * cos_az - x[n] * sin_az;
    dst[n] = x[n] * cos_az + vk * sin_az;
    dst[2] = vz;
}

static void rotate_about_axis_in_form(int axis, const double point[3], double c, double s, double dst[3]) {
    const int32_t k = axis == 0 ? rotary_axis1_index : rotary_axis2_index;
    const int32_t* plane = axis == 0 ? rotary_axis1_plane : rotary_axis2_plane;
    // Inclination takes precedence when both flags are set. The tables hold the cosine first and
    // the sine second, while the rotation functions take the sine first, hence index 1 before
    // index 0.
    if (axis_inclined_flags[axis]) {
        kin_rotate_about_inclined_axis(point, dst, axis_inclination_cos_sin[axis][1],
                                       axis_inclination_cos_sin[axis][0], s, c, k, plane);
    } else if (axis_tilted_flags[axis] && (k == 0 || k == 1)) {
        kin_rotate_about_tilted_axis(point, dst, axis_inclination_cos_sin[axis][1],
                                     axis_inclination_cos_sin[axis][0], axis_azimuth_cos_sin[axis][1],
                                     axis_azimuth_cos_sin[axis][0], s, c, k, plane);
    } else {
        kin_rotate_in_plane(point, dst, c, s, k, plane[0], plane[1]);
    }
}

void kin_rotate_about_axis1(const double point[3], double c, double s, double dst[3]) {
    rotate_about_axis_in_form(0, point, c, s, dst);
}

// Ignores the inclination and tilt flags of the second axis; kin_rotate_about_axis2_in_form
// honours them.
void kin_rotate_about_axis2(const double point[3], double c, double s, double dst[3]) {
    kin_rotate_in_plane(point, dst, c, s, rotary_axis2_index, rotary_axis2_plane[0], rotary_axis2_plane[1]);
}

void kin_rotate_about_axis2_in_form(const double point[3], double c, double s, double dst[3]) {
    rotate_about_axis_in_form(1, point, c, s, dst);
}

void kin_rotate_axis1_by_current_angle(const double src[3], double dst[3]) {
    kin_rotate_about_axis1(src, rotary_angle_cos_sin[0], rotary_angle_cos_sin[1], dst);
}

// Uses the stored cosines and sines, so they must match the wanted angles before the call. The two
// rotations do not commute: ROTARY_HEAD applies axis 2 in its form before axis 1, other types
// apply axis 1 first and then axis 2 as a plain turn.
void kin_rotate_by_current_angles(const double src[3], double dst[3]) {
    const double c1 = rotary_angle_cos_sin[0], s1 = rotary_angle_cos_sin[1];
    const double c2 = rotary_angle_cos_sin[2], s2 = rotary_angle_cos_sin[3];
    if (rotary_type == ROTARY_HEAD) {
        kin_rotate_about_axis2_in_form(src, c2, s2, dst);
        kin_rotate_about_axis1(dst, c1, s1, dst);
    } else {
        kin_rotate_about_axis1(src, c1, s1, dst);
        kin_rotate_about_axis2(dst, c2, s2, dst);
    }
}

void kin_rotate_xy_degrees(const double src[3], double dst[3]) {
    const double g = spindle_angle;
    // Copied first so that src and dst may be the same array.
    const double x = src[0], y = src[1], z = src[2];
    if (g == 0.0) {
        dst[0] = x;
        dst[1] = y;
        dst[2] = z;
        return;
    }
    double c, s;
    if (g == 360.0 || g == -360.0) {
        c = 1.0;
        s = 0.0;
    } else if (g == 90.0 || g == -270.0) {
        c = 0.0;
        s = 1.0;
    } else if (g == -90.0 || g == 270.0) {
        c = 0.0;
        s = -1.0;
    } else if (g == 180.0 || g == -180.0) {
        c = -1.0;
        s = 0.0;
    } else {
        c = std::cos(g * kDegToRad);
        s = std::sin(g * kDegToRad);
    }
    // A positive angle turns X towards Y: at 90 degrees (1, 0) becomes (0, 1).
    dst[0] = c * x - s * y;
    dst[1] = s * x + c * y;
    dst[2] = z;
}
