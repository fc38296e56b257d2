// The QDialog front-ends of the stock definition dialogs, the pitch dialog and the control point
// dialog: each lays out the controls of its model (work_definition_dialogs.h, pitch_dialog.h,
// control_point_dialog.h) and runs it modally. The definition dialogs' "Detail" and "Control Point"
// buttons open the other two with the definition dialog as owner.
//
// Threads: UI thread only. Allocates the windows (deleted when they end).
#pragma once

#include <cstdint>

#include "dialogs/control_point_dialog.h"
#include "dialogs/pitch_dialog.h"
#include "dialogs/work_definition_dialogs.h"

class DialogWindow;
class QWidget;

// Builders: the window over the model (not yet opened). The caller owns the window.
DialogWindow* dlg_build_pitch_window(PitchDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_control_point_window(ControlPointDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_work_definition_window(WorkDefinitionDialog& dialog, QWidget* owner);

// Modal runs: 1 after OK, 0 after Cancel.
int32_t dlg_run_pitch_window(QWidget* owner);
// machine_coordinates: the information panel shows machine coordinates.
int32_t dlg_run_control_point_window(QWidget* owner, int32_t machine_coordinates);
int32_t dlg_run_work_definition_window(int32_t kind, QWidget* owner);

// Where the "Control Point" button of a definition dialog takes the coordinate mode of the control
// point dialog from (the information panel's mode). Null: workpiece coordinates.
extern int32_t (*dlg_control_point_machine_mode)();
// Called after "Detail" whatever the pitch dialog returned (the panel's Pitch cell). May be null.
extern void (*dlg_pitch_changed)();
