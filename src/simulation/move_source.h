// Where the worker's moves come from: one SimMove record per move, filled from the NC
// interpreter's move state after each nc_next_move (the default source), or by a scripted source
// that a test or a benchmark installs. The worker thread calls the source during a run; a source is
// installed only while no run is on. Allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"
#include "run/move_state.h"

struct SimMove {
    int32_t kind;              // 0 rapid, 1 linear, 2 clockwise arc, 3 counter-clockwise arc, 132 NURBS
    int32_t has_motion;        // an axis moves in this move
    int32_t skipped;           // nothing to simulate (start line, refused line, ...)
    int32_t block_command;     // last G code of the block (decimal variants G x 10 + digit)
    int32_t m_code;            // last M code (-1 none)
    int32_t tool_number;       // block_tool_number: the T word of the block (-1 none)
    int32_t requested_tool;    // the standby tool requested by the block (negative none)
    int32_t line_number;       // NC line of the move (negative for look-ahead moves)
    int32_t cycle_sub_move;    // a move of an expanded canned cycle
    int32_t cycle_active;      // a canned cycle is modal
    int32_t machine_move;      // 2: the end is given in machine coordinates (machine_target)
    AxisPosition machine_target;
    double feed;               // mm/min
    AxisPosition start;        // program coordinates of the tool tip
    AxisPosition end;
    // Arc of kinds 2 and 3: centre, unit vector from the centre to the start, radii, sweep (radians,
    // positive) and length, in the plane of plane_first / plane_second.
    double arc_centre[3];
    double arc_start_unit[3];
    double arc_radius;
    double arc_end_radius;
    double arc_sweep;
    double arc_length;
    int32_t plane_first, plane_second, plane_normal;
    double spindle_start, spindle_end;
    // Coordinate rotation state of the block (0 off, 1 being defined, 2 active, 3 being
    // cancelled). While it is 2 an arc runs on the rotated circle: centre arc_centre, from
    // arc_start_unit towards arc_side (normal x start unit, the counter-clockwise way), rising by
    // arc_rise along arc_normal; all set once the block position is finished.
    int32_t arc_3d_mode;
    double arc_side[3];
    double arc_normal[3];
    double arc_rise;
};

struct SimMoveSource {
    // Start of a run: resets the interpreter and opens the program. 1, or a negative SimRunError.
    int32_t (*open)();
    // End of a run (every exit).
    void (*close)();
    // The next move into the record: 1 a move (possibly skipped), 0 the program has ended, a
    // negative value an NC error (nc_error_code is set) or SIM_ERR_STREAM.
    int32_t (*next_move)(SimMove& move);
    // Finishes the block position of the move after the worker's tool handling (start and end
    // become the axis positions of the block, with the length offsets); null: nothing to do.
    void (*finish)(SimMove& move);
    // Reads the next NC line for the block-stop test without consuming it: the next next_move
    // executes it. 1 and the line, 0 when there is none.
    int32_t (*peek_line)(const char** line);
    // Span j of the last NURBS move: 1 with its parameter range and chord length, 0 past the end.
    int32_t (*nurbs_span)(int32_t j, double* u0, double* u1, double* length);
    // The NURBS point at parameter u of span j in program coordinates (rotary values kept).
    void (*nurbs_point)(int32_t j, double u, AxisPosition& out);
};

extern SimMoveSource sim_move_source;
// Makes the NC interpreter the source (the default).
void sim_use_interpreter_source();

