// The main window's difference painting command (32893): the work coloured by its difference to
// the base shape, which is loaded first from the remembered base-shape path when none is loaded.
// Interactively the difference dialog comes first; with the command line's or a macro's difference
// request (work_difference_requested) it is skipped. UI thread only; allocates the base shape and
// the cached difference reference (both kept).
#pragma once

#include <cstdint>

// Runs the command. Returns 1 when painted, 0 when the dialog was cancelled, negative on failure
// (no work, no base shape, the base shape could not be loaded, painting refused); under automation
// the failure is noted for the automation (macro_note_failure).
int32_t app_difference_command();
