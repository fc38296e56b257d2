// Stand-in definitions; see stub_kinematics.h.
#include "definitions/stub_kinematics.h"

int8_t rotary_axis_signs[2] = {1, 1};
char rotary_axis_letters[2] = {' ', ' '};
char axis_chars[3] = {'X', 'Y', 'Z'};
int32_t dialect_heidenhain = 0;
int32_t tcl_coordinate_mode = 1;
AxisPosition work_offsets[WORK_OFFSET_COUNT] = {};
int32_t work_offset_index = 1;
AxisPosition active_work_offset = {};
float current_tool_length = 0.0f;
double tool_total_length = 0.0;
