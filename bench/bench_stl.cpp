// Load and sort of a large binary STL mesh: detect, count, read, bounds, sort by top.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "definitions/stl.h"


namespace fs = std::filesystem;

namespace {

std::string make_mesh_file(int facets)
{
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() / ("zorvek_bench_stl_" + std::to_string(tick) + ".stl");
    std::ofstream out(path, std::ios::binary);
    char header[80] = "zorvek benchmark mesh";
    out.write(header, 80);
    const uint32_t n = uint32_t(facets);
    out.write(reinterpret_cast<const char*>(&n), 4);  // little-endian hosts
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> coord(-200.0f, 200.0f);
    std::vector<char> rec(50, 0);
    for (int i = 0; i < facets; ++i) {
        float v[12] = {0, 0, 0};
        for (int k = 3; k < 12; ++k) v[k] = coord(rng);
        std::memcpy(rec.data(), v, 48);
        out.write(rec.data(), 50);
    }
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

}  // namespace

BENCHMARK(BM_LoadAndSortBinaryStl)->Arg(400000)->Unit(benchmark::kMillisecond);
