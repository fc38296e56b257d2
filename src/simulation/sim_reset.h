// The folder's one reset: run state, current position, command-line flags, plug-in export slots,
// editor link, NC progress counters, movie state, the warning file (closed), plug-in slots and
// finished background threads back to their start-up state. For tests and a fresh start; never
// during a run.
#pragma once

void sim_reset_state();
