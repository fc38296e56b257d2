// The main window's definition-file, display and settings commands: reading the tool table,
// controller and machine files (32781-32783, with their open dialogs or, with preset_file_pending,
// the stored path of a dropped file or a macro), the tool display and the NC-comment tool plug-in
// switches, the mesh mode cycle, optimised drawing, sounds, path points, coordinate axes,
// perspective, the TCP modes, the real-cut switches, the stop modes, the home page, and the
// settings dialogs (colours, checks, offsets, workpiece coordinates, view settings, movie,
// discoloration) run through app_dialog_runner.
//
// Threads: UI thread only. Commands that change what the worker reads are refused while a run is
// on. Allocates nothing of its own (the readers allocate the tables they read).
#pragma once

#include <cstdint>
#include <string>

// The project's home page (command 32821): empty when none is configured, and the menu item is
// then greyed. Set at build time by ZORVEK_HOME_PAGE.
extern std::string app_home_page;
// Which offset table the offset dialog (template 234) shows: 0 D codes (32841), 1 H codes (32842).
extern int32_t app_offset_dialog_mode;

// 1 for the commands below.
int32_t app_is_settings_command(int32_t id);
// Runs one of them; returns 0.
int32_t app_settings_command(int32_t id);
