// Stand-ins for controller and tool-table values that the kinematics read, until the controller and
// tool branches provide them. Names and types are those of their owners.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

// Controller axis letters and rotary signs.
extern int8_t rotary_axis_signs[2];      // +1, or -1 for a REVERSE rotary axis
extern char rotary_axis_letters[2];      // address letters of the first and second rotary axis
extern char axis_chars[3];               // letters that stand for X, Y and Z
extern int32_t dialect_heidenhain;       // PRODUCT HEIDENHAIN
extern int32_t tcl_coordinate_mode;      // 1: tool centre point coordinates stay fixed; 0 turn with the table

// Offset memories.
enum { WORK_OFFSET_COUNT = 201 };
extern AxisPosition work_offsets[WORK_OFFSET_COUNT];  // 0 external, 1-6 G54-G59, 7-200 extended
extern int32_t work_offset_index;
extern AxisPosition active_work_offset;

// Current tool.
extern float current_tool_length;
extern double tool_total_length;         // tool tip to spindle gauge point incl. TOOL HOLDER OFFSET
