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
// The cut uses its helper threads as in any run (the worker starts them).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_automation.h"
#include "app/app_main.h"
#include "workmodel/workmodel.h"

namespace {

struct RunFigures {
    int32_t exit_code;
    int32_t runs;
    double startup, simulation, total, cut, checks;
};

struct Job {
    const char* name;
    const char* settings;
    const char* machine;
    const char* program;
};

const Job kJobs[] = {
    {"3axis", "unattended/mill3.ini", "oguma.mtl", "job_default.nc"},
    {"5axis", "unattended/mill5.ini", "table_5axis.mtl", "unattended/job_5axis.nc"},
};

// Runs one job in a child process; false when it could not be run or failed.
bool run_job(const Job& job, double pitch, RunFigures& figures, double& peak_mib, std::string& error)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorvek_whole_run_" + std::to_string(getpid()) + "_" + job.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string program = samples + "/" + job.program;
    const std::string nc = std::filesystem::path(program).filename().string();
    std::filesystem::copy_file(program, dir / nc);
    char pitches[64];
    std::snprintf(pitches, sizeof pitches, "-P(%g,%g)", pitch, pitch);
    std::vector<std::string> args = {"zorvek",
                                     samples + "/" + job.settings,
                                     samples + "/unattended/mill3.ttl",
                                     samples + "/unattended/mill3.ctl",
                                     samples + "/" + job.machine,
                                     nc,
                                     "-X50",
                                     "-VA",
                                     pitches,
                                     "-O" + nc.substr(0, nc.find('.')) + ".dme"};
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        error = "no child process";
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        if (chdir(dir.c_str()) != 0) _exit(2);
        std::freopen("/dev/null", "w", stdout);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        cut_timing_enabled = 1;
        RunFigures f{};
        f.exit_code = app_run_batch_job(static_cast<int>(args.size()), argv.data());
        f.runs = unattended_measures.runs;
        f.startup = unattended_measures.startup_seconds;
        f.simulation = unattended_measures.simulation_seconds;
        f.total = unattended_measures.total_seconds;
        f.cut = cut_main_seconds;
        f.checks = cut_check_seconds;
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 3);
    }
    close(fds[1]);
    RunFigures f{};
    const ssize_t got = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    std::filesystem::remove_all(dir);
    if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the run did not report";
        return false;
    }
    if (f.exit_code != 0 || f.runs < 1) {
        error = "the run failed with exit code " + std::to_string(f.exit_code);
        return false;
    }
    figures = f;
    peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return true;
}

void BM_WholeRun(benchmark::State& state)
{
    const Job& job = kJobs[state.range(0)];
    const double pitch = state.range(1) / 1000.0;
    RunFigures sum{};
    double peak = 0.0;
    for (auto _ : state) {
        RunFigures f{};
        double peak_mib = 0.0;
        std::string error;
        if (!run_job(job, pitch, f, peak_mib, error)) {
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
    state.SetLabel(job.name);
}

}  // namespace

BENCHMARK(BM_WholeRun)
    ->ArgsProduct({{0, 1}, {250, 100}})
    ->ArgNames({"job", "pitch_um"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
