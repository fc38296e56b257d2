// The bounds of the tool on the lines (see work_cut_bounds.h): the bottom bound of a view and the
// radius profile of the tool, worked out from the step's tool values when a view's cut is planned,
// and the profile's radius at a height, asked per row or column by the planning and the row loop
// on whichever thread cuts the chunk. Allocates nothing.
#include "workmodel/work_cut_bounds.h"

#include <cmath>
#include <cstdint>

#include "definitions/tools.h"
#include "workmodel/work_cut.h"

namespace work_cut_tool {

BottomBound bottom_bound_of(const GridView& v)
{
    BottomBound bb{};
    bb.kind = BOTTOM_NONE;
    if (cut_shortcuts_enabled < 2 || cut_line_bounds_enabled == 0) return bb;
    if (!(v.view_axis[0] == 0.0 && v.view_axis[1] == 0.0 && v.view_axis[2] == 1.0)) return bb;
    const CutToolValues& t = cut_tool_values;
    for (int32_t k = 0; k < 3; ++k)
        if (!std::isfinite(v.view_tip[k])) return bb;
    for (int32_t p = 0; p < (tool_has_upper_radius ? 5 : 4); ++p)
        for (int32_t k = 0; k < 3; ++k)
            if (!std::isfinite(v.view_points[p][k])) return bb;
    bb.tip = v.view_tip;
    bb.centre = v.view_points[0];
    bb.torus = v.view_points[1];
    bb.floor = HUGE_VAL;
    if (tool_has_upper_radius) bb.floor = v.view_points[4][2];
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        bb.kind = BOTTOM_FLAT;
        bb.flat_radius = 0.5 * t.diameter;
        return bb;
    case BALL:
    case SPHERE:
        bb.kind = BOTTOM_BALL;
        bb.sphere_radius = cut_piece_radius;
        return bb;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        return bb;
    default:
        break;
    }
    if (!(t.corner_radius >= 0.0)) return bb;
    auto add_cone = [&](const double* at, double a, double b, double length) {
        if (!(length > 0.0)) return;  // the cut leaves it out
        bb.cone[bb.cone_count].t = at;
        bb.cone[bb.cone_count].a = a;
        bb.cone[bb.cone_count].b = b;
        bb.cone[bb.cone_count].length = length;
        ++bb.cone_count;
    };
    if (tool_point_length > 0.0) {
        if (tool_point_slope != 0.0) add_cone(v.view_tip, tool_point_radius, 1.0 / tool_point_slope, tool_point_length);
    } else if (tool_corner_offset > 0.0) {
        if (tool_centre_height > 0.0) bb.flat_radius = tool_bottom_radius;
    } else if (t.type == TAPERBALL) {
        bb.sphere_radius = tool_corner_radius;
    }
    if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius && tool_corner_radius > 0.0) {
        // The short form answers only a torus with a hole (see work_hit_line_torus_axial).
        if (!(tool_bottom_radius > 1e-9 * tool_corner_radius) || !std::isfinite(tool_bottom_radius) ||
            !std::isfinite(tool_corner_radius))
            return bb;
        bb.torus_major = tool_bottom_radius;
        bb.torus_minor = tool_corner_radius;
    }
    if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
        add_cone(v.view_points[2], tool_taper_start_radius, 1.0 / tool_taper_slope,
                 tool_taper_end_height - tool_taper_start_height);
    for (int32_t k = 0; k < bb.cone_count; ++k)
        if (!(bb.cone[k].b != 0.0) || !std::isfinite(bb.cone[k].a) || !std::isfinite(bb.cone[k].b) ||
            !std::isfinite(bb.cone[k].length))
            return bb;  // the general routine would answer it
    bb.floor = std::fmin(bb.floor, v.view_points[3][2]);
    bb.kind = BOTTOM_GENERAL;
    return bb;
}

// Whether no piece of the bound reaches below the tip: the tip's own flat bottom, tori and cones
// placed at or above it (their hits lie at or above their places), no sphere. A line whose
// material ends at or below the tip then needs no bound of its own.
bool bottom_at_or_above_tip(const BottomBound& bb)
{
    if (bb.kind == BOTTOM_NONE || bb.sphere_radius > 0.0) return false;
    const double tip = bb.tip[2];
    if (bb.torus_minor > 0.0 && !(bb.torus[2] >= tip)) return false;
    for (int32_t k = 0; k < bb.cone_count; ++k)
        if (!(bb.cone[k].t[2] >= tip)) return false;
    return bb.floor >= tip;
}

RadiusProfile radius_profile_of()
{
    RadiusProfile rp{};
    const CutToolValues& t = cut_tool_values;
    auto add = [&](double lo, double hi, double r0, double slope) {
        if (rp.count >= 8) return;
        rp.band[rp.count++] = RadiusBand{lo, hi, std::fabs(r0), slope, false, 0.0};
    };
    auto add_sphere = [&](double centre, double radius) {
        if (rp.count >= 8) return;
        const double r = std::fabs(radius);
        rp.band[rp.count++] = RadiusBand{centre - r, centre + r, r, 0.0, true, centre};
    };
    const double far = HUGE_VAL;
    if (tool_has_upper_radius) add(t.edge_length, far, tool_upper_radius, 0.0);
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        add(0.0, far, 0.5 * t.diameter, 0.0);
        break;
    case BALL:
    case SPHERE:
        add_sphere(tool_centre_height, cut_piece_radius);
        add(tool_centre_height, far, t.type == SPHERE ? tool_cut_radius : cut_piece_radius, 0.0);
        break;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        rp.count = 0;
        return rp;
    default:
        if (!(t.corner_radius >= 0.0)) {
            rp.count = 0;
            return rp;
        }
        if (tool_point_length > 0.0) {
            if (tool_point_slope != 0.0) add(0.0, tool_point_length, tool_point_radius, 1.0 / tool_point_slope);
        } else if (tool_corner_offset > 0.0) {
            add(0.0, tool_centre_height, tool_bottom_radius, 0.0);
        } else if (t.type == TAPERBALL) {
            add_sphere(tool_centre_height, tool_corner_radius);
        }
        if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius) {
            const double h1 = tool_centre_height - tool_corner_radius;
            add(h1, h1 + 2.0 * std::fabs(tool_corner_radius), std::fabs(tool_bottom_radius) + std::fabs(tool_corner_radius),
                0.0);
        }
        if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
            add(tool_taper_start_height, tool_taper_end_height, tool_taper_start_radius, 1.0 / tool_taper_slope);
        add(tool_taper_end_height, far, cut_piece_radius, 0.0);
        break;
    }
    for (int32_t k = 0; k < rp.count; ++k) {
        const RadiusBand& b = rp.band[k];
        if (std::isnan(b.lo) || std::isnan(b.hi) || !std::isfinite(b.r0) || !std::isfinite(b.slope) ||
            !std::isfinite(b.centre)) {
            rp.count = 0;
            return rp;
        }
    }
    return rp;
}

// The squared radius bound at height tau (widened like the reach radius); negative when no
// piece lies at that height.
double profile_radius_squared(const RadiusProfile& rp, double tau)
{
    constexpr double kHeightMargin = 1e-6;
    double r = -1.0;
    for (int32_t k = 0; k < rp.count; ++k) {
        const RadiusBand& b = rp.band[k];
        if (tau < b.lo - kHeightMargin || tau > b.hi + kHeightMargin) continue;
        double rk;
        if (b.sphere) {
            // Evaluated a margin nearer the centre: a larger section.
            double d = std::fabs(tau - b.centre) - kHeightMargin;
            if (d < 0.0) d = 0.0;
            const double f = b.r0 * b.r0 - d * d;
            rk = f > 0.0 ? std::sqrt(f) : 0.0;
        } else if (b.slope == 0.0) {
            rk = b.r0;
        } else {
            // Linear: the larger radius of the band's part within the margin of tau.
            double t0 = tau - kHeightMargin;
            double t1 = tau + kHeightMargin;
            if (t0 < b.lo) t0 = b.lo;
            if (t1 > b.hi) t1 = b.hi;
            if (t1 < t0) t1 = t0;
            const double r0 = b.r0 + b.slope * (t0 - b.lo);
            const double r1 = b.r0 + b.slope * (t1 - b.lo);
            rk = std::fmax(std::fabs(r0), std::fabs(r1));
        }
        if (rk > r) r = rk;
    }
    if (r < 0.0) return -1.0;
    const double w = r * (1.0 + 1e-9) + 1e-9;
    return w * w;
}

double profile_depth_bound(const RadiusProfile& rp, double height, double rho)
{
    if (rp.count <= 0 || std::isnan(height) || std::isnan(rho)) return HUGE_VAL;
    // Taken generously, as the radius bound is: a margin on the heights and on the radii.
    constexpr double kHeightMargin = 1e-6;
    double widest = -1.0;          // the largest radius at or below the height
    double lowest = HUGE_VAL;      // the lowest height at which a piece reaches rho
    for (int32_t k = 0; k < rp.count; ++k) {
        const RadiusBand& b = rp.band[k];
        if (b.sphere) {
            const double r = b.r0;
            if (height >= b.lo - kHeightMargin) {
                const double d = b.centre - height;
                const double f = r * r - d * d;
                const double at = height >= b.centre ? r : (f > 0.0 ? std::sqrt(f) : 0.0);
                if (at > widest) widest = at;
            }
            if (rho <= r) {
                const double low = b.centre - std::sqrt(std::fmax(0.0, r * r - rho * rho));
                if (low < lowest) lowest = low;
            }
            continue;
        }
        auto radius_at = [&](double t) { return std::fabs(b.r0 + b.slope * (t - b.lo)); };
        if (height >= b.lo - kHeightMargin) {
            const double top = std::fmax(b.lo, std::fmin(b.hi, height));
            const double at = b.slope == 0.0 ? std::fabs(b.r0) : std::fmax(radius_at(b.lo), radius_at(top));
            if (at > widest) widest = at;
        }
        // The lowest height of the band where its radius reaches rho (the radius is linear in the
        // height, its size convex: at the band's foot, or where it grows through rho).
        double low = HUGE_VAL;
        if (std::fabs(b.r0) >= rho) {
            low = b.lo;
        } else if (b.slope != 0.0) {
            for (double target : {rho, -rho}) {
                const double t = b.lo + (target - b.r0) / b.slope;
                if (t >= b.lo && t <= b.hi && t < low) low = t;
            }
        }
        if (low < lowest) lowest = low;
    }
    if (widest < 0.0 || !(lowest < HUGE_VAL)) return -1.0;
    const double side = widest * (1.0 + 1e-9) + 1e-9 - rho;
    const double below = height - (lowest - kHeightMargin);
    const double depth = side < below ? side : below;
    return std::isnan(depth) ? HUGE_VAL : depth;
}

}  // namespace work_cut_tool
