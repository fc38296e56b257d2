// Cost of the rapid check: a rapid step through material against a feed step through the same
// material. A 100 x 100 x 50 mm block at work pitch 0.1 is first cut by a history of raster passes
// of a 10 mm flat end mill at feed (step = move pitch 0.1 mm, passes 12 mm apart, two layers 2 mm
// deep a round: some 19,000 steps each round, 96,000 in five), then a 100 mm line is stepped across the block 0.5 mm below its
// top (kind argument):
//   0  at feed (the cut step, the reference);
//   1  as a rapid through fresh stock (every step removes material no feed cut: each step is met);
//   2  as a rapid back along a slot its own feed cut 0.5 mm deep (every step removes only what the
//      feed steps left between them, and is not met).
// history: rounds of raster passes cut before (0: none). Reported: ns per step, the steps met, and
// the sweeps recorded.
//
// The record with a tilted tool: a 300 x 300 x 20 mm block at work pitch 0.5; the same 10 mm flat
// end mill, tilted by the tilt argument (degrees) away from the spiral's centre, cuts 1.5 mm deep
// along a spiral from radius 20 mm outward by 12 mm a turn in 5,000 feed steps 0.2 mm apart (every
// step a sweep of its own), then comes back at rapid along the first 1,000 of its steps, half way
// between them. turning argument:
//   0  the axis keeps its tilt (work with the head set once): each rapid step removes only what
//      the feed steps left between them, none is met (at 30 degrees the tilted end, whose way
//      turns across its tilt, leaves ridges between steps, inside the space its shape swept);
//   1  the axis turns with the spiral (simultaneous work): each step sweeps the space between its
//      two tools as the axis turns, and none is met (before a step that turned was recorded alone,
//      and 94 rapid steps at 1 degree, 574 at 30, were met).
// Reported: ns per feed step and per rapid step, the steps met (the check's verdicts, the same
// however the record is filed), the sweeps recorded and the index entries per sweep (the record's
// memory).
//
// The check's cost against the tool's shape: on a 100 x 40 x 30 mm block at work pitch 0.1 a tool
// (shape argument: 0 the flat D10, 1 a ball D10, 2 a bull nose D12 R2, 3 a 90 degree V-bit D6, 4 a
// barrel D16 (oval 7 across, 3 along, corner 1), 5 a corner rounder D12 R2, 6 a cutter D12 with a
// corner of -2)
// cuts a pass 100 mm long at move pitch 0.5 (path argument: 0 level 2 mm deep, 1 a ramp down 1 in
// 10, 2 a half circle of radius 30), then rapids back along its path half way between its steps:
// each rapid step removes what the feed steps left between them (pieces judged against the
// pass's sweep), and none is met. Reported: ns per feed step and per rapid step, the steps met.
//
// A rapid along a column of fine-pitch helix sweeps: on a 60 x 60 x 50 mm block at work pitch 0.2
// a tool (shape argument as above: 0 the flat D10, 1 the ball D10) bores a hole 16 mm across by a
// helix of radius 3 mm about its axis, 0.05 mm down a turn, from the top to 40 mm deep at move
// pitch 0.5 (some 30,000 feed steps, each a sweep along the helix's own circle, all filed under the
// same few squares of the plan), then (way argument) 0 rapids up the bore's axis from its bottom
// to 10 mm above the block and over to its side, 1 comes back down the axis from there to 1.5 mm
// above the bottom (the ball leaves a boss 1 mm high about the axis), or 2 rapids back along the
// helix's first turn, half way between its steps, at its own depth (the oldest sweeps of the
// column). The tool never reaches the wall and none is met. Reported: ns per feed step and per
// rapid step, the steps met, the sweeps recorded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/memory_reuse.h"
#include "platform/platform.h"
#include "platform/shell_values.h"

#include "bench_csv_reporter.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace {

WorkModel bench_work;
constexpr double kPitch = 0.1;

void make_block()
{
    if (bench_work.nx != 0) work_free(bench_work);
    bench_work = WorkModel{};
    bench_work.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 100, 50};
    if (work_create_box(bench_work, box, kPitch) < 0) {
        std::fprintf(stderr, "block could not be allocated\n");
        std::exit(1);
    }
    work_bind_grid_views(bench_work);
    work_defined = 1;
}

void set_flat_d10()
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.diameter = 10.0f;
    current_tool.length = 30.0f;
    current_tool.type = FLAT;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 16;
}

const double kAxis[3] = {0.0, 0.0, 1.0};

// One step of the given kind (0 rapid, 1 feed); returns whether a rapid step was met.
bool step(const double tip[3], int32_t kind)
{
    motion_kind = kind;
    material_removed = 0;
    work_cut_step(bench_work, tip, kAxis);
    return kind == 0 && material_removed != 0;
}

// A straight line of steps from (x0, y) to (x1, y) at height z.
int64_t line(double x0, double x1, double y, double z, int32_t kind)
{
    const int64_t n = std::llround(std::fabs(x1 - x0) / kPitch);
    int64_t met = 0;
    for (int64_t k = 0; k <= n; ++k) {
        const double t = n > 0 ? static_cast<double>(k) / static_cast<double>(n) : 0.0;
        const double tip[3] = {x0 + (x1 - x0) * t, y, z};
        if (step(tip, kind)) ++met;
    }
    return met;
}

void rapid_to(double x, double y, double z)
{
    const double tip[3] = {x, y, z};
    step(tip, 0);
}

// Raster passes 12 mm apart from y = 4 to y = 88, away from the line at y = 96: each round two
// layers 2 mm deep below the last (8 passes of 1,201 steps a layer).
void history(int64_t rounds)
{
    for (int64_t r = 0; r < rounds; ++r)
        for (double depth : {4.0 * r + 2.0, 4.0 * r + 4.0})
            for (double y = 4.0; y <= 88.0; y += 12.0) {
                rapid_to(-10.0, y, 60.0);
                line(-10.0, 110.0, y, 50.0 - depth, 1);
                rapid_to(110.0, y, 60.0);
            }
}

void BM_RapidStepThroughMaterial(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const int64_t rounds = state.range(1);
    move_pitch_length = kPitch;
    cut_enabled = 1;
    set_flat_d10();
    double seconds = 0.0;
    int64_t steps = 0;
    int64_t met = 0;
    int64_t sweeps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make_block();
        history(rounds);
        const double y = 96.0;
        const double z = 49.5;
        if (kind == 2) {
            // The slot the rapid comes back along, cut at feed from outside the block; the rapid's
            // steps fall half way between the feed's.
            rapid_to(-10.0, y, z);
            line(-10.0, 110.0, y, z, 1);
        }
        rapid_to(-10.0, y, 60.0);
        rapid_to(0.05, y, 60.0);
        if (kind == 0) {
            const double tip[3] = {0.05, y, z};
            step(tip, 1);
        } else {
            rapid_to(0.05, y, z);
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        met += line(0.05, 100.05, y, z, kind == 0 ? 1 : 0);
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        steps += std::llround(100.0 / kPitch) + 1;
        sweeps = work_cut_sweep_count();
        state.ResumeTiming();
    }
    state.counters["ns_per_step"] = benchmark::Counter(seconds * 1e9 / static_cast<double>(steps));
    state.counters["steps_met"] = benchmark::Counter(static_cast<double>(met) / state.iterations());
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps));
}

void rapid_args(benchmark::internal::Benchmark* b)
{
    for (int rounds : {0, 5})
        for (int kind : {0, 1, 2}) b->Args({kind, rounds});
    b->ArgNames({"kind", "history"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(3);
}

constexpr double kTiltPitch = 0.5;
constexpr double kTiltStep = 0.2;
constexpr int kTiltFeedSteps = 5000;
constexpr int kTiltRapidSteps = 1000;

void make_tilt_block()
{
    if (bench_work.nx != 0) work_free(bench_work);
    bench_work = WorkModel{};
    bench_work.level_count = 1;
    const double box[6] = {-150, -150, 0, 150, 150, 20};
    if (work_create_box(bench_work, box, kTiltPitch) < 0) {
        std::fprintf(stderr, "block could not be allocated\n");
        std::exit(1);
    }
    work_bind_grid_views(bench_work);
    work_defined = 1;
}

// The spiral's tip and tool axis at angle t (radians), the axis tilted away from the centre (at
// the angle 0 unless turning).
void spiral_at(double t, double tilt, bool turning, double tip[3], double axis[3])
{
    const double r = 20.0 + 12.0 * t / (2.0 * std::numbers::pi);
    tip[0] = r * std::cos(t);
    tip[1] = r * std::sin(t);
    tip[2] = 18.5;
    const double c = turning ? t : 0.0;
    axis[0] = std::sin(tilt) * std::cos(c);
    axis[1] = std::sin(tilt) * std::sin(c);
    axis[2] = std::cos(tilt);
}

bool tilt_step(const double tip[3], const double axis[3], int32_t kind)
{
    motion_kind = kind;
    material_removed = 0;
    work_cut_step(bench_work, tip, axis);
    return kind == 0 && material_removed != 0;
}

void BM_RecordTiltedSweeps(benchmark::State& state)
{
    const double tilt = static_cast<double>(state.range(0)) * std::numbers::pi / 180.0;
    const bool turning = state.range(1) != 0;
    move_pitch_length = kTiltStep;
    cut_enabled = 1;
    set_flat_d10();
    double feed_seconds = 0.0;
    double rapid_seconds = 0.0;
    int64_t met = 0;
    int64_t sweeps = 0;
    int64_t filings = 0;
    std::vector<double> angles(kTiltFeedSteps);
    {
        double t = 0.0;
        for (double& a : angles) {
            a = t;
            t += kTiltStep / (20.0 + 12.0 * t / (2.0 * std::numbers::pi));
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        make_tilt_block();
        double tip[3];
        double axis[3];
        spiral_at(0.0, tilt, turning, tip, axis);
        double above[3] = {tip[0] + 10.0 * axis[0], tip[1] + 10.0 * axis[1], tip[2] + 10.0 * axis[2]};
        tilt_step(above, axis, 0);
        tilt_step(tip, axis, 1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (double a : angles) {
            spiral_at(a, tilt, turning, tip, axis);
            tilt_step(tip, axis, 1);
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        spiral_at(0.5 * (angles[0] + angles[1]), tilt, turning, tip, axis);
        for (int k = 0; k < 3; ++k) above[k] = tip[k] + 10.0 * axis[k];
        tilt_step(above, axis, 0);
        tilt_step(tip, axis, 0);
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        for (int n = 1; n <= kTiltRapidSteps; ++n) {
            spiral_at(0.5 * (angles[n] + angles[n + 1]), tilt, turning, tip, axis);
            if (tilt_step(tip, axis, 0)) ++met;
        }
        const auto t3 = std::chrono::steady_clock::now();
        state.PauseTiming();
        feed_seconds += std::chrono::duration<double>(t1 - t0).count();
        rapid_seconds += std::chrono::duration<double>(t3 - t2).count();
        sweeps = work_cut_sweep_count();
        filings = work_cut_sweep_filings();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_feed_step"] = benchmark::Counter(feed_seconds * 1e9 / (runs * kTiltFeedSteps));
    state.counters["ns_per_rapid_step"] = benchmark::Counter(rapid_seconds * 1e9 / (runs * kTiltRapidSteps));
    state.counters["steps_met"] = benchmark::Counter(static_cast<double>(met) / runs);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps));
    state.counters["filings_per_sweep"] =
        benchmark::Counter(sweeps > 0 ? static_cast<double>(filings) / static_cast<double>(sweeps) : 0.0);
}

constexpr double kShapePitch = 0.5;

void set_shape_tool(int64_t shape)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.length = 30.0f;
    switch (shape) {
    case 1:
        current_tool.type = BALL;
        current_tool.diameter = 10.0f;
        current_tool.corner_radius = 5.0f;
        break;
    case 2:
        current_tool.type = BULL;
        current_tool.diameter = 12.0f;
        current_tool.corner_radius = 2.0f;
        current_tool.corner_offset = 4.0f;
        current_tool.corner_height = 2.0f;
        break;
    case 3:
        current_tool.type = DRILL;
        current_tool.diameter = 6.0f;
        current_tool.bottom_angle = 45.0f;
        break;
    case 4:
        current_tool.type = OVAL;
        current_tool.diameter = 16.0f;
        current_tool.corner_radius = 1.0f;
        current_tool.corner_offset = 7.0f;
        current_tool.corner_height = 3.0f;
        break;
    case 5:
        current_tool.type = RADIUS;
        current_tool.diameter = 12.0f;
        current_tool.corner_radius = 2.0f;
        current_tool.corner_height = 3.0f;
        current_tool.corner_offset = 2.0f;
        break;
    case 6:
        current_tool.type = DRILL;
        current_tool.diameter = 12.0f;
        current_tool.corner_radius = -2.0f;
        current_tool.corner_height = 3.0f;
        break;
    default:
        current_tool.type = FLAT;
        current_tool.diameter = 10.0f;
        break;
    }
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 16;
}

// The pass's tip at u (0 to 1 of its way) and whether it is an arc.
void shape_path_at(int64_t path, double u, double tip[3])
{
    if (path == 2) {
        const double a = std::numbers::pi * (1.0 - u);
        tip[0] = 50.0 + 30.0 * std::cos(a);
        tip[1] = 5.0 + 30.0 * std::sin(a);
        tip[2] = 28.0;
        return;
    }
    tip[0] = 100.0 * u;
    tip[1] = 20.0;
    tip[2] = path == 1 ? 30.0 - 10.0 * u : 28.0;
}

void BM_RapidBackAlongToolShape(benchmark::State& state)
{
    const int64_t shape = state.range(0);
    const int64_t path = state.range(1);
    move_pitch_length = kShapePitch;
    cut_enabled = 1;
    set_shape_tool(shape);
    const double length = path == 2 ? 30.0 * std::numbers::pi : path == 1 ? std::hypot(100.0, 10.0) : 100.0;
    const int64_t n = std::llround(length / kShapePitch);
    const int32_t feed_kind = path == 2 ? 2 : 1;
    double feed_seconds = 0.0;
    double rapid_seconds = 0.0;
    int64_t met = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (bench_work.nx != 0) work_free(bench_work);
        bench_work = WorkModel{};
        bench_work.level_count = 1;
        const double box[6] = {0, 0, 0, 100, 40, 30};
        if (work_create_box(bench_work, box, kPitch) < 0) std::exit(1);
        work_bind_grid_views(bench_work);
        work_defined = 1;
        double tip[3];
        shape_path_at(path, 0.0, tip);
        const double above[3] = {tip[0], tip[1], 40.0};
        step(above, 0);
        step(tip, 1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int64_t k = 1; k <= n; ++k) {
            shape_path_at(path, static_cast<double>(k) / static_cast<double>(n), tip);
            motion_kind = feed_kind;
            material_removed = 0;
            work_cut_step(bench_work, tip, kAxis);
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        shape_path_at(path, 0.5 / static_cast<double>(n), tip);
        const double over[3] = {tip[0], tip[1], 40.0};
        step(over, 0);
        step(tip, 0);
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        for (int64_t k = 1; k < n; ++k) {
            shape_path_at(path, (static_cast<double>(k) + 0.5) / static_cast<double>(n), tip);
            if (step(tip, 0)) ++met;
        }
        const auto t3 = std::chrono::steady_clock::now();
        feed_seconds += std::chrono::duration<double>(t1 - t0).count();
        rapid_seconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_feed_step"] = benchmark::Counter(feed_seconds * 1e9 / (runs * static_cast<double>(n)));
    state.counters["ns_per_rapid_step"] =
        benchmark::Counter(rapid_seconds * 1e9 / (runs * static_cast<double>(n - 1)));
    state.counters["steps_met"] = benchmark::Counter(static_cast<double>(met) / runs);
}

// The check between the lines inside a pocket: on the 100 x 100 x 50 block at pitch 0.1 the flat D10
// cuts a pocket 2 mm deep in seven passes 5 mm apart (y = 20 to 50, x from -10 to 110, 1,201 steps
// each), then rapids 0.1 mm above its floor along y (place argument: 0 on the first pass's way,
// 1 half way between the first two passes, 2.5 mm from the pocket's wall at y = 15, 2 0.05 mm
// beside the first pass's way, as near its wall: the points of the tool's side there are looked
// at) from x = 0.05 to 100.05 in steps of 0.1: its tool lies wholly in the pocket, and none is met. Reported: ns per
// feed step of the passes and per rapid step, the steps met.
void BM_RapidInsidePocket(benchmark::State& state)
{
    const int64_t place = state.range(0);
    move_pitch_length = kPitch;
    cut_enabled = 1;
    set_flat_d10();
    double feed_seconds = 0.0;
    double rapid_seconds = 0.0;
    int64_t feed_steps = 0;
    int64_t met = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make_block();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int pass = 0; pass < 7; ++pass) {
            const double y = 20.0 + 5.0 * pass;
            rapid_to(-10.0, y, 60.0);
            rapid_to(-10.0, y, 48.0);
            line(-10.0, 110.0, y, 48.0, 1);
            feed_steps += std::llround(120.0 / kPitch) + 1;
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        const double y = place == 0 ? 20.0 : place == 1 ? 22.5 : 20.05;
        rapid_to(110.0, y, 60.0);
        rapid_to(0.05, y, 60.0);
        rapid_to(0.05, y, 48.1);
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        met += line(0.05, 100.05, y, 48.1, 0);
        const auto t3 = std::chrono::steady_clock::now();
        feed_seconds += std::chrono::duration<double>(t1 - t0).count();
        rapid_seconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_feed_step"] = benchmark::Counter(feed_seconds * 1e9 / static_cast<double>(feed_steps));
    state.counters["ns_per_rapid_step"] =
        benchmark::Counter(rapid_seconds * 1e9 / (runs * static_cast<double>(std::llround(100.0 / kPitch) + 1)));
    state.counters["steps_met"] = benchmark::Counter(static_cast<double>(met) / runs);
}

constexpr double kBorePitch = 0.2;
constexpr double kBoreStep = 0.5;
constexpr double kBoreRadius = 3.0;
constexpr double kBoreLead = 0.05;
constexpr double kBoreDepth = 40.0;
constexpr double kBoreCentre = 30.0;

// A straight rapid from where the tool stands (from) to `to` in steps of the move pitch; returns
// the steps met and adds the steps to `steps`.
int64_t rapid_line(const double from[3], const double to[3], int64_t& steps)
{
    const double length = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                                    (to[2] - from[2]) * (to[2] - from[2]));
    const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(length / kBoreStep)));
    int64_t met = 0;
    for (int64_t k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        const double tip[3] = {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t,
                               from[2] + (to[2] - from[2]) * t};
        if (step(tip, 0)) ++met;
    }
    steps += n;
    return met;
}

void BM_RapidAlongHelicalBore(benchmark::State& state)
{
    const int64_t shape = state.range(0);
    const int64_t way = state.range(1);
    move_pitch_length = kBoreStep;
    cut_enabled = 1;
    set_shape_tool(shape);
    const double top = 50.0;
    const double step_angle = kBoreStep / kBoreRadius;
    const int64_t n = static_cast<int64_t>(std::ceil(kBoreDepth / kBoreLead * 2.0 * std::numbers::pi / step_angle));
    double feed_seconds = 0.0;
    double rapid_seconds = 0.0;
    int64_t rapid_steps = 0;
    int64_t met = 0;
    int64_t sweeps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (bench_work.nx != 0) work_free(bench_work);
        bench_work = WorkModel{};
        bench_work.level_count = 1;
        const double box[6] = {0, 0, 0, 60, 60, top};
        if (work_create_box(bench_work, box, kBorePitch) < 0) std::exit(1);
        work_bind_grid_views(bench_work);
        work_defined = 1;
        const double above[3] = {kBoreCentre + kBoreRadius, kBoreCentre, top + 10.0};
        const double start[3] = {kBoreCentre + kBoreRadius, kBoreCentre, top};
        step(above, 0);
        step(start, 1);
        cut_step_path.move = 7;
        cut_step_path.circle = 1;
        cut_step_path.centre[0] = kBoreCentre;
        cut_step_path.centre[1] = kBoreCentre;
        cut_step_path.centre[2] = 0.0;
        cut_step_path.normal[0] = 0.0;
        cut_step_path.normal[1] = 0.0;
        cut_step_path.normal[2] = 1.0;
        cut_step_path.step_angle = step_angle;
        cut_step_path.between_count = 0;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int64_t k = 1; k <= n; ++k) {
            const double a = step_angle * static_cast<double>(k);
            const double tip[3] = {kBoreCentre + kBoreRadius * std::cos(a), kBoreCentre + kBoreRadius * std::sin(a),
                                   top - kBoreLead * a / (2.0 * std::numbers::pi)};
            motion_kind = 3;
            material_removed = 0;
            work_cut_step(bench_work, tip, kAxis);
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        cut_step_path.circle = 0;
        const double bottom = top - kBoreLead * step_angle * static_cast<double>(n) / (2.0 * std::numbers::pi);
        const double axis_bottom[3] = {kBoreCentre, kBoreCentre, bottom + 1.5};
        const double axis_top[3] = {kBoreCentre, kBoreCentre, top + 10.0};
        const double beside[3] = {kBoreCentre + 25.0, kBoreCentre, top + 10.0};
        int64_t steps = 0;
        // The first turn's tip half way after step k.
        auto first_turn = [&](int64_t k, double tip[3]) {
            const double a = step_angle * (static_cast<double>(k) + 0.5);
            tip[0] = kBoreCentre + kBoreRadius * std::cos(a);
            tip[1] = kBoreCentre + kBoreRadius * std::sin(a);
            tip[2] = top - kBoreLead * a / (2.0 * std::numbers::pi);
        };
        const int64_t turn = static_cast<int64_t>(2.0 * std::numbers::pi / step_angle);
        if (way == 0) {
            // From the last step to the axis at the bottom, then timed.
            step(axis_bottom, 0);
        } else if (way == 1) {
            step(axis_top, 0);
        } else {
            double tip[3];
            first_turn(0, tip);
            const double over[3] = {tip[0], tip[1], top + 10.0};
            step(over, 0);
            rapid_line(over, tip, steps);
            steps = 0;
        }
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        if (way == 0) {
            met += rapid_line(axis_bottom, axis_top, steps);
            met += rapid_line(axis_top, beside, steps);
        } else if (way == 1) {
            met += rapid_line(axis_top, axis_bottom, steps);
        } else {
            for (int64_t k = 1; k < turn; ++k) {
                double tip[3];
                first_turn(k, tip);
                if (step(tip, 0)) ++met;
                ++steps;
            }
        }
        const auto t3 = std::chrono::steady_clock::now();
        feed_seconds += std::chrono::duration<double>(t1 - t0).count();
        rapid_seconds += std::chrono::duration<double>(t3 - t2).count();
        rapid_steps += steps;
        sweeps = work_cut_sweep_count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ns_per_feed_step"] = benchmark::Counter(feed_seconds * 1e9 / (runs * static_cast<double>(n)));
    state.counters["ns_per_rapid_step"] =
        benchmark::Counter(rapid_steps > 0 ? rapid_seconds * 1e9 / static_cast<double>(rapid_steps) : 0.0);
    state.counters["steps_met"] = benchmark::Counter(static_cast<double>(met) / runs);
    state.counters["sweeps"] = benchmark::Counter(static_cast<double>(sweeps));
}

}  // namespace

BENCHMARK(BM_RapidAlongHelicalBore)
    ->ArgNames({"shape", "way"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK(BM_RapidInsidePocket)
    ->ArgNames({"place"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

BENCHMARK(BM_RapidStepThroughMaterial)->Apply(rapid_args)->UseRealTime();
BENCHMARK(BM_RecordTiltedSweeps)
    ->ArgNames({"tilt", "turning"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({30, 0})
    ->Args({1, 1})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

BENCHMARK(BM_RapidBackAlongToolShape)
    ->ArgNames({"shape", "path"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

int main(int argc, char** argv)
{
    plat_keep_freed_memory();
    return bench_main_with_csv(argc, argv);
}
