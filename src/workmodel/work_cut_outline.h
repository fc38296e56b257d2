// The outline of the step's tool as the cut of a view sees it: the cylinder of the tool's reach
// radius about its axis, from the lowest height any piece reaches. Every piece lies inside it, so
// how far a part of a line lies inside the outline bounds how far it lies inside the tool. The cut
// uses it twice: a tool interval that lies on the outline's surface (a line in the plane of the
// tool's end, or along its side at the radius) only touches the tool and is not cut, and a rapid
// step measures how deep the material it removed lay inside the tool. Header only; not part of the
// folder's interface.
#pragma once

#include <cmath>

namespace work_cut_tool {

// A tool interval lying no deeper than this (mm) inside the outline touches the tool: rounding of
// the grid coordinates and of the tool position, far below the program's least increment.
constexpr double kTouchDepth = 1e-6;

struct ToolOutline {
    double tip[3];   // view order
    double axis[3];  // unit, view order, from the tip into the tool
    double radius;   // the reach radius
    double floor;    // the lowest height above the tip any piece reaches (0 or below)
    bool valid;      // false: no finite outline (every interval counts as deep)
    bool end_touch;  // a line in the plane of the end only touches (else it is cut)
    // Worked out once per step for the touch test of every interval: 1 - axis[2]^2 (0 when the lines
    // run along the axis), and the square of the radius less the touch depth (negative: no radius,
    // every interval touches).
    double across;
    double inner_squared;
    // How the axis lies to the view's lines, fixed per step: the lines run along it, it runs along
    // the view's first or second cross axis (a tool along a grid axis), or neither.
    int kind;
    // The longest tool interval that can lie on the outline's side (between the radius less the
    // touch depth and the radius, with a margin), or in the plane of the end on a tilted tool: a
    // longer one only touches when a line across the axis lies in the plane of the end.
    double touch_length;
};

enum : int { OUTLINE_TILTED = 0, OUTLINE_ALONG = 1, OUTLINE_ACROSS_A = 2, OUTLINE_ACROSS_B = 3 };

inline ToolOutline tool_outline_of(const double tip[3], const double axis[3], double radius, double floor,
                                   bool end_touch)
{
    ToolOutline o{};
    o.end_touch = end_touch;
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    o.valid = n > 0.0 && std::isfinite(n) && std::isfinite(radius) && std::isfinite(floor) &&
              std::isfinite(tip[0]) && std::isfinite(tip[1]) && std::isfinite(tip[2]);
    for (int k = 0; k < 3; ++k) {
        o.tip[k] = tip[k];
        o.axis[k] = o.valid ? axis[k] / n : 0.0;
    }
    o.radius = radius;
    o.floor = floor;
    const double q = 1.0 - o.axis[2] * o.axis[2];
    o.across = q > 1e-12 ? q : 0.0;
    const double inner = radius - kTouchDepth;
    o.inner_squared = inner > 0.0 ? inner * inner : -1.0;
    const double* a = o.axis;
    o.kind = OUTLINE_TILTED;
    if (a[0] == 0.0 && a[1] == 0.0 && (a[2] == 1.0 || a[2] == -1.0))
        o.kind = OUTLINE_ALONG;
    else if (a[2] == 0.0 && a[1] == 0.0 && (a[0] == 1.0 || a[0] == -1.0))
        o.kind = OUTLINE_ACROSS_A;
    else if (a[2] == 0.0 && a[0] == 0.0 && (a[1] == 1.0 || a[1] == -1.0))
        o.kind = OUTLINE_ACROSS_B;
    // A chord of the cylinder of radius r + t that keeps r - t from the axis is no longer than
    // 2 sqrt(4 r t) across the axis, that divided by sin of the line's angle to it; an interval
    // within the end's touch depth of its plane no longer than some 2 t over the cosine.
    o.touch_length = HUGE_VAL;
    const double shell = 2.0 * std::sqrt(4.0 * (radius > 0.0 ? radius : 0.0) * kTouchDepth + 4.0 * kTouchDepth * kTouchDepth);
    if (o.valid && std::isfinite(shell)) {
        if (o.kind == OUTLINE_ALONG) {
            // Along the axis only an interval in the plane of the end is short; one on the side is
            // told by the line's distance from the axis (outline_row_side_reach).
            o.touch_length = 1.01 * 4.0 * kTouchDepth + 1e-9;
        } else if (o.kind == OUTLINE_ACROSS_A || o.kind == OUTLINE_ACROSS_B) {
            o.touch_length = 1.01 * shell + 1e-9;
        } else if (o.kind == OUTLINE_TILTED && o.across > 1e-6 && std::fabs(a[2]) > 1e-6) {
            const double side = shell / std::sqrt(o.across);
            const double end = 4.0 * kTouchDepth / std::fabs(a[2]);
            o.touch_length = 1.01 * (side > end ? side : end) + 1e-9;
        }
    }
    return o;
}

// Where [lo, hi] on the line (u, v) lies on the outline: its greatest height above the floor and
// its least squared distance from the axis.
struct OutlinePlace {
    double height;
    double rho2;
};

inline OutlinePlace outline_place(const ToolOutline& o, double u, double v, double lo, double hi)
{
    const double du = u - o.tip[0];
    const double dv = v - o.tip[1];
    const double az = o.axis[2];
    const double g = du * o.axis[0] + dv * o.axis[1];
    const double d_lo = lo - o.tip[2];
    const double d_hi = hi - o.tip[2];
    const double h_lo = g + d_lo * az;
    const double h_hi = g + d_hi * az;
    // The squared distance from the axis, du^2 + dv^2 + d^2 - (g + d az)^2, is least at
    // d = az g / (1 - az^2); along the axis it does not change.
    const double q = 1.0 - az * az;
    double d = d_lo;
    if (q > 1e-12) {
        d = az * g / q;
        if (!(d > d_lo)) d = d_lo;
        if (d > d_hi) d = d_hi;
    }
    const double t = g + d * az;
    const double rho2 = du * du + dv * dv + d * d - t * t;
    return OutlinePlace{(h_lo > h_hi ? h_lo : h_hi) - o.floor, rho2 > 0.0 ? rho2 : 0.0};
}

// An upper bound of how deep the points of [lo, hi] on the line (u, v) lie inside the outline: the
// smaller of the radius less the line's least distance from the axis over the interval and the
// greatest height of the interval above the floor. Negative when the interval lies outside.
inline double outline_depth(const ToolOutline& o, double u, double v, double lo, double hi)
{
    if (!o.valid) return HUGE_VAL;
    const OutlinePlace p = outline_place(o, u, v, lo, hi);
    const double side = o.radius - std::sqrt(p.rho2);
    const double depth = side < p.height ? side : p.height;
    return std::isnan(depth) ? HUGE_VAL : depth;
}

// The tool interval [lo, hi] of the line only touches the tool: it lies in the plane of the tool's
// end or on the outline's side. The test of outline_place with the step's constants, the end's
// plane first. A tool along a grid axis takes the short forms of it: the lines along the axis lie
// at one distance from it and at the heights of the interval; a line across it lies at one height,
// and nearest the axis where the interval reaches the axis's foot (d = 0). Only a tilted tool
// takes the general form, with its division.
[[gnu::always_inline]] inline bool outline_touch_only(const ToolOutline& o, double u, double v, double lo, double hi)
{
    if (!o.valid) return false;
    const double du = u - o.tip[0];
    const double dv = v - o.tip[1];
    const double d_lo = lo - o.tip[2];
    const double d_hi = hi - o.tip[2];
    const double az = o.axis[2];
    if (o.kind == OUTLINE_ALONG) {
        if (o.end_touch && (az > 0.0 ? d_hi : -d_lo) - o.floor <= kTouchDepth) return true;
        return !(o.inner_squared > 0.0) || du * du + dv * dv >= o.inner_squared;
    }
    if (o.kind != OUTLINE_TILTED) {
        const bool along_a = o.kind == OUTLINE_ACROSS_A;
        const double height = along_a ? du * o.axis[0] : dv * o.axis[1];
        if (o.end_touch && height - o.floor <= kTouchDepth) return true;
        if (!(o.inner_squared > 0.0)) return true;
        if (hi - lo > o.touch_length) return false;
        double d = 0.0;
        if (!(d > d_lo)) d = d_lo;
        if (d > d_hi) d = d_hi;
        const double other = along_a ? dv : du;
        return other * other + d * d >= o.inner_squared;
    }
    if (hi - lo > o.touch_length && o.inner_squared > 0.0) return false;
    const double g = du * o.axis[0] + dv * o.axis[1];
    if (o.end_touch) {
        const double h_lo = g + d_lo * az;
        const double h_hi = g + d_hi * az;
        if ((h_lo > h_hi ? h_lo : h_hi) - o.floor <= kTouchDepth) return true;
    }
    if (!(o.inner_squared > 0.0)) return true;
    double d = d_lo;
    if (o.across != 0.0) {
        d = az * g / o.across;
        if (!(d > d_lo)) d = d_lo;
        if (d > d_hi) d = d_hi;
    }
    const double t = g + d * az;
    const double rho2 = du * du + dv * dv + d * d - t * t;
    return rho2 >= o.inner_squared;
}

// Whether in the row at v a tool interval longer than touch_length may still only touch the tool
// at any line: in the row of a line across the axis that lies in the
// plane of the end, or where the radius is no more than the touch depth. A row that answers no
// leaves the test of each of its intervals to their length first (see outline_touch_only).
inline bool outline_row_long_touch(const ToolOutline& o, double v)
{
    if (!o.valid) return false;
    if (!(o.inner_squared > 0.0) || !(o.touch_length < HUGE_VAL)) return true;
    if (o.kind == OUTLINE_ACROSS_B) return o.end_touch && (v - o.tip[1]) * o.axis[1] - o.floor <= kTouchDepth;
    return o.end_touch && o.kind == OUTLINE_ACROSS_A;
}

// The least |u - tip| at which a line of the row at v along the axis of the tool may lie on its
// side (a little less, past rounding); lines nearer the axis have a long interval that does not
// only touch. HUGE_VAL: no such lines (a tool not along the lines).
inline double outline_row_side_reach(const ToolOutline& o, double v)
{
    if (!o.valid || o.kind != OUTLINE_ALONG || !(o.inner_squared > 0.0)) return HUGE_VAL;
    const double dv = v - o.tip[1];
    const double rest = o.inner_squared - dv * dv;
    if (!(rest > 0.0)) return 0.0;
    return std::sqrt(rest) * (1.0 - 1e-9) - 1e-9;
}

}  // namespace work_cut_tool
