// What a run met without stopping for it, besides the interpreter's alarms: the interference entries
// it went past (a check set to STOP holds nobody in a batch run) and the program's tools that the
// table does not hold. The unattended summary lists them below its Result line, the batch log one
// time-stamped line each. UI thread, after the run's worker has ended.
#pragma once

#include <string>
#include <vector>

// "T150 is not defined in the tool table ...", one line per tool the program's check or run
// selected that the table does not hold or does not define (ui_english picks the language).
std::vector<std::string> sim_tool_warning_lines();
// The interference entries and the tool warnings in the open batch log (nothing when none is open
// or the run is not a batch run).
void sim_log_run_notes();
