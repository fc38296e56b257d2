// The pen colour removal dialog (template 219): which of the pens 1 to 15 the remove-pen-colours
// command strips from the work's dexel ends. Each pen has a check box and a swatch in its colour;
// clicking either toggles the pen; "Check All" sets all fifteen to its own new state. The flags are
// the dialog's own result: they are cleared at every opening and follow every click (Cancel leaves
// them as they were chosen); OK with all fifteen chosen sets pen_strip_code to 16 (all pens).
//
// Plain C++, no toolkit. UI thread only. Allocates the model's values.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

constexpr int32_t PEN_REMOVAL_PENS = 15;
// Pens to strip: entry k - 1 for pen k, 1 = strip it.
extern int32_t pen_removal_flags[PEN_REMOVAL_PENS];
// The pen to strip in silent mode, 16 = all pens; 16 also after OK with all fifteen chosen.
extern int32_t pen_strip_code;

constexpr int32_t PEN_REMOVAL_ID_CHECK_ALL = 1024;
// The check box and swatch ids of pen k (1-15).
int32_t dlg_pen_check_id(int32_t pen);
int32_t dlg_pen_swatch_id(int32_t pen);

// Clears the flags, "Check All" and pen_strip_code, and binds the model.
void dlg_setup_pen_removal(DialogModel& model);
// A click on a pen's check box or swatch, or on "Check All" (other ids do nothing).
void dlg_pen_removal_click(DialogModel& model, int32_t control_id);
