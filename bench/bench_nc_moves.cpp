// Moves per second of nc_next_move: over a generated program of 1,000,000 linear and arc blocks
// (a pocketing pattern read from a file as in a run), over 1,000,000 plain linear blocks, and over
// one canned cycle of 50,000 pecks handed over from the pending-point queue. The worker's block finish runs after each move.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "nc/frame_words.h"
#include "definitions/controller.h"
#include "nc/move_producer.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "run/move_state.h"

namespace {

constexpr int32_t BLOCK_COUNT = 1000000;

std::string write_program(const char* name, void (*body)(FILE*))
{
    const std::string p = (std::filesystem::temp_directory_path() / name).string();
    FILE* f = std::fopen(p.c_str(), "wb");
    body(f);
    std::fclose(f);
    return p;
}

const std::string& contour_program()
{
    static const std::string path = write_program("zorvek_bench_nc_moves.nc", [](FILE* f) {
        std::fprintf(f, "G90 G17 G0 X0 Y0 Z5.\nG1 Z-1.5 F1200.\n");
        for (int32_t i = 0; i < BLOCK_COUNT; ++i) {
            const double x = (i % 200) * 0.25, y = (i / 200 % 200) * 0.25;
            if (i % 2 == 0)
                std::fprintf(f, "G1 X%.3f Y%.3f\n", x, y);
            else
                std::fprintf(f, "G3 X%.3f Y%.3f I0.125 J0.\n", x + 0.25, y);
        }
        std::fprintf(f, "M30\n");
    });
    return path;
}

const std::string& linear_program()
{
    static const std::string path = write_program("zorvek_bench_nc_moves_linear.nc", [](FILE* f) {
        std::fprintf(f, "G90 G17 G0 X0 Y0 Z5.\nG1 Z-1.5 F1200.\n");
        for (int32_t i = 0; i < BLOCK_COUNT; ++i) std::fprintf(f, "X%.3f Y%.3f\n", (i % 400) * 0.25, (i / 400 % 400) * 0.25);
        std::fprintf(f, "M30\n");
    });
    return path;
}

const std::string& peck_program()
{
    // G73 from R 2 to Z -998 in pecks of 0.02: 50,000 pecks of a feed and a retract each, which
    // the pending-point queue cuts at its 50,000 points (about 25,000 pecks, then the bottom).
    static const std::string path = write_program("zorvek_bench_nc_pecks.nc", [](FILE* f) {
        std::fprintf(f, "G90 G0 X0 Y0 Z10.\nG99 G73 X5. R2. Z-998. Q0.02 F100.\nG80\nM30\n");
    });
    return path;
}

void run_program(benchmark::State& state, const std::string& path)
{
    ctl_reset();
    decimal_point_default = 1;
    r_tolerance = 1.0f;
    int64_t moves = 0;
    for (auto _ : state) {
        nc_reset_state();
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
        nc_file_stream = std::fopen(path.c_str(), "rb");
        while (program_state != 2 && nc_error_code <= 0) {
            nc_next_move();
            if (block_has_motion) ++moves;
            nc_finish_block_position();
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        if (nc_error_code > 0) state.SkipWithError("the program stopped with an NC error");
    }
    state.SetItemsProcessed(moves);
    state.counters["moves"] = double(moves) / double(state.iterations());
}

void BM_NextMoveLinearBlocks(benchmark::State& state) { run_program(state, linear_program()); }
void BM_NextMoveLinearAndArcBlocks(benchmark::State& state) { run_program(state, contour_program()); }
void BM_NextMovePeckCycle(benchmark::State& state) { run_program(state, peck_program()); }

}  // namespace

BENCHMARK(BM_NextMoveLinearBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextMoveLinearAndArcBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextMovePeckCycle)->Unit(benchmark::kMillisecond);
