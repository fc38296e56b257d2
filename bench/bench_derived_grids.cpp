// Works loaded as a height map along one axis, the two other grids derived from it: a sample part
// model loaded with STL axis +X at three pitches, the same model with one facet pulled out of its
// box, the derivation alone (the two grids derived again from the loaded height grid), and a DMF
// height map of many levels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "workfiles/stl_import.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace fs = std::filesystem;

namespace {

const double IDENTITY[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

std::string sample_model() { return std::string(ZORVEK_SAMPLES_DIR) + "/models/head2.stl"; }

// The sample model with the first vertex of its first facet moved by the given offset.
std::string changed_model(float dx, float dy, float dz)
{
    std::ifstream in(sample_model(), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float v[3];
    std::memcpy(v, image.data() + 84 + 12, sizeof v);
    v[0] += dx;
    v[1] += dy;
    v[2] += dz;
    std::memcpy(image.data() + 84 + 12, v, sizeof v);
    const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() / ("zorvek_bench_model_" + std::to_string(tick) + ".stl");
    std::ofstream(path, std::ios::binary) << image;
    return path.string();
}

void load_with_axis(benchmark::State& state, const std::string& path, double pitch)
{
    WorkModel work;
    for (auto _ : state) {
        if (workfile_read_stl(work, path, IDENTITY, pitch, 1) != 1) {
            state.SkipWithError("the model did not load");
            break;
        }
        benchmark::DoNotOptimize(work.x_counts);
    }
    state.counters["cells"] = double(work.cells_x + work.cells_y + work.cells_z);
    work_free(work);
}

// Pitch in thousandths.
void BM_SampleModelWithStlAxis(benchmark::State& state)
{
    load_with_axis(state, sample_model(), double(state.range(0)) / 1000.0);
}

void BM_ChangedFacetWithStlAxis(benchmark::State& state)
{
    const std::string path = changed_model(0.0f, 150.0f, 200.0f);
    load_with_axis(state, path, double(state.range(0)) / 1000.0);
    fs::remove(path);
}

void BM_DeriveFromTheHeightGrid(benchmark::State& state)
{
    WorkModel work;
    if (workfile_read_stl(work, sample_model(), IDENTITY, double(state.range(0)) / 1000.0, 1) != 1) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        if (workfile_derive_grids_from_one(work, GRID_X, 1) != 1) {
            state.SkipWithError("the grids were not derived");
            break;
        }
        benchmark::DoNotOptimize(work.y_counts);
    }
    work_free(work);
}

// A DMF image of a wavy map of lines × lines heights between 0 and 50 at pitch 0.1.
std::string wavy_dmf(int32_t lines)
{
    std::string image(16, 'x');
    auto put = [&](const auto& v) { image.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const double frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (double v : frame) put(v);
    put(lines);
    put(lines);
    put(int32_t{0});
    put(0.1);         // pitch
    put(0.0);
    put(0.0);         // scale: float heights
    put(int32_t{0});  // mode: heights only
    put(int32_t{0});  // a height for every cell
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t x = 0; x < lines; ++x) put(float(25.0 + 25.0 * std::sin(x * 0.11) * std::cos(y * 0.07)));
    put(int32_t{0});
    put(int32_t{0});
    put(0.0f);  // bottom
    return image;
}

void BM_WavyDmf(benchmark::State& state)
{
    const std::string image = wavy_dmf(int32_t(state.range(0)));
    WorkModel work;
    for (auto _ : state) {
        if (workfile_read_dmf_data(work, reinterpret_cast<const uint8_t*>(image.data()), image.size(), IDENTITY) != 1) {
            state.SkipWithError("the map did not load");
            break;
        }
        benchmark::DoNotOptimize(work.x_counts);
    }
    state.counters["cells"] = double(work.cells_x + work.cells_y + work.cells_z);
    work_free(work);
}

}  // namespace

BENCHMARK(BM_WavyDmf)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeriveFromTheHeightGrid)->Arg(500)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleModelWithStlAxis)->Arg(1000)->Arg(500)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangedFacetWithStlAxis)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();
