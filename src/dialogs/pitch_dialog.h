// The pitch dialog ("Setting of Pitch"): the pitch a new work gets, the automatic work pitch (a
// pitch derived from a total cell budget, not below a minimum pitch) and the moving pitch, fixed or
// as a rate of the work pitch. The two "Auto Setting" check boxes act on the settings at once and
// stay in force after Cancel; the fields are stored on OK only, and only when the work pitch is
// above 0, the moving pitch and the rate are 0 or more and the cell budget is above 0.
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

enum PitchDialogId : int32_t {
  PITCH_ID_WORK = 1001,       // "Work Pitch(&D) :", initial_work_pitch
  PITCH_ID_MOVE = 1002,       // "Moving Pitch(&T) :", move_pitch_length
  PITCH_ID_WORK_AUTO = 1003,  // "Auto Setting(&W)", work_pitch_auto
  PITCH_ID_MAX_CELLS = 1004,  // "( Maximum(&N) :", auto_pitch_cell_budget
  PITCH_ID_MINIMUM = 1005,    // "Minimum Pitch(&E) :", minimum_work_pitch
  PITCH_ID_MOVE_AUTO = 1006,  // "Auto Setting(&M)", move_pitch_auto
  PITCH_ID_RATE = 1007,       // "( Rate per Work Pitch(&R) :", move_pitch_auto_ratio
  PITCH_ID_WORK_TENTATIVE = 1008,  // label after the automatic work pitch group ("(仮)" or empty)
  PITCH_ID_MOVE_TENTATIVE = 1009,  // label after the moving pitch ("(仮)" or empty)
};

struct PitchDialog {
  DialogModel model;
  int32_t cell_budget = 0;  // working copy of the cell budget (an unsigned setting)
  // The two tentative labels: 1 while they show "(仮)" (Japanese interface only).
  int32_t work_tentative = 0;
  int32_t move_tentative = 0;
};

// Binds the model to the pitch settings; open it with dlg_open (or DialogWindow::run).
void dlg_setup_pitch_dialog(PitchDialog& dialog);
