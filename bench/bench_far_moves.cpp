// Whole unattended runs of programs whose moves go far outside the work and come back, on the
// sample machine without its stroke limits (oguma.mtl less its STROKE RANGE lines: nothing stops
// an axis), as a user runs them from a copy of samples/:
//   zorvek zorvek.ini atc.ttl hanuc.ctl far.mtl <program> -X50 -VA   (the sample stock)
// Each such move is longer than a million move pitches and stepped at that bound (a million steps,
// each far longer than the pitch, nearly all of them far outside the work):
//   helix  (kind 0) a helix of huge pitch about a tiny circle from just inside the stock's top:
//          G3 X0 Y0 Z-999999999. I0.001, then a rapid back up; `moves` of them;
//   far    (kind 1) a rapid to X99999999. and back into the work, then a feed the same way and a
//          feed along the stock; `moves` round trips.
// Reported per run: wall_s, simulation_s and peak_MiB (peak resident memory of the run's child
// process); s_per_move: the simulation's seconds per far move (a helix or the rapid back up from
// it, a leg of a trip).
// Each run is a child process of its own (fresh state, its own peak memory) in a temporary copy of
// samples/.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_child_run.h"

namespace {

enum FarKind { HELIX = 0, FAR = 1 };

// Writes the program of that kind with `moves` far moves; returns the far moves written.
int64_t write_program(const std::filesystem::path& path, int32_t kind, int64_t moves)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 0;
    std::fputs("%\nO3000\nG90 G17 G21 G40 G49 G80\nT1 M6\nG54 G0 X0. Y0. S3000 M3\nG43 H1 Z10.\n", f);
    int64_t far = 0;
    for (int64_t k = 0; k < moves; ++k) {
        if (kind == HELIX) {
            std::fputs("G0 X0. Y0. Z1.\nG1 Z-1. F300\nG3 X0. Y0. Z-999999999. I0.001\nG0 Z10.\n", f);
            far += 2;
        } else {
            std::fprintf(f, "G0 Z10.\nG0 X99999999.\nG0 X%d. Y10.\nG1 Z-2. F300\nG1 X99999999.\nG1 X30. Y%d.\n",
                         static_cast<int>(10 + k % 20), static_cast<int>(5 + k % 20));
            far += 4;
        }
    }
    std::fputs("G0 Z10.\nM30\n%\n", f);
    return std::fclose(f) == 0 ? far : 0;
}

// The sample machine less its stroke limits.
bool write_machine(const std::filesystem::path& dir)
{
    std::ifstream in(dir / "oguma.mtl");
    std::ofstream out(dir / "far.mtl");
    if (!in || !out) return false;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("STROKE RANGE", 0) != 0) out << line << '\n';
    return static_cast<bool>(out);
}

using RunFigures = ChildRunFigures;

bool run_far(int32_t kind, int64_t moves, RunFigures& figures, double& peak_kib, int64_t& far, std::string& error)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorvek_far_moves_" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::copy(ZORVEK_SAMPLES_DIR, dir, std::filesystem::copy_options::recursive, ec);
    if (ec || !write_machine(dir)) {
        error = "cannot copy the samples";
        return false;
    }
    far = write_program(dir / "far.nc", kind, moves);
    if (far <= 0) {
        std::filesystem::remove_all(dir, ec);
        error = "cannot write the program";
        return false;
    }
    std::vector<std::string> args = {"zorvek", "zorvek.ini", "atc.ttl", "hanuc.ctl", "far.mtl", "far.nc", "-X50", "-VA"};
    return bench_run_in_child(dir, std::move(args), figures, peak_kib, error);
}

void BM_FarMoves(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const int64_t moves = state.range(1);
    RunFigures sum{};
    double peak = 0.0;
    int64_t far = 0;
    for (auto _ : state) {
        RunFigures f{};
        double kib = 0.0;
        std::string error;
        if (!run_far(kind, moves, f, kib, far, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(f.total);
        sum.simulation += f.simulation;
        sum.total += f.total;
        peak = std::max(peak, kib);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_s"] = sum.total / n;
    state.counters["simulation_s"] = sum.simulation / n;
    state.counters["peak_MiB"] = peak / 1024.0;
    state.counters["s_per_move"] = sum.simulation / n / static_cast<double>(far);
    state.SetLabel(std::string(kind == HELIX ? "helix" : "far") + ", " + std::to_string(far) + " far moves");
}

}  // namespace

BENCHMARK(BM_FarMoves)
    ->ArgsProduct({{HELIX, FAR}, {1, 4}})
    ->ArgNames({"kind", "moves"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
