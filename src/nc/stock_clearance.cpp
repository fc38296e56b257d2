// The moves that bound a fitted stock (see stock_clearance.h).
#include "nc/stock_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

NcStockFitMoves nc_stock_fit_moves{{-9999999.0, -9999999.0, -9999999.0},
                                   {9999999.0, 9999999.0, 9999999.0},
                                   -std::numeric_limits<double>::infinity(),
                                   {},
                                   0,
                                   0,
                                   {0.0, 0.0, 0.0},
                                   {0.0, 0.0, 1.0},
                                   0.0};

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double EPS = 1e-9;

// A straight cutting move as the test of the program's own cuts keeps it.
struct CutSegment {
    float a[3], b[3];
    float reach;
};

// The straight cuts of the check, and where they lie: each is listed under every square of
// BUCKET mm that the tool reaches from it, or among the long ones when that would be many squares.
constexpr double BUCKET = 10.0;
constexpr int64_t LONG_BUCKETS = 1024;
std::vector<CutSegment> cut_segments;
std::unordered_map<int64_t, std::vector<uint32_t>> cut_buckets;
std::vector<uint32_t> long_cuts;

// A descent at feed whose bottom the next move decides on: material there when the tool moves
// across or back up from it, none when it goes on down.
int32_t pending_valid = 0;
double pending_low = 0.0;

int64_t bucket_of(int64_t i, int64_t j) { return (i << 32) ^ (j & 0xffffffff); }

int64_t bucket_index(double v) { return static_cast<int64_t>(std::floor(v / BUCKET)); }

void keep_cut(const NcFitMove& m)
{
    CutSegment c{};
    for (int32_t k = 0; k < 3; ++k) {
        c.a[k] = static_cast<float>(m.start[k]);
        c.b[k] = static_cast<float>(m.end[k]);
    }
    c.reach = static_cast<float>(m.reach);
    const double lo[2] = {std::min(m.start[0], m.end[0]) - m.reach, std::min(m.start[1], m.end[1]) - m.reach};
    const double hi[2] = {std::max(m.start[0], m.end[0]) + m.reach, std::max(m.start[1], m.end[1]) + m.reach};
    for (int32_t k = 0; k < 2; ++k)
        if (!(std::fabs(lo[k]) < 1e9) || !(std::fabs(hi[k]) < 1e9)) return;
    const uint32_t index = static_cast<uint32_t>(cut_segments.size());
    cut_segments.push_back(c);
    const int64_t i0 = bucket_index(lo[0]), i1 = bucket_index(hi[0]);
    const int64_t j0 = bucket_index(lo[1]), j1 = bucket_index(hi[1]);
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > LONG_BUCKETS) {
        long_cuts.push_back(index);
        return;
    }
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) cut_buckets[bucket_of(i, j)].push_back(index);
}

// What the test of the program's own cuts lets pass, in mm: the rounding of the program's
// printed coordinates and of the kept cuts (floats, a tenth of a micrometre at a metre).
constexpr double OWN_CUT_TOLERANCE = 1e-3;

// True when a tool of the given reach with its tip at p stands inside the space that cut c swept:
// the tool's disc lies within c's reach of a point of c at or below p's height (the tool's body
// above its tip took everything over its path).
bool inside_cut(const CutSegment& c, const double p[3], double reach)
{
    const double rho = double(c.reach) - reach + OWN_CUT_TOLERANCE;
    if (rho < 0.0) return false;
    const double d[2] = {double(c.b[0]) - c.a[0], double(c.b[1]) - c.a[1]};
    const double w[2] = {p[0] - c.a[0], p[1] - c.a[1]};
    const double A = d[0] * d[0] + d[1] * d[1];
    const double C = w[0] * w[0] + w[1] * w[1] - rho * rho;
    double t0 = 0.0, t1 = 1.0;
    if (A < 1e-18) {
        if (C > 0.0) return false;
    } else {
        const double B = -2.0 * (w[0] * d[0] + w[1] * d[1]);
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) return false;
        const double root = std::sqrt(disc);
        t0 = std::max(0.0, (-B - root) / (2.0 * A));
        t1 = std::min(1.0, (-B + root) / (2.0 * A));
        if (t0 > t1) return false;
    }
    const double dz = double(c.b[2]) - c.a[2];
    const double lowest = std::min(c.a[2] + t0 * dz, c.a[2] + t1 * dz);
    return p[2] >= lowest - OWN_CUT_TOLERANCE;
}

// True when the tool at p stands inside the space that one of the program's earlier straight cuts
// swept.
bool inside_own_cut(const double p[3], double reach)
{
    if (!(std::fabs(p[0]) < 1e9) || !(std::fabs(p[1]) < 1e9)) return false;
    for (uint32_t i : long_cuts)
        if (inside_cut(cut_segments[i], p, reach)) return true;
    const auto it = cut_buckets.find(bucket_of(bucket_index(p[0]), bucket_index(p[1])));
    if (it == cut_buckets.end()) return false;
    for (uint32_t i : it->second)
        if (inside_cut(cut_segments[i], p, reach)) return true;
    return false;
}

// How much of a rapid, from its end back, runs inside the program's own earlier cuts: the
// fraction of its path from which on it does (1: none of it, 0: all of it). Sampled at a step
// of a tenth of the tool's reach (at most 256 samples).
double own_cut_entry(const NcFitMove& m)
{
    if (!inside_own_cut(m.end, m.reach)) return 1.0;
    double len = 0.0;
    for (int32_t k = 0; k < 3; ++k) len += (m.end[k] - m.start[k]) * (m.end[k] - m.start[k]);
    len = std::sqrt(len);
    const double step = std::max(0.01, m.reach / 10.0);
    const int32_t n = static_cast<int32_t>(std::min(256.0, std::ceil(len / step)));
    for (int32_t i = n - 1; i >= 0; --i) {
        const double t = n > 0 ? double(i) / n : 0.0;
        double p[3];
        for (int32_t k = 0; k < 3; ++k) p[k] = m.start[k] + t * (m.end[k] - m.start[k]);
        if (!inside_own_cut(p, m.reach)) return double(i + 1) / n;
    }
    return 0.0;
}

void show_material_at(NcStockFitMoves& f, double z)
{
    if (std::isfinite(z)) f.cut_max[2] = std::max(f.cut_max[2], z);
}

// The tool stands straight up over the whole move: the space over its tip is the tool's own.
bool upright(const NcFitMove& m)
{
    for (int32_t k = 0; k < 3; ++k) {
        const double up = k == 2 ? 1.0 : 0.0;
        if (std::fabs(m.axis_before[k] - up) > EPS || std::fabs(m.axis[k] - up) > EPS) return false;
    }
    return true;
}

// A move that starts by going down from its start.
bool goes_down(const NcFitMove& m)
{
    if (m.straight) return m.end[2] < m.start[2] - EPS;
    return m.lo[2] < m.start[2] - EPS;
}

// The next move decides on the descent before it.
void settle_pending(NcStockFitMoves& f, const NcFitMove& next)
{
    if (!pending_valid) return;
    pending_valid = 0;
    if (!goes_down(next)) show_material_at(f, pending_low);
}

void set_pending(double z)
{
    pending_valid = 1;
    pending_low = z;
}

// Where a feed move shows material (see stock_clearance.h). A move up shows none of its own: its
// lower end is the bottom of the move before it, when that was a cut.
void note_material(NcStockFitMoves& f, const NcFitMove& m)
{
    const double z0 = m.start[2], z1 = m.end[2];
    if (m.straight) {
        if (z1 < z0 - EPS) set_pending(z1);  // a plunge or a ramp down: its bottom, if it stops going down
        else if (z1 <= z0 + EPS) show_material_at(f, std::min(z0, z1));  // across
        return;
    }
    if (m.hi[2] - m.lo[2] <= EPS) {
        show_material_at(f, m.lo[2]);  // an arc or a curve in the cutting plane
    } else if (m.lo[2] < std::min(z0, z1) - EPS) {
        show_material_at(f, m.lo[2]);  // through its bottom, in a plane across the cutting plane
    } else if (z1 < z0 - EPS) {
        set_pending(z1);
    }
}

// A move whose tool tip and axis stay where they are.
bool stands_still(const NcFitMove& m)
{
    if (!m.straight) return false;
    for (int32_t k = 0; k < 3; ++k)
        if (std::fabs(m.end[k] - m.start[k]) > EPS || std::fabs(m.axis[k] - m.axis_before[k]) > EPS) return false;
    return true;
}

// Lowest Z of one path over the rectangle lo..hi (X, Y), or +infinity when it stays outside.
// The XY trace is clipped to the rectangle; Z runs linearly along the path, so the lowest point
// of the clipped part is one of its two ends.
double lowest_over(const NcRapidPath& p, const double lo[2], const double hi[2])
{
    double t0 = 0.0, t1 = 1.0;
    for (int32_t k = 0; k < 2; ++k) {
        const double d = p.end[k] - p.start[k];
        const double a = lo[k] - p.reach, b = hi[k] + p.reach;
        if (std::fabs(d) < 1e-12) {
            if (p.start[k] < a || p.start[k] > b) return INF;
            continue;
        }
        double ta = (a - p.start[k]) / d, tb = (b - p.start[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return INF;
    }
    const double dz = p.end[2] - p.start[2];
    return std::min(p.start[2] + t0 * dz, p.start[2] + t1 * dz);
}

bool same_direction(const double a[3], const double b[3])
{
    for (int32_t k = 0; k < 3; ++k)
        if (std::fabs(a[k] - b[k]) > 1e-9) return false;
    return true;
}

// How far point p lies along axis from the hole's bottom (negative: deeper), and whether it lies
// on the hole's line.
bool on_hole_line(const NcStockFitMoves& f, const double p[3], double& along)
{
    const double d[3] = {p[0] - f.hole_bottom[0], p[1] - f.hole_bottom[1], p[2] - f.hole_bottom[2]};
    along = d[0] * f.hole_axis[0] + d[1] * f.hole_axis[1] + d[2] * f.hole_axis[2];
    double side = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const double s = d[k] - along * f.hole_axis[k];
        side += s * s;
    }
    return std::sqrt(side) <= 1e-6;
}

// A straight move down the tool axis (toward the work) with the axis unchanged.
bool plunges(const NcFitMove& m)
{
    return m.straight && same_direction(m.axis_before, m.axis) && nc_move_withdraws_along_axis(m.end, m.start, m.axis);
}

// A cutting plunge digs the hole, or deepens the one on its line.
void note_plunge(NcStockFitMoves& f, const NcFitMove& m)
{
    if (!plunges(m)) return;
    double along = 0.0;
    if (f.hole_valid && same_direction(f.hole_axis, m.axis) && on_hole_line(f, m.end, along)) {
        if (along < 0.0)
            for (int32_t k = 0; k < 3; ++k) f.hole_bottom[k] = m.end[k];
        f.hole_reach = std::min(f.hole_reach, m.reach);
        return;
    }
    f.hole_valid = 1;
    for (int32_t k = 0; k < 3; ++k) {
        f.hole_bottom[k] = m.end[k];
        f.hole_axis[k] = m.axis[k];
    }
    f.hole_reach = m.reach;
}

// A rapid straight down into the last hole, no deeper than its bottom, with a tool no wider.
bool into_hole(const NcStockFitMoves& f, const NcFitMove& m)
{
    if (!f.hole_valid || !plunges(m) || !same_direction(f.hole_axis, m.axis) || m.reach > f.hole_reach + 1e-9)
        return false;
    double along = 0.0;
    return on_hole_line(f, m.end, along) && along >= -1e-9;
}

bool finite_path(const NcRapidPath& p)
{
    bool finite = std::isfinite(p.reach);
    for (int32_t k = 0; k < 3; ++k) finite = finite && std::isfinite(p.start[k]) && std::isfinite(p.end[k]);
    return finite;
}

}  // namespace

void nc_reset_stock_fit_moves()
{
    NcStockFitMoves& f = nc_stock_fit_moves;
    for (int32_t k = 0; k < 3; ++k) {
        f.cut_max[k] = -9999999.0;
        f.cut_min[k] = 9999999.0;
        f.hole_bottom[k] = 0.0;
        f.hole_axis[k] = k == 2 ? 1.0 : 0.0;
    }
    f.cut_zero_max = -std::numeric_limits<double>::infinity();
    f.rapids.clear();
    f.rapids.shrink_to_fit();
    f.height_known = 0;
    f.hole_valid = 0;
    f.hole_reach = 0.0;
    cut_segments.clear();
    cut_segments.shrink_to_fit();
    cut_buckets.clear();
    cut_buckets.rehash(0);
    long_cuts.clear();
    long_cuts.shrink_to_fit();
    pending_valid = 0;
    pending_low = 0.0;
}

void nc_fit_end_of_program()
{
    if (pending_valid) show_material_at(nc_stock_fit_moves, pending_low);
    pending_valid = 0;
}

void nc_fit_add_move(const NcFitMove& m)
{
    NcStockFitMoves& f = nc_stock_fit_moves;
    const bool known = f.height_known != 0;
    // A move that does not move shows nothing, passes over nothing and decides nothing, but for a
    // rapid that sets the height before it is known (the run may come down to it from above).
    if (stands_still(m) && (known || m.cut || !m.height_programmed)) return;
    settle_pending(f, m);
    const bool height_changes = std::fabs(m.end[2] - m.start[2]) > EPS;
    const bool height_set = height_changes || m.height_programmed;
    if (m.cut || height_set) f.height_known = 1;
    // Before the height is known the start is not where the run starts: a feed move is still
    // judged by it (its end is what counts), a rapid one is not.
    const bool withdraws = m.straight && same_direction(m.axis_before, m.axis) &&
                           nc_move_withdraws_along_axis(m.start, m.end, m.axis) && (m.cut || known);
    if (m.cut) {
        if (!withdraws) {
            for (int32_t k = 0; k < 3; ++k) {
                if (k < 2) f.cut_max[k] = std::max(f.cut_max[k], m.hi[k]);
                f.cut_min[k] = std::min(f.cut_min[k], m.lo[k]);
            }
            note_material(f, m);
            if (upright(m) && std::isfinite(m.zero_height)) f.cut_zero_max = std::max(f.cut_zero_max, m.zero_height);
            if (m.straight && upright(m) && std::isfinite(m.reach)) keep_cut(m);
        }
        note_plunge(f, m);
        return;
    }
    if (withdraws || (!known && !height_set) || (known && into_hole(f, m))) return;
    NcRapidPath p{};
    p.reach = m.reach;
    if (m.straight) {
        // Down into the program's own earlier cut: only the part before it passes over material.
        const double keep = known && upright(m) && m.end[2] < m.start[2] - EPS ? own_cut_entry(m) : 1.0;
        if (keep <= 0.0) return;
        for (int32_t k = 0; k < 3; ++k) {
            p.start[k] = known ? m.start[k] : m.end[k];
            p.end[k] = known ? m.start[k] + keep * (m.end[k] - m.start[k]) : m.end[k];
        }
    } else {
        // An arc or a curve at rapid feed: a point at the foot of its extents, reaching over all
        // of them.
        const double hx = (m.hi[0] - m.lo[0]) / 2.0, hy = (m.hi[1] - m.lo[1]) / 2.0;
        p.start[0] = p.end[0] = m.lo[0] + hx;
        p.start[1] = p.end[1] = m.lo[1] + hy;
        p.start[2] = p.end[2] = m.lo[2];
        p.reach += std::sqrt(hx * hx + hy * hy);
    }
    if (finite_path(p)) f.rapids.push_back(p);
}

bool nc_move_withdraws_along_axis(const double start[3], const double end[3], const double axis[3])
{
    const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    if (!(along > 1e-9)) return false;
    double side = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const double s = d[k] - along * axis[k];
        side += s * s;
    }
    // A sideways part of a micrometre over the whole move is rounding, not a move.
    return std::sqrt(side) <= 1e-6;
}

double nc_lowest_rapid_over(const double area_min[2], const double area_max[2])
{
    double lowest = INF;
    for (const NcRapidPath& p : nc_stock_fit_moves.rapids) lowest = std::min(lowest, lowest_over(p, area_min, area_max));
    return lowest;
}
