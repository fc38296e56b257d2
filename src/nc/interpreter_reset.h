// Interpreter reset: puts the whole interpreter into its start-of-program state before every pass
// (run, path display, data check): modal defaults from the controller definition, the start
// position from the machine's current position, empty queues and call levels, compensation off.
//
// Called on the thread that starts the pass, never while another thread runs the interpreter.
// The first call allocates the pending-point queue (kept until exit); later calls allocate nothing.
#pragma once

void nc_reset_state();
