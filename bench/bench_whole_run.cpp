// Whole unattended runs of the bundled sample jobs (as scripts/run.sh runs them: the 3-axis job
// job_default.nc on oguma.mtl with mill3.ini, the 5-axis job job_5axis.nc on table_5axis.mtl with
// mill5.ini; the cut, the verification report and the saved work) at a work and move pitch of 0.25
// and 0.1 mm. Each run is a child process of its own (fresh state, its own peak memory), in a
// temporary folder. Reported per run: wall time, peak resident memory, and the wall time split into
//   startup_s         process start to the automation's first command (definitions, settings);
//   interpretation_s  the simulation less the cut: reading and interpreting the program, stepping
//                     the moves, kinematics and the machine's interference checks;
//   cut_s             the steps' main cut (work_cut_step);
//   checks_s          the checks that follow the cut in a step (needed lengths, neck, shank, holder);
//   reports_s         after the simulation: the verification report and the saved work.
// The cut uses its helper threads as in any run (the worker starts them). line_bounds 0 runs the
// cut without its line tests of a vertical tool's lowest point and of the gaps in a line's
// material (cut_line_bounds_enabled), the cut as it was before them, beside 1, the default.
// A third job is the target workload of the cutting speed: a 100 x 80 x 20 block (0..100, 0..80,
// -20..0 in work coordinates; G54 of mill3_vice.ctl puts it above the vice of oguma.mtl) pocketed 80 x 60 and 6 mm deep with an 8 mm flat end mill, zig-zag in three levels of
// 2 mm, stepover 2 mm, each pass written as 2 mm segments (3,000 moves or so, as CAM output
// comes); the program, its settings (the 3-axis job's with the block above) and a one-tool table
// are written by the benchmark into the run's folder. BM_WholeRunChecks runs that job with the
// head-against-work interference pairs off and on; on, with a head whose nose follows the tool
// into the pocket (a box over the work, triangles close to it, never touching).
// BM_WholeRunChecksDetailedHead runs it with the same head tessellated to about 100,000 triangles
// (its nose 96 sides of 58 rings, its body's faces 86 x 86 squares), as detailed head models come.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_child_run.h"
#include "workmodel/work_cut.h"

namespace {

using RunFigures = ChildRunFigures;

struct Job {
    const char* name;
    const char* settings;  // null: the pocket job's files, written into the run's folder
    const char* controller;
    const char* machine;
    const char* program;
};

const Job kJobs[] = {
    {"3axis", "unattended/mill3.ini", "unattended/mill3_vice.ctl", "oguma.mtl", "job_default.nc"},
    {"5axis", "unattended/mill5.ini", "unattended/mill3.ctl", "table_5axis.mtl", "unattended/job_5axis.nc"},
    {"pocket", nullptr, "unattended/mill3_vice.ctl", "oguma.mtl", "pocket_d8.nc"},
};

// The pocket job's NC program: tool centre within X 14..86, Y 14..66 (walls at 10..90, 10..70).
std::string pocket_program(int32_t* move_count)
{
    std::ostringstream o;
    int32_t moves = 0;
    char line[96];
    o << "%\nO0200 (POCKET 80 X 60 6 DEEP, FLAT D8, ZIG-ZAG IN THREE LEVELS)\n";
    o << "G90 G17 G40 G49 G80\nT1 M6\nG54 G0 X14. Y14. S6000 M3\nG43 H1 Z5.\n";
    moves += 2;
    for (int level = 1; level <= 3; ++level) {
        std::snprintf(line, sizeof line, "G0 X14. Y14.\nG1 Z%.3f F300.\n", -2.0 * level);
        o << line;
        moves += 2;
        for (int pass = 0; pass <= 26; ++pass) {
            const double y = 14.0 + 2.0 * pass;
            if (pass > 0) {
                std::snprintf(line, sizeof line, "G1 Y%.3f F1200.\n", y);
                o << line;
                ++moves;
            }
            const bool forward = pass % 2 == 0;
            for (int k = 1; k <= 36; ++k) {
                const double x = forward ? 14.0 + 2.0 * k : 86.0 - 2.0 * k;
                std::snprintf(line, sizeof line, "X%.3f\n", x);
                o << line;
                ++moves;
            }
        }
        o << "G0 Z5.\n";
        ++moves;
    }
    o << "G0 Z50.\nM30\n%\n";
    ++moves;
    if (move_count != nullptr) *move_count = moves;
    return o.str();
}

// Binary STL of a head with a nose: a prism of radius 3.5 from 56 mm below the spindle (4 mm above
// the tip of the 60 mm tool, inside the cylinder the D8 tool has cut) up to it, under a body
// 200 x 200 x 400. In the last level the head's box reaches 2 mm into the work. Plain: 24 sides of
// one ring, the body's faces two triangles each (84 triangles); detailed: 96 sides of 58 rings,
// the body's faces 86 x 86 squares (99,984 triangles).
void write_nosed_head(const std::filesystem::path& path, bool detailed)
{
    std::vector<float> facets;
    auto add = [&](const double a[3], const double b[3], const double c[3]) {
        for (int k = 0; k < 3; ++k) facets.push_back(0.0f);
        for (const double* p : {a, b, c})
            for (int k = 0; k < 3; ++k) facets.push_back(static_cast<float>(p[k]));
    };
    const int sides = detailed ? 96 : 24, rings = detailed ? 58 : 1, squares = detailed ? 86 : 1;
    const double r = 3.5, bottom = -56.0;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2.0 * 3.14159265358979323846 * i / sides, a1 = 2.0 * 3.14159265358979323846 * (i + 1) / sides;
        for (int j = 0; j < rings; ++j) {
            const double z0 = bottom - bottom * j / rings, z1 = bottom - bottom * (j + 1) / rings;
            const double p0[3] = {r * std::cos(a0), r * std::sin(a0), z0}, p1[3] = {r * std::cos(a1), r * std::sin(a1), z0};
            const double q0[3] = {p0[0], p0[1], z1}, q1[3] = {p1[0], p1[1], z1};
            add(p0, p1, q1);
            add(p0, q1, q0);
        }
        const double p0[3] = {r * std::cos(a0), r * std::sin(a0), bottom}, p1[3] = {r * std::cos(a1), r * std::sin(a1), bottom};
        const double centre[3] = {0.0, 0.0, bottom};
        add(centre, p1, p0);
    }
    const double lo[3] = {-100, -100, 0}, hi[3] = {100, 100, 400};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            for (int i = 0; i < squares; ++i)
                for (int j = 0; j < squares; ++j) {
                    double c[4][3];
                    for (int k = 0; k < 4; ++k) {
                        c[k][axis] = side ? hi[axis] : lo[axis];
                        c[k][u] = lo[u] + (hi[u] - lo[u]) * (i + (k & 1)) / squares;
                        c[k][v] = lo[v] + (hi[v] - lo[v]) * (j + (k >> 1)) / squares;
                    }
                    add(c[0], c[1], c[3]);
                    add(c[0], c[3], c[2]);
                }
        }
    std::ofstream out(path, std::ios::binary);
    const std::string header(80, ' ');
    out.write(header.data(), 80);
    const uint32_t count = static_cast<uint32_t>(facets.size() / 12);
    out.write(reinterpret_cast<const char*>(&count), 4);
    const uint16_t attribute = 0;
    for (uint32_t f = 0; f < count; ++f) {
        out.write(reinterpret_cast<const char*>(&facets[12 * f]), 48);
        out.write(reinterpret_cast<const char*>(&attribute), 2);
    }
}

// The 3-axis machine with the nosed head (its other models from the samples).
bool write_nosed_machine(const std::filesystem::path& dir, bool detailed, std::string& error)
{
    std::ifstream in(std::string(ZORVEK_SAMPLES_DIR) + "/oguma.mtl");
    if (!in) {
        error = "no 3-axis machine";
        return false;
    }
    std::ostringstream machine;
    std::string text;
    while (std::getline(in, text)) {
        const size_t models = text.find("= models/");
        if (text.rfind("HEAD MODEL =", 0) == 0)
            text = "HEAD MODEL = " + (dir / "nosed_head.stl").string();
        else if (models != std::string::npos)
            text = text.substr(0, models) + "= " + std::string(ZORVEK_SAMPLES_DIR) + "/" + text.substr(models + 2);
        machine << text << "\n";
    }
    std::ofstream(dir / "pocket.mtl") << machine.str();
    write_nosed_head(dir / "nosed_head.stl", detailed);
    return true;
}

// Writes the pocket job's program, settings and tool table into dir; checks -1: the job as it is,
// 0: on the machine with the nosed head, 1: that and the interference pairs of the heads against
// the work (HEAD-WORK, HEAD1-WORK, HEAD2-WORK) set to YES; detailed: the head of 99,984 triangles.
bool write_pocket_job(const std::filesystem::path& dir, int32_t checks, bool detailed, std::string& error)
{
    std::ifstream in(std::string(ZORVEK_SAMPLES_DIR) + "/unattended/mill3.ini");
    if (!in) {
        error = "no 3-axis settings";
        return false;
    }
    std::ostringstream settings;
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("INITIAL SIZE=", 0) == 0) text = "INITIAL SIZE=(-50,-30,-220,50,50,-200)";
        const size_t pair_end = text.find(" CHECK=NO");
        if (checks > 0 && pair_end != std::string::npos && text.rfind("HEAD", 0) == 0 &&
            text.substr(0, pair_end).ends_with("-WORK"))
            text = text.substr(0, pair_end) + " CHECK=YES";
        settings << text << "\n";
    }
    std::ofstream(dir / "pocket.ini") << settings.str();
    if (checks >= 0 && !write_nosed_machine(dir, detailed, error)) return false;
    std::ofstream(dir / "pocket.ttl") << "# The pocket job's end mill.\nI1\n\n"
                                         "MAGAZINE 1 = FLAT 8, 20 \"End mill D8\"\n LENGTH 60 PEN 1\n";
    std::ofstream(dir / "pocket_d8.nc") << pocket_program(nullptr);
    return true;
}

// Runs one job in a child process; false when it could not be run or failed.
bool run_job(const Job& job, double pitch, int32_t line_bounds, int32_t checks, bool detailed, RunFigures& figures,
             double& peak_mib, std::string& error)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorvek_whole_run_" + std::to_string(getpid()) + "_" + job.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string nc = std::filesystem::path(job.program).filename().string();
    std::string settings = samples + "/" + (job.settings != nullptr ? job.settings : "");
    std::string table = samples + "/unattended/mill3.ttl";
    if (job.settings != nullptr) {
        std::filesystem::copy_file(samples + "/" + job.program, dir / nc);
    } else {
        if (!write_pocket_job(dir, checks, detailed, error)) return false;
        settings = (dir / "pocket.ini").string();
        table = (dir / "pocket.ttl").string();
    }
    char pitches[64];
    std::snprintf(pitches, sizeof pitches, "-P(%g,%g)", pitch, pitch);
    std::vector<std::string> args = {"zorvek",
                                     settings,
                                     table,
                                     samples + "/" + job.controller,
                                     checks >= 0 ? (dir / "pocket.mtl").string() : samples + "/" + job.machine,
                                     nc,
                                     "-X50",
                                     "-VA",
                                     pitches,
                                     "-O" + nc.substr(0, nc.find('.')) + ".dme"};
    double peak_kib = 0.0;
    const bool ok = bench_run_in_child(
        dir, std::move(args), figures, peak_kib, error,
        [&] {
            cut_timing_enabled = 1;
            cut_line_bounds_enabled = line_bounds;
        },
        [](RunFigures& f) {
            f.cut = cut_main_seconds;
            f.checks = cut_check_seconds;
        });
    peak_mib = peak_kib / 1024.0;
    return ok;
}

void whole_run(benchmark::State& state, const Job& job, double pitch, int32_t line_bounds, int32_t checks,
               bool detailed = false)
{
    RunFigures sum{};
    double peak = 0.0;
    for (auto _ : state) {
        RunFigures f{};
        double peak_mib = 0.0;
        std::string error;
        if (!run_job(job, pitch, line_bounds, checks, detailed, f, peak_mib, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(f.total);
        sum.startup += f.startup;
        sum.simulation += f.simulation;
        sum.total += f.total;
        sum.cut += f.cut;
        sum.checks += f.checks;
        if (peak_mib > peak) peak = peak_mib;
    }
    const double n = static_cast<double>(state.iterations());
    const double cut_and_checks = sum.cut + sum.checks;
    state.counters["wall_s"] = sum.total / n;
    state.counters["startup_s"] = sum.startup / n;
    state.counters["interpretation_s"] = (sum.simulation > cut_and_checks ? sum.simulation - cut_and_checks : 0.0) / n;
    state.counters["cut_s"] = sum.cut / n;
    state.counters["checks_s"] = sum.checks / n;
    state.counters["reports_s"] = (sum.total - sum.startup - sum.simulation) / n;
    state.counters["peak_MiB"] = peak;
    std::string label = job.name;
    if (job.settings == nullptr) {
        int32_t moves = 0;
        pocket_program(&moves);
        label += " (" + std::to_string(moves) + " moves)";
    }
    state.SetLabel(label);
}

void BM_WholeRun(benchmark::State& state)
{
    whole_run(state, kJobs[state.range(0)], state.range(1) / 1000.0, static_cast<int32_t>(state.range(2)), -1);
}

// The pocket job with its interference checks off and on (the heads' against a work of about a
// million lines at pitch 0.1).
void BM_WholeRunChecks(benchmark::State& state)
{
    whole_run(state, kJobs[2], state.range(0) / 1000.0, 1, state.range(1) != 0 ? 1 : 0);
}

// The same with the head of about 100,000 triangles.
void BM_WholeRunChecksDetailedHead(benchmark::State& state)
{
    whole_run(state, kJobs[2], state.range(0) / 1000.0, 1, state.range(1) != 0 ? 1 : 0, true);
}

}  // namespace

BENCHMARK(BM_WholeRun)
    ->ArgsProduct({{0, 1, 2}, {250, 100}, {0, 1}})
    ->ArgNames({"job", "pitch_um", "line_bounds"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WholeRunChecks)
    ->ArgsProduct({{250, 100}, {0, 1}})
    ->ArgNames({"pitch_um", "checks"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WholeRunChecksDetailedHead)
    ->ArgsProduct({{100}, {0, 1}})
    ->ArgNames({"pitch_um", "checks"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
