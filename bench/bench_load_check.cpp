// Cost of the load check by engaged section (asked only for a tool with a load limit) against the
// cut of the same step. On a 60 x 40 x 30 mm block at work pitch 0.1 or 0.5 (pitch argument, in
// hundredths of a millimetre) a bull nose D12 R2 steps 0.1 mm at a time (kind argument):
//   0  a slot 3 mm deep along X from outside the block to X50 (the tool's full width engaged);
//   1  a plunge 6 mm straight down into the top, away from every cut;
//   2  a step-over: a pass 3 mm deep along X at Y14 first (not timed), then the same pass at Y20,
//      6 mm over (half the tool engaged).
// Each step's engaged section is worked out from the tip before it, against the work as it is
// before the step cuts (as the run asks it), then the step is cut. Reported: ns per section and
// per cut step, and the mean section (mm2, the answer the check judges).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/memory_reuse.h"
#include "platform/platform.h"
#include "platform/shell_values.h"

#include "bench_csv_reporter.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_engagement.h"
#include "workmodel/work_model.h"

namespace {

WorkModel bench_work;
constexpr double kStep = 0.1;
const double kAxis[3] = {0.0, 0.0, 1.0};

void make_block(double pitch)
{
    if (bench_work.nx != 0) work_free(bench_work);
    bench_work = WorkModel{};
    bench_work.level_count = 1;
    const double box[6] = {0, 0, 0, 60, 40, 30};
    if (work_create_box(bench_work, box, pitch) < 0) {
        std::fprintf(stderr, "block could not be allocated\n");
        std::exit(1);
    }
    work_bind_grid_views(bench_work);
    work_defined = 1;
}

void set_bull_d12()
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = BULL;
    current_tool.diameter = 12.0f;
    current_tool.corner_radius = 2.0f;
    current_tool.corner_offset = 4.0f;
    current_tool.corner_height = 2.0f;
    current_tool.length = 40.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 16;
}

void cut(const double tip[3])
{
    motion_kind = 1;
    material_removed = 0;
    work_cut_step(bench_work, tip, kAxis);
}

struct Tally {
    double section_seconds = 0.0;
    double cut_seconds = 0.0;
    double section_sum = 0.0;
    int64_t steps = 0;
};

// The steps from a to b, kStep apart, each measured then cut (the first tip is only cut).
void pass(const EngagementMeridian& m, const double a[3], const double b[3], Tally* tally)
{
    const double length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                    (b[2] - a[2]) * (b[2] - a[2]));
    const int64_t n = std::llround(length / kStep);
    double last[3] = {a[0], a[1], a[2]};
    cut(last);
    for (int64_t k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(n);
        const double tip[3] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
        if (tally == nullptr) {
            cut(tip);
        } else {
            const auto t0 = std::chrono::steady_clock::now();
            const double section = work_engaged_section(bench_work, m, last, tip, kAxis);
            const auto t1 = std::chrono::steady_clock::now();
            cut(tip);
            const auto t2 = std::chrono::steady_clock::now();
            tally->section_seconds += std::chrono::duration<double>(t1 - t0).count();
            tally->cut_seconds += std::chrono::duration<double>(t2 - t1).count();
            tally->section_sum += section;
            ++tally->steps;
        }
        for (int c = 0; c < 3; ++c) last[c] = tip[c];
    }
}

void BM_LoadCheckSection(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    const double pitch = static_cast<double>(state.range(1)) / 100.0;
    move_pitch_length = kStep;
    cut_enabled = 1;
    set_bull_d12();
    const EngagementMeridian meridian = work_engagement_meridian(current_tool);
    Tally tally;
    for (auto _ : state) {
        make_block(pitch);
        if (kind == 1) {
            const double a[3] = {30.0, 20.0, 31.0};
            const double b[3] = {30.0, 20.0, 24.0};
            pass(meridian, a, b, &tally);
        } else {
            if (kind == 2) {
                const double a[3] = {-8.0, 14.0, 27.0};
                const double b[3] = {50.0, 14.0, 27.0};
                pass(meridian, a, b, nullptr);
            }
            const double a[3] = {-8.0, 20.0, 27.0};
            const double b[3] = {50.0, 20.0, 27.0};
            pass(meridian, a, b, &tally);
        }
    }
    const double steps = static_cast<double>(tally.steps);
    state.counters["ns_per_section"] = benchmark::Counter(tally.section_seconds * 1e9 / steps);
    state.counters["ns_per_cut_step"] = benchmark::Counter(tally.cut_seconds * 1e9 / steps);
    state.counters["mean_section_mm2"] = benchmark::Counter(tally.section_sum / steps);
}

}  // namespace

BENCHMARK(BM_LoadCheckSection)
    ->ArgNames({"kind", "pitch"})
    ->ArgsProduct({{0, 1, 2}, {10, 50}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv)
{
    plat_keep_freed_memory();
    return bench_main_with_csv(argc, argv);
}
