// The load check against the true engaged section, drawn from a seed: a flat, bull-nose or ball end
// mill or a drill (its point 15 to 45 degrees from the horizontal) of random size slots a block at a random depth and heading, plunges into it, or (flat) ramps
// into it at 8 to 45 degrees, on a work pitch of 0.1 to 2 mm stepped at 0.05 to 2 mm (a step may
// span several pitches). The section the cut truly takes is worked out from the tool's shape alone
// (the slot: the tool's outline below the top; the plunge: its disc at the top's height; the ramp:
// the side's share along the way and the end's share down). Each case runs twice: with a limit at
// or below what the cut takes for a pitch of travel or more it must raise "Too heavy Cutting"; with
// the section below nine tenths of the limit all the way it must not. ZORVEK_LOAD_SEED=<n> runs
// another seed, ZORVEK_LOAD_CASES=<n> that many cases.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "worker_host.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "run/axis_position.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "workmodel/work_model.h"

namespace load_check_property_test {

using namespace worktest;

namespace {

// The area below height d of the tool's outline seen from the side: twice the integral of its
// radius from the tip up to d (a drill's point rises at `angle` degrees from the horizontal).
double side_area(int32_t type, double radius, double corner, double angle, double d)
{
    if (type == DRILL) {
        const double slope = std::tan(angle * kPi / 180.0), point = radius * slope;
        return d <= point ? d * d / slope : radius * point + 2.0 * radius * (d - point);
    }
    auto segment = [](double rc, double h) {  // twice the integral of sqrt(rc^2 - (rc - x)^2), 0..h <= rc
        const double c = rc - h;
        return rc * rc * std::acos(c / rc) - c * std::sqrt(std::max(0.0, rc * rc - c * c));
    };
    if (type == FLAT) return 2.0 * radius * d;
    const double rc = type == BALL ? radius : corner;
    const double core = radius - rc;
    if (d <= rc) return 2.0 * core * d + segment(rc, d);
    return 2.0 * core * rc + 0.5 * kPi * rc * rc + 2.0 * radius * (d - rc);
}

struct Case {
    int32_t type = FLAT;
    double radius = 0.0, corner = 0.0;
    double angle = 0.0;  // a drill's bottom angle from the horizontal (degrees)
    double pitch = 1.0, step = 0.5;
    int kind = 0;                     // 0 slot, 1 plunge, 2 ramp
    AxisPosition from{}, to{};
    double over = 0.0;   // a section the cut takes for at least a pitch of travel
    double most = 0.0;   // the most it takes anywhere
    bool stock_known = true;  // false: the work as a loaded one, with no stock it was made as
    std::string text;
};

constexpr double kSide = 40.0, kDepth = 14.0;

// The tool's disc (mm2) at height e above its tip: what a plunge takes with its tip e below the top.
double disc_area(const Case& c, double e)
{
    if (c.type == DRILL) {
        const double r = std::min(c.radius, std::max(e, 0.0) / std::tan(c.angle * kPi / 180.0));
        return kPi * r * r;
    }
    const double rc = c.type == FLAT ? 0.0 : c.corner, h = std::min(std::max(e, 0.0), rc);
    const double r = c.radius - rc + std::sqrt(std::max(0.0, rc * rc - (rc - h) * (rc - h)));
    return kPi * r * r;
}

Case draw(std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Case c;
    const int types[4] = {FLAT, BULL, BALL, DRILL};
    c.type = types[static_cast<int>(u(rng) * 4) % 4];
    c.radius = 2.0 + 4.0 * u(rng);
    c.corner = c.type == BULL ? (0.15 + 0.5 * u(rng)) * c.radius : (c.type == BALL ? c.radius : 0.0);
    if (c.type == DRILL) c.angle = 15.0 + 30.0 * u(rng);
    const double slope = std::tan(c.angle * kPi / 180.0);
    c.pitch = 0.1 * std::pow(20.0, u(rng));
    // Steps from a twentieth of the pitch (0.05 mm at least) to 2 mm: finer than the grid, or
    // coarser, a step then spanning several pitches of travel.
    const double finest = std::max(0.05, c.pitch / 20.0);
    c.step = finest * std::pow(2.0 / finest, u(rng));
    c.kind = static_cast<int>(u(rng) * 3) % 3;
    if (c.kind == 2 && c.type != FLAT) c.kind = 0;
    const double heading = 2.0 * kPi * u(rng);
    const double dx = std::cos(heading), dy = std::sin(heading);
    const double centre = 0.5 * kSide;
    // The height where the tool is at its widest.
    const double full = c.type == DRILL ? c.radius * slope : (c.type == FLAT ? 0.0 : c.corner);
    char buf[384];
    if (c.kind == 0) {
        const double d = 0.3 + (std::min(2.0 * c.radius, 8.0) - 0.3) * u(rng);
        const double back = centre * (std::fabs(dx) + std::fabs(dy)) + c.radius + 1.0;
        c.from = AxisPosition{{centre - back * dx, centre - back * dy, -d, 0, 0}};
        c.to = AxisPosition{{centre + 3.0 * dx, centre + 3.0 * dy, -d, 0, 0}};
        c.over = c.most = side_area(c.type, c.radius, c.corner, c.angle, d);
        std::snprintf(buf, sizeof buf, "slot %.3f deep heading %.1f deg", d, heading * 180.0 / kPi);
    } else if (c.kind == 1) {
        // From just over a pitch deep to past the corner: the section, the tool's disc at the top's
        // height, grows down the corner's curve, and over the last pitch of travel it is at least
        // the disc a pitch above the end.
        const double d = 1.01 * c.pitch + (full + 2.0) * u(rng);
        const double x = centre + (u(rng) - 0.5) * 8.0, y = centre + (u(rng) - 0.5) * 8.0;
        c.from = AxisPosition{{x, y, 1.0, 0, 0}};
        c.to = AxisPosition{{x, y, -d, 0, 0}};
        c.over = disc_area(c, d - 1.01 * c.pitch);
        c.most = disc_area(c, d);
        std::snprintf(buf, sizeof buf, "plunge %.3f deep", d);
    } else {
        const double angle = (8.0 + 37.0 * u(rng)) * kPi / 180.0;
        const double d = 1.0 + 2.0 * u(rng);
        const double run = (d + 0.5) / std::tan(angle);
        c.from = AxisPosition{{centre - 0.5 * run * dx, centre - 0.5 * run * dy, 0.5, 0, 0}};
        c.to = AxisPosition{{centre + 0.5 * run * dx, centre + 0.5 * run * dy, -d, 0, 0}};
        // At depth e the side takes cos * D * e across the way and the end sin * its disc down.
        auto at = [&](double e) {
            return std::cos(angle) * 2.0 * c.radius * e + std::sin(angle) * kPi * c.radius * c.radius;
        };
        c.most = at(d);
        c.over = at(d - 1.01 * c.pitch * std::sin(angle));  // the least over the last pitch of travel
        std::snprintf(buf, sizeof buf, "ramp %.1f deg to %.3f deep", angle * 180.0 / kPi, d);
    }
    std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf),
                  ", type %d R %.3f r %.3f angle %.1f, pitch %.3f step %.3f, section %.2f, from %.3f %.3f %.3f to %.3f %.3f %.3f",
                  c.type, c.radius, c.corner, c.angle, c.pitch, c.step, c.most, c.from[0], c.from[1], c.from[2], c.to[0],
                  c.to[1], c.to[2]);
    c.text = buf;
    return c;
}

class LoadCheckProperty : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_all();
        use_script();
    }
    void TearDown() override { reset_all(); }

    // Runs the case with the given limit; returns whether the load alarm ended it.
    bool alarms(const Case& c, double limit)
    {
        reset_all();
        use_script();
        max_magazine = 4;
        EXPECT_EQ(tool_alloc_tables(), TOOL_OK);
        make_stock(0, 0, -kDepth, kSide, kSide, 0, c.pitch);
        if (!c.stock_known) work_models[0].start = WorkStart{};
        set_tool(c.type, 2.0 * c.radius, c.type == FLAT ? 0.0 : c.corner, 3.0 * 2.0 * c.radius + kDepth);
        if (c.type == DRILL) {
            current_tool.bottom_angle = static_cast<float>(c.angle);
            tool_derive_current_geometry(-1);
        }
        tool_load_limits[1].kind = 1;
        tool_load_limits[1].limits[0] = static_cast<float>(limit);
        move_pitch_length = c.step;
        // The tool arrives at rapid, as in a program: the cut's first step has a step before it
        // (the first step of a tool is weighed by its removed volume).
        AxisPosition above = c.from;
        above[2] += 2.0;
        program_position = above;
        script.moves = {line_move(0, above, c.from), line_move(1, c.from, c.to)};
        run_mode = 3;
        run_with_host();
        return interference_snapshot_taken == 1 && run_end_reason != RUN_END_FINISHED;
    }
};

TEST_F(LoadCheckProperty, MetAtTheLimitAndQuietBelowNineTenthsAtAnyPitch)
{
    uint32_t seed = 20261215;
    // Each case cuts twice; the thread-sanitised pass runs a few of them.
#if defined(__SANITIZE_THREAD__)
    int cases = 3;
#else
    int cases = 10;
#endif
    if (const char* s = std::getenv("ZORVEK_LOAD_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    if (const char* s = std::getenv("ZORVEK_LOAD_CASES")) cases = std::max(1, std::atoi(s));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k < cases; ++k) {
        const Case c = draw(rng);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(k) + ": " + c.text);
        const double at_or_below = c.over * (0.8 + 0.2 * u(rng));
        EXPECT_TRUE(alarms(c, at_or_below)) << "limit " << at_or_below;
        const double above = c.most / (0.6 + 0.3 * u(rng));
        EXPECT_FALSE(alarms(c, above)) << "limit " << above;
    }
}

// A shallow slot (0.2 to 0.5 mm deep) of a ball, bull-nose or flat end mill at any heading and a
// work pitch of 0.1 to 2 mm, entering the block through a face: the grid's planes of nodes reach
// past the block's far faces (its top among them) by up to a pitch, and their lines there, which
// hold nothing, must not let another grid's lines carry their material out past the face while
// the tool is still partly outside. The cut is met with the limit at or below its section and
// never alarms with its section below nine tenths of the limit, on a work made as the block and
// on one that does not know its stock (as a loaded work). ZORVEK_LOAD_SEED and ZORVEK_LOAD_CASES
// draw others.
TEST_F(LoadCheckProperty, ShallowSlotEnteringThroughAFaceIsMetAtTheLimitAndQuietBelowNineTenths)
{
    uint32_t seed = 9004;
#if defined(__SANITIZE_THREAD__)
    int cases = 3;
#else
    int cases = 16;
#endif
    if (const char* s = std::getenv("ZORVEK_LOAD_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    if (const char* s = std::getenv("ZORVEK_LOAD_CASES")) cases = std::max(1, std::atoi(s));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int32_t types[3] = {BALL, BULL, FLAT};
    for (int k = 0; k < cases; ++k) {
        Case c;
        c.type = types[k % 3];
        c.stock_known = k % 2 == 0;
        c.radius = 1.5 + 2.5 * u(rng);
        c.corner = c.type == BALL ? c.radius : (c.type == BULL ? (0.3 + 0.6 * u(rng)) * c.radius : 0.0);
        c.pitch = 0.1 + 1.9 * u(rng);
        c.step = 0.05 + 0.95 * u(rng);
        const double d = 0.2 + 0.3 * u(rng);
        const double heading = 2.0 * kPi * u(rng);
        const double dx = std::cos(heading), dy = std::sin(heading);
        const double centre = 0.5 * kSide;
        const double back = centre * (std::fabs(dx) + std::fabs(dy)) + c.radius + 1.0;
        c.from = AxisPosition{{centre - back * dx, centre - back * dy, -d, 0, 0}};
        c.to = AxisPosition{{centre + 3.0 * dx, centre + 3.0 * dy, -d, 0, 0}};
        c.most = side_area(c.type, c.radius, c.corner, 0.0, d);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(k) +
                     (c.stock_known ? "" : " (stock not known)") + ": type " +
                     std::to_string(c.type) + " R " + std::to_string(c.radius) + " r " + std::to_string(c.corner) +
                     " pitch " + std::to_string(c.pitch) + " step " + std::to_string(c.step) + " depth " +
                     std::to_string(d) + " heading " + std::to_string(heading * 180.0 / kPi));
        const double at_or_below = c.most * (0.8 + 0.2 * u(rng));
        EXPECT_TRUE(alarms(c, at_or_below)) << "limit " << at_or_below << ", section " << c.most;
        EXPECT_FALSE(alarms(c, c.most / 0.9)) << "section " << c.most;
    }
}


// A plunge just over a pitch deep (1.005 to 1.105 pitches) of any tool at a work pitch of 0.1 to 2 mm:
// its load over the last pitch of travel is at least the mean of the discs it takes there (each
// half a step back, as steps are judged), and a limit at 95 to 100 % of that mean is met, wherever
// the block's top stands between the grid's planes of nodes (the block is 14 mm deep, the planes a
// pitch apart from its bottom, so the top lies up to a pitch below the plane of empty lines above
// it). Below nine tenths of the limit all the way it stays quiet. ZORVEK_LOAD_SEED and
// ZORVEK_LOAD_CASES draw others.
TEST_F(LoadCheckProperty, ShallowPlungeIsMetAtItsLastPitchsMeanSection)
{
    uint32_t seed = 144439018;
#if defined(__SANITIZE_THREAD__)
    int cases = 3;
#else
    int cases = 40;
#endif
    if (const char* s = std::getenv("ZORVEK_LOAD_SEED")) seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    if (const char* s = std::getenv("ZORVEK_LOAD_CASES")) cases = std::max(1, std::atoi(s));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int32_t types[4] = {FLAT, BULL, BALL, DRILL};
    for (int k = 0; k < cases; ++k) {
        Case c;
        c.kind = 1;
        c.type = types[k % 4];
        c.radius = 2.0 + 4.0 * u(rng);
        c.corner = c.type == BULL ? (0.15 + 0.5 * u(rng)) * c.radius : (c.type == BALL ? c.radius : 0.0);
        if (c.type == DRILL) c.angle = 15.0 + 30.0 * u(rng);
        c.pitch = 0.1 * std::pow(20.0, u(rng));
        const double finest = std::max(0.05, c.pitch / 20.0);
        c.step = finest * std::pow(2.0 / finest, u(rng));
        const double d = c.pitch * (1.005 + 0.1 * u(rng));
        const double x = 0.5 * kSide + (u(rng) - 0.5) * 8.0, y = 0.5 * kSide + (u(rng) - 0.5) * 8.0;
        c.from = AxisPosition{{x, y, 1.0, 0, 0}};
        c.to = AxisPosition{{x, y, -d, 0, 0}};
        // A step is weighed by its section at its middle, a step longer than the pitch by its
        // stretches no longer than one, so each place of the last pitch of travel is weighed by the
        // section of a place at most half a (judged) step back of it, and the load over that pitch
        // is at least the mean of the discs half such a step back (midpoints of fine slices).
        const double judged = c.step <= c.pitch ? c.step : c.step / std::ceil(c.step / c.pitch);
        constexpr int kSlices = 256;
        double sum = 0.0;
        for (int i = 0; i < kSlices; ++i) sum += disc_area(c, d - 0.5 * judged - c.pitch * (i + 0.5) / kSlices);
        c.over = sum / kSlices;
        c.most = disc_area(c, d);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(k) + ": type " +
                     std::to_string(c.type) + " R " + std::to_string(c.radius) + " r " + std::to_string(c.corner) +
                     " angle " + std::to_string(c.angle) + " pitch " + std::to_string(c.pitch) + " step " +
                     std::to_string(c.step) + " depth " + std::to_string(d) + " at " + std::to_string(x) + " " +
                     std::to_string(y) + ", mean over the last pitch " + std::to_string(c.over));
        const double at_or_below = c.over * (0.95 + 0.05 * u(rng));
        EXPECT_TRUE(alarms(c, at_or_below)) << "limit " << at_or_below;
        const double above = c.most / (0.6 + 0.3 * u(rng));
        EXPECT_FALSE(alarms(c, above)) << "limit " << above;
    }
}

}  // namespace

}  // namespace load_check_property_test
