// The QDialog front-end of the movie settings dialog (template 284): the four timing boxes, the
// movie file name with "Auto Name", and "Keep Dialog", over its model (movie_settings_dialog.h).
// The file name is a label named "text_1410".
//
// Threads: UI thread only. Allocates the window (deleted when it ends).
#pragma once

#include <cstdint>

#include "dialogs/movie_settings_dialog.h"

class DialogWindow;
class QWidget;

// The window over the model (not yet opened). The caller owns the window.
DialogWindow* dlg_build_movie_settings_window(MovieSettingsDialog& dialog, QWidget* owner);
// Modal run: 1 after OK, 0 after Cancel.
int32_t dlg_run_movie_settings_window(QWidget* owner);
