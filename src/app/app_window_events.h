// What the main window does on its own events besides layout: the start position at creation and
// the table-file watch on activation, position change and paint. UI thread only. Allocates nothing.
#pragma once

#include <cstdint>

// The start position while the window is created: the control point (turned from machine into
// workpiece coordinates when it was given with M) becomes the program position, the machine
// position follows, and the view's reversal offsets and rotation centre are set.
void app_set_start_position();
// The table-file watch of the window events: runs cfg_watch_table_files once the window exists
// (table_watch_state 1) and no preset file is being loaded. The RELOAD_ bits, 0 when nothing was
// read again, -3 when the window did not ask now.
int32_t app_window_table_watch();
// Installs the window-side work of a table reload (tool lists, panel brush, status bar, title,
// repaints) unless hooks are installed already.
void app_install_table_reload_hooks();
