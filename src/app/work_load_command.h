// Command 32784: the current work replaced by the contents of a work file — a DME dexel dump, a DMF
// height map, their compressed forms (DMEZ, DMFZ, a compressed image inside ".DMF"), an STL mesh.
// The file comes from the open dialog, a drop (taken as it stands) or the automation (command line
// and macro, looked up in the work folder, then in the program folder after a question). Between
// reading the file and building the work the command asks the dialogs the file needs (rotation and
// reverse on load when asked for, the read settings), then rebuilds what the view and the run
// need: pitch, current tool, stock corners, control point, "matrix.txt" after a DME file.
// A file claimed by a work-loader plug-in is recognised but not read (no loader call is defined):
// a message says so, the work stays as it was and the load's closing steps still run.
// Batch and silent runs never show a box: missing files and the program-folder question are
// written to the automation log instead. UI thread only; allocates the new work.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t APP_CMD_LOAD_WORK = 32784;

// Where the path of a load comes from.
enum WorkLoadSource : int32_t {
  WORK_LOAD_FROM_DIALOG = 0,     // the open dialog on the work folder
  WORK_LOAD_PRESET = 1,          // loaded_work_path as it stands (a dropped file)
  WORK_LOAD_AUTOMATED = 2,       // the command line or a macro: looked up, one-shot import override
};

// Results of app_load_work.
enum WorkLoadResult : int32_t {
  WORK_LOAD_DONE = 1,         // the work was replaced
  WORK_LOAD_CANCELLED = 0,    // a dialog was cancelled; nothing changed
  WORK_LOAD_NOT_FOUND = -1,   // no such file, or the program-folder copy was declined
  WORK_LOAD_REFUSED = -2,     // refused before the work was touched (message shown or logged)
  WORK_LOAD_FAILED = -3,      // the read failed (message shown): the current work and the title are kept
  WORK_LOAD_NOT_READ = -4,    // a work-loader plug-in's file: not read (message shown), the load closed
};

// Runs the load. path: the file for WORK_LOAD_PRESET and WORK_LOAD_AUTOMATED (ignored for the
// dialog). Returns a WorkLoadResult.
int32_t app_load_work(int32_t source, const std::string& path);
// The menu command: the dialog, or with preset_file_pending the path in loaded_work_path. Returns 0,
// or 1 when the file was not found or the program-folder question was declined.
int32_t app_load_work_command();
// Kind of a work file by its path (work_file_kind values): ".DMF" / ".DMFZ" 1, a work-loader
// plug-in's suffix 6-8, ".DME" / ".DMEZ" 101, anything else 2 (STL).
int32_t app_work_load_kind(const std::string& path);
