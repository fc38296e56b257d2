// Gives the keyboard focus back to the window a modal dialog was opened over once the dialog has
// closed, also where a window manager takes it away as it removes the dialog's frame: twm hands
// the focus to nobody then, so after OK with Enter no key reached the main window until the user
// clicked it. The focus is not taken from another program or another window of this program the
// user went to meanwhile. UI thread only; allocates its event filter once.
#pragma once

// Installs the watch on the application. Installing twice installs one watch.
void app_install_dialog_focus_return();

// How long after a modal dialog closed the window manager is given to take its frame away before
// the focus is given back, in milliseconds.
constexpr int DIALOG_FOCUS_SETTLE_MS = 200;
