// Next-move producer: nc_next_move turns the NC program into a stream of single moves. Each call
// first drains the queues of earlier calls (tool-change route, rapid sub-steps, the look-ahead's
// deferred moves, the pending points of cycles and compensation, the second leg of a reference-
// point return) and only then fetches and executes the next line, expanding a canned cycle or
// splitting a rapid move where the block asks for it. The move handed over is in the move record
// (modal_state.h, move_record.h, the arc record); a pass ends when program_state reaches 2 or
// nc_error_code is above 0.
//
// Not re-entrant: called on the worker during a run, or on the UI thread for the path preview and
// the data check, never on two threads at once. A call allocates nothing, except when a canned
// cycle needs a larger pending-point queue (once per size, at most NC_POINT_QUEUE_MAX entries).
#pragma once

#include <cstdint>

void nc_next_move();

// Arc values of an arc from move_start to move_end about centre (three values) in the plane of
// plane_axis_first / plane_axis_second, for motion kind 2 or 3: radii, unit vectors, sweep
// (0 < sweep <= 2 pi) and length. Returns 0 and leaves the arc record at 0 when the centre
// equals the start or the end (no radius), else 1.
int32_t nc_queued_arc_values(int32_t kind, const double* centre);
