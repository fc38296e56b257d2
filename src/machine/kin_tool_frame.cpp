// Tool-axis interpolation frame.
#include <cmath>

#include "machine/kinematics.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Quadrant-corrected arctangent: atan(y/x) moved by pi toward zero when x < 0; +-pi/2 or 0 at x = 0.
double ang(double y, double x) {
    // The result lies in (-pi, pi]: ang(1, -1) has atan(-1) = -pi/4 and returns 3pi/4, while y = 0
    // with x < 0 gives +pi.
    if (x != 0.0) {
        const double t = std::atan(y / x);
        if (x < 0.0) return t > 0.0 ? t - kPi : t + kPi;
        return t;
    }
    if (y > 0.0) return kPi / 2.0;
    if (y < 0.0) return -kPi / 2.0;
    return 0.0;
}

// Locals hold the products until the end, so out may be the same array as a or b.
void cross(const double a[3], const double b[3], double out[3]) {
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Normalises v; returns 0 (v untouched) when its length is 0 or not finite.
int normalise(double v[3]) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also rejects a NaN length.
    if (!(len > 0.0) || !std::isfinite(len)) return 0;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return 1;
}

}  // namespace

// Steps o linearly, then turns it by the interpolation angle in a frame built from the travel
// direction u. Circular moves overwrite u with the arc tangent at p; other moves use the caller's
// u and ignore p.
void kin_step_tool_frame(const double p[3], double step_angle, int32_t j, double u[3], double o[3]) {
    // Computed from j rather than accumulated, so steps may be evaluated in any order.
    for (int i = 0; i < 3; ++i) o[i] = arc_center[i] + j * arc_center[3 + i];
    if (tool_axis_interp_start == 0.0 && tool_axis_interp_second == 0.0) return;
    // In radians; kin_rotate_direction_spherical reads it from this global, so it must be set
    // before that call.
    tool_axis_interp_angle = j * step_angle + tool_axis_interp_start;
    if (motion_kind == 2 || motion_kind == 3) {
        double r[3] = {0.0, 0.0, 0.0};
        r[plane_axis_first] = p[plane_axis_first] - arc_centre_axis[plane_axis_first];
        r[plane_axis_second] = p[plane_axis_second] - arc_centre_axis[plane_axis_second];
        double nrm[3] = {0.0, 0.0, 0.0};
        // The sign sets the travel sense: with normal axis Z and r = (1, 0, 0), kind 2 gives
        // tangent (0, -1, 0) and kind 3 gives (0, 1, 0).
        nrm[plane_normal_axis] = motion_kind == 2 ? 1.0 : -1.0;
        double t[3];
        cross(r, nrm, t);
        // At the arc centre there is no tangent: keep the stepped vector.
        if (!normalise(t)) return;
        u[0] = t[0];
        u[1] = t[1];
        u[2] = t[2];
    }
    double g[3];
    cross(o, u, g);
    // A vector parallel to the direction spans no frame: keep the stepped vector.
    if (!normalise(g)) return;
    double n[3];
    // For unit u, n is the unit direction of the part of o perpendicular to u.
    cross(u, g, n);
    kin_rotate_direction_spherical(u, n, o);
}

// Takes v into the frame of u and n, turns it there and takes it back, in place. Both directions
// must be unit length and perpendicular.
void kin_rotate_direction_spherical(const double u[3], const double n[3], double v[3]) {
    const double C = tool_axis_interp_angle;
    double phi;
    if (u[0] >= 1.0) phi = 0.0;
    else if (u[0] <= -1.0) phi = kPi;
    else phi = ang(u[1], u[0]);
    const double root = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    const double g = (root == 0.0 || root >= 1.0) ? 0.0 : std::atan(u[2] / root);
    const double cf = std::cos(phi), sf = std::sin(phi);
    const double cg = std::cos(g), sg = std::sin(g);
    // r and q are the components of n after azimuth and elevation are removed; they give its roll
    // tau about u.
    const double r = n[2] * cg - sg * (n[0] * cf + n[1] * sf);
    const double q = n[1] * cf - n[0] * sf;
    double tau;
    if (r >= 1.0) tau = 0.0;
    else if (r <= -1.0) tau = kPi;
    else tau = ang(q, r);
    const double ct = std::cos(tau), st = std::sin(tau);
    const double A = v[0], w = v[1], B = v[2];
    const double D = w * cf - A * sf;
    const double E = A * cf + w * sf;
    const double F = B * cg - E * sg;
    const double G = B * sg + E * cg;
    const double H = D * ct - F * st;
    const double I = F * ct + D * st;
    const double cc = std::cos(C), sc = std::sin(C);
    double Bp, Dp, Ep;
    // Modes 1 and -1 turn about u in opposite senses; mode 2 tilts n away from u, any other value
    // towards it. With u = X, v = n = Z and 30 degrees, the default gives (0.5, 0, 0.866) and mode
    // 1 gives (0, -0.5, 0.866).
    switch (tool_axis_interp_mode) {
        case 1:
            Bp = I * cc + H * sc;
            Dp = H * cc - I * sc;
            Ep = G;
            break;
        case 2:
            Bp = I * cc + G * sc;
            Dp = H;
            Ep = G * cc - I * sc;
            break;
        case -1:
            Bp = I * cc - H * sc;
            Dp = I * sc + H * cc;
            Ep = G;
            break;
        default:
            Bp = I * cc - G * sc;
            Dp = H;
            Ep = I * sc + G * cc;
            break;
    }
    // Undoes roll, elevation and azimuth in reverse order.
    const double M = Bp * ct - Dp * st;
    const double N = Bp * st + Dp * ct;
    const double z = M * cg + Ep * sg;
    const double Mp = Ep * cg - M * sg;
    v[1] = N * cf + Mp * sf;
    v[0] = Mp * cf - N * sf;
    v[2] = z;
}
