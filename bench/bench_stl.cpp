// Load and sort of a large binary STL mesh: detect, count, read, bounds, sort by top. Import of a
// closed mesh of about a million triangles into a new work (crossings of the three grids, then the
// pairing of every line): 40 x 40 columns of 52 stacked slabs, so that a line through a column
// crosses the mesh about a hundred times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/stl.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace fs = std::filesystem;

namespace {

// Writes a binary STL of unconnected random triangles, enough for loading and sorting but not a
// closed mesh. The caller removes the file.
std::string make_mesh_file(int facets)
{
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() / ("zorvek_bench_stl_" + std::to_string(tick) + ".stl");
    std::ofstream out(path, std::ios::binary);
    char header[80] = "zorvek benchmark mesh";
    out.write(header, 80);
    const uint32_t n = uint32_t(facets);
    out.write(reinterpret_cast<const char*>(&n), 4);  // little-endian hosts
    // The fixed seed gives the same triangles on every run, so timings can be compared.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> coord(-200.0f, 200.0f);
    // A binary STL record is 50 bytes: twelve floats (48 bytes) and a two-byte attribute, which
    // stays zero here.
    std::vector<char> rec(50, 0);
    for (int i = 0; i < facets; ++i) {
        // Floats 0 to 2 are the normal and stay zero; the random corners start at index 3.
        float v[12] = {0, 0, 0};
        for (int k = 3; k < 12; ++k) v[k] = coord(rng);
        std::memcpy(rec.data(), v, 48);
        out.write(rec.data(), 50);
    }
    // The stream closes as the function returns, so the data is flushed before the caller opens
    // the path.
    return path.string();
}

void BM_LoadAndSortBinaryStl(benchmark::State& state)
{
    const int facets = int(state.range(0));
    const std::string path = make_mesh_file(facets);
    std::vector<StlTriangle> tri;
    std::vector<TriangleBounds> bounds;
    for (auto _ : state) {
        const StlKind kind = stl_detect_kind(path);
        const int32_t n = stl_count_facets(kind, path);
        // The size is the same on each pass, so the buffers are allocated on the first one and
        // reused afterwards.
        tri.resize(size_t(n));
        bounds.resize(size_t(n));
        double lo[3], hi[3];
        const double offset[3] = {0, 0, 0};
        stl_read_triangles(kind, n, path, offset, lo, hi, tri.data());
        stl_build_triangle_bounds(n, tri.data(), bounds.data());
        stl_sort_triangles_by_top(n, tri.data(), bounds.data());
        benchmark::DoNotOptimize(bounds.data());
    }
    state.SetItemsProcessed(state.iterations() * facets);
    fs::remove(path);
}

constexpr int STACK_COLUMNS = 40;
constexpr int STACK_SLABS = 52;
constexpr int STACK_FACETS = STACK_COLUMNS * STACK_COLUMNS * STACK_SLABS * 12;  // 998,400

// One closed box as twelve facets (normals left zero: the import computes its own).
void write_box(std::ofstream& out, const float lo[3], const float hi[3])
{
    // Corners 0 to 3 go round the bottom counter-clockwise seen from above; 4 to 7 lie directly
    // over them.
    const float c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]}, {lo[0], hi[1], lo[2]},
                           {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]}, {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    // Each facet runs counter-clockwise seen from outside the box, so its computed normal points
    // outwards: 0, 2, 1 on the bottom gives a normal towards -Z. Keep this order when editing the
    // table.
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    char rec[50] = {};
    for (const auto& f : faces) {
        // Corner k goes to byte 12 + 12k, that is 12, 24 and 36, after the zero normal and before
        // the two attribute bytes.
        for (int k = 0; k < 3; ++k) std::memcpy(rec + 12 + 12 * k, c[f[k]], 12);
        out.write(rec, 50);
    }
}

std::string make_stack_file()
{
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() / ("zorvek_bench_stacks_" + std::to_string(tick) + ".stl");
    std::ofstream out(path, std::ios::binary);
    char header[80] = "zorvek benchmark stacks";
    out.write(header, 80);
    // The count is written before the boxes, so STACK_FACETS must match what the loops below
    // write: 83,200 boxes of twelve facets.
    const uint32_t n = uint32_t(STACK_FACETS);
    out.write(reinterpret_cast<const char*>(&n), 4);  // little-endian hosts
    for (int i = 0; i < STACK_COLUMNS; ++i)
        for (int j = 0; j < STACK_COLUMNS; ++j)
            for (int s = 0; s < STACK_SLABS; ++s) {
                // Boxes are 2 wide at a spacing of 2.5 and 0.6 high at a spacing of 1, so
                // neighbours never touch: column 1 spans 2.63 to 4.63 and column 2 starts at 5.13.
                // A vertical line through a column meets 52 x 2 = 104 faces.
                const float lo[3] = {2.5f * i + 0.13f, 2.5f * j + 0.13f, 1.0f * s + 0.07f};
                const float hi[3] = {lo[0] + 2.0f, lo[1] + 2.0f, lo[2] + 0.6f};
                write_box(out, lo, hi);
            }
    return path.string();
}

void BM_ImportStacksStl(benchmark::State& state)
{
    // Benchmark arguments are integers, so the pitch comes in thousandths: 500 gives 0.5.
    const double pitch = double(state.range(0)) / 1000.0;
    const std::string path = make_stack_file();
    undo_level_count = 1;
    stl_read_dialog = 0;
    WorkModel work;
    int64_t cells = 0;
    for (auto _ : state) {
        // Frees the previous pass's work before the assignment below replaces it; the last one is
        // freed after the loop. This release is part of the timed pass.
        work_free(work);
        work = WorkModel{};
        work.level_count = 1;
        if (workfile_load(work, path, pitch, 0) != 1) state.SkipWithError("import failed");
        cells = work.cells_x + work.cells_y + work.cells_z;
    }
    state.SetItemsProcessed(state.iterations() * STACK_FACETS);
    state.counters["facets"] = STACK_FACETS;
    state.counters["lines"] = double(cells);
    work_free(work);
    fs::remove(path);
}

}  // namespace

BENCHMARK(BM_ImportStacksStl)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LoadAndSortBinaryStl)->Arg(400000)->Unit(benchmark::kMillisecond);
