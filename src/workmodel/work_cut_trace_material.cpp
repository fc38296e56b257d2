#include "workmodel/work_cut_trace_material.h"

#include "definitions/settings.h"
#include "workmodel/geometry.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_cut_trace_shape.h"
#include "workmodel/work_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The spacing of the points on the tool's surface (mm): the most and the least (a finer grid
// asks for finer points, as it shows finer cuts).
constexpr double kSpacingMost = 0.1;
constexpr double kSpacingLeast = 0.05;
// The most points a step looks at (a wider spacing beyond it).
constexpr double kPointsMost = 8000.0;
// How far the meridian's polyline may lie from the shape's outline (mm).
constexpr double kOutlineError = 5e-4;
// A run of a ring's points no longer than this is looked at point by point.
constexpr int32_t kRunPoints = 8;
// How far inside a face of the stock the points where it crosses a ring are taken (mm).
constexpr double kFaceIn = 2e-4;
// The turn (radians) of the tool's outline at a node that counts as a corner.
constexpr double kCornerTurn = 0.2;

// The stock's box (work coordinates).
void start_box(const WorkStart& s, double lo[3], double hi[3])
{
    if (s.kind == WORK_START_BOX) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = s.box[k];
            hi[k] = s.box[3 + k];
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        lo[k] = s.centre[k] - s.outer;
        hi[k] = s.centre[k] + s.outer;
    }
    lo[s.axis] = s.centre[s.axis];
    hi[s.axis] = s.centre[s.axis] + s.length;
}

// The stock less `in` all round.
WorkStart start_within(const WorkStart& s, double in)
{
    WorkStart t = s;
    if (s.kind == WORK_START_BOX) {
        for (int k = 0; k < 3; ++k) {
            t.box[k] += in;
            t.box[3 + k] -= in;
        }
    } else if (s.kind == WORK_START_CYLINDER) {
        t.centre[s.axis] += in;
        t.length -= 2.0 * in;
        t.outer -= in;
        if (s.inner > 0.0) t.inner += in;
    }
    return t;
}

// The widest the shape is at height h, of its parts that reach above h (up) or below it.
double radius_at(const TraceShape& s, double h, bool up)
{
    double r = 0.0;
    for (int32_t k = 0; k < s.count; ++k) {
        const TraceShapePart& p = s.part[k];
        if (up ? !(h >= p.lo && h < p.hi) : !(h > p.lo && h <= p.hi)) continue;
        r = std::fmax(r, trace_part_radius(p, h));
    }
    return r;
}

// The parts of the piece from a to b (parameters 0..1) that lie inside the stock: at most two
// (a pipe's bore may split it). Returns how many.
int32_t piece_in_start(const WorkStart& s, const double a[3], const double b[3], double t0[2], double t1[2])
{
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = b[k] - a[k];
    double lo = 0.0;
    double hi = 1.0;
    // The slabs of a box, or the cylinder's run along its axis.
    auto slab = [&](int k, double from, double to) {
        if (std::fabs(d[k]) < 1e-15) {
            if (!(a[k] > from && a[k] < to)) hi = -1.0;
            return;
        }
        double e0 = (from - a[k]) / d[k];
        double e1 = (to - a[k]) / d[k];
        if (e0 > e1) std::swap(e0, e1);
        lo = std::fmax(lo, e0);
        hi = std::fmin(hi, e1);
    };
    if (s.kind == WORK_START_BOX) {
        for (int k = 0; k < 3; ++k) slab(k, s.box[k], s.box[3 + k]);
        if (!(hi > lo)) return 0;
        t0[0] = lo;
        t1[0] = hi;
        return 1;
    }
    if (s.kind != WORK_START_CYLINDER) return 0;
    const int ax = s.axis;
    slab(ax, s.centre[ax], s.centre[ax] + s.length);
    if (!(hi > lo)) return 0;
    // Across the axis: rho(t)^2 = |w + t e|^2 (w, e the parts of a - centre and d across it).
    const int bx = (ax + 1) % 3;
    const int cx = (ax + 2) % 3;
    const double wb = a[bx] - s.centre[bx];
    const double wc = a[cx] - s.centre[cx];
    const double qa = d[bx] * d[bx] + d[cx] * d[cx];
    const double qb = wb * d[bx] + wc * d[cx];
    const double w2 = wb * wb + wc * wc;
    // Where rho(t) < radius: an interval about the nearest point (all or none when the piece runs
    // along the axis).
    auto within = [&](double radius, double& e0, double& e1) {
        if (qa < 1e-30) {
            e0 = -HUGE_VAL;
            e1 = w2 < radius * radius ? HUGE_VAL : -HUGE_VAL;
            return e1 > e0;
        }
        const double disc = qb * qb - qa * (w2 - radius * radius);
        if (!(disc > 0.0)) return false;
        const double root = std::sqrt(disc);
        e0 = (-qb - root) / qa;
        e1 = (-qb + root) / qa;
        return true;
    };
    double o0;
    double o1;
    if (!within(s.outer, o0, o1)) return 0;
    lo = std::fmax(lo, o0);
    hi = std::fmin(hi, o1);
    if (!(hi > lo)) return 0;
    double i0;
    double i1;
    if (!(s.inner > 0.0) || !within(s.inner, i0, i1) || !(i1 > lo && i0 < hi)) {
        t0[0] = lo;
        t1[0] = hi;
        return 1;
    }
    int32_t n = 0;
    if (i0 > lo) {
        t0[n] = lo;
        t1[n] = i0;
        ++n;
    }
    if (i1 < hi) {
        t0[n] = i1;
        t1[n] = hi;
        ++n;
    }
    return n;
}

// Whether the piece from a to b reaches into the exact material: some part of it inside the stock
// lies outside every recorded sweep.
bool piece_meets(const WorkStart& s, const double a[3], const double b[3])
{
    double t0[2];
    double t1[2];
    const int32_t n = piece_in_start(s, a, b, t0, t1);
    for (int32_t k = 0; k < n; ++k) {
        double p[3];
        double q[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = a[i] + t0[k] * (b[i] - a[i]);
            q[i] = a[i] + t1[k] * (b[i] - a[i]);
        }
        if (!work_cut_trace_holds(p, q)) return true;
    }
    return false;
}

struct Node {
    double h;
    double r;
};

// What the last rapid step asked of a ring of its tool (the same ring comes back in the steps
// after it): how many times its runs were halved before the first was held whole by one sweep,
// and what became of each run asked. A step's ring starts its runs halved as often and asks each
// run's last holder first; a run no sweep held whole the step before is halved at once for a few
// steps; a run no sweep holds is halved on as before and its points are asked one by one. Only
// the order and the number of the searches change: a run is passed over only when a sweep holds
// it (a stale holder, after the record changed, holds nothing or holds truly), so the verdicts
// are the points' as before.
// A run's angles, and its holder; one no sweep held: -1, and -k when it was halved at once the
// k - 1 steps since (it is asked again after kFailedRest - 1 such steps: a failed search looks at
// many sweeps).
struct RunHolder {
    double from;
    double to;
    int64_t id;
    // The run's ends' directions (TraceArc::ends), when it was asked whole: a run at the same
    // angles the step after takes them as they are.
    bool ends_known;
    double ends[4];
};
constexpr int64_t kFailedRest = 4;
constexpr int64_t kNotAsked = std::numeric_limits<int64_t>::min();
struct RingHint {
    int32_t depth;
    std::vector<RunHolder> held;
};
// Per thread: the rings of the last step, in the order they were asked. The points' spacing may
// change a little from one step to the next (with the heights of the tool in the stock): a run is
// the same as one before when its ends lie within a quarter of its span of that one's.
thread_local std::vector<RingHint> ring_hints;

// The outline between heights a and b (no break between them) into nodes, finer where it bends.
void outline_between(const TraceShape& s, double a, double ra, double b, double rb, std::vector<Node>& out, int depth)
{
    const double m = 0.5 * (a + b);
    const double rm = radius_at(s, m, true);
    if (depth < 14 && (std::fabs(rm - 0.5 * (ra + rb)) > kOutlineError || b - a > 2.0)) {
        outline_between(s, a, ra, m, rm, out, depth + 1);
        outline_between(s, m, rm, b, rb, out, depth + 1);
        return;
    }
    out.push_back(Node{b, rb});
}

}  // namespace

bool work_start_known(const WorkModel& work)
{
    return work.start.kind != WORK_START_NONE && work.nx > 0;
}

bool work_start_holds(const WorkStart& s, const double p[3])
{
    if (s.kind == WORK_START_BOX)
        return p[0] > s.box[0] && p[0] < s.box[3] && p[1] > s.box[1] && p[1] < s.box[4] && p[2] > s.box[2] &&
               p[2] < s.box[5];
    if (s.kind != WORK_START_CYLINDER) return false;
    const int a = s.axis;
    const double along = p[a] - s.centre[a];
    if (!(along > 0.0 && along < s.length)) return false;
    const int b = (a + 1) % 3;
    const int c = (a + 2) % 3;
    const double db = p[b] - s.centre[b];
    const double dc = p[c] - s.centre[c];
    const double rho2 = db * db + dc * dc;
    return rho2 < s.outer * s.outer && rho2 > s.inner * s.inner;
}

bool work_cut_trace_meets(const WorkModel& work, const double tip[3], const double axis[3], const double* from,
                          const double* from_axis)
{
    if (!work_start_known(work)) return false;
    const TraceShape shape = trace_shape_of_tool(cut_tool_reach_radius, cut_tool_reach_min);
    if (!shape.exact || shape.count <= 0) return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(tip[k]) || !std::isfinite(axis[k])) return false;
    // The stock a hair smaller: with the points' own depth inside the tool, a rapid's tool may
    // reach some 0.005 mm into the stock's faces before it is met.
    const WorkStart start = start_within(work.start, kStockSlack);
    double lo[3];
    double hi[3];
    start_box(start, lo, hi);
    // The points of the tool are followed back along the step: the box carried along it.
    if (from != nullptr)
        for (int k = 0; k < 3; ++k) {
            const double d = tip[k] - from[k];
            if (std::isfinite(d)) {
                lo[k] += std::fmin(0.0, d);
                hi[k] += std::fmax(0.0, d);
            }
        }
    // The heights of the meridian and its widest.
    double bottom = HUGE_VAL;
    double top = -HUGE_VAL;
    double widest = 0.0;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        bottom = std::fmin(bottom, p.lo);
        top = std::fmax(top, p.hi);
        widest = std::fmax(widest, p.round ? p.ring + p.disc : std::fmax(p.r0, p.r0 + p.slope * (p.hi - p.lo)));
    }
    if (!std::isfinite(bottom) || !std::isfinite(top) || !std::isfinite(widest) || !(top > bottom)) return false;
    const bool closed = top < 1e6;
    // Only heights whose ring can lie in the stock's box are looked at.
    double h_lo = bottom;
    double h_hi = top;
    for (int k = 0; k < 3; ++k) {
        const double across = widest * std::sqrt(std::fmax(0.0, 1.0 - axis[k] * axis[k]));
        if (std::fabs(axis[k]) > 1e-12) {
            const double e0 = (lo[k] - across - tip[k]) / axis[k];
            const double e1 = (hi[k] + across - tip[k]) / axis[k];
            h_lo = std::fmax(h_lo, std::fmin(e0, e1));
            h_hi = std::fmin(h_hi, std::fmax(e0, e1));
        } else if (tip[k] + across < lo[k] || tip[k] - across > hi[k]) {
            return false;
        }
    }
    if (!(h_hi > h_lo)) return false;
    // A tool back on the way of one of its own sweeps holds nothing outside it, and a step from one
    // such placing to another of the same sweep passes nothing outside it either.
    // (Two sweeps that hold the placings where a step begins and ends, and both its middle one,
    // hold the whole way: each holds a line's placings in one piece.)
    // (Where the axis turned between the two placings, as in simultaneous five-axis work, the one
    // where the step began keeps its own axis, and the middle one takes the axis half way.)
    {
        const double rr = cut_tool_reach_radius;
        const double rm = cut_tool_reach_min;
        const int64_t holding = work_cut_trace_sweep_holding_tool(tip, axis, rr, rm);
        if (holding >= 0) {
            double before_axis[3] = {axis[0], axis[1], axis[2]};
            double middle_axis[3] = {axis[0], axis[1], axis[2]};
            if (from != nullptr && from_axis != nullptr) {
                double len = 0.0;
                for (int k = 0; k < 3; ++k) {
                    middle_axis[k] = axis[k] + from_axis[k];
                    len += middle_axis[k] * middle_axis[k];
                }
                len = std::sqrt(len);
                if (len > 1.0 && std::isfinite(len)) {
                    for (int k = 0; k < 3; ++k) {
                        before_axis[k] = from_axis[k];
                        middle_axis[k] /= len;
                    }
                } else {
                    for (int k = 0; k < 3; ++k) middle_axis[k] = axis[k];
                }
            }
            if (from == nullptr || work_cut_trace_sweep_holds_tool(holding, from, before_axis, rr, rm)) return false;
            const int64_t before = work_cut_trace_sweep_holding_tool(from, before_axis, rr, rm);
            double middle[3];
            for (int k = 0; k < 3; ++k) middle[k] = 0.5 * (tip[k] + from[k]);
            if (before >= 0 && work_cut_trace_sweep_holds_tool(holding, middle, middle_axis, rr, rm) &&
                work_cut_trace_sweep_holds_tool(before, middle, middle_axis, rr, rm))
                return false;
        }
    }
    // The meridian's outline from the axis at the lowest height, up the side and (a closed
    // top) back to the axis: faces where the shape's width jumps are part of it.
    std::vector<double> breaks;
    breaks.push_back(h_lo);
    breaks.push_back(h_hi);
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        for (const double h : {p.lo, p.hi, p.round ? p.centre : p.lo})
            if (h > h_lo && h < h_hi) breaks.push_back(h);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    std::vector<Node> nodes;
    nodes.reserve(256);
    if (h_lo <= bottom) nodes.push_back(Node{h_lo, 0.0});
    nodes.push_back(Node{h_lo, radius_at(shape, h_lo, true)});
    for (size_t k = 1; k < breaks.size(); ++k) {
        const double a = breaks[k - 1];
        const double b = breaks[k];
        const double ra = radius_at(shape, a, true);
        const double rb = radius_at(shape, b, false);
        if (nodes.back().r != ra) nodes.push_back(Node{a, ra});
        outline_between(shape, a, ra, b, rb, nodes, 0);
        if (k + 1 < breaks.size()) {
            const double above = radius_at(shape, b, true);
            if (above != rb) nodes.push_back(Node{b, above});
        }
    }
    if (closed && h_hi >= top) nodes.push_back(Node{h_hi, 0.0});
    // The step's way (none: every part of the tool is looked at).
    double way[3] = {0.0, 0.0, 0.0};
    bool ahead_only = false;
    double step_length = 0.0;
    if (from != nullptr) {
        double len = 0.0;
        for (int k = 0; k < 3; ++k) {
            way[k] = tip[k] - from[k];
            len += way[k] * way[k];
        }
        len = std::sqrt(len);
        // The part of the tool that goes ahead sweeps all the step reaches beyond where it stood
        // before (judged then): each of its points is followed back along the step, so that
        // material thinner than the step (a skin left above a disc's slot, a wall between two
        // pockets) is met even where the tool's end lies past it.
        // Steps of one move lie no farther apart than the move pitch: a longer leap (the tool was
        // not stepped between them) is judged where it ends, by the part that goes ahead when it
        // is shorter than the tool is wide, else by every part.
        const bool stepped = move_pitch_length > 0.0 && len <= 2.0 * move_pitch_length + 1e-6;
        if (len > 1e-9 && std::isfinite(len) && (stepped || len < 0.5 * widest)) {
            for (double& c : way) c /= len;
            ahead_only = true;
            if (stepped) step_length = len;
        }
    }
    // Two directions across the axis.
    double u[3];
    double v[3];
    {
        double e[3] = {0.0, 0.0, 0.0};
        const double ax = std::fabs(axis[0]);
        const double ay = std::fabs(axis[1]);
        const double az = std::fabs(axis[2]);
        e[ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2] = 1.0;
        u[0] = axis[1] * e[2] - axis[2] * e[1];
        u[1] = axis[2] * e[0] - axis[0] * e[2];
        u[2] = axis[0] * e[1] - axis[1] * e[0];
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (!(ul > 0.0)) return false;
        for (double& c : u) c /= ul;
        v[0] = axis[1] * u[2] - axis[2] * u[1];
        v[1] = axis[2] * u[0] - axis[0] * u[2];
        v[2] = axis[0] * u[1] - axis[1] * u[0];
    }
    // The spacing: finer on a finer grid, no more points than the most.
    double area = 0.0;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const double dh = nodes[k].h - nodes[k - 1].h;
        const double dr = nodes[k].r - nodes[k - 1].r;
        area += std::numbers::pi * (nodes[k].r + nodes[k - 1].r) * std::sqrt(dh * dh + dr * dr);
    }
    double spacing = std::fmin(kSpacingMost, std::fmax(kSpacingLeast, 0.5 * work.pitch));
    spacing = std::fmax(spacing, std::sqrt(area / kPointsMost));
    double aw = 0.0;
    double across_way = 0.0;
    double way_u = 0.0;
    double way_v = 0.0;
    if (ahead_only) {
        for (int i = 0; i < 3; ++i) {
            aw += axis[i] * way[i];
            way_u += u[i] * way[i];
            way_v += v[i] * way[i];
        }
        across_way = std::sqrt(way_u * way_u + way_v * way_v);
    }
    const double first_angle = ahead_only ? std::atan2(way_v, way_u) : 0.0;
    // How far a ring of radius 1 reaches along each axis (the rings' directions are the step's).
    double ring_amp[3];
    for (int i = 0; i < 3; ++i) ring_amp[i] = std::sqrt(u[i] * u[i] + v[i] * v[i]);
    // Whether an arc lies wholly outside the stock's box (on its faces or beyond).
    auto arc_outside = [&](const TraceArc& a) {
        for (int i = 0; i < 3; ++i) {
            const double amp = ring_amp[i];
            // (Its whole circle within the box along this axis: no part of it lies beyond, and
            // the angles are not looked at.)
            const double reach = a.rho * amp;
            if (a.centre[i] - reach >= lo[i] - 1e-9 && a.centre[i] + reach <= hi[i] + 1e-9) continue;
            double least = -1.0;
            double most = 1.0;
            if (amp > 0.0) geom_cos_range(std::atan2(a.v[i], a.u[i]), a.from, a.to, least, most);
            // (A hair inside the faces as well: the points are worked out apart from the bound.)
            if (a.centre[i] + a.rho * amp * most < lo[i] - 1e-9 || a.centre[i] + a.rho * amp * least > hi[i] + 1e-9)
                return true;
        }
        return false;
    };
    // Whether the point at angle t (from u toward v) of the ring at height h, radius rho, lies in
    // the material.
    auto point_meets = [&](double h, double rho, double t) {
        const double c = std::cos(t);
        const double s = std::sin(t);
        double p[3];
        for (int i = 0; i < 3; ++i) p[i] = tip[i] + h * axis[i] + rho * (c * u[i] + s * v[i]);
        if (step_length > 0.0) {
            double back[3];
            for (int i = 0; i < 3; ++i) back[i] = p[i] - step_length * way[i];
            return piece_meets(start, back, p);
        }
        return work_start_holds(start, p) && !work_cut_trace_holds_point(p);
    };
    // Whether a run of points is held by the sweeps: the arc where the step ends, and (a step that
    // is followed back) the same arc where it began, by one sweep, which then holds the way
    // between them.
    // The sweep that holds it (-1: none), the hint's (a run's holder before) asked first.
    auto arc_holder = [&](const TraceArc& a, int64_t hint) -> int64_t {
        auto carried = [&](double f) {
            TraceArc c = a;
            for (int i = 0; i < 3; ++i) {
                c.tip[i] -= f * step_length * way[i];
                c.centre[i] -= f * step_length * way[i];
            }
            return c;
        };
        if (!(step_length > 0.0))
            return hint >= 0 && work_cut_trace_sweep_holds_arc(hint, a) ? hint : work_cut_trace_sweep_holding_arc(a);
        const TraceArc back = carried(1.0);
        // (The hint asked for both ends at once.)
        const int32_t hint_holds = hint >= 0 ? work_cut_trace_sweep_holds_arc_and_back(hint, a, back) : 0;
        if (hint_holds == 2) return hint;
        const int64_t id = hint_holds == 1 ? hint : work_cut_trace_sweep_holding_arc(a);
        if (id < 0) return id;
        if (hint_holds == 0 && work_cut_trace_sweep_holds_arc(id, back)) return id;
        // Another sweep that holds it where the step began: both must hold it half way.
        const int64_t before = work_cut_trace_sweep_holding_arc(back);
        if (before < 0) return int64_t{-1};
        const TraceArc middle = carried(0.5);
        return work_cut_trace_sweep_holds_arc(id, middle) && work_cut_trace_sweep_holds_arc(before, middle)
                   ? id
                   : int64_t{-1};
    };
    size_t ring_number = 0;
    // The ring at height h, radius rho, whose outward normal in the meridian plane is (nh, nr):
    // its points, apart by no more than `apart`, at the angles first_angle + 2 pi m / count. Runs
    // of them are asked whole first (an arc that lies outside the stock's box or within one sweep
    // holds no material), halved while they do not, and the few points of a short run one by one:
    // the answer is the points', found in a few looks at a tool inside its own pockets.
    auto ring = [&](double h, double rho, double nh, double nr, double apart) {
        if (ahead_only && !(nh * aw + std::fabs(nr) * across_way > 1e-9)) return false;
        const int32_t count = rho > 0.5 * apart
                                  ? static_cast<int32_t>(std::fmin(1e5, std::ceil(2.0 * std::numbers::pi * rho / apart)))
                                  : 1;
        auto angle = [&](int32_t m) { return first_angle + 2.0 * std::numbers::pi * m / count; };
        int32_t m_lo = -((count - 1) / 2);
        int32_t m_hi = count / 2;
        // Only the points that face the step's way: those no farther round from first_angle (the
        // way's own direction across the axis) than the last whose facing is positive.
        if (ahead_only) {
            auto facing = [&](int32_t m) {
                return nh * aw + nr * across_way * std::cos(2.0 * std::numbers::pi * m / count) > 1e-9;
            };
            if (!(nr >= 0.0)) {
                for (int32_t m = m_lo; m <= m_hi; ++m)
                    if (facing(m) && point_meets(h, rho, angle(m))) return true;
                return false;
            }
            if (!facing(0)) return false;
            int32_t last = 0;        // faces
            int32_t past = m_hi + 1;  // past the last that may
            // (A way along the axis, or a face across it, faces the same at every point of the ring.)
            if (nr * across_way == 0.0) last = m_hi;
            while (past - last > 1) {
                const int32_t m = last + (past - last) / 2;
                if (facing(m)) last = m;
                else past = m;
            }
            m_hi = std::min(m_hi, last);
            m_lo = std::max(m_lo, -last);
        }
        // Where a face of the stock crosses the ring, the material in the tool may thin to the
        // stock's edge and be deepest there (a tool beside or under its own ramp where it leaves
        // the stock): the ring's points just inside each such face are asked first.
        {
            double plane[6];
            int32_t plane_axis[6];
            double inward[6];
            int32_t planes = 0;
            auto add = [&](int32_t i, double at, double dir) {
                plane[planes] = at;
                plane_axis[planes] = i;
                inward[planes++] = dir;
            };
            if (start.kind == WORK_START_BOX) {
                for (int32_t i = 0; i < 3; ++i) {
                    add(i, start.box[i], 1.0);
                    add(i, start.box[3 + i], -1.0);
                }
            } else if (start.kind == WORK_START_CYLINDER) {
                add(start.axis, start.centre[start.axis], 1.0);
                add(start.axis, start.centre[start.axis] + start.length, -1.0);
            }
            for (int32_t f = 0; f < planes; ++f) {
                const int32_t i = plane_axis[f];
                const double a = rho * u[i];
                const double b = rho * v[i];
                const double c = plane[f] + inward[f] * kFaceIn - (tip[i] + h * axis[i]);
                const double amp = std::sqrt(a * a + b * b);
                if (!(amp > std::fabs(c))) continue;
                const double base = std::atan2(b, a);
                const double half = std::acos(c / amp);
                for (const double t : {base + half, base - half}) {
                    if (ahead_only && !(nh * aw + nr * across_way * std::cos(t - first_angle) > 1e-9)) continue;
                    if (point_meets(h, rho, t)) return true;
                }
            }
        }
        TraceArc arc{};
        for (int i = 0; i < 3; ++i) {
            arc.tip[i] = tip[i];
            arc.centre[i] = tip[i] + h * axis[i];
            arc.axis[i] = axis[i];
            arc.u[i] = u[i];
            arc.v[i] = v[i];
        }
        arc.rho = rho;
        // The hint of the same ring in the step before (none: a ring the step before did not ask).
        if (ring_number >= ring_hints.size()) ring_hints.resize(ring_number + 1);
        RingHint& hint = ring_hints[ring_number++];
        // (Looking at every sweep in full, as the check of the shortcuts does, takes no hint.)
        const bool hinted = !trace_holding_looks_at_all;
        const int32_t halve_first = hinted ? hint.depth : 0;
        // (The holders before move to a spare list whose room the hint takes over.)
        static thread_local std::vector<RunHolder> before_held;
        before_held.clear();
        before_held.swap(hint.held);
        int32_t least_held = -1;
        int32_t deepest_asked = 0;
        struct Run {
            int32_t lo;
            int32_t hi;
            int32_t depth;
        };
        Run runs[80];
        int32_t n = 0;
        runs[n++] = Run{m_lo, m_hi, 0};
        while (n > 0) {
            const Run r = runs[--n];
            if (r.hi - r.lo < kRunPoints) {
                // From the point nearest the way's own direction outward.
                for (int32_t m = std::clamp(0, r.lo, r.hi), side = 0; side <= r.hi - r.lo; ++side) {
                    const int32_t at_plus = m + side;
                    const int32_t at_minus = m - side;
                    if (at_plus <= r.hi && point_meets(h, rho, angle(at_plus))) return true;
                    if (side > 0 && at_minus >= r.lo && point_meets(h, rho, angle(at_minus))) return true;
                }
                continue;
            }
            arc.from = angle(r.lo);
            arc.to = angle(r.hi);
            arc.ends_known = false;
            if (arc_outside(arc)) continue;
            if (r.depth >= halve_first) {
                deepest_asked = std::max(deepest_asked, r.depth);
                int64_t was = kNotAsked;
                const RunHolder* same = nullptr;
                const double near = 0.25 * (arc.to - arc.from);
                for (const RunHolder& b : before_held)
                    if (hinted && std::fabs(b.from - arc.from) <= near && std::fabs(b.to - arc.to) <= near) {
                        was = b.id;
                        if (b.ends_known && b.from == arc.from && b.to == arc.to) same = &b;
                        break;
                    }
                if (was < 0 && was > -kFailedRest) {
                    // No sweep held it whole lately: halved at once.
                    hint.held.push_back(RunHolder{arc.from, arc.to, was - 1, false, {0.0, 0.0, 0.0, 0.0}});
                } else {
                    // (Its ends' directions, for every sweep and carried copy the run is asked of.)
                    if (same != nullptr) {
                        for (int i = 0; i < 4; ++i) arc.ends[i] = same->ends[i];
                    } else {
                        arc.ends[0] = std::cos(arc.from);
                        arc.ends[1] = std::sin(arc.from);
                        arc.ends[2] = std::cos(arc.to);
                        arc.ends[3] = std::sin(arc.to);
                    }
                    arc.ends_known = true;
                    const int64_t id = arc_holder(arc, was);
                    hint.held.push_back(RunHolder{arc.from, arc.to, id >= 0 ? id : int64_t{-1}, true,
                                                  {arc.ends[0], arc.ends[1], arc.ends[2], arc.ends[3]}});
                    if (id >= 0) {
                        if (least_held < 0 || r.depth < least_held) least_held = r.depth;
                        continue;
                    }
                }
            }
            // The half nearer the way's own direction is looked at first.
            const int32_t mid = r.lo + (r.hi - r.lo) / 2;
            const Run left{r.lo, mid, r.depth + 1};
            const Run right{mid + 1, r.hi, r.depth + 1};
            const bool left_first = mid >= 0;
            runs[n++] = left_first ? right : left;
            runs[n++] = left_first ? left : right;
        }
        hint.depth = least_held >= 0 ? least_held : deepest_asked;
        return false;
    };
    // Each piece of the outline: points no farther apart than the spacing, the first and last
    // the tolerance in from its ends, each pulled the tolerance inward across it; rings at its
    // ends closer together (no farther apart than the least spacing) (where two faces meet, as a
    // flat end's rim under its own ramp, the material past a sweep is a sliver). Where the outline
    // turns a corner (or starts or ends: a drill's point), the rings next to the end ring come
    // closer too, a quarter and half the spacing in: material the stock's faces and a
    // sweep close in about a corner of the tool (a drill's point brought down under its own ramp at
    // the stock's edge) may be narrower than the spacing and still some hundredths deep.
    const double in = kExactTolerance;
    // Whether the outline turns at node k (between the pieces that end and start there; its first
    // and last nodes count as turns where they are the tool's own ends, not where the heights that
    // can lie in the stock's box cut it).
    auto turns_at = [&](size_t k) {
        if (k == 0) return h_lo <= bottom;
        if (k + 1 >= nodes.size()) return closed && h_hi >= top;
        const double h0 = nodes[k].h - nodes[k - 1].h;
        const double r0 = nodes[k].r - nodes[k - 1].r;
        const double h1 = nodes[k + 1].h - nodes[k].h;
        const double r1 = nodes[k + 1].r - nodes[k].r;
        const double l0 = std::sqrt(h0 * h0 + r0 * r0);
        const double l1 = std::sqrt(h1 * h1 + r1 * r1);
        if (!(l0 > 0.0) || !(l1 > 0.0)) return true;
        return (h0 * h1 + r0 * r1) / (l0 * l1) < std::cos(kCornerTurn);
    };
    // Where two pieces meet, the last ring of one and the first of the next may be the same.
    double last_h = HUGE_VAL;
    double last_rho = HUGE_VAL;
    std::vector<double> alongs;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const Node& a = nodes[k - 1];
        const Node& b = nodes[k];
        const double dh = b.h - a.h;
        const double dr = b.r - a.r;
        const double len = std::sqrt(dh * dh + dr * dr);
        if (!(len > 0.0)) continue;
        const double nh = -dr / len;
        const double nr = dh / len;
        const double first = std::fmin(in, 0.5 * len);
        const double run = len - 2.0 * first;
        const int32_t n = run > 0.0 ? static_cast<int32_t>(std::ceil(run / spacing)) : 0;
        alongs.clear();
        for (int32_t j = 0; j <= n; ++j) alongs.push_back(first + (n > 0 ? run * j / n : 0.0));
        const double gap = n > 0 ? run / n : 0.0;
        const bool corner_a = turns_at(k - 1);
        const bool corner_b = turns_at(k);
        for (const double part : {0.25, 0.5}) {
            const double d = part * spacing;
            if (!(d < gap)) continue;
            if (corner_a) alongs.push_back(first + d);
            if (corner_b) alongs.push_back(len - first - d);
        }
        std::sort(alongs.begin(), alongs.end());
        for (size_t j = 0; j < alongs.size(); ++j) {
            const double along = alongs[j];
            const double h = a.h + dh * along / len - in * nh;
            const double rho = a.r + dr * along / len - in * nr;
            if (rho < 0.0) continue;
            if (!(h >= h_lo - in && h <= h_hi + in)) continue;
            if (std::fabs(h - last_h) < 1e-9 && std::fabs(rho - last_rho) < 1e-9) continue;
            last_h = h;
            last_rho = rho;
            const bool end = along < first + gap - 1e-12 || along > len - first - gap + 1e-12 || j == 0 ||
                             j + 1 == alongs.size();
            if (ring(h, rho, nh, nr, end ? std::fmin(0.25 * spacing, kSpacingLeast) : spacing)) return true;
        }
    }
    return false;
}
