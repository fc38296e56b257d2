// The UI side of unattended runs: the handlers of the commands the automation thread and macro
// scripts send (load or define the work, select the NC program, report, cut, save), the two hosts
// that carry them out on the UI thread (the window's event loop, or the batch loop without a
// display), and the summary of an unattended run. UI thread, except the host hooks, which the
// automation thread calls and which block until the UI thread has done the work. Allocates the
// command hand-over and the summary strings.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>
#include <string>
#include <vector>

// Exit code of an unattended run whose load, selection or save failed (automation_failure).
constexpr int APP_EXIT_AUTOMATION_FAILED = 3;
// Exit code of a command line that could not be read.
constexpr int APP_EXIT_BAD_COMMAND_LINE = 4;

// Measures of the last unattended run, for the summary and the verification report.
struct UnattendedMeasures {
  double machining_seconds = 0.0;  // the data check's time of the programs run
  double stock_volume = 0.0;       // mm^3 of the work before the first cut
  // mm^3: the change of the work over the last run as the verification report gives it
  // (negative when material was removed)
  double removed_volume = 0.0;
  int32_t runs = 0;
  double startup_seconds = 0.0;     // process start to the automation's first command
  double simulation_seconds = 0.0;  // while runs were on
  double total_seconds = 0.0;
  std::vector<std::string> files_written;  // reports and saved work, in order
};
extern UnattendedMeasures unattended_measures;

// 1 while the automation's command is carried out on the UI thread (menu picks of these commands
// by the user need the file dialogs, which come with the window's file commands).
extern int32_t automation_driving;
// Carries out one automation command on the UI thread: 1 done, 0 not carried out (refused or not
// available), negative on failure (automation_failure says why).
int32_t app_automation_command(int32_t id, intptr_t param);
// 1 for the ids app_automation_command takes.
int32_t app_is_automation_command(int32_t id);
// Records a file the unattended run wrote (the summary lists it).
void app_note_written_file(const std::string& path);
// Material volume of the current work (mm^3) from its Z lines.
double app_work_material_volume();
// Takes the removed volume of the summary when the automation has ended (after its runs).
void app_take_removed_volume();
// Installs the window's host (commands through the window's event loop).
void app_install_window_automation_host();
// The window's event loop has ended: a host call it did not serve is given up (it returns 0, as
// for a command not carried out or no run), so the automation thread ends without it.
void app_end_window_calls();
// Runs the requested automation without a display: starts the automation thread and carries out
// its commands on this thread until it has ended. Returns the process exit code.
int app_run_unattended();
// The short terminal summary of the unattended run.
void app_print_unattended_summary(std::FILE* out);
// At the end of an unattended run: the works saved at the program's process ends are listed as
// written; a report file that a run could not write whole, an automation log that could not be
// written, or a process save that failed, fails the run (automation_failure says which).
void app_note_file_write_failures();
