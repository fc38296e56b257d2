// What a run met without stopping for it, besides the interpreter's alarms: the interference entries
// it went past (a check set to STOP holds nobody in a batch run) and the program's tools that the
// table does not hold. The unattended summary lists them below its Result line, the batch log one
// time-stamped line each; a run in the window writes the same lines, with the interpreter's alarms
// and the codes it did not read, to the log and its status bar says where. UI thread, after the
// run's worker has ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "T150 is not defined in the tool table ...", one line per tool the program's check or run
// selected that the table does not hold or does not define (ui_english picks the language).
std::vector<std::string> sim_tool_warning_lines();
// "Fitted stock: top taken at the program's Z0, ..." when the fit guessed the stock's top, and
// "Fitted stock: the feed moves at Z... taken as moves in the air ..." when it set feed moves above
// the top aside (see work_fit_top_guess), else nothing.
std::vector<std::string> sim_stock_note_lines();
// "TOOL BASE POINT not set: ARBOR-TOP taken for the HEAD machine, ..." when the settings left TOOL
// BASE POINT empty and the machine's ROTARY TYPE HEAD chose ARBOR-TOP: programmed points are then the
// holder's top, and a program written for the tool tip cuts a tool length too deep. Else nothing.
std::vector<std::string> sim_base_point_note_lines();
// "Rapid check by the grid's lines: ..." for each reason a rapid step of the run inside the work
// was judged by the grid's lines rather than against the exact material (a work whose stock is not
// known, a turning part, a tool whose shape is not followed), else nothing.
std::vector<std::string> sim_rapid_check_note_lines();
// The interference entries and the tool warnings in the open batch log (nothing when none is open
// or the run is not a batch run).
void sim_log_run_notes();
// The notes of the run: the interpreter's alarms and codes not read, the interference entries gone
// past, the tool warnings, the fitted stock's guessed top, the base point the machine chose, the rapid check's stand-ins (each
// "and n more" counted in full).
int32_t sim_run_note_count();
// A run in the window (its run hooks installed) that is not a batch run and has notes: the log
// (zorvek.log) takes the time-stamped line of the program and one line per note, as a batch run
// writes them, then an empty line. Returns the second line of the status bar's Result ("\n2 notes
// listed in /path/zorvek.log"; it says so when the log cannot be written), or "" with no notes,
// without a window or in a batch run.
std::string sim_log_window_run_notes();
