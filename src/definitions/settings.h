// Settings file: the text-field scanners shared by every definition-file reader, the process-wide
// settings variables, the settings reader and its write-back at exit.
#pragma once

#include <cstdint>
#include <string>

#include "definitions/colours.h"

// ---------------------------------------------------------------------------------------------
// Text-field scanners
// ---------------------------------------------------------------------------------------------
// Every scanner reads the NUL-terminated line from `pos`, moves `pos` and writes the result. A
// number starts at the first of "1234567890-.\n"; a missing number reads as 0. No state, no failure.

double cfg_scan_double(int32_t& pos, const char* line, double& result);
double cfg_scan_double_after_comma(int32_t& pos, const char* line, double& result);
int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& result);
int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& result);
float cfg_scan_float(int32_t& pos, const char* line, float& result);
float cfg_scan_float_after_comma(int32_t& pos, const char* line, float& result);
// The number after a ";" suffix of the current field; -1 when there is none.
float cfg_scan_optional_float(int32_t& pos, const char* line, float& result);
// Text between the next pair of double quotes. The handle is released first; it stays empty
// (nullptr) when there is no complete pair. The text is allocated with new[]; release it with
// cfg_release_string.
void cfg_scan_quoted_string(int32_t& pos, const char* line, char*& handle);
void cfg_release_string(char*& handle);
// Same rule for callers that keep the name in a std::string: returns 1 and sets text when a
// complete pair was found, 0 (text emptied) otherwise.
int32_t cfg_scan_quoted_text(int32_t& pos, const char* line, std::string& text);
// Steps over blanks (not tabs) and "=" after a key.
void cfg_skip_blanks_and_equals(int32_t& pos, const char* line);

// Conversions of a whole value text: leading blanks skipped, optional sign, decimal digits (the
// floating form also a point and an exponent); trailing text ignored; no number gives 0.
double cfg_text_to_double(const char* text);
int32_t cfg_text_to_int(const char* text);

// Keyword test of the definition files: 1 when `value` begins with `keyword` (case ignored,
// compared over the keyword's length).
int32_t cfg_value_is(const char* value, const char* keyword);

// ---------------------------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------------------------

// Longest file or folder path the settings accept; longer names are refused with a message.
constexpr int32_t CFG_PATH_MAX = 1023;
// Number of interference pair modes: the 25 pairs of the settings file first, then the pairs that
// only the interference dialogs set.
constexpr int32_t PAIR_CHECK_COUNT = 46;
constexpr int32_t PAIR_CHECK_SETTINGS_COUNT = 25;
// Sizes of the special process tools (welding, grinder, paper, brush, hera).
constexpr int32_t PROCESS_TOOL_SETTING_COUNT = 8;
// Largest UNDO value (undo levels of a new work are UNDO + 1; every level is a full copy).
constexpr int32_t CFG_UNDO_MAX = 99;
// Largest MAX MAGAZINE value.
constexpr int32_t CFG_MAGAZINE_MAX = 99999;
// Largest SKIP VIEW and SKIP BLOCK: the settings file's value is kept within it and the arrow keys
// stop there (one more would leave int32).
constexpr int32_t CFG_SKIP_COUNT_MAX = 1000000000;

// Mode of one interference pair or spindle check.
enum PairCheckMode { PAIR_CHECK_NO = 0, PAIR_CHECK_ALARM = 1, PAIR_CHECK_PAUSE = 2 };

// Index of each settings-file pair in pair_check_modes, in reading order.
enum PairCheckIndex {
  PAIR_TOOL_VICE = 0, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE, PAIR_TOOL_BASIC,
  PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC,
  PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC,
  PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC,
  PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE, PAIR_HEAD_BASIC
};
// Settings keys of the pairs, in the order of PairCheckIndex.
extern const char* const pair_check_keys[PAIR_CHECK_SETTINGS_COUNT];

// Tool base point (TOOL BASE POINT).
enum ToolBasePoint {
  TOOL_BASE_BOTTOM = 0, TOOL_BASE_BALL_CENTER = 1, TOOL_BASE_F_CENTER = 2, TOOL_BASE_R_HEIGHT = 3,
  TOOL_BASE_LENGTH_TOP = 4, TOOL_BASE_ARBOR_TOP = 5
};

// Where the control point goes after a work is defined or loaded.
enum ControlPointMode { CONTROL_POINT_BOX_TOP = 0, CONTROL_POINT_CURRENT = 1, CONTROL_POINT_SPECIFY = 2 };

// One axis of the block stock given by side and size (INITIAL SIZE2).
struct BlockStockPlacement {
  int32_t side;  // -1 left/front/bottom, 0 centre, 1 right/back/top
  double size;
};

// ---------------------------------------------------------------------------------------------
// Locations (folders end in '/'; an empty folder means "not set")
// ---------------------------------------------------------------------------------------------
extern std::string current_folder;     // working folder at start
extern std::string program_folder;     // folder of the program file
extern std::string program_file_path;  // the program file; a further copy is started from it
extern std::string ini_path;           // the settings file
extern std::string help_file_path;     // "HELP/index.htm" in the current or the program folder

// [Table]
extern std::string tool_table_folder;        // Target_TTLdir
extern std::string controller_table_folder;  // Target_CTLdir
extern std::string machine_table_folder;     // Target_MTLdir
extern std::string tool_table_path;          // resolved TOOL_TABLE
extern std::string controller_file_path;     // resolved CONTROLLER_TABLE
extern std::string machine_file_path;        // resolved MACHINE_TABLE

// [DMEdata]
extern std::string work_folder;           // Target_DMEdir (a work load makes it the work's folder)
extern std::string dme_folder;            // Target_DMEdir as read: the folder of automated saves
extern int32_t dme_read_dialog;           // DME SELECT (initial 0)
extern int32_t dmf_read_dialog;           // DMF SELECT (initial 1)
extern int32_t stl_read_dialog;           // STL SELECT (initial 1)
extern int32_t stl_axis_setting;          // STL AXIS: +X 1, -X -1, +Y 2, -Y -2, +Z 3, -Z -3, 0 none
extern int32_t stl_filter_on;             // STL FILTER
extern int32_t import_in_work_coordinates;    // IMPORT COORDINATE WORK
extern int32_t export_in_work_coordinates;    // EXPORT COORDINATE WORK
extern int32_t input_in_work_coordinates;     // INPUT COORDINATE WORK
extern int32_t rotation_in_work_coordinates;  // ROTATION COORDINATE WORK
extern double stock_min_corner[3];            // INITIAL SIZE
extern double stock_max_corner[3];
extern BlockStockPlacement block_stock_placement[3];  // INITIAL SIZE2, per axis X, Y, Z
extern double block_stock_margins[3][2];              // INITIAL SIZE2 lower and upper margin
extern int32_t cylinder_stock_axis;                   // CYLINDER axis 0 X, 1 Y, 2 Z
extern double cylinder_stock[6];  // base x, y, z, length, outer diameter, inner diameter
extern std::string basic_model_path;  // BASIC MODEL / BASIC DME, resolved
extern int32_t basic_model_set;       // 1 when a basic model is to be loaded after start-up

// [NCdata]
extern std::string nc_folder_setting;  // Target_NCdir

// [OUTPUTdata]
extern std::string log_folder;      // Target_LOGdir
extern std::string report_folder;   // Target_LENGTHdir
extern std::string verify_folder;   // Target_VERIFYdir
extern std::string verify_suffix;   // VERIFY SUFFIX (at most 10 characters)
extern int32_t length_file_append;  // CREATE MODE(LENGTH) APPEN...
extern int32_t verify_file_append;  // CREATE MODE(VERIFY) APPEN...
extern int32_t length_naming_mode;  // NAMING MODE(LENGTH): 0 by check kind, 1 FIXED, 2 AUTO
extern int32_t verify_naming_mode;  // NAMING MODE(VERIFY): 1 FIXED, 2 AUTO

// [Define]: display, stock and pitch
extern int32_t optimize_drawing;   // OPTIMIZE DRAWING
extern int32_t skip_block_count;   // SKIP BLOCK
extern int32_t skip_view_count;    // SKIP VIEW
extern int32_t real_rotation;      // REAL ROTATION
extern int32_t real_rapid;         // REAL RAPID
extern int32_t mesh_mode;          // MESH MODE
extern float work_margins[3];      // WORK MARGIN(X), (Y), (Z)
extern double control_point[5];    // CONTROL POINT: X, Y, Z, first and second rotary axis
extern int32_t control_point_in_machine_coordinates;  // the value contained M or m
extern int32_t load_control_point_mode;  // NEW CONTROL POINTD (ControlPointMode)
extern int32_t new_control_point_mode;   // NEW CONTROL POINT (ControlPointMode)
extern double specified_point_load[3];   // SPECIFIED POINTD
extern double specified_point[3];        // SPECIFIED POINT
extern int32_t tool_base_point;          // TOOL BASE POINT (ToolBasePoint)
extern int32_t tool_base_point_given;    // 1 when the settings file gave TOOL BASE POINT
extern double minimum_work_pitch;        // MINIMUM PITCH(WORK)
extern double work_pitch;                // PITCH(WORK)
extern double initial_work_pitch;
extern int32_t work_pitch_auto;          // PITCH(WORK)=AUTO<n>
extern uint32_t auto_pitch_cell_budget;  // n of AUTO<n> (default 20000)
extern double move_pitch_length;         // PITCH(MOVE)
extern int32_t move_pitch_auto;          // PITCH(MOVE)=AUTO<r>
extern double move_pitch_auto_ratio;     // r of AUTO<r> (default 1)
// WELDING(HEIGHT), WELDING(WIDTH), GRINDER(DEPTH), GRINDER(WIDTH), PAPER(DEPTH), PAPER(WIDTH),
// BRUSH(WIDTH), HERA(WIDTH)
extern float process_tool_settings[PROCESS_TOOL_SETTING_COUNT];

// [Define]: checks
extern int32_t rapid_check_mode;          // INTERFERENCE: 0 off, 1 alarm, 2 pause
extern int32_t holder_check_mode;         // ARBOR CHECK: 0 off, 1 output, 2 cut, 3 alarm, 4 pause
extern int32_t output_length_check_mode;  // CHECK OF OUTPUT LENGTH: 0 WORK, 1 ALL
extern int32_t height_check_type;         // HEIGHT CHECK TYPE: 0 A, 1 B, 2 C
extern double height_check_offset;        // the value after B
extern int32_t length_check_mode;         // HEIGHT CHECK: 0 off, 1 output, 2 alarm, 3 pause
extern int32_t bottom_check_mode;         // CHIP-W CHECK, the same coding
extern int32_t spindle_check_mode;        // SPINDLE CHECK: 0 off, 1 alarm, 2 pause
extern double minimum_spindle_speed;
extern double maximum_spindle_speed;
extern int32_t spindle_range_check;       // 1 when both speeds were given
extern int32_t pair_check_modes[PAIR_CHECK_COUNT];  // PairCheckMode per pair
extern int32_t interference_pause_enabled;          // 1 when any check is in its pause mode

// [Define]: run, display and tools
extern double rapid_feedrate_threshold;  // RAPID FEEDRATE
extern int32_t tool_clearance_mode;      // TOOL CLEARANCE: 0 NO, 1 YES, 2 a length
extern double tool_clearance_length;
extern int32_t arbor_clearance_mode;     // ARBOR CLEARANCE, the same coding
extern double arbor_clearance_length;
extern int32_t tool_display_mode;        // TOOL DISPLAY: 0 off, 1 on, 2 semitransparent
extern int32_t machine_display_mode;     // MACHINE DISPLAY
extern int32_t work_display_mode;        // WORK DISPLAY
extern int32_t base_shape_display;       // BASE DISPLAY
extern int32_t rotation_centre_display;  // ROTATION CENTER DISPLAY
extern int32_t construction_points;      // CONSTRUCTION POINT
extern int32_t coordinate_axes_display;  // BASIC AXIS
extern std::string progress_name_setting;  // PROGRESS NAME (at most 23 characters)
extern int32_t sound_enabled;            // SOUND
extern int32_t ignore_rapid;             // IGNORE G00
extern double work_offset_distance;      // OFFSET VALUE
extern int32_t stop_key;                 // STOP KEY: 17 Ctrl, 32 space, 19 pause
extern int32_t escape_key;               // ESCAPE KEY: 27 Esc, 3 break, 19 pause
extern int32_t undo_level_count;         // UNDO + 1: undo levels of a new work
extern int32_t perspective_view;         // PERSPECTIVE
extern int32_t difference_area;          // DIFFERENCE AREA: 1 PLUS, -1 MINUS
extern double difference_margin;         // DIFFERENCE MARGIN
extern double difference_reference_margin;  // working copy of DIFFERENCE MARGIN
extern int32_t difference_colour_by_pen;    // DIFFERENCE COLOR PEN<n>
extern int32_t difference_pen_number;
extern int32_t difference_clear_colours_first;  // DIFFERENCE KEEP SAME COLOR (YES gives 0)
extern double difference_emphasis_range;        // DIFFERENCE OFFSET
extern int32_t ini_view_centre_set;             // VIEW CENTER is not AUTO
extern double ini_view_centre[3];
extern int32_t full_view_work;           // FULL VIEW WORK
extern int32_t opengl_buffer_mode;       // OPENGL BUFFER: 2 double, 1 not specified
extern int32_t ime_mode_new;             // IME VERSION
extern int32_t difference_target_enabled;  // DIFFERENCE TARGET PEN<n>
extern int32_t difference_target_pen;
extern double tool_dialog_zoom_rate;     // TOOL DIALOG ZOOM RATE (MAX 9999)

// [ExecEditor], [ExecSelf]
extern std::string editor_program_path;        // EXEC_PROGRAM
extern std::string editor_option;              // EXEC_OPTION
extern int32_t editor_macro_slot;              // EXEC_MACRO_NO
extern std::string exec_macro_name;            // EXEC_MACRO_NAME
extern int32_t editor_open_on_select;          // SELECT OPEN
extern int32_t editor_close_at_exit;           // CLOSE END
extern std::string ttl_editor_path;            // EXEC_TTL_EDITOR
extern std::string controller_editor_command;  // EXEC_CTL_EDITOR
extern std::string mtl_editor_path;            // EXEC_MTL_EDITOR
extern std::string ini_editor_path;            // EXEC_INI_EDITOR
extern std::string def_editor_path;            // EXEC_DEF_EDITOR
extern std::string exec_self_option;           // [ExecSelf] EXEC_OPTION

// [Define]: view and tool arrays
extern double expand_rate;           // EXPAND RATE
extern int32_t max_magazine;         // MAX MAGAZINE: the highest magazine number (at least 1)
extern int32_t check_matrix_enabled;  // CHECK MATRIX
extern std::string stl_matrix_name;   // STL MATRIX (at most 63 characters)

// [Video]
extern std::string movie_folder;   // Target_VIDEOdir
extern int32_t movie_auto_name;    // NAME MODE AUTO
extern int32_t movie_keep_dialogs;  // LAP DIALOG

// [Mouse]
extern int32_t move_switch_rbuttondown;  // MOVE SWITCH: 1 RBUTTONDOWN, 0 RBUTTONCLICK
extern int32_t wheel_reverse;            // WHEEL ZOOM REVERSE

// [Save]
extern int32_t restore_window_placement;      // DISPLAY
extern int32_t save_work_colour_on_exit;      // WORK COLOR
extern int32_t save_tool_colour_on_exit;      // TOOL COLOR
extern int32_t save_machine_colour_on_exit;   // MACHINE COLOR
extern int32_t save_line_colour_on_exit;      // LINE COLOR
extern int32_t save_background_colour_on_exit;  // BACKGROUND
extern int32_t saved_window_x;       // X
extern int32_t saved_window_y;       // Y
extern int32_t saved_window_height;  // HEIGHT
extern int32_t saved_window_width;   // WIDE
extern int32_t saved_screen_count;   // SCREENS
extern int32_t saved_show_command;   // SHOW
extern int32_t command_bar_visible;  // VIEW_P
extern int32_t tool_display_visible;  // VIEW_T
// The command bar and the tool display follow the main window: [0] when it is resized, [1] when it
// is moved (1 each; no key of the settings file keeps them).
extern int32_t auto_resize_flags[2];

// ---------------------------------------------------------------------------------------------
// Reader and write-back
// ---------------------------------------------------------------------------------------------

// Reads the settings file (name from the command-line values, default "zorvek.ini") and sets every
// variable above. A missing file is no error: every key takes its default.
void cfg_read_settings();
// Recomputes interference_pause_enabled from the current check modes.
void cfg_update_stop_on_check();
// The name alone when the folder is empty, else folder + separator (unless it ends in one) + name.
// Returns "" and shows a message when the result would be longer than CFG_PATH_MAX.
std::string cfg_join_path(const std::string& folder, const std::string& name, std::string& out);
// Data-file lookup: a name with a folder part as it stands (made absolute); else the joined folder
// and name when that opens; else the name in the working folder when that opens; else the program
// folder joined with the name.
std::string cfg_resolve_data_path(const std::string& folder, const std::string& name, std::string& out);
// The three stock value parsers: 1 when the value was taken, a negative code (nothing changed and a
// message shown) when it is malformed.
int32_t cfg_parse_block_size(const char* value);
int32_t cfg_parse_block_placement(const char* value);
int32_t cfg_parse_cylinder_stock(const char* value);

// Writes the chosen part of the state back into the file at ini_path (one atomic rewrite that keeps
// every other line). `main_window` is the platform handle of the main window (nullptr: none).
// Returns 1 on success, a negative code when the file could not be written (the original stays).
int32_t cfg_save_settings(void* main_window);
// Build the CYLINDER, INITIAL SIZE2 and INITIAL SIZE values from the stock variables.
std::string cfg_format_cylinder_stock(std::string& out);
std::string cfg_format_block_placement(std::string& out);
std::string cfg_format_block_size(std::string& out);
// One stock number: "%d" for integral values, else "%f" without trailing zeros.
std::string cfg_format_stock_number(double value);

// Restores every settings variable to its state before the first read.
void cfg_reset_settings();
