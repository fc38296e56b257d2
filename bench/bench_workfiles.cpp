// Work files on a work of about a million cells: DME save and load throughput, and the DMEZ save
// (time and compression ratio) and load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "definitions/settings.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t LINES = 577;  // 3 * 577^2 = 998,787 cells

// A block whose top has been machined into a wavy pocket: every Z-line cell holds two segments
// with pen codes and line numbers, the other grids one segment each.
WorkModel& bench_work()
{
    static WorkModel work;
    // The static work is filled on the first call and shared by the benchmarks after it; nx is
    // zero until the box exists. Callers fetch it before their timed loop, so building it is not
    // measured.
    if (work.nx == 0) {
        work.level_count = 1;
        // The edge is LINES - 1 because both ends carry a line: 0 to 576 at pitch 1.0 gives 577
        // lines.
        const double box[6] = {0, 0, 0, LINES - 1.0, LINES - 1.0, 60.0};
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        work.level_count = 1;
        work_create_box_placed(work, box, identity, 1.0);
        for (int32_t y = 0; y < work.ny; ++y) {
            for (int32_t x = 0; x < work.nx; ++x) {
                const double floor = 30.0 + 10.0 * std::sin(x * 0.05) * std::cos(y * 0.07);
                // The positions must ascend. The floor stays within 20 to 40 and the gap within 5
                // to 6.5, so the upper segment starts at 46.5 at most, below the top at 60. At x =
                // 0, y = 0 the segments are 0 to 30 and 35 to 60.
                const double p[4] = {0.0, floor, floor + 5.0 + (x % 7) * 0.25, 60.0};
                // Only the two inner ends, the faces of the gap, carry codes and line numbers; the
                // outer faces keep 0.
                const uint8_t a[4] = {0, uint8_t(0x30 | (y & 1)), 0x30, 0};
                const int32_t v[4] = {0, 1200 + x % 50, 1200 + y % 50, 0};
                work_store_grid_cell(work, GRID_Z, x, y, p, a, v, 4);
            }
        }
    }
    return work;
}

std::string bench_path(const char* ending)
{
    // The tick count in the name keeps files of separate calls apart.
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    return (fs::temp_directory_path() / ("zorvek_bench_work_" + std::to_string(tick) + ending)).string();
}

const double ZERO3[3] = {0, 0, 0};
const double IDENTITY9[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void BM_DmeSave(benchmark::State& state)
{
    WorkModel& work = bench_work();
    const std::string path = bench_path(".dme");
    for (auto _ : state) {
        if (workfile_save(work, path, 0, 0, 0, IDENTITY9, ZERO3) != 1) state.SkipWithError("save failed");
    }
    // Each iteration overwrites the same path, so the size of the one file left stands for every
    // save. It must be read before the file is removed.
    state.SetBytesProcessed(int64_t(state.iterations()) * plat_file_size(path));
    state.counters["MB"] = double(plat_file_size(path)) / 1e6;
    fs::remove(path);
}
// Wall time is reported, so waiting for the disk counts, which CPU time would leave out.
BENCHMARK(BM_DmeSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DmeLoad(benchmark::State& state)
{
    const std::string path = bench_path(".dme");
    // The file to load is written once, outside the timed loop.
    workfile_save(bench_work(), path, 0, 0, 0, IDENTITY9, ZERO3);
    WorkModel loaded;
    loaded.level_count = 1;
    undo_level_count = 1;
    for (auto _ : state) {
        if (workfile_load(loaded, path, 1.0, 0) != 1) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * plat_file_size(path));
    work_free(loaded);
    fs::remove(path);
}
BENCHMARK(BM_DmeLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DmezSave(benchmark::State& state)
{
    WorkModel& work = bench_work();
    const std::string plain = bench_path(".dme");
    const std::string packed = bench_path(".dmez");
    // The plain file is never timed; it supplies the uncompressed size for the figures below.
    workfile_save(work, plain, 0, 0, 0, IDENTITY9, ZERO3);
    for (auto _ : state) {
        if (workfile_save(work, packed, 0, 0, 0, IDENTITY9, ZERO3) != 1) state.SkipWithError("save failed");
    }
    // Throughput counts uncompressed bytes, which makes it comparable with BM_DmeSave. A ratio of
    // 5 means the packed file is a fifth of the plain one.
    state.SetBytesProcessed(int64_t(state.iterations()) * plat_file_size(plain));
    state.counters["ratio"] = double(plat_file_size(plain)) / double(plat_file_size(packed));
    fs::remove(plain);
    fs::remove(packed);
}
// A fixed count replaces the library's own choice of iterations.
BENCHMARK(BM_DmezSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DmezLoad(benchmark::State& state)
{
    const std::string plain = bench_path(".dme");
    const std::string packed = bench_path(".dmez");
    workfile_save(bench_work(), plain, 0, 0, 0, IDENTITY9, ZERO3);
    workfile_save(bench_work(), packed, 0, 0, 0, IDENTITY9, ZERO3);
    undo_level_count = 1;
    for (auto _ : state) {
        if (workfile_load_work(packed) != 1) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * plat_file_size(plain));
    // The load was given no work of its own, so the shared model is reset here instead of a local
    // one being freed.
    work_model_reset();
    fs::remove(plain);
    fs::remove(packed);
}
BENCHMARK(BM_DmezLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
