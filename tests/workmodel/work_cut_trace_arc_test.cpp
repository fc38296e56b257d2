// The record's whole-arc answer: the rapid check asks a run of a ring's points at once, and takes
// an arc the record holds whole as holding each of its points. Drawn from a seed: a flat end, a
// ball or a bull nose of a drawn size cuts a level pass, a ramp, an arc along its own circle, a
// pass whose axis turns step by step, or a pass with a tilted axis; then arcs of drawn radius,
// span and place about that path (across the tool's axis, or an axis a little off it) are asked
// whole, and each one held must hold every point of it that lies in the block, one by one. Any
// seed may be run by hand (ZORVEK_TRACE_ARC_SEED).
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_model.h"

namespace work_cut_trace_arc_test {

namespace {

WorkModel block;
const double kBox[6] = {-30.0, -30.0, -20.0, 30.0, 30.0, 0.0};

void set_tool(int32_t type, double diameter, double corner)
{
    set_cut_tool(type, diameter, corner, 30.0);
}

void normalise(double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) v[k] /= l;
}

// The arc's plane across its axis: u, and v = axis x u.
void span_across_axis(TraceArc& arc)
{
    double e[3] = {0.0, 0.0, 0.0};
    e[std::fabs(arc.axis[0]) < 0.5 ? 0 : 1] = 1.0;
    const double ea = e[0] * arc.axis[0] + e[1] * arc.axis[1] + e[2] * arc.axis[2];
    for (int k = 0; k < 3; ++k) arc.u[k] = e[k] - ea * arc.axis[k];
    normalise(arc.u);
    arc.v[0] = arc.axis[1] * arc.u[2] - arc.axis[2] * arc.u[1];
    arc.v[1] = arc.axis[2] * arc.u[0] - arc.axis[0] * arc.u[2];
    arc.v[2] = arc.axis[0] * arc.u[1] - arc.axis[1] * arc.u[0];
}

bool in_block(const double p[3])
{
    return p[0] > kBox[0] && p[0] < kBox[3] && p[1] > kBox[1] && p[1] < kBox[4] && p[2] > kBox[2] && p[2] < kBox[5];
}

class RecordArc : public CutWorkFixture {
protected:
    RecordArc() : CutWorkFixture(block) {}
    void make_block(double pitch)
    {
        if (block.nx != 0) work_free(block);
        block = WorkModel{};
        block.level_count = 1;
        ASSERT_GE(work_create_box(block, kBox, pitch), 0);
        work_bind_grid_views(block);
    }
    static void step(int32_t kind, const double p[3], const double axis[3])
    {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(block, p, axis);
    }
};

uint32_t seed_of_run()
{
    const char* text = std::getenv("ZORVEK_TRACE_ARC_SEED");
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261216u;
}

}  // namespace

TEST_F(RecordArc, AnArcHeldWholeHoldsEachOfItsPoints)
{
    const uint32_t seed = seed_of_run();
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int64_t held = 0;
    int64_t asked = 0;
    for (int c = 0; c < 30; ++c) {
        const int type_pick = static_cast<int>(rng() % 3);
        const double diameter = uniform(2.0, 12.0);
        const double corner = type_pick == 2 ? uniform(0.2, 0.45 * diameter) : 0.0;
        const int32_t type = type_pick == 0 ? FLAT : type_pick == 1 ? BALL : BULL;
        const int path = static_cast<int>(rng() % 5);  // level, ramp, arc, turning axis, tilted axis
        const double depth = uniform(0.5, 4.0);
        const double slope = std::tan(uniform(1.0, 30.0) * std::numbers::pi / 180.0);
        const double radius = uniform(0.6 * diameter + 1.0, 20.0);
        const double tilt = uniform(0.02, 0.5);
        move_pitch_length = uniform(0.1, 0.8);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << c << " type " << type << " D "
                                          << diameter << " r " << corner << " path " << path << " move pitch "
                                          << move_pitch_length);
        make_block(uniform(0.4, 1.2));
        set_tool(type, diameter, corner);
        // The path's tip and axis at s in [0, 1].
        auto at = [&](double s, double tip[3], double axis[3]) {
            axis[0] = 0.0;
            axis[1] = 0.0;
            axis[2] = 1.0;
            if (path == 2) {
                const double a = std::numbers::pi * s;
                tip[0] = -radius * std::cos(a);
                tip[1] = radius * std::sin(a) - 0.5 * radius;
                tip[2] = -depth;
                return;
            }
            tip[0] = -20.0 + 40.0 * s;
            tip[1] = 0.0;
            tip[2] = path == 1 ? -depth - 40.0 * s * slope * 0.2 : -depth;
            if (path == 3) {
                axis[0] = std::sin(tilt * s);
                axis[2] = std::cos(tilt * s);
            } else if (path == 4) {
                axis[1] = std::sin(tilt);
                axis[2] = std::cos(tilt);
            }
        };
        const double length = path == 2 ? std::numbers::pi * radius : 40.0;
        const int n = std::max(3, static_cast<int>(std::ceil(length / move_pitch_length)));
        double tip[3];
        double axis[3];
        at(0.0, tip, axis);
        ++cut_step_path.move;
        cut_step_path.circle = 0;
        const double above[3] = {tip[0], tip[1], 5.0};
        step(0, above, axis);
        step(1, tip, axis);
        ++cut_step_path.move;
        cut_step_path.circle = path == 2 ? 1 : 0;
        cut_step_path.centre[0] = 0.0;
        cut_step_path.centre[1] = -0.5 * radius;
        cut_step_path.centre[2] = 0.0;
        cut_step_path.normal[0] = 0.0;
        cut_step_path.normal[1] = 0.0;
        cut_step_path.normal[2] = 1.0;
        cut_step_path.step_angle = -std::numbers::pi / n;
        for (int k = 1; k <= n; ++k) {
            at(static_cast<double>(k) / n, tip, axis);
            step(path == 2 ? 2 : 1, tip, axis);
        }
        step(0, above, axis);
        // Arcs about the path: a tool's ring placed near a step, between steps or beside them.
        for (int a = 0; a < 120; ++a) {
            TraceArc arc{};
            double along[3];
            at(uniform(0.0, 1.0), arc.tip, along);
            arc.tip[0] += uniform(-0.3, 0.3) * diameter * (rng() % 2);
            arc.tip[1] += uniform(-0.3, 0.3) * diameter * (rng() % 2);
            arc.tip[2] += uniform(-0.1, 0.3);
            for (int k = 0; k < 3; ++k) arc.axis[k] = along[k] + (rng() % 4 == 0 ? uniform(-0.01, 0.01) : 0.0);
            normalise(arc.axis);
            const double h = uniform(0.0, 0.6 * diameter);
            for (int k = 0; k < 3; ++k) arc.centre[k] = arc.tip[k] + h * arc.axis[k];
            span_across_axis(arc);
            arc.rho = uniform(0.0, 0.55 * diameter);
            arc.from = uniform(-std::numbers::pi, std::numbers::pi);
            arc.to = arc.from + uniform(0.0, 2.0 * std::numbers::pi);
            ++asked;
            if (!work_cut_trace_holds_arc(arc)) continue;
            ++held;
            for (int j = 0; j <= 64; ++j) {
                const double t = arc.from + (arc.to - arc.from) * j / 64.0;
                double p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = arc.centre[k] + arc.rho * (std::cos(t) * arc.u[k] + std::sin(t) * arc.v[k]);
                if (!in_block(p)) continue;
                ASSERT_TRUE(work_cut_trace_holds_point(p))
                    << "arc " << a << " about " << arc.centre[0] << " " << arc.centre[1] << " " << arc.centre[2]
                    << " radius " << arc.rho << " from " << arc.from << " to " << arc.to << ": point " << j;
            }
        }
    }
    // The whole-arc answer must be given often enough to be the one that makes the check cheap.
    EXPECT_GT(held, asked / 5) << held << " of " << asked;
}

// A bore cut by a helix of fine pitch about a small circle (every step a sweep along the circle):
// a rapid down or beside its axis asks rings about that axis, which many of those sweeps hold
// whole, each from the placing of its way nearest the ring's tool (on the axis itself, the step's
// start). Each ring held must hold every point of it that lies in the block; and the answer is the
// same whether the ring brings the cosines and sines of its ends or leaves them to the search.
TEST_F(RecordArc, AnArcAboutAHelixBoreHeldWholeHoldsEachOfItsPoints)
{
    const uint32_t seed = seed_of_run();
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int64_t held = 0;
    int64_t asked = 0;
    for (int c = 0; c < 12; ++c) {
        const int type_pick = static_cast<int>(rng() % 3);
        const double diameter = uniform(4.0, 12.0);
        const double corner = type_pick == 2 ? uniform(0.2, 0.45 * diameter) : 0.0;
        const int32_t type = type_pick == 0 ? FLAT : type_pick == 1 ? BALL : BULL;
        const double radius = uniform(0.3, 0.35 * diameter);
        const double lead = uniform(0.05, 0.3);
        const double depth = uniform(1.0, 3.0);
        // Half the cases tilt the tool a little for the whole bore.
        double axis[3] = {0.0, 0.0, 1.0};
        if (rng() % 2 == 0) {
            const double tilt = uniform(0.02, 0.3);
            const double heading = uniform(0.0, 2.0 * std::numbers::pi);
            axis[0] = std::sin(tilt) * std::cos(heading);
            axis[1] = std::sin(tilt) * std::sin(heading);
            axis[2] = std::cos(tilt);
        }
        move_pitch_length = uniform(0.2, 0.6);
        const double sense = rng() % 2 == 0 ? 1.0 : -1.0;
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << c << " type " << type << " D "
                                          << diameter << " r " << corner << " helix " << radius << " lead " << lead
                                          << " sense " << sense << " axis " << axis[0] << " " << axis[1] << " "
                                          << axis[2] << " move pitch " << move_pitch_length);
        make_block(uniform(0.4, 1.0));
        set_tool(type, diameter, corner);
        const double step_angle = sense * std::fmin(1.0, move_pitch_length / radius);
        const int n = static_cast<int>(std::ceil(depth / lead * 2.0 * std::numbers::pi / std::fabs(step_angle)));
        auto helix = [&](int k, double tip[3]) {
            const double a = step_angle * k;
            tip[0] = radius * std::cos(a);
            tip[1] = radius * std::sin(a);
            tip[2] = -lead * std::fabs(a) / (2.0 * std::numbers::pi);
        };
        double tip[3];
        helix(0, tip);
        ++cut_step_path.move;
        cut_step_path.circle = 0;
        const double above[3] = {tip[0], tip[1], 5.0};
        step(0, above, axis);
        ++cut_step_path.move;
        cut_step_path.circle = 1;
        cut_step_path.centre[0] = 0.0;
        cut_step_path.centre[1] = 0.0;
        cut_step_path.centre[2] = 0.0;
        cut_step_path.normal[0] = 0.0;
        cut_step_path.normal[1] = 0.0;
        cut_step_path.normal[2] = 1.0;
        cut_step_path.step_angle = step_angle;
        for (int k = 0; k <= n; ++k) {
            helix(k, tip);
            step(3, tip, axis);
        }
        cut_step_path.circle = 0;
        step(0, above, axis);
        // Rings of a tool on the bore's axis (or a little beside it), at a height in the bore.
        for (int a = 0; a < 150; ++a) {
            TraceArc arc{};
            const double off = rng() % 2 == 0 ? 0.0 : uniform(0.0, 0.5 * radius);
            const double heading = uniform(0.0, 2.0 * std::numbers::pi);
            arc.tip[0] = off * std::cos(heading);
            arc.tip[1] = off * std::sin(heading);
            arc.tip[2] = uniform(-depth + 0.5, 0.5);
            for (int k = 0; k < 3; ++k) arc.axis[k] = axis[k] + (rng() % 4 == 0 ? uniform(-0.01, 0.01) : 0.0);
            normalise(arc.axis);
            const double h = uniform(0.0, 0.6 * diameter);
            for (int k = 0; k < 3; ++k) arc.centre[k] = arc.tip[k] + h * arc.axis[k];
            span_across_axis(arc);
            arc.rho = uniform(0.0, 0.5 * diameter);
            arc.from = uniform(-std::numbers::pi, std::numbers::pi);
            arc.to = arc.from + (rng() % 4 == 0 ? 2.0 * std::numbers::pi : uniform(0.0, 2.0 * std::numbers::pi));
            ++asked;
            const int64_t holder = work_cut_trace_sweep_holding_arc(arc);
            TraceArc with_ends = arc;
            with_ends.ends_known = true;
            with_ends.ends[0] = std::cos(arc.from);
            with_ends.ends[1] = std::sin(arc.from);
            with_ends.ends[2] = std::cos(arc.to);
            with_ends.ends[3] = std::sin(arc.to);
            EXPECT_EQ(work_cut_trace_sweep_holding_arc(with_ends), holder) << "arc " << a;
            if (holder < 0) continue;
            ++held;
            EXPECT_TRUE(work_cut_trace_sweep_holds_arc(holder, arc)) << "arc " << a;
            EXPECT_TRUE(work_cut_trace_sweep_holds_arc(holder, with_ends)) << "arc " << a;
            for (int j = 0; j <= 64; ++j) {
                const double t = arc.from + (arc.to - arc.from) * j / 64.0;
                double p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = arc.centre[k] + arc.rho * (std::cos(t) * arc.u[k] + std::sin(t) * arc.v[k]);
                if (!in_block(p)) continue;
                ASSERT_TRUE(work_cut_trace_holds_point(p))
                    << "arc " << a << " about " << arc.centre[0] << " " << arc.centre[1] << " " << arc.centre[2]
                    << " radius " << arc.rho << " from " << arc.from << " to " << arc.to << ": point " << j;
            }
        }
    }
    std::printf("helix bore arcs: seed %u, %lld of %lld held whole\n", seed, static_cast<long long>(held),
                static_cast<long long>(asked));
    EXPECT_GT(held, asked / 10) << held << " of " << asked;
}

}  // namespace work_cut_trace_arc_test
