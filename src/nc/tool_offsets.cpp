#include "nc/tool_offsets.h"

int32_t nc_control_point_offset_calls = 0;
int32_t nc_tilted_tool_offset_calls = 0;

// Only counts for now: the real body comes with the interpreter's offset code.
void nc_compute_control_point_offset() { ++nc_control_point_offset_calls; }

// Only counts for now: the real body comes with the interpreter's offset code.
void nc_compute_tilted_tool_offset(double) { ++nc_tilted_tool_offset_calls; }
