// The view keys: the one entry that every key press of the view, the main window and the command
// bar goes through. A key changes the view (angles, zoom, rotation centre, perspective, display
// modes), edits the work (backup and undo), steers a run (skip counts, run mode, resume, abort),
// swaps in the kept positions, or hands a command to the main window. What needs the window (the
// repaint, cursors, menus, the clipboard, posted commands) goes through view_key_hooks, which the
// application installs; a null hook does nothing, so the same entry runs headless in tests.
//
// Key codes are the toolkit's key numbers: letters and digits as their upper-case character codes
// (keypad digits as digits), the named keys below. Shift and Ctrl come as separate flags.
//
// Threads: UI thread only. Allocates nothing.
#pragma once

#include <cstdint>

// Named keys (the toolkit's numbers for them).
enum ViewKeyCode : int32_t {
  VIEW_KEY_ESCAPE = 0x01000000,
  VIEW_KEY_TAB = 0x01000001,
  VIEW_KEY_BACKTAB = 0x01000002,  // Shift+Tab
  VIEW_KEY_DELETE = 0x01000007,
  VIEW_KEY_PAUSE = 0x01000008,
  VIEW_KEY_LEFT = 0x01000012,
  VIEW_KEY_RIGHT = 0x01000014,
  VIEW_KEY_CONTROL = 0x01000021,
  VIEW_KEY_F1 = 0x01000030,
  VIEW_KEY_F2 = 0x01000031,
  VIEW_KEY_F3 = 0x01000032,
  VIEW_KEY_F4 = 0x01000033,
  VIEW_KEY_F5 = 0x01000034,
  VIEW_KEY_F6 = 0x01000035,
  VIEW_KEY_F7 = 0x01000036,
  VIEW_KEY_CANCEL = 0x01020001,   // Break
  VIEW_KEY_AT = '@',
  VIEW_KEY_CIRCUMFLEX = '^',
  VIEW_KEY_BRACKET_LEFT = '[',
  VIEW_KEY_BRACKET_RIGHT = ']',
};

// Commands the keys post to the main window.
enum ViewKeyCommand : int32_t {
  VIEW_KEY_CMD_F5 = 32776,
  VIEW_KEY_CMD_F6 = 32777,
  VIEW_KEY_CMD_F7 = 32778,
  VIEW_KEY_CMD_E = 32813,
  VIEW_KEY_CMD_H = 32872,
};

// Window services of the keys. Every hook may be null.
struct ViewKeyHooks {
  void (*post_command)(int32_t id);       // queued to the main window's command dispatch
  void (*repaint_now)();                  // draws the view before returning
  void (*set_busy_cursor)();
  void (*restore_mode_cursor)();
  void (*set_mode_cursor_of)(int32_t mode);  // the view's cursor for a mouse mode
  void (*take_focus)();                   // the view takes the keyboard focus
  void (*show_status)();                  // the status bar and title follow the status record
  void (*update_menu_checks)();
  void (*refresh_positions)();            // the panel's axis rows, all of them
  void (*refresh_work_extent)();          // the panel's work minimum and maximum rows
  void (*stop_spin)();                    // ends the spin after a flick
  void (*arm_zoom_box)();                 // hides the floating windows, zoom-box cursor
  int32_t (*main_window_in_front)();      // 1 when the main window is the active window
  int32_t (*copy_view_to_clipboard)();    // Ctrl+C
  int32_t (*open_view_image)();           // Ctrl+P
  void (*start_second_instance)(const char* program, const char* parameters, const char* folder);
  void (*centre_at_cursor)(int32_t pan);  // centres the view at the mouse cursor
  const char* (*base_shape_path)();       // the base shape's STL file ("" when none is chosen)
  int32_t (*load_base_shape)(const char* path);  // 1 loaded, negative failed
  // Set by the view window; without one (no window, or a test) the key says the service is not
  // available.
  int32_t (*launch_editor)(const char* program, const char* file);  // 1 when the editor started
  void (*remove_separated_piece)();
};
extern ViewKeyHooks view_key_hooks;

// Handles one key press: key is the key code above, shift_down and ctrl_down 1 while Shift or
// Ctrl is held.
void view_key_down(int32_t key, int32_t shift_down, int32_t ctrl_down);

// The display-mode cycle of the A, Q and ^ keys (1, 0, 2, 1; a 2 becomes 1 when alpha is exactly
// 0 or 1), and of the T key (a 2 becomes 0 with alpha 0 and 1 with alpha 1).
int32_t view_next_display_mode(int32_t mode, float alpha);
int32_t view_next_tool_display_mode(int32_t mode, float alpha);

// Keys handled since the last reset that ran the key tail (for the record and tests).
extern int32_t view_key_tail_count;

// Clears the hooks and the count (part of view_reset_state).
void view_reset_keys();
