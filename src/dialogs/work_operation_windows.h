// The QDialog front-ends of the work command dialogs: delete/ignore (281), difference painting
// (271), move (224), offset (201), rotate (280), the XYZ cut (216) and the pen colour removal (219).
// Each lays out the controls of its model (work_operation_dialogs.h, xyz_cut_dialog.h,
// pen_removal_dialog.h) and runs it modally.
//
// Threads: UI thread only. Allocates the windows (deleted when they end).
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"
#include "dialogs/xyz_cut_dialog.h"

class DialogWindow;
class QWidget;

// Builders: the window over the model (not yet opened). The caller owns the window.
DialogWindow* dlg_build_work_operation_window(DialogModel& model, int32_t kind, QWidget* owner);
DialogWindow* dlg_build_xyz_cut_window(XyzCutDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_pen_removal_window(DialogModel& model, QWidget* owner);

// Modal runs: 1 after OK, 0 after Cancel.
int32_t dlg_run_work_operation_window(int32_t kind, QWidget* owner);
int32_t dlg_run_xyz_cut_window(QWidget* owner);
int32_t dlg_run_pen_removal_window(QWidget* owner);
