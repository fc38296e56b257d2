// The moves that bound a fitted stock (see stock_clearance.h).
#include "nc/stock_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

NcStockFitMoves nc_stock_fit_moves{{-9999999.0, -9999999.0, -9999999.0},
                                   {9999999.0, 9999999.0, 9999999.0},
                                   -std::numeric_limits<double>::infinity(),
                                   {},
                                   0,
                                   0,
                                   {0.0, 0.0, 0.0},
                                   {0.0, 0.0, 1.0},
                                   0.0};
int32_t nc_stock_fit_wanted = 0;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double EPS = 1e-9;

// A straight cutting move as the test of the program's own cuts keeps it.
struct CutSegment {
    float a[3], b[3];
    float reach;
};

// The straight cuts of the check, and where they lie. Cuts are grouped by the tool's reach; a
// group lists each cut under every square its tip's path passes over, squares half as wide as
// the reach (half a millimetre at least), or among its long ones when that would be many squares. A
// point within the reach of a cut then asks the few squares around it, whatever the program's
// length. The other records (the rapids, the cut boxes) use squares of BUCKET mm.
constexpr double BUCKET = 10.0;
constexpr int64_t LONG_BUCKETS = 1024;
constexpr double MIN_CUT_SQUARE = 0.5;
constexpr int64_t LONG_PATH_SQUARES = 4096;
std::vector<CutSegment> cut_segments;
struct CutGroup {
    float reach;
    double square;
    std::unordered_map<int64_t, std::vector<uint32_t>> squares;
    std::vector<uint32_t> long_ones;
    std::vector<uint32_t> all;
};
std::vector<CutGroup> cut_groups;

// A descent at feed whose bottom the next move decides on: material there when the tool moves
// across or back up from it, none when it goes on down.
int32_t pending_valid = 0;
double pending_low = 0.0;
NcFitMove pending_move{};

// The other cuts (arcs, curves, straight cuts of a tilted tool) as the space over their extents,
// widened by the tool's reach: more than they swept, which only lets more of a rapid pass as
// running in the program's own cut when a feed move's evidence is weighed (see rapid_undercuts).
struct CutBox {
    double lo[2], hi[2];
    double low;
};
std::vector<CutBox> cut_boxes;
std::unordered_map<int64_t, std::vector<uint32_t>> box_buckets;
std::vector<uint32_t> long_boxes;

// A straight feed move that shows material at one height: the tool tip's path in X and Y (a
// descent's bottom: a point), the height, where the program's Z0 lay (-inf: the tool was not
// upright) and the tool's reach. Its end point bounds the block, unless the move turns out to be
// no evidence of material (see resolve_evidence).
struct Evidence {
    double a[2], b[2];
    double z;
    double zero;
    double reach;
    uint32_t level;
};
std::vector<Evidence> evidence;

// The heights at which straight feed moves show material, with what the program does there: it
// moves across at feed, it feeds down from there, it came down to there from above (a feed or a
// rapid, the height known before it).
struct Level {
    double z;
    bool traversed;
    bool fed_down;
    bool from_above;
};
std::vector<Level> levels;
std::unordered_map<int64_t, uint32_t> level_index;

// For each recorded rapid (by its index in nc_stock_fit_moves.rapids), how many straight cuts and
// cut boxes the program had made before it.
std::vector<std::pair<uint32_t, uint32_t>> rapid_cuts_before;

int64_t bucket_of(int64_t i, int64_t j) { return (i << 32) ^ (j & 0xffffffff); }

int64_t bucket_index(double v) { return static_cast<int64_t>(std::floor(v / BUCKET)); }

// What the square grid lets pass at the edges of a square, in mm (the kept cuts are floats).
constexpr double SQUARE_MARGIN = 1e-3;

int64_t square_index(double v, double square) { return static_cast<int64_t>(std::floor(v / square)); }

CutGroup& group_of(float reach)
{
    for (CutGroup& g : cut_groups)
        if (g.reach == reach) return g;
    CutGroup g{};
    g.reach = reach;
    g.square = std::max(MIN_CUT_SQUARE, std::fabs(double(reach)) / 2.0);
    cut_groups.push_back(std::move(g));
    return cut_groups.back();
}

void keep_cut(const NcFitMove& m)
{
    CutSegment c{};
    for (int32_t k = 0; k < 3; ++k) {
        c.a[k] = static_cast<float>(m.start[k]);
        c.b[k] = static_cast<float>(m.end[k]);
    }
    c.reach = static_cast<float>(m.reach);
    for (int32_t k = 0; k < 2; ++k)
        if (!(std::fabs(m.start[k]) + std::fabs(m.reach) < 1e9) || !(std::fabs(m.end[k]) + std::fabs(m.reach) < 1e9))
            return;
    const uint32_t index = static_cast<uint32_t>(cut_segments.size());
    cut_segments.push_back(c);
    CutGroup& g = group_of(c.reach);
    g.all.push_back(index);
    // The squares the path passes over, column by column: the part of the path within a column
    // (widened by the margin) spans a run of squares across it.
    const double a[2] = {c.a[0], c.a[1]}, b[2] = {c.b[0], c.b[1]};
    const double q = g.square, w = SQUARE_MARGIN;
    const int64_t i0 = square_index(std::min(a[0], b[0]) - w, q), i1 = square_index(std::max(a[0], b[0]) + w, q);
    const int64_t j0 = square_index(std::min(a[1], b[1]) - w, q), j1 = square_index(std::max(a[1], b[1]) + w, q);
    if ((i1 - i0 + 1) + (j1 - j0 + 1) > LONG_PATH_SQUARES) {
        g.long_ones.push_back(index);
        return;
    }
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    for (int64_t i = i0; i <= i1; ++i) {
        double t0 = 0.0, t1 = 1.0;
        if (std::fabs(dx) > 1e-12) {
            double ta = (double(i) * q - w - a[0]) / dx, tb = (double(i + 1) * q + w - a[0]) / dx;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) continue;
        }
        const double ya = a[1] + t0 * dy, yb = a[1] + t1 * dy;
        const int64_t ja = square_index(std::min(ya, yb) - w, q), jb = square_index(std::max(ya, yb) + w, q);
        for (int64_t j = ja; j <= jb; ++j) g.squares[bucket_of(i, j)].push_back(index);
    }
}

void keep_box(const NcFitMove& m)
{
    CutBox c{};
    const double r = std::isfinite(m.reach) ? std::fabs(m.reach) : 0.0;
    for (int32_t k = 0; k < 2; ++k) {
        c.lo[k] = m.lo[k] - r;
        c.hi[k] = m.hi[k] + r;
        if (!(std::fabs(c.lo[k]) < 1e9) || !(std::fabs(c.hi[k]) < 1e9)) return;
    }
    c.low = m.lo[2];
    if (!std::isfinite(c.low)) return;
    const uint32_t index = static_cast<uint32_t>(cut_boxes.size());
    cut_boxes.push_back(c);
    const int64_t i0 = bucket_index(c.lo[0]), i1 = bucket_index(c.hi[0]);
    const int64_t j0 = bucket_index(c.lo[1]), j1 = bucket_index(c.hi[1]);
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > LONG_BUCKETS) {
        long_boxes.push_back(index);
        return;
    }
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) box_buckets[bucket_of(i, j)].push_back(index);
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

// Whether one of the first `limit` straight cuts swept the space the tool of the given reach at p
// stands in (see inside_cut): each group asks the squares within its reach less the tool's of
// p, the latest cuts first (a rapid back down mostly goes into the cut just made).
bool inside_cuts_before(const double p[3], double reach, uint32_t limit)
{
    if (!(std::fabs(p[0]) < 1e9) || !(std::fabs(p[1]) < 1e9)) return false;
    auto any_before = [&](const std::vector<uint32_t>& list) {
        auto end = std::lower_bound(list.begin(), list.end(), limit);
        while (end != list.begin())
            if (inside_cut(cut_segments[*--end], p, reach)) return true;
        return false;
    };
    for (const CutGroup& g : cut_groups) {
        const double rho = double(g.reach) - reach + OWN_CUT_TOLERANCE;
        if (rho < 0.0) continue;
        if (any_before(g.long_ones)) return true;
        const double d = rho + SQUARE_MARGIN;
        const int64_t i0 = square_index(p[0] - d, g.square), i1 = square_index(p[0] + d, g.square);
        const int64_t j0 = square_index(p[1] - d, g.square), j1 = square_index(p[1] + d, g.square);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 64) {
            if (any_before(g.all)) return true;  // a reach far wider than the squares: every cut
            continue;
        }
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) {
                const auto it = g.squares.find(bucket_of(i, j));
                if (it != g.squares.end() && any_before(it->second)) return true;
            }
    }
    return false;
}

// True when the tool at p stands inside the space that one of the program's earlier straight cuts
// swept.
bool inside_own_cut(const double p[3], double reach)
{
    return inside_cuts_before(p, reach, static_cast<uint32_t>(cut_segments.size()));
}

// True when the tool tip at p lies in the space that one of the first `cuts` straight cuts swept,
// or within one of the first `boxes` cut boxes, no lower than its lowest point. Each square lists
// its boxes in the program's order: only those before the limit are asked, the latest first.
bool tip_inside_cuts_before(const double p[3], uint32_t cuts, uint32_t boxes)
{
    if (!(std::fabs(p[0]) < 1e9) || !(std::fabs(p[1]) < 1e9)) return false;
    if (inside_cuts_before(p, 0.0, cuts)) return true;
    auto any_before = [&](const std::vector<uint32_t>& list) {
        auto end = std::lower_bound(list.begin(), list.end(), boxes);
        while (end != list.begin()) {
            const CutBox& c = cut_boxes[*--end];
            if (p[0] >= c.lo[0] && p[0] <= c.hi[0] && p[1] >= c.lo[1] && p[1] <= c.hi[1] &&
                p[2] >= c.low - OWN_CUT_TOLERANCE)
                return true;
        }
        return false;
    };
    if (any_before(long_boxes)) return true;
    const auto it = box_buckets.find(bucket_of(bucket_index(p[0]), bucket_index(p[1])));
    return it != box_buckets.end() && any_before(it->second);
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

// The extents and the program's Z0 of a cutting move that bounds the block whatever follows.
void bound_by(NcStockFitMoves& f, const NcFitMove& m)
{
    for (int32_t k = 0; k < 3; ++k) {
        if (k < 2) f.cut_max[k] = std::max(f.cut_max[k], m.hi[k]);
        f.cut_min[k] = std::min(f.cut_min[k], m.lo[k]);
    }
    if (upright(m) && std::isfinite(m.zero_height)) f.cut_zero_max = std::max(f.cut_zero_max, m.zero_height);
}

// Heights are told apart to a nanometre: the program's coordinates through the same offsets.
int64_t height_key(double z) { return static_cast<int64_t>(std::llround(z * 1e6)); }

Level& level_at(double z)
{
    const int64_t key = height_key(z);
    const auto it = level_index.find(key);
    if (it != level_index.end()) return levels[it->second];
    level_index.emplace(key, static_cast<uint32_t>(levels.size()));
    levels.push_back(Level{z, false, false, false});
    return levels.back();
}

// A straight feed move shows material at z (its end point there): kept as evidence, weighed at
// the program's end.
void add_evidence(const NcFitMove& m, double z, bool across)
{
    if (!std::isfinite(z) || !(std::fabs(z) < 1e12)) return;
    Level& level = level_at(z);
    if (across) level.traversed = true;
    Evidence e{};
    e.a[0] = m.start[0];
    e.a[1] = m.start[1];
    e.b[0] = m.end[0];
    e.b[1] = m.end[1];
    e.z = z;
    e.zero = upright(m) && std::isfinite(m.zero_height) ? m.zero_height : -INF;
    e.reach = std::isfinite(m.reach) ? std::fabs(m.reach) : 0.0;
    e.level = level_index[height_key(z)];
    evidence.push_back(e);
}

// A move that starts by going down from its start.
bool goes_down(const NcFitMove& m)
{
    if (m.straight) return m.end[2] < m.start[2] - EPS;
    return m.lo[2] < m.start[2] - EPS;
}

// The next move decides on the descent before it: its bottom shows material, or the descent
// bounds the block as a cut that shows none.
void settle_pending(NcStockFitMoves& f, const NcFitMove* next)
{
    if (!pending_valid) return;
    pending_valid = 0;
    const bool shows = next == nullptr || !goes_down(*next);
    if (!pending_move.straight) {
        if (shows) show_material_at(f, pending_low);  // an arc's or a curve's: it bounds the block already
    } else if (shows) {
        add_evidence(pending_move, pending_low, false);
    } else {
        bound_by(f, pending_move);
    }
}

void set_pending(const NcFitMove& m)
{
    pending_valid = 1;
    pending_low = m.end[2];
    pending_move = m;
}

// Where a feed move shows material (see stock_clearance.h). A move up shows none of its own: its
// lower end is the bottom of the move before it, when that was a cut. A straight move's evidence
// is weighed at the end (see resolve_evidence); an arc's or a curve's counts as it stands: at its
// lowest point when that lies in the cutting plane or below both ends, at its crest when that
// lies above both ends at one height (the tool moves across there: a pass over a hump in a plane
// across the cutting plane).
void note_material(NcStockFitMoves& f, const NcFitMove& m)
{
    const double z0 = m.start[2], z1 = m.end[2];
    if (m.straight) {
        if (z1 < z0 - EPS) {
            set_pending(m);  // a plunge or a ramp down: its bottom, if it stops going down
        } else if (z1 <= z0 + EPS) {
            add_evidence(m, std::min(z0, z1), true);  // across
        } else {
            bound_by(f, m);
        }
        return;
    }
    bound_by(f, m);
    if (m.hi[2] - m.lo[2] <= EPS) {
        show_material_at(f, std::min(z0, z1));  // an arc or a curve in the cutting plane
        return;
    }
    // Over its crest, when it comes back to its start height (a pass over a hump; a lead-in or a
    // lead-out arc changes the height).
    if (m.rise > EPS && std::fabs(z1 - z0) <= EPS) show_material_at(f, std::max(z0, z1) + m.rise);
    if (m.dip > EPS) {
        show_material_at(f, std::min(z0, z1) - m.dip);  // through its bottom, in a plane across the cutting plane
    } else if (z1 < z0 - EPS) {
        set_pending(m);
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

// The part [t0, t1] of the way from p to q (in X and Y) that lies within r of the segment from a
// to b; false when none does. The capsule is convex, so the parts within the discs at its ends
// and within the band between them make one interval.
bool within_capsule(const double p[2], const double q[2], const double a[2], const double b[2], double r, double& t0,
                    double& t1)
{
    const double d[2] = {q[0] - p[0], q[1] - p[1]};
    double lo = INF, hi = -INF;
    auto disc = [&](const double c[2]) {
        const double w[2] = {p[0] - c[0], p[1] - c[1]};
        const double A = d[0] * d[0] + d[1] * d[1];
        const double B = 2.0 * (w[0] * d[0] + w[1] * d[1]);
        const double C = w[0] * w[0] + w[1] * w[1] - r * r;
        if (A < 1e-18) {
            if (C <= 0.0) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 1.0);
            }
            return;
        }
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) return;
        const double root = std::sqrt(disc);
        lo = std::min(lo, (-B - root) / (2.0 * A));
        hi = std::max(hi, (-B + root) / (2.0 * A));
    };
    disc(a);
    disc(b);
    const double e[2] = {b[0] - a[0], b[1] - a[1]};
    const double len = std::sqrt(e[0] * e[0] + e[1] * e[1]);
    if (len > 1e-12) {
        // Along the segment (0..len) and across it (-r..r), both linear in t.
        const double u[2] = {e[0] / len, e[1] / len};
        const double w[2] = {p[0] - a[0], p[1] - a[1]};
        const double along0 = w[0] * u[0] + w[1] * u[1], along_d = d[0] * u[0] + d[1] * u[1];
        const double across0 = w[0] * -u[1] + w[1] * u[0], across_d = d[0] * -u[1] + d[1] * u[0];
        double s0 = -INF, s1 = INF;
        auto clip = [&](double v0, double dv, double vmin, double vmax) {
            if (std::fabs(dv) < 1e-15) {
                if (v0 < vmin || v0 > vmax) s1 = -INF;
                return;
            }
            double ta = (vmin - v0) / dv, tb = (vmax - v0) / dv;
            if (ta > tb) std::swap(ta, tb);
            s0 = std::max(s0, ta);
            s1 = std::min(s1, tb);
        };
        clip(along0, along_d, 0.0, len);
        clip(across0, across_d, -r, r);
        if (s0 <= s1) {
            lo = std::min(lo, s0);
            hi = std::max(hi, s1);
        }
    }
    t0 = std::max(0.0, lo);
    t1 = std::min(1.0, hi);
    return t0 <= t1;
}

// Whether a recorded rapid passes below the evidence's height over the place its tool moved
// across (its tip within the tool's reach of the path, lower by more than the tolerance), outside
// what the program had cut before the rapid: then the tool was not in material there.
bool rapid_undercuts(const Evidence& e, size_t rapid)
{
    const NcRapidPath& p = nc_stock_fit_moves.rapids[rapid];
    const double r = e.reach - OWN_CUT_TOLERANCE;
    if (!(r > 0.0)) return false;
    double t0 = 0.0, t1 = 1.0;
    if (!within_capsule(p.start, p.end, e.a, e.b, r, t0, t1)) return false;
    // Where the rapid lies lower than the evidence (its height is linear along the way).
    const double z0 = p.start[2], dz = p.end[2] - p.start[2];
    const double below = e.z - OWN_CUT_TOLERANCE;
    if (std::fabs(dz) < 1e-15) {
        if (!(z0 < below)) return false;
    } else {
        const double t = (below - z0) / dz;
        if (dz > 0.0) t1 = std::min(t1, t);
        else t0 = std::max(t0, t);
        if (!(t0 <= t1)) return false;
    }
    // Sampled at a tenth of the tool's reach (at most 64 steps): a point outside the program's
    // earlier cuts is a rapid through where the evidence says material stood.
    double len = 0.0;
    for (int32_t k = 0; k < 3; ++k) len += (p.end[k] - p.start[k]) * (p.end[k] - p.start[k]);
    len = std::sqrt(len) * (t1 - t0);
    const double step = std::max(0.01, e.reach / 10.0);
    const int32_t n = static_cast<int32_t>(std::min(64.0, std::ceil(len / step)));
    const auto [cuts, boxes] = rapid_cuts_before[rapid];
    for (int32_t i = 0; i <= n; ++i) {
        const double t = n > 0 ? t0 + (t1 - t0) * double(i) / n : t0;
        double q[3];
        for (int32_t k = 0; k < 3; ++k) q[k] = p.start[k] + t * (p.end[k] - p.start[k]);
        if (q[2] < below && !tip_inside_cuts_before(q, cuts, boxes)) return true;
    }
    return false;
}

// The rapids by the squares of BUCKET mm their tips pass over (long ones apart), each list from
// the lowest rapid up, for the weighing of the evidence: a piece of evidence asks only the rapids
// near it that come lower than it. A rapid that stays at or above `highest` (the highest evidence
// less the tolerance) passes below none and is left out (the moves across at the clearance height).
struct RapidIndex {
    std::vector<double> low;  // the lowest tip height of each rapid
    std::unordered_map<int64_t, std::vector<uint32_t>> buckets;
    std::vector<uint32_t> long_ones;
    std::vector<uint32_t> all;
};

RapidIndex index_rapids(double highest)
{
    RapidIndex x;
    const std::vector<NcRapidPath>& rapids = nc_stock_fit_moves.rapids;
    const size_t count = std::min(rapids.size(), rapid_cuts_before.size());
    x.low.resize(count);
    for (size_t n = 0; n < count; ++n) x.low[n] = std::min(rapids[n].start[2], rapids[n].end[2]);
    for (size_t n = 0; n < count; ++n)
        if (x.low[n] < highest) x.all.push_back(static_cast<uint32_t>(n));
    const auto lower = [&x](uint32_t a, uint32_t b) { return x.low[a] < x.low[b] || (x.low[a] == x.low[b] && a < b); };
    std::sort(x.all.begin(), x.all.end(), lower);
    for (uint32_t n : x.all) {
        const NcRapidPath& p = rapids[n];
        const int64_t i0 = bucket_index(std::min(p.start[0], p.end[0])), i1 = bucket_index(std::max(p.start[0], p.end[0]));
        const int64_t j0 = bucket_index(std::min(p.start[1], p.end[1])), j1 = bucket_index(std::max(p.start[1], p.end[1]));
        if (!(std::fabs(p.start[0]) < 1e9 && std::fabs(p.end[0]) < 1e9 && std::fabs(p.start[1]) < 1e9 &&
              std::fabs(p.end[1]) < 1e9) ||
            (i1 - i0 + 1) * (j1 - j0 + 1) > LONG_BUCKETS) {
            x.long_ones.push_back(n);
            continue;
        }
        // Taken from the lowest up, so that every list runs from its lowest rapid up.
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) x.buckets[bucket_of(i, j)].push_back(n);
    }
    return x;
}

bool undercut(const Evidence& e, const RapidIndex& x)
{
    // Only a rapid that comes lower than the evidence can pass below it.
    const double below = e.z - OWN_CUT_TOLERANCE;
    auto any = [&](const std::vector<uint32_t>& list) {
        for (uint32_t n : list) {
            if (!(x.low[n] < below)) return false;
            if (rapid_undercuts(e, n)) return true;
        }
        return false;
    };
    if (any(x.long_ones)) return true;
    const double r = e.reach;
    const int64_t i0 = bucket_index(std::min(e.a[0], e.b[0]) - r), i1 = bucket_index(std::max(e.a[0], e.b[0]) + r);
    const int64_t j0 = bucket_index(std::min(e.a[1], e.b[1]) - r), j1 = bucket_index(std::max(e.a[1], e.b[1]) + r);
    if (!(std::fabs(e.a[0]) < 1e9 && std::fabs(e.b[0]) < 1e9 && std::fabs(e.a[1]) < 1e9 && std::fabs(e.b[1]) < 1e9) ||
        (i1 - i0 + 1) * (j1 - j0 + 1) > LONG_BUCKETS)
        return any(x.all);  // a path over many squares: every rapid lower than it is asked
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            const auto it = x.buckets.find(bucket_of(i, j));
            if (it != x.buckets.end() && any(it->second)) return true;
        }
    return false;
}

// Weighs the straight feed moves' evidence of material, from the highest height down, and bounds
// the block by what holds. A height is no evidence when the program only moves across at it and
// feeds down from it, never coming down to it from above (a clearance plane of a program that
// positions at feed); a move is none where a rapid of the program passes below it over its path,
// outside the program's earlier cuts (a positioning move at feed in the air). The first height
// with a move that holds is the highest cut; the moves below it count as they stand.
void resolve_evidence(NcStockFitMoves& f)
{
    if (evidence.empty()) return;
    std::vector<uint32_t> order(levels.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) { return levels[a].z > levels[b].z; });
    std::vector<uint32_t> rank(levels.size());
    for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    std::vector<std::vector<uint32_t>> at_level(levels.size());
    for (uint32_t i = 0; i < evidence.size(); ++i) at_level[evidence[i].level].push_back(i);
    std::vector<uint8_t> none(evidence.size(), 0);
    RapidIndex rapids;
    bool indexed = false;
    uint32_t highest = static_cast<uint32_t>(levels.size());  // rank of the highest cut
    for (uint32_t r = 0; r < order.size() && highest == levels.size(); ++r) {
        const Level& level = levels[order[r]];
        const std::vector<uint32_t>& moves = at_level[order[r]];
        if (moves.empty()) continue;
        if (level.traversed && level.fed_down && !level.from_above) {
            for (uint32_t i : moves) none[i] = 1;
            continue;
        }
        if (!indexed) {
            rapids = index_rapids(level.z - OWN_CUT_TOLERANCE);
            indexed = true;
        }
        bool holds = false;
        for (uint32_t i : moves) {
            if (undercut(evidence[i], rapids)) none[i] = 1;
            else holds = true;
        }
        if (holds) highest = r;
    }
    for (uint32_t i = 0; i < evidence.size(); ++i) {
        const Evidence& e = evidence[i];
        if (none[i] || rank[e.level] < highest) continue;
        f.cut_max[0] = std::max(f.cut_max[0], e.b[0]);
        f.cut_max[1] = std::max(f.cut_max[1], e.b[1]);
        f.cut_min[0] = std::min(f.cut_min[0], e.b[0]);
        f.cut_min[1] = std::min(f.cut_min[1], e.b[1]);
        f.cut_min[2] = std::min(f.cut_min[2], e.z);
        show_material_at(f, e.z);
        if (std::isfinite(e.zero)) f.cut_zero_max = std::max(f.cut_zero_max, e.zero);
    }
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
    cut_groups.clear();
    cut_groups.shrink_to_fit();
    cut_boxes.clear();
    cut_boxes.shrink_to_fit();
    box_buckets.clear();
    box_buckets.rehash(0);
    long_boxes.clear();
    long_boxes.shrink_to_fit();
    evidence.clear();
    evidence.shrink_to_fit();
    levels.clear();
    levels.shrink_to_fit();
    level_index.clear();
    level_index.rehash(0);
    rapid_cuts_before.clear();
    rapid_cuts_before.shrink_to_fit();
    pending_valid = 0;
    pending_low = 0.0;
    pending_move = NcFitMove{};
}

void nc_fit_end_of_program()
{
    settle_pending(nc_stock_fit_moves, nullptr);
    resolve_evidence(nc_stock_fit_moves);
    evidence.clear();
    levels.clear();
    level_index.clear();
}

void nc_fit_add_move(const NcFitMove& m)
{
    if (!nc_stock_fit_wanted) return;
    NcStockFitMoves& f = nc_stock_fit_moves;
    const bool known = f.height_known != 0;
    // A move that does not move shows nothing, passes over nothing and decides nothing, but for a
    // rapid that sets the height before it is known (the run may come down to it from above).
    if (stands_still(m) && (known || m.cut || !m.height_programmed)) return;
    settle_pending(f, &m);
    // What the program does at the heights it cuts at: a straight descent at feed leaves its start,
    // and a move from a known height comes down to its end from above.
    if (known && m.end[2] < m.start[2] - EPS) {
        level_at(m.end[2]).from_above = true;
        if (m.cut && m.straight) level_at(m.start[2]).fed_down = true;
    }
    const bool height_changes = std::fabs(m.end[2] - m.start[2]) > EPS;
    const bool height_set = height_changes || m.height_programmed;
    if (m.cut || height_set) f.height_known = 1;
    // Before the height is known the start is not where the run starts: a feed move is still
    // judged by it (its end is what counts), a rapid one is not.
    const bool withdraws = m.straight && same_direction(m.axis_before, m.axis) &&
                           nc_move_withdraws_along_axis(m.start, m.end, m.axis) && (m.cut || known);
    if (m.cut) {
        if (!withdraws) {
            note_material(f, m);
            if (m.straight && upright(m) && std::isfinite(m.reach))
                keep_cut(m);
            else
                keep_box(m);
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
    if (finite_path(p)) {
        f.rapids.push_back(p);
        rapid_cuts_before.emplace_back(static_cast<uint32_t>(cut_segments.size()),
                                       static_cast<uint32_t>(cut_boxes.size()));
    }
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
