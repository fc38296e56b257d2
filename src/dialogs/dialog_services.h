// What the dialogs need of the main window, which they cannot include: the application sets these
// hooks at start-up (before it creates any dialog); a null hook gives the fallback named beside it.
// The view's key entry (view/view_keys.h), the message sink (plat_show_message) and the process-wide
// settings are reached directly.
//
// Threads: UI thread only. Allocates nothing. Reset by dlg_reset_services.
#pragma once

#include <cstdint>

struct DialogServices {
  // The command bar's caption slot (0 the title, 1-21 the buttons) in UTF-8, already in the user's
  // language. Null hook or null text: the button shows its key.
  const char* (*command_bar_caption)(int32_t slot);
  // Gives the keyboard focus to the 3-D view. Null: nothing happens.
  void (*focus_view)();
};
extern DialogServices dialog_services;

// Clears every hook.
void dlg_reset_services();
