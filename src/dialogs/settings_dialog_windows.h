// The QDialog front-ends of the colour settings dialog and the two check dialogs: each lays out
// the controls of its model (colour_settings_dialog.h, check_settings_dialogs.h) and runs it
// modally. The colour buttons and swatches open the toolkit's colour chooser with the process's
// 16 custom colours.
//
// Threads: UI thread only. Allocates the windows (deleted when they end).
#pragma once

#include <cstdint>

#include "dialogs/check_settings_dialogs.h"
#include "dialogs/colour_settings_dialog.h"

class DialogWindow;
class QWidget;

// Builders: the window over the model (not yet opened). The caller owns the window. The colour
// window's buttons are named "colour_button_<n>" and its swatches "colour_swatch_<n>" (n the
// button index); a removed button has neither.
DialogWindow* dlg_build_colour_settings_window(ColourSettingsDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_machine_check_window(MachineCheckDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_cutting_check_window(CuttingCheckDialog& dialog, QWidget* owner);

// Modal runs: 1 after OK, 0 after Cancel.
int32_t dlg_run_colour_settings_window(QWidget* owner);
int32_t dlg_run_machine_check_window(QWidget* owner);
int32_t dlg_run_cutting_check_window(QWidget* owner);

// The chooser that the colour buttons use: null gives the toolkit's colour dialog with the
// process's custom colours. Tests install their own.
extern int32_t (*dlg_colour_chooser)(QWidget* owner, int32_t* colour);
