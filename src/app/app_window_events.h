// What the main window sets up at its creation besides layout: the start position and the
// window-side work of a table-file reload. UI thread only. Allocates nothing.
#pragma once

#include <cstdint>

// The start position while the window is created: the control point (turned from machine into
// workpiece coordinates when it was given with M) becomes the program position, the machine
// position follows, and the view's reversal offsets and rotation centre are set.
void app_set_start_position();
// Installs the window-side work of a table reload (tool lists, panel brush, status bar, title,
// repaints) unless hooks are installed already.
void app_install_table_reload_hooks();
