// The QDialog front-end of the discoloration region dialog (template 217): per band its check box,
// the upper and lower Z fields and their "from measured data" buttons (named "measure_<id>"), over
// its model (discoloration_dialog.h).
//
// Threads: UI thread only. Allocates the window (deleted when it ends).
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

class DialogWindow;
class QWidget;

// The window over the model (not yet opened). The caller owns the window.
DialogWindow* dlg_build_discoloration_window(DialogModel& model, QWidget* owner);
// Modal run: 1 after OK, 0 after Cancel.
int32_t dlg_run_discoloration_window(QWidget* owner);
