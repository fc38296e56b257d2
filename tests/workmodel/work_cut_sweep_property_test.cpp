// The cut itself against geometry worked out apart from the work model, drawn from a seed. Each case
// draws a tool of one of the shapes the tool table holds at a random size (flat end, face mill, ball,
// bull nose, tapered end mill with or without a corner, drill point with or without a flat tip,
// chamfer mill, taper ball, lollipop, T-slot cutter), a grid pitch, a move pitch and a path (a line
// at any heading and slope, or an arc or a helix in the XY, ZX or YZ plane), with the tool's axis
// upright, tilted and held, or turning steadily along the move. The move is cut into a block in
// steps of the move pitch, as the run splits a move (max(1, ceil(length / pitch)) steps, the start
// included), and then every dexel line of the three grids is judged against the block less the
// union of the tool's poses along the path:
//  - the tool is its meridian section (the full section through the axis) as a union of convex
//    polygons and discs, reaching without end up its axis; a point's signed distance from one pose
//    is its distance in that pose's meridian plane from the section (negative inside);
//  - material left (the ends and points along every remaining segment) must not lie inside any
//    pose along the path deeper than 0.02 mm plus what the steps leave there: a pose a parameter
//    distance dt from the nearest step lies within a rigid motion of it that moves no point of the
//    block by more than Lc dt (Lc the largest speed of any block point fixed to the tool), so a
//    point deeper than that in it is inside the step's pose. At the steps the allowance is 0.02.
//  - material removed (points along every removed piece) must lie within 0.02 mm of some pose,
//    unless the piece lies within the grid layer of a line where the cut removed material inside a
//    pose: a cut shorter than a pitch takes the rest of its segment with it when that rest lies in
//    the same layer (no sliver thinner than the grid is left).
// Cases at a fine grid and move pitch also compare each grid's removed volume with the volume of
// the block inside the union of the poses, sampled on a jittered lattice (the steps' own volume is
// the mean the cut forms of the grids' and is not judged here). The poses' union is searched by
// bounds: a pose's signed distance changes by at most Lc dt with the parameter, so whole runs of
// poses are passed over once their bound clears the threshold. Each case draws from a generator of
// its own (the seed and its number): ZORVEK_CUT_SEED, ZORVEK_CUT_FIRST and ZORVEK_CUT_CASES run any
// of them by hand.
#include <gtest/gtest.h>

#include "cut_test_support.h"
#include "cut_work_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_sweep_property_test {

namespace {

using cuttest::CellData;
using cuttest::grid_volume;
using cuttest::read_line;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kTolerance = 0.02;
constexpr double kTop = 1.0e4;  // the section's top: the tool reaches without end up its axis

WorkModel block;

// ---------------------------------------------------------------------------------------------
// The tool's meridian section
// ---------------------------------------------------------------------------------------------

struct Piece {
    bool disc;
    std::vector<std::array<double, 2>> corners;  // convex polygon, counter-clockwise
    double cx, cy, r;                             // disc
    std::vector<std::array<double, 3>> edges;     // per edge its outward unit normal and offset
};

// Each edge's outward unit normal (nx, ny) and c, so that nx x + ny y - c is the distance from its
// line (positive outside).
void measure_edges(Piece& p)
{
    // A corner given twice (a drill's point without a flat tip) would make an edge of no length.
    std::vector<std::array<double, 2>> kept;
    for (const auto& c : p.corners)
        if (kept.empty() || std::hypot(c[0] - kept.back()[0], c[1] - kept.back()[1]) > 1e-12) kept.push_back(c);
    while (kept.size() > 1 && std::hypot(kept[0][0] - kept.back()[0], kept[0][1] - kept.back()[1]) <= 1e-12)
        kept.pop_back();
    p.corners = kept;
    p.edges.clear();
    const size_t n = p.corners.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = p.corners[i];
        const auto& b = p.corners[(i + 1) % n];
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        const double nx = len > 0.0 ? (b[1] - a[1]) / len : 0.0;
        const double ny = len > 0.0 ? -(b[0] - a[0]) / len : 0.0;
        p.edges.push_back({nx, ny, nx * a[0] + ny * a[1]});
    }
}

struct Section {
    std::vector<Piece> pieces;
};

double segment_distance(double px, double py, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
    const double ex = b[0] - a[0];
    const double ey = b[1] - a[1];
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0.0 ? ((px - a[0]) * ex + (py - a[1]) * ey) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - a[0] - t * ex;
    const double dy = py - a[1] - t * ey;
    return std::sqrt(dx * dx + dy * dy);
}

double piece_distance(const Piece& p, double x, double y)
{
    if (p.disc) return std::hypot(x - p.cx, y - p.cy) - p.r;
    // Inside, the least distance from an edge's line; outside, the nearest point lies on an edge
    // the point stands outside of.
    const size_t n = p.corners.size();
    double inside = -HUGE_VAL;
    for (const auto& e : p.edges) inside = std::max(inside, e[0] * x + e[1] * y - e[2]);
    if (inside <= 0.0) return inside;
    double d = HUGE_VAL;
    for (size_t i = 0; i < n; ++i) {
        const auto& e = p.edges[i];
        if (e[0] * x + e[1] * y - e[2] > 0.0)
            d = std::min(d, segment_distance(x, y, p.corners[i], p.corners[(i + 1) % n]));
    }
    return d;
}

// Signed distance from the section: exact outside; inside, the depth in the piece it lies deepest
// in (the union may be deeper, so material left is judged no more strictly than the shape says).
double section_distance(const Section& s, double rho, double h)
{
    double d = HUGE_VAL;
    for (const Piece& p : s.pieces) d = std::min(d, piece_distance(p, rho, h));
    return d;
}

Piece rect(double x0, double y0, double x1, double y1)
{
    return Piece{false, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0, 0, 0, {}};
}

Piece disc(double cx, double cy, double r)
{
    return Piece{true, {}, cx, cy, r, {}};
}

// A section symmetric about the axis from the right half's corners (from the bottom on the axis
// side up to the top), closed by its mirror.
Piece mirrored(const std::vector<std::array<double, 2>>& right)
{
    Piece p{false, {}, 0, 0, 0, {}};
    for (const auto& c : right) p.corners.push_back(c);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if ((*it)[0] > 0.0) p.corners.push_back({-(*it)[0], (*it)[1]});
    return p;
}

// A corner of radius r at the ends of both sides of the axis: two discs.
void corner_discs(Section& s, double x, double y, double r)
{
    if (r <= 0.0) return;
    s.pieces.push_back(disc(x, y, r));
    s.pieces.push_back(disc(-x, y, r));
}

// ---------------------------------------------------------------------------------------------
// The tools
// ---------------------------------------------------------------------------------------------

enum Shape { FLAT_END, FACE_MILL, BALL_END, BULL_NOSE, TAPERED, DRILL_POINT, CHAMFER, TAPER_BALL, LOLLIPOP, T_SLOT,
             kShapes };
const char* const kShapeNames[kShapes] = {"flat end", "face mill", "ball", "bull nose", "tapered end mill",
                                          "drill", "chamfer mill", "taper ball", "lollipop", "T-slot cutter"};

struct Tool {
    Shape shape;
    Section section;
    double reach_radius;  // the largest radius of the section
    std::string text;
};

float f32(double v)
{
    return static_cast<float>(v);
}

void start_tool(int32_t type)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
}

void finish_tool()
{
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 3 * 16;
}

// Draws a tool of the shape with a diameter near `size`, makes it current as the tool table would
// and works out its section from the same (single-precision) sizes.
template <class Uniform>
Tool draw_tool(Shape shape, double size, Uniform&& uniform)
{
    Tool tool{shape, {}, 0.0, kShapeNames[shape]};
    Section& s = tool.section;
    char text[200];
    switch (shape) {
    case FLAT_END:
    case FACE_MILL:
    case BALL_END:
    case BULL_NOSE: {
        const double D = f32(size);
        const double R = D / 2;
        double r = 0.0;
        if (shape == BALL_END) r = R;
        if (shape == BULL_NOSE) r = f32(uniform(0.1, 0.45) * D);
        if (shape == FACE_MILL) r = f32(uniform(0.0, 0.08) * D);
        const int32_t type = r == 0.0 ? FLAT : r == R ? BALL : BULL;
        start_tool(type);
        current_tool.diameter = f32(D);
        current_tool.corner_radius = f32(r);
        current_tool.length = f32(shape == FACE_MILL ? 0.4 * D : 3.0 * D);
        if (type == BULL) {
            current_tool.corner_offset = f32(R - r);
            current_tool.corner_height = f32(r);
        } else if (type == BALL) {
            current_tool.corner_height = f32(R);
        }
        s.pieces.push_back(rect(-(R - r), 0.0, R - r, kTop));
        s.pieces.push_back(rect(-R, r, R, kTop));
        corner_discs(s, R - r, r, r);
        tool.reach_radius = R;
        std::snprintf(text, sizeof text, " D %.4g r %.4g", D, r);
        break;
    }
    case TAPERED:
    case CHAMFER: {
        // Side at beta from the axis through the radius R at the tip plane, to the top radius Rt at
        // the height where the side reaches it; a corner of radius r tangent to the bottom and side.
        const double beta = f32(shape == TAPERED ? uniform(2.0, 25.0) : uniform(20.0, 60.0));
        const double D = f32(shape == TAPERED ? size : uniform(0.1, 0.4) * size);
        const double R = D / 2;
        const double r = shape == TAPERED && uniform(0.0, 1.0) < 0.6 ? f32(uniform(0.05, 0.4) * R) : 0.0;
        const double tb = std::tan(beta * kDeg);
        double h = f32(shape == TAPERED ? uniform(1.0, 3.0) * size : 2.0 * size);
        double Rt = R + h * tb;
        start_tool(DRILL);
        current_tool.diameter = f32(D);
        current_tool.corner_radius = f32(r);
        current_tool.corner_offset = f32(R - r);
        current_tool.corner_height = f32(r);
        current_tool.side_angle = f32(beta);
        if (shape == CHAMFER) {
            // A chamfer mill: the cone ends at the larger diameter Dmax, well below the edge's end.
            const double dmax = f32(std::max(D + 0.2, size));
            current_tool.max_diameter = f32(dmax);
            Rt = dmax / 2;
        }
        current_tool.length = f32(h);
        const double ht = (Rt - R) / tb;  // where the side reaches Rt
        // The corner's centre (xc, r): tangent to the bottom and at distance r inside the side.
        const double xc = R - r * (1.0 - std::sin(beta * kDeg)) / std::cos(beta * kDeg);
        const double xs = xc + r * std::cos(beta * kDeg);      // the side's tangent point
        const double ys = r - r * std::sin(beta * kDeg);
        if (r > 0.0)
            s.pieces.push_back(mirrored({{0.0, 0.0}, {xc, 0.0}, {xs, ys}, {Rt, ht}, {Rt, kTop}, {0.0, kTop}}));
        else
            s.pieces.push_back(mirrored({{0.0, 0.0}, {R, 0.0}, {Rt, ht}, {Rt, kTop}, {0.0, kTop}}));
        corner_discs(s, xc, r, r);
        tool.reach_radius = Rt;
        std::snprintf(text, sizeof text, " D %.4g r %.4g beta %.4g top D %.4g at %.4g", D, r, beta, 2 * Rt, ht);
        break;
    }
    case DRILL_POINT: {
        // Bottom angle alpha from the tip plane: the point rises from the flat tip t0 to R.
        const double D = f32(size);
        const double R = D / 2;
        const double alpha = f32(uniform(15.0, 60.0));
        const double a2 = uniform(0.0, 1.0) < 0.5 ? f32(uniform(0.05, 0.5) * D) : 0.0;
        start_tool(DRILL);
        current_tool.diameter = f32(D);
        current_tool.bottom_angle = f32(alpha);
        current_tool.bottom_angle_extra = f32(a2);
        current_tool.corner_offset = f32(R);
        current_tool.length = f32(3.0 * D);
        const double t0 = a2 / 2;
        const double hp = (R - t0) * std::tan(alpha * kDeg);
        s.pieces.push_back(mirrored({{0.0, 0.0}, {t0, 0.0}, {R, hp}, {R, kTop}, {0.0, kTop}}));
        tool.reach_radius = R;
        std::snprintf(text, sizeof text, " D %.4g alpha %.4g flat tip %.4g", D, alpha, a2);
        break;
    }
    case TAPER_BALL: {
        // A ball of radius r with a side tangent to it at beta from the axis, to the edge's end h.
        const double r = f32(0.5 * size);
        const double beta = f32(uniform(2.0, 20.0));
        const double b = beta * kDeg;
        const double D = f32(2 * r * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b)));
        const double h = f32(uniform(1.5, 3.0) * size);
        start_tool(TAPERBALL);
        current_tool.diameter = f32(D);
        current_tool.corner_radius = f32(r);
        current_tool.corner_height = f32(r);
        current_tool.side_angle = f32(beta);
        current_tool.length = f32(h);
        const double tx = r * std::cos(b);
        const double ty = r - r * std::sin(b);
        const double Rt = tx + (h - ty) * std::tan(b);
        s.pieces.push_back(disc(0.0, r, r));
        s.pieces.push_back(mirrored({{0.0, ty}, {tx, ty}, {Rt, h}, {Rt, kTop}, {0.0, kTop}}));
        tool.reach_radius = Rt;
        std::snprintf(text, sizeof text, " r %.4g beta %.4g h %.4g", r, beta, h);
        break;
    }
    case LOLLIPOP: {
        const double D = f32(size);
        const double R = D / 2;
        const double sd = f32(uniform(0.25, 0.75) * D);
        start_tool(SPHERE);
        current_tool.diameter = f32(D);
        current_tool.shank_diameter = f32(sd);
        current_tool.length = f32(5.0 * D);
        s.pieces.push_back(disc(0.0, R, R));
        s.pieces.push_back(rect(-sd / 2, R, sd / 2, kTop));
        tool.reach_radius = R;
        std::snprintf(text, sizeof text, " D %.4g shank %.4g", D, sd);
        break;
    }
    case T_SLOT:
    case kShapes: {
        // A disc of diameter D and height a, lower corner r and upper corner r2, on a shank s.
        const double D = f32(size);
        const double R = D / 2;
        const double a = f32(uniform(0.15, 0.4) * D);
        const double r = uniform(0.0, 1.0) < 0.7 ? f32(uniform(0.0, 0.45) * a) : 0.0;
        const double r2 = uniform(0.0, 1.0) < 0.5 ? f32(uniform(0.0, 0.45) * a) : 0.0;
        const double sd = f32(uniform(0.3, 0.8) * (D - 2 * std::max(r, r2)));
        start_tool(T_THROW);
        current_tool.diameter = f32(D);
        current_tool.t_throw_height = f32(a);
        current_tool.length = f32(a);
        current_tool.corner_radius = f32(r);
        current_tool.upper_corner_radius = f32(r2);
        current_tool.shank_diameter = f32(sd);
        s.pieces.push_back(rect(-R, r, R, a - r2));
        s.pieces.push_back(rect(-(R - r), 0.0, R - r, r));
        s.pieces.push_back(rect(-(R - r2), a - r2, R - r2, a));
        corner_discs(s, R - r, r, r);
        corner_discs(s, R - r2, a - r2, r2);
        s.pieces.push_back(rect(-sd / 2, 0.0, sd / 2, kTop));
        tool.reach_radius = R;
        std::snprintf(text, sizeof text, " D %.4g a %.4g r %.4g r2 %.4g shank %.4g", D, a, r, r2, sd);
        break;
    }
    }
    tool.text += text;
    for (Piece& p : s.pieces) measure_edges(p);
    finish_tool();
    return tool;
}

// ---------------------------------------------------------------------------------------------
// Paths and poses
// ---------------------------------------------------------------------------------------------

struct Pose {
    double tip[3];
    double axis[3];
};

double signed_distance(const Section& s, const Pose& pose, const double x[3])
{
    const double v[3] = {x[0] - pose.tip[0], x[1] - pose.tip[1], x[2] - pose.tip[2]};
    const double h = v[0] * pose.axis[0] + v[1] * pose.axis[1] + v[2] * pose.axis[2];
    const double rho2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - h * h;
    return section_distance(s, std::sqrt(std::max(0.0, rho2)), h);
}

struct Path {
    bool arc;
    int plane;  // 0 XY (G17), 1 ZX (G18), 2 YZ (G19)
    double start[3], end[3];
    double centre[3], e1[3], e2[3], normal[3];
    double radius, angle0, sweep, rise;
    double tilt0, tilt1, lean0, lean1;
    double length;
};

Pose pose_at(const Path& p, double t)
{
    Pose q{};
    if (p.arc) {
        const double a = p.angle0 + t * p.sweep;
        for (int k = 0; k < 3; ++k)
            q.tip[k] =
                p.centre[k] + p.radius * (std::cos(a) * p.e1[k] + std::sin(a) * p.e2[k]) + t * p.rise * p.normal[k];
    } else {
        for (int k = 0; k < 3; ++k) q.tip[k] = p.start[k] + t * (p.end[k] - p.start[k]);
    }
    const double tilt = p.tilt0 + t * (p.tilt1 - p.tilt0);
    const double lean = p.lean0 + t * (p.lean1 - p.lean0);
    q.axis[0] = std::sin(tilt) * std::cos(lean);
    q.axis[1] = std::sin(tilt) * std::sin(lean);
    q.axis[2] = std::cos(tilt);
    return q;
}

// The poses along the path at a fine spacing, how far each lies (in the path's parameter) from the
// nearest step, and Lc: the most any point of the block fixed to the tool moves per unit of the
// parameter (the tip's speed plus the axis's turn times the farthest block corner's distance).
struct Sweep {
    std::vector<Pose> poses;
    std::vector<double> from_step;  // parameter distance to the nearest step
    double dt;                      // the fine spacing
    double speed;                   // Lc
};

Sweep sweep_of(const Path& p, int steps, const double box[6])
{
    Sweep w;
    const int per_step = std::max(1, static_cast<int>(std::ceil((p.length / steps) / 0.02)));
    const int m = steps * per_step;
    w.dt = 1.0 / m;
    for (int k = 0; k <= m; ++k) {
        w.poses.push_back(pose_at(p, static_cast<double>(k) / m));
        const int off = k % per_step;
        w.from_step.push_back(std::min(off, per_step - off) * w.dt);
    }
    double far = 0.0;
    for (const Pose& q : w.poses)
        for (int c = 0; c < 8; ++c) {
            const double corner[3] = {box[(c & 1) ? 3 : 0], box[(c & 2) ? 4 : 1], box[(c & 4) ? 5 : 2]};
            far = std::max(far, std::hypot(corner[0] - q.tip[0], corner[1] - q.tip[1], corner[2] - q.tip[2]));
        }
    double most = 0.0;
    for (int k = 0; k < m; ++k) {
        const Pose& a = w.poses[k];
        const Pose& b = w.poses[k + 1];
        const double move = std::hypot(b.tip[0] - a.tip[0], b.tip[1] - a.tip[1], b.tip[2] - a.tip[2]);
        const double chord = std::hypot(b.axis[0] - a.axis[0], b.axis[1] - a.axis[1], b.axis[2] - a.axis[2]);
        const double turn = 2.0 * std::asin(std::min(1.0, 0.5 * chord));
        most = std::max(most, move + far * turn);
    }
    // Each fine interval's motion is bounded by its own chord; a little over for the steps between.
    w.speed = 1.02 * most / w.dt + 1e-9;
    return w;
}

// Whether some pose in [lo, hi] has sd + allowance * from_step below `below` (allowance 0 for the
// plain distance). The value changes by at most (1 + allowance) * speed * dt per pose.
bool any_below(const Section& s, const Sweep& w, const double x[3], double below, bool allowance, int lo, int hi)
{
    if (lo > hi) return false;
    const int mid = (lo + hi) / 2;
    const double v = signed_distance(s, w.poses[mid], x) + (allowance ? w.speed * w.from_step[mid] : 0.0);
    if (v < below) return true;
    const double rate = (allowance ? 2.0 : 1.0) * w.speed * w.dt;
    if (v - rate * std::max(mid - lo, hi - mid) >= below) return false;
    // The half whose nearer end lies closer to the point first.
    auto gap = [&](int k) {
        const double* t = w.poses[k].tip;
        return std::hypot(x[0] - t[0], x[1] - t[1], x[2] - t[2]);
    };
    const bool left_first = mid - 1 >= lo && (mid + 1 > hi || gap(mid - 1) <= gap(mid + 1));
    if (left_first)
        return any_below(s, w, x, below, allowance, lo, mid - 1) || any_below(s, w, x, below, allowance, mid + 1, hi);
    return any_below(s, w, x, below, allowance, mid + 1, hi) || any_below(s, w, x, below, allowance, lo, mid - 1);
}

// The least signed distance from the poses (for the messages).
double least_distance(const Section& s, const Sweep& w, const double x[3])
{
    double best = HUGE_VAL;
    for (const Pose& q : w.poses) best = std::min(best, signed_distance(s, q, x));
    return best;
}

struct Tally {
    int64_t points = 0;
    int volume_cases = 0;
};

class CutSweep : public CutWorkFixture {
protected:
    CutSweep() : CutWorkFixture(block) {}
    void run_case(uint32_t seed, int c, Tally& tally);
};

uint32_t env_number(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

struct Segments {
    std::vector<double> p;
};

}  // namespace

// One case, drawn from its own generator: the seed and the case's number.
void CutSweep::run_case(uint32_t seed, int c, Tally& tally)
{
    std::seed_seq seq{seed, static_cast<uint32_t>(c)};
    std::mt19937 rng(seq);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    {
        const Shape shape = static_cast<Shape>(rng() % kShapes);
        const bool fine = c % 12 == 11;  // cases whose volume is compared as well
        const double size = uniform(1.0, 12.0);
        // The grid: from a tenth of a millimetre to 2 mm, no finer than the tool's size over 8 (over
        // 14 for the volume cases) so that a case stays small.
        const double pitch =
            fine ? std::clamp(size / 14.0, 0.1, 2.0) : std::clamp(uniform(size / 8.0, size / 1.5), 0.1, 2.0);
        const Tool tool = draw_tool(shape, size, uniform);
        const double R = tool.reach_radius;
        move_pitch_length = fine ? std::max(0.02, std::min(0.1, 0.05 * R)) : uniform(0.1, 2.0);
        // The block: about the tool's size on every side of the path's middle.
        const double half = 1.8 * std::max(R, 0.5 * size);
        const double depth = 1.4 * std::max(R, 0.5 * size);
        const double box[6] = {-half - uniform(0.0, pitch), -half - uniform(0.0, pitch), -depth - uniform(0.0, pitch),
                               half, half, 0.0};
        // The path.
        Path path{};
        path.arc = rng() % 2 == 0;
        const bool turning = rng() % 3 == 0;
        const bool upright = !turning && rng() % 3 == 0;
        path.tilt0 = upright ? 0.0 : uniform(0.0, 40.0) * kDeg;
        path.lean0 = uniform(-kPi, kPi);
        path.tilt1 = turning ? uniform(0.0, 40.0) * kDeg : path.tilt0;
        path.lean1 = turning ? path.lean0 + uniform(-90.0, 90.0) * kDeg : path.lean0;
        const double mid_z = uniform(-0.8 * depth, 0.2 * R);
        std::string what;
        if (!path.arc) {
            const double heading = uniform(-kPi, kPi);
            // Any slope from level to straight down or up; mostly gentle.
            const double slope = rng() % 5 == 0 ? uniform(-90.0, 90.0) * kDeg : uniform(-30.0, 30.0) * kDeg;
            const double len = uniform(0.5, 2.5) * R + 0.3;
            const double d[3] = {std::cos(slope) * std::cos(heading), std::cos(slope) * std::sin(heading),
                                 std::sin(slope)};
            for (int k = 0; k < 3; ++k) {
                const double centre = k == 2 ? mid_z : uniform(-0.3, 0.3) * half;
                path.start[k] = centre - 0.5 * len * d[k];
                path.end[k] = centre + 0.5 * len * d[k];
            }
            path.length = len;
            what = "line heading " + std::to_string(heading / kDeg) + " slope " + std::to_string(slope / kDeg);
        } else {
            path.plane = static_cast<int>(rng() % 3);
            const int n = path.plane == 0 ? 2 : path.plane == 1 ? 1 : 0;
            const int a = path.plane == 0 ? 0 : path.plane == 1 ? 2 : 1;
            const int b = path.plane == 0 ? 1 : path.plane == 1 ? 0 : 2;
            path.e1[a] = 1.0;
            path.e2[b] = 1.0;
            path.normal[n] = 1.0;
            path.radius = uniform(0.3, 1.5) * R + 0.2;
            path.angle0 = uniform(-kPi, kPi);
            path.sweep = (rng() % 2 == 0 ? 1.0 : -1.0) * uniform(20.0, 300.0) * kDeg;
            path.rise = rng() % 2 == 0 ? 0.0 : uniform(-0.6, 0.6) * R;
            path.centre[0] = uniform(-0.2, 0.2) * half;
            path.centre[1] = uniform(-0.2, 0.2) * half;
            path.centre[2] = mid_z;
            // Keep the arc's lowest point within the block's depth less a little.
            path.centre[n] -= 0.5 * path.rise;
            const double arc_len = std::fabs(path.sweep) * path.radius;
            path.length = std::sqrt(arc_len * arc_len + path.rise * path.rise);
            what = std::string(path.plane == 0 ? "G17" : path.plane == 1 ? "G18" : "G19") +
                   (path.rise != 0.0 ? " helix" : " arc") + " radius " + std::to_string(path.radius) + " sweep " +
                   std::to_string(path.sweep / kDeg) + " rise " + std::to_string(path.rise);
        }
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << " case " << c << ": " << tool.text << ", pitch " << pitch << ", move pitch "
                     << move_pitch_length << ", " << what
                     << (turning ? ", axis turning " : upright ? ", upright" : ", tilted ")
                     << path.tilt0 / kDeg << ".." << path.tilt1 / kDeg << " lean " << path.lean0 / kDeg << ".."
                     << path.lean1 / kDeg);

        // Cut the move in steps, as the run does.
        make_block(box, pitch);
        if (HasFatalFailure()) return;
        std::vector<Segments> before[3];
        for (int k = 0; k < 3; ++k) {
            const GridView& g = grid_views[k];
            for (int32_t j = 0; j < g.count_b; ++j)
                for (int32_t i = 0; i < g.count_a; ++i) before[k].push_back({read_line(k, i, j).p});
        }
        const double volume_before[3] = {grid_volume(0), grid_volume(1), grid_volume(2)};
        const int steps = std::max(1, static_cast<int>(std::ceil(path.length / move_pitch_length)));
        ++cut_step_path.move;
        cut_step_path.circle = 0;
        motion_kind = 1;
        for (int k = 0; k <= steps; ++k) {
            const Pose q = pose_at(path, static_cast<double>(k) / steps);
            work_cut_step(block, q.tip, q.axis);
        }

        // Judge every line.
        const Sweep sweep = sweep_of(path, steps, box);
        const int last = static_cast<int>(sweep.poses.size()) - 1;
        const double spacing = std::clamp(0.4 * R, 0.1, 0.5);
        int left_inside = 0;
        int taken_outside = 0;
        for (int k = 0; k < 3 && left_inside + taken_outside < 5; ++k) {
            const GridView& g = grid_views[k];
            for (int32_t j = 0; j < g.count_b && left_inside + taken_outside < 5; ++j) {
                for (int32_t i = 0; i < g.count_a && left_inside + taken_outside < 5; ++i) {
                    const CellData now = read_line(k, i, j);
                    const std::vector<double>& was = before[k][i + static_cast<size_t>(j) * g.count_a].p;
                    double x[3];
                    x[g.axis_a] = g.coords_a[i];
                    x[g.axis_b] = g.coords_b[j];
                    auto where = [&](double t) {
                        return ::testing::Message() << "line " << "XYZ"[g.axis_line] << " through (" << x[g.axis_a]
                                                    << ", " << x[g.axis_b] << ") at " << t;
                    };
                    // Material left: its ends and points along it.
                    for (size_t e = 0; e + 1 < now.p.size(); e += 2) {
                        const double lo = now.p[e];
                        const double hi = now.p[e + 1];
                        const int n = std::max(1, static_cast<int>(std::ceil((hi - lo) / spacing)));
                        for (int q = 0; q <= n; ++q) {
                            x[g.axis_line] = lo + (hi - lo) * q / n;
                            ++tally.points;
                            if (!any_below(tool.section, sweep, x, -kTolerance, true, 0, last)) continue;
                            ADD_FAILURE() << where(x[g.axis_line]) << ": material left "
                                          << -least_distance(tool.section, sweep, x)
                                          << " mm inside the tool's poses (segment " << lo << ".." << hi << ")";
                            ++left_inside;
                            break;
                        }
                    }
                    // Material removed: points along each piece of the block the line lost.
                    std::vector<double> gone;  // pieces of `was` not in `now`
                    for (size_t e = 0; e + 1 < was.size(); e += 2) {
                        double from = was[e];
                        for (size_t f = 0; f + 1 < now.p.size(); f += 2) {
                            if (now.p[f + 1] <= from || now.p[f] >= was[e + 1]) continue;
                            if (now.p[f] > from) gone.insert(gone.end(), {from, now.p[f]});
                            from = std::max(from, now.p[f + 1]);
                        }
                        if (from < was[e + 1]) gone.insert(gone.end(), {from, was[e + 1]});
                    }
                    const double origin = g.coords_line[0];
                    for (size_t e = 0; e + 1 < gone.size(); e += 2) {
                        const double lo = gone[e];
                        const double hi = gone[e + 1];
                        const int n = std::max(2, static_cast<int>(std::ceil((hi - lo) / spacing)));
                        for (int q = 1; q < n; ++q) {
                            const double t = lo + (hi - lo) * q / n;
                            x[g.axis_line] = t;
                            ++tally.points;
                            if (any_below(tool.section, sweep, x, kTolerance, false, 0, last)) continue;
                            // A rest thinner than the grid taken with a cut in the same layer.
                            const double layer = std::floor((t - origin) / g.pitch);
                            const double l0 = std::max(lo, origin + layer * g.pitch);
                            const double l1 = std::min(hi, origin + (layer + 1) * g.pitch);
                            bool sliver = false;
                            for (int u = 0; u <= 40 && !sliver; ++u) {
                                x[g.axis_line] = l0 + (l1 - l0) * u / 40;
                                sliver = any_below(tool.section, sweep, x, kTolerance, false, 0, last);
                            }
                            x[g.axis_line] = t;
                            if (sliver) continue;
                            ADD_FAILURE() << where(t) << ": material taken " << least_distance(tool.section, sweep, x)
                                          << " mm outside every pose of the tool (removed piece " << lo << ".." << hi
                                          << ")";
                            ++taken_outside;
                            break;
                        }
                    }
                }
            }
        }
        if (left_inside + taken_outside > 0) return;

        if (fine) {
            // The removed volume against the block inside the poses' union, sampled on a jittered
            // lattice of cells of about a tenth of the tool's radius. A grid sums its lines'
            // lengths over cells of pitch squared, so it may err by up to half a pitch times the
            // removed region's surface seen along each of its two cross axes; the lattice counts
            // that surface (the changes of inside to outside between neighbours, the block's faces
            // included), and 3 % more stands for the lattice's own error.
            ++tally.volume_cases;
            const double cell = std::max(R / 10.0, 0.05);
            int n[3];
            double size_of[3];
            for (int k = 0; k < 3; ++k) {
                n[k] = static_cast<int>(std::ceil((box[k + 3] - box[k]) / cell));
                size_of[k] = (box[k + 3] - box[k]) / n[k];
            }
            std::vector<uint8_t> in(static_cast<size_t>(n[0]) * n[1] * n[2], 0);
            auto at = [&](int i, int j, int k) -> uint8_t {
                if (i < 0 || j < 0 || k < 0 || i >= n[0] || j >= n[1] || k >= n[2]) return 0;
                return in[i + static_cast<size_t>(n[0]) * (j + static_cast<size_t>(n[1]) * k)];
            };
            // No pose reaches beyond R from its axis between its tip and the block's top: the
            // lattice is sampled only within the box of those axis pieces, widened by R.
            double near[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            for (const Pose& q : sweep.poses) {
                const double up = std::max(0.0, (box[5] - q.tip[2]) / q.axis[2]);
                for (int k = 0; k < 3; ++k) {
                    const double e = q.tip[k] + up * q.axis[k];
                    near[k] = std::min(near[k], std::min(q.tip[k], e) - R);
                    near[k + 3] = std::max(near[k + 3], std::max(q.tip[k], e) + R);
                }
            }
            int from[3];
            int to[3];
            for (int k = 0; k < 3; ++k) {
                from[k] = std::max(0, static_cast<int>(std::floor((near[k] - box[k]) / size_of[k])));
                to[k] = std::min(n[k], static_cast<int>(std::ceil((near[k + 3] - box[k]) / size_of[k])) + 1);
            }
            double inside = 0.0;
            const double lattice_cell = size_of[0] * size_of[1] * size_of[2];
            for (int k = from[2]; k < to[2]; ++k)
                for (int j = from[1]; j < to[1]; ++j)
                    for (int i = from[0]; i < to[0]; ++i) {
                        const double p[3] = {box[0] + (i + uniform(0.0, 1.0)) * size_of[0],
                                             box[1] + (j + uniform(0.0, 1.0)) * size_of[1],
                                             box[2] + (k + uniform(0.0, 1.0)) * size_of[2]};
                        if (!any_below(tool.section, sweep, p, 0.0, false, 0, last)) continue;
                        in[i + static_cast<size_t>(n[0]) * (j + static_cast<size_t>(n[1]) * k)] = 1;
                        inside += lattice_cell;
                    }
            // The surface seen along each axis.
            double seen[3] = {0.0, 0.0, 0.0};
            for (int k = -1; k < n[2]; ++k)
                for (int j = -1; j < n[1]; ++j)
                    for (int i = -1; i < n[0]; ++i) {
                        const uint8_t here = at(i, j, k);
                        if (here != at(i + 1, j, k)) seen[0] += size_of[1] * size_of[2];
                        if (here != at(i, j + 1, k)) seen[1] += size_of[0] * size_of[2];
                        if (here != at(i, j, k + 1)) seen[2] += size_of[0] * size_of[1];
                    }
            for (int k = 0; k < 3; ++k) {
                const GridView& g = grid_views[k];
                const double allowed = 0.03 * inside + 0.5 * pitch * (seen[g.axis_a] + seen[g.axis_b]);
                EXPECT_NEAR(volume_before[k] - grid_volume(k), inside, allowed)
                    << "XYZ"[k] << " grid's removed volume against the sampled union";
            }
        }
    }
}

TEST_F(CutSweep, EveryLineMatchesTheBlockLessTheToolsPosesAlongThePath)
{
    const uint32_t seed = env_number("ZORVEK_CUT_SEED", 20261216u);
    const int first = static_cast<int>(env_number("ZORVEK_CUT_FIRST", 0u));
    const int cases = static_cast<int>(env_number("ZORVEK_CUT_CASES", 32u));
    Tally tally;
    for (int c = first; c < first + cases && !HasFailure(); ++c) run_case(seed, c, tally);
    RecordProperty("points", static_cast<int>(std::min<int64_t>(tally.points, 2000000000)));
    RecordProperty("volume_cases", tally.volume_cases);
}

// Cases that once failed, by seed and number: T-slot cutters and lollipops crossed at a slant by
// lines that pass through the disc (the ball) and then, apart from it, the thinner shank (neck),
// whose material between the two was taken (the union of the tool's pieces on a line filled the
// gap between head and body).
TEST_F(CutSweep, CasesThatOnceFailed)
{
    struct Row {
        uint32_t seed;
        int c;
    };
    const Row rows[] = {{1u, 28}, {2u, 4}, {3u, 24}, {4u, 95}, {7u, 6}};
    Tally tally;
    for (const Row& row : rows) run_case(row.seed, row.c, tally);
}

}  // namespace work_cut_sweep_property_test
