// The main window's keyboard and mouse outside the panel cells: run keys (escape aborts, G
// resumes, Tab changes the run mode, the arrows change the skip counts), F5-F7 and F8/F9 posting
// their commands, the characters it does not handle handed to the view's key entry, Ctrl switching
// the drag modes, the wheel, the right button, the menu selection, and the posted-command helper
// that the keys, the panel and the drops share. UI thread only; allocates nothing but the queued
// calls of posted commands.
#pragma once

#include <cstdint>

// Posts a command to the main window: it is dispatched from the event loop after the caller has
// returned (a queued call), never inside the caller. While a script's key is delivered
// (app_deliver_script_key) the command is kept and dispatched when the key has been handled.
void app_post_command(int32_t id);
// Delivers one key of a script (a macro's KEY or UNDO) through deliver, then dispatches at once,
// in their order, the commands the key posted: the script's next command comes after them, as it
// would after a user's key whose command had run. Nested deliveries keep their own commands.
void app_deliver_script_key(void (*deliver)(void* context), void* context);

// One key press of the main window. key is the Qt key code, shift/ctrl the modifiers held.
// Returns 1 when the window used the key.
int32_t app_main_key_down(int32_t key, int32_t shift_down, int32_t ctrl_down);
// One key release of the main window (only Ctrl does anything).
void app_main_key_up(int32_t key);
// The key of the settings' ESCAPE KEY (27 Esc, 3 break, 19 pause) as a Qt key code.
int32_t app_escape_qt_key();

// The wheel over the main window: zoom steps of the view and its settle timer.
void app_main_wheel(int32_t delta);
// The right button over the main window: switches the pick kind 1 <-> 2 with its cursor.
void app_main_right_button();
// A menu of the main window was entered: the view's spin stops and the class cursor returns.
void app_main_menu_select();
