// The move record values that only the next-move producer writes: what a call handed over besides
// the block parser's move values (move_start, move_end, motion_kind, block_feed, the arc record).
//
// Plain process-wide values, written by whichever thread runs the interpreter and read by that
// thread after nc_next_move returns. Nothing allocates.
#pragma once

#include <cstdint>

#include "run/run_state.h"  // cycle_rapid_in_hole, with the cutting step

extern int32_t block_skipped;            // 1: nothing happened in this call, skip it
extern int32_t lookahead_move;           // 1: a queued point while cutter compensation is on
extern int32_t machine_coordinate_move;  // 1 second leg of a reference return pending, 2 target in machine coordinates
extern int32_t program_started;          // 1 once the program start line was seen

// Start values of the above.
void nc_reset_move_record();
