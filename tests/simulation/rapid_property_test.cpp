// The rapid check as a property: from a seed, draw a tool of any type and size, a feed pass (level,
// a ramp, a helix, an arc in any plane, a corner or a cusp between two moves, a B-spline), a block
// around it, the work and move pitches, and a rapid onto the pass (down onto the path itself,
// below it, beside it, slanted into it, or back along it); run the program through the interpreter
// and the worker, and hold the answer against the geometry (rapid_property_geometry.h): a rapid
// that reaches more than 0.05 mm into the material (the block less every feed pose) must end the
// run by the G00 interference at its line, one that stays out of it must not. Cases whose true depth
// lies in the dead band between the two are skipped and counted. A second property holds ramps of 1
// to 60 degrees, at times at the block's edge or corner, to the check's own tolerance (a rapid
// 0.02 mm deep by the geometry is met) with probes 0.02 to 0.3 mm off the path.
//
// ZORVEK_PROPERTY_SEED (default 1) and ZORVEK_PROPERTY_CASES (default 150, 60 ramps; fewer under
// ThreadSanitizer) choose the cases, ZORVEK_PROPERTY_FIRST the first case's number, so that one
// failing case runs alone. A failing case prints its seed and number, the tool table line, the block,
// the pitches and the NC program. ZORVEK_PROPERTY_STRICT=1 also runs the kinds of case held back
// as not yet answered right (strict_only: none at present).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "rapid_property_geometry.h"
#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/run_policy.h"
#include "simulation/worker_state.h"

namespace rapid_property_test {

using namespace worktest;
using rapidprop::Curve;
using rapidprop::Material;
using rapidprop::Outline;
using rapidprop::V3;

namespace {

constexpr double kDeg = rapidprop::kPi / 180.0;
// A rapid this deep or deeper must be met; one at most kClean deep must not (the geometry's own
// sampling overstates a depth by at most half its pose spacing, 0.005).
constexpr double kMet = 0.05;
constexpr double kClean = 0.006;
// The ramps at the block's faces are held to the check's own promise: a rapid 0.02 mm deep or
// deeper (0.015 mm and more of true depth, with the geometry's overstatement) must be met, one at
// most 0.004 deep (under the check's allowance into the stock's faces) must not.
constexpr double kRampMet = 0.02;
constexpr double kRampClean = 0.004;

#if defined(__SANITIZE_THREAD__)
constexpr int kDefaultCases = 8;
constexpr int kDefaultRampCases = 4;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kDefaultCases = 8;
constexpr int kDefaultRampCases = 4;
#else
constexpr int kDefaultCases = 150;
constexpr int kDefaultRampCases = 60;
#endif
#else
constexpr int kDefaultCases = 150;
constexpr int kDefaultRampCases = 60;
#endif

long env_number(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    if (v == nullptr || *v == 0) return fallback;
    return std::strtol(v, nullptr, 10);
}

std::string num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    return buf;
}

// ---- Drawing a case ---------------------------------------------------------------------------
struct Rng {
    std::mt19937_64 gen;
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    double log_uniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
    int pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(gen)); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
};

struct Tool {
    std::string kind;
    std::string table;  // the tool table's lines for tool 1
    Outline outline;
    double reach = 0.0;  // the deepest the pass may go below the block's top (within the edge)
};

Tool draw_tool(Rng& rng)
{
    Tool t;
    Outline& o = t.outline;
    const char* kinds[] = {"flat",   "ball",   "bull",   "taperball", "drill", "vbit", "facemill",
                           "tslot",  "lollipop", "barrel", "rounder", "dxf",  "mesh"};
    t.kind = kinds[rng.pick(13)];
    std::ostringstream w;
    // The files a DXF profile or a mesh tool is read from: one of each for the process, rewritten
    // for each case that draws one, and removed when it ends.
    struct ToolFiles {
        std::filesystem::path dxf, stl;
        ToolFiles()
        {
            const std::string stem = "zorvek_property_tool_" + std::to_string(::getpid());
            dxf = std::filesystem::temp_directory_path() / (stem + ".dxf");
            stl = std::filesystem::temp_directory_path() / (stem + ".stl");
        }
        ~ToolFiles()
        {
            std::error_code ec;
            std::filesystem::remove(dxf, ec);
            std::filesystem::remove(stl, ec);
        }
    };
    static const ToolFiles files;
    if (t.kind == "barrel") {
        // OVAL(R) D, f, e[, r], h with the oval's radius e no wider than the cutter: the lower half
        // of the ellipse (e across, f along, touching the tip) up to its widest at height f, the
        // corner torus about the ring at the cutter's radius there (its hole filled: the cut
        // joins it to the rest on each line), and the body from height f up. The ellipse as a fine
        // polyline (it lies within some 0.001 mm of it).
        const double d = rng.uniform(6.0, 20.0), R = d / 2, e = rng.uniform(0.5, 1.0) * R;
        const double f = rng.uniform(1.0, 4.0), h = rng.uniform(10.0, 25.0);
        const double r = rng.chance(0.3) || e == R ? 0.0 : rng.uniform(0.2, std::min(1.5, f));
        if (r > 0.0)
            w << "OVALR " << num(d) << ", " << num(f) << ", " << num(e) << ", " << num(r) << ", " << num(h);
        else
            w << "OVAL " << num(d) << ", " << num(f) << ", " << num(e) << ", " << num(h);
        // The table keeps four decimals: the outline follows what it reads.
        const double fe = std::stod(num(e)), ff = std::stod(num(f)), fr = r > 0.0 ? std::stod(num(r)) : 0.0;
        const double fR = std::stod(num(d)) / 2;
        constexpr int kSteps = 96;
        for (int k = 0; k < kSteps; ++k) {
            const double a0 = -rapidprop::kPi / 2 * (1.0 - static_cast<double>(k) / kSteps);
            const double a1 = -rapidprop::kPi / 2 * (1.0 - static_cast<double>(k + 1) / kSteps);
            o.line(fe * std::cos(a0), ff + ff * std::sin(a0), fe * std::cos(a1), ff + ff * std::sin(a1));
        }
        if (fr > 0.0) {
            o.line(0, ff - fr, fR, ff - fr);
            o.arc(fR, ff, fr, -rapidprop::kPi / 2, rapidprop::kPi / 2);
            o.line(fR, ff + fr, 0, ff + fr);
        }
        o.line(0, ff, fR, ff);
        o.line(fR, ff, fR, h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "rounder") {
        // RADIUS D, r, f: the corner torus from the tip and the body above it (the core under the
        // corner, which the cut leaves, taken as cut, as the record takes it): a bull nose's
        // outline.
        const double d = rng.uniform(6.0, 20.0), r = rng.uniform(0.5, std::min(3.0, d / 4));
        const double f = rng.uniform(0.5, 1.5) * r;
        w << "RADIUS " << num(d) << ", " << num(r) << ", " << num(f);
        const double fR = std::stod(num(d)) / 2, fr = std::stod(num(r));
        o.line(0, 0, fR - fr, 0);
        o.arc(fR - fr, fr, fr, -rapidprop::kPi / 2, 0.0);
        o.line(fR, fr, fR, 40.0);
        o.close(40.0);
        t.table = "\n LENGTH 40";
        t.reach = std::min(6.0, fr + 3.0);
    } else if (t.kind == "dxf") {
        // A DXF profile of a ball or a bull nose (cut as the cutter of its diameter and first arc):
        // the edge from the tip up, then the shank.
        const double d = rng.uniform(3.0, 16.0), R = d / 2, h = rng.uniform(std::max(8.0, d), 25.0);
        const double r = rng.chance(0.5) ? R : rng.uniform(0.3, R - 0.3);
        std::ostringstream x;
        x << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nCONTINUOUS\n73\n0\n0\nENDTAB\n0\nENDSEC\n"
          << "0\nSECTION\n2\nENTITIES\n";
        auto line = [&](double x0, double y0, double x1, double y1, int colour) {
            x << "0\nLINE\n6\nCONTINUOUS\n62\n" << colour << "\n10\n" << num(x0) << "\n20\n" << num(y0) << "\n11\n"
              << num(x1) << "\n21\n" << num(y1) << "\n";
        };
        line(0, 0, 0, h + 30.0, 7);
        if (R - r > 1e-9) line(0, 0, R - r, 0, 7);
        x << "0\nARC\n6\nCONTINUOUS\n62\n7\n10\n" << num(R - r) << "\n20\n" << num(r) << "\n40\n" << num(r)
          << "\n50\n270.0\n51\n0.0\n";
        line(R, r, R, h, 7);
        line(R, h, R, h + 30.0, 1);
        x << "0\nENDSEC\n0\nEOF\n";
        std::ofstream(files.dxf) << x.str();
        w << "IMPORT-TOOL \"" << files.dxf.string() << "\"";
        const double fR = std::stod(num(R)), fr = std::stod(num(r));
        if (fR - fr > 1e-9) o.line(0, 0, fR - fr, 0);
        o.arc(fR - fr, fr, fr, -rapidprop::kPi / 2, 0.0);
        o.line(fR, fr, fR, h + 30.0);
        o.close(h + 30.0);
        t.reach = std::min(h - 1.0, 6.0);
        t.table = "I1\nMAGAZINE 1 = " + w.str() + "\n PEN 1\n";
        return t;
    } else if (t.kind == "mesh") {
        // A mesh tool: a square prism about the axis, swept by the hull it turns (the cylinder
        // through its edges), no wider above it.
        const double a = rng.uniform(1.0, 6.0), h = rng.uniform(8.0, 20.0);
        const double c[8][3] = {{-a, -a, 0}, {a, -a, 0}, {a, a, 0}, {-a, a, 0},
                                {-a, -a, h}, {a, -a, h}, {a, a, h}, {-a, a, h}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        std::ostringstream x;
        x << "solid property\n";
        for (const auto& fc : faces) {
            x << "  facet normal 0 0 0\n    outer loop\n";
            for (int k = 0; k < 3; ++k)
                x << "      vertex " << num(c[fc[k]][0]) << " " << num(c[fc[k]][1]) << " " << num(c[fc[k]][2]) << "\n";
            x << "    endloop\n  endfacet\n";
        }
        x << "endsolid property\n";
        std::ofstream(files.stl) << x.str();
        w << "IMPORT \"" << files.stl.string() << "\", 0, 0, 0, " << num(1.2 * a);
        const double hull = std::stod(num(a)) * std::sqrt(2.0), fh = std::stod(num(h));
        o.line(0, 0, hull, 0);
        o.line(hull, 0, hull, fh);
        o.close(fh);
        t.reach = fh - 1.0;
        t.table = "I1\nMAGAZINE 1 = " + w.str() + "\n PEN 1\n";
        return t;
    } else if (t.kind == "flat" || t.kind == "facemill") {
        const bool face = t.kind == "facemill";
        const double d = face ? rng.uniform(25.0, 50.0) : rng.uniform(2.0, 16.0);
        const double h = face ? rng.uniform(4.0, 8.0) : rng.uniform(8.0, 25.0);
        w << "FLAT " << num(d) << ", " << num(h);
        o.line(0, 0, d / 2, 0);
        o.line(d / 2, 0, d / 2, h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "ball") {
        const double d = rng.uniform(1.0, 16.0), h = rng.uniform(std::max(8.0, d), 25.0);
        w << "BALL " << num(d) << ", " << num(h);
        o.arc(0, d / 2, d / 2, -rapidprop::kPi / 2, 0.0);
        o.line(d / 2, d / 2, d / 2, h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "bull") {
        const double d = rng.uniform(4.0, 20.0), r = rng.uniform(0.2, d / 2 - 0.5), h = rng.uniform(10.0, 25.0);
        w << "BULL " << num(d) << ", " << num(r) << ", " << num(h);
        o.line(0, 0, d / 2 - r, 0);
        o.arc(d / 2 - r, r, r, -rapidprop::kPi / 2, 0.0);
        o.line(d / 2, r, d / 2, h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "taperball") {
        const double r = rng.uniform(0.5, 3.0), beta = rng.uniform(1.0, 15.0), h = rng.uniform(10.0, 25.0);
        w << "TAPERBALL " << num(r) << ", " << num(beta) << ", " << num(h);
        const double b = beta * kDeg;
        o.arc(0, r, r, -rapidprop::kPi / 2, -b);
        const double r0 = r * std::cos(b), h0 = r - r * std::sin(b);
        o.line(r0, h0, r0 + (h - h0) * std::tan(b), h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "drill" || t.kind == "vbit") {
        const bool drill = t.kind == "drill";
        const double d = rng.uniform(2.0, 16.0);
        const double alpha = drill ? rng.uniform(20.0, 40.0) : rng.uniform(30.0, 60.0);
        const double tip = d / 2 * std::tan(alpha * kDeg);
        const double h = tip + rng.uniform(6.0, 20.0);
        if (drill) {
            w << "DRILL " << num(d) << ", " << num(alpha) << ", " << num(h);
        } else {
            w << "CUTTER " << num(d) << ", 0, 0, 0, " << num(alpha) << ", 0, " << num(h);
        }
        o.line(0, 0, d / 2, tip);
        o.line(d / 2, tip, d / 2, h);
        o.close(h);
        t.reach = h - 1.0;
    } else if (t.kind == "tslot") {
        const double d = rng.uniform(8.0, 24.0), a = rng.uniform(2.0, 6.0);
        const double r = rng.chance(0.3) ? 0.0 : rng.uniform(0.1, std::min(1.0, a / 2 - 0.3));
        const double r2 = rng.chance(0.3) ? 0.0 : rng.uniform(0.1, std::min(1.0, a / 2 - 0.3));
        const double s = rng.uniform(0.35, 0.7) * d, len = 40.0;
        w << "T-THROW " << num(d) << ", " << num(a) << ", " << num(r) << ", " << num(r2) << ", " << num(s);
        const double R = d / 2;
        o.line(0, 0, R - r, 0);
        if (r > 0) o.arc(R - r, r, r, -rapidprop::kPi / 2, 0.0);
        o.line(R, r, R, a - r2);
        if (r2 > 0) o.arc(R - r2, a - r2, r2, 0.0, rapidprop::kPi / 2);
        o.line(R - r2, a, s / 2, a);
        o.line(s / 2, a, s / 2, len);
        o.close(len);
        t.table = "\n LENGTH " + num(len);
    } else {  // lollipop
        const double d = rng.uniform(3.0, 16.0), s = rng.uniform(0.3, 0.7) * d, len = 5.0 * d + 10.0;
        w << "SPHERE " << num(d) << ", " << num(s);
        const double R = d / 2, up = std::acos(s / 2 / R);
        o.arc(0, R, R, -rapidprop::kPi / 2, up);
        o.line(s / 2, R + R * std::sin(up), s / 2, len);
        o.close(len);
        t.table = "\n LENGTH " + num(len);
    }
    t.table = "I1\nMAGAZINE 1 = " + w.str() + " \"property tool\"" + t.table + "\n";
    return t;
}

// One feed move with its NC block(s).
struct Move {
    Curve curve;
    std::string nc;
};

V3 tangent(const Curve& c, double u)
{
    const double e = 1e-4;
    const double a = std::max(0.0, u - e), b = std::min(1.0, u + e);
    return rapidprop::unit(c.at_u(b) - c.at_u(a));
}

Move line_to(V3 from, V3 to)
{
    Move m;
    m.curve.kind = Curve::LINE;
    m.curve.from = from;
    m.curve.to = to;
    m.nc = "G1 X" + num(to.x) + " Y" + num(to.y) + " Z" + num(to.z);
    return m;
}

// An arc in plane (first, second) about `centre` from `from` through `sweep` (positive: counter-
// clockwise from the first axis towards the second, G3), rising `rise` along the plane's normal.
Move arc_from(V3 from, int plane, const double centre[2], double sweep, double rise)
{
    static const int axes[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};  // G17 XY, G18 ZX, G19 YZ
    Move m;
    Curve& c = m.curve;
    c.kind = Curve::ARC;
    c.first = axes[plane][0], c.second = axes[plane][1], c.normal_axis = axes[plane][2];
    c.from = from;
    c.centre[0] = centre[0], c.centre[1] = centre[1];
    const double d0 = rapidprop::at(from, c.first) - centre[0], d1 = rapidprop::at(from, c.second) - centre[1];
    c.radius = std::hypot(d0, d1);
    c.start_angle = std::atan2(d1, d0);
    c.sweep = sweep;
    c.rise = rise;
    const V3 to = c.at_u(1.0);
    c.to = to;
    const char* letters = "IJK";
    std::ostringstream s;
    s << "G" << (17 + plane) << " G" << (sweep > 0 ? 3 : 2) << " X" << num(to.x) << " Y" << num(to.y) << " Z"
      << num(to.z) << " " << letters[c.first] << num(centre[0] - rapidprop::at(from, c.first)) << " "
      << letters[c.second] << num(centre[1] - rapidprop::at(from, c.second));
    m.nc = s.str();
    return m;
}

struct Case {
    uint64_t seed = 0;
    long number = 0;
    Tool tool;
    std::string path_kind, probe_kind;
    std::vector<Move> moves;  // the pass, after the plunge to its start
    V3 start;
    double box[6];
    double grid_pitch = 1.0, move_pitch = 1.0;
    double safe = 5.0;
    V3 probe;                  // the probe's place on the path
    std::vector<V3> rapids;    // the rapid way after the pass: the points it runs through
    std::string category() const { return tool.kind + " " + path_kind + " " + probe_kind; }
};

// The pass: feed moves from `c.start` (reached by a plunge straight down) about the origin of the
// plan, `depth` below the block's top where it is level; `probe` is set to a point on it, `side` to a
// unit direction across it there and `down` to straight down.
void draw_path(Rng& rng, Case& c, double depth, V3& probe, V3& side, V3& down)
{
    const double turn_dir = rng.chance(0.5) ? 1.0 : -1.0;
    const double heading = rng.uniform(0.0, 2 * rapidprop::kPi);
    const V3 dir{std::cos(heading), std::sin(heading), 0.0};
    const V3 perp{-dir.y, dir.x, 0.0};
    down = V3{0, 0, -1};
    const char* kinds[] = {"level", "ramp", "helix", "arcG17", "arcG18", "arcG19", "corner", "cusp", "arccorner", "nurbs"};
    c.path_kind = kinds[rng.pick(10)];
    const std::string& k = c.path_kind;
    const double len = rng.uniform(8.0, 24.0);
    auto probe_on = [&](const Move& m, double u) {
        probe = m.curve.at_u(u);
        const V3 t = tangent(m.curve, u);
        V3 n = rapidprop::cross(t, V3{0, 0, 1});
        if (rapidprop::norm(n) < 0.3) n = perp;
        side = (rng.chance(0.5) ? 1.0 : -1.0) * rapidprop::unit(n);
    };
    if (k == "level" || k == "ramp") {
        const double angle = k == "ramp" ? rng.uniform(1.0, 45.0) : 0.0;
        const double drop = len * std::tan(angle * kDeg);
        const double z1 = -depth, z0 = std::min(0.5, z1 + drop);
        const double run = k == "ramp" ? (z0 - z1) / std::tan(angle * kDeg) : len;
        c.start = (-0.5 * run) * dir + V3{0, 0, z0};
        c.moves.push_back(line_to(c.start, (0.5 * run) * dir + V3{0, 0, z1}));
        c.path_kind = k == "ramp" ? "ramp" : "level";
        probe_on(c.moves[0], rng.uniform(0.3, 0.7));
    } else if (k == "helix" || k == "arcG17") {
        const double r = rng.uniform(2.0, 14.0), sweep = turn_dir * rng.uniform(60.0, 340.0) * kDeg;
        const double rise = k == "helix" ? -rng.uniform(0.5, 3.0) : 0.0;
        const double z0 = k == "helix" ? -depth - rise : -depth;
        c.start = V3{r * std::cos(heading), r * std::sin(heading), z0};
        const double centre[2] = {0.0, 0.0};
        c.moves.push_back(arc_from(c.start, 0, centre, sweep, rise));
        probe_on(c.moves[0], rng.uniform(0.3, 0.7));
    } else if (k == "arcG18" || k == "arcG19") {
        // A valley or a crest in the upright plane: the arc's middle at the pass's depth.
        const int plane = k == "arcG18" ? 1 : 2;
        const double r = rng.uniform(4.0, 25.0);
        const double half = rng.uniform(10.0, 40.0) * kDeg;
        const bool valley = rng.chance(0.6);
        // In plane (first, second): G18 (Z, X), G19 (Y, Z). The valley's lowest point lies under the
        // centre; the crest's highest over it.
        const int horizontal = plane == 1 ? 0 : 1;
        const double cz = valley ? -depth + r : -depth - r;
        const double mid = valley ? -rapidprop::kPi / 2 : rapidprop::kPi / 2;
        // Angles measured in the plane's own (first, second) frame.
        auto point = [&](double t) {  // t: angle in the (horizontal, z) frame
            V3 p{0, 0, 0};
            rapidprop::at(p, horizontal) = r * std::cos(t);
            p.z = cz + r * std::sin(t);
            return p;
        };
        const double t0 = mid - half, t1 = mid + half;
        c.start = point(rng.chance(0.5) ? t0 : t1);
        const V3 end = rapidprop::norm(c.start - point(t0)) < 1e-9 ? point(t1) : point(t0);
        // Centre and sweep in the plane's frame.
        const int first = plane == 1 ? 2 : 1, second = plane == 1 ? 0 : 2;
        const double centre[2] = {first == 2 ? cz : 0.0, second == 2 ? cz : 0.0};
        const double a0 = std::atan2(rapidprop::at(c.start, second) - centre[1], rapidprop::at(c.start, first) - centre[0]);
        const double a1 = std::atan2(rapidprop::at(end, second) - centre[1], rapidprop::at(end, first) - centre[0]);
        double sweep = a1 - a0;
        while (sweep > rapidprop::kPi) sweep -= 2 * rapidprop::kPi;
        while (sweep < -rapidprop::kPi) sweep += 2 * rapidprop::kPi;
        c.moves.push_back(arc_from(c.start, plane, centre, sweep, 0.0));
        probe = c.moves[0].curve.at_u(rng.uniform(0.3, 0.7));
        V3 n{0, 0, 0};
        rapidprop::at(n, plane == 1 ? 1 : 0) = rng.chance(0.5) ? 1.0 : -1.0;
        side = n;
    } else if (k == "corner" || k == "cusp") {
        const double turn = (k == "corner" ? rng.uniform(20.0, 150.0) : rng.uniform(155.0, 178.0)) * kDeg;
        const double z = -depth;
        const V3 vertex{0, 0, z};
        const double l0 = len * 0.5, l1 = rng.uniform(6.0, 14.0);
        c.start = vertex - l0 * dir;
        const V3 dir2{std::cos(heading + turn_dir * turn), std::sin(heading + turn_dir * turn), 0.0};
        c.moves.push_back(line_to(c.start, vertex));
        c.moves.push_back(line_to(vertex, vertex + l1 * dir2));
        if (rng.chance(0.6)) {
            probe = vertex;
            // Beside the vertex: out along the bisector of the corner's outside, or into its inside.
            const V3 out = rapidprop::unit(dir - dir2);
            side = (rng.chance(0.5) ? 1.0 : -1.0) * out;
        } else {
            probe_on(c.moves[1], rng.uniform(0.2, 0.6));
        }
    } else if (k == "arccorner") {
        // Two arcs of the plan meeting at a corner (or a cusp) at the origin.
        const double z = -depth;
        const double r0 = rng.uniform(3.0, 15.0), r1 = rng.uniform(3.0, 15.0);
        const double s0 = turn_dir * rng.uniform(30.0, 120.0) * kDeg;
        // The first arc ends at the origin about a centre at distance r0.
        const double ca = rng.uniform(0.0, 2 * rapidprop::kPi);
        const double c0[2] = {r0 * std::cos(ca), r0 * std::sin(ca)};
        const double end_angle = ca + rapidprop::kPi;  // the origin seen from c0
        c.start = V3{c0[0] + r0 * std::cos(end_angle - s0), c0[1] + r0 * std::sin(end_angle - s0), z};
        c.moves.push_back(arc_from(c.start, 0, c0, s0, 0.0));
        const double cb = ca + (rng.chance(0.5) ? 1.0 : -1.0) * rng.uniform(40.0, 180.0) * kDeg;
        const double c1[2] = {r1 * std::cos(cb), r1 * std::sin(cb)};
        const double s1 = (rng.chance(0.5) ? 1.0 : -1.0) * rng.uniform(30.0, 120.0) * kDeg;
        c.moves.push_back(arc_from(c.moves[0].curve.to, 0, c1, s1, 0.0));
        if (rng.chance(0.6)) {
            probe = c.moves[0].curve.to;
            const V3 t0 = tangent(c.moves[0].curve, 1.0), t1 = tangent(c.moves[1].curve, 0.0);
            V3 out = t0 - t1;
            if (rapidprop::norm(out) < 1e-3) out = rapidprop::cross(t0, V3{0, 0, 1});
            side = (rng.chance(0.5) ? 1.0 : -1.0) * rapidprop::unit(out);
        } else {
            probe_on(c.moves[1], rng.uniform(0.2, 0.6));
        }
    } else {  // nurbs
        const int n = 4 + rng.pick(3);
        Move m;
        Curve& cv = m.curve;
        cv.kind = Curve::NURBS;
        cv.order = 4;
        V3 p = (-0.5 * len) * dir + V3{0, 0, -depth};
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                p = p + (len / (n - 1)) * dir + rng.uniform(-3.0, 3.0) * perp;
                p.z = -depth + rng.uniform(-0.6, 0.6) * std::min(depth, 1.5);
                if (p.z > 0.3) p.z = 0.3;
            }
            cv.points.push_back(p);
            cv.weights.push_back(rng.chance(0.5) ? 1.0 : rng.uniform(0.5, 2.0));
        }
        // Clamped knots: four 0s, the inner ones evenly, four 1s; the first n went with the points.
        cv.knots.clear();
        for (int i = 0; i < n + 4; ++i) {
            const double kn = i < 4 ? 0.0 : i >= n ? 1.0 : static_cast<double>(i - 3) / (n - 3);
            cv.knots.push_back(kn);
        }
        // The point lines carry the first n knots, the knot lines the last four.
        std::ostringstream full;
        for (int i = 0; i < n; ++i) {
            const V3& q = cv.points[static_cast<size_t>(i)];
            full << (i == 0 ? "G6.2 P4 " : "") << "X" << num(q.x) << " Y" << num(q.y) << " Z" << num(q.z) << " R"
                 << num(cv.weights[static_cast<size_t>(i)]) << " K" << num(cv.knots[static_cast<size_t>(i)]) << "\n";
        }
        for (int i = n; i < n + 4; ++i) full << "K" << num(cv.knots[static_cast<size_t>(i)]) << "\n";
        m.nc = full.str();
        m.nc.pop_back();
        cv.from = cv.points.front();
        cv.to = cv.points.back();
        c.start = cv.from;
        c.moves.push_back(m);
        probe_on(c.moves[0], rng.uniform(0.3, 0.7));
    }
}

Case draw_case(uint64_t seed, long number)
{
    Case c;
    c.seed = seed;
    c.number = number;
    Rng rng{std::mt19937_64(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(number) * 0xD1B54A32D192ED03ull + 1)};
    c.tool = draw_tool(rng);
    const Outline& o = c.tool.outline;
    const bool disc = c.tool.kind == "tslot" || c.tool.kind == "lollipop";
    // A disc under its own neck needs material over it to be a T-slot.
    const double depth = disc ? rng.uniform(0.5, 6.0) + (c.tool.kind == "tslot" ? 3.0 : 0.0)
                              : rng.uniform(0.3, std::min(6.0, c.tool.reach));
    V3 probe, side, down;
    draw_path(rng, c, depth, probe, side, down);
    c.probe = probe;

    // The block: the pass's plan box grown by the tool's radius and a random margin each side (at
    // times a negative one, so the pass runs along or over an edge).
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9}, zlo = 0.0;
    auto grow = [&](V3 p) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
        zlo = std::min(zlo, p.z);
    };
    grow(c.start);
    for (const Move& m : c.moves)
        for (int k = 0; k <= 50; ++k) grow(m.curve.at_u(k / 50.0));
    const double r = o.bound;
    for (int k = 0; k < 2; ++k) {
        c.box[k] = lo[k] - r - (rng.chance(0.25) ? rng.uniform(-r, 0.0) : rng.uniform(0.5, 3.0));
        c.box[3 + k] = hi[k] + r + (rng.chance(0.25) ? rng.uniform(-r, 0.0) : rng.uniform(0.5, 3.0));
        // The probe's place stays inside the block.
        c.box[k] = std::min(c.box[k], rapidprop::at(probe, k) - 1.0);
        c.box[3 + k] = std::max(c.box[3 + k], rapidprop::at(probe, k) + 1.0);
    }
    c.box[2] = zlo - rng.uniform(1.0, 4.0);
    c.box[5] = 0.0;

    // Pitches: the work grid's and the moves', 0.05 to 2 mm, the grid coarsened where the block would
    // hold too many lines for a quick case.
    c.grid_pitch = rng.log_uniform(0.05, 2.0);
    const double sx = c.box[3] - c.box[0], sy = c.box[4] - c.box[1], sz = c.box[5] - c.box[2];
    while ((sx * sy + sy * sz + sz * sx) / (c.grid_pitch * c.grid_pitch) > 1.2e5) c.grid_pitch *= 1.25;
    c.move_pitch = rng.log_uniform(0.05, 2.0);
    c.safe = 3.0;

    // The probe.
    const char* probes[] = {"on path", "below", "beside", "slanted", "along"};
    int pk = rng.pick(5);
    const bool straight_level = c.path_kind == "level" || c.path_kind == "corner" || c.path_kind == "cusp";
    if (pk == 4 && !straight_level) pk = rng.pick(4);
    c.probe_kind = probes[pk];
    const double margin = rng.log_uniform(0.06, 0.6);
    V3 target = probe;
    if (pk == 1) target = probe + margin * down;
    if (pk == 2) target = probe + margin * side;
    if (pk == 3) {
        // Slanted in: onto the path, below or beside it, from 15 to 50 degrees off the upright.
        const int where = rng.pick(3);
        if (where == 1) target = probe + margin * down;
        if (where == 2) target = probe + margin * side;
        c.probe_kind = std::string("slanted ") + (where == 0 ? "onto" : where == 1 ? "below" : "beside");
        const double tilt = rng.uniform(15.0, 50.0) * kDeg, az = rng.uniform(0.0, 2 * rapidprop::kPi);
        const V3 in{std::sin(tilt) * std::cos(az), std::sin(tilt) * std::sin(az), std::cos(tilt)};
        const double reach = (c.safe - target.z) / in.z;
        c.rapids = {target + reach * in, target};
    } else if (pk == 4) {
        // Back along the pass from its start (at the bottom of its plunge), onto it or beside it.
        if (rng.chance(0.5)) {
            target = probe + margin * side;
            c.probe_kind = "along beside";
        } else {
            c.probe_kind = "along onto";
        }
        c.rapids = {V3{c.start.x, c.start.y, c.safe}, c.start, target};
    } else {
        c.rapids = {V3{target.x, target.y, c.safe}, target};
    }
    return c;
}

// A ramp of 1 to 60 degrees at any heading, down from above the block's top to as deep as the tool
// may go, with a rapid onto it at any place along it (down onto the path, below it, beside it or
// slanted into it by 0.02 to 0.3 mm) and the block's faces at times drawn through the tool's
// reach about that place (the probe at the block's edge or corner, where the material under a
// steep ramp thins to a sliver at the face), at work and move pitches of 0.1 to 2 mm.
Case draw_ramp_case(uint64_t seed, long number)
{
    Case c;
    c.seed = seed;
    c.number = number;
    Rng rng{std::mt19937_64(seed * 0xA24BAED4963EE407ull + static_cast<uint64_t>(number) * 0x9FB21C651E98DF25ull + 7)};
    c.tool = draw_tool(rng);
    const Outline& o = c.tool.outline;
    const bool disc = c.tool.kind == "tslot" || c.tool.kind == "lollipop";
    const double depth = disc ? rng.uniform(0.5, 6.0) + (c.tool.kind == "tslot" ? 3.0 : 0.0)
                              : rng.uniform(0.3, std::min(8.0, c.tool.reach));
    const double angle = rng.uniform(1.0, 60.0) * kDeg;
    const double heading = rng.uniform(0.0, 2 * rapidprop::kPi);
    const V3 dir{std::cos(heading), std::sin(heading), 0.0};
    const V3 perp{-dir.y, dir.x, 0.0};
    const double z0 = 0.5, z1 = -depth;
    const double run = (z0 - z1) / std::tan(angle);
    c.path_kind = "ramp" + std::to_string(10 * static_cast<int>(angle / kDeg / 10.0));
    // (The points as the program gives them, to four decimals: a sliver at a face is as thin as
    // that.)
    auto as_written = [](V3 p) { return V3{std::stod(num(p.x)), std::stod(num(p.y)), std::stod(num(p.z))}; };
    c.start = as_written((-0.5 * run) * dir + V3{0, 0, z0});
    c.moves.push_back(line_to(c.start, as_written((0.5 * run) * dir + V3{0, 0, z1})));
    // The probe's place: below the block's top by 0.2 mm or more where the ramp goes that deep.
    const double u_top = std::min(0.9, (z0 + 0.2) / (z0 - z1));
    const V3 probe = c.moves[0].curve.at_u(rng.uniform(std::max(0.1, u_top), 0.95));
    const V3 side = (rng.chance(0.5) ? 1.0 : -1.0) * perp;
    c.probe = probe;
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const V3& p : {c.moves[0].curve.from, c.moves[0].curve.to}) {
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
    }
    const double r = o.bound;
    for (int k = 0; k < 2; ++k) {
        c.box[k] = lo[k] - r - rng.uniform(0.5, 3.0);
        c.box[3 + k] = hi[k] + r + rng.uniform(0.5, 3.0);
    }
    // Faces through the tool's reach about the probe: each plan axis at times, on either side, no
    // nearer the other face than 2 mm.
    for (int k = 0; k < 2; ++k) {
        if (!rng.chance(0.45)) continue;
        const double at = rapidprop::at(probe, k) + rng.uniform(-0.6, 0.6) * r;
        if (rng.chance(0.5))
            c.box[k] = std::min(at, c.box[3 + k] - 2.0);
        else
            c.box[3 + k] = std::max(at, c.box[k] + 2.0);
    }
    c.box[2] = z1 - rng.uniform(1.0, 4.0);
    c.box[5] = 0.0;
    c.grid_pitch = rng.log_uniform(0.1, 2.0);
    const double sx = c.box[3] - c.box[0], sy = c.box[4] - c.box[1], sz = c.box[5] - c.box[2];
    while ((sx * sy + sy * sz + sz * sx) / (c.grid_pitch * c.grid_pitch) > 1.2e5) c.grid_pitch *= 1.25;
    c.move_pitch = rng.log_uniform(0.1, 2.0);
    c.safe = 3.0;
    const double margin = rng.log_uniform(0.02, 0.3);
    const int pk = rng.pick(4);
    V3 target = probe;
    if (pk == 1) target = probe + V3{0, 0, -margin};
    if (pk == 2) target = probe + margin * side;
    c.probe_kind = pk == 0 ? "on path" : pk == 1 ? "below" : pk == 2 ? "beside" : "slanted";
    if (pk == 3) {
        const int where = rng.pick(3);
        if (where == 1) target = probe + V3{0, 0, -margin};
        if (where == 2) target = probe + margin * side;
        c.probe_kind = std::string("slanted ") + (where == 0 ? "onto" : where == 1 ? "below" : "beside");
        const double tilt = rng.uniform(15.0, 50.0) * kDeg, az = rng.uniform(0.0, 2 * rapidprop::kPi);
        const V3 in{std::sin(tilt) * std::cos(az), std::sin(tilt) * std::sin(az), std::cos(tilt)};
        c.rapids = {as_written(target + ((c.safe - target.z) / in.z) * in), as_written(target)};
    } else {
        c.rapids = {as_written(V3{target.x, target.y, c.safe}), as_written(target)};
    }
    return c;
}

// The NC program of a case; `lines` gets the line number of each rapid of c.rapids after the first
// (the first is reached at the safe height).
std::string program(const Case& c, std::vector<int>& lines)
{
    std::vector<std::string> out = {"%", "O0001", "G90 G17 G40 G49 G80 G94",
                                    "G0 X" + num(c.start.x) + " Y" + num(c.start.y) + " S3000 M3",
                                    "G0 Z" + num(c.safe), "G1 Z" + num(c.start.z) + " F300"};
    for (const Move& m : c.moves) {
        std::istringstream in(m.nc);
        for (std::string l; std::getline(in, l);) out.push_back(l);
    }
    out.push_back("G17 G1 Z" + num(c.safe));
    out.push_back("G0 X" + num(c.rapids[0].x) + " Y" + num(c.rapids[0].y));
    lines.clear();
    for (size_t k = 1; k < c.rapids.size(); ++k) {
        out.push_back("G0 X" + num(c.rapids[k].x) + " Y" + num(c.rapids[k].y) + " Z" + num(c.rapids[k].z));
        lines.push_back(static_cast<int>(out.size()));  // 1-based line of the block just added
    }
    out.push_back("M30");
    out.push_back("%");
    std::string text;
    for (const std::string& l : out) text += l + "\n";
    return text;
}

// What the geometry says of each rapid after the pass: its depth into the material.
std::vector<double> rapid_depths(const Case& c, double step, bool whole = false)
{
    Material m(c.tool.outline, c.box, 0.01);
    Curve plunge;
    plunge.from = V3{c.start.x, c.start.y, c.safe};
    plunge.to = c.start;
    m.add_feed(plunge);
    for (const Move& mv : c.moves) m.add_feed(mv.curve);
    Curve up;
    up.from = c.moves.back().curve.to;
    up.to = V3{up.from.x, up.from.y, c.safe};
    m.add_feed(up);
    std::vector<double> depths;
    for (size_t k = 1; k < c.rapids.size(); ++k)
        depths.push_back(rapidprop::rapid_depth(m, c.tool.outline, c.rapids[k - 1], c.rapids[k], step, 0.25, whole));
    return depths;
}

// The kinds of case that the rapid check does not yet answer right, run only with
// ZORVEK_PROPERTY_STRICT=1 (none at present).
bool strict_only(const Case&)
{
    return false;
}

struct Outcome {
    bool alarm = false;
    int line = 0;
    int reason = 0;
    int result = 0;  // the result an alarm gives the run (RESULT_TOOL_DAMAGED: the G00 interference)
};

class RapidProperty : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        reset_all();
        dir = std::filesystem::temp_directory_path() /
              ("zorvek_rapid_property_" + std::to_string(::getpid()) + "_" +
               std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        reset_all();
        tool_free_tables();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Outcome run(const Case& c, const std::string& text)
    {
        reset_all();
        const std::string samples = ZORVEK_SAMPLES_DIR;
        ctl_read_controller_file_at(samples + "/hanuc.ctl");
        for (int i = 0; i < CTL_WORK_OFFSET_COUNT; ++i)
            for (int k = 0; k < 5; ++k) work_offsets[i][k] = 0.0;
        std::ofstream(dir / "property.ttl") << c.tool.table;
        max_magazine = 20;
        tool_free_tables();
        EXPECT_EQ(tool_alloc_tables(), TOOL_OK);
        tool_alloc_rings();
        tool_table_path = (dir / "property.ttl").string();
        ttl_read_tool_table();
        EXPECT_EQ(tool_table_loaded, 1);
        tool_shift[1] = 0.0;
        rapid_check_mode = 1;
        holder_check_mode = 0;
        length_check_mode = 0;
        bottom_check_mode = 0;
        make_stock(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], c.grid_pitch);
        work_pitch = c.grid_pitch;
        move_pitch_length = c.move_pitch;
        std::ofstream(dir / "property.nc", std::ios::binary) << text;
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", (dir / "property.nc").string().c_str());
        sim_use_interpreter_source();
        program_position = AxisPosition{{c.start.x, c.start.y, c.safe + 10.0, 0, 0}};
        sim_update_current_position();
        run_mode = 3;
        run_with_host();
        Outcome o;
        o.reason = run_end_reason;
        o.alarm = run_end_reason == RUN_END_ALARM;
        o.line = nc_line_number;
        o.result = o.alarm ? sim_choose_run_result() : 0;
        return o;
    }
};

std::string describe(const Case& c, const std::string& text, const std::vector<double>& depths)
{
    std::ostringstream s;
    s << "case " << c.number << " of seed " << c.seed << " (ZORVEK_PROPERTY_SEED=" << c.seed
      << " ZORVEK_PROPERTY_FIRST=" << c.number << " ZORVEK_PROPERTY_CASES=1): " << c.category() << "\n"
      << "tool table:\n" << c.tool.table << "block (program coordinates) X" << num(c.box[0]) << ".." << num(c.box[3])
      << " Y" << num(c.box[1]) << ".." << num(c.box[4]) << " Z" << num(c.box[2]) << ".." << num(c.box[5])
      << ", -P(" << num(c.grid_pitch) << "," << num(c.move_pitch) << ")\nrapid depths:";
    for (double d : depths) s << " " << num(d);
    s << "\n" << text;
    return s.str();
}

// Draws the cases of a seed (ZORVEK_PROPERTY_SEED, ZORVEK_PROPERTY_CASES, ZORVEK_PROPERTY_FIRST), runs
// each and holds its end against the geometry: a rapid met deep or deeper must end the run by the
// G00 interference at its line, one clean deep or less must not.
void judge_cases(const char* title, Case (*draw)(uint64_t, long), long default_cases, double met, double clean,
                 const std::function<Outcome(const Case&, const std::string&)>& run)
{
    const uint64_t seed = static_cast<uint64_t>(env_number("ZORVEK_PROPERTY_SEED", 1));
    const long cases = env_number("ZORVEK_PROPERTY_CASES", default_cases);
    const long first = env_number("ZORVEK_PROPERTY_FIRST", 0);
    const bool strict = env_number("ZORVEK_PROPERTY_STRICT", 0) != 0;
    std::printf("%s: seed %llu, cases %ld from %ld%s\n", title, static_cast<unsigned long long>(seed), cases, first,
                strict ? ", strict" : "");
    struct Tally {
        int run = 0, wrong = 0, dead_band = 0, other_end = 0, held_back = 0;
    };
    std::map<std::string, Tally> by_tool, by_path, by_probe;
    Tally all;
    auto count = [&](const Case& c, int Tally::*field) {
        ++(by_tool[c.tool.kind].*field);
        ++(by_path[c.path_kind].*field);
        ++(by_probe[c.probe_kind].*field);
        ++(all.*field);
    };
    double geometry_seconds = 0.0, run_seconds = 0.0;
    for (long n = first; n < first + cases; ++n) {
        const Case c = draw(seed, n);
        if (!strict && strict_only(c)) {
            count(c, &Tally::held_back);
            continue;
        }
        std::vector<int> lines;
        const std::string text = program(c, lines);
        // The expected end: the first rapid at least `met` deep, every one before it clean (0: none;
        // -1: one falls in the dead band).
        auto expected = [&](const std::vector<double>& depths) {
            for (size_t k = 0; k < depths.size(); ++k) {
                if (depths[k] >= met) return lines[k];
                if (depths[k] > clean) return -1;
            }
            return 0;
        };
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<double> depths = rapid_depths(c, 0.4);
        int expect_line = expected(depths);
        const auto t1 = std::chrono::steady_clock::now();
        const Outcome o = expect_line < 0 ? Outcome{} : run(c, text);
        geometry_seconds += std::chrono::duration<double>(t1 - t0).count();
        run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        // Before calling it a false alarm, look again with the tool's points closer, over its whole
        // surface at every pose: a sliver at a rim or a corner may lie between the first look's
        // points (one at a face narrower than they are apart is found only as they come closer), or
        // inside the space the tool sweeps, away from its bounds.
        for (double step : {0.13, 0.07, 0.045, 0.035, 0.025, 0.018}) {
            if (expect_line != 0 || !o.alarm) break;
            const std::vector<double> closer = rapid_depths(c, step, true);
            for (size_t k = 0; k < depths.size(); ++k) depths[k] = std::max(depths[k], closer[k]);
            expect_line = expected(depths);
        }
        if (expect_line < 0) {
            count(c, &Tally::dead_band);
            continue;
        }
        if (o.reason != RUN_END_FINISHED && o.reason != RUN_END_ALARM) {
            count(c, &Tally::other_end);
            ADD_FAILURE() << "the run ended otherwise (" << o.reason << ")\n" << describe(c, text, depths);
            continue;
        }
        count(c, &Tally::run);
        const bool right =
            expect_line == 0 ? !o.alarm : (o.alarm && o.result == RESULT_TOOL_DAMAGED && o.line == expect_line);
        if (!right) {
            count(c, &Tally::wrong);
            const std::string got = "alarm " + std::to_string(o.result) + " at line " + std::to_string(o.line);
            ADD_FAILURE() << (expect_line == 0 ? "false alarm: " + got
                              : o.alarm        ? "wrong alarm: " + got + ", want the G00 interference at line " +
                                                     std::to_string(expect_line)
                                               : "missed: no alarm, want one at line " + std::to_string(expect_line))
                          << "\n" << describe(c, text, depths);
        }
    }
    auto print = [](const char* title, const std::map<std::string, Tally>& m) {
        std::printf("%s:\n", title);
        for (const auto& [k, t] : m)
            std::printf("  %-16s run %3d wrong %3d dead band %3d other end %3d held back %3d\n", k.c_str(), t.run,
                        t.wrong, t.dead_band, t.other_end, t.held_back);
    };
    print("by tool", by_tool);
    print("by path", by_path);
    print("by probe", by_probe);
    std::printf("all: run %d wrong %d dead band (skipped) %d other end %d held back %d (geometry %.1f s, runs %.1f s)\n",
                all.run, all.wrong, all.dead_band, all.other_end, all.held_back, geometry_seconds, run_seconds);
}

TEST_F(RapidProperty, RapidsOntoBelowBesideAndAlongFeedPassesAgreeWithTheGeometry)
{
    judge_cases("rapid property", draw_case, kDefaultCases, kMet, kClean,
                [&](const Case& c, const std::string& text) { return run(c, text); });
}

TEST_F(RapidProperty, RapidsOntoSteepRampsAtTheBlocksFacesAgreeWithTheGeometryToTheTolerance)
{
    judge_cases("ramp property", draw_ramp_case, kDefaultRampCases, kRampMet, kRampClean,
                [&](const Case& c, const std::string& text) { return run(c, text); });
}

// The geometry itself on cases worked out by hand: a slot 8 mm deep along X through a block, cut by
// a flat D10, a ball D6 and a T-slot cutter D16 (5 mm disc on a D6 neck), and rapids onto it.
TEST(RapidPropertyGeometry, DepthsOfHandWorkedRapids)
{
    Outline flat, ball, tslot;
    flat.line(0, 0, 5, 0);
    flat.line(5, 0, 5, 20);
    flat.close(20);
    ball.arc(0, 3, 3, -rapidprop::kPi / 2, 0.0);
    ball.line(3, 3, 3, 20);
    ball.close(20);
    tslot.line(0, 0, 8, 0);
    tslot.line(8, 0, 8, 5);
    tslot.line(8, 5, 3, 5);
    tslot.line(3, 5, 3, 40);
    tslot.close(40);
    const double box[6] = {-20, -20, -15, 20, 20, 0};
    struct Row {
        const char* what;
        const Outline* tool;
        V3 from, to;
        double depth;  // 0.25: at least that deep (the look stops there)
    } rows[] = {
        {"flat down onto the path", &flat, {0, 0, 3}, {0, 0, -8}, 0.0},
        {"flat 0.2 below it", &flat, {0, 0, 3}, {0, 0, -8.2}, 0.2},
        {"flat 0.12 beside it", &flat, {0, 0.12, 3}, {0, 0.12, -8}, 0.12},
        {"flat back along it, 0.15 aside at the end", &flat, {-12, 0, -8}, {0, 0.15, -8}, 0.15},
        {"ball 0.1 below it", &ball, {0, 0, 3}, {0, 0, -8.1}, 0.1},
        {"ball 0.08 beside it", &ball, {0, 0.08, 3}, {0, 0.08, -8}, 0.08},
        {"T-slot back along its slot", &tslot, {-12, 0, -8}, {0, 0, -8}, 0.0},
        {"T-slot down through the slot's ceiling", &tslot, {0, 0, 3}, {0, 0, -8}, 0.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Material m(*r.tool, box, 0.01);
        Curve plunge, pass, up;
        plunge.from = V3{-12, 0, 3}, plunge.to = V3{-12, 0, -8};
        pass.from = plunge.to, pass.to = V3{12, 0, -8};
        up.from = pass.to, up.to = V3{12, 0, 3};
        for (const Curve* c : {&plunge, &pass, &up}) m.add_feed(*c);
        EXPECT_NEAR(rapidprop::rapid_depth(m, *r.tool, r.from, r.to, 0.4), r.depth, 0.006);
    }
}

}  // namespace

}  // namespace rapid_property_test
