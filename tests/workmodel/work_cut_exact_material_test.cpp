// The rapid check against the exact material: a block less the space its feed moves swept. A rapid
// back along the tool's own path meets nothing, one that reaches past that path's sweep into the
// block meets it, whatever the grid's pitch, the move pitch, the tool and the path; a feed move
// that crosses no line of the grid still takes its material away; an arc or a helix cut in a
// few steps is swept along its own circle.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workmodel/work_rapid_by_grid.h"

namespace work_cut_exact_material_test {

namespace {

WorkModel block;
const double kUp[3] = {0.0, 0.0, 1.0};

void set_tool(int32_t type, double diameter, double corner)
{
    set_cut_tool(type, diameter, corner, 30.0);
}

class ExactMaterial : public CutWorkFixture {
protected:
    ExactMaterial() : CutWorkFixture(block) {}
    // A block 70 x 70 x 20 from (x0, y0), its top at z = 0.
    void make_block(double pitch, double x0, double y0)
    {
        if (block.nx != 0) work_free(block);
        block = WorkModel{};
        block.level_count = 1;
        const double box[6] = {x0, y0, -20.0, x0 + 70.0, y0 + 70.0, 0.0};
        ASSERT_GE(work_create_box(block, box, pitch), 0);
        work_bind_grid_views(block);
    }
    int32_t step(int32_t kind, const double p[3])
    {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(block, p, kUp);
        return material_removed;
    }
    // A rapid straight down from 1 mm above the top to p in steps of half a millimetre at most:
    // whether a step met material. The tool first leaps from wherever it stood (the last probe's
    // end, which may lie in the block) to 20 mm above p, out of the way: a leap that long is
    // judged where it ends, clear of the block, and what the probe tells is the way down alone.
    int32_t plunge(const double p[3])
    {
        const double top = 1.0;
        const double clear[3] = {p[0], p[1], top + 20.0};
        step(0, clear);
        const int n = static_cast<int>(std::ceil((top - p[2]) / 0.5));
        int32_t met = 0;
        for (int k = 0; k <= n; ++k) {
            const double q[3] = {p[0], p[1], top + (p[2] - top) * k / n};
            met |= step(0, q);
        }
        return met;
    }
    // A new move for the record: an arc's circle about (cx, cy) turning step_angle a step, or
    // none.
    static void new_move(bool circle, double cx = 0.0, double cy = 0.0, double step_angle = 0.0)
    {
        ++cut_step_path.move;
        cut_step_path.circle = circle ? 1 : 0;
        cut_step_path.centre[0] = cx;
        cut_step_path.centre[1] = cy;
        cut_step_path.centre[2] = 0.0;
        cut_step_path.normal[0] = 0.0;
        cut_step_path.normal[1] = 0.0;
        cut_step_path.normal[2] = 1.0;
        cut_step_path.step_angle = step_angle;
    }
};

uint32_t seed_of_run()
{
    const char* text = std::getenv("ZORVEK_EXACT_SEED");
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20261215u;
}

}  // namespace

// Drawn cases: a flat end, a ball or a bull nose of a drawn size cuts a level pass, a ramp of 1 to
// 45 degrees or an arc (in as few as three steps) on a grid of a drawn pitch and phase at a drawn
// move pitch, then rapids down onto its path between two steps (never met), down to below it, and
// beside it outward (each met once past the tolerance). Any seed may be run by hand
// (ZORVEK_EXACT_SEED).
TEST_F(ExactMaterial, RapidBackOntoItsPathPassesAndPastItsSweepIsMet)
{
    const uint32_t seed = seed_of_run();
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int c = 0; c < 36; ++c) {
        const int type_pick = static_cast<int>(rng() % 3);
        const double diameter = uniform(1.0, 14.0);
        const double corner = type_pick == 2 ? uniform(0.2, 0.45 * diameter) : 0.0;
        const int32_t type = type_pick == 0 ? FLAT : type_pick == 1 ? BALL : BULL;
        const double pitch = uniform(0.2, 2.0);
        move_pitch_length = uniform(0.1, 1.5);
        const int path = static_cast<int>(rng() % 3);
        const double depth = uniform(0.6, 4.0);
        const double angle = uniform(1.0, 45.0) * std::numbers::pi / 180.0;
        const double radius = uniform(0.6 * diameter + 0.5, 25.0);
        const double into = uniform(0.04, 0.6);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << c << " type " << type << " D "
                                          << diameter << " r " << corner << " pitch " << pitch << " move pitch "
                                          << move_pitch_length << " path " << path << " depth " << depth
                                          << " ramp " << angle * 180.0 / std::numbers::pi << " arc radius "
                                          << radius << " into " << into);
        make_block(pitch, -35.0 - uniform(0.0, 1.0), -35.0 - uniform(0.0, 1.0));
        set_tool(type, diameter, corner);
        // The path: p(s) for s in [0, 1], its steps, and its outward side at s.
        double length = 0.0;
        auto at = [&](double s, double out[3], double side[2]) {
            if (path == 0) {
                out[0] = -25.0 + 50.0 * s;
                out[1] = 0.0;
                out[2] = -depth;
                side[0] = 0.0;
                side[1] = 1.0;
            } else if (path == 1) {
                out[0] = -25.0 + 50.0 * s;
                out[1] = 0.0;
                out[2] = -50.0 * s * std::tan(angle);
                side[0] = 0.0;
                side[1] = 1.0;
            } else {
                const double a = std::numbers::pi * s;
                out[0] = -radius * std::cos(a);
                out[1] = radius * std::sin(a) - 0.5 * radius;
                out[2] = -depth;
                side[0] = -std::cos(a);
                side[1] = std::sin(a);
            }
        };
        length = path == 2 ? std::numbers::pi * radius : path == 1 ? 50.0 / std::cos(angle) : 50.0;
        // A ramp ends above the block's floor.
        if (path == 1 && 50.0 * std::tan(angle) > 15.0) continue;
        const int n = std::max(2, static_cast<int>(std::ceil(length / move_pitch_length)));
        double p[3];
        double side[2];
        at(0.0, p, side);
        new_move(false);
        const double above[3] = {p[0], p[1], 1.0};
        step(1, above);
        step(1, p);
        new_move(path == 2, 0.0, -0.5 * radius, -std::numbers::pi / n);
        for (int k = 1; k <= n; ++k) {
            at(static_cast<double>(k) / n, p, side);
            motion_kind = path == 2 ? 2 : 1;
            material_removed = 0;
            work_cut_step(block, p, kUp);
        }
        // Probes half way between steps, well inside the path (a ramp's probe far enough along it
        // that the block's top lies above the tool's end). What a probe that is met takes is gone
        // for the probes after it (a tool lowered under its path carves the wall above wider, as
        // wide as one beside it would): the probe beside the path comes before the one below it,
        // and the second probe's place lies a tenth of the path or more from the first's (a step
        // on, on a path of few steps).
        double first_step = -1.0;
        for (int probe = 0; probe < 2; ++probe) {
            double k = std::floor(uniform(probe == 0 ? 0.35 : 0.55, probe == 0 ? 0.45 : 0.65) * n);
            if (probe == 1 && k <= first_step) k = std::fmin(first_step + 1.0, n - 1.0);
            first_step = k;
            const double s = (k + 0.5) / n;
            at(s, p, side);
            EXPECT_EQ(plunge(p), 0) << "on the path at " << s;
            const double beside[3] = {p[0] + side[0] * into, p[1] + side[1] * into, p[2]};
            if (p[2] < -0.5) {
                EXPECT_EQ(plunge(beside), 1) << "beside the path at " << s;
            }
            const double below[3] = {p[0], p[1], p[2] - into};
            EXPECT_EQ(plunge(below), 1) << "below the path at " << s;
        }
    }
}

TEST_F(ExactMaterial, AFeedPassBetweenTheLinesTakesItsMaterialAway)
{
    // A ball D1 cuts a groove 0.3 deep between the lines of a 2 mm grid: no line passes through
    // the groove, so the grid keeps it whole. The groove's space is empty all the same: a rapid
    // back along it meets nothing; one 0.1 mm deeper meets the block.
    move_pitch_length = 0.5;
    make_block(2.0, -35.0, -35.0);
    set_tool(BALL, 1.0, 0.0);
    const double y = 1.0;
    for (int k = 0; k <= 40; ++k) {
        const double p[3] = {-10.0 + 0.5 * k, y, -0.3};
        step(1, p);
    }
    for (double x : {-6.2, 0.25, 7.7}) {
        const double p[3] = {x, y, -0.3};
        EXPECT_EQ(plunge(p), 0) << x;
        const double deeper[3] = {x, y, -0.4};
        EXPECT_EQ(plunge(deeper), 1) << x;
    }
}

TEST_F(ExactMaterial, ALollipopRapidsBackAlongItsGrooveButNotDownIntoIt)
{
    // A lollipop D6 on a 3 mm neck cuts a groove 4 deep: above its ball the groove is only as wide
    // as the neck, the rest is the overhang it undercut. A rapid back along the groove at its depth
    // meets nothing; one straight down onto the groove from above takes the overhang.
    move_pitch_length = 0.5;
    make_block(0.5, -35.0, -35.0);
    set_tool(SPHERE, 6.0, 0.0);
    current_tool.shank_diameter = 3.0f;
    tool_derive_current_geometry(-1);
    const double y = 0.0;
    const double start[3] = {-40.0, y, -4.0};
    step(1, start);
    for (int k = 1; k <= 100; ++k) {
        const double p[3] = {-40.0 + 0.5 * k, y, -4.0};
        step(1, p);
    }
    int32_t met = 0;
    for (int k = 0; k <= 40; ++k) {
        const double p[3] = {10.0 - 0.5 * k - 0.25, y, -4.0};
        met |= step(0, p);
    }
    EXPECT_EQ(met, 0) << "back along the groove";
    const double onto[3] = {-7.25, y, -4.0};
    EXPECT_EQ(plunge(onto), 1) << "down onto the groove through its overhang";
}

TEST_F(ExactMaterial, ASkinThinnerThanARapidStepIsMetOnTheWayThrough)
{
    // A T-slot cutter D20, its disc 5 high on an 8 mm shank, cuts a slot whose ceiling is a skin
    // 0.2 thick under the block's top (the shank cut a channel through it). Brought down onto its
    // own path from above in steps of half a millimetre, the disc's flat bottom passes the skin
    // within one step: the skin lies inside the disc where the step ends, and it is met all the
    // same. Back along the slot at its depth it meets nothing.
    move_pitch_length = 0.5;
    make_block(0.5, -35.0, -35.0);
    set_tool(T_THROW, 20.0, 0.0);
    current_tool.max_diameter = 20.0f;
    current_tool.t_throw_height = 5.0f;
    current_tool.shank_diameter = 8.0f;
    tool_derive_current_geometry(-1);
    const double depth = -5.2;
    const double start[3] = {-45.0, 0.0, depth};
    step(1, start);
    for (int k = 1; k <= 100; ++k) {
        const double p[3] = {-45.0 + 0.5 * k, 0.0, depth};
        step(1, p);
    }
    int32_t met = 0;
    for (int k = 0; k <= 40; ++k) {
        const double p[3] = {5.0 - 0.5 * k - 0.25, 0.0, depth};
        met |= step(0, p);
    }
    EXPECT_EQ(met, 0) << "back along the slot";
    const double onto[3] = {-10.25, 0.0, depth};
    EXPECT_EQ(plunge(onto), 1) << "down onto the slot through its ceiling";
}

TEST_F(ExactMaterial, ACircleCutInTwoStepsIsSweptAlongItsOwnCircle)
{
    // A flat D1 cuts a circle of radius 0.3 (and a helix rising 1 um) in two steps of half a turn
    // each: the tool's own circle emptied the space about its centre, which the steps' three points
    // (start, opposite point, start) do not tell. A rapid down beside the centre meets nothing and
    // is judged at once; one 0.1 mm below the circle meets the floor.
    move_pitch_length = 1.0;
    for (const double rise : {0.0, 0.001}) {
        SCOPED_TRACE(rise);
        make_block(1.0, -35.0, -35.0);
        set_tool(FLAT, 1.0, 0.0);
        const double start[3] = {0.3, 0.0, -1.0};
        new_move(false);
        const double above[3] = {0.3, 0.0, 1.0};
        step(1, above);
        step(1, start);
        new_move(true, 0.0, 0.0, std::numbers::pi);
        const double half[3] = {-0.3, 0.0, -1.0 + 0.5 * rise};
        const double whole[3] = {0.3, 0.0, -1.0 + rise};
        motion_kind = 3;
        work_cut_step(block, half, kUp);
        work_cut_step(block, whole, kUp);
        for (const double dx : {0.05, -0.05, 0.0}) {
            const double p[3] = {dx, 0.03, -1.0};
            EXPECT_EQ(plunge(p), 0) << dx;
        }
        const double below[3] = {0.0, 0.0, -1.1};
        EXPECT_EQ(plunge(below), 1);
    }
}

// Drawn cases at the stock's face: a flat end of diameter D ramps down at angle a from outside the
// block into its face, and is then brought down at rapid b under its ramp with its axis on the face.
// Inside the block it meets only a sliver beside its rim, deepest at the face: the ring of the
// tool d in from its rim and d up from its end lies in the sliver while d + sqrt(D d - d^2) tan a
// < b (the ramp's floor over that ring's point at the face lies sqrt(D d - d^2) tan a above the
// tool's end). A sliver that reaches 0.012 mm or more into the tool is met, one of 0.004 mm or
// less is within the tolerance and passes. (Its width across the rim at the tool's end,
// (b / tan a)^2 / D, is more than its depth, on a shallow ramp twice as much: no measure of how
// deep it reaches.) The points where the block's faces cross the tool's rings find the sliver at
// the block's edge, however short it is there.
TEST_F(ExactMaterial, ASliverAtTheStocksFaceIsJudgedByItsThickness)
{
    const uint32_t seed = seed_of_run();
    std::mt19937 rng(seed + 7u);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int c = 0; c < 12; ++c) {
        const double diameter = uniform(4.0, 30.0);
        const double angle = uniform(3.0, 25.0) * std::numbers::pi / 180.0;
        const bool deep = c % 2 == 0;
        const double sliver = deep ? uniform(0.012, 0.03) : uniform(0.0005, 0.004);
        const double under = sliver + std::tan(angle) * std::sqrt(sliver * diameter - sliver * sliver);
        const double pitch = uniform(0.2, 1.5);
        move_pitch_length = uniform(0.1, 1.0);
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " case " << c << " D " << diameter << " ramp "
                                          << angle * 180.0 / std::numbers::pi << " under " << under << " sliver "
                                          << sliver << " pitch " << pitch << " move pitch " << move_pitch_length);
        make_block(pitch, 0.0, -35.0);
        set_tool(FLAT, diameter, 0.0);
        new_move(false);
        const double above[3] = {-20.0, 0.0, 1.0};
        const double start[3] = {-20.0, 0.0, 0.0};
        step(1, above);
        step(1, start);
        new_move(false);
        const int n = static_cast<int>(std::ceil(40.0 / move_pitch_length));
        for (int k = 1; k <= n; ++k) {
            const double s = static_cast<double>(k) / n;
            const double p[3] = {-20.0 + 40.0 * s, 0.0, -40.0 * s * std::tan(angle)};
            step(1, p);
        }
        const double onto[3] = {0.0, 0.0, -20.0 * std::tan(angle)};
        EXPECT_EQ(plunge(onto), 0) << "onto its ramp";
        const double below[3] = {0.0, 0.0, onto[2] - under};
        EXPECT_EQ(plunge(below), deep ? 1 : 0) << "under its ramp";
    }
}

TEST_F(ExactMaterial, APointUnderItsOwnRampAtTheStocksCornerIsMetByItsDepth)
{
    // A tool ramps down from outside the block into it across its corner (the ramp's way along
    // the block's face y = 0, entering it at x = 0) and is lowered b under its own ramp with its
    // tip on that corner. A drill's point of 118 degrees under a ramp of 27 degrees reaches into a
    // wedge the corner's two faces and the ramp's floor close in about it, narrower than the
    // spacing of the check's points (0.045 mm across at b 0.05): 0.022 mm deep at b 0.05, 0.013 at
    // 0.03, 0.002 at 0.01 (worked out apart from the code, over the tool's surface against the
    // block less every pose). A flat end's rim meets only a sliver there (0.001 mm at b 0.05).
    struct Row {
        int32_t type;
        double diameter;
        double under;
        int32_t met;
    };
    const Row rows[] = {{DRILL, 8.5, 0.05, 1}, {DRILL, 8.5, 0.03, 1}, {DRILL, 8.5, 0.01, 0}, {FLAT, 10.0, 0.05, 0}};
    const double angle = 27.0 * std::numbers::pi / 180.0;
    for (const double pitch : {0.25, 1.1}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::Message() << "type " << r.type << " under " << r.under << " pitch " << pitch);
            move_pitch_length = 0.5;
            make_block(pitch, 0.0, 0.0);
            set_tool(r.type, r.diameter, 0.0);
            if (r.type == DRILL) {
                current_tool.bottom_angle = 31.0f;
                tool_derive_current_geometry(-1);
            }
            new_move(false);
            const double above[3] = {-20.0, 0.0, 1.0};
            const double start[3] = {-20.0, 0.0, 0.0};
            step(1, above);
            step(1, start);
            new_move(false);
            for (int k = 1; k <= 90; ++k) {
                const double s = k / 90.0;
                const double p[3] = {-20.0 + 40.0 * s, 0.0, -40.0 * s * std::tan(angle)};
                step(1, p);
            }
            const double below[3] = {0.0, 0.0, -20.0 * std::tan(angle) - r.under};
            EXPECT_EQ(plunge(below), r.met);
        }
    }
}

TEST_F(ExactMaterial, WhatARapidTookIsGoneForTheRapidsAfterIt)
{
    // A tool cuts a slot 2 deep; a rapid straight down 1 mm into its floor meets the block, and
    // so does a rapid on along the floor at that depth (a run may go on past a G00 interference:
    // STOP holds it at the block, a batch run does not hold). The same two rapids again take
    // nothing the first did not: they meet nothing. One 0.5 mm deeper meets what lies below.
    struct Tool {
        int32_t type;
        double diameter;
        double corner;
    };
    for (const Tool& t : {Tool{FLAT, 10.0, 0.0}, Tool{BALL, 6.0, 0.0}, Tool{BULL, 12.0, 2.0}}) {
        SCOPED_TRACE(::testing::Message() << "type " << t.type << " D " << t.diameter);
        move_pitch_length = 0.5;
        make_block(0.5, -35.0, -35.0);
        set_tool(t.type, t.diameter, t.corner);
        new_move(false);
        const double start[3] = {-30.0, 0.0, -2.0};
        step(1, start);
        for (int k = 1; k <= 120; ++k) {
            const double p[3] = {-30.0 + 0.5 * k, 0.0, -2.0};
            step(1, p);
        }
        // A rapid from where the tool stands at (x0, 0, z) along the slot to x1, in steps of half
        // a millimetre: whether a step met material.
        auto along = [&](double x0, double x1, double z) {
            int32_t met = 0;
            for (int k = 1; k <= 20; ++k) {
                const double p[3] = {x0 + (x1 - x0) * k / 20.0, 0.0, z};
                met |= step(0, p);
            }
            return met;
        };
        const double down[3] = {0.0, 0.0, -3.0};
        EXPECT_EQ(plunge(down), 1) << "down into the floor";
        EXPECT_EQ(along(0.0, 10.0, -3.0), 1) << "along the floor";
        EXPECT_EQ(plunge(down), 0) << "down again";
        EXPECT_EQ(along(0.0, 10.0, -3.0), 0) << "along again";
        const double deeper[3] = {10.0, 0.0, -3.5};
        EXPECT_EQ(plunge(deeper), 1) << "deeper";
    }
}

}  // namespace work_cut_exact_material_test

namespace work_cut_exact_material_test {

// A rapid inside a work whose stock is known is judged against the exact material and leaves no
// reason to say otherwise; once the stock is forgotten (a loaded work, a work operation) the grid's
// lines stand in, and the run is told why. Rapids outside the work's box tell nothing.
TEST_F(ExactMaterial, ARapidJudgedByTheGridSaysWhy)
{
    set_tool(FLAT, 10.0, 0.0);
    make_block(1.0, 0.0, 0.0);
    move_pitch_length = 0.5;
    rapid_by_grid_clear();
    const double above[3] = {35.0, 35.0, 30.0};
    const double inside[3] = {35.0, 35.0, 0.5};
    step(0, above);
    step(0, inside);
    EXPECT_EQ(rapid_by_grid_reasons, 0);
    block.start.kind = WORK_START_NONE;
    step(0, above);
    EXPECT_EQ(rapid_by_grid_reasons, 0);
    step(0, inside);
    EXPECT_EQ(rapid_by_grid_reasons, RAPID_BY_GRID_STOCK);
    EXPECT_TRUE(rapid_by_grid_tools.empty());
    rapid_by_grid_clear();
    EXPECT_EQ(rapid_by_grid_reasons, 0);
}

}  // namespace work_cut_exact_material_test
