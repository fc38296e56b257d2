// The main window's small commands: the version, window-resize, tool-parameter, pitch,
// control-point and start-up-state dialogs (104, 122, 128, 138, 154, 208), the command bar switch
// (213) and the help page (801); and the seam through which a command runs its modal dialog. UI
// thread only; allocates nothing.
#pragma once

#include <cstdint>

// Runs the modal dialog of a template number and answers 1 for OK, 0 for Cancel.
using AppDialogRunner = int32_t (*)(int32_t template_id);
extern AppDialogRunner app_dialog_runner;
// The runner in place while the dialogs are not there: says so and answers Cancel.
int32_t app_dialog_not_available(int32_t template_id);

// Commands 104, 122, 128, 138, 154, 208, 213 and 801. 0 when handled, -1 for any other id.
int32_t app_small_command(int32_t id);
