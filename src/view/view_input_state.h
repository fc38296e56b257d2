// Mouse and key state of the view window: the mouse mode, the drag marks, the Ctrl mark that the
// angle keys and the zoom drag read, and the mark of a key that the command bar sends. (The changed
// mark that the key tail repaints for, view_changed, is the navigation's: mouse_navigation.h.) Written by the view window's event handlers and the view
// keys, read by them and by the main window's keys.
//
// Threads: UI thread only. Allocates nothing. Reset by view_reset_state.
#pragma once

#include <cstdint>

// Mouse mode of the view (11 rotate at start; set by commands 248-261, Ctrl and the buttons).
extern int32_t mouse_mode;
// 1 while a rotate, zoom or pan drag holds the left button.
extern int32_t view_drag_active;
// Set by a left press in mouse mode 14, cleared by the release.
extern int32_t view_region_drag;
// Set by a Ctrl press in the view; cleared by the angle keys and the main window's Ctrl release.
extern int32_t view_ctrl_key_down;
// 1 while the command bar's key is being handled (the keys then do not centre at the cursor).
extern int32_t key_from_command_bar;

// Restores the values above to their start-up state (part of view_reset_state).
void view_reset_input_state();
