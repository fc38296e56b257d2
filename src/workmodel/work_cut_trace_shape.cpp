#include "workmodel/work_cut_trace_shape.h"

#include "definitions/tools.h"
#include "workmodel/work_cut.h"

#include <cmath>

namespace {

// Heights above this count as open up the axis.
constexpr double kOpen = 1e7;

double finite_top(double h)
{
    return std::isfinite(h) && h < kOpen ? h : kOpen;
}

double distance(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// The distance from (h, rho) to the segment from (h0, r0) to (h1, r1).
double to_segment(double h, double rho, double h0, double r0, double h1, double r1)
{
    const double dh = h1 - h0;
    const double dr = r1 - r0;
    const double l2 = dh * dh + dr * dr;
    double t = l2 > 0.0 ? ((h - h0) * dh + (rho - r0) * dr) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return distance(h - (h0 + t * dh), rho - (r0 + t * dr));
}

double band_distance(const TraceShapePart& p, double h, double rho)
{
    const double hi = p.hi;
    const double r1 = p.r0 + p.slope * (hi - p.lo);
    if (h >= p.lo && h <= hi && rho <= p.r0 + p.slope * (h - p.lo)) return 0.0;
    // Outside the trapezoid (lo, 0), (hi, 0), (hi, r1), (lo, r0) of the half plane rho >= 0 (its
    // mirror across the axis lies farther): the nearest of its three edges off the axis.
    double d = to_segment(h, rho, p.lo, 0.0, p.lo, p.r0);
    d = std::fmin(d, to_segment(h, rho, p.lo, p.r0, hi, r1));
    d = std::fmin(d, to_segment(h, rho, hi, r1, hi, 0.0));
    return d;
}

double round_distance(const TraceShapePart& p, double h, double rho)
{
    const double dh = std::fmax(0.0, std::fmax(p.lo - h, h - p.hi));
    const double box = distance(dh, std::fmax(0.0, rho - p.ring));
    const double disc = std::fmax(0.0, distance(h - p.centre, rho - p.ring) - p.disc);
    return std::fmin(box, disc);
}

}  // namespace

TraceShape trace_shape_of_tool(double reach_radius, double reach_min)
{
    TraceShape s{};
    s.exact = true;
    const CutToolValues& t = cut_tool_values;
    auto band = [&](double lo, double hi, double r0, double slope) {
        if (s.count >= 6 || !(hi > lo)) return;
        s.part[s.count++] = TraceShapePart{0, lo, finite_top(hi), std::fabs(r0), slope, 0.0, 0.0, 0.0};
    };
    auto round = [&](double centre, double ring, double disc) {
        if (s.count >= 6) return;
        const double r = std::fabs(disc);
        s.part[s.count++] = TraceShapePart{1, centre - r, centre + r, 0.0, 0.0, centre, std::fabs(ring), r};
    };
    // The body up from start: as far as the main cut takes it (to the second length or the edge
    // when the shank or the part above the edge differs from it, else open).
    auto body = [&](double start, double radius) {
        if (tool_cut_radius > tool_shank_radius)
            band(start, t.length2, radius, 0.0);
        else if (tool_cut_radius != tool_upper_radius)
            band(start, t.edge_length, radius, 0.0);
        else
            band(start, kOpen, radius, 0.0);
    };
    if (tool_has_upper_radius) band(t.edge_length, kOpen, tool_upper_radius, 0.0);
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        body(0.0, 0.5 * t.diameter);
        break;
    case BALL:
    case SPHERE:
        round(tool_centre_height, 0.0, cut_piece_radius);
        body(tool_centre_height, t.type == SPHERE ? tool_cut_radius : cut_piece_radius);
        break;
    case T_THROW: {
        // A disc of height a: its flat bottom, the lower corner (radius r about the ring at the
        // bottom radius, r high), the flank between the corners (a cone from the low to the high
        // cone height), the upper corner (radius r2 about its ring, r2 below the top) and the flat
        // top; the shank above it. A corner wider than half the disc's height, which the cut clips,
        // is not followed.
        const double a = t.t_throw_height;
        const double r = t.corner_radius;
        const double r2 = t.upper_corner_radius;
        if (!(a > 0.0) || r < 0.0 || r2 < 0.0 || r > 0.5 * a || r2 > 0.5 * a || !(tool_shank_radius >= 0.0)) {
            s.count = 0;
            break;
        }
        const double low = r > 0.0 ? tool_bottom_radius : t_throw_cone_low_radius;
        const double high = r2 > 0.0 ? t_throw_upper_corner_radius : t_throw_cone_high_radius;
        if (r > 0.0) round(r, tool_bottom_radius, r);
        if (t_throw_cone_high_height > t_throw_cone_low_height)
            band(t_throw_cone_low_height, t_throw_cone_high_height, t_throw_cone_low_radius,
                 (t_throw_cone_high_radius - t_throw_cone_low_radius) /
                     (t_throw_cone_high_height - t_throw_cone_low_height));
        if (r2 > 0.0) round(a - r2, t_throw_upper_corner_radius, r2);
        band(0.0, a, std::fmin(low, high), 0.0);
        if (tool_shank_radius > 0.0) band(a, kOpen, tool_shank_radius, 0.0);
        break;
    }
    case RADIUS:
    case OVAL:
    case IMPORT:
        s.count = 0;
        break;
    default:
        // (A DXF profile is cut as the cutter of its sizes: its diameter and its first arc's
        // radius, a concave one apart.)
        if (!(t.corner_radius >= 0.0)) {
            s.count = 0;
            break;
        }
        if (tool_point_length > 0.0) {
            if (tool_point_slope != 0.0) band(0.0, tool_point_length, tool_point_radius, 1.0 / tool_point_slope);
        } else if (tool_corner_offset > 0.0) {
            if (tool_centre_height > 0.0) band(0.0, tool_centre_height, tool_bottom_radius, 0.0);
        } else if (t.type == TAPERBALL) {
            round(tool_centre_height, 0.0, tool_corner_radius);
        }
        if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius && tool_corner_radius > 0.0)
            round(tool_centre_height, tool_bottom_radius, tool_corner_radius);
        if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
            band(tool_taper_start_height, tool_taper_end_height, tool_taper_start_radius, 1.0 / tool_taper_slope);
        body(tool_taper_end_height, cut_piece_radius);
        break;
    }
    bool ok = s.count > 0;
    for (int32_t k = 0; k < s.count; ++k) {
        const TraceShapePart& p = s.part[k];
        ok = ok && std::isfinite(p.lo) && std::isfinite(p.hi) && std::isfinite(p.r0) && std::isfinite(p.slope) &&
             std::isfinite(p.centre) && std::isfinite(p.ring) && std::isfinite(p.disc) &&
             p.r0 + p.slope * (p.hi - p.lo) >= -1e-9;
    }
    if (!ok) {
        s = TraceShape{};
        s.exact = false;
        const double low = std::isfinite(reach_min) ? reach_min : 0.0;
        const double r = std::isfinite(reach_radius) ? reach_radius : 0.0;
        s.count = 1;
        s.part[0] = TraceShapePart{0, low, kOpen, r, 0.0, 0.0, 0.0, 0.0};
    }
    return s;
}

double trace_shape_distance(const TraceShape& s, double h, double rho)
{
    double d = HUGE_VAL;
    for (int32_t k = 0; k < s.count; ++k) {
        const TraceShapePart& p = s.part[k];
        d = std::fmin(d, p.round ? round_distance(p, h, rho) : band_distance(p, h, rho));
        if (d <= 0.0) return 0.0;
    }
    return d;
}

double trace_part_radius(const TraceShapePart& p, double h)
{
    if (p.round) {
        const double d = h - p.centre;
        return p.ring + std::sqrt(std::fmax(0.0, p.disc * p.disc - d * d));
    }
    return p.r0 + p.slope * (h - p.lo);
}
