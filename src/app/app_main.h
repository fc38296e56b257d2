// Program entry of the windowed application: start-up in its fixed order, the main window, the
// event loop and shut-down in its fixed order; and the unattended check that runs when there is no
// display. UI (main) thread only. Allocates the two measurement buffers for the process's life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The measured points and their marks (view/measurement.h); start-up allocates them.
#include "view/measurement.h"

// Process exit code when the main window cannot be created (display missing or refused).
constexpr int APP_EXIT_NO_WINDOW = 2;
// Time the shut-down gives the background threads to end after the abort request.
extern int32_t app_thread_join_bound_ms;

// The work file loaded last and the base shape's file (empty: none).
extern std::string loaded_work_path;
extern std::string base_shape_path;

// Called once the event loop runs, with the main window shown (nullptr: nothing).
using AppLoopHook = void (*)();
extern AppLoopHook app_loop_started_hook;

// Numbers are read and written with a full stop whatever the user's locale: the toolkit takes
// the locale of the environment when its application starts (LC_NUMERIC=de_DE.UTF-8 would make
// the definition files' and programs' "1.5" read as 1, and the reports write "1,5"); this sets the
// numeric part back to "C", and the character classes to "C.UTF-8" (plain upper and lower case:
// LC_ALL=tr_TR.UTF-8 would leave "i" and "I" unchanged by toupper and tolower). app_main calls it;
// so does any other owner of the QApplication.
void app_keep_c_numbers();
// The whole windowed program: returns the process exit code (0, -1 after a run aborted in a batch
// mode, APP_EXIT_NO_WINDOW with a message on standard error when the window cannot be created).
// Uses the running QApplication when one exists, else makes its own.
int app_main(int argc, char** argv);
// Start-up steps before the window (language, system, plug-ins, command line, settings and
// definition files, resources, buffers, automation thread).
void app_startup(int argc, char** argv);
// Shut-down steps after the loop: stops and joins the background threads within the bound, then
// frees the tables (kept when a thread did not end in time, with a message on standard error).
// Returns 1, or -1 when a thread was still running.
int32_t app_shutdown();

// 1 when a display is there for the windowed program (a Qt platform is named, or an X or Wayland
// display is set); 0 sends the program to the unattended check.
int32_t app_display_available();
// The check of the definition files and the cutting kernel (no widgets); returns 0 or 1.
int app_run_batch_check(const std::string& settings_path);
// The program without a display: the command line read, then the unattended run it asks for, or
// the check above when it asks for none. The process exit code (0, -1 after an abort in batch,
// APP_EXIT_AUTOMATION_FAILED, APP_EXIT_BAD_COMMAND_LINE).
int app_run_batch_job(int argc, char** argv);
// Takes the command line's pitches, control point and processor into the settings they override
// (after the settings file has been read).
void app_apply_command_line_values();
