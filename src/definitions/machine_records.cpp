// The machine records and their resets.
#include "definitions/machine_records.h"

#include <cstring>

int32_t rotary_type = ROTARY_NONE;
int32_t machine_axis_count = 5;
int32_t rotary_axis1_index = 0;
int32_t rotary_axis2_index = 2;
int32_t rotary_axis1_plane[2] = {1, 2};
int32_t rotary_axis2_plane[2] = {0, 1};
double rotary_axis1_direction[3] = {1.0, 0.0, 0.0};
double rotary_axis2_direction[3] = {0.0, 0.0, 1.0};
int32_t axis_inclined_flags[2] = {0, 0};
double axis_inclination_cos_sin[2][2] = {{1.0, 0.0}, {1.0, 0.0}};
int32_t axis_tilted_flags[2] = {0, 0};
double axis1_vector[3] = {0.0, 0.0, 0.0};
double axis2_vector[3] = {0.0, 0.0, 0.0};
double axis_azimuth_cos_sin[2][2] = {{1.0, 0.0}, {1.0, 0.0}};
double table_position[3] = {0.0, 0.0, 0.0};
double table_offset[3] = {0.0, 0.0, 0.0};
double table_position_plus_offset[3] = {0.0, 0.0, 0.0};
double table_second_axis_pivot[3] = {0.0, 0.0, 0.0};
double head_position[3] = {0.0, 0.0, 0.0};
double head_offset[3] = {0.0, 0.0, 0.0};
double head_position_plus_offset[3] = {0.0, 0.0, 0.0};
double tool_holder_offset = 0.0;
double base_tool_direction[3] = {0.0, 0.0, 1.0};
double angle_head_angles[3] = {0.0, 0.0, 0.0};
int32_t angle_head_active = 0;
int8_t table_moved_axes[3] = {0, 0, 0};
uint8_t table_moved_axis_count = 0;
int32_t view_code = 0;
double machine_view_center[3] = {0.0, 0.0, 0.0};
int32_t machine_view_center_set = 0;
int32_t overtravel_axis = -1;
double rotary_angle_cos_sin[4] = {1.0, 0.0, 1.0, 0.0};

int32_t stroke_config_flags[STROKE_CONFIG_MAX][STROKE_AXIS_COUNT] = {};
double stroke_ranges[STROKE_CONFIG_MAX][STROKE_AXIS_COUNT][2] = {};
int32_t stroke_config_count = 0;

static void set3(double d[3], double x, double y, double z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
}

void mtl_restore_kinematics_defaults() {
    rotary_type = ROTARY_NONE;
    rotary_axis1_index = 0;
    rotary_axis2_index = 2;
    rotary_axis1_plane[0] = 1;
    rotary_axis1_plane[1] = 2;
    rotary_axis2_plane[0] = 0;
    rotary_axis2_plane[1] = 1;
    for (int i = 0; i < 2; ++i) {
        axis_inclined_flags[i] = 0;
        axis_tilted_flags[i] = 0;
        axis_inclination_cos_sin[i][0] = 1.0;
        axis_inclination_cos_sin[i][1] = 0.0;
        axis_azimuth_cos_sin[i][0] = 1.0;
        axis_azimuth_cos_sin[i][1] = 0.0;
    }
    set3(table_position, 0, 0, 0);
    set3(table_offset, 0, 0, 0);
    set3(table_position_plus_offset, 0, 0, 0);
    set3(head_position, 0, 0, 0);
    set3(head_offset, 0, 0, 0);
    set3(head_position_plus_offset, 0, 0, 0);
    tool_holder_offset = 0.0;
    set3(base_tool_direction, 0, 0, 1);
    set3(angle_head_angles, 0, 0, 0);
    angle_head_active = 0;
    table_moved_axes[0] = table_moved_axes[1] = table_moved_axes[2] = 0;
    table_moved_axis_count = 0;
    view_code = 0;
    machine_view_center_set = 0;
    overtravel_axis = -1;
    std::memset(stroke_config_flags, 0, sizeof stroke_config_flags);
    std::memset(stroke_ranges, 0, sizeof stroke_ranges);
    stroke_config_count = 0;
    set3(rotary_axis1_direction, 1, 0, 0);
    set3(rotary_axis2_direction, 0, 0, 1);
    set3(axis1_vector, 0, 0, 0);
    set3(axis2_vector, 0, 0, 0);
    set3(table_second_axis_pivot, 0, 0, 0);
    set3(machine_view_center, 0, 0, 0);
}

void mtl_reset_machine_records() {
    mtl_restore_kinematics_defaults();
    machine_axis_count = 5;
    for (int i = 0; i < 4; ++i) rotary_angle_cos_sin[i] = (i % 2 == 0) ? 1.0 : 0.0;
}
