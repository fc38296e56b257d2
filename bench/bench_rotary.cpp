// Rotary angle solving per machine configuration: one kin_solve_rotary_angles call per iteration, as
// at every step under tool centre point control, over a ring of reachable tool axes with the last
// answer as the previous angles and stroke limits on. Counts heap allocations inside the timed loop
// (expected: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>


#include "bench_alloc_counter.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "nc/nc_reset.h"
#include "simulation/sim_reset.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The names give the first rotary axis, then the second, with A, B and C as axis index 0, 1 and 2:
// HEAD_C_A passes index 2 for the first axis and 0 for the second. The value is also the benchmark
// argument, so a new entry needs a case in set_machine and an Arg line.
enum Config {
    HEAD_C_A,
    TABLE_A_C,
    MIX_B_C,
    HEAD_C_INCLINED_B,
    HEAD_INCLINED_B_A,
    TABLE_INCLINED_B_C,
    TABLE_TILTED_A_C,
    TABLE_TILTED_B_A,
    TABLE_INCLINED_A_C,  // no closed form: the general solution
};

// i is 0 for the first rotary axis and 1 for the second; form is 0 for plain, 1 for inclined, 2
// for tilted; angles are in degrees. Flags are raised here but not lowered, so the reset in
// set_machine has to come first.
void set_axis(int i, int index, int form, double angle, double azimuth) {
    // Each row holds the other two axes in cyclic order: index 1 gives 2 then 0, not 0 then 2.
    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int32_t* plane = i == 0 ? rotary_axis1_plane : rotary_axis2_plane;
    (i == 0 ? rotary_axis1_index : rotary_axis2_index) = index;
    plane[0] = planes[index][0];
    plane[1] = planes[index][1];
    if (form == 1) axis_inclined_flags[i] = 1;
    if (form == 2) axis_tilted_flags[i] = 1;
    axis_inclination_cos_sin[i][0] = std::cos(angle * kDeg);
    axis_inclination_cos_sin[i][1] = std::sin(angle * kDeg);
    axis_azimuth_cos_sin[i][0] = std::cos(azimuth * kDeg);
    axis_azimuth_cos_sin[i][1] = std::sin(azimuth * kDeg);
}

void set_machine(int config) {
    def_reset_state();
    kin_reset();
    nc_reset_state();
    sim_reset_state();
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    switch (config) {
    case HEAD_C_A: rotary_type = ROTARY_HEAD; set_axis(0, 2, 0, 0, 0); set_axis(1, 0, 0, 0, 0); break;
    case TABLE_A_C: rotary_type = ROTARY_TABLE; set_axis(0, 0, 0, 0, 0); set_axis(1, 2, 0, 0, 0); break;
    case MIX_B_C: rotary_type = ROTARY_MIX; set_axis(0, 1, 0, 0, 0); set_axis(1, 2, 0, 0, 0); break;
    case HEAD_C_INCLINED_B: rotary_type = ROTARY_HEAD; set_axis(0, 2, 0, 0, 0); set_axis(1, 1, 1, 45, 0); break;
    case HEAD_INCLINED_B_A: rotary_type = ROTARY_HEAD; set_axis(0, 1, 1, 30, 0); set_axis(1, 0, 0, 0, 0); break;
    case TABLE_INCLINED_B_C: rotary_type = ROTARY_TABLE; set_axis(0, 1, 1, 45, 0); set_axis(1, 2, 0, 0, 0); break;
    case TABLE_TILTED_A_C: rotary_type = ROTARY_TABLE; set_axis(0, 0, 2, 20, 35); set_axis(1, 2, 0, 0, 0); break;
    case TABLE_TILTED_B_A: rotary_type = ROTARY_TABLE; set_axis(0, 1, 2, 30, 20); set_axis(1, 0, 0, 0, 0); break;
    case TABLE_INCLINED_A_C: rotary_type = ROTARY_TABLE; set_axis(0, 0, 1, 30, 0); set_axis(1, 2, 0, 0, 0); break;
    }
}

void BM_SolveRotaryAngles(benchmark::State& state) {
    set_machine(static_cast<int>(state.range(0)));
    // A ring of reachable tool axes: the forward chain of a slow sweep of both angles.
    constexpr int kRing = 64;
    double ring[kRing][3];
    // The first angle swings within -35 to 45 degrees while the second climbs from -90 to 99 in
    // steps of 3. Entry 0 is the pose 5, -90, the same pair prev starts from.
    for (int i = 0; i < kRing; ++i)
        kin_tool_axis_from_rotaries(40.0 * std::sin(i * 0.1) + 5.0, 3.0 * i - 90.0, ring[i]);
    const int32_t flags[2] = {1, 1};
    const double lim1[2] = {-400.0, 400.0}, lim2[2] = {-400.0, 400.0};
    double prev[2] = {5.0, -90.0}, out[2];
    long unsolved = 0;
    {
        const long b = g_allocations.load();
        int* probe = new int(1);
        // Keeps the compiler from dropping the new and delete pair. A counter_check of 0 would
        // mean the counter misses allocations, and a zero in "allocations" would then prove
        // nothing.
        benchmark::DoNotOptimize(probe);
        delete probe;
        state.counters["counter_check"] = static_cast<double>(g_allocations.load() - b);
    }
    int i = 0;
    // Read after the ring, the probe and the first counter entry, so that their allocations stay
    // out of the difference.
    const long before = g_allocations.load();
    for (auto _ : state) {
        kin_solve_rotary_angles(ring[i], prev, flags, lim1, lim2, out);
        unsolved += rotary_solution_count == 0;
        prev[0] = out[0];
        prev[1] = out[1];
        benchmark::DoNotOptimize(out);
        // The mask wraps because kRing is a power of two: 63 + 1 = 64, and 64 & 63 = 0.
        i = (i + 1) & (kRing - 1);
    }
    // Read before the results are stored, as a new counter entry can itself allocate.
    const long after = g_allocations.load();
    state.counters["allocations"] = static_cast<double>(after - before);
    state.counters["unsolved"] = static_cast<double>(unsolved);
}

}  // namespace

BENCHMARK(BM_SolveRotaryAngles)
    ->ArgName("config")
    ->Arg(HEAD_C_A)
    ->Arg(TABLE_A_C)
    ->Arg(MIX_B_C)
    ->Arg(HEAD_C_INCLINED_B)
    ->Arg(HEAD_INCLINED_B_A)
    ->Arg(TABLE_INCLINED_B_C)
    ->Arg(TABLE_TILTED_A_C)
    ->Arg(TABLE_TILTED_B_A)
    ->Arg(TABLE_INCLINED_A_C)
    ->Unit(benchmark::kMicrosecond);
