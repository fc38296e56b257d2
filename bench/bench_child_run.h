#pragma once

// Runs an unattended job in a child process of its own, started in the job's folder, and reads
// back its figures and the child's peak memory: every run starts from a fresh process, as a run
// from the command line does, and the benchmark's own process keeps no state of it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_automation.h"
#include "app/app_main.h"

struct ChildRunFigures {
    int32_t exit_code;
    int32_t runs;
    double startup, simulation, total;
    // What the caller's own hook measured in the child (the cut's and the checks' seconds).
    double cut, checks;
};

// Runs `args` (argv[0] first) with app_run_batch_job in `dir`, without a display, and removes the
// folder afterwards. `before` runs in the child before the job (switches of the run), `after` in the
// child after it, adding what else it measured. False, with `error` said, when the child did not
// report or the job failed; `peak_kib` is the child's peak resident memory in kilobytes.
inline bool bench_run_in_child(const std::filesystem::path& dir, std::vector<std::string> args,
                               ChildRunFigures& figures, double& peak_kib, std::string& error,
                               const std::function<void()>& before = {},
                               const std::function<void(ChildRunFigures&)>& after = {})
{
    std::error_code ec;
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
        if (before) before();
        ChildRunFigures f{};
        f.exit_code = app_run_batch_job(static_cast<int>(args.size()), argv.data());
        f.runs = unattended_measures.runs;
        f.startup = unattended_measures.startup_seconds;
        f.simulation = unattended_measures.simulation_seconds;
        f.total = unattended_measures.total_seconds;
        if (after) after(f);
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 3);
    }
    close(fds[1]);
    ChildRunFigures f{};
    const ssize_t got = read(fds[0], &f, sizeof f);
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    std::filesystem::remove_all(dir, ec);
    if (got != static_cast<ssize_t>(sizeof f) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the run did not report";
        return false;
    }
    if (f.exit_code != 0 || f.runs < 1) {
        error = "the run failed with exit code " + std::to_string(f.exit_code);
        return false;
    }
    figures = f;
    peak_kib = static_cast<double>(usage.ru_maxrss);  // kilobytes on Linux
    return true;
}
