// The tool offset table dialog: the D-code (tool radius) or H-code (tool length) offsets with their
// wear values, 20 codes to a page on 50 pages (codes 1-999; the 20th row of the last page would be
// code 1000 and stays empty and greyed). The dialog edits heap working copies of the offset and
// wear arrays; OK copies them into the controller's offset memories and, when "Modify CTL-File" is
// on and a value changed, rewrites the D or H memory lines of the controller file once.
//
// The wear column is shown only from G10 mode FANUC-C on; below it the column is empty, greyed, and
// OK leaves the stored wear values as they were.
//
// Plain C++, no toolkit. UI thread only (the offset memories are the UI thread's to write while no
// run is on; the commands that open the dialog refuse during a run). Allocates the working arrays
// and the model's values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_model.h"

constexpr int32_t TOOL_OFFSET_PAGE_COUNT = 50;
constexpr int32_t TOOL_OFFSET_PAGE_ROWS = 20;
// Entries of the working arrays: codes 1-999 (entry 0 unused).
constexpr int32_t TOOL_OFFSET_ENTRY_COUNT = 1000;
// The G10 mode from which every code carries a wear value beside its offset (FANUC-C).
constexpr int32_t TOOL_OFFSET_WEAR_G10_MODE = 3;

// "Modify CTL-File" of both offset dialogs (the tool offsets and the workpiece coordinates): 1
// rewrites the controller file on OK when a value changed. Lives for the process, starts at 1 and is
// not saved; the check box changes it at once (the change stays after Cancel).
extern int32_t modify_controller_file;

enum ToolOffsetDialogId : int32_t {
  TOOL_OFFSET_ID_MODIFY_CTL = 3401,    // the "Modify CTL-File" check box
  TOOL_OFFSET_ID_OFFSET_FIRST = 3410,  // + row 0-19: the offset field of the row
  TOOL_OFFSET_ID_WEAR_FIRST = 3430,    // + row 0-19: the wear field of the row
};

struct ToolOffsetDialog {
  int32_t kind = 0;  // 0 D codes (tool radius), 1 H codes (tool length)
  DialogModel model;
  // Working copies of the offset and wear arrays of the kind, indexed by code.
  std::vector<float> offsets;
  std::vector<float> wear;
  int32_t page = 0;  // the shown page, 0-49
  // The code labels of the shown page ("D01", "H981", ...; empty for code 1000) and whether each is
  // enabled.
  std::string row_labels[TOOL_OFFSET_PAGE_ROWS];
  int32_t row_enabled[TOOL_OFFSET_PAGE_ROWS] = {};
  // Result of the controller file rewrite of the last OK (CTL_OK or a CTL_ERR_ code), 0 when OK did
  // not rewrite it.
  int32_t rewrite_result = 0;
};

// Binds the model for the kind (0 D, otherwise H) with its title; dlg_open (or DialogWindow::run)
// then copies the stored arrays into the working arrays and shows page 0.
void dlg_setup_tool_offset_table(ToolOffsetDialog& dialog, int32_t kind);
// The tab label of a page: "01", "21", "41", "61", "81", then "101", "121" ... "981".
std::string dlg_tool_offset_tab_label(int32_t page);
// Whether the wear column is shown (G10 mode FANUC-C and above).
int32_t dlg_tool_offset_wear_shown();
// A page change: the shown page's fields are taken into the working arrays, then the new page
// (held to 0-49) is shown. Values typed and not yet taken over are kept until this or OK. A typed
// number that does not fit (dlg_typed_numbers_fit) is refused with its warning and the page stays:
// 1 when the new page is shown, 0 when it is not.
int32_t dlg_tool_offset_select_page(ToolOffsetDialog& dialog, int32_t page);
