// The workpiece coordinate dialog: the external work offset (EXOFS) and the 200 work coordinate
// systems (G54-G59 and P1-P194 in the default dialect, 1-200 in the others), 10 systems to a page
// on 20 pages, five values each (X, Y, Z and the two rotary axes). Every field takes a number with
// one operator ("100+2.5"), evaluated when the field is left, when the page changes and on OK. A
// row's "Set" fills it from the last measured point; the radio buttons choose the active system.
//
// OK copies the working table into the work offsets, makes the chosen system active without
// moving the machine (the program position takes up the difference of the origins), resets the
// interpreter and, when "Modify CTL-File" is on (modify_controller_file, offset_table_dialog.h)
// and a value changed, rewrites the work offset lines of the controller file once.
//
// Plain C++, no toolkit. UI thread only (the tables are the UI thread's to write while no run is
// on; the command that opens the dialog refuses during a run). Allocates the working table and
// the model's values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_model.h"
#include "run/axis_position.h"

constexpr int32_t WORK_COORDINATES_PAGE_COUNT = 20;
constexpr int32_t WORK_COORDINATES_PAGE_ROWS = 10;
// Entries of the working table: 0 the external offset, 1-200 the systems.
constexpr int32_t WORK_COORDINATES_ENTRY_COUNT = 201;
constexpr int32_t WORK_COORDINATES_AXES = 5;

enum WorkCoordinatesDialogId : int32_t {
  WORKCOORD_ID_MODIFY_CTL = 3501,      // the "Modify CTL-File" check box
  WORKCOORD_ID_ACTIVE = 3502,          // the radio buttons: row 1-10 of the shown page, 0 none
  WORKCOORD_ID_EXTERNAL_FIRST = 3510,  // + axis 0-4: the external offset row
  WORKCOORD_ID_FIELD_FIRST = 3520,     // + row 0-9 * 5 + axis 0-4: the systems of the shown page
};

// Keys held down at a "Set" click.
enum WorkCoordinatesHeldKey : int32_t {
  WORKCOORD_HELD_X = 1,
  WORKCOORD_HELD_Y = 2,
  WORKCOORD_HELD_Z = 4,
};

struct WorkCoordinatesDialog {
  DialogModel model;
  std::vector<AxisPosition> offsets;  // the working table (201 entries while open)
  int32_t active = 0;                 // the working active entry (0 none)
  int32_t page = 0;                   // the shown page, 0-19
  // The radio button texts of the shown page and the five column headings.
  std::string row_names[WORK_COORDINATES_PAGE_ROWS];
  std::string axis_headings[WORK_COORDINATES_AXES];
  // Result of the controller file rewrite of the last OK (CTL_OK or a CTL_ERR_ code), 0 when OK did
  // not rewrite it.
  int32_t rewrite_result = 0;
};

// Binds the model; dlg_open (or DialogWindow::run) then copies the work offsets and the active
// entry into the working copies and shows page 0. The dialog must stay where it was set up.
void dlg_setup_work_coordinates(WorkCoordinatesDialog& dialog);
// The tab label of a page: "1", "11", "21" ... "191".
std::string dlg_work_coordinates_tab_label(int32_t page);
// The name of a system: "G54"-"G59" and "P1"-"P194" in the default dialect, "1"-"200" otherwise.
std::string dlg_work_coordinates_entry_name(int32_t entry);
// The field id of row 0-9 and axis 0-4 of the shown page.
constexpr int32_t dlg_work_coordinates_field(int32_t row, int32_t axis) {
  return WORKCOORD_ID_FIELD_FIRST + row * WORK_COORDINATES_AXES + axis;
}
// A page change: the external row and the shown page's fields are evaluated into the working
// table, then the new page (held to 0-19) is shown with its active button. Values typed and not yet
// taken over are kept until this, leaving their field, or OK. A typed number that does not fit
// (dlg_typed_numbers_fit) is refused with its warning and the page stays: 1 when the new page is
// shown, 0 when it is not.
int32_t dlg_work_coordinates_select_page(WorkCoordinatesDialog& dialog, int32_t page);
// "Set" of row 0-9: with measured points, X held fills the row's X field with the last measured
// point's X, else Y held its Y, else Z held its Z, and with none of them held the three fields get
// X, Y and Z. Without measured points nothing happens. Returns 1 when a field was filled.
int32_t dlg_work_coordinates_set(WorkCoordinatesDialog& dialog, int32_t row, int32_t held_keys);
