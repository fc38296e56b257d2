// Reload of changed table files: the tool table, the default holder file, the controller and the
// machine definition are read again when their last-write time differs from the time their reader
// recorded (the controller's own offset rewrite records its new time, so it is not a change).
//
// UI thread only (the main window calls the watch when it is activated, painted or moved; tests
// call it directly). The window-side work of a reload goes through the hooks below. Allocates
// only the strings of the readers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// 1 while a check runs: a message box or repaint inside it cannot start a second one. (Whether the
// main window has finished its creation is its own watch state.)
extern int32_t table_watch_running;
// The folder that was current at start-up; the watch compares nothing from another folder.
extern std::string table_watch_startup_folder;
// Set by the tool-path display while it drives the interpreter.
extern std::atomic<int32_t> path_display_running;
// 1 while a check found a changed file but waited for a run, a data check or the path display.
extern int32_t table_reload_deferred;

// Window-side work of a reload; empty hooks do nothing. The main window installs its own.
struct TableReloadHooks {
    void (*tool_table_reloaded)();   // tool lists, position, head part lists, title, repaints
    void (*controller_reloaded)();   // view timer, panel brush, status bar, repaint
    void (*machine_reloaded)();      // view timer, profile, panel, title, repaints
    void (*play_sound)(const char* file);
};
extern TableReloadHooks table_reload_hooks;

enum {
    RELOAD_TOOL_TABLE = 1,
    RELOAD_HOLDER = 2,
    RELOAD_CONTROLLER = 4,
    RELOAD_MACHINE = 8,
};

// Compares the watched files with their recorded times and reads the changed ones again. Returns
// the RELOAD_ bits of the files read again (0 when none); -1 when a run, a data check or the path
// display is in progress (nothing is compared; the next call after it ends reloads), -2 when the
// working folder is not the start-up folder or a check is already running.
int32_t cfg_watch_table_files();
// Start values of the above (part of def_reset_state).
void cfg_reset_table_reload();
