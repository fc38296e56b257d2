/*
 * Keeps the move state as plain globals and can put it back to its start-up values: absolute
 * input, rapid motion, the plane of axes 0 and 1, no tilt. The initialisers and the reset function
 * state the same values separately, so both must change together.
 */
#include "nc/kinematics_move_state.h"

int32_t incremental_mode = 0;
int32_t motion_kind = 0;
double tool_length_offset = 0.0;
int32_t plane_axis_first = 0;
int32_t plane_axis_second = 1;
int32_t plane_normal_axis = 2;
TiltedPlaneFrame tilted_plane_frame = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
double arc_center[6] = {};
double arc_centre_axis[3] = {};
int32_t tool_axis_interp_mode = 0;
double tool_axis_interp_start = 0.0;
double tool_axis_interp_second = 0.0;
double tool_axis_interp_angle = 0.0;

void nc_reset_kinematics_move_state() {
    incremental_mode = 0;
    motion_kind = 0;
    tool_length_offset = 0.0;
    plane_axis_first = 0;
    plane_axis_second = 1;
    plane_normal_axis = 2;
    // Rotation and inverse are replaced together, because each must stay the inverse of the other.
    tilted_plane_frame = TiltedPlaneFrame{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (double& v : arc_center) v = 0.0;
    for (double& v : arc_centre_axis) v = 0.0;
    tool_axis_interp_mode = 0;
    tool_axis_interp_start = 0.0;
    tool_axis_interp_second = 0.0;
    tool_axis_interp_angle = 0.0;
}
