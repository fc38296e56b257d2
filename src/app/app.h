// Application shell: the process-wide values and file functions that the rest of the system reads.
// The windowed application (main window, menus, panel) is added on top of these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Nonzero for the English user interface; picks the English half of every message pair.
extern int32_t ui_english;
// Operating-system code found at start-up (1 only for the oldest 16-bit hosts; 0 here).
extern int32_t os_family_code;
// Nonzero while a work (stock) is defined.
extern int32_t work_defined;
// The square of the work pitch; set together with the pitch.
extern double work_pitch_squared;

// Opens a file (paths with '\' or '/', case-insensitive fallback) and returns the stream, or
// nullptr when it cannot be opened. Shows no message: callers report failures in their own words.
FILE* app_open_file(const std::string& path, const char* mode);

// Writes the drive and folder of a path (ending in a separator) into out.
void app_get_drive_and_directory(const std::string& path, std::string& out);

// Restores the shell values above to their start-up state.
void app_reset();
#include "app/machinefile_panel.h"

#include "app/settings_shell.h"
#include "app/tooltable_dialogs.h"
