// Short forms of the line-solid intersections for the axis positions that dominate the cut: the
// tool axis along the line (a vertical tool on the Z lines) or across it (its line component 0: a
// vertical tool on the X and Y lines), and the sphere for any axis. A line parallel to a grid axis
// then meets a cylinder, cone or torus in closed form: fix the line's cross coordinates, solve for
// the radius from the axis, then for the position along the line. They use the general routines'
// own formulas on the same values, without their general set-up, so they give the same hits;
// every other axis returns -1 and the caller uses the routine. Called from any thread; no state.

#include <cmath>

#include "workmodel/tool_surfaces.h"

namespace {

constexpr double kAxisZero = 1e-12;
constexpr double kOpenFar = 1e7;
constexpr double kTorusSphere = 1e-9;

inline double snap(double c) { return std::fabs(c) < kAxisZero ? 0.0 : c; }

inline bool finite3(const double p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Two positions in ascending order, none when either is not finite.
inline int32_t two(double p0, double p1, double out[2])
{
    if (!std::isfinite(p0) || !std::isfinite(p1)) return 0;
    out[0] = p0 < p1 ? p0 : p1;
    out[1] = p0 < p1 ? p1 : p0;
    return 2;
}

}  // namespace

bool work_axis_takes_short_forms(const double axis[3])
{
    // Each short form returns -1 for an axis with a line component and a cross component.
    const double ax = snap(axis[0]);
    const double ay = snap(axis[1]);
    const double az = snap(axis[2]);
    return !(az != 0.0 && (ax != 0.0 || ay != 0.0));
}

int32_t work_hit_line_cylinder_axial(double radius, double length, bool open, const double t[3],
                                     const double axis[3], double u, double v, double positions[2])
{
    bool row_missed = false;
    return work_hit_line_cylinder_axial_row(radius, length, open, t, axis, u, v, positions, row_missed);
}

int32_t work_hit_line_cylinder_axial_row(double radius, double length, bool open, const double t[3],
                                         const double axis[3], double u, double v, double positions[2],
                                         bool& row_missed)
{
    row_missed = false;
    const double ax = snap(axis[0]);
    const double ay = snap(axis[1]);
    const double az = snap(axis[2]);
    if (!finite3(t) || !finite3(axis) || !std::isfinite(radius) || !std::isfinite(length)) return -1;
    if (ax == 0.0 && ay == 0.0) {
        // Axis along the line: inside the circle, the line runs through the cylinder's length.
        const double dx = t[0] - u;
        const double dy = t[1] - v;
        if (!(dx * dx + dy * dy < radius * radius)) return 0;
        if (az == 0.0) return 0;
        if (open) {
            if (az > 0.0) {
                positions[0] = t[2];
                positions[1] = kOpenFar;
            } else {
                positions[0] = -kOpenFar;
                positions[1] = t[2];
            }
            return 2;
        }
        return two(t[2], t[2] + length * az, positions);
    }
    if (az != 0.0) return -1;
    const bool along_b = ax == 0.0;
    const bool along_a = ay == 0.0;
    if (along_a == along_b) return -1;  // a general direction across the line: the routine
    // k: the cross axis the tool axis runs along; the chord lies at the other cross coordinate.
    const int k = along_b ? 1 : 0;
    const double line_k = k == 1 ? v : u;
    const double d_other = k == 1 ? t[0] - u : t[1] - v;
    const double ak = k == 1 ? ay : ax;
    // Along b the slab test reads v alone: a miss there holds for every u of the row.
    if (open) {
        if (ak > 0.0) {
            if (line_k < t[k]) {
                row_missed = k == 1;
                return 0;
            }
        } else if (t[k] < line_k) {
            row_missed = k == 1;
            return 0;
        }
    } else {
        const double tau0 = -(t[k] - line_k) / ak;
        if (tau0 < 0.0 || tau0 > length) {
            row_missed = k == 1;
            return 0;
        }
    }
    if (!(radius > std::fabs(d_other))) return 0;
    const double half = std::sqrt(radius * radius - d_other * d_other);
    return two(t[2] - half, t[2] + half, positions);
}

int32_t work_hit_line_cone_axial(double a, double b, double length, const double t[3], const double axis[3],
                                 double u, double v, double positions[2])
{
    if (b == 0.0) return -1;  // the cylinder
    if (!finite3(t) || !finite3(axis) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(length))
        return -1;
    const double ax = snap(axis[0]);
    const double ay = snap(axis[1]);
    const double az = snap(axis[2]);
    const double dx = t[0] - u;
    const double dy = t[1] - v;
    const double z = t[2];
    if (az == 0.0) {
        // Across the line: one axis parameter for the whole line, a chord of the section there.
        if (ax == 0.0 && ay == 0.0) return 0;
        const double tau0 = -(ax * dx + ay * dy);
        if (tau0 > length || tau0 < 0.0) return 0;
        const double ex = dx + tau0 * ax;
        const double ey = dy + tau0 * ay;
        const double radius = a + b * tau0;
        if (radius < 0.0) return 0;
        const double f = radius * radius - (ex * ex + ey * ey);
        if (!(f > 0.0)) return 0;
        const double half = std::sqrt(f);
        return two(z - half, z + half, positions);
    }
    if (ax != 0.0 || ay != 0.0) return -1;
    // Along the line: the radius from the axis fixes where the cone's surface is crossed.
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double tau1 = (rho - a) / b;
    double p0;
    double p1;
    if (b > 0.0) {
        if (tau1 > length) return 0;
        p0 = tau1 > 0.0 ? z + tau1 * az : z;
        p1 = z + length * az;
    } else {
        if (tau1 <= 0.0) return 0;
        p0 = z;
        p1 = tau1 < length ? z + tau1 * az : z + length * az;
    }
    return two(p0, p1, positions);
}

int32_t work_hit_line_torus_axial(double a, double b, const double t[3], const double axis[3], double u, double v,
                                  double positions[4])
{
    if (!(b > 0.0) || !(a > kTorusSphere * b)) return -1;  // no torus, or the sphere case
    if (!finite3(t) || !finite3(axis) || !std::isfinite(a) || !std::isfinite(b)) return -1;
    const double ax = snap(axis[0]);
    const double ay = snap(axis[1]);
    const double az = snap(axis[2]);
    const double dx = t[0] - u;
    const double dy = t[1] - v;
    const double z = t[2];
    double p[4];
    int32_t n = 0;
    if (az == 0.0) {
        // Across the line: at the line's axis parameter the section is a disc or a ring.
        if (ax == 0.0 && ay == 0.0) return 0;
        const double tau0 = -(ax * dx + ay * dy);
        if (tau0 <= 0.0 || tau0 >= 2.0 * b) return 0;
        const double half_width = std::sqrt((2.0 * b - tau0) * tau0);
        const double ex = dx + tau0 * ax;
        const double ey = dy + tau0 * ay;
        const double d2 = ex * ex + ey * ey;
        const double outer = (a + half_width) * (a + half_width) - d2;
        if (!(outer > 0.0)) return 0;
        const double root_outer = std::sqrt(outer);
        p[0] = z - root_outer;
        p[3] = z + root_outer;
        n = 2;
        if (a > half_width) {
            const double inner = (a - half_width) * (a - half_width) - d2;
            if (inner > 0.0) {
                const double root_inner = std::sqrt(inner);
                p[1] = z - root_inner;
                p[2] = z + root_inner;
                n = 4;
            }
        }
        if (n == 2) p[1] = p[3];
    } else if (ax == 0.0 && ay == 0.0) {
        // Along the line: the radius from the axis gives the tube's height range there.
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double f = b * b - (a - rho) * (a - rho);
        if (!(f > 0.0)) return 0;
        const double root = std::sqrt(f);
        const double p0 = z + (b - root) * az;
        const double p1 = z + (b + root) * az;
        p[0] = p0 < p1 ? p0 : p1;
        p[1] = p0 < p1 ? p1 : p0;
        n = 2;
    } else {
        return -1;
    }
    // As the routine: two equal upper positions leave the lower pair, an empty pair nothing.
    if (n == 4 && p[2] == p[3]) n = 2;
    if (n == 2 && p[0] == p[1]) n = 0;
    for (int32_t k = 0; k < n; ++k)
        if (!std::isfinite(p[k])) return 0;
    for (int32_t k = 0; k < n; ++k) positions[k] = p[k];
    return n;
}

int32_t work_hit_line_sphere(const double centre[3], double radius, double u, double v, double positions[2])
{
    const double du = centre[0] - u;
    const double dv = centre[1] - v;
    const double d2 = du * du + dv * dv;
    const double r2 = radius * radius;
    if (!(d2 < r2)) return 0;
    const double h = std::sqrt(r2 - d2);
    positions[0] = centre[2] - h;
    positions[1] = centre[2] + h;
    return 2;
}
