// The view keys: the one entry that every key of the view, the main window and the command bar
// goes through. UI thread only; allocates nothing.
#pragma once

#include <cstdint>

// Handles one key press (virtual key code) in the view; ctrl_down 1 with Ctrl held.
void view_key_down(int32_t key, int32_t ctrl_down);
