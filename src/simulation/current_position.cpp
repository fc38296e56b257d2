/*
 * Holds the shared program and machine positions with the rotary reference values, and puts them
 * back to their start values in one call.
 */
#include "simulation/current_position.h"

AxisPosition program_position = {};
AxisPosition machine_position = {};
double tcp_rotary_reference[2] = {0.0, 0.0};
double tcp_table_angle_cos_sin[4] = {1.0, 0.0, 1.0, 0.0};

void sim_reset_current_position() {
    program_position = AxisPosition{};
    machine_position = AxisPosition{};
    tcp_rotary_reference[0] = tcp_rotary_reference[1] = 0.0;
    // Cosine 1 with sine 0 is angle 0.
    tcp_table_angle_cos_sin[0] = 1.0;
    tcp_table_angle_cos_sin[1] = 0.0;
    tcp_table_angle_cos_sin[2] = 1.0;
    tcp_table_angle_cos_sin[3] = 0.0;
}
