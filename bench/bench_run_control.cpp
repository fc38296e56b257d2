// Overhead of run control per step in cut-and-show-result mode: the same scripted program (moves
// of ten 1 mm steps in the air, no work) run (a) by the worker body called directly on the bench
// thread, with no UI side at all, and (b) as a real run: worker thread started by sim_start_run and
// polled by sim_poll_run as timer 101 would (here back to back, the worst case for contention).
// The difference per step is what the block publish, the poll and the hand-overs cost. Also
// reported alone: one block publish (worker side) and one poll tick (UI side) while a worker runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "machine/kinematics.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "nc/move_record.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/run_control.h"
#include "simulation/sim_reset.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"
#include "workmodel/work_model.h"

namespace {

constexpr int32_t kMoves = 2000;
constexpr int32_t kStepsPerMove = 10;
int32_t next_index = 0;
bool endless = false;

int32_t source_open()
{
    next_index = 0;
    return SIM_OK;
}
void source_close() {}
int32_t source_next(SimMove& m)
{
    if (!endless && next_index >= kMoves) return 0;
    const double x0 = (next_index % 2) * 10.0;
    m = SimMove{};
    m.kind = 1;
    m.has_motion = 1;
    m.block_command = 1;
    m.m_code = -1;
    m.tool_number = -1;
    m.requested_tool = -1;
    m.line_number = next_index + 1;
    m.feed = 1000.0;
    m.start = AxisPosition{{x0, 0, 50, 0, 0}};
    m.end = AxisPosition{{10.0 - x0, 0, 50, 0, 0}};
    m.plane_first = 0;
    m.plane_second = 1;
    m.plane_normal = 2;
    std::snprintf(nc_line_buffer, NC_LINE_BUFFER_SIZE, "N%d G1 X%g F1000\n", next_index + 1, 10.0 - x0);
    nc_line_number = next_index + 1;
    ++next_index;
    return 1;
}
int32_t source_peek(const char**) { return 0; }

void setup()
{
    plat_reset();
    def_reset_state();
    kin_reset();
    nc_reset_state();
    sim_reset_state();
    work_model_reset();
    work_defined = 0;
    current_tool_number = 0;
    move_pitch_length = 1.0;
    skip_view_count = 1;
    skip_block_count = 1;
    block_stop_mode = 0;
    program_started = 1;
    nc_file_path[0] = 0;
    plat_set_message_handler([](int, const std::string&, const std::string&) {});
    sim_move_source = SimMoveSource{source_open, source_close, source_next, nullptr, source_peek, nullptr, nullptr};
}

void BM_StepsWithoutRunControl(benchmark::State& state)
{
    setup();
    run_mode = 3;
    for (auto _ : state) sim_run_worker();
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(kMoves) * kStepsPerMove,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepsWithoutRunControl)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: microseconds between polls (0: back to back, the worst case; 1000: a poll every
// millisecond, still five times the fastest rate of timer 101).
void BM_StepsInResultModeRun(benchmark::State& state)
{
    setup();
    int64_t polls = 0;
    const auto gap = std::chrono::microseconds(state.range(0));
    for (auto _ : state) {
        sim_start_run(3);
        while (sim_poll_run() != RUN_POLL_ENDED) {
            ++polls;
            if (gap.count() > 0) std::this_thread::sleep_for(gap);
        }
    }
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(kMoves) * kStepsPerMove,
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["polls_per_run"] = static_cast<double>(polls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepsInResultModeRun)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishBlockLine(benchmark::State& state)
{
    setup();
    const char* line = "N120 G1 X110. Y20. Z-0.5 F300\n";
    int32_t n = 0;
    for (auto _ : state) sim_publish_block_line(++n, line, 0);
}
BENCHMARK(BM_PublishBlockLine);

void BM_PollTickWhileRunning(benchmark::State& state)
{
    setup();
    endless = true;
    sim_start_run(3);
    for (auto _ : state) benchmark::DoNotOptimize(sim_poll_run());
    sim_abort_run();
    while (sim_poll_run() != RUN_POLL_ENDED) std::this_thread::yield();
    endless = false;
}
BENCHMARK(BM_PollTickWhileRunning);

}  // namespace
