// The three grids of a step cut side by side on the helper threads must give exactly what the
// one-thread cut gives: a random program of tool changes (with random height and chip-width check
// modes) and stepped moves (vertical, tilted and along the work axes) is cut into two equal works,
// once on the calling thread alone and once with every step handed to the helpers, and the works
// are compared byte for byte with the per-step volumes and flags and the measurements. The same
// for face-milling passes whose lines lie nearly all in the Z grid: their rows are shared out in
// chunks. Built alone as test_cut_threads under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/processor_affinity.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace work_cut_threads_test {

namespace {

struct Snapshot {
    std::vector<int32_t> n;
    std::vector<double> p;
    std::vector<uint8_t> a;
    std::vector<int32_t> v;
    std::vector<uint8_t> blocks;
};

Snapshot snapshot(WorkModel& w)
{
    Snapshot s;
    work_bind_grid_views(w);
    std::vector<double> p(DEXEL_CELL_MAX);
    std::vector<uint8_t> a(DEXEL_CELL_MAX);
    std::vector<int32_t> v(DEXEL_CELL_MAX);
    for (const GridView& g : grid_views) {
        for (int64_t cell = 0; cell < static_cast<int64_t>(g.count_a) * g.count_b; ++cell) {
            int32_t n = 0;
            work_load_cell(cell, g.inline_capacity, g.counts, g.positions, g.attributes, g.values, p.data(), a.data(),
                           v.data(), n);
            s.n.push_back(n);
            s.p.insert(s.p.end(), p.begin(), p.begin() + n);
            s.a.insert(s.a.end(), a.begin(), a.begin() + n);
            s.v.insert(s.v.end(), v.begin(), v.begin() + n);
        }
    }
    s.blocks.assign(w.block_changed, w.block_changed + static_cast<int64_t>(w.blocks_x) * w.blocks_y * w.blocks_z);
    return s;
}

struct RunResult {
    std::vector<double> volumes;
    std::vector<int32_t> removed;
    std::vector<double> measures;  // height, tip width and the two flags after each move
    int64_t heap_stores = 0;
};

class CutThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        cut_threads_follow_load = 0;  // the helpers at work however busy the machine is
    }
    void TearDown() override
    {
        for (WorkModel& w : works_)
            if (w.nx != 0) work_free(w);
        reset();
        cut_threads_follow_load = 1;
    }
    static void reset()
    {
        cut_thread_limit = 3;
        cut_side_by_side_min_lines = kDefaultMinLines;
        work_cut_reset();
        sim_reset_run_state();
        tool_reset_state();
        ttl_reset_state();
        work_defined = 0;
        length_check_mode = 0;
        bottom_check_mode = 0;
        holder_check_mode = 0;
    }

    // One random program: tool changes among the sample tools, and moves stepped at 0.35 mm.
    RunResult run(WorkModel& w, uint32_t seed)
    {
        RunResult r;
        if (w.nx != 0) work_free(w);
        w = WorkModel{};
        w.level_count = 1;
        const double box[6] = {0, 0, 0, 40, 30, 20};
        EXPECT_GE(work_create_box(w, box, 0.25), 0);
        work_bind_grid_views(w);
        work_defined = 1;
        cut_enabled = 1;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u01(0.0, 1.0);
        // Mesh tools (13) have a cut of their own that stays on one thread.
        const int32_t magazines[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15};
        for (int change = 0; change < 6; ++change) {
            const int32_t m = magazines[static_cast<size_t>(u01(rng) * 14) % 14];
            tool_select_current(m, 0.25);
            // The height and chip-width checks gather their values per grid.
            length_check_mode = static_cast<int32_t>(u01(rng) * 3);
            bottom_check_mode = static_cast<int32_t>(u01(rng) * 3);
            sim_reset_tool_measurements();
            length_exceeded_hit = 0;
            bottom_cut_hit = 0;
            double axis[3] = {0.0, 0.0, 1.0};
            const double kind = u01(rng);
            if (kind < 0.3) {
                axis[0] = u01(rng) - 0.5;
                axis[1] = u01(rng) - 0.5;
            } else if (kind < 0.45) {
                axis[2] = 0.0;
                axis[static_cast<int>(u01(rng) * 2)] = u01(rng) < 0.5 ? -1.0 : 1.0;
            }
            const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            for (double& c : axis) c /= len;
            for (int move = 0; move < 3; ++move) {
                const double from[3] = {40.0 * u01(rng), 30.0 * u01(rng), 12.0 + 10.0 * u01(rng)};
                const double to[3] = {40.0 * u01(rng), 30.0 * u01(rng), from[2] - 4.0 * u01(rng)};
                motion_kind = u01(rng) < 0.2 ? 0 : 1;
                const double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
                const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
                const int steps = static_cast<int>(d / 0.35) + 1;
                for (int s = 0; s <= steps; ++s) {
                    const double f = static_cast<double>(s) / steps;
                    const double at[3] = {from[0] + f * (to[0] - from[0]), from[1] + f * (to[1] - from[1]),
                                          from[2] + f * (to[2] - from[2])};
                    step_removed_volume = 0.0;
                    material_removed = 0;
                    const int64_t stores = cut_heap_store_count;
                    work_cut_step(w, at, axis);
                    r.volumes.push_back(step_removed_volume);
                    r.removed.push_back(material_removed);
                    r.heap_stores += cut_heap_store_count - stores;
                }
                r.measures.insert(r.measures.end(), {measured_height, measured_tip_width,
                                                     static_cast<double>(length_exceeded_hit),
                                                     static_cast<double>(bottom_cut_hit)});
            }
        }
        return r;
    }

    // Passes of the D20 face cutter across the top of the block, each step overlapping the last by
    // all but a sliver: nearly all lines of a step are Z lines. Returns the share of Z lines and the
    // Z rows of the first step in z_share and z_rows.
    RunResult run_face(WorkModel& w, double& z_share, int32_t& z_rows)
    {
        RunResult r;
        if (w.nx != 0) work_free(w);
        w = WorkModel{};
        w.level_count = 1;
        // A thin plate: the X and Y lines the cutter's reach crosses are few.
        const double box[6] = {0, 0, 0, 40, 30, 2};
        EXPECT_GE(work_create_box(w, box, 0.25), 0);
        work_bind_grid_views(w);
        work_defined = 1;
        cut_enabled = 1;
        tool_select_current(7, 0.25);
        const double axis[3] = {0.0, 0.0, 1.0};
        z_share = 0.0;
        z_rows = 0;
        // Each pass with other height and chip-width checks, the rows cut at other depths.
        const struct {
            double y, z;
            int32_t length_mode, bottom_mode, motion;
        } passes[] = {{8.0, 1.6, 1, 1, 1}, {21.0, 1.1, 2, 2, 1}, {14.5, 0.7, 0, 3, 0}};
        for (const auto& pass : passes) {
            length_check_mode = pass.length_mode;
            bottom_check_mode = pass.bottom_mode;
            motion_kind = pass.motion;
            sim_reset_tool_measurements();
            length_exceeded_hit = 0;
            bottom_cut_hit = 0;
            for (double x = -2.0; x <= 42.0; x += 0.3) {
                const double at[3] = {x, pass.y, pass.z};
                step_removed_volume = 0.0;
                material_removed = 0;
                const int64_t stores = cut_heap_store_count;
                work_cut_step(w, at, axis);
                if (x >= 15.0 && z_rows == 0) {
                    int64_t lines[3];
                    for (int k = 0; k < 3; ++k) {
                        const GridView& g = grid_views[k];
                        lines[k] = static_cast<int64_t>(g.range_a_hi - g.range_a_lo + 1) * (g.range_b_hi - g.range_b_lo + 1);
                    }
                    z_share = static_cast<double>(lines[2]) / static_cast<double>(lines[0] + lines[1] + lines[2]);
                    z_rows = grid_views[2].range_b_hi - grid_views[2].range_b_lo + 1;
                }
                r.volumes.push_back(step_removed_volume);
                r.removed.push_back(material_removed);
                r.heap_stores += cut_heap_store_count - stores;
            }
            r.measures.insert(r.measures.end(), {measured_height, measured_tip_width,
                                                 static_cast<double>(length_exceeded_hit),
                                                 static_cast<double>(bottom_cut_hit)});
        }
        return r;
    }

    static constexpr int64_t kDefaultMinLines = 2000;
    WorkModel works_[2];
};

TEST_F(CutThreadsTest, SideBySideCutEqualsOneThreadCut)
{
    max_magazine = 20;
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    tool_alloc_rings();
    tool_table_path = std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl";
    ttl_read_tool_table();
    ASSERT_EQ(tool_table_loaded, 1);
    const WorkCutThreadsScope threads;
#if defined(__SANITIZE_THREAD__)
    const uint32_t seeds[] = {11u};  // one program is enough for the race detector
#else
    const uint32_t seeds[] = {11u, 12u};
#endif
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        cut_thread_limit = 1;
        const RunResult one = run(works_[0], seed);
        cut_thread_limit = 3;
        cut_side_by_side_min_lines = 0;  // every step, however small, to the helpers
        const RunResult shared = run(works_[1], seed);
        cut_side_by_side_min_lines = kDefaultMinLines;
        double total = 0.0;
        for (double v : one.volumes) total += v;
        EXPECT_GT(total, 1.0);
        EXPECT_EQ(one.volumes, shared.volumes);
        EXPECT_EQ(one.removed, shared.removed);
        EXPECT_EQ(one.measures, shared.measures);
        int measured = 0;
        for (double m : one.measures) measured += m > 0.0 ? 1 : 0;
        EXPECT_GT(measured, 3);
        EXPECT_EQ(one.heap_stores, shared.heap_stores);
        const Snapshot a = snapshot(works_[0]);
        const Snapshot b = snapshot(works_[1]);
        EXPECT_TRUE(a.n == b.n);
        EXPECT_TRUE(a.p == b.p);
        EXPECT_TRUE(a.a == b.a);
        EXPECT_TRUE(a.v == b.v);
        EXPECT_TRUE(a.blocks == b.blocks);
    }
}

TEST_F(CutThreadsTest, FaceMillStepsSharedOutEqualOneThreadCut)
{
    max_magazine = 20;
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    tool_alloc_rings();
    tool_table_path = std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl";
    ttl_read_tool_table();
    ASSERT_EQ(tool_table_loaded, 1);
    const WorkCutThreadsScope threads;
    double share = 0.0;
    int32_t rows = 0;
    cut_thread_limit = 1;
    const RunResult one = run_face(works_[0], share, rows);
    // A step of one dominant grid, of many rows: several chunks of it.
    EXPECT_GE(share, 0.8);
    EXPECT_GE(rows, 40);
    cut_thread_limit = 3;
    const RunResult shared = run_face(works_[1], share, rows);
    // A D20 cutter over a 30 mm wide plate from x -2 to 42: each pass faces a 20 mm band 40 mm
    // long down to its depth (the bands overlap; at least the first band's volume, 800 * 0.4, at
    // most the plate).
    double total = 0.0;
    for (double v : one.volumes) total += v;
    EXPECT_GT(total, 320.0 * 0.95);
    EXPECT_LT(total, 40.0 * 30.0 * 2.0);
    EXPECT_EQ(one.volumes, shared.volumes);
    EXPECT_EQ(one.removed, shared.removed);
    EXPECT_EQ(one.measures, shared.measures);
    EXPECT_EQ(one.heap_stores, shared.heap_stores);
    const Snapshot a = snapshot(works_[0]);
    const Snapshot b = snapshot(works_[1]);
    EXPECT_TRUE(a.n == b.n);
    EXPECT_TRUE(a.p == b.p);
    EXPECT_TRUE(a.a == b.a);
    EXPECT_TRUE(a.v == b.v);
    EXPECT_TRUE(a.blocks == b.blocks);
}

TEST_F(CutThreadsTest, HelpersNestAndStop)
{
    const int32_t helpers = work_cut_threads_start();
    EXPECT_GE(helpers, 0);
    EXPECT_LE(helpers, 2);
    EXPECT_EQ(work_cut_threads_start(), helpers);  // nested: the same helpers
    work_cut_threads_stop();
    work_cut_threads_stop();
    work_cut_threads_stop();  // unmatched: no effect
    // Without helpers the views run in order on the calling thread.
    static int32_t order[3];
    static int32_t next;
    next = 0;
    work_cut_run_views([](int32_t k) { order[next++] = k; }, true);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 2);
    // With helpers every task runs once, whichever participant takes it.
    const WorkCutThreadsScope threads;
    static std::atomic<int32_t> runs[200];
    static std::atomic<int32_t> bad_participant;
    for (auto& r : runs) r.store(0);
    bad_participant.store(0);
    for (int round = 0; round < 50; ++round)
        work_cut_run_tasks(
            [](int32_t k, int32_t participant) {
                runs[k].fetch_add(1);
                if (participant < 0 || participant >= CUT_PARTICIPANTS_MAX) bad_participant.store(1);
            },
            round % 2 == 0 ? 200 : 7, true);
    for (int k = 0; k < 200; ++k) EXPECT_EQ(runs[k].load(), k < 7 ? 50 : 25) << k;
    EXPECT_EQ(bad_participant.load(), 0);
}

// The helpers follow the processors the starting thread may run on, not the machine's count: none
// on one processor, where every task runs on the caller; on two or three processors, where no
// waiting participant may spin, every task still runs exactly once and every step returns.
TEST_F(CutThreadsTest, HelpersFollowTheProcessorsTheThreadMayUse)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &original)) cpus.push_back(c);
    EXPECT_EQ(plat_usable_processors(), static_cast<int32_t>(cpus.size()));
    for (size_t n = 1; n <= cpus.size() && n <= 4; ++n) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t k = 0; k < n; ++k) CPU_SET(cpus[k], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        EXPECT_EQ(plat_usable_processors(), static_cast<int32_t>(n));
        const int32_t helpers = work_cut_threads_start();
        EXPECT_EQ(helpers, static_cast<int32_t>(std::min<size_t>(n - 1, 2))) << n << " processors";
        static std::atomic<int32_t> runs[64];
        static std::atomic<int32_t> highest_participant;
        for (auto& r : runs) r.store(0);
        highest_participant.store(0);
        for (int round = 0; round < 300; ++round)
            work_cut_run_tasks(
                [](int32_t k, int32_t participant) {
                    runs[k].fetch_add(1);
                    int32_t seen = highest_participant.load();
                    while (participant > seen && !highest_participant.compare_exchange_weak(seen, participant)) {
                    }
                },
                round % 3 == 0 ? 64 : 2 + round % 5, true);
        work_cut_threads_stop();
        ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
        for (int k = 0; k < 64; ++k) {
            int32_t expected = 0;
            for (int round = 0; round < 300; ++round)
                if (k < (round % 3 == 0 ? 64 : 2 + round % 5)) ++expected;
            EXPECT_EQ(runs[k].load(), expected) << n << " processors, task " << k;
        }
        EXPECT_LE(highest_participant.load(), helpers) << n << " processors";
        if (n == 1) {
            EXPECT_EQ(highest_participant.load(), 0);
        }
    }
}

}  // namespace

}  // namespace work_cut_threads_test
