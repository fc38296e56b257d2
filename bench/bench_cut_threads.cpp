// The cost of the cut's helper threads on the processors the process may use: the pocket of
// bench_pocket_work.h (100 x 80 x 20 mm block, work pitch 0.1, steps of 0.05 mm) is cut twice per
// round, once on the calling thread alone and once with the helpers (started as a run starts them,
// sized by the process's affinity). Run it as is and pinned to one processor:
//   build/bench_cut_threads
//   taskset -c 1 build/bench_cut_threads
// Reported per round (the minimum over the rounds, the least disturbed on a shared machine):
//   processors     the processors the process may run on
//   helpers        the helper threads started for them
//   one_thread_s   the cut on the calling thread alone
//   helpers_s      the cut with the helpers
//   helpers_cpu_s  the processor time the process spent on the cut with the helpers
//   waiting_pct    the share of the helpers' run spent beyond the one-thread cut (waiting on, or
//                  spinning for, one another): 100 x (helpers_s - one_thread_s) / helpers_s, 0 when
//                  the helpers are faster
//   extra_cpu_pct  the processor time spent beyond the one-thread cut's, as a share of it (a spinning
//                  wait shows here even where the wall time gains)
//   speedup        one_thread_s / helpers_s
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "bench_pocket_work.h"
#include "platform/processor_affinity.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace {

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Timed {
    double wall = 0.0;
    double cpu = 0.0;
};

Timed cut_pocket(int32_t thread_limit, double pitch)
{
    cut_thread_limit = thread_limit;
    WorkModel work{};
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = process_cpu_seconds();
    benchpocket::build(work, pitch);
    Timed t;
    t.cpu = process_cpu_seconds() - c0;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(work.nx);
    work_free(work);
    return t;
}

void BM_PocketHelpersWaiting(benchmark::State& state)
{
    const double pitch = static_cast<double>(state.range(0)) / 1000.0;
    const int32_t helpers = work_cut_threads_start();
    Timed one{1e30, 1e30}, shared{1e30, 1e30};
    for (auto _ : state) {
        const Timed a = cut_pocket(1, pitch);
        const Timed b = cut_pocket(3, pitch);
        one.wall = std::min(one.wall, a.wall);
        one.cpu = std::min(one.cpu, a.cpu);
        shared.wall = std::min(shared.wall, b.wall);
        shared.cpu = std::min(shared.cpu, b.cpu);
        state.SetIterationTime(b.wall);
    }
    work_cut_threads_stop();
    cut_thread_limit = 3;
    state.counters["processors"] = plat_usable_processors();
    state.counters["helpers"] = helpers;
    state.counters["one_thread_s"] = one.wall;
    state.counters["helpers_s"] = shared.wall;
    state.counters["helpers_cpu_s"] = shared.cpu;
    state.counters["waiting_pct"] = 100.0 * std::max(0.0, shared.wall - one.wall) / shared.wall;
    state.counters["extra_cpu_pct"] = 100.0 * std::max(0.0, shared.cpu - one.cpu) / one.cpu;
    state.counters["speedup"] = one.wall / shared.wall;
}
BENCHMARK(BM_PocketHelpersWaiting)
    ->Arg(100)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
