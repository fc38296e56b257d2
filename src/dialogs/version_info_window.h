// The QDialog front-end of the version and environment dialog (template 103): the texts of its
// model (version_info_dialog.h) in labels named "text_<id>", refreshed by a one-second timer while
// the window is open, and a single "&OK". The operating system is named from the toolkit's system
// information; the window count is that of other_windows.h: the window manager's client list less
// the dialog on X11, else this program's other visible top-level windows.
//
// Threads: UI thread only. Allocates the window and its timer (deleted when it ends).
#pragma once

#include <cstdint>

#include "dialogs/version_info_dialog.h"

class DialogWindow;
class QWidget;

// The operating system's name as the dialog shows it (after "OS: ").
std::string dlg_system_name_text();
// The window over the model, with its timer set up but not started. The caller owns the window.
DialogWindow* dlg_build_version_info_window(VersionInfoDialog& dialog, QWidget* owner);
// Modal run: 1 after OK, 2 after the close box or Escape. The timer runs while the window is open.
int32_t dlg_run_version_info_window(QWidget* owner);
