// Whole unattended runs of long generated NC programs, as a user runs them from a copy of samples/:
//   zorvek zorvek.ini atc.ttl hanuc.ctl oguma.mtl <program> -X50 -VA   (the sample stock)
//   zorvek zorvek.ini atc.ttl hanuc.ctl oguma.mtl <program> -X5 -VA    (the stock fitted to it)
// The cost of a run should grow with the program's length and no faster: the time and the peak
// memory per 1,000 lines stay flat from 100,000 lines through 400,000 (four times as long) to
// 1,000,000 lines.
//
// Two kinds of program, both inside the sample stock (its top at Z0 of G54):
//   pcb     PCB isolation and engraving: many short traces at feed 0.1 mm deep, each reached by a
//           retract, a rapid across and a plunge (7 lines a trace), scattered over 90 x 50 mm;
//   raster  3-D raster finishing with a ball end mill (T2, R3): rows along X of 0.2 mm segments
//           over a wavy surface, 0.4 mm apart, each row reached by a retract to Z3, a rapid to its
//           start and a plunge at feed; the raster is run again 0.1 mm deeper until the program
//           has its length (403 lines a row, 111 rows a pass).
// Each run is a child process of its own (fresh state, its own peak memory) in a temporary copy of
// samples/. Reported per run: wall time, startup_s, simulation_s, reports_s (after the simulation:
// the data check of the report, the verification report and the saves), peak resident memory;
// per 1,000 lines: ms_per_kline (the whole run) and KiB_per_kline (the peak less that of a
// 1,000-line run of the same kind and stock: what the length adds, without the definitions and the
// stock, which every run holds). reports_ok is 1 when the reports take no longer than twice the
// simulation and half a second.
//
// BM_LongPathReplay times the window's path display of the same programs without its GL: the
// replay of the whole program through the interpreter and the worker's move preparation into a
// sink that only counts the strips and vertices (in this process, sample definitions, move pitch
// 1 mm): the seconds per 1,000 lines (s_per_kline, printed with an SI prefix).
//
// On one core, as the figures are quoted:  taskset -c 0 build-bench/bench_long_run
// The longer runs take a while; --benchmark_filter=lines:100000/ runs the short ones only.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_child_run.h"
#include "definitions/controller.h"
#include "definitions/definitions_reset.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/program_file.h"
#include "simulation/move_source.h"
#include "simulation/path_replay.h"
#include "simulation/sim_reset.h"

namespace {

enum ProgramKind { PCB = 0, RASTER = 1 };

// Writes the PCB program of about `lines` lines into path; returns the lines written.
int64_t write_pcb_program(const std::filesystem::path& path, int64_t lines)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 0;
    std::mt19937_64 random(1);
    auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * (static_cast<double>(random() >> 11) * (1.0 / 9007199254740992.0));
    };
    std::fputs("%\nO1000\nG90 G54 G17 G21\nT1 M6\nS10000 M3\nG0 X0. Y0. Z5.\n", f);
    int64_t written = 6;
    const int64_t traces = std::max<int64_t>(1, (lines - 9) / 7);
    for (int64_t t = 0; t < traces; ++t) {
        double x = uniform(-45.0, 45.0), y = uniform(-25.0, 25.0);
        std::fprintf(f, "G0 Z1.\nG0 X%.3f Y%.3f\nG1 Z-0.1 F200\n", x, y);
        for (int k = 0; k < 4; ++k) {
            x = std::max(-45.0, std::min(45.0, x + uniform(-2.0, 2.0)));
            y = std::max(-25.0, std::min(25.0, y + uniform(-2.0, 2.0)));
            std::fprintf(f, "G1 X%.3f Y%.3f F600\n", x, y);
        }
        written += 7;
    }
    std::fputs("G0 Z5.\nM30\n%\n", f);
    written += 3;
    return std::fclose(f) == 0 ? written : 0;
}

// Writes the raster finishing program of `lines` lines into path; returns the lines written.
int64_t write_raster_program(const std::filesystem::path& path, int64_t lines)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 0;
    std::fputs("%\nO2000\nG90 G54 G17 G21\nT2 M6\nS12000 M3\nG43 H2 G0 X-40. Y-22. Z10.\n", f);
    int64_t written = 6;
    auto surface = [](double x, double y, int64_t pass) {
        return -1.5 - std::sin(x / 9.0) * std::cos(y / 7.0) - 0.1 * static_cast<double>(pass);
    };
    for (int64_t row = 0; written < lines - 3; ++row) {
        const int64_t pass = row / 111;
        const double y = -22.0 + 0.4 * static_cast<double>(row % 111);
        std::fprintf(f, "G0 Z3.\nG0 X-40. Y%.3f\nG1 Z%.4f F300\n", y, surface(-40.0, y, pass));
        written += 3;
        for (int k = 1; k <= 400 && written < lines - 3; ++k) {
            const double x = -40.0 + 0.2 * k;
            std::fprintf(f, "G1 X%.3f Z%.4f F1500\n", x, surface(x, y, pass));
            ++written;
        }
    }
    std::fputs("G0 Z10.\nM30\n%\n", f);
    written += 3;
    return std::fclose(f) == 0 ? written : 0;
}

using RunFigures = ChildRunFigures;

struct RunResult {
    RunFigures figures;
    double peak_kib;
    int64_t lines;
};

// Runs the program of that kind and length with -X<mode> -VA in a child process.
bool run_long(int32_t kind, int64_t lines, int32_t mode, RunResult& result, std::string& error)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zorvek_long_run_" + std::to_string(getpid()) + "_" + std::to_string(kind));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::copy(ZORVEK_SAMPLES_DIR, dir, std::filesystem::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy the samples";
        return false;
    }
    const std::string nc = kind == PCB ? "long_pcb.nc" : "long_raster.nc";
    result.lines = kind == PCB ? write_pcb_program(dir / nc, lines) : write_raster_program(dir / nc, lines);
    if (result.lines <= 0) {
        std::filesystem::remove_all(dir, ec);
        error = "cannot write the program";
        return false;
    }
    std::vector<std::string> args = {"zorvek", "zorvek.ini", "atc.ttl", "hanuc.ctl", "oguma.mtl",
                                     nc,       "-X" + std::to_string(mode), "-VA"};
    return bench_run_in_child(dir, std::move(args), result.figures, result.peak_kib, error);
}

// The peak memory of a run of 1,000 lines of that kind and mode (measured once).
double base_peak_kib(int32_t kind, int32_t mode)
{
    static std::map<std::pair<int32_t, int32_t>, double> known;
    const auto key = std::make_pair(kind, mode);
    const auto it = known.find(key);
    if (it != known.end()) return it->second;
    RunResult r{};
    std::string error;
    const double peak = run_long(kind, 1000, mode, r, error) ? r.peak_kib : 0.0;
    known[key] = peak;
    return peak;
}

void BM_LongRun(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const int64_t lines = state.range(1);
    const int32_t mode = static_cast<int32_t>(state.range(2));
    const double base = base_peak_kib(kind, mode);
    RunFigures sum{};
    double peak = 0.0;
    int64_t written = lines;
    for (auto _ : state) {
        RunResult r{};
        std::string error;
        if (!run_long(kind, lines, mode, r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(r.figures.total);
        sum.startup += r.figures.startup;
        sum.simulation += r.figures.simulation;
        sum.total += r.figures.total;
        peak = std::max(peak, r.peak_kib);
        written = r.lines;
    }
    const double n = static_cast<double>(state.iterations());
    const double klines = static_cast<double>(written) / 1000.0;
    const double reports = (sum.total - sum.startup - sum.simulation) / n;
    state.counters["wall_s"] = sum.total / n;
    state.counters["startup_s"] = sum.startup / n;
    state.counters["simulation_s"] = sum.simulation / n;
    state.counters["reports_s"] = reports;
    state.counters["reports_ok"] = reports <= 2.0 * sum.simulation / n + 0.5 ? 1 : 0;
    state.counters["peak_MiB"] = peak / 1024.0;
    state.counters["ms_per_kline"] = 1000.0 * sum.total / n / klines;
    state.counters["KiB_per_kline"] = (peak - base) / klines;
    state.SetLabel(std::string(kind == PCB ? "pcb" : "raster") + " -X" + std::to_string(mode) + ", " +
                   std::to_string(written) + " lines");
}

void BM_LongPathReplay(benchmark::State& state)
{
    const int32_t kind = static_cast<int32_t>(state.range(0));
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zorvek_long_path_" + std::to_string(getpid()) + ".nc");
    const int64_t lines = kind == PCB ? write_pcb_program(path, state.range(1)) : write_raster_program(path, state.range(1));
    if (lines <= 0) {
        state.SkipWithError("cannot write the program");
        return;
    }
    def_reset_state();
    sim_reset_state();
    const std::string dir = ZORVEK_SAMPLES_DIR;
    ctl_read_controller_file_at(dir + "/hanuc.ctl");
    tool_table_path = dir + "/atc.ttl";
    ttl_read_tool_table();
    current_tool_number = 1;
    tool_select_current(1, work_pitch);
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
    sim_use_interpreter_source();
    move_pitch_length = 1.0;
    int64_t counts[2] = {0, 0};
    const PathSink counting = {counts, [](void* d, int32_t, int32_t) { ++static_cast<int64_t*>(d)[0]; },
                               [](void* d, const double*) { ++static_cast<int64_t*>(d)[1]; }, [](void*) {},
                               [](void*, int32_t) {}};
    for (auto _ : state) {
        counts[0] = counts[1] = 0;
        sim_draw_tool_path(counting);
    }
    std::filesystem::remove(path);
    sim_reset_state();
    def_reset_state();
    state.counters["strips"] = static_cast<double>(counts[0]);
    state.counters["vertices"] = static_cast<double>(counts[1]);
    state.counters["s_per_kline"] =
        benchmark::Counter(static_cast<double>(lines) / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.SetLabel(std::string(kind == PCB ? "pcb, " : "raster, ") + std::to_string(lines) + " lines");
}

}  // namespace

BENCHMARK(BM_LongRun)
    ->ArgsProduct({{PCB, RASTER}, {100000, 400000, 1000000}, {50, 5}})
    ->ArgNames({"kind", "lines", "X"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LongPathReplay)
    ->ArgsProduct({{PCB, RASTER}, {100000, 1000000}})
    ->ArgNames({"kind", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
