// Cutter radius compensation look-ahead: the calls the next-move producer makes while compensation
// is on or being started and cancelled, and the flags it keeps.
//
// Called on the interpreter's thread. Nothing allocates.
#pragma once

#include <cstdint>

extern int32_t comp_skip_expansion;  // the look-ahead already holds a cycle's points: skip its expansion

// Block read while compensation is on (comp_state 1).
void nc_comp_lookahead_block();
// Cancelling block (comp_state 2).
void nc_comp_cancel_block();
// Start-up after the block that switched compensation on.
void nc_comp_start();
// Moves the look-ahead's block snapshots on by one.
void nc_comp_shift_snapshots();
// Start values of the look-ahead.
void nc_reset_compensation();
