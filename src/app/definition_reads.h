// The one way a tool table, controller or machine file is read while the program runs, whoever
// asks: the menu's commands (after their open dialogs), a dropped file, a macro's LOAD_TTL,
// LOAD_CTL and LOAD_MTL. Each reads the file at its stored path (tool_table_path,
// controller_file_path, machine_file_path), then the files that depend on it, puts the machine and
// tool where the new definitions put the programmed point, and repaints what changed: the panel's
// cells (the rotary rows name the new machine's axes), the title, the view's machine and tool
// lists and the tool display. Without a window (an unattended run) only the reads and the state.
//
// Threads: UI thread only, never during a run. Allocates nothing of its own (the readers allocate
// the tables they read).
#pragma once

#include <cstdint>

enum DefinitionFileKind : int32_t {
  DEFINITION_TOOL_TABLE = 0,
  DEFINITION_CONTROLLER = 1,
  DEFINITION_MACHINE = 2,
};

// Reads the file of that kind and what depends on it, then repaints. Returns the file's own
// loaded flag: 1 read, -1 not found or not readable.
int32_t app_read_definition_file(int32_t kind);
// Draws the window's parts again from the state as it stands: the status cells as published, the
// panel's cells, the menus' check marks, the view, the tool display and the main window. Nothing
// without a window or in silent mode.
void app_repaint_window_parts();
