// The settings dialogs by template number: their window titles in both languages, whether they stay
// on top of the other windows, and whether they are modeless. A dialog takes its row when it opens
// (dlg_take_table_row); the few titles a dialog changes itself (the H-code page of the offset
// table, the DMF read settings) are noted in the rows.
//
// Plain C++, no toolkit. Constant data; any thread. Allocates nothing.
#pragma once

#include "dialogs/dialog_model.h"

#include <cstdint>

struct DialogModel;

struct DialogTableRow {
  int32_t template_id;
  const char* title_en;  // null: the window has no title of its own
  const char* title_ja;
  int32_t topmost;       // 1: the window stays on top
  int32_t modeless;      // 1: a modeless tool window; 0: a modal dialog
};

// The row of a template, or null when the table has none.
const DialogTableRow* dlg_table_row(int32_t template_id);
// The model takes the row's titles and topmost flag; 0 when the table has no such row (nothing
// changed), 1 otherwise.
int32_t dlg_take_table_row(DialogModel& model, int32_t template_id);
