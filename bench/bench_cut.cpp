// Speed of the per-step cut: a straight 100 mm slot 5 mm deep through a 100 x 100 x 50 mm block,
// step = pitch, for FLAT D10, BALL D10, BULL D10 r2, the sample table's taper ball (R1, 5 degrees)
// and its DXF-profile tool, each with a vertical and a tilted axis, at pitch 0.5 and 0.1. Reported:
// steps per second, dexel lines visited per second and ns per line, and the same touched cells
// passed through memory once (read and write the same bytes) as a bound. Heap allocations during
// the timed cut are counted. BM_CutOverMemory times the one-thread cut and the memory pass back to
// back, several rounds each, and reports the quotient of their minima.
// The cut runs in four modes side by side in one run (mode argument):
//   0  as before the short forms of spheres, cones and tori: cylinder short forms only, one thread;
//   1  every short form, one thread, without the line tests of a vertical tool's lowest point and
//      of the gaps in a line's material, and without the chords and runs found per row or line
//      instead of piece by piece (the cut as it was before them);
//   3  everything, one thread (the cut's own speed, to compare with the memory pass);
//   2  everything, with the rows of the three grids shared out among the helper threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

#include "bench_alloc_counter.h"
#include "bench_csv_reporter.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "platform/memory_reuse.h"
#include "run/modal_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace {

WorkModel bench_work;
double bench_pitch = 0.0;

enum ToolCase { CASE_FLAT = 0, CASE_BALL = 1, CASE_BULL = 2, CASE_TAPER = 3, CASE_DXF = 4 };

void make_block(double pitch)
{
    if (bench_work.nx != 0) work_free(bench_work);
    bench_work = WorkModel{};
    bench_work.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 100, 50};
    if (work_create_box(bench_work, box, pitch) < 0) {
        std::fprintf(stderr, "block of pitch %g could not be allocated\n", pitch);
        std::exit(1);
    }
    bench_pitch = pitch;
    work_bind_grid_views(bench_work);
    work_defined = 1;
}

bool table_loaded = false;

// The taper ball and the DXF-profile tool come from the sample tool table.
void select_from_table(int32_t magazine)
{
    if (!table_loaded) {
        max_magazine = 20;
        if (tool_alloc_tables() != TOOL_OK) std::exit(1);
        tool_alloc_rings();
        tool_table_path = std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl";
        ttl_read_tool_table();
        if (tool_table_loaded != 1) {
            std::fprintf(stderr, "sample tool table not read\n");
            std::exit(1);
        }
        table_loaded = true;
    }
    current_tool_number = magazine;
    tool_select_current(magazine, bench_pitch > 0.0 ? bench_pitch : 0.1);
}

void set_tool(int tool_case)
{
    if (tool_case == CASE_TAPER || tool_case == CASE_DXF) {
        select_from_table(tool_case == CASE_TAPER ? 4 : 12);
        tool_pen_attribute = 16;
        return;
    }
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.diameter = 10.0f;
    current_tool.length = 30.0f;
    current_tool.type = FLAT;
    if (tool_case == CASE_BALL) {
        current_tool.type = BALL;
        current_tool.corner_radius = 5.0f;
    } else if (tool_case == CASE_BULL) {
        current_tool.type = BULL;
        current_tool.corner_radius = 2.0f;
    }
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 16;
}

void axis_of(bool tilted, double axis[3])
{
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
    if (tilted) {
        const double len = std::sqrt(0.3 * 0.3 + 0.95 * 0.95);
        axis[0] = 0.3 / len;
        axis[2] = 0.95 / len;
    }
}

// The cut's mode (see the head of this file).
void set_mode(int mode)
{
    cut_shortcuts_enabled = mode == 0 ? 1 : 2;
    cut_line_bounds_enabled = mode == 1 ? 0 : 1;
    cut_thread_limit = mode == 2 ? 3 : 1;
    static bool threads_started = false;
    if (mode == 2 && !threads_started) {
        work_cut_threads_start();  // kept until the program ends, as a worker keeps them for its run
        threads_started = true;
    }
}

int64_t slot_steps(double pitch)
{
    return static_cast<int64_t>(std::llround(100.0 / pitch)) + 1;
}

// The slot: y = 50, tip 5 mm below the top, x from 0 to 100.
void tip_of(int64_t k, double pitch, double tip[3])
{
    tip[0] = static_cast<double>(k) * pitch;
    tip[1] = 50.0;
    tip[2] = 45.0;
}

// Cell ranges of every step of one slot, recorded once for the memory pass.
struct StepRanges {
    int32_t r[3][4];
};
std::vector<StepRanges> recorded_ranges;

void BM_CutSlot(benchmark::State& state)
{
    const int tool_case = static_cast<int>(state.range(0));
    const bool tilted = state.range(1) != 0;
    const double pitch = state.range(2) / 1000.0;
    const int mode = static_cast<int>(state.range(3));
    const int64_t steps = slot_steps(pitch);
    bench_pitch = pitch;
    set_tool(tool_case);
    set_mode(mode);
    motion_kind = 1;
    cut_enabled = 1;
    double axis[3];
    axis_of(tilted, axis);
    int64_t lines_total = 0;
    int64_t allocations = 0;
    int64_t heap_stores = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        make_block(pitch);
        // Count the visited lines (lines holding material in the step's ranges) on a first pass
        // outside the timing: the count of step k is taken before the step cuts.
        int64_t lines = 0;
        recorded_ranges.clear();
        recorded_ranges.reserve(static_cast<size_t>(steps));
        for (int64_t k = 0; k < steps; ++k) {
            double tip[3];
            tip_of(k, pitch, tip);
            work_cut_step(bench_work, tip, axis);
            StepRanges sr;
            for (int v = 0; v < 3; ++v) {
                sr.r[v][0] = grid_views[v].range_a_lo;
                sr.r[v][1] = grid_views[v].range_a_hi;
                sr.r[v][2] = grid_views[v].range_b_lo;
                sr.r[v][3] = grid_views[v].range_b_hi;
            }
            recorded_ranges.push_back(sr);
        }
        make_block(pitch);
        for (int64_t k = 0; k < steps; ++k) {
            const StepRanges& sr = recorded_ranges[static_cast<size_t>(k)];
            for (int v = 0; v < 3; ++v) {
                const GridView& g = grid_views[v];
                for (int32_t j = sr.r[v][2]; j <= sr.r[v][3]; ++j)
                    for (int32_t i = sr.r[v][0]; i <= sr.r[v][1]; ++i)
                        if (g.counts[i + static_cast<int64_t>(j) * g.count_a] > 0) ++lines;
            }
            double tip[3];
            tip_of(k, pitch, tip);
            work_cut_step(bench_work, tip, axis);
        }
        make_block(pitch);
        const int64_t before = g_allocations.load();
        const int64_t stores_before = cut_heap_store_count;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (int64_t k = 0; k < steps; ++k) {
            double tip[3];
            tip_of(k, pitch, tip);
            work_cut_step(bench_work, tip, axis);
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.PauseTiming();
        allocations += g_allocations.load() - before;
        heap_stores += cut_heap_store_count - stores_before;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        lines_total += lines;
        state.ResumeTiming();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps) * iters / seconds);
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines_total) / seconds);
    state.counters["ns_per_line"] = benchmark::Counter(seconds * 1e9 / static_cast<double>(lines_total));
    state.counters["lines_per_step"] = benchmark::Counter(static_cast<double>(lines_total) / iters / steps);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / iters);
    // Each store of a cell onto the heap allocates its one block: what remains is the cut's own.
    state.counters["allocs_not_cell_store"] =
        benchmark::Counter(static_cast<double>(allocations - heap_stores) / iters);
    state.counters["MiB_work"] = benchmark::Counter(static_cast<double>(work_memory_size(bench_work)) / 1048576.0);
}

// Records the cell ranges of every step of one slot (cut once on a fresh block) in recorded_ranges.
void record_ranges(double pitch, const double axis[3])
{
    const int64_t steps = slot_steps(pitch);
    make_block(pitch);
    recorded_ranges.clear();
    recorded_ranges.reserve(static_cast<size_t>(steps));
    for (int64_t k = 0; k < steps; ++k) {
        double tip[3];
        tip_of(k, pitch, tip);
        work_cut_step(bench_work, tip, axis);
        StepRanges sr;
        for (int v = 0; v < 3; ++v) {
            sr.r[v][0] = grid_views[v].range_a_lo;
            sr.r[v][1] = grid_views[v].range_a_hi;
            sr.r[v][2] = grid_views[v].range_b_lo;
            sr.r[v][3] = grid_views[v].range_b_hi;
        }
        recorded_ranges.push_back(sr);
    }
}

// One memory pass: the cells of the recorded step ranges read and written back once each (count,
// inline positions, attributes and values), no geometry. Returns the number of cells passed.
int64_t memory_pass_once(double& checksum)
{
    int64_t cells = 0;
    for (const StepRanges& sr : recorded_ranges) {
        for (int v = 0; v < 3; ++v) {
            GridView& g = grid_views[v];
            const int32_t cap = g.inline_capacity;
            for (int32_t j = sr.r[v][2]; j <= sr.r[v][3]; ++j) {
                for (int32_t i = sr.r[v][0]; i <= sr.r[v][1]; ++i) {
                    const int64_t cell = i + static_cast<int64_t>(j) * g.count_a;
                    int32_t n = g.counts[cell];
                    benchmark::DoNotOptimize(n);
                    g.counts[cell] = n;
                    double p[DEXEL_INLINE_CAPACITY];
                    uint8_t a[DEXEL_INLINE_CAPACITY];
                    int32_t val[DEXEL_INLINE_CAPACITY];
                    std::memcpy(p, g.positions + cell * cap, sizeof p);
                    std::memcpy(a, g.attributes + cell * cap, sizeof a);
                    std::memcpy(val, g.values + cell * cap, sizeof val);
                    benchmark::DoNotOptimize(p);
                    benchmark::DoNotOptimize(a);
                    benchmark::DoNotOptimize(val);
                    std::memcpy(g.positions + cell * cap, p, sizeof p);
                    std::memcpy(g.attributes + cell * cap, a, sizeof a);
                    std::memcpy(g.values + cell * cap, val, sizeof val);
                    checksum += p[1];
                    ++cells;
                }
            }
        }
    }
    benchmark::ClobberMemory();
    return cells;
}

// The memory bound: the memory pass repeated over one block.
void BM_MemoryPass(benchmark::State& state)
{
    const int tool_case = static_cast<int>(state.range(0));
    const bool tilted = state.range(1) != 0;
    const double pitch = state.range(2) / 1000.0;
    const int64_t steps = slot_steps(pitch);
    bench_pitch = pitch;
    set_tool(tool_case);
    set_mode(3);
    double axis[3];
    axis_of(tilted, axis);
    record_ranges(pitch, axis);
    make_block(pitch);
    int64_t cells = 0;
    double checksum = 0.0;
    for (auto _ : state) cells += memory_pass_once(checksum);
    benchmark::DoNotOptimize(checksum);
    state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps) * state.iterations(), benchmark::Counter::kIsRate);
}

// The one-thread cut against the memory pass, measured back to back in one process: each round
// makes a fresh block and passes it through memory once, then makes a fresh block and cuts the slot
// on one thread (mode 3). The minimum of the rounds is kept for each (the least disturbed run on a
// shared machine); cut_over_memory is their quotient, the figure the speed goal is stated in.
void BM_CutOverMemory(benchmark::State& state)
{
    const int tool_case = static_cast<int>(state.range(0));
    const bool tilted = state.range(1) != 0;
    const double pitch = state.range(2) / 1000.0;
    const int rounds = static_cast<int>(state.range(3));
    const int64_t steps = slot_steps(pitch);
    bench_pitch = pitch;
    set_tool(tool_case);
    set_mode(3);
    motion_kind = 1;
    cut_enabled = 1;
    double axis[3];
    axis_of(tilted, axis);
    record_ranges(pitch, axis);
    double best_memory = 1e30;
    double best_cut = 1e30;
    double checksum = 0.0;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            make_block(pitch);
            auto t0 = std::chrono::steady_clock::now();
            memory_pass_once(checksum);
            auto t1 = std::chrono::steady_clock::now();
            best_memory = std::min(best_memory, std::chrono::duration<double>(t1 - t0).count());
            make_block(pitch);
            t0 = std::chrono::steady_clock::now();
            for (int64_t k = 0; k < steps; ++k) {
                double tip[3];
                tip_of(k, pitch, tip);
                work_cut_step(bench_work, tip, axis);
            }
            t1 = std::chrono::steady_clock::now();
            best_cut = std::min(best_cut, std::chrono::duration<double>(t1 - t0).count());
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["memory_ms"] = benchmark::Counter(best_memory * 1e3);
    state.counters["cut_ms"] = benchmark::Counter(best_cut * 1e3);
    state.counters["cut_over_memory"] = benchmark::Counter(best_cut / best_memory);
}

void cut_args(benchmark::internal::Benchmark* b)
{
    for (int pitch_milli : {500, 100})
        for (int c : {CASE_FLAT, CASE_BALL, CASE_BULL, CASE_TAPER, CASE_DXF})
            for (int tilted : {0, 1})
                for (int mode : {0, 1, 3, 2})
                    if (pitch_milli == 100 || mode == 3) b->Args({c, tilted, pitch_milli, mode});
    b->ArgNames({"tool", "tilted", "pitch_um", "mode"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(2);
}

void memory_args(benchmark::internal::Benchmark* b)
{
    for (int pitch_milli : {500, 100})
        for (int c : {CASE_FLAT, CASE_BALL, CASE_BULL, CASE_TAPER, CASE_DXF})
            for (int tilted : {0, 1}) b->Args({c, tilted, pitch_milli});
    b->ArgNames({"tool", "tilted", "pitch_um"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(2);
}

void ratio_args(benchmark::internal::Benchmark* b)
{
    for (int c : {CASE_FLAT, CASE_BALL, CASE_BULL, CASE_TAPER, CASE_DXF})
        for (int tilted : {0, 1}) b->Args({c, tilted, 100, 5});
    b->ArgNames({"tool", "tilted", "pitch_um", "rounds"});
    b->Unit(benchmark::kMillisecond);
    b->Iterations(1);
}

}  // namespace

BENCHMARK(BM_CutSlot)->Apply(cut_args)->UseRealTime();
BENCHMARK(BM_MemoryPass)->Apply(memory_args)->UseRealTime();
BENCHMARK(BM_CutOverMemory)->Apply(ratio_args)->UseRealTime();

// The three benchmarks report different counters: CSV output takes the union of them.
int main(int argc, char** argv)
{
    // As the program keeps the memory it frees (the heap blocks of the work's long lines).
    plat_keep_freed_memory();
    return bench_main_with_csv(argc, argv);
}
