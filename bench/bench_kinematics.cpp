// One simulation step of the kinematics per machine type: forward kinematics, inverse kinematics and
// the overtravel test. Counts heap allocations made inside the timed loop (expected: none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>


#include "bench_alloc_counter.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
namespace {

// Puts the shared machine records into one known state for a benchmark case. The reset must come
// first, or it would undo the values set below. Every type other than ROTARY_HEAD takes the table
// branch, so those cases differ only in rotary_type.
void set_machine(int type, int inclined) {
    mtl_reset_machine_records();
    rotary_type = type;
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    if (type == ROTARY_HEAD) {
        // The first rotary axis turns about Z in the XY plane, the second about X in the YZ plane.
        rotary_axis1_index = 2;
        rotary_axis1_plane[0] = 0;
        rotary_axis1_plane[1] = 1;
        rotary_axis2_index = 0;
        rotary_axis2_plane[0] = 1;
        rotary_axis2_plane[1] = 2;
        head_position[2] = 150;
        head_offset[1] = 10;
    } else {
        table_position[0] = 10;
        table_position[2] = -50;
        table_offset[1] = 5;
    }
    // Tilts linear axis 0 alone, by 0.5 radian: the stored pair is about 0.878 and 0.479.
    if (inclined) {
        axis_inclined_flags[0] = 1;
        axis_inclination_cos_sin[0][0] = std::cos(0.5);
        axis_inclination_cos_sin[0][1] = std::sin(0.5);
    }
    tool_gauge_length = 100;
    stroke_config_count = 1;
    for (int a = 0; a < STROKE_AXIS_COUNT; ++a) {
        stroke_config_flags[0][a] = 1;
        stroke_ranges[0][a][0] = -1000;
        stroke_ranges[0][a][1] = 1000;
    }
}

void BM_KinematicsStep(benchmark::State& state) {
    set_machine(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    AxisPosition m{{12.5, -40.25, 80.0, 17.0, 33.0}};
    double tip[3], axis[3], xyz[3];
    long overtravel = 0;
    // The counter sees allocations: one deliberate allocation shows as counter_check 1.
    {
        const long b = g_allocations.load();
        // DoNotOptimize lets the pointer escape, so the compiler may not elide the new and delete
        // pair and leave the count at 0.
        int* probe = new int(1);
        benchmark::DoNotOptimize(probe);
        delete probe;
        state.counters["counter_check"] = static_cast<double>(g_allocations.load() - b);
    }
    // Read after the probe, so that its allocation stays out of the reported figure.
    const long before = g_allocations.load();
    for (auto _ : state) {
        kin_tool_tip_from_machine_axes(m, tip, axis);
        // Takes the tip just computed, but xyz is not fed back into m: only the two angles change,
        // from 17 and 33 to 18 and 32 after 1000 steps.
        kin_machine_axes_from_tool_tip(tip, m[3], m[4], xyz);
        overtravel += kin_check_overtravel(m);
        benchmark::DoNotOptimize(xyz);
        benchmark::DoNotOptimize(axis);
        m[3] += 0.001;  // a new angle every step, as during a move
        m[4] -= 0.001;
    }
    const long after = g_allocations.load();
    benchmark::DoNotOptimize(overtravel);
    state.counters["allocations"] = static_cast<double>(after - before);
}

}  // namespace

BENCHMARK(BM_KinematicsStep)
    ->ArgNames({"type", "inclined"})
    ->Args({ROTARY_NONE, 0})
    ->Args({ROTARY_HEAD, 0})
    ->Args({ROTARY_TABLE, 0})
    ->Args({ROTARY_MIX, 0})
    ->Args({ROTARY_TABLE, 1});
