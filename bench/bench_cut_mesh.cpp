// Speed of the mesh-tool cut: a 64-sided prism of diameter 10 and height 30 (256 triangles) cuts a
// straight 50 mm slot 5 mm deep through a 100 x 100 x 50 mm block, step = pitch, at pitch 0.5 and
// 0.25. Reported: steps per second, and the heap allocations of the work model (cell store and
// crossing lists) per step during the timed slot: after the first step has sized the crossing
// lists, a step allocates only when a cell grows beyond its inline slots.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/platform.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "simulation/sim_reset.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

WorkModel bench_work;
// Owns the triangles that import_tool_triangles points at while a slot is cut, so it must not grow
// or be cleared between set_up and tear_down.
std::vector<StlTriangle> bench_mesh;

// The corners go into v[3] to v[11], three values each; v[0] to v[2] stay zero from the
// initialisation.
void add_triangle(const double a[3], const double b[3], const double c[3])
{
    StlTriangle t{};
    for (int k = 0; k < 3; ++k) {
        t.v[3 + k] = a[k];
        t.v[6 + k] = b[k];
        t.v[9 + k] = c[k];
    }
    bench_mesh.push_back(t);
}

// Each side adds four triangles, two for its wall and one in each end fan, so 64 sides give 256.
// The corner order makes every triangle run counter-clockwise seen from outside the prism.
void make_prism(int sides, double radius, double height)
{
    bench_mesh.clear();
    const double top_c[3] = {0, 0, height};
    const double bottom_c[3] = {0, 0, 0};
    for (int k = 0; k < sides; ++k) {
        const double a0 = 2.0 * kPi * k / sides;
        const double a1 = 2.0 * kPi * (k + 1) / sides;
        const double p0[3] = {radius * std::cos(a0), radius * std::sin(a0), 0};
        const double q0[3] = {radius * std::cos(a1), radius * std::sin(a1), 0};
        const double p1[3] = {p0[0], p0[1], height};
        const double q1[3] = {q0[0], q0[1], height};
        add_triangle(p0, q0, q1);
        add_triangle(p0, q1, p1);
        add_triangle(top_c, p1, q1);
        add_triangle(bottom_c, q0, p0);
    }
}

void set_up(double pitch)
{
    sim_reset_state();
    mtl_reset_machine_records();
    work_cut_reset();
    // The previous block has to be freed before the assignment below overwrites the model that
    // refers to it.
    if (bench_work.nx != 0) work_free(bench_work);
    bench_work = WorkModel{};
    bench_work.level_count = 1;
    const double box[6] = {0, 0, 0, 100, 100, 50};
    work_create_box(bench_work, box, pitch);
    work_bind_grid_views(bench_work);
    work_defined = 1;
    cut_enabled = 1;
    motion_kind = 1;
    holder_check_mode = 0;
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = IMPORT;
    current_tool.diameter = 10.0f;
    current_tool.length = 30.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    tool_derive_current_geometry(-1);
    make_prism(64, 5.0, 30.0);
    // The pointer is taken only after make_prism has finished, because push_back may move the
    // vector's storage.
    import_tool_triangles = bench_mesh.data();
    tool_mesh_triangle_count = static_cast<int32_t>(bench_mesh.size());
    // These bounds must match the prism built above: radius 5 gives -5 to 5 in x and y, height 30
    // gives 0 to 30 in z. Change them together.
    for (int k = 0; k < 3; ++k) {
        tool_mesh_min[k] = k == 2 ? 0.0 : -5.0;
        tool_mesh_max[k] = k == 2 ? 30.0 : 5.0;
    }
    tool_gauge_length = 0.0;
    work_alloc_tool_dexels(bench_work);
}

void tear_down()
{
    // Drops the borrowed pointer, since the next make_prism refills the vector behind it.
    import_tool_triangles = nullptr;
    tool_mesh_triangle_count = 0;
    work_free_tool_dexels();
    work_free(bench_work);
    bench_work = WorkModel{};
    work_defined = 0;
}

void BM_MeshSlot(benchmark::State& state)
{
    const double pitch = state.range(0) / 100.0;
    const double up[3] = {0, 0, 1};
    int64_t steps = 0;
    int64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set_up(pitch);
        // Pitch 0.5 gives n = 100 and pitch 0.25 gives 200; the loop below includes both ends, so
        // it makes 101 or 201 steps.
        const int n = static_cast<int>(std::lround(50.0 / pitch));
        // The first step sizes the crossing lists.
        const double first[3] = {25.13, 50.07, 45.0};
        for (int k = 0; k < 3; ++k) machine_position[k] = first[k];
        work_cut_step(bench_work, first, up);
        // Armed after the untimed first step, so that step's allocations stay out of the count.
        // The start value is far too large to run down to zero here.
        work_alloc_failure_countdown = int64_t{1} << 60;
        state.ResumeTiming();
        for (int s = 0; s <= n; ++s) {
            // Computed from s instead of summed up, so rounding does not build up: x runs from
            // 25.13 to 75.13, and s = 50 of 100 gives 50.13. Step 0 repeats the position of the
            // untimed step.
            const double p[3] = {25.13 + 50.0 * s / n, 50.07, 45.0};
            for (int k = 0; k < 3; ++k) machine_position[k] = p[k];
            work_cut_step(bench_work, p, up);
        }
        state.PauseTiming();
        // The drop of the countdown is the number of allocations: 2^60 - 7 left over adds 7.
        allocations += (int64_t{1} << 60) - work_alloc_failure_countdown;
        work_alloc_failure_countdown = -1;
        steps += n + 1;
        tear_down();
        state.ResumeTiming();
    }
    // A rate counter is divided by the benchmark's CPU time, as UseRealTime is not set, and the
    // paused set-up is excluded.
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}

}  // namespace

BENCHMARK(BM_MeshSlot)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond);
