// Offset routines of the interpreter that tool selection calls when the current tool changes, and
// (declared with the block parser) the D, H and wire taper words. Called by the thread that
// selects the tool or runs the interpreter. Allocates nothing.
#pragma once

#include <cstdint>

// Recomputes the NC control-point offset for the current tool (stored under its H number when
// that is 1-999) and returns it (block_position_finish.cpp).
float nc_compute_control_point_offset();
// Recomputes the tilted-tool offset for the B angle (degrees) (block_position_finish.cpp).
void nc_compute_tilted_tool_offset(double b_angle);

// Calls of the two routines above since the last reset (read by tests). Reset by nc_reset_state.
extern int32_t nc_control_point_offset_calls;
extern int32_t nc_tilted_tool_offset_calls;
