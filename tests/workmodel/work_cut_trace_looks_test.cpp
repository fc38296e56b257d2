// The searches for one sweep that holds a whole run of a ring's points, or a whole placing of the
// tool, look at the newest sweeps of a square only (kHoldingLooksMost), and pass over a sweep that
// quick bounds rule out before its full test; a rapid step's rings halve their runs as often as the
// step before found needed and ask each run's holder before first, at both ends of the step at
// once: they are shortcuts, and every rapid step's verdict is the same as when they look at every
// sweep in full, with no hints (the hints left by one case's rapids meet the next case's first
// steps). Drawn from a seed (ZORVEK_LOOKS_SEED): a tool, upright or tilted, bores a hole by a helix
// of fine pitch (every step a sweep of its own, far more under each square than the searches look
// at) and may then cut a straight slot across it; rapids come down its axis (and down the axis
// itself), into its floor and wall, back along its first and last turns and along the slot,
// across its mouth and through the block beside it; each step's verdict, and the sweeps recorded
// after, are compared between the two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "cut_work_fixture.h"

#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_model.h"

namespace work_cut_trace_looks_test {

namespace {

WorkModel block;

class HoldingLooks : public CutWorkFixture {
protected:
    HoldingLooks() : CutWorkFixture(block) {}
};

uint32_t seed_of_run()
{
    const char* text = std::getenv("ZORVEK_LOOKS_SEED");
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261216u;
}

struct Case {
    int32_t type;
    double diameter;
    double corner;
    double radius;  // the helix's
    double lead;    // down a turn
    double depth;
    double pitch;   // the work's
    double move_pitch;
    double axis[3];  // the tool's, upright or tilted, for the whole case
    double slot_z;   // a straight slot across the bore at this height after it (none: above the block)
    struct Rapid {
        double from[3];
        double to[3];
    };
    std::vector<Rapid> rapids;
};

Case draw(std::mt19937& rng)
{
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    Case c;
    const int pick = static_cast<int>(rng() % 3);
    c.type = pick == 0 ? FLAT : pick == 1 ? BALL : BULL;
    c.diameter = uniform(4.0, 10.0);
    c.corner = pick == 2 ? uniform(0.5, 0.4 * c.diameter) : 0.0;
    c.radius = uniform(1.0, 3.0);
    c.lead = uniform(0.05, 0.15);
    c.depth = uniform(3.0, 6.0);
    c.pitch = uniform(0.4, 0.8);
    c.move_pitch = uniform(0.3, 0.6);
    // Half the cases tilt the tool by 5 to 25 degrees.
    const double tilt = rng() % 2 == 0 ? 0.0 : uniform(5.0, 25.0) * std::numbers::pi / 180.0;
    const double heading = uniform(0.0, 2.0 * std::numbers::pi);
    c.axis[0] = std::sin(tilt) * std::cos(heading);
    c.axis[1] = std::sin(tilt) * std::sin(heading);
    c.axis[2] = std::cos(tilt);
    c.slot_z = rng() % 2 == 0 ? 5.0 : -uniform(0.5, 2.0);
    const double wide = c.radius + 0.5 * c.diameter;  // the bore's radius
    const double bottom = -c.depth;
    auto add = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
        c.rapids.push_back(Case::Rapid{{x0, y0, z0}, {x1, y1, z1}});
    };
    for (int k = 0; k < 8; ++k) {
        const double a = uniform(0.0, 2.0 * std::numbers::pi);
        const double r = uniform(0.0, 1.2) * wide;
        const double z = uniform(bottom - 0.3, 0.5);
        switch (rng() % 5) {
        case 0:  // down the axis, or beside it, from above
            add(r * std::cos(a) * 0.3, r * std::sin(a) * 0.3, 5.0, r * std::cos(a) * 0.3, r * std::sin(a) * 0.3, z);
            break;
        case 1:  // across the bore at a height, from its axis outward
            add(0.0, 0.0, z, r * std::cos(a), r * std::sin(a), z);
            break;
        case 2: {  // back along a stretch of the helix, half way between its steps
            const double turn = std::floor(uniform(0.0, c.depth / c.lead));
            const double a0 = 2.0 * std::numbers::pi * turn + a;
            const double a1 = a0 + uniform(0.5, 2.0);
            auto at = [&](double t, double p[3]) {
                p[0] = c.radius * std::cos(t);
                p[1] = c.radius * std::sin(t);
                p[2] = std::fmax(bottom, -c.lead * t / (2.0 * std::numbers::pi)) + uniform(-0.02, 0.02);
            };
            double p0[3];
            double p1[3];
            at(a0, p0);
            at(a1, p1);
            add(p0[0], p0[1], 5.0, p0[0], p0[1], p0[2]);
            add(p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]);
            break;
        }
        case 3:  // through the block beside the bore
            add(-15.0, r * std::sin(a), z, 15.0, r * std::sin(a), z);
            break;
        default:  // back along the slot (when there is one), a little off its way
            add(15.0, uniform(-0.05, 0.05), 5.0, 15.0, uniform(-0.05, 0.05), c.slot_z + uniform(-0.02, 0.1));
            add(15.0, uniform(-0.05, 0.05), c.slot_z + uniform(-0.02, 0.1), -15.0, uniform(-0.05, 0.05),
                c.slot_z + uniform(-0.02, 0.1));
            break;
        }
    }
    // Straight down the bore's own axis, where every helix step's placing nearest the tool is
    // where the step began, half way down and on into the floor.
    add(0.0, 0.0, 5.0, 0.0, 0.0, -0.5 * c.depth);
    add(0.0, 0.0, -0.5 * c.depth, 0.0, 0.0, bottom - 0.3);
    return c;
}

// Runs a case on a fresh block; the verdict of every rapid step, then the sweeps recorded.
std::vector<int32_t> run(const Case& c, bool look_at_all)
{
    if (block.nx != 0) work_free(block);
    block = WorkModel{};
    block.level_count = 1;
    const double box[6] = {-20.0, -20.0, -15.0, 20.0, 20.0, 0.0};
    EXPECT_GE(work_create_box(block, box, c.pitch), 0);
    work_bind_grid_views(block);
    set_cut_tool(c.type, c.diameter, c.corner, 30.0);
    move_pitch_length = c.move_pitch;
    trace_holding_looks_at_all = look_at_all;
    auto step = [&](int32_t kind, const double p[3]) {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(block, p, c.axis);
        return material_removed;
    };
    const double above[3] = {c.radius, 0.0, 5.0};
    step(0, above);
    ++cut_step_path.move;
    cut_step_path.circle = 1;
    std::memset(cut_step_path.centre, 0, sizeof cut_step_path.centre);
    cut_step_path.normal[0] = 0.0;
    cut_step_path.normal[1] = 0.0;
    cut_step_path.normal[2] = 1.0;
    const double step_angle = c.move_pitch / c.radius;
    cut_step_path.step_angle = step_angle;
    const int64_t n = static_cast<int64_t>(std::ceil(c.depth / c.lead * 2.0 * std::numbers::pi / step_angle));
    for (int64_t k = 0; k <= n; ++k) {
        const double t = step_angle * static_cast<double>(k);
        const double p[3] = {c.radius * std::cos(t), c.radius * std::sin(t), -c.lead * t / (2.0 * std::numbers::pi)};
        step(3, p);
    }
    cut_step_path.circle = 0;
    // The straight slot across the bore, from -x to +x (one straight run).
    {
        const double from[3] = {-18.0, 0.0, 5.0};
        step(0, from);
        ++cut_step_path.move;
        const int m = static_cast<int>(std::ceil(36.0 / c.move_pitch));
        for (int k = 0; k <= m; ++k) {
            const double p[3] = {-18.0 + 36.0 * k / m, 0.0, c.slot_z};
            step(1, p);
        }
    }
    std::vector<int32_t> verdicts;
    for (const Case::Rapid& r : c.rapids) {
        step(0, r.from);
        const double length = std::sqrt((r.to[0] - r.from[0]) * (r.to[0] - r.from[0]) +
                                        (r.to[1] - r.from[1]) * (r.to[1] - r.from[1]) +
                                        (r.to[2] - r.from[2]) * (r.to[2] - r.from[2]));
        const int m = std::max(1, static_cast<int>(std::ceil(length / c.move_pitch)));
        for (int k = 1; k <= m; ++k) {
            double p[3];
            for (int i = 0; i < 3; ++i) p[i] = r.from[i] + (r.to[i] - r.from[i]) * k / m;
            verdicts.push_back(step(0, p));
        }
    }
    verdicts.push_back(static_cast<int32_t>(work_cut_trace_count()));
    trace_holding_looks_at_all = false;
    return verdicts;
}

}  // namespace

TEST_F(HoldingLooks, EveryRapidStepIsJudgedAsWhenEverySweepIsLookedAt)
{
    const uint32_t seed = seed_of_run();
    std::mt19937 rng(seed);
    int32_t met = 0;
    int32_t clean = 0;
    for (int n = 0; n < 3; ++n) {
        const Case c = draw(rng);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << n << " type " << c.type << " D "
                                          << c.diameter << " r " << c.corner << " helix " << c.radius << " lead "
                                          << c.lead << " depth " << c.depth << " pitch " << c.pitch
                                          << " move pitch " << c.move_pitch << " axis " << c.axis[0] << " "
                                          << c.axis[1] << " " << c.axis[2] << " slot " << c.slot_z);
        const std::vector<int32_t> newest = run(c, false);
        trace_quick_bound_misses = 0;
        const std::vector<int32_t> all = run(c, true);
        // Every sweep found holding a run passes the quick bounds.
        EXPECT_EQ(trace_quick_bound_misses.load(), 0);
        ASSERT_EQ(newest.size(), all.size());
        // The helix's steps lie far more under each square than the searches look at.
        EXPECT_GT(newest.back(), 4 * kHoldingLooksMost);
        for (size_t k = 0; k + 1 < newest.size(); ++k) {
            EXPECT_EQ(newest[k], all[k]) << "rapid step " << k;
            (newest[k] != 0 ? met : clean) += 1;
        }
        EXPECT_EQ(newest.back(), all.back()) << "sweeps recorded";
    }
    // Both verdicts were asked for.
    std::printf("holding looks: seed %u, %d rapid steps met, %d clean\n", seed, met, clean);
    EXPECT_GT(met, 0);
    EXPECT_GT(clean, 0);
}

}  // namespace work_cut_trace_looks_test
