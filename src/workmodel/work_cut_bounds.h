// Bounds of the tool on the lines that the row loop (work_cut_tool.cpp) uses to leave lines before
// any piece is intersected: the lowest position the tool can occupy on a line along its axis, and
// the largest radius of its pieces at a height, for the lines across a vertical tool. Set up once
// per view and step (work_cut_bounds.cpp) on the thread that plans the step; read by every
// participant while the chunks are cut (bottom_of_line inline, on the lines' path). Allocate
// nothing.
#pragma once

#include <cmath>
#include <cstdint>

#include "workmodel/work_cut.h"

namespace work_cut_tool {

// The lowest position a tool whose axis runs up the line (+1 exactly, a vertical tool on its Z
// lines) can occupy on one line, found from the same expressions as the pieces' short forms on
// the same values, so that a line whose material ends at or below it is one the pieces leave as
// it is. Flat bottoms give the tip itself, balls and corner tori their own lower hit; pieces that
// only start at a reference point (cones, bodies, the upper part) are taken from that point.
// BOTTOM_NONE: no such bound for this tool (ovals, T-slot cutters, corner rounders, negative
// corner radii, a torus answered by the general routine, shortcuts switched off).
enum BottomKind : int32_t { BOTTOM_NONE = 0, BOTTOM_FLAT, BOTTOM_BALL, BOTTOM_GENERAL };

struct BottomBound {
    int32_t kind;
    const double* tip;         // view_tip
    const double* centre;      // sphere about P0 (ball, taper ball)
    const double* torus;       // P1 (general types)
    double flat_radius;        // flat bottom at the tip: cylinder radius (0: none)
    double sphere_radius;      // 0: none
    double torus_major;
    double torus_minor;        // 0: none
    double floor;              // lowest start of the pieces placed at reference points (or +inf)
    // Cones (point, taper): place, start radius, slope, length, as the cut passes them.
    int32_t cone_count;
    struct {
        const double* t;
        double a, b, length;
    } cone[2];
};

// The bound of the current tool on the view's lines (BOTTOM_NONE when there is none).
BottomBound bottom_bound_of(const GridView& v);

// Whether no piece of the bound reaches below the tip (see work_cut_bounds.cpp).
bool bottom_at_or_above_tip(const BottomBound& bb);

// The smaller of two values that are never NaN (std::fmin is a library call on the lines' path).
inline double smaller_of(double a, double b)
{
    return b < a ? b : a;
}

// The bound on the line through (u, v); +inf when no piece reaches the line. Every value taken
// here is finite (bottom_bound_of checks them), so no NaN reaches smaller_of.
// Forced inline: its one caller is the row loop, on the lines' path.
[[gnu::always_inline]] inline double bottom_of_line(const BottomBound& bb, double u, double v)
{
    double low = bb.floor;
    if (bb.flat_radius > 0.0) {
        const double dx = bb.tip[0] - u;
        const double dy = bb.tip[1] - v;
        if (dx * dx + dy * dy < bb.flat_radius * bb.flat_radius) low = smaller_of(low, bb.tip[2]);
    }
    if (bb.sphere_radius > 0.0) {
        const double du = bb.centre[0] - u;
        const double dv = bb.centre[1] - v;
        const double d2 = du * du + dv * dv;
        const double r2 = bb.sphere_radius * bb.sphere_radius;
        if (d2 < r2) low = smaller_of(low, bb.centre[2] - std::sqrt(r2 - d2));
        // The ball's body starts at the sphere's centre, above its lower hit.
    }
    for (int32_t k = 0; k < bb.cone_count; ++k) {
        // The cone's short form along the line: it starts where its surface reaches the line's
        // radius, or at its own start.
        const auto& c = bb.cone[k];
        if (low <= c.t[2]) continue;  // a cone starts no lower than its place
        const double dx = c.t[0] - u;
        const double dy = c.t[1] - v;
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double tau1 = (rho - c.a) / c.b;
        if (c.b > 0.0) {
            if (!(tau1 > c.length)) low = smaller_of(low, tau1 > 0.0 ? c.t[2] + tau1 * 1.0 : c.t[2]);
        } else if (!(tau1 <= 0.0)) {
            low = smaller_of(low, c.t[2]);
        }
    }
    // The torus's lower hit lies at or above its place (the root never exceeds the tube radius).
    if (bb.torus_minor > 0.0 && low > bb.torus[2]) {
        const double dx = bb.torus[0] - u;
        const double dy = bb.torus[1] - v;
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double a = bb.torus_major;
        const double b = bb.torus_minor;
        const double f = b * b - (a - rho) * (a - rho);
        if (f > 0.0) low = smaller_of(low, bb.torus[2] + (b - std::sqrt(f)) * 1.0);
    }
    return low;
}

// The largest radius the tool's pieces can have at a height above the tip, for the lines that
// cross a vertical tool (each such line lies at one height): per piece a band of heights with a
// radius that is constant, linear (cones) or a sphere's section, taken generously (a piece's
// whole band even when the cut may not use it). count 0: no profile for this tool (the reach
// radius serves).
struct RadiusBand {
    double lo, hi;    // heights above the tip
    double r0;        // radius at lo (a sphere: its radius)
    double slope;     // radius per height (linear bands)
    bool sphere;      // a sphere about the height centre
    double centre;
};
struct RadiusProfile {
    int32_t count;
    RadiusBand band[8];
};

// The radius profile of the current tool (count 0: none).
RadiusProfile radius_profile_of();

// The squared radius bound at height tau (widened like the reach radius); negative when no
// piece lies at that height.
double profile_radius_squared(const RadiusProfile& rp, double tau);

// An upper bound of how deep inside the tool (how far from its surface) a point lies that is no
// higher than height above the tip and no nearer the axis than rho, measured against the part of
// the tool that reaches there: the largest radius any piece has at or below that height less rho,
// and the height less the lowest height at which a piece reaches rho from the axis (the point
// below at that distance lies outside every piece). A wider shank above the cutter counts only
// from its own height up, a ball's end only by its section. Negative when no piece reaches such a
// point; +inf when the profile has no bands (the caller's outline serves).
double profile_depth_bound(const RadiusProfile& rp, double height, double rho);

}  // namespace work_cut_tool
