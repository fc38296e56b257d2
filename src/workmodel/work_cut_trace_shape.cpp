#include "workmodel/work_cut_trace_shape.h"

#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "workmodel/work_cut.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

// The distance from (s, y) to the arc (a cos f, b sin f), f0 <= f <= f1 within [-pi/2, pi/2].
double to_arc(double s, double y, double a, double b, double f0, double f1)
{
    auto at = [&](double f) { return distance(s - a * std::cos(f), y - b * std::sin(f)); };
    if (a == b) {
        // A circle: the point straight out from its centre, when it lies on the arc; else an end.
        const double f = std::atan2(y, s);
        return f >= f0 && f <= f1 ? std::fabs(distance(s, y) - a) : std::fmin(at(f0), at(f1));
    }
    const double c2 = b * b - a * a;
    auto slope = [&](double f) {
        const double sf = std::sin(f);
        const double cf = std::cos(f);
        return a * s * sf - b * y * cf + c2 * sf * cf;
    };
    // An ellipse. A point outside it lies nearest to the one foot of a normal in its own quadrant:
    // Newton's steps on the slope g (below) from the point's angle scaled to the ellipse find it;
    // when that foot lies on the arc it is the nearest point.
    if (s > 0.0 && (s / a) * (s / a) + (y / b) * (y / b) > 1.0) {
        double f = std::atan2(y / b, s / a);
        bool found = false;
        for (int k = 0; k < 12; ++k) {
            const double sf = std::sin(f);
            const double cf = std::cos(f);
            const double g = a * s * sf - b * y * cf + c2 * sf * cf;
            const double dg = a * s * cf + b * y * sf + c2 * (cf * cf - sf * sf);
            if (!(dg > 0.0)) break;
            const double step = g / dg;
            f -= step;
            if (!(f > -std::numbers::pi / 2 - 1e-9 && f < std::numbers::pi / 2 + 1e-9)) break;
            if (std::fabs(step) < 1e-13) {
                found = true;
                break;
            }
        }
        if (found && f >= f0 && f <= f1) return std::fmin(at(f), std::fmin(at(f0), at(f1)));
    }
    // Else the nearest of samples along the arc (its ends among them), then the root of the
    // slope of the squared distance, g(f) = a s sin f - b y cos f + (b^2 - a^2) sin f cos f,
    // between the samples on either side (Newton's steps kept within the bracket, halving where
    // they leave it).
    constexpr int kSamples = 16;
    double best = HUGE_VAL;
    int at_best = 0;
    for (int k = 0; k <= kSamples; ++k) {
        const double d = at(f0 + (f1 - f0) * k / kSamples);
        if (d < best) {
            best = d;
            at_best = k;
        }
    }
    double lo = f0 + (f1 - f0) * std::max(0, at_best - 1) / kSamples;
    double hi = f0 + (f1 - f0) * std::min(kSamples, at_best + 1) / kSamples;
    const double g_lo = slope(lo);
    const double g_hi = slope(hi);
    if (g_lo > 0.0 || g_hi < 0.0) {
        // No turn within the bracket: its nearer end, a sample or the arc's end, is the nearest.
        return std::fmin(best, std::fmin(at(lo), at(hi)));
    }
    double f = f0 + (f1 - f0) * at_best / kSamples;
    for (int k = 0; k < 60 && hi - lo > 1e-14; ++k) {
        const double g = slope(f);
        if (g <= 0.0) {
            lo = f;
        } else {
            hi = f;
        }
        const double sf = std::sin(f);
        const double cf = std::cos(f);
        const double dg = a * s * cf + b * y * sf + c2 * (cf * cf - sf * sf);
        double next = dg > 0.0 ? f - g / dg : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - f) < 1e-15) break;
        f = next;
    }
    return std::fmin(best, at(f));
}

// The angle of height h on an arc part's ellipse (its axial semi-axis r0).
double arc_angle(const TraceShapePart& p, double h)
{
    return std::asin(std::fmax(-1.0, std::fmin(1.0, (h - p.centre) / p.r0)));
}

double arc_distance(const TraceShapePart& p, double h, double rho)
{
    if (h >= p.lo && h <= p.hi && rho <= trace_part_radius(p, h)) return 0.0;
    // Its ends across to the axis, and the arc between them (in coordinates from the ellipse's
    // centre toward the arc's side).
    double d = to_segment(h, rho, p.lo, 0.0, p.lo, trace_part_radius(p, p.lo));
    d = std::fmin(d, to_segment(h, rho, p.hi, 0.0, p.hi, trace_part_radius(p, p.hi)));
    const double s = p.round == TRACE_PART_ARC_OUT ? rho - p.ring : p.ring - rho;
    return std::fmin(d, to_arc(s, h - p.centre, p.disc, p.r0, arc_angle(p, p.lo), arc_angle(p, p.hi)));
}

// How far (h, rho) lies outside the box of a part's heights and widest radius: no part of it lies
// nearer.
double box_distance(const TraceShapePart& p, double h, double rho)
{
    const double dh = std::fmax(0.0, std::fmax(p.lo - h, h - p.hi));
    return distance(dh, std::fmax(0.0, rho - (p.ring + p.disc)));
}

// The hull an imported mesh turns about its axis (the tool's z axis, heights from its tip at z 0):
// the largest distance from the axis at each height, as bands between the heights of its corners.
// Between two such heights an edge's distance from the axis is convex in the height, so the line
// between its values at the two heights lies above it: the bands through the largest values there
// hold the hull. More bands than fit are joined, each raised just enough to stay above the heights
// it covers. False for a mesh with no height or no finite corner.
bool mesh_hull(const StlTriangle* triangles, int32_t count, TraceShape& s, int32_t room)
{
    if (triangles == nullptr || count <= 0 || room <= 0) return false;
    std::vector<double> heights;
    heights.reserve(static_cast<size_t>(count) * 3);
    for (int32_t n = 0; n < count; ++n)
        for (int k = 0; k < 3; ++k) {
            const double* v = triangles[n].v + 3 + 3 * k;
            if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return false;
            heights.push_back(v[2]);
        }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    const size_t m = heights.size();
    if (m < 2) return false;
    std::vector<double> widest(m, 0.0);
    // Each edge's distance at every corner height it spans (the work is bounded: a mesh whose
    // edges span too many heights is not followed).
    int64_t work = 0;
    for (int32_t n = 0; n < count; ++n)
        for (int k = 0; k < 3; ++k) {
            const double* a = triangles[n].v + 3 + 3 * k;
            const double* b = triangles[n].v + 3 + 3 * ((k + 1) % 3);
            const double* low = a[2] <= b[2] ? a : b;
            const double* high = a[2] <= b[2] ? b : a;
            const size_t first = static_cast<size_t>(std::lower_bound(heights.begin(), heights.end(), low[2]) - heights.begin());
            const double dz = high[2] - low[2];
            for (size_t j = first; j < m && heights[j] <= high[2]; ++j) {
                if (++work > 50000000) return false;
                const double t = dz > 0.0 ? (heights[j] - low[2]) / dz : 0.0;
                double r = distance(low[0] + t * (high[0] - low[0]), low[1] + t * (high[1] - low[1]));
                if (dz <= 0.0) r = std::fmax(distance(low[0], low[1]), distance(high[0], high[1]));
                widest[j] = std::fmax(widest[j], r);
            }
        }
    // Runs of heights under one line each, the line no farther above the hull than twice the
    // allowance; the allowance doubled until the runs fit.
    const double span = heights[m - 1] - heights[0];
    for (double allow = 1e-4 * std::fmax(1.0, span); allow < 1e6; allow *= 2.0) {
        int32_t used = 0;
        bool fits = true;
        size_t i = 0;
        while (i + 1 < m && fits) {
            const double base = widest[i] + allow;
            double least = -HUGE_VAL;
            double most = HUGE_VAL;
            size_t j = i + 1;
            for (; j < m; ++j) {
                const double dz = heights[j] - heights[i];
                const double need = (widest[j] - base) / dz;
                const double cap = (widest[j] + allow - base) / dz;
                if (std::fmax(least, need) > std::fmin(most, cap)) break;
                least = std::fmax(least, need);
                most = std::fmin(most, cap);
            }
            const size_t end = j - 1;
            if (used >= room) {
                fits = false;
                break;
            }
            s.part[s.count + used++] = TraceShapePart{TRACE_PART_BAND, heights[i], heights[end], base, least, 0.0, 0.0, 0.0};
            i = end;
        }
        if (fits) {
            s.count += used;
            return true;
        }
    }
    return false;
}

// The hull of the current mesh, worked out again only when the mesh changes.
struct MeshHullMemo {
    const StlTriangle* triangles = nullptr;
    int32_t count = 0;
    double box[6] = {};
    bool ok = false;
    TraceShape shape{};
};

bool current_mesh_hull(TraceShape& s)
{
    thread_local MeshHullMemo memo;
    const bool same = memo.triangles == import_tool_triangles && memo.count == tool_mesh_triangle_count &&
                      memo.box[0] == tool_mesh_min[0] && memo.box[1] == tool_mesh_min[1] &&
                      memo.box[2] == tool_mesh_min[2] && memo.box[3] == tool_mesh_max[0] &&
                      memo.box[4] == tool_mesh_max[1] && memo.box[5] == tool_mesh_max[2];
    if (!same) {
        memo.triangles = import_tool_triangles;
        memo.count = tool_mesh_triangle_count;
        for (int k = 0; k < 3; ++k) {
            memo.box[k] = tool_mesh_min[k];
            memo.box[3 + k] = tool_mesh_max[k];
        }
        memo.shape = TraceShape{};
        memo.shape.exact = true;
        memo.ok = mesh_hull(import_tool_triangles, tool_mesh_triangle_count, memo.shape, kTraceShapeParts);
    }
    if (!memo.ok) return false;
    s = memo.shape;
    return true;
}

}  // namespace

TraceShape trace_shape_of_tool(double reach_radius, double reach_min)
{
    TraceShape s{};
    s.exact = true;
    bool ok = true;
    const CutToolValues& t = cut_tool_values;
    auto add = [&](const TraceShapePart& p) {
        if (s.count >= kTraceShapeParts) {
            ok = false;
            return;
        }
        s.part[s.count++] = p;
    };
    auto band = [&](double lo, double hi, double r0, double slope) {
        if (!(hi > lo)) return;
        add(TraceShapePart{TRACE_PART_BAND, lo, finite_top(hi), std::fabs(r0), slope, 0.0, 0.0, 0.0});
    };
    auto round = [&](double centre, double ring, double disc) {
        const double r = std::fabs(disc);
        add(TraceShapePart{TRACE_PART_ROUND, centre - r, centre + r, 0.0, 0.0, centre, std::fabs(ring), r});
    };
    // Heights lo..hi of an arc of the ellipse about (centre, ring) with semi-axes across and along.
    auto arc = [&](int32_t kind, double lo, double hi, double centre, double ring, double across, double along) {
        lo = std::fmax(lo, centre - along);
        hi = std::fmin(hi, centre + along);
        if (!(hi > lo) || !(along > 0.0) || !(across > 0.0)) return;
        add(TraceShapePart{kind, lo, finite_top(hi), along, 0.0, centre, ring, across});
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
    auto upper = [&] {
        if (tool_has_upper_radius) band(t.edge_length, kOpen, tool_upper_radius, 0.0);
    };
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        // A face cutter's middle is cut as well (its inner radius only tells where chips are
        // measured).
        body(0.0, 0.5 * t.diameter);
        upper();
        break;
    case BALL:
    case SPHERE:
        round(tool_centre_height, 0.0, cut_piece_radius);
        body(tool_centre_height, t.type == SPHERE ? tool_cut_radius : cut_piece_radius);
        upper();
        break;
    case T_THROW: {
        // A disc of height a: its flat bottom, the lower corner (radius r about the ring at the
        // bottom radius, r high), the flank between the corners (a cone from the low to the high
        // cone height), the upper corner (radius r2 about its ring, r2 below the top) and the flat
        // top; the shank above it. A lower corner wider than half the disc's height is cut off at
        // its centre's height (the cut takes away what lies above it before it joins the flank):
        // its lower quarter, followed on a straight or widening disc. One on a narrowing disc, and
        // an upper corner that wide, which the cut takes out of the disc's lower part, are not
        // followed.
        const double a = t.t_throw_height;
        const double r = t.corner_radius;
        const double r2 = t.upper_corner_radius;
        if (!(a > 0.0) || r < 0.0 || r2 < 0.0 || r > a || r2 > 0.5 * a || !(tool_shank_radius >= 0.0) ||
            (r > 0.5 * a && (!(t_throw_neck_height > 0.0) || (t.max_diameter > 0.0 && t.max_diameter < t.diameter)))) {
            ok = false;
            break;
        }
        const double low = r > 0.0 ? tool_bottom_radius : t_throw_cone_low_radius;
        const double high = r2 > 0.0 ? t_throw_upper_corner_radius : t_throw_cone_high_radius;
        if (r > 0.5 * a)
            arc(TRACE_PART_ARC_OUT, 0.0, r, r, tool_bottom_radius, r, r);
        else if (r > 0.0)
            round(r, tool_bottom_radius, r);
        if (t_throw_cone_high_height > t_throw_cone_low_height)
            band(t_throw_cone_low_height, t_throw_cone_high_height, t_throw_cone_low_radius,
                 (t_throw_cone_high_radius - t_throw_cone_low_radius) /
                     (t_throw_cone_high_height - t_throw_cone_low_height));
        if (r2 > 0.0) round(a - r2, t_throw_upper_corner_radius, r2);
        band(0.0, a, std::fmin(low, high), 0.0);
        if (tool_shank_radius > 0.0) band(a, kOpen, tool_shank_radius, 0.0);
        upper();
        break;
    }
    case RADIUS: {
        // The corner torus from the tip (its hole taken as cut: the record holds a filled solid),
        // the body from the corner's centre up, and the inner cylinder from the corner's height.
        // The centre-height search moves the corner with the material: not followed.
        if (bottom_check_mode == 1 || !(tool_corner_radius > 0.0)) {
            ok = false;
            break;
        }
        round(tool_corner_radius, tool_corner_offset, tool_corner_radius);
        body(tool_centre_height, cut_piece_radius);
        if (t.corner_offset_value > 0.0) band(t.corner_height_value, kOpen, t.corner_offset_value, 0.0);
        upper();
        break;
    }
    case IMPORT:
        ok = current_mesh_hull(s);
        break;
    default:
        if (t.corner_radius < 0.0) {
            // A negative corner radius: the body from the corner's centre up, less the corner torus
            // about its foot (an inner arc out to the body's radius), and the bottom cylinder up to
            // the edge. The arc must reach the body's radius and stay clear of the axis.
            const double rc = tool_corner_radius;
            const double start = tool_centre_height - rc;
            const double ring = tool_taper_start_radius;
            if (!(rc > 0.0) || !(ring >= rc) || !(ring >= cut_piece_radius)) {
                ok = false;
                break;
            }
            arc(TRACE_PART_ARC_IN, start, start + rc, start, ring, rc, rc);
            body(start + rc, cut_piece_radius);
            if (tool_centre_height > rc) {
                band(0.0, t.edge_length, tool_bottom_radius, 0.0);
                upper();
            }
            break;
        }
        // (A DXF profile is cut as the cutter of its sizes: its diameter and its first arc's
        // radius.)
        if (t.type == OVAL) {
            // The lower part of the ellipsoid (semi-axes the oval's radius across and height along,
            // touching the tip), up to the oval's offset.
            if (tool_oval_height > 0.0)
                arc(TRACE_PART_ARC_OUT, 0.0, std::fmin(tool_oval_offset, 2.0 * tool_oval_height), tool_oval_height,
                    0.0, std::fabs(tool_oval_radius), tool_oval_height);
        } else if (tool_point_length > 0.0) {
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
        upper();
        break;
    }
    ok = ok && s.count > 0;
    for (int32_t k = 0; k < s.count && ok; ++k) {
        const TraceShapePart& p = s.part[k];
        ok = std::isfinite(p.lo) && std::isfinite(p.hi) && std::isfinite(p.r0) && std::isfinite(p.slope) &&
             std::isfinite(p.centre) && std::isfinite(p.ring) && std::isfinite(p.disc) &&
             trace_part_radius(p, p.lo) >= -1e-9 && trace_part_radius(p, p.hi) >= -1e-9;
        if (p.round == TRACE_PART_ARC_IN && p.lo < p.centre && p.hi > p.centre)
            ok = ok && p.ring - p.disc >= -1e-9;
    }
    if (!ok) {
        s = TraceShape{};
        s.exact = false;
        const double low = std::isfinite(reach_min) ? reach_min : 0.0;
        const double r = std::isfinite(reach_radius) ? reach_radius : 0.0;
        s.count = 1;
        s.part[0] = TraceShapePart{TRACE_PART_BAND, low, kOpen, r, 0.0, 0.0, 0.0, 0.0};
    }
    return s;
}

double trace_shape_distance(const TraceShape& s, double h, double rho)
{
    double d = HUGE_VAL;
    for (int32_t k = 0; k < s.count; ++k) {
        const TraceShapePart& p = s.part[k];
        switch (p.round) {
        case TRACE_PART_BAND:
            d = std::fmin(d, band_distance(p, h, rho));
            break;
        case TRACE_PART_ROUND:
            d = std::fmin(d, round_distance(p, h, rho));
            break;
        default:
            if (box_distance(p, h, rho) < d) d = std::fmin(d, arc_distance(p, h, rho));
            break;
        }
        if (d <= 0.0) return 0.0;
    }
    return d;
}

double trace_part_radius(const TraceShapePart& p, double h)
{
    switch (p.round) {
    case TRACE_PART_BAND:
        return p.r0 + p.slope * (h - p.lo);
    case TRACE_PART_ROUND: {
        const double d = h - p.centre;
        return p.ring + std::sqrt(std::fmax(0.0, p.disc * p.disc - d * d));
    }
    default: {
        const double u = std::fmax(-1.0, std::fmin(1.0, (h - p.centre) / p.r0));
        const double w = p.disc * std::sqrt(std::fmax(0.0, 1.0 - u * u));
        return p.round == TRACE_PART_ARC_OUT ? p.ring + w : p.ring - w;
    }
    }
}
