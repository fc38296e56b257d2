// The dialog runner of the windowed program (app_dialog_runner, app_small_commands.h): every modal
// dialog the commands ask for runs in its window over the main window; a template it has no
// window for says it is not available. main() installs it; the tests keep their own runners. UI
// thread only.
#pragma once

#include <cstdint>

// 1 after OK, 0 after Cancel (the version dialog, which has no Cancel: 2 when it is closed).
int32_t app_run_dialog_window(int32_t template_id);
