// The simulation worker: sim_run_worker runs one NC program against the current work on its own
// thread. It takes the moves from sim_move_source, performs tool changes, drops blocks without
// effect, prepares each move and hands it to the stepping; it holds at a block on a pause request
// or a block stop, and ends on the program end, an NC error, an alarm the check policy stops on,
// an overtravel or an abort (run_end_reason, run_end_error). It makes no GUI call: what the UI
// shows is published in the worker snapshot at each redraw hand-over and hold. Allocates nothing
// beyond what the source and the cut allocate.
#pragma once

#include <cstdint>

#include "simulation/move_source.h"

// Thread body (sim_start_thread with THREAD_WORKER). Returns when the run has ended.
void sim_run_worker();

// The tool handling of a block whose T word names a tool (the worker's step 3).
void sim_handle_tool_change(const SimMove& move);
// The per-process save at a process boundary: advances process_index and saves the finished
// process when it removed material. 1, or SIM_ERR_PROCESS_FULL when the tables are full (the run
// then ends with that error).
int32_t sim_process_boundary();
// The move preparation of the worker (HEIDENHAIN plane targets, deltas and weights, the G68.2 / G254
// positioning, the G53.1 / G53.6 machine targets, skip rules, end values by the shortest route,
// axis locks, rapid-cut switch); it may change the move's end and machine target:
// 1 when the move is to be stepped, 0 when it is dropped, -1 when it turns a locked rotary axis
// (nc_error_code 8 for the first, 9 for the second; the run ends).
int32_t sim_prepare_move(SimMove& move);
// The same for the tool-path replay: no axis-lock errors and no rapid-cut switch (1 or 0).
int32_t sim_prepare_path_move(SimMove& move);
// The change of rotary axis (0 first, 1 second) from one value to another: the shorter way when
// the axis takes the shortest route, else the plain difference.
double sim_rotary_change(int32_t axis, double from, double to);
// Puts a rotary value of a shortest-route axis into its configured range (when one is set).
void sim_wrap_rotary(int32_t axis, double* angle);
