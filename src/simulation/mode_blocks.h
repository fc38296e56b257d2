// Blocks without motion and mode changes, between the tool change and the move preparation: the
// position preset (G92), the coordinate cancels (G69, G255, OSP G126), the re-derivation of the
// positions after a work-offset setting, the tool centre point switches and the polar and
// cylindrical interpolation switches, each leaving the interpreter's positions consistent. Shared
// by the worker and the tool-path replay (the interpreter's thread: the worker during a run, the UI
// thread otherwise). Allocates nothing.
#pragma once

#include <cstdint>

#include "simulation/move_source.h"

enum BlockModeOutcome : int32_t {
    BLOCK_MODE_NEXT = 0,   // the block is handled: go on with the next block
    BLOCK_MODE_MOVE = 1,   // the block goes on to the move preparation
};

// Handles the block of move (fetched and past its tool change). for_path: the path replay's
// variant (G92 gives a path point, a 354 block re-derives only with a length offset copy, no
// panel publishing). Finishes the block position (and the group-tool shift) on the way.
int32_t sim_handle_block_modes(SimMove& move, int32_t for_path);

// The positions re-derived from the machine axes (after a work-offset setting).
void sim_rederive_from_machine();
