// Tool-change routes: when a block changes the tool and the machine file gives a tool-change
// position, the tool travels there in rapid steps, axis group by axis group (TOOL CHANGE ROUTE).
// The block parser starts the route and hands over its first step; the next-move producer and the
// worker call nc_next_tool_change_step for each later step.
//
// Runs on the interpreter's thread. The route itself (tool_change_steps, its length and the
// running step count and index) is kept with the machine file values. Nothing allocates.
#pragma once

// Starts the route for the block's tool (block_tool_number, or the standby tool under WAIT2), or
// clears it when the block needs none.
void nc_start_tool_change_route();
// Hands over the next step as a rapid move (block_has_motion 1 when an axis moves), or ends the
// route when every step was delivered (that call hands over no motion).
void nc_next_tool_change_step();
