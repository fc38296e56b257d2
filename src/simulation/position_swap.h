// The positions that the view's I and J keys show in place of the current ones: the position kept
// at the run's start or end (saved_position_state) and the first interference position
// (interference_position_snapshot). A swap trades the current program, machine, work-offset, tool
// tip and tool axis values with the record's, so that a second press restores them. The worker
// uses the current positions, so a swap is allowed only with no run or while the run is held, and
// every swap is undone before a held run resumes. A position kept where a run stopped carries the
// block line shown there: with no run on, the I key trades the shown block line with it as well, so
// that the view, the panel's positions and the block line always tell of the same place.
//
// Threads: UI thread only, with no run or while the worker waits at its hold. Allocates nothing.
// Reset by sim_reset_state.
#pragma once

#include <cstdint>

#include "run/run_state.h"

// Position kept by the shell at the run's start and end; the I key swaps to it.
extern InterferencePositionSnapshot saved_position_state;

// Copies the current positions and tool into saved_position_state. with_block_line 1: the block
// line shown now (ui_block_line, run_control.h) goes with them, and an I key with no run on shows it
// again with the positions; 2: the block line of a run's start (the program's name, no block) goes
// with them; 0: the record has no block line of its own.
enum : int32_t { KEEP_NO_BLOCK_LINE = 0, KEEP_SHOWN_BLOCK_LINE = 1, KEEP_START_BLOCK_LINE = 2 };
void sim_keep_current_position(int32_t with_block_line);
// The shown positions become the current ones for good (a run starts from them): a swap in effect
// is no longer put back.
void sim_keep_swapped_positions();

// Which record a view key swaps with.
enum PositionSwapKind : int32_t { POSITION_SWAP_SAVED = 1, POSITION_SWAP_INTERFERENCE = 2 };

enum PositionSwapResult : int32_t {
  POSITION_SWAP_OK = 1,
  POSITION_SWAP_RUNNING = -1,   // a run is on and not held: the worker uses the positions
  POSITION_SWAP_BAD_KIND = -2,
};

// 1 when the positions may be swapped now: no run, or the run is held.
int32_t sim_position_swap_allowed();
// Swaps the current positions with the record of kind and recomputes the rotary cosines and sines
// from the machine angles; during a held run the worker's snapshot is published anew so that the
// view and the panel show them. Refused (nothing changes) while a run is on and not held.
int32_t sim_swap_positions(int32_t kind);
// Puts back the positions and both records as they were before the first swap since the last
// put-back; nothing when no swap is in effect. Called before a held run resumes.
void sim_swap_back_positions();
// 1 while a swap is in effect (the current positions may not be the run's).
int32_t sim_positions_swapped();

void sim_reset_position_swap();
