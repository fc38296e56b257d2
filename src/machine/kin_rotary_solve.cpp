// Rotary angle solving: the two rotary angles that point the tool along a tool axis vector, for plain,
// inclined and tilted rotary axes; the choice between the two mirror solutions, the HEIDENHAIN
// direction restriction, the turn within the stroke and the solver's warnings.
//
// Candidates come from the closed forms of each configuration and are kept only when the forward
// rotary chain turns the base tool direction back onto the tool axis. A configuration without a
// closed form, or whose closed form gives nothing that passes, is solved by the general two-axis
// solution, which works from the rotation routines themselves. Runs on the caller's thread; shares
// rotary_solution_count with the next solve; allocates nothing.
#include <cmath>

#include "machine/kinematics.h"
#include "run/core_hooks.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "run/modal_state.h"
#include "run/run_state.h"

int32_t rotary_solution_count = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDeg = kPi / 180.0;
// A candidate must give back the unit tool axis within this, component by component.
constexpr double kVerifyTolerance = 1e-6;
// Divisors below this are treated as zero by the closed forms.
constexpr double kTiny = 1e-12;
// Turns tried by the stroke-limit search before the angle is left where it is.
constexpr double kMaxLimitTurns = 1000.0;

enum AxisForm { FORM_PLAIN, FORM_INCLINED, FORM_TILTED };

struct Candidates {
    double t[4][2];  // radians, first and second axis
    int n;
    void add(double a, double b) {
        if (n < 4) {
            t[n][0] = a;
            t[n][1] = b;
            ++n;
        }
    }
};

int axis_form(int i) {
    if (axis_inclined_flags[i]) return FORM_INCLINED;
    const int32_t k = i == 0 ? rotary_axis1_index : rotary_axis2_index;
    if (axis_tilted_flags[i] && (k == 0 || k == 1)) return FORM_TILTED;
    return FORM_PLAIN;
}

double clamp_unit(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// Quadrant-corrected arctangent: atan(y / x) moved by a half turn toward zero when x < 0; for x = 0
// a quarter turn by the sign of y, 0 for y = 0.
double ang(double y, double x) {
    if (x != 0.0) {
        double r = std::atan(y / x);
        if (x < 0.0) r = r > 0.0 ? r - kPi : r + kPi;
        return r;
    }
    if (y > 0.0) return kPi / 2.0;
    if (y < 0.0) return -kPi / 2.0;
    return 0.0;
}

// Mirror of a first-solved angle: half a turn away.
double mirror(double t) { return t < 0.0 ? t + kPi : t - kPi; }

// Angle whose cosine is cosv / r and whose sine has the sign of sinv (r = |(cosv, sinv)| when the
// vector is reachable): the arccosine with its sign, taken through atan2 for full precision.
double signed_angle(double sinv, double cosv) {
    const double a = std::atan2(std::fabs(sinv), cosv);
    return sinv < 0.0 ? -a : a;
}

// The rotary chain of the base tool direction by geometric angles (radians, no axis signs): the
// inner rotation gives w, the outer one the tool axis v.
void chain(double t1, double t2, double w[3], double v[3]) {
    const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
    if (rotary_type == ROTARY_HEAD) {
        kin_rotate_about_axis2_in_form(base_tool_direction, c2, s2, w);
        kin_rotate_about_axis1(w, c1, s1, v);
    } else {
        kin_rotate_about_axis1(base_tool_direction, c1, s1, w);
        kin_rotate_about_axis2(w, c2, s2, v);
    }
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Unit direction of rotary axis i in its form (plain forces the plain direction).
void axis_unit(int i, bool plain, double u[3]) {
    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int32_t k = i == 0 ? rotary_axis1_index : rotary_axis2_index;
    u[0] = u[1] = u[2] = 0.0;
    if (k < 0 || k > 2) return;
    const int form = plain ? FORM_PLAIN : axis_form(i);
    const double ce = axis_inclination_cos_sin[i][0], se = axis_inclination_cos_sin[i][1];
    if (form == FORM_INCLINED) {
        u[k] = ce;
        u[planes[k][0]] = se;
    } else if (form == FORM_TILTED) {
        u[k] = ce * axis_azimuth_cos_sin[i][0];
        u[1 - k] = ce * axis_azimuth_cos_sin[i][1];
        u[2] = se;
    } else {
        u[k] = 1.0;
    }
}

double residual(const double v[3], const double n[3]) {
    return std::fmax(std::fabs(v[0] - n[0]), std::fmax(std::fabs(v[1] - n[1]), std::fabs(v[2] - n[2])));
}

// Gauss-Newton steps on a candidate whose closed form lost digits (an arcsine or arccosine near +-1).
void polish(double t[2], const double n[3], double err) {
    const bool head = rotary_type == ROTARY_HEAD;
    double u1[3], u2[3];
    axis_unit(0, false, u1);
    axis_unit(1, !head, u2);
    for (int iter = 0; iter < 3 && err > 1e-15; ++iter) {
        double w[3], v[3], j1[3], j2[3], tmp[3];
        chain(t[0], t[1], w, v);
        if (head) {
            cross(u1, v, j1);
            cross(u2, w, tmp);
            kin_rotate_about_axis1(tmp, std::cos(t[0]), std::sin(t[0]), j2);
        } else {
            cross(u1, w, tmp);
            kin_rotate_about_axis2(tmp, std::cos(t[1]), std::sin(t[1]), j1);
            cross(u2, v, j2);
        }
        const double r[3] = {v[0] - n[0], v[1] - n[1], v[2] - n[2]};
        const double a11 = dot(j1, j1), a12 = dot(j1, j2), a22 = dot(j2, j2);
        const double det = a11 * a22 - a12 * a12;
        if (!(det > 1e-14 * (a11 * a22))) return;
        const double b1 = -dot(j1, r), b2 = -dot(j2, r);
        const double next[2] = {t[0] + (a22 * b1 - a12 * b2) / det, t[1] + (a11 * b2 - a12 * b1) / det};
        chain(next[0], next[1], w, v);
        const double e = residual(v, n);
        if (!(e < err)) return;
        t[0] = next[0];
        t[1] = next[1];
        err = e;
    }
}

// Keeps, in order, the candidates that give back n.
void keep_valid(Candidates& c, const double n[3]) {
    int m = 0;
    for (int i = 0; i < c.n; ++i) {
        double* t = c.t[i];
        if (!std::isfinite(t[0]) || !std::isfinite(t[1])) continue;
        double w[3], v[3];
        chain(t[0], t[1], w, v);
        const double err = residual(v, n);
        if (!(err <= kVerifyTolerance)) continue;
        if (err > 1e-12) polish(t, n, err);
        c.t[m][0] = t[0];
        c.t[m][1] = t[1];
        ++m;
    }
    c.n = m;
}

// ---- Plain axes -------------------------------------------------------------------------------------

// Candidates of a machine whose axes are both plain. kept_first is the angle a tool axis along the
// first-solved axis keeps; program mode gives such an axis 0 and two candidates.
void plain_candidates(const double v[3], double kept_first, bool program, Candidates& out) {
    const bool first_first =
        rotary_type == ROTARY_HEAD || (rotary_type == ROTARY_TABLE && rotary_axis1_index == 2);
    const int f = first_first ? rotary_axis1_index : rotary_axis2_index;
    const int o = first_first ? rotary_axis2_index : rotary_axis1_index;
    if (f == o || f < 0 || f > 2 || o < 0 || o > 2) return;
    const double x = v[0], y = v[1], z = v[2];
    double t = 0.0, tm = 0.0;
    bool explicit_mirror = false;
    bool single = false;
    if (f == 2) {
        if (x == 0.0 && y == 0.0) {
            // Tool along C: the angle is free.
            if (program) {
                t = 0.0;
            } else {
                t = kept_first;
                single = true;
            }
        } else if (o == 0) {
            if (x != 0.0 && y != 0.0) {
                t = std::atan(-x / y);
            } else if (y == 0.0) {
                t = x > 0.0 ? -kPi / 2.0 : kPi / 2.0;
                tm = -t;
                explicit_mirror = true;
            } else {
                t = 0.0;
            }
        } else {
            if (x != 0.0 && y != 0.0) {
                t = std::atan(y / x);
            } else if (x == 0.0) {
                t = y > 0.0 ? kPi / 2.0 : -kPi / 2.0;
                tm = -t;
                explicit_mirror = true;
            } else {
                t = 0.0;
            }
        }
    } else if (f == 0) {
        if (z != 0.0 && y != 0.0) t = std::atan(-y / z);
        else if (z != 0.0) t = z < 0.0 ? kPi : 0.0;
        else t = y > 0.0 ? kPi / 2.0 : (y < 0.0 ? -kPi / 2.0 : 0.0);
    } else {
        if (z != 0.0 && x != 0.0) {
            t = std::atan(x / z);
        } else if (x == 0.0) {
            t = z < 0.0 ? kPi : 0.0;
            tm = z < 0.0 ? 0.0 : kPi;
            explicit_mirror = true;
        } else {
            t = x > 0.0 ? kPi / 2.0 : -kPi / 2.0;
        }
    }
    if (!explicit_mirror) tm = mirror(t);

    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int a = planes[f][0], b = planes[f][1];
    const int fslot = first_first ? 0 : 1;
    const double ts[2] = {t, tm};
    for (int i = 0; i < (single ? 1 : 2); ++i) {
        const double s = std::sin(ts[i]), c = std::cos(ts[i]);
        double w[3];
        w[a] = s * v[b] + c * v[a];
        w[b] = c * v[b] - s * v[a];
        w[f] = v[f];
        double other;
        if (o == 0) other = ang(-w[1], w[2]);
        else if (o == 1) other = ang(w[0], w[2]);
        else other = ang(w[1], w[0]);
        if (fslot == 0) out.add(ts[i], other);
        else out.add(other, ts[i]);
    }
}

// ---- Inclined and tilted axes -----------------------------------------------------------------------

// Turns a horizontal direction (p, q) of axis i by its azimuth when the axis is tilted; B axes turn
// the other way from A axes.
void turn_by_azimuth(int i, int32_t k, double& p, double& q) {
    if (axis_form(i) != FORM_TILTED) return;
    const double ca = axis_azimuth_cos_sin[i][0], sa = axis_azimuth_cos_sin[i][1];
    const double p0 = p, q0 = q;
    if (k == 1) {
        p = p0 * ca + q0 * sa;
        q = q0 * ca - p0 * sa;
    } else {
        p = p0 * ca - q0 * sa;
        q = q0 * ca + p0 * sa;
    }
}

// Closed forms for machines with an inclined or tilted axis. Returns false when the configuration
// has none.
bool inclined_candidates(const double n[3], const double kept[2], Candidates& out) {
    const int32_t k1 = rotary_axis1_index, k2 = rotary_axis2_index;
    const int f1 = axis_form(0), f2 = axis_form(1);
    const double ca1 = axis_inclination_cos_sin[0][0], sa1 = axis_inclination_cos_sin[0][1];
    const double ca2 = axis_inclination_cos_sin[1][0], sa2 = axis_inclination_cos_sin[1][1];
    const bool head = rotary_type == ROTARY_HEAD;

    if ((head || rotary_type == ROTARY_TABLE) && k1 == 2 && (k2 == 0 || k2 == 1) && f2 != FORM_PLAIN) {
        // First axis C, second A or B leaning: the second angle from the height of the tool, the
        // first from its horizontal direction.
        if (std::fabs(ca2) <= kTiny) return true;
        const double c = n[2] == 1.0 ? 1.0 : clamp_unit((n[2] - sa2 * sa2) / (ca2 * ca2));
        const double th = std::acos(c);
        for (int sg = 1; sg >= -1; sg -= 2) {
            const double t2 = sg * th, s = std::sin(t2);
            double p, q;
            if (k2 == 1) {
                p = ca2 * s;
                q = (1.0 - c) * sa2 * ca2;
            } else {
                p = (1.0 - c) * sa2 * ca2;
                q = -ca2 * s;
            }
            turn_by_azimuth(1, k2, p, q);
            double t1;
            if (p * p + q * q <= kTiny * kTiny) t1 = kept[0];
            else t1 = signed_angle(p * n[1] - q * n[0], p * n[0] + q * n[1]);
            out.add(t1, t2);
        }
        return true;
    }
    if (!head && k2 == 2 && (k1 == 0 || k1 == 1) && f1 != FORM_PLAIN) {
        // Second axis C, first A or B leaning.
        if (std::fabs(ca1) <= kTiny) return true;
        const double c = n[2] == 1.0 ? 1.0 : clamp_unit((n[2] - sa1 * sa1) / (ca1 * ca1));
        const double th = std::acos(c);
        for (int sg = 1; sg >= -1; sg -= 2) {
            const double t1 = sg * th, s = std::sin(t1);
            double j, i;
            if (k1 == 1) {
                j = ca1 * s;
                i = sa1 * ca1 * (1.0 - c);
            } else {
                j = sa1 * ca1 * (1.0 - c);
                i = -ca1 * s;
            }
            turn_by_azimuth(0, k1, j, i);
            double t2;
            if (j * j + i * i <= kTiny * kTiny) t2 = kept[1];
            else t2 = signed_angle(j * n[1] - i * n[0], j * n[0] + i * n[1]);
            out.add(t1, t2);
        }
        return true;
    }
    if (!head && k2 == 0 && (k1 == 0 || k1 == 1) && f1 != FORM_PLAIN) {
        // Second axis A, first A or B leaning: X is kept by A, so the first angle solves a quadratic.
        const double caz = axis_azimuth_cos_sin[0][0], saz = axis_azimuth_cos_sin[0][1];
        double h, g;
        if (k1 == 0) {
            h = saz * ca1;
            g = caz * sa1 * ca1;
        } else {
            h = caz * ca1;
            g = sa1 * ca1 * saz;
        }
        const double e = n[0] - g, s_ = g * e, u = h * h + g * g;
        if (u <= kTiny || std::fabs(h) <= kTiny) return true;
        const double d = s_ * s_ - u * (e * e - h * h);
        if (!(d >= 0.0)) return true;
        const double rd = std::sqrt(d);
        const double roots[2] = {clamp_unit((rd - s_) / u), clamp_unit((-s_ - rd) / u)};
        const double a = k1 == 0 ? caz : saz, b = k1 == 0 ? saz : caz;
        for (double x : roots) {
            const double sigma = (n[0] - g * (1.0 - x)) / h;
            double t1 = std::acos(x);
            if (sigma < 0.0) t1 = -t1;
            const double p = sa1 * ca1 * b * (1.0 - x) - a * ca1 * sigma;
            const double q = ca1 * ca1 * x + sa1 * sa1;
            double t2;
            if (p * p + q * q <= kTiny * kTiny) t2 = kept[1];
            else t2 = signed_angle(p * n[2] - q * n[1], p * n[1] + q * n[2]);
            out.add(t1, t2);
        }
        return true;
    }
    if (head && k1 == 1 && f1 == FORM_INCLINED && k2 == 0) {
        // Head: first axis B inclined, second axis A.
        if (std::fabs(sa1) <= kTiny) return true;
        const double r = ca1 / sa1, t = n[1] * r + n[2], h = r * r + 1.0, u = t * r;
        const double d = u * u - (t * t - 1.0) * h;
        double roots[2];
        int count = 1;
        if (d <= 0.0) {
            roots[0] = clamp_unit(-u / h);
        } else {
            roots[0] = clamp_unit((std::sqrt(d) - u) / h);
            roots[1] = clamp_unit((-u - std::sqrt(d)) / h);
            count = 2;
        }
        for (int i = 0; i < count; ++i) {
            // x and c are the sine and cosine of the second angle; the first turns the tool about the
            // inclined axis, whose cross product with it is (q, 0, 0).
            const double x = roots[i], c = (x + n[1]) * r + n[2];
            const double t2 = std::atan2(x, c);
            const double q = c * ca1 + x * sa1;
            const double m = c * sa1 - x * ca1;
            double t1;
            if (std::fabs(q) < 1e-11) t1 = kept[0];
            else t1 = std::atan2(n[0] * q, c * n[2] - x * n[1] - m * m);
            out.add(t1, t2);
        }
        return true;
    }
    if (head && k1 == 2 && f1 == FORM_INCLINED && k2 == 1) {
        // Head: first axis C inclined, second axis B.
        if (std::fabs(ca1) <= kTiny || std::fabs(sa1) <= kTiny) return true;
        const double r = sa1 / ca1, t = n[0] * r + n[2], h = r * r + 1.0, u = t * r;
        const double d = u * u - (t * t - 1.0) * h;
        double roots[2];
        int count = 1;
        if (d <= 0.0) {
            roots[0] = clamp_unit(u / h);
        } else {
            roots[0] = clamp_unit((std::sqrt(d) + u) / h);
            roots[1] = clamp_unit((u - std::sqrt(d)) / h);
            count = 2;
        }
        for (int i = 0; i < count; ++i) {
            const double x = roots[i], c = (n[0] - x) * r + n[2];
            const double t2 = std::atan2(x, c);
            const double q = x * ca1 - c * sa1;
            const double m = x * sa1 + c * ca1;
            double t1;
            if (std::fabs(q) < 1e-11) t1 = kept[0];
            else t1 = std::atan2(n[1] * q, x * n[0] + c * n[2] - m * m);
            out.add(t1, t2);
        }
        return true;
    }
    if (head && k1 == 1 && f1 == FORM_PLAIN && k2 == 1 && f2 == FORM_INCLINED) {
        // Head: plain B carrying an inclined B.
        if (std::fabs(ca2) <= kTiny || std::fabs(sa2) <= kTiny) return true;
        const double c = clamp_unit(1.0 - (n[1] / ca2) / sa2);
        const double th = std::acos(c);
        for (int sg = 1; sg >= -1; sg -= 2) {
            const double t2 = sg * th;
            const double p = ca2 * std::sin(t2), q = ca2 * ca2 * c + sa2 * sa2;
            double t1;
            if (p * p + q * q <= kTiny * kTiny) t1 = kept[0];
            else t1 = signed_angle(n[0] * q - n[2] * p, p * n[0] + q * n[2]);
            out.add(t1, t2);
        }
        return true;
    }
    return false;
}

// ---- General solution -------------------------------------------------------------------------------

// Splits the rotation R(theta) x = m + b cos theta + c sin theta using the routine itself.
using Rotate = void (*)(const double[3], double, double, double[3]);

void split_rotation(Rotate rot, const double x[3], double m[3], double b[3], double c[3]) {
    double half[3], quarter[3];
    rot(x, -1.0, 0.0, half);
    rot(x, 0.0, 1.0, quarter);
    for (int i = 0; i < 3; ++i) {
        m[i] = 0.5 * (x[i] + half[i]);
        b[i] = x[i] - m[i];
        c[i] = quarter[i] - m[i];
    }
}

// Any two-axis chain: the inner angle keeps the component of the tool along the outer axis, the outer
// angle then turns the result onto the tool.
void general_candidates(const double n[3], const double kept[2], Candidates& out) {
    const bool head = rotary_type == ROTARY_HEAD;
    const Rotate inner = head ? kin_rotate_about_axis2_in_form : kin_rotate_about_axis1;
    const Rotate outer = head ? kin_rotate_about_axis1 : kin_rotate_about_axis2;
    const int inner_slot = head ? 1 : 0;
    double axis[3];
    axis_unit(head ? 0 : 1, !head, axis);
    if (dot(axis, axis) < 0.5) return;
    double m[3], b[3], c[3];
    split_rotation(inner, base_tool_direction, m, b, c);
    const double bc = dot(axis, b), cc = dot(axis, c), rhs = dot(axis, n) - dot(axis, m);
    const double r = std::hypot(bc, cc);
    double inner_angles[2];
    int count;
    if (r < 1e-12) {
        if (std::fabs(rhs) > 1e-9) return;
        inner_angles[0] = kept[inner_slot];
        count = 1;
    } else {
        const double ratio = rhs / r;
        if (std::fabs(ratio) > 1.0 + 1e-9) return;
        const double phi = std::atan2(cc, bc), delta = std::acos(clamp_unit(ratio));
        inner_angles[0] = phi + delta;
        inner_angles[1] = phi - delta;
        count = delta > 1e-12 ? 2 : 1;
    }
    for (int i = 0; i < count; ++i) {
        const double ti = inner_angles[i];
        double w[3];
        inner(base_tool_direction, std::cos(ti), std::sin(ti), w);
        double mw[3], bw[3], cw[3];
        split_rotation(outer, w, mw, bw, cw);
        double to;
        if (dot(bw, bw) < 1e-20) {
            to = kept[1 - inner_slot];
        } else {
            const double dv[3] = {n[0] - mw[0], n[1] - mw[1], n[2] - mw[2]};
            to = std::atan2(dot(dv, cw), dot(dv, bw));
        }
        if (inner_slot == 0) out.add(ti, to);
        else out.add(to, ti);
    }
}

// ---- Candidate scheme -------------------------------------------------------------------------------

// Candidate angle pairs in machine radians (axis signs applied) for tool axis v. Program mode keeps no
// previous angle and applies no tilted-plane rule.
void solve_candidates(const double v[3], const double previous[2], bool program, Candidates& out) {
    out.n = 0;
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return;
    // Scaled by the largest component first, so that neither tiny nor huge vectors lose their direction.
    const double big = std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
    if (!(big > 0.0)) return;
    double n[3] = {v[0] / big, v[1] / big, v[2] / big};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& x : n) x /= len;
    const double sg[2] = {rotary_axis_signs[0] < 0 ? -1.0 : 1.0, rotary_axis_signs[1] < 0 ? -1.0 : 1.0};
    double kept[2] = {0.0, 0.0};
    if (!program) {
        kept[0] = previous[0] * sg[0] * kDeg;
        kept[1] = previous[1] * sg[1] * kDeg;
    }
    const bool plain = axis_form(0) == FORM_PLAIN && axis_form(1) == FORM_PLAIN;
    if (plain) {
        const bool first_first =
            rotary_type == ROTARY_HEAD || (rotary_type == ROTARY_TABLE && rotary_axis1_index == 2);
        const int slot = first_first ? 0 : 1;
        double kept_first = kept[slot];
        // A second-solved C turning a B axis starts from 0 when the tool is along it.
        if (!first_first && rotary_axis2_index == 2 && rotary_axis1_index == 1) kept_first = 0.0;
        if (!program && tilted_plane_active) {
            if (dialect_heidenhain) kept_first = tilted_plane_angles[2] * kDeg;
            if (dialect_siemens) kept_first = cycle800_axis_angle_hook(previous[slot] * sg[slot]) * kDeg;
        }
        plain_candidates(n, kept_first, program, out);
    } else {
        inclined_candidates(n, kept, out);
    }
    keep_valid(out, n);
    if (out.n == 0) {
        general_candidates(n, kept, out);
        keep_valid(out, n);
    }
    for (int i = 0; i < out.n; ++i) {
        out.t[i][0] *= sg[0];
        out.t[i][1] *= sg[1];
    }
}

// Names the block that runs with both rotary axes at 0 (during a run only).
void warn_unsolved(const double v[3]) {
    if (run_mode != 0) warn_no_rotary_solution_hook(v[0], v[1], v[2]);
}

void solve_with_choice(const double v[3], const double previous[2], const int32_t stroke_flags[2],
                       const double limits1[2], const double limits2[2], double out[2]) {
    Candidates cand;
    solve_candidates(v, previous, false, cand);
    double left[2][2];
    int count = 0;
    for (int i = 0; i < cand.n && count < 2; ++i) {
        double e1 = cand.t[i][0], e2 = cand.t[i][1];
        if (dialect_heidenhain && !kin_rotary_direction_allowed(e1, e2)) continue;
        if (!kin_choose_rotary_turn(previous[0], stroke_flags[0], limits1[0], limits1[1], &e1)) continue;
        if (!kin_choose_rotary_turn(previous[1], stroke_flags[1], limits2[0], limits2[1], &e2)) continue;
        left[count][0] = e1 / kDeg;
        left[count][1] = e2 / kDeg;
        ++count;
    }
    if (motion_kind != 0 && tcp_mode == 2 && run_mode != 0 && (stroke_flags[0] || stroke_flags[1]) &&
        rotary_solution_count == 2 && count == 1 &&
        (std::fabs(left[0][0] - previous[0]) > 160.0 || std::fabs(left[0][1] - previous[1]) > 160.0)) {
        warn_long_rotary_move_hook(previous[0], previous[1], left[0][0], left[0][1]);
    }
    rotary_solution_count = count;
    if (count == 0) {
        out[0] = out[1] = 0.0;
        warn_unsolved(v);
        return;
    }
    if (count == 1) {
        out[0] = left[0][0];
        out[1] = left[0][1];
        return;
    }
    // Two candidates: travel on the primary axis, then the secondary, then the primary remainder
    // modulo a turn; the secondary remainder last.
    double travel[2][2], rem[2][2];
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const double a = left[i][j];
            travel[i][j] = rotary_stroke_flags[j] ? std::fabs(kin_rotary_delta(previous[j], a))
                                                  : std::fabs(a - previous[j]);
            rem[i][j] = std::fabs(a - std::trunc(a / 360.0) * 360.0);
        }
    }
    const bool mix = rotary_type == ROTARY_MIX;
    const int p = angle_decision_fanuc2 ? (mix ? 0 : 1) : (mix ? 1 : 0);
    const int s = 1 - p;
    int pick;
    if (std::fabs(travel[0][p] - travel[1][p]) >= 1e-6) pick = travel[1][p] < travel[0][p] ? 1 : 0;
    else if (std::fabs(travel[0][s] - travel[1][s]) >= 1e-6) pick = travel[1][s] < travel[0][s] ? 1 : 0;
    else if (std::fabs(rem[0][p] - rem[1][p]) >= 1e-6) pick = rem[1][p] < rem[0][p] ? 1 : 0;
    else pick = rem[1][s] < rem[0][s] ? 1 : 0;
    out[0] = left[pick][0];
    out[1] = left[pick][1];
}

}  // namespace

void kin_solve_rotary_angles(const double v[3], const double previous[2], const int32_t stroke_flags[2],
                             const double limits1[2], const double limits2[2], double out[2]) {
    if (axis_form(0) != FORM_PLAIN || axis_form(1) != FORM_PLAIN) {
        kin_solve_rotary_angles_tilted(v, previous, stroke_flags, limits1, limits2, out);
        return;
    }
    solve_with_choice(v, previous, stroke_flags, limits1, limits2, out);
}

void kin_solve_rotary_angles_tilted(const double v[3], const double previous[2], const int32_t stroke_flags[2],
                                    const double limits1[2], const double limits2[2], double out[2]) {
    solve_with_choice(v, previous, stroke_flags, limits1, limits2, out);
}

void kin_solve_rotary_angles_for_program(const double v[3], double out[2]) {
    const double none[2] = {0.0, 0.0};
    Candidates cand;
    solve_candidates(v, none, true, cand);
    int best = -1;
    double best_sum = 0.0, best_t[2] = {0.0, 0.0};
    for (int i = 0; i < cand.n; ++i) {
        double t1 = cand.t[i][0], t2 = cand.t[i][1];
        if (dialect_heidenhain && !kin_rotary_direction_allowed(t1, t2)) continue;
        if (!kin_wrap_into_stroke(&t1, &t2)) continue;
        const double sum = std::fabs(t1) + std::fabs(t2);
        if (best < 0 || sum < best_sum) {
            best = i;
            best_sum = sum;
            best_t[0] = t1;
            best_t[1] = t2;
        }
    }
    if (best < 0) {
        out[0] = out[1] = 0.0;
        warn_unsolved(v);
        return;
    }
    out[0] = best_t[0] / kDeg;
    out[1] = best_t[1] / kDeg;
}

int32_t kin_choose_rotary_turn(double current, int32_t use_limits, double min, double max, double* candidate) {
    double e = *candidate;
    if (!std::isfinite(current) || !std::isfinite(e)) return 0;
    if (use_limits && (!std::isfinite(min) || !std::isfinite(max))) return 0;
    const double c = current * kDeg;
    // Whole turns toward the current angle, counted at once; the checks absorb rounding.
    if (e > c && e - c > kPi) {
        e -= std::ceil((e - c - kPi) / kTwoPi) * kTwoPi;
        if (e - c > kPi) e -= kTwoPi;
    } else if (e < c && c - e > kPi) {
        e += std::ceil((c - e - kPi) / kTwoPi) * kTwoPi;
        if (c - e > kPi) e += kTwoPi;
    }
    if (!std::isfinite(e)) return 0;
    if (use_limits) {
        const double lo = min * kDeg, hi = max * kDeg;
        if (e < lo) {
            double k = std::ceil((lo - e) / kTwoPi);
            double f = e + k * kTwoPi;
            if (f < lo) {
                f += kTwoPi;
                k += 1.0;
            }
            if (k > kMaxLimitTurns) {
                // Out of reach of the turn search: left where the turn choice put it.
            } else if (f > hi) {
                return 0;
            } else {
                e = f;
            }
        } else if (e > hi) {
            double k = std::ceil((e - hi) / kTwoPi);
            double f = e - k * kTwoPi;
            if (f > hi) {
                f -= kTwoPi;
                k += 1.0;
            }
            if (k > kMaxLimitTurns) {
                // As above.
            } else if (f < lo) {
                return 0;
            } else {
                e = f;
            }
        }
    }
    *candidate = e;
    return 1;
}

int32_t kin_rotary_direction_allowed(double theta1, double theta2) {
    const int32_t r = rotary_direction_restriction;
    if (r == 0) return 1;
    const int32_t idx[2] = {rotary_axis1_index, rotary_axis2_index};
    const double th[2] = {theta1, theta2};
    for (int i = 0; i < 2; ++i) {
        if (idx[i] >= 2) continue;
        if (r > 0 && !(th[i] >= 0.0)) return 0;
        if (r < 0 && !(th[i] <= 0.0)) return 0;
    }
    return 1;
}

int32_t kin_wrap_into_stroke(double* theta1, double* theta2) {
    double* th[2] = {theta1, theta2};
    for (int i = 0; i < 2; ++i) {
        if (!stroke_config_flags[0][3 + i]) continue;
        if (!std::isfinite(*th[i])) return 0;
        const double lo = stroke_ranges[0][3 + i][0], hi = stroke_ranges[0][3 + i][1];
        const double d = *th[i] / kDeg;
        if (d >= lo && d <= hi) continue;
        if (*th[i] > 0.0 && d - 360.0 >= lo && d - 360.0 <= hi) *th[i] -= kTwoPi;
        else if (*th[i] < 0.0 && d + 360.0 >= lo && d + 360.0 <= hi) *th[i] += kTwoPi;
        else return 0;
    }
    return 1;
}
