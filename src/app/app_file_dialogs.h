// The common file dialogs: open by file kind, save by file kind, and the NC program dialog that
// also offers the file types of the NC reader plug-ins. Each remembers its chosen filter for the
// life of the process and hands the folder of the chosen file back to the caller, which keeps it
// as the next initial folder. The dialogs themselves are non-native QFileDialogs behind an
// injectable chooser, so that tests can answer them; the check box "Workpiece Coordinate" is
// added to the dialog where a kind needs it. UI thread only; allocates the request strings.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_files.h"
#include "app/panel/panel_widget.h"

class QFileDialog;
class QWidget;

// Open dialog kinds (there is no kind 3) and the save kind.
enum OpenFileKind : int32_t {
  OPEN_KIND_TOOL_TABLE = 0,
  OPEN_KIND_CONTROLLER = 1,
  OPEN_KIND_WORK = 2,
  OPEN_KIND_MACHINE = 4,
  OPEN_KIND_BASE_SHAPE = 5,
  OPEN_KIND_VICE = 6,
  OPEN_KIND_COUNT = 7,
};
enum SaveFileKind : int32_t { SAVE_KIND_WORK = 1, SAVE_KIND_COUNT = 2 };

// What one dialog shows and, after OK, what was chosen.
struct FileDialogRequest {
  int32_t save = 0;          // 1: a save dialog (asks before overwriting)
  std::string title;
  FileFilterList filters;
  int32_t filter_index = 1;  // entry shown first, from 1 (0 or out of range: the first)
  std::string folder;        // initial folder
  std::string file_name;     // initial text of the file name box
  std::string ok_text;       // text of the OK button ("" keeps the dialog's own)
  std::string check_text;    // the check box below the list ("" none)
  int32_t checked = 0;       // its state on entry and after OK
  // Answers after OK.
  std::string path;           // full path of the chosen file
  int32_t chosen_index = 0;   // the chosen filter entry, from 1
};

// Shows the dialog; 1 when a file was chosen (answers filled), 0 when cancelled.
using FileChooser = int32_t (*)(QWidget* owner, FileDialogRequest& request);
// Installs a chooser (nullptr: the QFileDialog one); returns the previous one.
FileChooser app_set_file_chooser(FileChooser chooser);
// The non-native QFileDialog of a request, not yet shown (the caller owns it): its filters with the
// request's entry selected, the file name, the OK text and the check box "check_1430". The default
// chooser runs it and reads the answers back.
QFileDialog* app_make_file_dialog(QWidget* owner, const FileDialogRequest& request);
// The filter entry (from 1) chosen in a dialog that app_make_file_dialog made; 0 for none.
int32_t app_file_dialog_filter_index(const QFileDialog* dialog);

// Remembered filter indexes (from 1; the NC dialog's 0 is its first entry) and the choices handed
// to the callers.
extern int32_t open_filter_indexes[OPEN_KIND_COUNT];
extern int32_t save_filter_indexes[SAVE_KIND_COUNT];
extern int32_t nc_filter_index;
extern int32_t work_open_filter;     // filter index chosen in the last work open dialog
extern int32_t work_save_filter;   // 1 DME, 2 STL text, 3 STL binary little-endian, 4 big-endian, 5- saver plug-ins
// 1 while the base shape is being chosen (the OK button then reads "&OK").
extern int32_t base_shape_selecting;

// The filter lists, in the language of ui_english.
FileFilterList app_open_dialog_filters(int32_t kind);
FileFilterList app_save_dialog_filters(int32_t kind);
// The save format of a work save dialog's filter entry behind the four built-in ones: 5 + the
// slot of the saver plug-in it names (the list leaves out empty slots), or 0 for none.
int32_t app_saver_format_of_filter(int32_t filter);
// The NC dialog's list: the user entry for current_path (none while it is empty), the base list,
// then the loaded reader plug-ins.
FileFilterList app_nc_dialog_filters(const std::string& current_path);

// The dialogs. On OK: 1, path = the full path of the chosen file, folder = its folder, and the
// remembered values updated; on cancel 0 and nothing changed. An unknown kind gives -1.
int32_t app_open_file_dialog(QWidget* owner, int32_t kind, std::string& folder, std::string& path);
int32_t app_save_file_dialog(QWidget* owner, int32_t kind, std::string& folder, std::string& path);
int32_t app_open_nc_dialog(QWidget* owner, std::string& folder, std::string& path);

// Restores the remembered values and the chooser to their start-up state.
void app_reset_file_dialogs();
