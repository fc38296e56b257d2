// Lines per second of the data check over a generated 1,000,000-line program cut with cutter
// radius compensation on: a square pocket outline stepped down again and again (G41, counter-
// clockwise, with an outside corner every other square), read from a file as the check reads it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "definitions/controller.h"
#include "nc/data_check.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/modal_state.h"


namespace {

constexpr int32_t LINE_COUNT = 1000000;

const std::string& compensated_program()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "zorvek_bench_nc_check.nc").string();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fprintf(f, "G90 G17 G0 X0 Y0 Z5.\nG41 D1 G1 X10. Y10. F1200.\n");
        int32_t lines = 2;
        for (int32_t i = 0; lines < LINE_COUNT - 2; ++i) {
            const double s = 10.0 + (i % 50) * 0.5;
            std::fprintf(f, "X%.3f\nY%.3f\nX10.\nY10.\nZ%.3f\n", 10.0 + 4.0 * s, 10.0 + 4.0 * s, -0.001 * (i % 1000));
            lines += 5;
        }
        std::fprintf(f, "G40 G1 X0 Y0\nM30\n");
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_DataCheckWithCompensation(benchmark::State& state)
{
    const std::string& path = compensated_program();
    ctl_reset();
    radius_offsets[1] = 5.0f;
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
    data_check_mode = NC_CHECK_DATA;
    for (auto _ : state) {
        nc_run_data_check();
        benchmark::DoNotOptimize(feed_time);
        if (nc_error_code > 0) state.SkipWithError("the check ended with an NC error");
    }
    state.counters["lines"] = double(checked_line_count);
    state.counters["lines/s"] =
        benchmark::Counter(double(LINE_COUNT) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DataCheckWithCompensation)->Unit(benchmark::kMillisecond);
