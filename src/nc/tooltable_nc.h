// Interpreter values and offset routines that tool selection touches. Stand-ins until the
// interpreter's own tool-comment and offset code is in place.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

// 1 while the current tool came from an NC comment; a table tool selection clears it.
extern int32_t tool_from_comment;
// 1 while the comment tool is to be kept over a table read; every read clears it.
extern int32_t keep_comment_tool;
// End point of the current block in program coordinates (X, Y, Z and two rotary axes).
extern AxisPosition move_end;

// Recomputes the NC control-point offset for the current tool (stored under its H number) and
// returns it; block_position_finish.cpp.
float nc_compute_control_point_offset();
// Recomputes the tilted-tool offset for the B angle (degrees); block_position_finish.cpp.
void nc_compute_tilted_tool_offset(double b_angle);

// Calls of the two routines above since the last reset (read by tests).
extern int32_t nc_control_point_offset_calls;
extern int32_t nc_tilted_tool_offset_calls;

void nc_reset_tooltable_state();
