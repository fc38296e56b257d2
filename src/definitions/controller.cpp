/*
 * Gives the process-wide controller values their storage and their state before the first read of
 * a controller file. Tables of variable length start empty, with a separate count at 0, as
 * replace_rules does with replace_rule_count. Values whose zero could be a real entry have a flag
 * beside them, as reference_points has reference_point_set. Code strings start with length 0,
 * which means not defined.
 */
#include "run/axis_position.h"
#include "definitions/controller.h"
// Process-wide controller values with their defaults.

int32_t controller_file_loaded = 0;
int64_t controller_file_time = 0;

char controller_name[CTL_NAME_MAX] = {};
int32_t controller_name_length = 0;
int32_t controller_name_colour[3] = {255, 0, 0};
int32_t controller_name_background[3] = {255, 255, 0};

ReplaceRule replace_rules[CTL_REPLACE_RULE_MAX] = {};
int32_t replace_rule_count = 0;
int32_t replace_type = 0;

int32_t length_unit_divisor = 1000;
// Half of one controller unit: 0.5 / 1000 = 0.0005 mm. It has to follow length_unit_divisor, so
// 1/10000 units need 0.00005.
double min_move_length = 0.0005;
int32_t scale_unit_divisor = 1000;
int32_t angle_unit_divisor = 1000;
int32_t decimal_point_default = 0;

int32_t controller_dialect = 0;
int32_t dialect_osp = 0;
int32_t dialect_mazak = 0;
int32_t dialect_siemens = 0;
int32_t dialect_heidenhain = 0;
int32_t tcl_coordinate_mode = 1;

int32_t only_g40_mode = 1;
// The same number as the default plane_code_xy, so the XY plane is active at the start.
int32_t initial_plane = 17;
int32_t return_level_default = 1;
int32_t check_f0 = 0;
float r_tolerance = 1000000.0f;
int32_t code_check_enabled = 0;
char* check_chars = nullptr;
int32_t check_char_count = 0;
int32_t radius_offset_stop = 0;
int32_t radius_offset_log_mode = 0;
int32_t radius_offset_check = 0;
int32_t reverse_arc_check = 0;
float smooth_angle = 2.0f;
int32_t warnings_enabled = 1;
int32_t feedrate_mode = 0;
int32_t g10_mode = 3;
int32_t g92_mode = 0;
int32_t g49_mode = 0;
int32_t rapid_traverse_mode = 0;
int32_t rapid_path_line = 0;
uint8_t optional_block_skip_switches[CTL_BLOCK_SKIP_SWITCHES] = {};
int32_t optional_block_skip_active = 0;
char stop_strings[CTL_STOP_STRING_MAX][CTL_STOP_STRING_SIZE] = {};
int32_t stop_string_count = 0;
ControllerCodeString lathe_on_codes[2] = {};
ControllerCodeString lathe_off_codes[2] = {};
ControllerCodeString cut_on_code = {};
ControllerCodeString cut_off_code = {};
int32_t cut_enabled_default = 1;
int32_t concave_arc_feed_adjust = 1;
int32_t block_stop_mode = 0;
int32_t wait_m_codes[CTL_WAIT_ENTRY_MAX] = {};
char wait_file_names[CTL_WAIT_ENTRY_MAX][CTL_WAIT_NAME_SIZE] = {};
int32_t wait_m_code_count = 0;
double g83_clearance_amount = 0.1;
double g73_retract_amount = 0.1;
// Indexed by G code minus 70: G83 is entry 13, and G89 is entry 19, the last.
double cycle_clearances[CTL_CYCLE_CLEARANCE_COUNT] = {};
int32_t cycle_l0_ignore = 0;
int32_t cycle_k0_ignore = 0;
int32_t spindle_control_enabled = 0;
char spindle_control_letter = ' ';
int32_t scale_axis_flags[3] = {1, 1, 1};
double scale_factors[3] = {1.0, 1.0, 1.0};
double rotation_angle_default = 0.0;
int32_t length_offset_type = 0;
char end_of_record_char = ' ';
int32_t tcl_vector_interpolation = 0;
int32_t wire_type = 0;
int32_t lathe_type = 0;
int32_t zce_coordinate = 0;
int32_t auto_length_offset = 0;
int32_t auto_length_position = 0;
int32_t d_code_value_auto = 0;
int32_t h_code_value_auto = 0;
int32_t automatic_tool_offset = 0;
int32_t tcp_mode_default = 0;
ControllerCodeString rotary_lock_codes[2] = {};
ControllerCodeString rotary_unlock_codes[2] = {};
double view_center[3] = {};
int32_t view_center_set = 0;
int32_t no60_bit2 = 0;

char machine_axis_letters[3] = {'X', 'Y', 'Z'};
char axis_chars[3] = {'X', 'Y', 'Z'};
char arc_centre_letters[3] = {'I', 'J', 'K'};
int32_t axis_code_negated[3] = {};
int32_t rotary_code_negated[3] = {};
int32_t rotary_axis_negated[2] = {};
char rotary_axis_letters[2] = {' ', ' '};
// Zero means no letter here, whereas rotary_axis_letters uses a blank for that.
char incremental_axis_letters[8] = {};
int8_t rotary_axis_signs[2] = {1, 1};
int8_t rotary_stroke_flags[2] = {};
int8_t rotary_route_shortest_default[2] = {};
double rotary_ranges[2][2] = {};
int32_t rotary_range_set[2] = {};
int32_t angle_decision_fanuc2 = 0;
int32_t plane_code_xy = 17;
int32_t plane_code_zx = 18;
int32_t plane_code_yz = 19;
// Indices into X, Y, Z: first axis X, second axis Y and normal Z, in keeping with plane code 17.
int32_t xy_plane_first_axis = 0;
int32_t xy_plane_second_axis = 1;
int32_t xy_plane_normal_axis = 2;
// Each row is a complete three-byte string. The two rotary labels start blank, like
// rotary_axis_letters.
char axis_label_table[CTL_AXIS_LABEL_COUNT][3] = {
    {'\t', 'X', 0}, {'\t', 'Y', 0}, {'\t', 'Z', 0}, {'\t', ' ', 0}, {'\t', ' ', 0}};

// Indexed directly by the offset code, so 1000 entries make 999 the highest valid code.
float radius_offsets[CTL_OFFSET_CODE_COUNT] = {};
float radius_wear_offsets[CTL_OFFSET_CODE_COUNT] = {};
float length_offsets[CTL_OFFSET_CODE_COUNT] = {};
float length_wear_offsets[CTL_OFFSET_CODE_COUNT] = {};
float feed_memory[CTL_FEED_MEMORY_COUNT] = {};
AxisPosition work_offsets[CTL_WORK_OFFSET_COUNT] = {};
// An alias, not a copy: writing through either name changes the same record, and anything that
// overwrites the whole table also replaces the external offset.
AxisPosition& external_work_offset = work_offsets[0];
float reference_points[CTL_REFERENCE_POINT_COUNT][5] = {};
int32_t reference_point_set[CTL_REFERENCE_POINT_COUNT] = {};
// Starts at G54; 0 would select the external offset alone.
int32_t work_offset_index = 1;
int32_t work_offset_index_at_start = 1;
// The whole table is kept, not just the active entry, because G10 in a program can rewrite the
// work offsets during a run.
AxisPosition run_start_work_offsets[CTL_WORK_OFFSET_COUNT] = {};
AxisPosition run_start_work_offset = {};
AxisPosition active_work_offset = {};
