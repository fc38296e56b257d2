// The front-ends of the two offset dialogs: the tool offset table (D or H codes, 50 tab pages) and
// the workpiece coordinate systems (20 tab pages). The tab control is a QTabBar above the rows; a
// page is shown when the dialog opens and when the tab changes, never again by a mere repaint, so
// that values typed on the page stay until they are taken over.
//
// Object names for tests: the tab bar "pages", the row labels "row_label_<row>" (rows from 0),
// the radio buttons "choice_<id>_<row + 1>", the "Set" buttons "set_<row>", the fields
// "field_<id>" and the check box "check_<id>" (dialog_window.h).
//
// Threads: UI thread only. Allocates the windows and their controls.
#pragma once

#include <cstdint>

#include "dialogs/offset_table_dialog.h"
#include "dialogs/work_coordinates_dialog.h"

class DialogWindow;
class QWidget;

// The windows over their models (set up with dlg_setup_tool_offset_table or
// dlg_setup_work_coordinates); the models must outlive them. Run them with DialogWindow::run.
DialogWindow* dlg_build_tool_offset_window(ToolOffsetDialog& dialog, QWidget* owner);
DialogWindow* dlg_build_work_coordinates_window(WorkCoordinatesDialog& dialog, QWidget* owner);

// Set up, build and run modally; 1 after OK, 0 after Cancel. kind: 0 D codes, 1 H codes.
int32_t dlg_run_tool_offset_window(int32_t kind, QWidget* owner);
int32_t dlg_run_work_coordinates_window(QWidget* owner);
