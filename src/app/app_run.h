// The main window's run commands and timers: commands 32774-32776 start a run through the run
// control of the core, timer 101 polls the worker and applies the published status display
// (status bar texts, progress bars, title), timer 5 blinks a hold, and the run keys (G resume,
// the escape key of the settings, Tab, Left/Right, the stop key) act on the run. UI thread only;
// the timers are Qt objects owned by the main window.
#pragma once


#include <QKeyEvent>
#include <cstdint>

// Installs the run control's window hooks and the message pump (main window creation).
void app_install_run_hooks();
// Removes them and stops the timers (main window destruction).
void app_remove_run_hooks();
// Commands 32774 / 32775 / 32776 (also F5). Returns 0.
int32_t app_run_command(int32_t id);
// Command 32773, report output (lparam 1: the report is not opened with the shell). Returns 0.
int32_t app_report_command(intptr_t lparam);
// A key of the main window or the view during a run; true when the run used it.
bool app_run_key(QKeyEvent* event);
// Applies the published status display to the widgets when it changed.
void app_apply_status_display();
// The poll of timer 101 (also called by tests).
void app_run_timer_tick();
