// Tool-change routes: when a block changes the tool and the machine file gives a tool-change
// position, the tool travels there in rapid steps, axis group by axis group (TOOL CHANGE ROUTE).
// The block parser starts the route and hands over its first step; the next-move producer and the
// worker call nc_next_tool_change_step for each later step.
//
// A block that returns to a reference point (G28, G30, G29) or moves in machine coordinates (G53,
// M91/M92, SUPA) and changes the tool makes its own moves first, as controllers do (G91 G28 Z0.
// M6 T5 retracts, then changes): the parser starts no route in it and marks the block
// (tool_change_waits_for_block); the producer holds the block's tool words back once the block is
// executed (nc_hold_tool_change, so that the worker changes nothing during the block's moves) and
// gives them back after the last of those moves (nc_release_held_tool_change), starting the route
// there. This holds with compensation off; a block read by the compensation look-ahead changes the
// tool as it reads.
//
// Runs on the interpreter's thread. The route itself (tool_change_steps, its length and the
// running step count and index) is kept with the machine file values. Nothing allocates.
#pragma once

#include <cstdint>

// Starts the route for the block's tool (block_tool_number, or the standby tool under WAIT2), or
// clears it when the block needs none.
void nc_start_tool_change_route();
// Hands over the next step as a rapid move (block_has_motion 1 when an axis moves), or ends the
// route when every step was delivered (that call hands over no motion).
void nc_next_tool_change_step();

// 1 when the block being read makes its own moves before a tool change it asks for: a reference
// return (G28, G30, G29) or a machine-coordinate move, read with compensation off.
int32_t nc_block_moves_before_change();
// A tool word (T, M6, TOOL CALL) of the block: 1 when the change waits for the block's own moves
// (the block is then marked), 0 when it goes on at once.
int32_t nc_tool_change_waits_for_block();
// A reference return or machine-coordinate code read after the block's tool words: a route they
// started in this block is taken back (the positions and the length compensation as they were
// before it) and the block is marked, so that the change waits for the block's moves.
void nc_withdraw_tool_change_route();

// The block asked for a tool change that waits for its own moves (cleared at each block's start).
extern int32_t tool_change_waits_for_block;
// 1 while the tool words of such a block are held back (block_tool_number -1 meanwhile).
extern int32_t tool_change_held;
// After a marked block executed: holds its tool words back.
void nc_hold_tool_change();
// After the block's last own move: gives the tool words back, starts the route and hands over its
// first step (without a route, or when none is needed, the call hands over no motion and the
// worker changes the tool at it).
void nc_release_held_tool_change();
// The reset: nothing held, no block marked.
void nc_clear_held_tool_change();
