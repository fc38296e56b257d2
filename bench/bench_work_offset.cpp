// Work offset and difference painting on a 100 x 100 x 50 mm block at pitch 0.5 (201 x 201 x 101
// lines): the normal offset by 2 mm (margin 4 cells), and difference painting against a base shape
// 1 mm lower on its top, with the reference built anew (margin 0.1) and taken from the cache.
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "workfiles/difference_paint.h"
#include "workfiles/work_offset.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace {

const double BLOCK[6] = {0, 0, 0, 100, 100, 50};
constexpr double PITCH = 0.5;

void make_block(WorkModel& work)
{
    work.level_count = 1;
    work_create_box(work, BLOCK, PITCH);
}

// The base shape on the work's grid grown by its margin, holding the block 1 mm lower.
void make_base(const WorkModel& work, WorkModel& base)
{
    double first[3], last[3];
    int32_t margins[3];
    workfile_setup_margin_grid(work, base, first, last, margins);
    base.pitch = work.pitch;
    work_setup_grid_single_block(base);
    work_alloc(base);
    const double box[6] = {0, 0, 0, 100, 100, 49};
    const double* coords[3] = {base.coords_x, base.coords_y, base.coords_z};
    const int32_t counts[3] = {base.nx, base.ny, base.nz};
    for (int grid : {GRID_Z, GRID_X, GRID_Y}) {
        const int ca = (grid + 1) % 3, ra = (grid + 2) % 3;
        for (int32_t j = 0; j < counts[ra]; ++j)
            for (int32_t i = 0; i < counts[ca]; ++i) {
                const double c = coords[ca][i], r = coords[ra][j];
                if (c < box[ca] || c > box[3 + ca] || r < box[ra] || r > box[3 + ra]) continue;
                const double span[2] = {box[grid], box[3 + grid]};
                const uint8_t a[2] = {0, 0};
                const int32_t v[2] = {0, 0};
                work_store_grid_cell(base, grid, i, j, span, a, v, 2);
            }
    }
}

void BM_OffsetNormal2mm(benchmark::State& state)
{
    plat_set_message_handler([](int, const std::string&, const std::string&) {});
    WorkModel& work = work_models[0];
    for (auto _ : state) {
        state.PauseTiming();
        make_block(work);
        state.ResumeTiming();
        if (workedit_offset_work(work, 2.0, OFFSET_NORMAL) != 1) state.SkipWithError("offset failed");
    }
    work_model_reset();
}
BENCHMARK(BM_OffsetNormal2mm)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DifferencePaint(benchmark::State& state)
{
    const bool cached = state.range(0) != 0;
    WorkModel& work = work_models[0];
    make_block(work);
    make_base(work, base_shape_model);
    difference_area = 1;
    difference_margin = 0.1;
    difference_colour_by_pen = 0;
    difference_clear_colours_first = 1;
    difference_emphasis_range = 0.0;
    difference_target_enabled = 0;
    workedit_free_difference_reference();
    if (cached) workedit_paint_difference(work, base_shape_model);
    for (auto _ : state) {
        if (!cached) workedit_free_difference_reference();
        if (workedit_paint_difference_result(work, base_shape_model) != 1) state.SkipWithError("painting failed");
    }
    workedit_free_difference_reference();
    work_model_reset();
}
BENCHMARK(BM_DifferencePaint)->Arg(0)->Arg(1)->ArgNames({"cached"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

