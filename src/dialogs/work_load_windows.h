// The QDialog front-ends of the dialogs a work load asks (work_load_dialogs.h): the read settings
// of an STL file and its coordinate-only form for DMF and DME files, the reverse on load and the
// rotation on load. Each lays out the controls of its model and runs it modally.
//
// Threads: UI thread only. Allocates the windows (deleted when they end).
#pragma once

#include <cstdint>

#include "dialogs/work_load_dialogs.h"

class DialogWindow;
class QWidget;

// Builders: the window over the model (not yet opened). The caller owns the window.
DialogWindow* dlg_build_work_read_settings_window(WorkReadSettingsDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_load_reverse_window(LoadReverseDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_load_rotation_window(LoadRotationDialog& dialog, QWidget* owner);

// Modal runs: 1 after OK, 0 after Cancel.
int32_t dlg_run_work_read_settings_window(int32_t form, QWidget* owner);
int32_t dlg_run_load_reverse_window(QWidget* owner);
int32_t dlg_run_load_rotation_window(QWidget* owner);
