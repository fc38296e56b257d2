// The run of a vertical tool on one of its own lines (axis exactly +Z; see work_cut_chords.cpp for
// the set-up of the pieces) and the union of a head, body and upper part that it and the pieces
// share, inline for the row loop (work_cut_tool.cpp), the one place that calls them per line.
// Internal to the folder; reads only its arguments.
#pragma once

#include <cmath>
#include <cstdint>

#include "workmodel/work_cut_internal.h"

namespace work_cut_axial_detail {

// The union of a head interval (result, 0 or 2 positions), the body and the upper part (0 or 2
// each): the intervals in ascending order, those that overlap or touch joined (a gap narrower than
// a micrometre's thousandth counts as touching: the pieces meet there, by rounding apart). The
// pieces of a tool that is convex always join into one; a head and a body that miss each other on
// a line (a T-slot cutter's disc and its thinner shank, a lollipop's ball and its neck, crossed at
// a slant) stay apart, with the material between them, which lies outside the tool. Up to three
// intervals: result has room for 6 positions.
inline void union_tool_intervals(double* result, int32_t* result_count, const double* second, int32_t second_count,
                                 const double* third, int32_t third_count)
{
    constexpr double kJoin = 1e-6;
    double lo[3];
    double hi[3];
    int32_t n = 0;
    auto take = [&](const double* p) {
        // Insertion by start: at most three.
        int32_t k = n++;
        while (k > 0 && p[0] < lo[k - 1]) {
            lo[k] = lo[k - 1];
            hi[k] = hi[k - 1];
            --k;
        }
        lo[k] = p[0];
        hi[k] = p[1];
    };
    if (*result_count == 2) {
        const double head[2] = {result[0], result[1]};
        take(head);
    }
    if (second_count == 2) take(second);
    if (third_count == 2) take(third);
    int32_t out = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (out > 0 && lo[k] - result[out - 1] < kJoin) {
            if (hi[k] > result[out - 1]) result[out - 1] = hi[k];
            continue;
        }
        result[out++] = lo[k];
        result[out++] = hi[k];
    }
    *result_count = out;
}

constexpr double kAxialOpenFar = 1e7;

// Two positions in ascending order, none when either is not finite (as the short forms).
inline int32_t axial_two(double p0, double p1, double out[2])
{
    if (!std::isfinite(p0) || !std::isfinite(p1)) return 0;
    out[0] = p0 < p1 ? p0 : p1;
    out[1] = p0 < p1 ? p1 : p0;
    return 2;
}

// The intersection of one piece with a line at squared distance d2 (distance rho) from the axis.
inline int32_t axial_piece(const CutAxial::Piece& pc, double d2, double rho, double out[2])
{
    switch (pc.kind) {
    case CutAxial::CYLINDER:
        if (!(d2 < pc.p1 * pc.p1)) return 0;
        return axial_two(pc.z, pc.z + pc.p2 * 1.0, out);
    case CutAxial::OPEN_CYLINDER:
        if (!(d2 < pc.p1 * pc.p1)) return 0;
        out[0] = pc.z;
        out[1] = kAxialOpenFar;
        return 2;
    case CutAxial::CONE: {
        const double a = pc.p1;
        const double b = pc.p2;
        const double length = pc.p3;
        const double tau1 = (rho - a) / b;
        double p0;
        double p1;
        if (b > 0.0) {
            if (tau1 > length) return 0;
            p0 = tau1 > 0.0 ? pc.z + tau1 * 1.0 : pc.z;
            p1 = pc.z + length * 1.0;
        } else {
            if (tau1 <= 0.0) return 0;
            p0 = pc.z;
            p1 = tau1 < length ? pc.z + tau1 * 1.0 : pc.z + length * 1.0;
        }
        return axial_two(p0, p1, out);
    }
    case CutAxial::TORUS: {
        const double a = pc.p1;
        const double b = pc.p2;
        const double f = b * b - (a - rho) * (a - rho);
        if (!(f > 0.0)) return 0;
        const double root = std::sqrt(f);
        const double p0 = pc.z + (b - root) * 1.0;
        const double p1 = pc.z + (b + root) * 1.0;
        const double lo = p0 < p1 ? p0 : p1;
        const double hi = p0 < p1 ? p1 : p0;
        if (lo == hi || !std::isfinite(lo) || !std::isfinite(hi)) return 0;
        out[0] = lo;
        out[1] = hi;
        return 2;
    }
    default: {  // SPHERE about the axis
        const double r2 = pc.p1 * pc.p1;
        if (!(d2 < r2)) return 0;
        const double h = std::sqrt(r2 - d2);
        out[0] = pc.z - h;
        out[1] = pc.z + h;
        return 2;
    }
    }
}

// The cut's hull-merge of a head piece into the head.
inline void hull_into(double head[2], int32_t& head_n, const double* p, int32_t n)
{
    if (n < 2) return;
    if (head_n < 2) {
        head[0] = p[0];
        head[1] = p[n - 1];
    } else {
        const double lo = head[0] < p[0] ? head[0] : p[0];
        const double hi = head[1] > p[n - 1] ? head[1] : p[n - 1];
        head[0] = lo;
        head[1] = hi;
    }
    head_n = 2;
}

}  // namespace work_cut_axial_detail

// The cut's interval list (0, 2, 4 or 6 positions) of the tool on the line through (u, v): each
// piece in one run along the line that depends on the line's distance from the axis alone, the
// union formed with the cut's own hull and union, so that the result is the one the pieces give
// one by one.
inline int32_t work_cut_axial_run(const CutAxial& ax, double u, double v, double out[6])
{
    const double dx = ax.x - u;
    const double dy = ax.y - v;
    const double d2 = dx * dx + dy * dy;
    double rho = 0.0;
    bool have_rho = false;
    // The head is gathered in the caller's list (room for two runs), so that nothing is copied.
    double* head = out;
    int32_t head_n = 0;
    double body[2] = {0.0, 0.0};
    int32_t body_n = 0;
    double upper[2] = {0.0, 0.0};
    int32_t upper_n = 0;
    for (int32_t k = 0; k < ax.count; ++k) {
        const CutAxial::Piece& pc = ax.piece[k];
        if ((pc.kind == CutAxial::CONE || pc.kind == CutAxial::TORUS) && !have_rho) {
            rho = std::sqrt(d2);
            have_rho = true;
        }
        double p[2];
        const int32_t n = work_cut_axial_detail::axial_piece(pc, d2, rho, p);
        if (pc.group == CutAxial::HEAD) {
            work_cut_axial_detail::hull_into(head, head_n, p, n);
        } else if (pc.group == CutAxial::BODY) {
            body_n = n;
            if (n == 2) {
                body[0] = p[0];
                body[1] = p[1];
            }
        } else {
            upper_n = n;
            if (n == 2) {
                upper[0] = p[0];
                upper[1] = p[1];
            }
        }
    }
    work_cut_axial_detail::union_tool_intervals(head, &head_n, body, body_n, upper, upper_n);
    return head_n;
}

// The run of a ball (CutAxial::ball) on the line at squared distance d2 from the axis, h the root
// of the sphere's r^2 - d2 where d2 < r^2 (worked out ahead for a row): work_cut_axial_run's
// operations for these two pieces. Returns 0 or 2.
inline int32_t work_cut_axial_ball_run(const CutAxial& ax, double d2, double h, double out[2])
{
    const CutAxial::Piece& sphere = ax.piece[0];
    const CutAxial::Piece& body = ax.piece[1];
    const bool head = d2 < sphere.p1 * sphere.p1;
    const bool open = d2 < body.p1 * body.p1;
    if (head) {
        out[0] = sphere.z - h;
        out[1] = sphere.z + h;
        if (open) {
            // The hull with the body, as the union takes it.
            if (body.z < out[0]) out[0] = body.z;
            if (work_cut_axial_detail::kAxialOpenFar > out[1]) out[1] = work_cut_axial_detail::kAxialOpenFar;
        }
        return 2;
    }
    if (!open) return 0;
    out[0] = body.z;
    out[1] = work_cut_axial_detail::kAxialOpenFar;
    return 2;
}
