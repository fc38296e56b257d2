#include "workmodel/work_cut_trace.h"

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_cut_trace_shape.h"
#include "workmodel/work_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace {

// The most a step's axis may turn (radians) and still sweep the space between its two axes; a
// step that turns more stands alone.
constexpr double kTurnMost = 0.1;
// The side (mm) of the squares of the work's plan that the index files the sweeps under.
constexpr double kIndexCell = 4.0;
// The places of the cuts a work came with: a box of this many parts along each axis of the work.
constexpr int32_t kPlaceParts = 32;

struct Sweep {
    // The box of the space may_hold lets a point lie in (set_box; a step whose axis turns: all).
    double box_lo[3];
    double box_hi[3];
    double from[3];
    double tip[3];
    double axis[3];
    double radius;     // the reach about the axis (its filing and a first test)
    double floor;      // the lowest height above the tip any piece reaches
    double slack;      // how far outside the reach's cylinder a point may lie (an arc's chord: its bulge too)
    // An arc's chord: how far the arc between its ends lies off it at its middle (the chord's
    // sagitta), the radius the arc turns on, and the unit direction the arc lies off the chord in.
    double bulge;
    double bend;
    double bulge_dir[3];
    uint32_t shape;    // the tool's shape (shapes)
    bool arc;
    bool keep;  // a step along it cut, or it starts where a step cut
    // A step whose axis turns: the axis at its start (axis: at its end; the same when it keeps
    // its axis). The axis turns steadily between the two (the unit vector of the line between
    // them) while the tip goes from `from` to `tip`.
    double axis_from[3];
    bool turning;
    // A step along its move's own circle: the tip turns by `angle` (radians) about the unit
    // `normal` through `centre` from `from` to `tip`, its distance from the centre's line and its
    // height along the normal going steadily from those of `from` to those of `tip`.
    bool circle;
    double centre[3];
    double normal[3];
    double angle;
    // How far a circle step's tip at t of its way lies at most from the chord's point at t (a
    // bound; an arc's chord: its bulge).
    double way_off;
};

std::vector<Sweep> sweeps;
// The shapes of the tools that swept (few: one per tool and setting the work saw).
std::vector<TraceShape> shapes;
// Whether each shape widens all the way up (shape_widens), and how far up its axis it is open (the
// lowest top of its parts that reach a million millimetres up; 0: none does).
std::vector<bool> shape_widening;
std::vector<double> shape_open;
std::unordered_map<int64_t, std::vector<uint32_t>> index_cells;
int64_t filings = 0;  // the entries of index_cells' lists
// Whether the newest sweep is filed under no square: its outline lies nowhere in the work, so no
// look-up ever meets it. Of a run of such sweeps only the newest is kept (record_sweep).
bool newest_unfiled = false;

// The last feed step, and whether the newest sweep is still open to it (the run of steps goes on).
double last_tip[3] = {0, 0, 0};
double before_tip[3] = {0, 0, 0};  // the tip before it on the same arc
bool last_valid = false;
bool before_valid = false;
bool last_cut = false;
bool open_sweep = false;
// The move of the last feed step (arcs fit circles through three steps of one move only).
uint64_t last_move = 0;
// The cells the open sweep is filed under (a box of the index).
int64_t open_cells[4] = {0, -1, 0, -1};

// Where the sweep of a step lies wholly outside the work's box (grown by the tool), nothing a
// look-up meets and nothing the cut took lies in it: such steps are not recorded, and a run of
// them costs no more than one (a helix of huge pitch about a tiny circle, a move far outside the
// machine's reach, each a million steps far longer than the pitch). The last of a run is held, so
// that a step back into the work still sweeps from it.
struct HeldStep {
    double tip[3];
    double axis[3];
    double radius;
    double floor;
    bool cut;
    bool arc;
    bool has_path;
    TracePath path;
};
HeldStep held{};
bool held_valid = false;
// Steps were left out before the held one: it does not follow the last one recorded.
bool held_after_gap = false;
// The step before (recorded or not), where the next one's sweep starts.
double prev_tip[3] = {0, 0, 0};
double prev_axis[3] = {0, 0, 1};
bool prev_valid = false;

void forget_held()
{
    held_valid = false;
    held_after_gap = false;
}

thread_local int64_t last_hit = -1;
// The sweep that held the last arc (work_cut_trace_holds_arc).
thread_local int64_t last_arc_hit = -1;

// The bound work: its generation, origin, pitch and node counts (its box: only points in it are
// looked up, so a sweep is filed only where its outline lies in it).
uint64_t bound_generation = 0;
double bound_work[7] = {0, 0, 0, 0, 0, 0, 0};
double bound_tolerance = 0.0;
// Sweeps recorded when each undo level was taken.
std::vector<int64_t> level_marks;

// The places of the cuts the work came with (empty: none).
std::vector<uint8_t> places;

int64_t cell_key(int64_t ix, int64_t iy)
{
    return (ix + (int64_t{1} << 30)) * (int64_t{1} << 31) + (iy + (int64_t{1} << 30));
}

int64_t cell_of(double x)
{
    const double c = std::floor(x / kIndexCell);
    return static_cast<int64_t>(std::fmax(-1e9, std::fmin(1e9, c)));
}

// Sets up s (from, tip, centre, normal, angle, bulge and slack) as a step from a to b along the
// move's circle, when a turned by the step's angle about the circle's normal lands on b (to within
// a micrometre; the step's radius and height may change steadily, as on a spiral or a helix).
bool circle_step(const TracePath& path, const double a[3], const double b[3], Sweep& s)
{
    const double* n = path.normal;
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const double angle = path.step_angle;
    if (!(std::fabs(nl - 1.0) < 1e-6) || !std::isfinite(angle) || !(std::fabs(angle) > 1e-12) ||
        !(std::fabs(angle) <= 2.0 * std::numbers::pi + 1e-9))
        return false;
    double a0[3];
    double a1[3];
    for (int k = 0; k < 3; ++k) {
        a0[k] = a[k] - path.centre[k];
        a1[k] = b[k] - path.centre[k];
    }
    const double h0 = a0[0] * n[0] + a0[1] * n[1] + a0[2] * n[2];
    const double h1 = a1[0] * n[0] + a1[1] * n[1] + a1[2] * n[2];
    double e1[3];
    double p1[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = a0[k] - h0 * n[k];
        p1[k] = a1[k] - h1 * n[k];
    }
    const double r0 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double r1 = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
    if (!(r0 > 1e-9) || !(r1 > 1e-9) || !std::isfinite(r0) || !std::isfinite(r1)) return false;
    for (double& c : e1) c /= r0;
    const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
    const double c = std::cos(angle);
    const double sn = std::sin(angle);
    double miss = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = r1 * (c * e1[k] + sn * e2[k]) - p1[k];
        miss += d * d;
    }
    if (!(std::sqrt(miss) <= 1e-6 + 1e-12 * std::fmax(r0, r1))) return false;
    std::memcpy(s.from, a, sizeof s.from);
    std::memcpy(s.tip, b, sizeof s.tip);
    std::memcpy(s.centre, path.centre, sizeof s.centre);
    for (int k = 0; k < 3; ++k) s.normal[k] = n[k] / nl;
    s.angle = angle;
    s.circle = true;
    // How far the circle's way lies off the chord between its ends.
    const double big = std::fmax(r0, r1);
    const double off = std::fabs(angle) <= std::numbers::pi ? big * (1.0 - std::cos(0.5 * angle)) : 2.0 * big;
    s.bulge = 0.0;
    s.bend = 0.0;
    s.slack = kTraceSlack + off + std::fabs(r1 - r0);
    // The tip's way less the chord's, both at t: nothing at its ends (but the micrometre the
    // circle may miss the step by), and its second derivative no more than 2 |r1 - r0| |angle| +
    // big angle^2, so no more than an eighth of that between them.
    s.way_off = 0.125 * (2.0 * std::fabs(r1 - r0) * std::fabs(angle) + big * angle * angle) + 2e-6 +
                1e-12 * big;
    return true;
}

// Where a circle sweep's tip lies at t of its way, and how fast it moves (per unit of t).
void circle_at(const Sweep& s, double t, double out[3])
{
    const double* n = s.normal;
    double a0[3];
    double a1[3];
    for (int k = 0; k < 3; ++k) {
        a0[k] = s.from[k] - s.centre[k];
        a1[k] = s.tip[k] - s.centre[k];
    }
    const double h0 = a0[0] * n[0] + a0[1] * n[1] + a0[2] * n[2];
    const double h1 = a1[0] * n[0] + a1[1] * n[1] + a1[2] * n[2];
    double e1[3];
    double p1[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = a0[k] - h0 * n[k];
        p1[k] = a1[k] - h1 * n[k];
    }
    const double r0 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double r1 = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
    if (r0 > 0.0)
        for (double& c : e1) c /= r0;
    const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
    const double r = r0 + t * (r1 - r0);
    const double h = h0 + t * (h1 - h0);
    const double c = std::cos(t * s.angle);
    const double sn = std::sin(t * s.angle);
    for (int k = 0; k < 3; ++k) out[k] = s.centre[k] + h * n[k] + r * (c * e1[k] + sn * e2[k]);
}

double circle_speed(const Sweep& s)
{
    double d[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = s.from[k] - s.centre[k];
        f[k] = s.tip[k] - s.centre[k];
    }
    const double* n = s.normal;
    const double h0 = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    const double h1 = f[0] * n[0] + f[1] * n[1] + f[2] * n[2];
    const double r0 = std::sqrt(std::fmax(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - h0 * h0));
    const double r1 = std::sqrt(std::fmax(0.0, f[0] * f[0] + f[1] * f[1] + f[2] * f[2] - h1 * h1));
    return std::fabs(s.angle) * std::fmax(r0, r1) + std::fabs(r1 - r0) + std::fabs(h1 - h0);
}

// The t (0..1) of a circle sweep whose tip lies nearest p's place about the circle.
double circle_nearest(const Sweep& s, const double p[3])
{
    const double* n = s.normal;
    double a0[3];
    double q[3];
    for (int k = 0; k < 3; ++k) {
        a0[k] = s.from[k] - s.centre[k];
        q[k] = p[k] - s.centre[k];
    }
    const double h0 = a0[0] * n[0] + a0[1] * n[1] + a0[2] * n[2];
    const double hq = q[0] * n[0] + q[1] * n[1] + q[2] * n[2];
    double e1[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = a0[k] - h0 * n[k];
        q[k] -= hq * n[k];
    }
    const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
    double phi = std::atan2(q[0] * e2[0] + q[1] * e2[1] + q[2] * e2[2], q[0] * e1[0] + q[1] * e1[1] + q[2] * e1[2]);
    // phi in the step's own sense, from 0 to a full turn.
    if (s.angle < 0.0) phi = -phi;
    if (phi < 0.0) phi += 2.0 * std::numbers::pi;
    const double span = std::fabs(s.angle);
    if (phi <= span) return phi / span;
    // Past the step's end: the nearer end.
    return phi - span < 2.0 * std::numbers::pi - phi ? 1.0 : 0.0;
}

// The squares (a box of cells x0..x1, y0..y1) of the plan that a sweep's outline covers inside
// the work while its tip goes from a to b: the path widened by the reach about the axis, and
// along the axis only as high as the outline can still lie in the work's box (the outline is
// open upward: a tilted tool's reaches across the plan as far as the work is high above the tip,
// not farther). False when the outline lies nowhere in the work.
bool plan_box(const Sweep& s, const double a[3], const double b[3], int64_t box[4], double* top = nullptr)
{
    const double reach = s.radius + s.slack;
    double h_lo = s.floor - s.slack;
    double h_hi = HUGE_VAL;
    double lo[3];
    double hi[3];
    // The parts of the axis along each axis of the work: those of its two ends, and (a turning
    // axis: the unit vector of the line between them) as much as 1 - |middle| past them.
    double a_lo[3];
    double a_hi[3];
    double over = 0.0;
    if (s.turning) {
        double m2 = 0.0;
        for (int k = 0; k < 3; ++k) m2 += 0.25 * (s.axis[k] + s.axis_from[k]) * (s.axis[k] + s.axis_from[k]);
        over = 1.0 - std::sqrt(m2);
    }
    for (int k = 0; k < 3; ++k) {
        a_lo[k] = std::fmin(s.axis[k], s.axis_from[k]) - over;
        a_hi[k] = std::fmax(s.axis[k], s.axis_from[k]) + over;
    }
    // h times a part of the axis (nothing for no part, however high).
    auto times = [](double h, double part) { return part == 0.0 ? 0.0 : h * part; };
    for (int k = 0; k < 3; ++k) {
        // The work's box (its outermost lines, a pitch beyond them as well).
        const double margin = bound_work[3] + kTraceSlack;
        const double first = bound_work[k] - margin;
        const double last = bound_work[k] + (bound_work[4 + k] - 1.0) * bound_work[3] + margin;
        lo[k] = std::fmin(a[k], b[k]);
        hi[k] = std::fmax(a[k], b[k]);
        // A point of the outline at height h lies h a_k off the path along axis k, and at most
        // reach sqrt(1 - a_k^2) beside that.
        const double least = a_lo[k] > 0.0 ? a_lo[k] : a_hi[k] < 0.0 ? -a_hi[k] : 0.0;
        const double side = reach * std::sqrt(std::fmax(0.0, 1.0 - least * least));
        if (a_lo[k] > 1e-9 || a_hi[k] < -1e-9) {
            const double n0 = first - side - hi[k];
            const double n1 = last + side - lo[k];
            const double e[4] = {n0 / a_lo[k], n0 / a_hi[k], n1 / a_lo[k], n1 / a_hi[k]};
            h_lo = std::fmax(h_lo, std::fmin(std::fmin(e[0], e[1]), std::fmin(e[2], e[3])));
            h_hi = std::fmin(h_hi, std::fmax(std::fmax(e[0], e[1]), std::fmax(e[2], e[3])));
        } else if (lo[k] > last + side || hi[k] < first - side) {
            return false;
        }
    }
    if (!(h_lo <= h_hi)) return false;
    if (top != nullptr) *top = h_hi;
    double x[2];
    double y[2];
    for (int k = 0; k < 2; ++k) {
        const double e[4] = {times(h_lo, a_lo[k]), times(h_lo, a_hi[k]), times(h_hi, a_lo[k]), times(h_hi, a_hi[k])};
        const double margin = bound_work[3] + kTraceSlack;
        const double first = bound_work[k] - margin;
        const double last = bound_work[k] + (bound_work[4 + k] - 1.0) * bound_work[3] + margin;
        double from = lo[k] + std::fmin(std::fmin(e[0], e[1]), std::fmin(e[2], e[3])) - reach;
        double to = hi[k] + std::fmax(std::fmax(e[0], e[1]), std::fmax(e[2], e[3])) + reach;
        // Only points in the work are looked up.
        from = std::fmax(from, first);
        to = std::fmin(to, last);
        if (!(from <= to)) return false;
        (k == 0 ? x : y)[0] = from;
        (k == 0 ? x : y)[1] = to;
    }
    box[0] = cell_of(x[0]);
    box[1] = cell_of(x[1]);
    box[2] = cell_of(y[0]);
    box[3] = cell_of(y[1]);
    return true;
}

// Files sweep id under the cells of its outline's plan while the tip goes from a to b, skipping
// the box `done` (filed last); `done` becomes the box it filed.
void file_segment(uint32_t id, const double a[3], const double b[3], int64_t done[4])
{
    int64_t box[4];
    if (!plan_box(sweeps[id], a, b, box)) return;
    for (int64_t ix = box[0]; ix <= box[1]; ++ix)
        for (int64_t iy = box[2]; iy <= box[3]; ++iy) {
            if (ix >= done[0] && ix <= done[1] && iy >= done[2] && iy <= done[3]) continue;
            std::vector<uint32_t>& list = index_cells[cell_key(ix, iy)];
            if (list.empty() || list.back() != id) {
                list.push_back(id);
                ++filings;
            }
        }
    std::memcpy(done, box, sizeof box);
}

// Files a sweep's whole path in pieces no longer than a cell.
void file_sweep(uint32_t id, int64_t done[4])
{
    const Sweep& s = sweeps[id];
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (s.tip[k] - s.from[k]) * (s.tip[k] - s.from[k]);
    const double len = std::sqrt(d2);
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(std::fmin(len / kIndexCell, 1e6))));
    double a[3];
    std::memcpy(a, s.from, sizeof a);
    for (int64_t k = 1; k <= n; ++k) {
        double b[3];
        const double t = static_cast<double>(k) / static_cast<double>(n);
        for (int c = 0; c < 3; ++c) b[c] = s.from[c] + (s.tip[c] - s.from[c]) * t;
        file_segment(id, a, b, done);
        std::memcpy(a, b, sizeof a);
    }
}

bool shape_keeps_widening(uint32_t shape);
void set_box(Sweep& s);
bool same_outline(const Sweep& a, const double axis[3], double radius, double floor, uint32_t shape);
void drop_newest();

bool stands_at_a_point(const Sweep& s)
{
    return !s.arc && !s.circle && !s.turning && std::memcmp(s.from, s.tip, sizeof s.from) == 0;
}

// Whether sweep s holds all of the newest one within the work: both stand at a point (steps far
// longer than the pitch, as those of a move a million pitches long), with one outline on one axis,
// the newest's tip up that axis from s's, and a tool that widens all the way up; and no undo level
// was taken since the newest was recorded.
bool holds_the_newest(const Sweep& s)
{
    if (sweeps.empty()) return false;
    const Sweep& b = sweeps.back();
    if (!stands_at_a_point(b) || !stands_at_a_point(s) || !b.keep || !s.keep) return false;
    if (!same_outline(b, s.axis, s.radius, s.floor, s.shape) || b.slack != s.slack || b.bulge != s.bulge ||
        !shape_keeps_widening(s.shape))
        return false;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = b.tip[k] - s.tip[k];
    const double along = d[0] * s.axis[0] + d[1] * s.axis[1] + d[2] * s.axis[2];
    const double cx = d[1] * s.axis[2] - d[2] * s.axis[1];
    const double cy = d[2] * s.axis[0] - d[0] * s.axis[2];
    const double cz = d[0] * s.axis[1] - d[1] * s.axis[0];
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(along >= 0.0) || !(std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-9 * length)) return false;
    // Of the newest's column, s's leaves out the part from s's top to the newest's top (the heights
    // open to open + along above s's tip): it must lie wholly above or below the work's box (a
    // pitch beyond its outermost lines).
    double low = 0.0;
    double high = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double margin = bound_work[3] + kTraceSlack;
        const double first = (bound_work[k] - margin - s.tip[k]) * s.axis[k];
        const double last = (bound_work[k] + (bound_work[4 + k] - 1.0) * bound_work[3] + margin - s.tip[k]) * s.axis[k];
        low += std::fmin(first, last);
        high += std::fmax(first, last);
    }
    const double open = shape_open[s.shape];
    if (!(high <= open || low > open + along)) return false;
    for (const int64_t mark : level_marks)
        if (mark >= static_cast<int64_t>(sweeps.size())) return false;
    return true;
}

// Adds sweep s to the record and files it under the squares its outline crosses (done: the box
// filed last). A sweep filed nowhere, after another filed nowhere, takes that one's place: the steps
// of a move far outside the work (a million of them, each far longer than the pitch) add nothing
// that a look-up could meet, and the record stays the size of what lies in the work. So does a
// sweep that holds all of the one before it (the steps of a plunge far below the work).
void record_sweep(const Sweep& s, int64_t done[4])
{
    if (holds_the_newest(s)) drop_newest();
    const int64_t before = filings;
    sweeps.push_back(s);
    set_box(sweeps.back());
    file_sweep(static_cast<uint32_t>(sweeps.size() - 1), done);
    const bool unfiled = filings == before;
    if (unfiled && newest_unfiled && sweeps.size() >= 2) {
        sweeps[sweeps.size() - 2] = sweeps.back();
        sweeps.pop_back();
    }
    newest_unfiled = unfiled;
}

// Removes the newest sweep from the record and the index.
void drop_newest()
{
    if (sweeps.empty()) return;
    const uint32_t id = static_cast<uint32_t>(sweeps.size() - 1);
    // The cells it was filed under lie in the box of its whole path, which holds the boxes of its
    // pieces (a filed cell's list ends with it); none when its outline lies nowhere in the work.
    int64_t box[4] = {0, -1, 0, -1};
    plan_box(sweeps[id], sweeps[id].from, sweeps[id].tip, box);
    for (int64_t ix = box[0]; ix <= box[1]; ++ix)
        for (int64_t iy = box[2]; iy <= box[3]; ++iy) {
            auto it = index_cells.find(cell_key(ix, iy));
            if (it == index_cells.end()) continue;
            if (!it->second.empty() && it->second.back() == id) {
                it->second.pop_back();
                --filings;
            }
            if (it->second.empty()) index_cells.erase(it);
        }
    sweeps.pop_back();
    newest_unfiled = false;  // the one before it may be filed: it is kept whole
}

void close_open()
{
    if (open_sweep && !sweeps.empty() && !sweeps.back().keep) drop_newest();
    open_sweep = false;
}

void truncate_to(int64_t n)
{
    close_open();
    if (n < 0) n = 0;
    while (static_cast<int64_t>(sweeps.size()) > n) drop_newest();
}

bool same_shape(const TraceShape& a, const TraceShape& b)
{
    if (a.count != b.count || a.exact != b.exact) return false;
    for (int32_t k = 0; k < a.count; ++k) {
        const TraceShapePart& p = a.part[k];
        const TraceShapePart& q = b.part[k];
        if (p.round != q.round || p.lo != q.lo || p.hi != q.hi || p.r0 != q.r0 || p.slope != q.slope ||
            p.centre != q.centre || p.ring != q.ring || p.disc != q.disc)
            return false;
    }
    return true;
}

// Whether no part of a shape narrows upward: the widest it is at each height does not fall going
// up (a lollipop's ball on its narrower neck, a T-slot cutter's disc under its shank do); looked at
// where parts begin and end and at fine steps between. Worked out once per shape, as it is recorded.
bool shape_widens(const TraceShape& shape)
{
    double bottom = HUGE_VAL;
    for (int32_t k = 0; k < shape.count; ++k) bottom = std::fmin(bottom, shape.part[k].lo);
    auto width = [&](double h) {
        double r = -1.0;
        for (int32_t k = 0; k < shape.count; ++k) {
            const TraceShapePart& p = shape.part[k];
            if (h < p.lo || h > p.hi) continue;
            r = std::fmax(r, trace_part_radius(p, h));
        }
        return r;
    };
    double finite_top = bottom;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        finite_top = std::fmax(finite_top, p.hi < 1e6 ? p.hi : p.lo);
        if (p.round) finite_top = std::fmax(finite_top, p.centre + p.disc);
    }
    finite_top += 1.0;
    constexpr int kSteps = 400;
    double before = width(bottom);
    for (int j = 1; j <= kSteps; ++j) {
        const double h = bottom + (finite_top - bottom) * j / kSteps;
        const double r = width(h);
        if (r < before - 1e-9) return false;
        before = std::fmax(before, r);
    }
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        for (const double h : {p.lo, p.hi, p.centre}) {
            if (!(h < 1e6)) continue;
            if (width(h + 1e-7) < width(h - 1e-7) - 1e-9 && width(h - 1e-7) >= 0.0) return false;
        }
    }
    return true;
}

// The shape of the current tool, as an index into shapes (the last one when it is the same).
uint32_t shape_of_step(double radius, double floor)
{
    const TraceShape now = trace_shape_of_tool(radius, floor);
    if (!shapes.empty() && same_shape(shapes.back(), now)) return static_cast<uint32_t>(shapes.size() - 1);
    for (size_t k = 0; k < shapes.size(); ++k)
        if (same_shape(shapes[k], now)) return static_cast<uint32_t>(k);
    shapes.push_back(now);
    shape_widening.push_back(shape_widens(now));
    double open = HUGE_VAL;
    for (int32_t k = 0; k < now.count; ++k)
        if (now.part[k].hi >= 1e6) open = std::fmin(open, now.part[k].hi);
    shape_open.push_back(std::isfinite(open) ? open : 0.0);
    return static_cast<uint32_t>(shapes.size() - 1);
}

bool shape_keeps_widening(uint32_t shape)
{
    return shape < shape_widening.size() && shape_widening[shape] && shape < shape_open.size();
}

bool same_outline(const Sweep& a, const double axis[3], double radius, double floor, uint32_t shape)
{
    return a.shape == shape && a.radius == radius && a.floor == floor && std::fabs(a.axis[0] - axis[0]) <= 1e-12 &&
           std::fabs(a.axis[1] - axis[1]) <= 1e-12 && std::fabs(a.axis[2] - axis[2]) <= 1e-12;
}

// p and the sweep's way from its start (w, d), how far each runs along the axis a (w_ax, d_ax) and
// what is left of each across it (wp, dp).
void split_along_axis(const Sweep& s, const double p[3], const double a[3], double w[3], double d[3], double& w_ax,
                      double& d_ax, double wp[3], double dp[3])
{
    for (int k = 0; k < 3; ++k) {
        w[k] = p[k] - s.from[k];
        d[k] = s.tip[k] - s.from[k];
    }
    w_ax = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
    d_ax = d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    for (int k = 0; k < 3; ++k) {
        wp[k] = w[k] - a[k] * w_ax;
        dp[k] = d[k] - a[k] * d_ax;
    }
}

// Whether margin(t) reaches 0 somewhere in [a, b], given its values ga and gb (both below 0) at the
// ends and that it changes by at most lip |dt|: an interval whose end margins have ga + gb +
// lip |interval| < 0 holds no such t, so intervals are halved until one t does, or none is left (to
// within a micrometre of the margin).
template <class Margin>
bool margin_reaches_zero(const Margin& margin, double a, double b, double ga, double gb, double lip)
{
    struct Span {
        double a, b, ga, gb;
    };
    Span stack[96];
    int n = 0;
    stack[n++] = Span{a, b, ga, gb};
    while (n > 0) {
        const Span sp = stack[--n];
        const double width = sp.b - sp.a;
        if (sp.ga + sp.gb + lip * width < 0.0) continue;
        if (lip * width < 2e-6) return true;
        const double m = 0.5 * (sp.a + sp.b);
        const double gm = margin(m);
        if (gm >= 0.0) return true;
        // (Halving stops within some 60 levels, the stack holding one span a level more.)
        if (n + 2 > 96) return true;
        // The half with the greater margins is looked at first.
        const Span left{sp.a, m, sp.ga, gm};
        const Span right{m, sp.b, gm, sp.gb};
        if (sp.ga > sp.gb) {
            stack[n++] = right;
            stack[n++] = left;
        } else {
            stack[n++] = left;
            stack[n++] = right;
        }
    }
    return false;
}

// Whether p lies within the reach of a step whose axis turns: some t in [0, 1] of the way puts p
// inside the outline at the tip from + t (tip - from) along the unit vector of the line between
// the two axes at t (no farther than the slack from its cylinder, no lower than the floor less
// the slack). The least g(t) of the two margins changes by at most L |dt| (L: the step's length
// and the farthest p lies from the tip times how fast the axis turns), so an interval of t whose
// margins at its ends ga and gb have ga + gb + L |interval| < 0 holds no t that puts p inside: the
// intervals are halved until one t does, or none is left (to within a micrometre of a margin).
bool in_turning_sweep(const Sweep& s, const double p[3])
{
    double w[3];
    double d[3];
    double e[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = p[k] - s.from[k];
        d[k] = s.tip[k] - s.from[k];
        e[k] = s.axis[k] - s.axis_from[k];
    }
    const double r = s.radius + s.slack;
    const double low = s.floor - s.slack;
    auto margin = [&](double t) {
        double q[3];
        double a[3];
        for (int k = 0; k < 3; ++k) {
            q[k] = w[k] - t * d[k];
            a[k] = s.axis_from[k] + t * e[k];
        }
        const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double h = (q[0] * a[0] + q[1] * a[1] + q[2] * a[2]) / al;
        const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        return std::fmin(r - std::sqrt(std::fmax(0.0, q2 - h * h)), h - low);
    };
    const double g0 = margin(0.0);
    if (g0 >= 0.0) return true;
    const double g1 = margin(1.0);
    if (g1 >= 0.0) return true;
    double wd[3];
    for (int k = 0; k < 3; ++k) wd[k] = w[k] - d[k];
    const double far = std::sqrt(std::fmax(w[0] * w[0] + w[1] * w[1] + w[2] * w[2], wd[0] * wd[0] + wd[1] * wd[1] + wd[2] * wd[2]));
    double m2 = 0.0;
    for (int k = 0; k < 3; ++k) m2 += 0.25 * (s.axis[k] + s.axis_from[k]) * (s.axis[k] + s.axis_from[k]);
    const double middle = std::sqrt(m2);
    if (!(middle > 0.5)) return false;
    const double lip = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) +
                       far * std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / middle;
    if (!std::isfinite(lip)) return false;
    return margin_reaches_zero(margin, 0.0, 1.0, g0, g1, lip);
}

// Whether p lies within the cylinder of s's reach from s.from to s.tip: some t in [0, 1] of the
// way puts p no farther than the slack from the axis's cylinder of the radius and no lower than
// the floor less the slack. The tool's shape lies within it: a point outside is outside the sweep.
// [t_lo, t_hi] (given [0, 1]) becomes the part of the way that holds p within the cylinder's radius
// (a straight run's or an arc's chord: no other placing of the tool reaches it).
bool in_reach(const Sweep& s, const double p[3], double& t_lo, double& t_hi)
{
    if (s.turning) return in_turning_sweep(s, p);
    if (s.circle) {
        // The chord's cylinder widened by the circle's way off it bounds the sweep; the whole way
        // is searched.
        double lo = 0.0;
        double hi = 1.0;
        Sweep chord = s;
        chord.circle = false;
        if (!in_reach(chord, p, lo, hi)) return false;
        t_lo = 0.0;
        t_hi = 1.0;
        return true;
    }
    const double* a = s.axis;
    double w[3];
    double d[3];
    double wp[3];
    double dp[3];
    double w_ax;
    double d_ax;
    split_along_axis(s, p, a, w, d, w_ax, d_ax, wp, dp);
    const double r = s.radius + s.slack;
    const double qa = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
    const double qb = wp[0] * dp[0] + wp[1] * dp[1] + wp[2] * dp[2];
    const double qc = wp[0] * wp[0] + wp[1] * wp[1] + wp[2] * wp[2] - r * r;
    double s_lo = 0.0;
    double s_hi = 1.0;
    if (qa > 1e-18) {
        const double disc = qb * qb - qa * qc;
        if (!(disc >= 0.0)) return false;
        const double root = std::sqrt(disc);
        s_lo = std::fmax(0.0, (qb - root) / qa);
        s_hi = std::fmin(1.0, (qb + root) / qa);
        if (!(s_lo <= s_hi)) return false;
    } else if (!(qc <= 0.0)) {
        return false;
    }
    // The height above the tip, w_ax - t d_ax, is greatest at one end of [s_lo, s_hi].
    const double height = d_ax > 0.0 ? w_ax - s_lo * d_ax : w_ax - s_hi * d_ax;
    t_lo = s_lo;
    t_hi = s_hi;
    return height >= s.floor - s.slack;
}

// The widest the shape is at the heights h1..h2 above the tip as the searches for a sweep that
// holds a whole arc take it (arc_in_run, arc_in_placing): a part counts at heights up to half the
// slack (and a hair) past its ends, at its widest there; an inner arc (whose radius is least inside
// its heights, so that an arc there is measured at its ends) at its widest anywhere. -1: no part.
double widest_between(const TraceShape& shape, double h1, double h2)
{
    const double past = 0.5 * kTraceSlack + 1e-6;
    double r = -1.0;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        if (h2 < p.lo - past || h1 > p.hi + past) continue;
        const bool inner = p.round == TRACE_PART_ARC_IN;
        const double a = inner || h1 - past < p.lo ? p.lo : h1 - past;
        const double b = inner || h2 + past > p.hi ? p.hi : h2 + past;
        const double ra = trace_part_radius(p, a);
        const double rb = trace_part_radius(p, b);
        r = ra > r ? ra : r;
        r = rb > r ? rb : r;
        // A round's or an outer arc's radius is greatest at its centre (a band's is straight).
        if (p.round != TRACE_PART_BAND && !inner && p.centre > a && p.centre < b) {
            const double rc = trace_part_radius(p, p.centre);
            r = rc > r ? rc : r;
        }
    }
    return r;
}

// Whether p may lie within what s holds as a whole arc's point: within the shape's widest at its
// height (widest_between) and the slack of the axis, no lower than the floor less the slack, of a
// placing on s's way, which lies no farther than way_off (a circle step's) or its bulge (an arc's
// chord) from the chord's point at the same t. So about a point of the chord the bounds grow by
// that much (and a hair for rounding). A quick test that every point of an arc a sweep holds
// (arc_in_run, arc_in_placing) passes: a sweep one of the arc's points fails holds no arc. A step
// whose axis turns is not bounded so (true).
bool may_hold(const Sweep& s, const double p[3])
{
    if (s.turning) return true;
    constexpr double kHair = 1e-6;
    const double off = (s.circle ? s.way_off : s.bulge > 0.0 ? s.bulge : 0.0) + kHair;
    double w[3];
    double d[3];
    double wp[3];
    double dp[3];
    double w_ax;
    double d_ax;
    split_along_axis(s, p, s.axis, w, d, w_ax, d_ax, wp, dp);
    // First within the reach's cylinder about the chord: the part [s_lo, s_hi] of the way.
    const double r = s.radius + s.slack + off;
    const double qa = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
    const double qb = wp[0] * dp[0] + wp[1] * dp[1] + wp[2] * dp[2];
    const double ww = wp[0] * wp[0] + wp[1] * wp[1] + wp[2] * wp[2];
    const double qc = ww - r * r;
    double s_lo = 0.0;
    double s_hi = 1.0;
    if (qa > 1e-18) {
        const double disc = qb * qb - qa * qc;
        if (!(disc >= 0.0)) return !std::isfinite(disc);
        const double root = std::sqrt(disc);
        const double e0 = (qb - root) / qa;
        const double e1 = (qb + root) / qa;
        s_lo = e0 > 0.0 ? e0 : 0.0;
        s_hi = e1 < 1.0 ? e1 : 1.0;
        if (!(s_lo <= s_hi)) {
            if (!(s_lo <= s_hi + kHair)) return false;
            s_hi = s_lo;
        }
    } else if (!(qc <= 2.0 * r * kHair)) {
        return !std::isfinite(qc);
    }
    // p's height above the chord's points there, the least and the most.
    const double h_a = w_ax - s_lo * d_ax;
    const double h_b = w_ax - s_hi * d_ax;
    const double h_least = h_a < h_b ? h_a : h_b;
    const double h_most = h_a < h_b ? h_b : h_a;
    if (h_most < s.floor - s.slack - off) return false;
    // Then within the shape's widest over those heights of the nearest of those points.
    const double widest = widest_between(shapes[s.shape], h_least - off, h_most + off);
    double t = s_lo;
    if (qa > 1e-18) {
        const double e = qb / qa;
        t = e > s_hi ? s_hi : e < s_lo ? s_lo : e;
    }
    const double near2 = ww - 2.0 * t * qb + t * t * qa;
    const double bound = widest + kTraceSlack + off;
    return !(widest < 0.0) && !(near2 > bound * bound);
}

// Sets s's box: the chord's, grown by how far may_hold lets a point lie off it (across the axis by
// its radius, along the axis from its floor up; unbounded up the axis).
void set_box(Sweep& s)
{
    for (int k = 0; k < 3; ++k) {
        s.box_lo[k] = -HUGE_VAL;
        s.box_hi[k] = HUGE_VAL;
    }
    if (s.turning) return;
    constexpr double kHair = 1e-6;
    const double off = (s.circle ? s.way_off : s.bulge > 0.0 ? s.bulge : 0.0) + kHair;
    const double r = s.radius + s.slack + off;
    const double low = s.floor - s.slack - off;
    for (int k = 0; k < 3; ++k) {
        const double a = s.axis[k];
        const double side = r * std::sqrt(std::fmax(0.0, 1.0 - a * a)) + off + kHair;
        const double lo = std::fmin(s.from[k], s.tip[k]) - side;
        const double hi = std::fmax(s.from[k], s.tip[k]) + side;
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(low)) continue;
        if (a > 0.0) {
            s.box_lo[k] = lo + low * a;
        } else if (a < 0.0) {
            s.box_hi[k] = hi + low * a;
        } else {
            s.box_lo[k] = lo;
            s.box_hi[k] = hi;
        }
    }
}

// An arc's first, middle and last points, asked of may_hold before a sweep is searched whole, and
// the box of those and of its points a quarter and three quarters along.
struct ArcMarks {
    double p[3][3];
    double lo[3];
    double hi[3];
    // An arc of half a turn or more reaches at least rho times this past its centre in every
    // direction across its axis (-cos of half its span; 0 for a shorter arc, which marks take).
    double reach;
};

ArcMarks arc_marks(const TraceArc& arc)
{
    ArcMarks m{};
    const double at[3] = {arc.from, 0.5 * (arc.from + arc.to), arc.to};
    for (int j = 0; j < 3; ++j) {
        const bool end = arc.ends_known && j != 1;
        const double c = end ? arc.ends[j] : std::cos(at[j]);
        const double sn = end ? arc.ends[j + 1] : std::sin(at[j]);
        for (int k = 0; k < 3; ++k) m.p[j][k] = arc.centre[k] + arc.rho * (c * arc.u[k] + sn * arc.v[k]);
    }
    for (int k = 0; k < 3; ++k) {
        m.lo[k] = std::fmin(m.p[0][k], std::fmin(m.p[1][k], m.p[2][k]));
        m.hi[k] = std::fmax(m.p[0][k], std::fmax(m.p[1][k], m.p[2][k]));
    }
    // Its points a quarter and three quarters along widen the box: a long arc's first and last
    // points lie close together, far from its sides, which a sweep that holds it holds as well.
    for (const double f : {0.25, 0.75}) {
        const double t = arc.from + f * (arc.to - arc.from);
        const double c = std::cos(t);
        const double sn = std::sin(t);
        for (int k = 0; k < 3; ++k) {
            const double x = arc.centre[k] + arc.rho * (c * arc.u[k] + sn * arc.v[k]);
            m.lo[k] = std::fmin(m.lo[k], x);
            m.hi[k] = std::fmax(m.hi[k], x);
        }
    }
    const double span = arc.to - arc.from;
    m.reach = span >= std::numbers::pi ? std::fmax(0.0, -std::cos(0.5 * span)) : 0.0;
    return m;
}

bool may_hold_arc(const Sweep& s, const ArcMarks& m)
{
    // (A mark outside the box fails may_hold; a NaN mark is asked of it.)
    for (int k = 0; k < 3; ++k)
        if (m.lo[k] < s.box_lo[k] || m.hi[k] > s.box_hi[k]) return false;
    return may_hold(s, m.p[1]) && may_hold(s, m.p[0]) && may_hold(s, m.p[2]);
}

// How far an arc's chord lies off its arc at t of the way (nothing at its ends, its bulge at its
// middle): sqrt(R^2 - x^2) - sqrt(R^2 - half^2), x from the chord's middle (in a form without
// cancellation).
double arc_off(const Sweep& s, double half, double t)
{
    if (!(s.bulge > 0.0)) return 0.0;
    if (!(s.bend > half)) return s.bulge;
    const double rest = std::sqrt(s.bend * s.bend - half * half);
    const double x = (t - 0.5) * 2.0 * half;
    const double top = std::fmax(0.0, half * half - x * x);
    const double bottom = std::sqrt(std::fmax(0.0, s.bend * s.bend - x * x)) + rest;
    return bottom > 0.0 ? std::fmin(s.bulge, top / bottom) : 0.0;
}

// Whether p lies within the space the tool's shape sweeps along s, no farther than kTraceSlack
// outside it: some t in [0, 1] of the way puts p within the slack of the shape placed there (the
// tip on the line from `from` to `tip`, an arc's chord carried off it to its arc, the axis turning
// steadily from axis_from to axis). The margin g(t) = slack - distance changes by at most L |dt|
// (L: how far the tool's points near p move over the whole way), so an interval of t whose margins
// at its ends ga and gb have ga + gb + L |interval| < 0 holds no t that puts p inside: intervals
// are halved until one t does, or none is left (to within a micrometre of the margin). Along a
// straight run of an upright or tilted tool (the shape's parts are convex) that finds the nearest
// placing in some forty halvings; an arc's or a turning axis's in a few more.
bool in_shape(const Sweep& s, const double p[3], double t_lo, double t_hi)
{
    const TraceShape& shape = shapes[s.shape];
    double w[3];
    double d[3];
    double e[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = p[k] - s.from[k];
        d[k] = s.tip[k] - s.from[k];
        e[k] = s.axis[k] - s.axis_from[k];
    }
    const double chord = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double half = 0.5 * chord;
    auto margin = [&](double t) {
        double q[3];
        double a[3];
        if (s.circle) {
            double at[3];
            circle_at(s, t, at);
            for (int k = 0; k < 3; ++k) {
                q[k] = p[k] - at[k];
                a[k] = s.axis_from[k] + t * e[k];
            }
        } else {
            const double off = arc_off(s, half, t);
            for (int k = 0; k < 3; ++k) {
                q[k] = w[k] - t * d[k] - off * s.bulge_dir[k];
                a[k] = s.axis_from[k] + t * e[k];
            }
        }
        const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double h = (q[0] * a[0] + q[1] * a[1] + q[2] * a[2]) / al;
        const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        return kTraceSlack - trace_shape_distance(shape, h, std::sqrt(std::fmax(0.0, q2 - h * h)));
    };
    const double g0 = margin(t_lo);
    if (g0 >= 0.0) return true;
    const double g1 = margin(t_hi);
    if (g1 >= 0.0) return true;
    // How fast the tool's points move: the tip along the chord and, an arc's, off it (its slope
    // is greatest at the chord's ends, 2 half^2 / sqrt(R^2 - half^2)); a turning axis's points as
    // high as p lies from the tip (and the shape's reach beside it) by how fast the axis turns.
    double lip = s.circle ? circle_speed(s) : chord;
    if (s.bulge > 0.0 && !s.circle) {
        const double rest = s.bend > half ? std::sqrt(s.bend * s.bend - half * half) : 0.0;
        lip += rest > 0.0 ? 2.0 * half * half / rest : 4.0 * s.bend;
    }
    if (s.turning) {
        double wd[3];
        for (int k = 0; k < 3; ++k) wd[k] = w[k] - d[k];
        const double far = std::sqrt(std::fmax(w[0] * w[0] + w[1] * w[1] + w[2] * w[2],
                                                wd[0] * wd[0] + wd[1] * wd[1] + wd[2] * wd[2]));
        double m2 = 0.0;
        for (int k = 0; k < 3; ++k) m2 += 0.25 * (s.axis[k] + s.axis_from[k]) * (s.axis[k] + s.axis_from[k]);
        const double middle = std::sqrt(m2);
        if (!(middle > 0.5)) return false;
        lip += (far + s.radius + std::fabs(s.floor)) * std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) / middle;
    }
    if (!std::isfinite(lip)) return false;
    return margin_reaches_zero(margin, t_lo, t_hi, g0, g1, lip);
}

// Whether p lies within the space s's tool shape swept (no farther than the slack outside it).
bool in_sweep(const Sweep& s, const double p[3])
{
    double t_lo = 0.0;
    double t_hi = 1.0;
    return in_reach(s, p, t_lo, t_hi) && in_shape(s, p, t_lo, t_hi);
}

// The sweep that holds p (-1: none).
int64_t sweep_holding(const double p[3])
{
    const int64_t total = static_cast<int64_t>(sweeps.size());
    if (total == 0) return -1;
    // The sweeps near the last one that held a point first: the pieces of one rapid step lie
    // together, and so do the feed steps that cut them.
    const int64_t hit = last_hit;
    if (hit >= 0 && hit < total) {
        for (int64_t n = hit; n < total && n <= hit + 4; ++n)
            if (in_sweep(sweeps[static_cast<size_t>(n)], p)) {
                last_hit = n;
                return n;
            }
        for (int64_t n = hit - 1; n >= 0 && n >= hit - 4; --n)
            if (in_sweep(sweeps[static_cast<size_t>(n)], p)) {
                last_hit = n;
                return n;
            }
    }
    const auto it = index_cells.find(cell_key(cell_of(p[0]), cell_of(p[1])));
    if (it == index_cells.end()) return -1;
    const std::vector<uint32_t>& list = it->second;
    for (size_t k = list.size(); k-- > 0;)
        if (in_sweep(sweeps[list[k]], p)) {
            last_hit = list[k];
            return list[k];
        }
    return -1;
}

// Whether the whole straight piece from a to b lies within the recorded sweeps: from a, the sweep
// that holds the point reached is followed along the piece as far as it holds it (halving to a
// ten-thousandth of a millimetre: a straight run's sweep meets a line in one piece), and the
// point just past that must lie in another (a piece through more than 256 sweeps is not judged
// whole: it counts as lying outside them).
bool piece_in_sweeps(const double a[3], const double b[3])
{
    double len2 = 0.0;
    for (int k = 0; k < 3; ++k) len2 += (b[k] - a[k]) * (b[k] - a[k]);
    const double len = std::sqrt(len2);
    auto at = [&](double f, double out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = a[k] + f * (b[k] - a[k]);
    };
    double from = 0.0;
    for (int round = 0; round < 256; ++round) {
        double x[3];
        at(from, x);
        const int64_t id = sweep_holding(x);
        if (id < 0) return false;
        const Sweep& s = sweeps[static_cast<size_t>(id)];
        if (in_sweep(s, b)) return true;
        double lo = from;
        double hi = 1.0;
        while ((hi - lo) * len > 1e-4) {
            const double m = 0.5 * (lo + hi);
            double y[3];
            at(m, y);
            if (in_sweep(s, y))
                lo = m;
            else
                hi = m;
        }
        if (!(hi > from)) return false;
        from = hi;
    }
    return false;
}

// How far inside an arc's bound its points must lie (mm): the rounding of a frame whose axis
// matches a sweep's to 1e-12 over a work's size.
constexpr double kArcSafety = 1e-6;

// An arc's angles x0..x1 (x1 - x0 no more than a full turn) and the directions (cos, sin) at its
// ends, worked out once for the many sweeps and the carried copies of the arc a search tests.
struct ArcSpan {
    double x0;
    double x1;
    double c0;
    double s0;
    double c1;
    double s1;
};

ArcSpan arc_span(const TraceArc& arc)
{
    if (arc.ends_known) return ArcSpan{arc.from, arc.to, arc.ends[0], arc.ends[1], arc.ends[2], arc.ends[3]};
    return ArcSpan{arc.from, arc.to, std::cos(arc.from), std::sin(arc.from), std::cos(arc.to), std::sin(arc.to)};
}

// The least and the most of cos(x - alpha) for x over the arc, where (dx, dy) = (cos alpha,
// sin alpha) is a unit direction: the ends' values, or 1 (-1) where the arc passes the
// direction (its opposite). Told from which side of each end the direction lies, with no angles.
void span_cos_range(const ArcSpan& a, double dx, double dy, double& lo, double& hi)
{
    const double e0 = a.c0 * dx + a.s0 * dy;
    const double e1 = a.c1 * dx + a.s1 * dy;
    // (Plain comparisons: the ends' directions and the direction asked are finite.)
    lo = e0 < e1 ? e0 : e1;
    hi = e0 > e1 ? e0 : e1;
    const double span = a.x1 - a.x0;
    if (span >= 2.0 * std::numbers::pi) {
        lo = -1.0;
        hi = 1.0;
        return;
    }
    // Whether the arc passes the direction (ux, uy): it lies counterclockwise of the first end
    // and clockwise of the last (an arc of less than half a turn), or not the other way round
    // (more: its complement is less than half a turn).
    auto passes = [&](double ux, double uy) {
        const double after_first = a.c0 * uy - a.s0 * ux;
        const double before_last = ux * a.s1 - uy * a.c1;
        if (span <= std::numbers::pi) return after_first >= 0.0 && before_last >= 0.0;
        return !(after_first < 0.0 && before_last < 0.0);
    };
    if (passes(dx, dy)) hi = 1.0;
    if (passes(-dx, -dy)) lo = -1.0;
}

// Whether every point c + rho (cos x, sin x) for x over the arc (a plane's coordinates) lies
// within r of q.
bool arc_in_disc(const double c[2], double rho, const ArcSpan& span, const double q[2], double r)
{
    const double dx = c[0] - q[0];
    const double dy = c[1] - q[1];
    const double dl = std::sqrt(dx * dx + dy * dy);
    // (The whole circle within the disc tells it at once; a centre at q leaves no direction.)
    const double far = dl + rho;
    if (far * far <= r * r) return true;
    if (!(dl > 0.0)) return false;
    double lo;
    double hi;
    span_cos_range(span, dx / dl, dy / dl, lo, hi);
    return dl * dl + rho * rho + 2.0 * rho * dl * hi <= r * r;
}

// Whether every point of the arc (as arc_in_disc) lies within r of the segment from p0 to p1: all
// of it between the ends and within r of the line, or all of it within r of one end.
bool arc_in_stadium(const double c[2], double rho, const ArcSpan& span, const double p0[2], const double p1[2],
                    double r)
{
    const double ex = p1[0] - p0[0];
    const double ey = p1[1] - p0[1];
    const double len = std::sqrt(ex * ex + ey * ey);
    if (len > 1e-12) {
        const double dx = ex / len;
        const double dy = ey / len;
        const double wx = c[0] - p0[0];
        const double wy = c[1] - p0[1];
        double lo;
        double hi;
        span_cos_range(span, dx, dy, lo, hi);
        const double along = wx * dx + wy * dy;
        if (along + rho * lo >= 0.0 && along + rho * hi <= len) {
            // Across the line: the normal (-dy, dx).
            span_cos_range(span, -dy, dx, lo, hi);
            const double across = wy * dx - wx * dy;
            if (across + rho * hi <= r && across + rho * lo >= -r) return true;
        }
    }
    return arc_in_disc(c, rho, span, p0, r) || arc_in_disc(c, rho, span, p1, r);
}

// Whether every point of the arc lies within s's space, a straight run (or a lone step) of a
// tool with the arc's axis: at the arc's plane each part of its shape sweeps (over the part of
// the way that puts the plane within the part's heights) a set that holds the segment its axis
// crosses the plane along, widened by the part's least radius there. A point within that radius
// plus the slack at a height the part spans lies within the slack of the shape (in_shape) and
// within the reach's cylinder above its floor (in_reach); one up to half the slack past the part's
// end, within its radius there plus 0.86 of the slack, too.
bool arc_in_run(const Sweep& s, const TraceArc& arc, const ArcSpan& span)
{
    double w[3];
    double d[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = arc.centre[k] - s.from[k];
        d[k] = s.tip[k] - s.from[k];
    }
    const double* a = s.axis;
    const double h0 = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
    const double d_ax = d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    const double c[2] = {w[0] * arc.u[0] + w[1] * arc.u[1] + w[2] * arc.u[2],
                         w[0] * arc.v[0] + w[1] * arc.v[1] + w[2] * arc.v[2]};
    const double e[2] = {d[0] * arc.u[0] + d[1] * arc.u[1] + d[2] * arc.u[2],
                         d[0] * arc.v[0] + d[1] * arc.v[1] + d[2] * arc.v[2]};
    const TraceShape& shape = shapes[s.shape];
    const double low = s.floor - s.slack;
    const double reach = s.radius + s.slack - kArcSafety;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        for (int variant = 0; variant < 2; ++variant) {
            const double past = variant == 0 ? 0.0 : 0.5 * kTraceSlack;
            const double beside = variant == 0 ? kTraceSlack : 0.86 * kTraceSlack;
            const double lo = std::fmax(p.lo - past, low) + kArcSafety;
            const double hi = p.hi + past - kArcSafety;
            if (!(hi >= lo)) continue;
            // The part of the way (t) that puts the arc's plane (h0 - t d_ax above the tip) within
            // the heights.
            double t0 = 0.0;
            double t1 = 1.0;
            if (std::fabs(d_ax) > 1e-12) {
                const double ta = (h0 - hi) / d_ax;
                const double tb = (h0 - lo) / d_ax;
                t0 = std::fmax(0.0, std::fmin(ta, tb));
                t1 = std::fmin(1.0, std::fmax(ta, tb));
                if (!(t0 <= t1)) continue;
            } else if (!(h0 >= lo && h0 <= hi)) {
                continue;
            }
            // The part's radius at the heights the way's ends put the plane at (its least between
            // them: a band's changes steadily, a round's is concave).
            const double ha = std::fmin(p.hi, std::fmax(p.lo, h0 - t0 * d_ax));
            const double hb = std::fmin(p.hi, std::fmax(p.lo, h0 - t1 * d_ax));
            const double r = std::fmin(std::fmin(trace_part_radius(p, ha), trace_part_radius(p, hb)) + beside -
                                           kArcSafety,
                                       reach);
            if (!(r > 0.0)) continue;
            const double p0[2] = {t0 * e[0], t0 * e[1]};
            const double p1[2] = {t1 * e[0], t1 * e[1]};
            if (arc_in_stadium(c, arc.rho, span, p0, p1, r)) return true;
            // The plane lies within the part's own heights: the wider bound beyond them adds nothing.
            if (variant == 0) break;
        }
    }
    return false;
}

// The tool's placing at t of s's way, as in_shape takes it: its tip and unit axis.
void placing_at(const Sweep& s, double t, double at[3], double axis[3])
{
    if (s.circle) {
        circle_at(s, t, at);
    } else {
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = s.tip[k] - s.from[k];
        const double half = 0.5 * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double off = arc_off(s, half, t);
        for (int k = 0; k < 3; ++k) at[k] = s.from[k] + t * d[k] + off * s.bulge_dir[k];
    }
    double al = 0.0;
    for (int k = 0; k < 3; ++k) {
        axis[k] = s.axis_from[k] + t * (s.axis[k] - s.axis_from[k]);
        al += axis[k] * axis[k];
    }
    al = std::sqrt(al);
    for (int k = 0; k < 3; ++k) axis[k] /= al;
}

// The tip of a circle step (whose axis does not turn) placed where its way comes nearest p's
// place about the circle, as circle_at puts it at circle_nearest's t, without turning its
// directions: where p lies about the circle within the step's angle, the direction of its place
// is the tip's (the cosine and sine of the angle turned), and t that angle's part of the step's;
// at t 0 the tip is where the step began. False (nothing set) where it is the step's end
// (circle_at places it there, on the circle, where the recorded tip may lie a micrometre off).
bool circle_nearest_placing(const Sweep& s, const double p[3], double at[3])
{
    if (s.turning) return false;
    const double* n = s.normal;
    double a0[3];
    double a1[3];
    double q[3];
    for (int k = 0; k < 3; ++k) {
        a0[k] = s.from[k] - s.centre[k];
        a1[k] = s.tip[k] - s.centre[k];
        q[k] = p[k] - s.centre[k];
    }
    const double h0 = a0[0] * n[0] + a0[1] * n[1] + a0[2] * n[2];
    const double h1 = a1[0] * n[0] + a1[1] * n[1] + a1[2] * n[2];
    const double hq = q[0] * n[0] + q[1] * n[1] + q[2] * n[2];
    double e1[3];
    double p1[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = a0[k] - h0 * n[k];
        p1[k] = a1[k] - h1 * n[k];
        q[k] -= hq * n[k];
    }
    // (circle_nearest's angle, from the same unscaled directions.)
    const double e2[3] = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
    const double x = q[0] * e1[0] + q[1] * e1[1] + q[2] * e1[2];
    const double y = q[0] * e2[0] + q[1] * e2[1] + q[2] * e2[2];
    double phi = std::atan2(y, x);
    if (s.angle < 0.0) phi = -phi;
    if (phi < 0.0) phi += 2.0 * std::numbers::pi;
    const double span = std::fabs(s.angle);
    const bool within = phi <= span;
    const double t = within ? phi / span : phi - span < 2.0 * std::numbers::pi - phi ? 1.0 : 0.0;
    if (t == 0.0) {
        std::memcpy(at, s.from, 3 * sizeof(double));
        return true;
    }
    // (A point on the circle's axis has no direction: circle_at turns to its t.)
    const double len = std::sqrt(x * x + y * y);
    if (!within || !(len > 0.0) || !std::isfinite(len)) return false;
    const double r0 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double r1 = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
    if (!(r0 > 0.0)) return false;
    // The step turned by t * angle, which is phi in its own sense: the direction of q.
    const double c = x / len;
    const double sn = y / len;
    const double r = (r0 + t * (r1 - r0)) / r0;
    const double h = h0 + t * (h1 - h0);
    for (int k = 0; k < 3; ++k) at[k] = s.centre[k] + h * n[k] + r * (c * e1[k] + sn * e2[k]);
    return true;
}

// The placing of s's tool (tip at, unit axis a) where its way comes nearest the point p: the
// circle's nearest for a circle step, else the nearest point of the chord.
void nearest_placing(const Sweep& s, const double p[3], double at[3], double a[3])
{
    double t = 0.0;
    if (s.circle) {
        if (circle_nearest_placing(s, p, at)) {
            // (Its axis as placing_at gives it.)
            const double al = std::sqrt(s.axis[0] * s.axis[0] + s.axis[1] * s.axis[1] + s.axis[2] * s.axis[2]);
            for (int k = 0; k < 3; ++k) a[k] = s.axis[k] / al;
            return;
        }
        t = circle_nearest(s, p);
    } else {
        double d[3];
        double w[3];
        for (int k = 0; k < 3; ++k) {
            d[k] = s.tip[k] - s.from[k];
            w[k] = p[k] - s.from[k];
        }
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (dd > 1e-18) t = std::fmax(0.0, std::fmin(1.0, (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd));
    }
    placing_at(s, t, at, a);
}

// The placing nearest an arc's tool, found once for the quick bound and the full test of a sweep.
struct NearPlacing {
    bool known;
    double at[3];
    double a[3];
};

const NearPlacing& near_of(const Sweep& s, const TraceArc& arc, NearPlacing& near)
{
    if (!near.known) {
        nearest_placing(s, arc.tip, near.at, near.a);
        near.known = true;
    }
    return near;
}

// Whether every point of the arc lies within the shape of s's tool placed where its way comes
// nearest the arc's tool (any sweep: an arc's, a turning axis's, another axis's). Against that
// placing (tip at, unit axis a) a point of the arc lies as high as the arc's centre, give or take
// rho |R x a| (R the arc's axis), and no farther from a's line than from the line along R through
// the placing's tip plus its distance from that tip times |a - R|. So an arc that lies within one
// part's least radius over those heights, less that, of R's line lies within the part (in_shape
// finds the placing, in_reach and in_turning_sweep its reach).
bool arc_in_placing(const Sweep& s, const TraceArc& arc, const ArcSpan& span, NearPlacing& near)
{
    const double* at = near_of(s, arc, near).at;
    const double* a = near.a;
    const double* r_ax = arc.axis;
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = arc.centre[k] - at[k];
    const double hc = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
    const double wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    const double cx = r_ax[1] * a[2] - r_ax[2] * a[1];
    const double cy = r_ax[2] * a[0] - r_ax[0] * a[2];
    const double cz = r_ax[0] * a[1] - r_ax[1] * a[0];
    const double sine = std::sqrt(cx * cx + cy * cy + cz * cz);
    double apart = 0.0;
    for (int k = 0; k < 3; ++k) apart += (a[k] - r_ax[k]) * (a[k] - r_ax[k]);
    apart = std::sqrt(apart);
    const double c[2] = {w[0] * arc.u[0] + w[1] * arc.u[1] + w[2] * arc.u[2],
                         w[0] * arc.v[0] + w[1] * arc.v[1] + w[2] * arc.v[2]};
    const double origin[2] = {0.0, 0.0};
    const double spread = arc.rho * sine;
    const double shift = (wl + arc.rho) * apart + kArcSafety;
    if (!std::isfinite(hc) || !std::isfinite(shift)) return false;
    // (The reach and the floor by the slack alone: an arc's chord or a circle's, which in_reach
    // tests, lies no farther from the placing than the rest of the sweep's slack.)
    const TraceShape& shape = shapes[s.shape];
    const double low = s.floor - kTraceSlack;
    const double reach = s.radius + kTraceSlack - shift;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        for (int variant = 0; variant < 2; ++variant) {
            const double past = variant == 0 ? 0.0 : 0.5 * kTraceSlack;
            const double beside = variant == 0 ? kTraceSlack : 0.86 * kTraceSlack;
            // (Plain comparisons in place of fmin and fmax, here where every test of a run passes:
            // the values are finite, and a NaN would fail the tests below as it does above.)
            const double lo = (p.lo - past > low ? p.lo - past : low) + kArcSafety;
            const double hi = p.hi + past - kArcSafety;
            if (!(hc - spread >= lo && hc + spread <= hi)) continue;
            const double ha = hc - spread > p.hi ? p.hi : hc - spread < p.lo ? p.lo : hc - spread;
            const double hb = hc + spread > p.hi ? p.hi : hc + spread < p.lo ? p.lo : hc + spread;
            const double ra = trace_part_radius(p, ha);
            const double rb = hb == ha ? ra : trace_part_radius(p, hb);
            const double least = (ra < rb ? ra : rb) + beside - shift;
            const double r = least < reach ? least : reach;
            if (r > 0.0 && arc_in_disc(c, arc.rho, span, origin, r)) return true;
            break;
        }
    }
    return false;
}

// Whether every point of the arc lies within s's space (arc_in_run for a straight run of the
// arc's axis, and for one that climbs or falls along it, whose parts of changing radius arc_in_run
// takes at their least, arc_in_placing as well; arc_in_placing for any other).
bool arc_in_sweep(const Sweep& s, const TraceArc& arc, const ArcSpan& span, NearPlacing& near)
{
    bool run = !s.turning && !s.circle && !(s.bulge > 0.0);
    for (int k = 0; k < 3 && run; ++k) run = std::fabs(s.axis[k] - arc.axis[k]) <= 1e-12;
    if (!run) return arc_in_placing(s, arc, span, near);
    if (arc_in_run(s, arc, span)) return true;
    double climb = 0.0;
    for (int k = 0; k < 3; ++k) climb += (s.tip[k] - s.from[k]) * s.axis[k];
    return std::fabs(climb) > 1e-12 && arc_in_placing(s, arc, span, near);
}

// Whether the arc's marks lie where arc_in_placing would take them to lie within s's tool placed
// where its way comes nearest the arc's tool (the same placing): within the shape's widest at their
// heights (widest_between) and the slack of its axis, no lower than its floor less the slack. A
// quick test that every arc arc_in_placing holds passes; true for a straight run of the arc's axis
// (arc_in_run asks another way).
bool placing_may_hold(const Sweep& s, const TraceArc& arc, const ArcMarks& m, NearPlacing& near)
{
    bool run = !s.turning && !s.circle && !(s.bulge > 0.0);
    for (int k = 0; k < 3 && run; ++k) run = std::fabs(s.axis[k] - arc.axis[k]) <= 1e-12;
    if (run) return true;
    const double* at = near_of(s, arc, near).at;
    const double* a = near.a;
    constexpr double kHair = 1e-6;
    for (int j = 0; j < 3; ++j) {
        double w[3];
        for (int k = 0; k < 3; ++k) w[k] = m.p[j][k] - at[k];
        const double h = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
        const double perp2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - h * h;
        if (h < s.floor - kTraceSlack - kHair) return false;
        const double widest = widest_between(shapes[s.shape], h - kHair, h + kHair);
        const double bound = widest + kTraceSlack + kHair;
        if (widest < 0.0 || perp2 > bound * bound + kHair) return false;
    }
    // An arc of half a turn or more across the placing's own axis: its point farthest from that
    // axis lies at least rho times m.reach farther out than its centre (give or take the tilt
    // between the two axes over the arc's distance from the placing).
    if (m.reach > 0.0) {
        double apart = 0.0;
        for (int k = 0; k < 3; ++k) apart += (a[k] - arc.axis[k]) * (a[k] - arc.axis[k]);
        apart = std::sqrt(apart);
        if (apart <= 1e-9) {
            double w[3];
            for (int k = 0; k < 3; ++k) w[k] = arc.centre[k] - at[k];
            const double h = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
            const double centre_off = std::sqrt(std::fmax(0.0, w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - h * h));
            const double wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            const double widest = widest_between(shapes[s.shape], h - kHair, h + kHair);
            const double bound = widest + kTraceSlack + kHair + 4.0 * (wl + arc.rho) * apart;
            const double far = centre_off + arc.rho * m.reach;
            if (far > bound) return false;
        }
    }
    return true;
}

int32_t place_part(double x, int axis)
{
    const double n = bound_work[4 + axis] - 1.0;
    const double span = n * bound_work[3];
    if (!(span > 0.0)) return 0;
    const double f = std::floor((x - bound_work[axis]) / span * kPlaceParts);
    return static_cast<int32_t>(std::fmax(0.0, std::fmin(kPlaceParts - 1.0, f)));
}

bool in_places(const double p[3])
{
    if (places.empty()) return false;
    const int32_t i = place_part(p[0], 0);
    const int32_t j = place_part(p[1], 1);
    const int32_t k = place_part(p[2], 2);
    return places[static_cast<size_t>((k * kPlaceParts + j) * kPlaceParts + i)] != 0;
}

void mark_place(const double p[3])
{
    const int32_t i = place_part(p[0], 0);
    const int32_t j = place_part(p[1], 1);
    const int32_t k = place_part(p[2], 2);
    for (int32_t c = std::max(0, k - 1); c <= std::min(kPlaceParts - 1, k + 1); ++c)
        for (int32_t b = std::max(0, j - 1); b <= std::min(kPlaceParts - 1, j + 1); ++b)
            for (int32_t a = std::max(0, i - 1); a <= std::min(kPlaceParts - 1, i + 1); ++a)
                places[static_cast<size_t>((c * kPlaceParts + b) * kPlaceParts + a)] = 1;
}

// Looks through one grid of the work for ends a run cut (they carry the line of the block that
// cut them; the stock's own ends carry none) and marks their places.
void find_places(const WorkModel& m, const int32_t* counts, const double* positions, const int32_t* values,
                 int32_t capacity, int32_t axis_a, int32_t axis_b, int32_t axis_line)
{
    if (counts == nullptr || positions == nullptr || values == nullptr) return;
    const int32_t n[3] = {m.nx, m.ny, m.nz};
    const double* coords[3] = {m.coords_x, m.coords_y, m.coords_z};
    if (coords[axis_a] == nullptr || coords[axis_b] == nullptr) return;
    for (int32_t j = 0; j < n[axis_b]; ++j)
        for (int32_t i = 0; i < n[axis_a]; ++i) {
            const int64_t cell = static_cast<int64_t>(j) * n[axis_a] + i;
            const int32_t count = counts[cell];
            if (count <= 0) continue;
            const double* pos = work_cell_positions(positions, counts, cell, capacity);
            const int32_t* val = work_cell_values(positions, values, counts, cell, capacity);
            for (int32_t e = 0; e < count; ++e) {
                if (val[e] == 0) continue;
                double p[3];
                p[axis_a] = coords[axis_a][i];
                p[axis_b] = coords[axis_b][j];
                p[axis_line] = pos[e];
                if (places.empty()) places.assign(static_cast<size_t>(kPlaceParts) * kPlaceParts * kPlaceParts, 0);
                mark_place(p);
            }
        }
}

}  // namespace

void work_cut_trace_clear()
{
    sweeps.clear();
    sweeps.shrink_to_fit();
    shapes.clear();
    shape_widening.clear();
    shape_open.clear();
    index_cells.clear();
    filings = 0;
    newest_unfiled = false;
    places.clear();
    places.shrink_to_fit();
    level_marks.clear();
    bound_generation = 0;
    std::memset(bound_work, 0, sizeof bound_work);
    bound_tolerance = 0.0;
    last_valid = false;
    before_valid = false;
    last_cut = false;
    open_sweep = false;
    last_move = 0;
    forget_held();
    prev_valid = false;
}

void work_cut_trace_bind(const WorkModel& model)
{
    const double now[7] = {model.origin[0], model.origin[1], model.origin[2], model.pitch,
                           static_cast<double>(model.nx), static_cast<double>(model.ny),
                           static_cast<double>(model.nz)};
    if (model.generation == bound_generation && std::memcmp(bound_work, now, sizeof now) == 0) return;
    work_cut_trace_clear();
    bound_generation = model.generation;
    std::memcpy(bound_work, now, sizeof now);
    bound_tolerance = work_cut_rapid_tolerance(model.pitch);
    level_marks.assign(static_cast<size_t>(std::max(1, model.level_arrays.levels)), 0);
    if (model.nx == 0) return;
    find_places(model, model.z_counts, model.z_positions, model.z_values, model.capacity_z, 0, 1, 2);
    find_places(model, model.x_counts, model.x_positions, model.x_values, model.capacity_x, 1, 2, 0);
    find_places(model, model.y_counts, model.y_positions, model.y_values, model.capacity_y, 2, 0, 1);
}

void work_cut_trace_level_pushed(const WorkModel& model)
{
    if (model.generation != bound_generation || bound_generation == 0) return;
    const size_t level = static_cast<size_t>(model.current_level);
    if (level >= level_marks.size()) return;
    close_open();
    level_marks[level] = static_cast<int64_t>(sweeps.size());
    work_cut_trace_break();
}

void work_cut_trace_level_back(const WorkModel& model, int32_t left)
{
    if (model.generation != bound_generation || bound_generation == 0) return;
    if (left < 0 || static_cast<size_t>(left) >= level_marks.size()) return;
    truncate_to(level_marks[static_cast<size_t>(left)]);
    work_cut_trace_break();
}

namespace {

void feed_step(const double tip[3], const double axis[3], double radius, double floor, bool cut, bool arc,
               const TracePath* path)
{
    bool ok = std::isfinite(radius) && std::isfinite(floor);
    for (int k = 0; k < 3; ++k) ok = ok && std::isfinite(tip[k]) && std::isfinite(axis[k]);
    if (!ok || sweeps.size() >= UINT32_MAX - 1) {
        work_cut_trace_break();
        return;
    }
    // A circle is fitted through three steps of one move only: the step before the last one
    // belongs to another move when this one starts a new move.
    if (path != nullptr) {
        if (path->move != last_move) before_valid = false;
        last_move = path->move;
    }
    // Steps of one move lie no farther apart than the move pitch; a longer leap (a step that was
    // not cut between them) is no sweep.
    double gap2 = 0.0;
    for (int k = 0; k < 3; ++k) gap2 += (tip[k] - last_tip[k]) * (tip[k] - last_tip[k]);
    const double leap = 2.0 * move_pitch_length + 1e-6;
    const uint32_t shape = shape_of_step(radius, floor);
    const bool follows = last_valid && open_sweep && !sweeps.empty() &&
                         same_outline(sweeps.back(), axis, radius, floor, shape) && move_pitch_length > 0.0 &&
                         gap2 <= leap * leap;
    const double gap = std::sqrt(gap2);
    // A step whose axis turns (simultaneous work) by no more than kTurnMost sweeps the space
    // between its two axes (in_turning_sweep).
    double turn_from[3] = {0.0, 0.0, 0.0};
    bool turns = false;
    if (!follows && last_valid && open_sweep && !sweeps.empty() && sweeps.back().radius == radius &&
        sweeps.back().floor == floor && sweeps.back().shape == shape && move_pitch_length > 0.0 &&
        gap2 <= leap * leap) {
        std::memcpy(turn_from, sweeps.back().axis, sizeof turn_from);
        double c = 0.0;
        for (int k = 0; k < 3; ++k) c += turn_from[k] * axis[k];
        turns = c >= std::cos(kTurnMost);
    }
    // A step along its move's own circle sweeps along that circle.
    Sweep round{};
    if (follows && arc && path != nullptr && path->circle && circle_step(*path, last_tip, tip, round)) {
        close_open();
        Sweep s = round;
        std::memcpy(s.axis, axis, sizeof s.axis);
        std::memcpy(s.axis_from, axis, sizeof s.axis_from);
        s.radius = radius;
        s.floor = floor;
        s.shape = shape;
        s.arc = true;
        s.keep = true;
        open_cells[0] = 0;
        open_cells[1] = -1;
        open_cells[2] = 0;
        open_cells[3] = -1;
        record_sweep(s, open_cells);
        open_sweep = true;
        before_valid = true;
        std::memcpy(before_tip, last_tip, sizeof before_tip);
        std::memcpy(last_tip, tip, sizeof last_tip);
        last_valid = true;
        last_cut = cut;
        return;
    }
    // A straight run goes on while the step lies on the line of the open sweep, ahead of it.
    if (follows && !arc && !sweeps.back().arc && !sweeps.back().turning) {
        Sweep& s = sweeps.back();
        double d[3];
        double e[3];
        for (int k = 0; k < 3; ++k) {
            d[k] = s.tip[k] - s.from[k];
            e[k] = tip[k] - s.tip[k];
        }
        const double cx = d[1] * e[2] - d[2] * e[1];
        const double cy = d[2] * e[0] - d[0] * e[2];
        const double cz = d[0] * e[1] - d[1] * e[0];
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double forward = d[0] * e[0] + d[1] * e[1] + d[2] * e[2];
        if (dl > 0.0 && forward > 0.0 && std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-9 * dl) {
            const double old_tip[3] = {s.tip[0], s.tip[1], s.tip[2]};
            std::memcpy(s.tip, tip, sizeof s.tip);
            set_box(s);
            s.keep = s.keep || cut;
            const int64_t before = filings;
            file_segment(static_cast<uint32_t>(sweeps.size() - 1), old_tip, tip, open_cells);
            newest_unfiled = newest_unfiled && filings == before;
            last_cut = cut;
            std::memcpy(last_tip, tip, sizeof last_tip);
            before_valid = false;
            return;
        }
    }
    // An arc is cut along the chords between its steps, but its sweep bulges past them: the
    // circle through three steps of it (the last two and this one) gives the radius it turns on,
    // and each chord's sagitta on it; the sweep of the chord takes in the arc's (in_sweep). That
    // covers what the arc's own steps leave between them and no more: at the steps the arc meets
    // its chords, and nothing is added there.
    double bend = 0.0;            // the radius the tip turns on (0: straight)
    double bulge = 0.0;           // this chord's sagitta
    double bulge_before = 0.0;    // that of the chord before it
    double dir[3] = {0.0, 0.0, 0.0};         // the unit direction this chord's arc lies off it
    double dir_before[3] = {0.0, 0.0, 0.0};  // that of the chord before it
    if (arc && follows && before_valid) {
        double ab[3];
        double bc[3];
        double ac[3];
        for (int k = 0; k < 3; ++k) {
            ab[k] = last_tip[k] - before_tip[k];
            bc[k] = tip[k] - last_tip[k];
            ac[k] = tip[k] - before_tip[k];
        }
        const double cx = ab[1] * ac[2] - ab[2] * ac[1];
        const double cy = ab[2] * ac[0] - ab[0] * ac[2];
        const double cz = ab[0] * ac[1] - ab[1] * ac[0];
        const double twice_area = std::sqrt(cx * cx + cy * cy + cz * cz);
        const double g1 = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
        const double g3 = std::sqrt(ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2]);
        // The circle through three points: R = |ab| |bc| |ac| / (2 |ab x ac|).
        const double circle = g1 * gap * g3 / (2.0 * twice_area);
        if (twice_area > 1e-12 * g3 * g3 && std::isfinite(circle) && circle > 0.0) {
            bend = circle;
            // A chord g of a circle of radius R lies R - sqrt(R^2 - g^2 / 4) inside its arc.
            auto sagitta = [&](double g) {
                const double q = 0.25 * g * g;
                return q < bend * bend ? q / (bend + std::sqrt(bend * bend - q)) : bend;
            };
            bulge = sagitta(gap);
            bulge_before = sagitta(g1);
            // The bulge of a chord lies in the plane of the three steps, across the chord, away
            // from the third step (which lies on the rest of the circle, on its centre's side).
            auto away = [&](const double chord[3], const double other[3], double out[3]) {
                const double c2 = chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2];
                const double f = c2 > 0.0 ? (other[0] * chord[0] + other[1] * chord[1] + other[2] * chord[2]) / c2 : 0.0;
                double n[3];
                for (int k = 0; k < 3; ++k) n[k] = other[k] - f * chord[k];
                const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int k = 0; k < 3; ++k) out[k] = nl > 0.0 ? -n[k] / nl : 0.0;
            };
            const double ba[3] = {-ab[0], -ab[1], -ab[2]};
            away(bc, ba, dir);
            away(ab, ac, dir_before);
        }
    }
    const bool was_arc_chord = follows && !sweeps.empty() && sweeps.back().arc && !sweeps.back().circle;
    const size_t chord_before = sweeps.size();
    const bool before_cut = last_cut;
    close_open();
    Sweep s{};
    std::memcpy(s.from, follows || turns ? last_tip : tip, sizeof s.from);
    std::memcpy(s.tip, tip, sizeof s.tip);
    std::memcpy(s.axis, axis, sizeof s.axis);
    std::memcpy(s.axis_from, turns ? turn_from : axis, sizeof s.axis_from);
    s.turning = turns;
    s.radius = radius;
    s.floor = floor;
    s.bulge = bulge;
    s.bend = bend;
    std::memcpy(s.bulge_dir, dir, sizeof s.bulge_dir);
    s.slack = kTraceSlack + bulge;
    s.shape = shape;
    s.arc = arc;
    // Every feed step is kept, whether or not it crossed a line of the grid: the space it swept
    // holds no material, and the rapid check asks the record, not the lines.
    s.keep = true;
    (void)before_cut;
    // The chord before it lies on the same circle (when it was kept): it bulges by its own
    // sagitta on it, when that is more than it was given.
    if (was_arc_chord && sweeps.size() == chord_before) {
        Sweep& b = sweeps.back();
        if (bulge_before > b.bulge) {
            b.bulge = bulge_before;
            b.bend = bend;
            std::memcpy(b.bulge_dir, dir_before, sizeof b.bulge_dir);
            b.slack = kTraceSlack + bulge_before;
            set_box(b);
            // Wider, it may reach squares of the plan it was not filed under.
            int64_t done[4] = {0, -1, 0, -1};
            const int64_t before = filings;
            file_sweep(static_cast<uint32_t>(chord_before - 1), done);
            newest_unfiled = newest_unfiled && filings == before;
        }
    }
    open_cells[0] = 0;
    open_cells[1] = -1;
    open_cells[2] = 0;
    open_cells[3] = -1;
    record_sweep(s, open_cells);
    open_sweep = true;
    before_valid = arc && follows;
    if (before_valid) std::memcpy(before_tip, last_tip, sizeof before_tip);
    std::memcpy(last_tip, tip, sizeof last_tip);
    last_valid = true;
    last_cut = cut;
}

// Whether the sweep of a step of the tool (reach radius, lowest height above the tip floor) from
// the tool placed at `from` along from_axis to the tool placed at `tip` along `axis` may reach the
// work's box (a pitch and the slack beyond its outermost lines): the box of both placements, each
// the tool from its floor to as high up its axis as the cut takes it (kCutReachUp, or its length)
// and its reach about it, grown by what lies between them: an arc's chord bulges by at most its
// length, a step along its move's circle stays within its circle's diameter of its end, and a
// turning axis moves the column's points by at most the height times the turn. True when it cannot
// be told.
bool step_may_reach_work(const double from[3], const double from_axis[3], const double tip[3], const double axis[3],
                         double radius, double floor, bool arc, const TracePath* path)
{
    if (!(bound_work[3] > 0.0) || !(bound_work[4] > 0.0) || !(bound_work[5] > 0.0) || !(bound_work[6] > 0.0))
        return true;
    // The cut's column starts at the tip or at the centre point above it (a ball's centre).
    const double length = cut_tool_values.length1;
    const double centre = std::isfinite(tool_centre_height) ? std::fabs(tool_centre_height) : 0.0;
    const double up =
        std::fmax(kCutReachUp, std::isfinite(length) ? std::fabs(length) : 0.0) + std::fabs(radius) + centre;
    const double low = std::fmin(floor, 0.0);
    const double side = std::fabs(radius) + kTraceSlack;
    double gap2 = 0.0;
    double turn2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        gap2 += (tip[k] - from[k]) * (tip[k] - from[k]);
        turn2 += (axis[k] - from_axis[k]) * (axis[k] - from_axis[k]);
    }
    double grow = std::sqrt(turn2) * std::fmax(up, -low);
    if (arc) {
        grow += std::sqrt(gap2);
        if (path != nullptr && path->circle) {
            // The tip's distance from the circle's line.
            double w[3];
            double along = 0.0;
            for (int k = 0; k < 3; ++k) {
                w[k] = tip[k] - path->centre[k];
                along += w[k] * path->normal[k];
            }
            double r2 = 0.0;
            for (int k = 0; k < 3; ++k) r2 += (w[k] - along * path->normal[k]) * (w[k] - along * path->normal[k]);
            grow += 2.0 * std::sqrt(r2);
        }
    }
    if (!std::isfinite(grow) || !std::isfinite(up) || !std::isfinite(low)) return true;
    for (int k = 0; k < 3; ++k) {
        const double margin = bound_work[3] + kTraceSlack;
        const double first = bound_work[k] - margin;
        const double last = bound_work[k] + (bound_work[4 + k] - 1.0) * bound_work[3] + margin;
        const double lo = std::fmin(from[k] + std::fmin(low * from_axis[k], up * from_axis[k]),
                                    tip[k] + std::fmin(low * axis[k], up * axis[k])) -
                          side - grow;
        const double hi = std::fmax(from[k] + std::fmax(low * from_axis[k], up * from_axis[k]),
                                    tip[k] + std::fmax(low * axis[k], up * axis[k])) +
                          side + grow;
        if (!(lo <= last) || !(hi >= first)) {
            if (std::isnan(lo) || std::isnan(hi)) return true;
            return false;
        }
    }
    return true;
}

void hold_step(const double tip[3], const double axis[3], double radius, double floor, bool cut, bool arc,
               const TracePath* path)
{
    if (held_valid) held_after_gap = true;
    std::memcpy(held.tip, tip, sizeof held.tip);
    std::memcpy(held.axis, axis, sizeof held.axis);
    held.radius = radius;
    held.floor = floor;
    held.cut = cut;
    held.arc = arc;
    held.has_path = path != nullptr;
    if (path != nullptr) held.path = *path;
    held_valid = true;
}

}  // namespace

bool trace_records_far_steps = false;
bool trace_holding_looks_at_all = false;
std::atomic<int64_t> trace_quick_bound_misses{0};

namespace {

// Whether sweep s holds the arc (arc_in_sweep), asked of the quick bounds first. Looking at every
// sweep in full, the bounds are held against the full test instead: a sweep they would pass over
// that holds the arc is counted.
bool held_by(const Sweep& s, const TraceArc& arc, const ArcMarks& marks, const ArcSpan& span)
{
    NearPlacing near{};
    if (!trace_holding_looks_at_all)
        return may_hold_arc(s, marks) && placing_may_hold(s, arc, marks, near) && arc_in_sweep(s, arc, span, near);
    const bool held = arc_in_sweep(s, arc, span, near);
    if (held && !(may_hold_arc(s, marks) && placing_may_hold(s, arc, marks, near)))
        trace_quick_bound_misses.fetch_add(1, std::memory_order_relaxed);
    return held;
}

}  // namespace

void work_cut_trace_feed(const double tip[3], const double axis[3], double radius, double floor, bool cut, bool arc,
                         const TracePath* path)
{
    const bool had_prev = prev_valid;
    const double* from = had_prev ? prev_tip : tip;
    const double* from_axis = had_prev ? prev_axis : axis;
    const bool reaches =
        trace_records_far_steps || step_may_reach_work(from, from_axis, tip, axis, radius, floor, arc, path);
    std::memcpy(prev_tip, tip, sizeof prev_tip);
    std::memcpy(prev_axis, axis, sizeof prev_axis);
    prev_valid = true;
    if (!reaches) {
        hold_step(tip, axis, radius, floor, cut, arc, path);
        return;
    }
    if (held_valid) {
        // The step comes back toward the work from the held one: the held step starts its sweep
        // (on its own, when steps were left out before it).
        if (held_after_gap) {
            close_open();
            last_valid = false;
            before_valid = false;
            last_cut = false;
        }
        const HeldStep h = held;
        forget_held();
        feed_step(h.tip, h.axis, h.radius, h.floor, h.cut, h.arc, h.has_path ? &h.path : nullptr);
    }
    feed_step(tip, axis, radius, floor, cut, arc, path);
}

void work_cut_trace_break()
{
    forget_held();
    prev_valid = false;
    close_open();
    last_valid = false;
    before_valid = false;
    last_cut = false;
}

bool work_cut_trace_holds(const double a[3], const double b[3])
{
    return piece_in_sweeps(a, b);
}

bool work_cut_trace_holds_point(const double p[3])
{
    return sweep_holding(p) >= 0;
}

int64_t work_cut_trace_sweep_holding_arc(const TraceArc& arc)
{
    const int64_t total = static_cast<int64_t>(sweeps.size());
    if (total == 0 || !(arc.rho >= 0.0) || !std::isfinite(arc.rho) || !std::isfinite(arc.from) ||
        !std::isfinite(arc.to) || !(arc.to >= arc.from) || arc.to - arc.from > 2.0 * std::numbers::pi)
        return -1;
    const ArcMarks marks = arc_marks(arc);
    const ArcSpan span = arc_span(arc);
    const int64_t hit = last_arc_hit;
    if (hit >= 0 && hit < total && held_by(sweeps[static_cast<size_t>(hit)], arc, marks, span)) return hit;
    // A sweep that holds the arc holds its middle point: it is filed under that point's square.
    const double mid = 0.5 * (arc.from + arc.to);
    const double cm = std::cos(mid);
    const double sm = std::sin(mid);
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = arc.centre[k] + arc.rho * (cm * arc.u[k] + sm * arc.v[k]);
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return -1;
    const auto it = index_cells.find(cell_key(cell_of(p[0]), cell_of(p[1])));
    if (it == index_cells.end()) return -1;
    const std::vector<uint32_t>& list = it->second;
    const size_t last = trace_holding_looks_at_all || list.size() <= static_cast<size_t>(kHoldingLooksMost)
                            ? 0
                            : list.size() - static_cast<size_t>(kHoldingLooksMost);
    for (size_t k = list.size(); k-- > last;) {
        if (static_cast<int64_t>(list[k]) == hit) continue;
        if (held_by(sweeps[list[k]], arc, marks, span)) {
            last_arc_hit = list[k];
            return list[k];
        }
    }
    return -1;
}

bool work_cut_trace_holds_arc(const TraceArc& arc)
{
    return work_cut_trace_sweep_holding_arc(arc) >= 0;
}

bool work_cut_trace_sweep_holds_arc(int64_t id, const TraceArc& arc)
{
    if (id < 0 || id >= static_cast<int64_t>(sweeps.size())) return false;
    if (!(arc.rho >= 0.0) || !std::isfinite(arc.rho) || !std::isfinite(arc.from) || !std::isfinite(arc.to) ||
        !(arc.to >= arc.from) || arc.to - arc.from > 2.0 * std::numbers::pi)
        return false;
    NearPlacing near{};
    return arc_in_sweep(sweeps[static_cast<size_t>(id)], arc, arc_span(arc), near);
}

int32_t work_cut_trace_sweep_holds_arc_and_back(int64_t id, const TraceArc& arc, const TraceArc& back)
{
    if (id < 0 || id >= static_cast<int64_t>(sweeps.size())) return 0;
    if (!(arc.rho >= 0.0) || !std::isfinite(arc.rho) || !std::isfinite(arc.from) || !std::isfinite(arc.to) ||
        !(arc.to >= arc.from) || arc.to - arc.from > 2.0 * std::numbers::pi)
        return 0;
    const Sweep& s = sweeps[static_cast<size_t>(id)];
    const ArcSpan span = arc_span(arc);
    NearPlacing near{};
    if (!arc_in_sweep(s, arc, span, near)) return 0;
    if (!(back.rho >= 0.0) || !std::isfinite(back.rho) || !std::isfinite(back.from) || !std::isfinite(back.to) ||
        !(back.to >= back.from) || back.to - back.from > 2.0 * std::numbers::pi)
        return 1;
    const ArcSpan back_span =
        back.from == arc.from && back.to == arc.to && back.ends_known == arc.ends_known ? span : arc_span(back);
    // A circle step's placing nearest a tool depends only on where its tip lies about the circle's
    // axis: a tip carried along that axis keeps it (any placing on the way is one the test may take).
    NearPlacing near_back{};
    if (near.known && s.circle) {
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = back.tip[k] - arc.tip[k];
        const double dn = d[0] * s.normal[0] + d[1] * s.normal[1] + d[2] * s.normal[2];
        double across = 0.0;
        for (int k = 0; k < 3; ++k) across += (d[k] - dn * s.normal[k]) * (d[k] - dn * s.normal[k]);
        if (across == 0.0) near_back = near;
    }
    return arc_in_sweep(s, back, back_span, near_back) ? 2 : 1;
}

namespace {

// The shape the current tool's record sweeps (-1: none recorded, or not followed), and whether it
// lies within itself placed higher up its axis: no part of it narrows upward and it is open at
// its top.
int64_t recorded_shape_of(double radius, double floor, bool& rises)
{
    const TraceShape now = trace_shape_of_tool(radius, floor);
    rises = false;
    if (!now.exact) return -1;
    int64_t shape = -1;
    for (size_t k = 0; k < shapes.size() && shape < 0; ++k)
        if (same_shape(shapes[k], now)) shape = static_cast<int64_t>(k);
    if (shape < 0) return -1;
    const bool widening = static_cast<size_t>(shape) < shape_widening.size() && shape_widening[static_cast<size_t>(shape)];
    double top = -HUGE_VAL;
    for (int32_t k = 0; k < now.count; ++k) top = std::fmax(top, now.part[k].hi);
    rises = widening && top >= 1e6;
    return shape;
}

// Whether sweep s (of the tool's shape) holds the tool placed at tip along the unit axis: on its
// way, or higher up its axis when the tool rises within itself.
// How far from the tip a point of the shape placed at tip along the unit axis may lie and still be
// in the bound work: its points lie no farther from the axis than its widest, so only the heights
// where the axis runs within that of the work's box count, and none past the shape's top.
double reach_in_work(const TraceShape& shape, const double tip[3], const double axis[3])
{
    double top = 0.0;
    double bottom = 0.0;
    double widest = 0.0;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        top = std::fmax(top, p.hi);
        bottom = std::fmin(bottom, p.lo);
        widest = std::fmax(widest, std::fmax(trace_part_radius(p, p.lo), trace_part_radius(p, p.hi)));
        if (p.round != TRACE_PART_BAND) widest = std::fmax(widest, p.ring + p.disc);
    }
    double h_lo = bottom;
    double h_hi = top;
    for (int k = 0; k < 3; ++k) {
        const double lo = bound_work[k] - widest;
        const double hi = bound_work[k] + (bound_work[4 + k] - 1.0) * bound_work[3] + widest;
        if (std::fabs(axis[k]) > 1e-12) {
            const double e0 = (lo - tip[k]) / axis[k];
            const double e1 = (hi - tip[k]) / axis[k];
            h_lo = std::fmax(h_lo, std::fmin(e0, e1));
            h_hi = std::fmin(h_hi, std::fmax(e0, e1));
        } else if (tip[k] < lo || tip[k] > hi) {
            return 0.0;
        }
    }
    if (!(h_hi >= h_lo)) return 0.0;
    const double h = std::fmax(std::fabs(h_lo), std::fabs(h_hi));
    return std::sqrt(h * h + widest * widest);
}

bool sweep_holds_placing(const Sweep& s, int64_t shape, bool rises, const double tip[3], const double axis[3])
{
    constexpr double kNear = 0.25 * kTraceSlack;
    if (s.turning) {
        // A step whose axis turned holds the placings along its way: the tip where it passes, the
        // axis the one it had there, to within what moves no point of the tool that may lie in the
        // work farther than the slack allows.
        if (s.circle || s.shape != static_cast<uint32_t>(shape)) return false;
        double d[3];
        double w[3];
        double dd = 0.0;
        double wd = 0.0;
        for (int k = 0; k < 3; ++k) {
            d[k] = s.tip[k] - s.from[k];
            w[k] = tip[k] - s.from[k];
            dd += d[k] * d[k];
            wd += w[k] * d[k];
        }
        const double t = dd > 1e-18 ? std::fmax(0.0, std::fmin(1.0, wd / dd)) : 0.0;
        // (An arc's chord carried out to its arc.)
        const double bulge = arc_off(s, 0.5 * std::sqrt(dd), t);
        double off = 0.0;
        double at_axis[3];
        double len = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double e = w[k] - t * d[k] - bulge * s.bulge_dir[k];
            off += e * e;
            at_axis[k] = (1.0 - t) * s.axis_from[k] + t * s.axis[k];
            len += at_axis[k] * at_axis[k];
        }
        len = std::sqrt(len);
        if (!(std::sqrt(off) <= kNear) || !(len > 0.0)) return false;
        double turn = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double e = at_axis[k] / len - axis[k];
            turn += e * e;
        }
        return std::sqrt(turn) * reach_in_work(shapes[s.shape], tip, axis) + std::sqrt(off) <= kNear;
    }
    if (s.shape != static_cast<uint32_t>(shape) || std::fabs(s.axis[0] - axis[0]) > 1e-9 ||
        std::fabs(s.axis[1] - axis[1]) > 1e-9 || std::fabs(s.axis[2] - axis[2]) > 1e-9)
        return false;
    double w[3];
    double d[3];
    double wp[3];
    double dp[3];
    double wa;
    double da;
    split_along_axis(s, tip, axis, w, d, wa, da, wp, dp);
    const double dd = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
    double t = dd > 1e-18 ? (wp[0] * dp[0] + wp[1] * dp[1] + wp[2] * dp[2]) / dd : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    // The tool on the way at t (an arc's chord carried out to its arc), and how far up its axis
    // the tip lies from there.
    double rest[3];
    if (s.circle) {
        double at[3];
        circle_at(s, circle_nearest(s, tip), at);
        for (int k = 0; k < 3; ++k) rest[k] = tip[k] - at[k];
    } else {
        const double chord = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double off = arc_off(s, 0.5 * chord, t);
        for (int k = 0; k < 3; ++k) rest[k] = w[k] - t * d[k] - off * s.bulge_dir[k];
    }
    const double up = rest[0] * axis[0] + rest[1] * axis[1] + rest[2] * axis[2];
    double side = 0.0;
    for (int k = 0; k < 3; ++k) side += (rest[k] - up * axis[k]) * (rest[k] - up * axis[k]);
    if (std::sqrt(side) > kNear || up < -kNear) return false;
    return !(up > kNear && !rises);
}

}  // namespace

int64_t work_cut_trace_sweep_holding_tool(const double tip[3], const double axis[3], double radius, double floor)
{
    bool rises = false;
    const int64_t shape = recorded_shape_of(radius, floor, rises);
    if (shape < 0) return -1;
    const auto it = index_cells.find(cell_key(cell_of(tip[0]), cell_of(tip[1])));
    if (it == index_cells.end()) return -1;
    // The newest first: a tool comes back onto what it cut last.
    const std::vector<uint32_t>& list = it->second;
    const size_t last = trace_holding_looks_at_all || list.size() <= static_cast<size_t>(kHoldingLooksMost)
                            ? 0
                            : list.size() - static_cast<size_t>(kHoldingLooksMost);
    for (size_t k = list.size(); k-- > last;)
        if (sweep_holds_placing(sweeps[list[k]], shape, rises, tip, axis)) return list[k];
    return -1;
}

bool work_cut_trace_sweep_holds_tool(int64_t id, const double tip[3], const double axis[3], double radius, double floor)
{
    if (id < 0 || id >= static_cast<int64_t>(sweeps.size())) return false;
    bool rises = false;
    const int64_t shape = recorded_shape_of(radius, floor, rises);
    return shape >= 0 && sweep_holds_placing(sweeps[static_cast<size_t>(id)], shape, rises, tip, axis);
}

bool work_cut_trace_holds_tool(const double tip[3], const double axis[3], double radius, double floor)
{
    return work_cut_trace_sweep_holding_tool(tip, axis, radius, floor) >= 0;
}

bool work_cut_trace_complete()
{
    return !sweeps.empty() && places.empty();
}

bool work_cut_trace_allows_piece(const GridView& v, double u, double w, double lo, double hi, double depth)
{
    double a[3];
    double b[3];
    a[v.axis_a] = b[v.axis_a] = u;
    a[v.axis_b] = b[v.axis_b] = w;
    a[v.axis_line] = lo;
    b[v.axis_line] = hi;
    if (piece_in_sweeps(a, b)) return true;
    return depth <= bound_tolerance && in_places(a) && in_places(b);
}

int64_t work_cut_trace_count()
{
    return static_cast<int64_t>(sweeps.size());
}

int64_t work_cut_trace_filings()
{
    return filings;
}

bool work_cut_trace_inherited()
{
    return !places.empty();
}

int64_t work_cut_sweep_count()
{
    return work_cut_trace_count();
}

bool work_cut_sweep_inherited()
{
    return work_cut_trace_inherited();
}

int64_t work_cut_sweep_filings()
{
    return work_cut_trace_filings();
}
