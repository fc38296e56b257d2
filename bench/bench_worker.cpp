// Speed of the worker's stepping in result mode (no redraw hand-overs) on a block of about one
// million dexel cells (200 x 200 x 50 mm at pitch 0.25, on the vice): a FLAT D10 from the sample tool table
// mills level passes 1 mm deep at a move pitch of 0.25 mm. Reported per step:
//   Worker/checks:0|1  the whole step (position, overtravel, cut, checks, bookkeeping);
//   StepCut            the cut alone (work_cut_step at the same points);
//   StepKinematics     the position update and the overtravel test alone;
//   StepChecks         the holder-ring and head checks alone (sample machine oguma.mtl with its
//                      table, vice and head meshes);
//   StepOverhead       the whole step without a work (cut skipped) and checks off: kinematics,
//                      overtravel and bookkeeping, the part the target of 1 us applies to.
#include <benchmark/benchmark.h>

#include <cmath>
#include <array>
#include <string>
#include <vector>

#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_reset.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace {

// On the vice of the sample machine (vice top at Z -230, table top at Z -300; machine Z0 is its home).
constexpr double kBox[6] = {-100, -100, -230, 100, 100, -180};
constexpr double kWorkPitch = 0.25;

bool machine_ready = false;

void set_up_machine(bool checks)
{
    if (!machine_ready) {
        plat_reset();
        def_reset_state();
        kin_reset();
        sim_reset_state();
        const std::string dir = ZORVEK_SAMPLES_DIR;
        for (int p : {PAIR_TOOL_VICE, PAIR_TOOL_TABLE, PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE, PAIR_HEAD_WORK,
                      PAIR_HEAD_VICE, PAIR_HEAD_TABLE})
            pair_check_modes[p] = PAIR_CHECK_ALARM;
        machine_file_path = dir + "/oguma.mtl";
        mtl_read_machine_file(0);
        tool_table_path = dir + "/atc.ttl";
        ttl_read_tool_table();
        current_tool_number = 1;
        tool_select_current(1, kWorkPitch);
        nc_reset_state();
        machine_ready = true;
    }
    for (int p : {PAIR_TOOL_VICE, PAIR_TOOL_TABLE, PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE, PAIR_HEAD_WORK,
                  PAIR_HEAD_VICE, PAIR_HEAD_TABLE})
        pair_check_modes[p] = checks ? PAIR_CHECK_ALARM : PAIR_CHECK_NO;
    stroke_config_count = 0;
    move_pitch_length = 0.25;
    run_mode = 3;
    skip_view_count = 1;
    rapid_check_mode = 0;
    length_check_mode = 0;
    bottom_check_mode = 0;
    holder_check_mode = 0;
}

bool make_work(bool with_work)
{
    work_model_reset();
    work_cut_reset();
    if (!with_work) return true;
    work_models[0].level_count = 1;
    if (work_create_box(work_models[0], kBox, kWorkPitch) != 1) return false;
    work_bind_grid_views(work_models[0]);
    work_defined = 1;
    return true;
}

// Level passes along X, 8 mm apart in Y, 1 mm deeper per layer down to 20 mm; the block is rebuilt (untimed)
// when the passes reach its bottom.
struct Passes {
    int32_t row = 0;
    int32_t layer = 0;
    SimMove next()
    {
        SimMove m{};
        m.kind = 1;
        m.has_motion = 1;
        m.m_code = -1;
        m.tool_number = -1;
        m.line_number = 1;
        m.feed = 1000.0;
        const double y = -96.0 + 8.0 * row;
        const double z = -181.0 - layer;
        m.start = AxisPosition{{-106.0, y, z, 0, 0}};
        m.end = AxisPosition{{106.0, y, z, 0, 0}};
        m.plane_first = 0;
        m.plane_second = 1;
        m.plane_normal = 2;
        if (++row == 25) {
            row = 0;
            ++layer;
        }
        return m;
    }
    bool exhausted() const { return layer >= 20; }  // within the edge length: no holder contact
};

void prepare(const SimMove& m)
{
    program_position = m.start;
    sim_update_current_position();
    for (int i = 0; i < 5; ++i) move_delta[i] = m.end[i] - m.start[i];
    rotary_degree_weights[0] = rotary_degree_weights[1] = 0.0;
}

void BM_Worker(benchmark::State& state)
{
    set_up_machine(state.range(0) != 0);
    if (!make_work(true)) {
        state.SkipWithError("work not allocated");
        return;
    }
    Passes passes;
    int64_t steps = 0;
    for (auto _ : state) {
        if (passes.exhausted()) {
            state.PauseTiming();
            make_work(true);
            passes = Passes{};
            state.ResumeTiming();
        }
        const SimMove m = passes.next();
        prepare(m);
        const int64_t before = run_step_count;
        sim_step_move(m);
        steps += run_step_count - before;
    }
    state.SetItemsProcessed(steps);
    int32_t first_pair = -1;
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT && first_pair < 0; ++i)
        if (interference_hit_flags[i].load() != 0) first_pair = i;
    state.counters["alarm_pair"] = first_pair;
    state.counters["cells"] = static_cast<double>(work_models[0].nx) * work_models[0].ny +
                              static_cast<double>(work_models[0].ny) * work_models[0].nz +
                              static_cast<double>(work_models[0].nx) * work_models[0].nz;
}
BENCHMARK(BM_Worker)->ArgName("checks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The points of one pass at the move pitch.
template <typename Body>
void walk_pass(const SimMove& m, Body body)
{
    const int64_t n = sim_step_count(m.end[0] - m.start[0], move_pitch_length);
    for (int64_t j = 1; j <= n; ++j) {
        program_position = m.start;
        program_position[0] = m.start[0] + (m.end[0] - m.start[0]) * static_cast<double>(j) / static_cast<double>(n);
        body();
    }
}

void BM_StepCut(benchmark::State& state)
{
    set_up_machine(false);
    if (!make_work(true)) {
        state.SkipWithError("work not allocated");
        return;
    }
    Passes passes;
    int64_t steps = 0;
    for (auto _ : state) {
        if (passes.exhausted()) {
            state.PauseTiming();
            make_work(true);
            passes = Passes{};
            state.ResumeTiming();
        }
        const SimMove m = passes.next();
        state.PauseTiming();
        std::vector<std::array<double, 3>> tips;
        walk_pass(m, [&] {
            sim_update_current_position();
            tips.push_back({tool_tip_work_position[0], tool_tip_work_position[1], tool_tip_work_position[2]});
        });
        state.ResumeTiming();
        for (const auto& t : tips) work_cut_step(work_models[0], t.data(), current_tool_axis);
        steps += static_cast<int64_t>(tips.size());
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_StepCut)->Unit(benchmark::kMillisecond);

void BM_StepKinematics(benchmark::State& state)
{
    set_up_machine(false);
    make_work(false);
    stroke_config_count = 1;
    int64_t steps = 0;
    Passes passes;
    for (auto _ : state) {
        walk_pass(passes.next(), [&] {
            sim_update_current_position();
            benchmark::DoNotOptimize(kin_check_overtravel(machine_position));
        });
        if (passes.exhausted()) passes = Passes{};
        steps += sim_step_count(212.0, move_pitch_length);
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_StepKinematics);

void BM_StepChecks(benchmark::State& state)
{
    set_up_machine(true);
    if (!make_work(true)) {
        state.SkipWithError("work not allocated");
        return;
    }
    int64_t steps = 0;
    Passes passes;
    for (auto _ : state) {
        walk_pass(passes.next(), [&] {
            sim_update_current_position();
            if (tool_ring_count > 0) {
                intf_check_holder_rings(0, tool_cut_ring_count, tool_box.min, tool_box.max, tool_box.corners,
                                        tool_tip_work_position);
                intf_check_holder_rings(tool_cut_ring_count - 1, tool_ring_count, holder_box.min, holder_box.max,
                                        holder_box.corners, tool_tip_work_position);
            }
            intf_check_head_part();
        });
        if (passes.exhausted()) passes = Passes{};
        steps += sim_step_count(212.0, move_pitch_length);
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_StepChecks)->Unit(benchmark::kMicrosecond);

void BM_StepOverhead(benchmark::State& state)
{
    set_up_machine(false);
    make_work(false);
    stroke_config_count = 1;
    Passes passes;
    int64_t steps = 0;
    for (auto _ : state) {
        const SimMove m = passes.next();
        if (passes.exhausted()) passes = Passes{};
        prepare(m);
        const int64_t before = run_step_count;
        sim_step_move(m);
        steps += run_step_count - before;
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_StepOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace
