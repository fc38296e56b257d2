// What the dialogs need of the main window, which they cannot include: the application sets these
// hooks at start-up (before it creates any dialog); a null hook gives the fallback named beside it.
// The view's key entry (view/view_keys.h), the message sink (plat_show_message) and the process-wide
// settings are reached directly.
//
// Threads: UI thread only. Allocates nothing. Reset by dlg_reset_services.
#pragma once

#include <cstdint>
#include <string>

struct DialogServices {
  // The command bar's caption slot (0 the title, 1-21 the buttons) in UTF-8, already in the user's
  // language. Null hook or null text: the button shows its key.
  const char* (*command_bar_caption)(int32_t slot);
  // Gives the keyboard focus to the 3-D view. Null: nothing happens.
  void (*focus_view)();
  // The tool display's needs of the main window.
  // Plays the tool-change sound while sounds are on (synchronous when 1). Null: silent.
  void (*play_tool_change_sound)(int32_t synchronous);
  // Repaints the 3-D view at once. Null: nothing.
  void (*repaint_view)();
  // A drag of the 3-D view or its wheel zoom is under way. Null: only the drag counts.
  int32_t (*view_busy)();
  // The open-file dialog for tool tables; updates tool_table_folder and tool_table_path and returns 1
  // on OK. Null: 0.
  int32_t (*choose_tool_table)();
  // The tool display was closed: the menu check marks follow. Null: nothing.
  void (*tool_display_closed)();
  // Moves the docked windows to their places. Null: nothing.
  void (*place_docked_windows)();
  // Screen y the enlarged tool display's bottom edge rests on (above the status bar). Null: it keeps
  // its top.
  int32_t (*tool_display_docked_bottom)();
  // The 25 tool parameter labels of the caption file. Null: the defaults.
  const std::string* tool_parameter_labels;
};
extern DialogServices dialog_services;

// Clears every hook.
void dlg_reset_services();
