// The window's side of the long-edit guard: the menu items are greyed while a long work edit runs
// and restored when it ends. UI thread only.
#pragma once

#include <cstdint>

// Points the guard's change hook at the window (menus greyed and restored).
void app_install_long_edit_hook();
void app_remove_long_edit_hook();
// Greys (active 1) or restores (active 0) every menu item; the items greyed here are remembered so
// that only they are enabled again.
void app_long_edit_changed(int32_t active);
