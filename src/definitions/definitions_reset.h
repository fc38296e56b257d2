// The folder's one reset: every process-wide value of the definition files (settings, colour
// sets, view settings, display flags, tool area, tool table, controller, machine records, machine
// file and part models) back to its start-up state. For tests and a fresh start; UI thread only,
// never during a run. Frees the tables and meshes the readers allocated.
#pragma once

void def_reset_state();
