// State of the move being produced: the block's end point and the tool-axis interpolation that
// the kinematics read (and, for the interpolation angle, write). Written by one thread at a time
// (the worker during a run, the UI otherwise). Allocates nothing. Reset by nc_reset_state.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

// End point of the current block in program coordinates (X, Y, Z and two rotary axes).
extern AxisPosition move_end;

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
