// Interpreter reset: puts the whole interpreter into its start-of-program state before every pass
// (run, path display, data check). Called on the thread that starts the pass; no allocation.
#pragma once

// Real body comes with the interpreter reset: for now the parser, line and error state with the
// controller's modal defaults and the machine's current position.
void nc_reset_state();
