// The folder's one reset, run before every pass over a program (run, path display, data check) and
// for tests: every value of the interpreter back to its start-of-program state, with the modal
// defaults of the controller definition and the start position at the machine's current program
// position. The loaded program text with its sub-program index, the program path and its stream
// are kept (the pass loads and opens them before the reset). Reads no file; the first call
// allocates the pending-point queue, later calls allocate nothing.
#pragma once

void nc_reset_state();

// The same reset at the end of a stopped run, before the machine goes back to the run's start:
// what the run found stays for its end and for what is shown after it (the error code with its
// line, character and column, the interpreter's alarms, the codes not read, the G and M codes met,
// the inch notes), and the alarm log and the interference file stay open for the run's end to
// close and hand over.
void nc_reset_state_keeping_run_record();
// The reset keeping only the notes of what was read (the G and M codes met, the interpreter's
// alarms, the codes not read, the inch notes), for the report and the summary: the data check's end.
void nc_reset_state_keeping_notes();
