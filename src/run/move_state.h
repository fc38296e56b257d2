// State of the move being produced: the block's move record (start and end point, command and M
// code, feed, programmed axes) and the tool-axis interpolation that the kinematics read (and, for
// the interpolation angle, write). Written by one thread at a time
// (the worker during a run, the UI otherwise). Allocates nothing. Reset by nc_reset_state.
#pragma once

#include <cstdint>

#include "run/axis_position.h"

// End point of the current block in program coordinates (X, Y, Z and two rotary axes).
extern AxisPosition move_end;
// The rest of the block's move record.
extern AxisPosition move_start;
extern int32_t block_has_motion;          // an axis word moved an axis in this block
extern int32_t block_command;             // the last G number (decimal variants as G * 10 + digit)
extern int32_t block_m_code;              // the last M number (-1 before each block)
extern double block_feed;                 // feed of the block
extern int32_t programmed_motion_kind;    // motion kind as programmed (0-3)
extern int32_t machine_move_axes[5];      // per axis: programmed in this block
extern AxisPosition block_program_position;  // programmed point, diameters kept, increments resolved
extern AxisPosition block_start_program_position;  // block_program_position as the block began
extern AxisPosition axis_position;        // current axis position of the interpreter
extern AxisPosition previous_axis_position;
extern AxisPosition machine_move_target;  // machine coordinates of a machine-coordinate block
extern double block_ijk_values[3];        // the block's I, J, K
extern int32_t point_queue_count;         // points the move producer still has to hand over

// Tool-axis interpolation of the current move. arc_center holds the base vector (0-2) and the step
// that the worker or the path preview stores beside it (3-5).
extern double arc_center[6];
extern double arc_centre_axis[3];        // arc centre in axis coordinates
extern int32_t tool_axis_interp_mode;    // 0, 1, 2 or -1
extern double tool_axis_interp_start;    // start angle, radians
extern double tool_axis_interp_second;   // second value, radians
extern double tool_axis_interp_angle;    // current interpolation angle, radians

// Restores the values above to their start-up state (part of nc_reset_state).
void nc_reset_move_state();
