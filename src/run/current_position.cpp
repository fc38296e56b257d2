/*
 * Defines the shared position values and puts them back to their start-up state. The reset repeats
 * the initial values written at the definitions, so a changed default must be changed in both
 * places.
 */
#include "run/current_position.h"
#include "run/axis_position.h"

AxisPosition program_position = {};
AxisPosition machine_position = {};
double tool_tip_work_position[3] = {0.0, 0.0, 0.0};
double polar_angle_offset = 0.0;
double spindle_orientation_angle = 0.0;
double tcp_rotary_reference[2] = {0.0, 0.0};
double tcp_table_angle_cos_sin[4] = {1.0, 0.0, 1.0, 0.0};

void sim_reset_current_position() {
    program_position = AxisPosition{};
    machine_position = AxisPosition{};
    tool_tip_work_position[0] = tool_tip_work_position[1] = tool_tip_work_position[2] = 0.0;
    polar_angle_offset = 0.0;
    spindle_orientation_angle = 0.0;
    tcp_rotary_reference[0] = tcp_rotary_reference[1] = 0.0;
    // Cosine 1 and sine 0 describe an angle of zero; clearing all four would describe no angle.
    tcp_table_angle_cos_sin[0] = 1.0;
    tcp_table_angle_cos_sin[1] = 0.0;
    tcp_table_angle_cos_sin[2] = 1.0;
    tcp_table_angle_cos_sin[3] = 0.0;
}
