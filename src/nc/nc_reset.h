// The folder's one reset: the interpreter's modal and move state, the offset-routine counters, the
// current program file and line, and the loaded program with its sub-program index (freed) back to
// their start-up state. For tests and a fresh start; never during a run.
#pragma once

void nc_reset_state();
