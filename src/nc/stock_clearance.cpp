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
                                   0.0,
                                   -std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   {},
                                   0,
                                   0,
                                   0,
                                   -std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   {},
                                   0,
                                   0};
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
// length.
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
bool pending_from_known = false;  // the descent started at a known height

// A feed path that has risen (a ramp or an arc up, not a draw back along the axis) and not yet
// come down: the highest point it reached. When it falls back at feed by a ramp or an arc, the
// material reached up to there (a mesa, a hump of two arcs); a rapid or a draw back ends the path.
bool crest_open = false;
double crest_height = 0.0;
int32_t crest_from = 0;  // the line the rise began on

// The hole the tool is drilling: the last plunge straight down the tool axis whose bottom showed
// material, while the tool has moved only along its line since (the pecks, retracts and
// re-approaches of a drilling cycle, or the same written out). The hole's deepest bottom is its
// evidence; a peck's bottom above it is none: where a drill stops to break or clear its chip (the
// first peck under an R plane above the work included) says nothing of where the material begins.
struct OpenHole {
    bool open;
    uint32_t evidence;
    double bottom[3];
    double axis[3];
    double reach;
};
OpenHole hole{};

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
    int32_t line;
    bool across;      // the tool moves across from a to b; else only its end b is at z (a bottom)
    bool fed_bottom;  // the bottom of a descent at feed from a known height
    bool dropped;     // a peck's bottom that the tool later went deeper from (see note_hole_bottom)
};
std::vector<Evidence> evidence;

// The heights at which straight feed moves show material, with what the program does there: it
// moves across at feed; it goes down from there (at feed or at rapid, the height known); a
// descent at feed from a known height ends there (the bottom of a plunge or of a ramp).
struct Level {
    double z;
    bool traversed;
    bool goes_down;
    uint32_t fed_bottoms;  // descents at feed from a known height that end here and still count
};
std::vector<Level> levels;
std::unordered_map<int64_t, uint32_t> level_index;

int64_t bucket_of(int64_t i, int64_t j) { return (i << 32) ^ (j & 0xffffffff); }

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
// swept (see inside_cut): each group asks the squares within its reach less the tool's of p, the
// latest cuts first (a rapid back down mostly goes into the cut just made).
bool inside_own_cut(const double p[3], double reach, uint32_t before = std::numeric_limits<uint32_t>::max())
{
    if (!(std::fabs(p[0]) < 1e9) || !(std::fabs(p[1]) < 1e9)) return false;
    auto any = [&](const std::vector<uint32_t>& list) {
        for (auto i = list.rbegin(); i != list.rend(); ++i)
            if (*i < before && inside_cut(cut_segments[*i], p, reach)) return true;
        return false;
    };
    for (const CutGroup& g : cut_groups) {
        const double rho = double(g.reach) - reach + OWN_CUT_TOLERANCE;
        if (rho < 0.0) continue;
        if (any(g.long_ones)) return true;
        const double d = rho + SQUARE_MARGIN;
        const int64_t i0 = square_index(p[0] - d, g.square), i1 = square_index(p[0] + d, g.square);
        const int64_t j0 = square_index(p[1] - d, g.square), j1 = square_index(p[1] + d, g.square);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) > 64) {
            if (any(g.all)) return true;  // a reach far wider than the squares: every cut
            continue;
        }
        for (int64_t i = i0; i <= i1; ++i)
            for (int64_t j = j0; j <= j1; ++j) {
                const auto it = g.squares.find(bucket_of(i, j));
                if (it != g.squares.end() && any(it->second)) return true;
            }
    }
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

// Material shows at z, by the move of the given line; crest: the line the rise to a crest began
// on (0: not a crest). At one height a move across is named before a crest.
void show_material_at(NcStockFitMoves& f, double z, int32_t line, int32_t crest = 0)
{
    if (!std::isfinite(z)) return;
    if (z > f.cut_max[2] || (z == f.cut_max[2] && f.cut_max_crest_from > 0 && crest == 0)) {
        f.cut_max_line = line;
        f.cut_max_crest_from = crest;
    }
    f.cut_max[2] = std::max(f.cut_max[2], z);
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
    levels.push_back(Level{z, false, false, 0});
    return levels.back();
}

// A straight feed move shows material at z (its end point there): kept as evidence, weighed at
// the program's end.
constexpr uint32_t NO_EVIDENCE = std::numeric_limits<uint32_t>::max();

uint32_t add_evidence(const NcFitMove& m, double z, bool across)
{
    if (!std::isfinite(z) || !(std::fabs(z) < 1e12)) return NO_EVIDENCE;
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
    e.line = m.line;
    e.across = across;
    e.fed_bottom = false;
    e.dropped = false;
    evidence.push_back(e);
    return static_cast<uint32_t>(evidence.size() - 1);
}

// A move that starts by going down from its start.
bool goes_down(const NcFitMove& m)
{
    if (m.straight) return m.end[2] < m.start[2] - EPS;
    return m.lo[2] < m.start[2] - EPS;
}

// How far p lies along the open hole's axis from its bottom (negative: deeper), and whether it
// lies on the hole's line.
bool on_open_hole_line(const double p[3], double& along)
{
    const double d[3] = {p[0] - hole.bottom[0], p[1] - hole.bottom[1], p[2] - hole.bottom[2]};
    along = d[0] * hole.axis[0] + d[1] * hole.axis[1] + d[2] * hole.axis[2];
    double side = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const double s = d[k] - along * hole.axis[k];
        side += s * s;
    }
    return std::sqrt(side) <= 1e-6;
}

bool same_direction(const double a[3], const double b[3])
{
    for (int32_t k = 0; k < 3; ++k)
        if (std::fabs(a[k] - b[k]) > 1e-9) return false;
    return true;
}

// A straight move of the same tool along the open hole's line, the axis unchanged: the hole stays
// open.
bool along_open_hole(const NcFitMove& m)
{
    double along = 0.0;
    return hole.open && m.straight && same_direction(m.axis_before, hole.axis) && same_direction(m.axis, hole.axis) &&
           std::fabs(m.reach - hole.reach) <= 1e-9 && on_open_hole_line(m.start, along) &&
           on_open_hole_line(m.end, along);
}

void drop_evidence(uint32_t i)
{
    Evidence& e = evidence[i];
    if (e.dropped) return;
    e.dropped = true;
    if (e.fed_bottom) --levels[e.level].fed_bottoms;
}

// A descent's bottom shows material (evidence i): a plunge straight down the tool axis opens a
// hole, or on the open hole's line keeps the deeper of the two bottoms as the hole's evidence.
void note_hole_bottom(const NcFitMove& m, uint32_t i)
{
    if (i == NO_EVIDENCE) return;
    const bool plunge = m.straight && same_direction(m.axis_before, m.axis) &&
                        nc_move_withdraws_along_axis(m.end, m.start, m.axis);
    if (!plunge) {
        hole.open = false;
        return;
    }
    if (along_open_hole(m)) {
        double along = 0.0;
        on_open_hole_line(m.end, along);
        if (along > 1e-9) {
            drop_evidence(i);  // shallower than the hole's bottom
            return;
        }
        drop_evidence(hole.evidence);
    }
    hole.open = true;
    hole.evidence = i;
    for (int32_t k = 0; k < 3; ++k) {
        hole.bottom[k] = m.end[k];
        hole.axis[k] = m.axis[k];
    }
    hole.reach = m.reach;
}

// The next move decides on the descent before it: its bottom shows material, or the descent
// bounds the block as a cut that shows none.
void settle_pending(NcStockFitMoves& f, const NcFitMove* next)
{
    if (!pending_valid) return;
    pending_valid = 0;
    const bool shows = next == nullptr || !goes_down(*next);
    if (!pending_move.straight) {
        if (shows) show_material_at(f, pending_low, pending_move.line);  // an arc's or a curve's: it bounds the block already
    } else if (shows) {
        const uint32_t i = add_evidence(pending_move, pending_low, false);
        if (i != NO_EVIDENCE && pending_from_known) {
            evidence[i].fed_bottom = true;
            ++levels[evidence[i].level].fed_bottoms;
        }
        note_hole_bottom(pending_move, i);
    } else {
        bound_by(f, pending_move);
    }
}

bool move_from_known = false;  // the height was known before the move noted now

void set_pending(const NcFitMove& m)
{
    pending_valid = 1;
    pending_low = m.end[2];
    pending_move = m;
    pending_from_known = move_from_known;
}

// A feed move that cuts (not a draw back along the axis) on the crest of the feed path: a move
// that ends higher than it starts opens it, a later one that ends lower (a ramp or an arc, not a
// plunge along the axis) shows material at the highest point between. An arc over its own crest
// counts as it stands (see note_material).
void note_crest(NcStockFitMoves& f, const NcFitMove& m, bool plunge)
{
    const double z0 = m.start[2], z1 = m.end[2];
    const double top = std::max(z0, z1) + (m.straight ? 0.0 : std::max(0.0, m.rise));
    if (crest_open) {
        crest_height = std::max(crest_height, top);
        if (z1 < z0 - EPS) {
            if (!plunge) show_material_at(f, crest_height, m.line, crest_from > 0 ? crest_from : m.line);
            crest_open = false;
        }
        return;
    }
    if (z1 > z0 + EPS) {
        crest_open = true;
        crest_height = top;
        crest_from = m.line;
    }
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
        show_material_at(f, std::min(z0, z1), m.line);  // an arc or a curve in the cutting plane
        return;
    }
    // Over its crest, when it comes back to its start height (a pass over a hump; a lead-in or a
    // lead-out arc changes the height).
    if (m.rise > EPS && std::fabs(z1 - z0) <= EPS) show_material_at(f, std::max(z0, z1) + m.rise, m.line, m.line);
    if (m.dip > EPS) {
        show_material_at(f, std::min(z0, z1) - m.dip, m.line);  // through its bottom, in a plane across the cutting plane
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
    return std::min(p.start[2] + t0 * dz, p.start[2] + t1 * dz) - p.below;
}

// How far a tool of the reach, with the unit axis (tip toward spindle), reaches below its tip: the
// rim of its end, reach times the sine of its tilt from upright.
double rim_below_tip(const double axis[3], double reach)
{
    const double up = std::clamp(axis[2], -1.0, 1.0);
    if (!std::isfinite(up) || !std::isfinite(reach)) return 0.0;
    return std::fabs(reach) * std::sqrt(std::max(0.0, 1.0 - up * up));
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

// What the test of a rapid under a height's feed moves lets pass, in mm: a rapid that stays
// within this of the height, or of the edge of the feed moves' sweep, does not run below them.
constexpr double UNDER_TOLERANCE = 1e-3;

// The distance in X and Y between the segments a0-a1 and b0-b1.
double segment_distance(const double a0[2], const double a1[2], const double b0[2], const double b1[2])
{
    auto point_to = [](const double p[2], const double s0[2], const double s1[2]) {
        const double d[2] = {s1[0] - s0[0], s1[1] - s0[1]};
        const double l2 = d[0] * d[0] + d[1] * d[1];
        double t = l2 > 1e-18 ? ((p[0] - s0[0]) * d[0] + (p[1] - s0[1]) * d[1]) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p[0] - s0[0] - t * d[0], p[1] - s0[1] - t * d[1]);
    };
    // Proper crossing: distance 0.
    auto cross = [](const double o[2], const double p[2], const double q[2]) {
        return (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
    };
    const double c1 = cross(a0, a1, b0), c2 = cross(a0, a1, b1), c3 = cross(b0, b1, a0), c4 = cross(b0, b1, a1);
    if (((c1 > 0.0 && c2 < 0.0) || (c1 < 0.0 && c2 > 0.0)) && ((c3 > 0.0 && c4 < 0.0) || (c3 < 0.0 && c4 > 0.0)))
        return 0.0;
    return std::min(std::min(point_to(a0, b0, b1), point_to(a1, b0, b1)),
                    std::min(point_to(b0, a0, a1), point_to(b1, a0, a1)));
}

// True when rapid p runs below the feed move of evidence e at height z: a part of its path lower
// than z by more than the tolerance passes within the two tools' reach of the feed move's path (its
// end, for a descent's bottom), outside the program's straight cuts made before the rapid. The
// descent straight down from that height is how the program leaves it, not a rapid under it.
bool runs_below(const NcRapidPath& p, const Evidence& e, double z, bool descent_leaves = true)
{
    const double zl = z - UNDER_TOLERANCE;
    const double dz = p.end[2] - p.start[2];
    double t0 = 0.0, t1 = 1.0;
    if (std::fabs(dz) < 1e-12) {
        if (!(p.start[2] < zl)) return false;
    } else {
        const double t = (zl - p.start[2]) / dz;
        if (dz < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const bool straight_down = std::fabs(p.end[0] - p.start[0]) <= EPS && std::fabs(p.end[1] - p.start[1]) <= EPS;
    if (descent_leaves && straight_down && std::fabs(p.start[2] - z) <= 1e-6) return false;
    const double reach = std::fabs(p.reach) + e.reach - UNDER_TOLERANCE;
    if (!(reach > 0.0)) return false;
    const double r0[2] = {p.start[0] + t0 * (p.end[0] - p.start[0]), p.start[1] + t0 * (p.end[1] - p.start[1])};
    const double r1[2] = {p.start[0] + t1 * (p.end[0] - p.start[0]), p.start[1] + t1 * (p.end[1] - p.start[1])};
    const double* ea = e.across ? e.a : e.b;
    if (!(segment_distance(r0, r1, ea, e.b) < reach)) return false;
    // Along the part below the height, at a tenth of the tool's reach (at most 256 steps): a point
    // near the feed move's path and outside the earlier cuts.
    double len = 0.0;
    for (int32_t k = 0; k < 3; ++k) len += (p.end[k] - p.start[k]) * (p.end[k] - p.start[k]);
    len = std::sqrt(len) * (t1 - t0);
    const double step = std::max(0.01, std::fabs(p.reach) / 10.0);
    const int32_t n = static_cast<int32_t>(std::min(256.0, std::ceil(len / step)));
    for (int32_t i = 0; i <= n; ++i) {
        const double t = t0 + (n > 0 ? double(i) / n : 0.0) * (t1 - t0);
        double q[3];
        for (int32_t k = 0; k < 3; ++k) q[k] = p.start[k] + t * (p.end[k] - p.start[k]);
        const double qq[2] = {q[0], q[1]};
        if (!(segment_distance(qq, qq, ea, e.b) < reach)) continue;
        if (!inside_own_cut(q, std::fabs(p.reach), p.cuts_before)) return true;
    }
    return false;
}

// The line of a rapid of the program that runs below one of the feed moves (evidence indices)
// at height z, or 0. The moves are listed under squares of their paths, so that each rapid asks
// only the squares its own path passes near. With mark set, z is NaN: every move is taken at its
// own height, the descent straight down from a move is no exception, and every rapid that runs
// below one is marked under_feed (the result is then 0).
int32_t rapid_under(const std::vector<const NcRapidPath*>& by_height, const std::vector<uint32_t>& moves, double z,
                    std::vector<NcRapidPath>* mark = nullptr)
{
    if (mark != nullptr) {
        z = -INF;
        for (uint32_t i : moves) z = std::max(z, evidence[i].z);
    }
    // The rapids that reach below the height: a prefix of the list, lowest first.
    const auto end = std::partition_point(by_height.begin(), by_height.end(), [z](const NcRapidPath* p) {
        return std::min(p->start[2], p->end[2]) < z - UNDER_TOLERANCE;
    });
    const std::vector<const NcRapidPath*> low(by_height.begin(), end);
    if (low.empty()) return 0;
    double widest = 0.0;
    for (uint32_t i : moves) widest = std::max(widest, evidence[i].reach);
    const double q = std::max(1.0, widest);
    std::unordered_map<int64_t, std::vector<uint32_t>> squares;
    std::vector<uint32_t> long_ones;
    // Calls visit(x, y) for the squares within w of the path a-b, column by column (its part in a
    // column, widened, spans a run of squares across it); false, visiting none, when they would be
    // more than limit columns and rows.
    auto walk = [q](const double a[2], const double b[2], double w, double limit, auto&& visit) {
        if (!(std::fabs(a[0]) + std::fabs(b[0]) + std::fabs(a[1]) + std::fabs(b[1]) < 1e12)) return false;
        const int64_t i0 = square_index(std::min(a[0], b[0]) - w, q), i1 = square_index(std::max(a[0], b[0]) + w, q);
        const int64_t j0 = square_index(std::min(a[1], b[1]) - w, q), j1 = square_index(std::max(a[1], b[1]) + w, q);
        if (double(i1 - i0 + 1) + double(j1 - j0 + 1) > limit) return false;
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        for (int64_t x = i0; x <= i1; ++x) {
            double t0 = 0.0, t1 = 1.0;
            if (std::fabs(dx) > 1e-12) {
                double ta = (double(x) * q - w - a[0]) / dx, tb = (double(x + 1) * q + w - a[0]) / dx;
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
                if (t0 > t1) continue;
            }
            const double ya = a[1] + t0 * dy, yb = a[1] + t1 * dy;
            const int64_t ja = square_index(std::min(ya, yb) - w, q), jb = square_index(std::max(ya, yb) + w, q);
            for (int64_t y = ja; y <= jb; ++y) visit(x, y);
        }
        return true;
    };
    for (uint32_t i = 0; i < moves.size(); ++i) {
        const Evidence& e = evidence[moves[i]];
        const double* a = e.across ? e.a : e.b;
        if (!walk(a, e.b, SQUARE_MARGIN, double(LONG_PATH_SQUARES),
                  [&](int64_t x, int64_t y) { squares[bucket_of(x, y)].push_back(i); }))
            long_ones.push_back(i);
    }
    // Squares and the list of long ones hold positions in moves.
    std::vector<uint32_t> seen(moves.size(), std::numeric_limits<uint32_t>::max());
    for (uint32_t r = 0; r < low.size(); ++r) {
        const NcRapidPath& p = *low[r];
        auto test = [&](uint32_t i) {
            if (seen[i] == r) return false;
            seen[i] = r;
            const Evidence& e = evidence[moves[i]];
            return mark != nullptr ? runs_below(p, e, e.z, false) : runs_below(p, e, z);
        };
        bool met = false;
        for (uint32_t i : long_ones)
            if (!met && test(i)) met = true;
        // The squares near the rapid's path; for a path longer than the squares there are, every
        // square.
        const double w = std::fabs(p.reach) + widest + SQUARE_MARGIN;
        const double a[2] = {p.start[0], p.start[1]}, b[2] = {p.end[0], p.end[1]};
        auto visit = [&](int64_t x, int64_t y) {
            if (met) return;
            const auto it = squares.find(bucket_of(x, y));
            if (it == squares.end()) return;
            for (uint32_t i : it->second)
                if (test(i)) {
                    met = true;
                    return;
                }
        };
        if (!met && !walk(a, b, w, std::max(double(LONG_PATH_SQUARES), double(squares.size())), visit)) {
            for (const auto& entry : squares)
                for (uint32_t i : entry.second)
                    if (!met && test(i)) met = true;
        }
        if (met && mark == nullptr) return p.line;
        if (met) (*mark)[static_cast<size_t>(&p - mark->data())].under_feed = true;
    }
    return 0;
}

// The program lines of the evidence indices, in order without repeats: the first few into lines,
// how many in all into count.
void keep_lines(const std::vector<uint32_t>& moves, std::vector<int32_t>& lines, int32_t& count)
{
    std::vector<int32_t> all;
    all.reserve(moves.size());
    for (uint32_t i : moves)
        if (evidence[i].line > 0) all.push_back(evidence[i].line);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    count = static_cast<int32_t>(all.size());
    lines.assign(all.begin(), all.begin() + std::min<size_t>(all.size(), 3));
}

// Weighs the straight feed moves' evidence of material, from the highest height down, and bounds
// the block by what holds. A height is no evidence when the program only moves across at it and
// goes down from it, at feed or at rapid, and no descent at feed ends there, however the program
// came to it (a clearance plane or a retract height that the program moves across at feed, a
// positioning move at feed at the home height): the highest of those above the highest cut is
// kept for the run's notes. But a height under whose feed moves a rapid of the program runs (not
// the descent straight down from it, nor a rapid inside the program's earlier cuts) holds: a rapid
// that passes below a feed move is no evidence against it; where its tool would remove the
// material the feed move stands in, the rapid is the fault. The first height that holds is the
// highest cut; the moves below it count as they stand.
void resolve_evidence(NcStockFitMoves& f)
{
    if (evidence.empty()) return;
    std::vector<uint32_t> order(levels.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) { return levels[a].z > levels[b].z; });
    std::vector<uint32_t> rank(levels.size());
    for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
    std::vector<std::vector<uint32_t>> at_level(levels.size());
    for (uint32_t i = 0; i < evidence.size(); ++i)
        if (!evidence[i].dropped) at_level[evidence[i].level].push_back(i);
    std::vector<const NcRapidPath*> by_height;
    by_height.reserve(f.rapids.size());
    for (const NcRapidPath& p : f.rapids) by_height.push_back(&p);
    std::sort(by_height.begin(), by_height.end(), [](const NcRapidPath* a, const NcRapidPath* b) {
        return std::min(a->start[2], a->end[2]) < std::min(b->start[2], b->end[2]);
    });
    uint32_t highest = static_cast<uint32_t>(levels.size());  // rank of the highest cut
    for (uint32_t r = 0; r < order.size() && highest == levels.size(); ++r) {
        const Level& level = levels[order[r]];
        const std::vector<uint32_t>& moves = at_level[order[r]];
        if (moves.empty()) continue;
        if (level.traversed && level.goes_down && level.fed_bottoms == 0) {
            const Evidence& e = evidence[moves.front()];
            const int32_t under = rapid_under(by_height, moves, e.z);
            if (under == 0) {
                if (!std::isfinite(f.air_height)) {
                    f.air_height = e.z;
                    f.air_zero = e.zero;
                    keep_lines(moves, f.air_lines, f.air_line_count);
                }
                continue;
            }
            f.held_height = e.z;
            f.held_zero = e.zero;
            f.held_rapid_line = under;
            keep_lines(moves, f.held_lines, f.held_line_count);
        }
        highest = r;
    }
    for (uint32_t i = 0; i < evidence.size(); ++i) {
        const Evidence& e = evidence[i];
        if (e.dropped || rank[e.level] < highest) continue;
        f.cut_max[0] = std::max(f.cut_max[0], e.b[0]);
        f.cut_max[1] = std::max(f.cut_max[1], e.b[1]);
        f.cut_min[0] = std::min(f.cut_min[0], e.b[0]);
        f.cut_min[1] = std::min(f.cut_min[1], e.b[1]);
        f.cut_min[2] = std::min(f.cut_min[2], e.z);
        show_material_at(f, e.z, e.line);
        if (std::isfinite(e.zero)) f.cut_zero_max = std::max(f.cut_zero_max, e.zero);
    }
    // The rapids that run below a feed move that shows material lower no top (see
    // nc_lowest_rapid_over).
    std::vector<uint32_t> holding;
    for (uint32_t i = 0; i < evidence.size(); ++i)
        if (!evidence[i].dropped && rank[evidence[i].level] >= highest) holding.push_back(i);
    if (!holding.empty()) rapid_under(by_height, holding, NAN, &f.rapids);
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
    evidence.clear();
    evidence.shrink_to_fit();
    levels.clear();
    levels.shrink_to_fit();
    level_index.clear();
    level_index.rehash(0);
    pending_valid = 0;
    pending_low = 0.0;
    pending_move = NcFitMove{};
    pending_from_known = false;
    crest_open = false;
    crest_height = 0.0;
    hole = OpenHole{};
    crest_from = 0;
    f.air_height = -std::numeric_limits<double>::infinity();
    f.air_zero = -std::numeric_limits<double>::infinity();
    f.air_lines.clear();
    f.air_line_count = 0;
    f.cut_max_line = 0;
    f.cut_max_crest_from = 0;
    f.held_height = -std::numeric_limits<double>::infinity();
    f.held_zero = -std::numeric_limits<double>::infinity();
    f.held_lines.clear();
    f.held_line_count = 0;
    f.held_rapid_line = 0;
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
    if (!along_open_hole(m)) hole.open = false;
    // What the program does at the heights it cuts at: a move down from a known height leaves its
    // start going down.
    if (known && m.end[2] < m.start[2] - EPS) level_at(m.start[2]).goes_down = true;
    move_from_known = known;
    const bool height_changes = std::fabs(m.end[2] - m.start[2]) > EPS;
    const bool height_set = height_changes || m.height_programmed;
    if (m.cut || height_set) f.height_known = 1;
    // Before the height is known the start is not where the run starts: a feed move is still
    // judged by it (its end is what counts), a rapid one is not.
    const bool withdraws = m.straight && same_direction(m.axis_before, m.axis) &&
                           nc_move_withdraws_along_axis(m.start, m.end, m.axis) && (m.cut || known);
    if (m.cut && !withdraws) note_crest(f, m, plunges(m));
    else crest_open = false;
    if (m.cut) {
        if (!withdraws) {
            note_material(f, m);
            if (m.straight && upright(m) && std::isfinite(m.reach)) keep_cut(m);
        }
        note_plunge(f, m);
        return;
    }
    if (withdraws || (!known && !height_set) || (known && into_hole(f, m))) return;
    NcRapidPath p{};
    p.reach = m.reach;
    p.line = m.line;
    p.cuts_before = static_cast<uint32_t>(cut_segments.size());
    p.below = std::max(rim_below_tip(m.axis_before, m.reach), rim_below_tip(m.axis, m.reach));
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

double nc_lowest_rapid_over(const double area_min[2], const double area_max[2], int32_t* line)
{
    double lowest = INF;
    int32_t at = 0;
    for (const NcRapidPath& p : nc_stock_fit_moves.rapids) {
        if (p.under_feed) continue;
        const double z = lowest_over(p, area_min, area_max);
        if (z < lowest) {
            lowest = z;
            at = p.line;
        }
    }
    if (line != nullptr) *line = at;
    return lowest;
}
