/*
 * Defines the end point and tool-axis values of the current move as globals; nc_reset_move_state
 * repeats their initial zeros, so a value added here needs its line there too.
 */
#include "nc/move_state.h"

AxisPosition move_end = {{0.0, 0.0, 0.0, 0.0, 0.0}};
double arc_center[6] = {};
double arc_centre_axis[3] = {};
int32_t tool_axis_interp_mode = 0;
double tool_axis_interp_start = 0.0;
double tool_axis_interp_second = 0.0;
double tool_axis_interp_angle = 0.0;

void nc_reset_move_state() {
    move_end = AxisPosition{{0.0, 0.0, 0.0, 0.0, 0.0}};
    for (double& v : arc_center) v = 0.0;
    for (double& v : arc_centre_axis) v = 0.0;
    tool_axis_interp_mode = 0;
    tool_axis_interp_start = 0.0;
    tool_axis_interp_second = 0.0;
    tool_axis_interp_angle = 0.0;
}
