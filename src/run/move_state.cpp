/*
 * Defines the globals that describe one move and the tool-axis interpolation, and puts them back
 * to their start-up values in one call. The reset assigns every variable defined here, so a new
 * one needs both an initialiser and a line in the reset, or a later run would begin with a
 * leftover value.
 */
#include "run/move_state.h"
#include "run/axis_position.h"

AxisPosition move_end = {{0.0, 0.0, 0.0, 0.0, 0.0}};
AxisPosition move_start = {};
int32_t block_has_motion = 0;
int32_t block_command = 0;
int32_t block_m_code = -1;
double block_feed = 0.0;
int32_t programmed_motion_kind = 0;
int32_t machine_move_axes[5] = {};
AxisPosition block_program_position = {};
AxisPosition block_start_program_position = {};
AxisPosition axis_position = {};
AxisPosition previous_axis_position = {};
AxisPosition machine_move_target = {};
double block_ijk_values[3] = {};
int32_t point_queue_count = 0;
double arc_center[6] = {};
double arc_centre_axis[3] = {};
int32_t tool_axis_interp_mode = 0;
double tool_axis_interp_start = 0.0;
double tool_axis_interp_second = 0.0;
double tool_axis_interp_angle = 0.0;

void nc_reset_move_state() {
    move_end = AxisPosition{{0.0, 0.0, 0.0, 0.0, 0.0}};
    // The chain assigns from right to left and copies move_end, so the line that zeroes move_end
    // has to come first.
    move_start = block_program_position = axis_position = previous_axis_position = machine_move_target = move_end;
    block_start_program_position = move_end;
    block_has_motion = 0;
    block_command = 0;
    // M0 is a real M code, so -1 has to mark a block without one.
    block_m_code = -1;
    block_feed = 0.0;
    programmed_motion_kind = 0;
    for (int32_t& f : machine_move_axes) f = 0;
    for (double& v : block_ijk_values) v = 0.0;
    point_queue_count = 0;
    for (double& v : arc_center) v = 0.0;
    for (double& v : arc_centre_axis) v = 0.0;
    tool_axis_interp_mode = 0;
    tool_axis_interp_start = 0.0;
    tool_axis_interp_second = 0.0;
    tool_axis_interp_angle = 0.0;
}
