// The process-wide settings variables and their defaults (the values a missing settings file gives).
#include <cstring>

#include "definitions/colours.h"
#include "definitions/settings.h"


// The list is not a full grid of parts: HEAD1 has no TABLE2 entry and HEAD2 has neither TABLE1 nor
// TABLE2, so an index cannot be worked out from part numbers. With fewer names than
// PAIR_CHECK_SETTINGS_COUNT the remaining pointers would be null.
const char* const pair_check_keys[PAIR_CHECK_SETTINGS_COUNT] = {
    "TOOL-VICE CHECK",   "TOOL-TABLE2 CHECK",  "TOOL-TABLE1 CHECK",  "TOOL-TABLE CHECK",
    "TOOL-BASIC CHECK",  "ARBOR-VICE CHECK",   "ARBOR-TABLE2 CHECK", "ARBOR-TABLE1 CHECK",
    "ARBOR-TABLE CHECK", "ARBOR-BASIC CHECK",  "HEAD2-WORK CHECK",   "HEAD2-VICE CHECK",
    "HEAD2-TABLE CHECK", "HEAD2-BASIC CHECK",  "HEAD1-WORK CHECK",   "HEAD1-VICE CHECK",
    "HEAD1-TABLE1 CHECK", "HEAD1-TABLE CHECK", "HEAD1-BASIC CHECK",  "HEAD-WORK CHECK",
    "HEAD-VICE CHECK",   "HEAD-TABLE2 CHECK",  "HEAD-TABLE1 CHECK",  "HEAD-TABLE CHECK",
    "HEAD-BASIC CHECK"};

// The strings in this file are constructed in the order they are defined, and
// settings_defaults_applied at the end then assigns to them. A string variable added below that
// constant would be assigned before its constructor had run.
std::string current_folder;
std::string program_folder;
std::string program_file_path;
// While this is empty cfg_save_settings returns -1 and writes nothing.
std::string ini_path;
std::string help_file_path;

std::string tool_table_folder;
std::string controller_table_folder;
std::string machine_table_folder;
std::string tool_table_path;
std::string controller_file_path;
std::string machine_file_path;

std::string work_folder;
std::string dme_folder;
int32_t dme_read_dialog;
int32_t dmf_read_dialog;
int32_t stl_read_dialog;
int32_t stl_axis_setting;
int32_t stl_filter_on;
int32_t import_in_work_coordinates;
int32_t export_in_work_coordinates;
int32_t input_in_work_coordinates;
int32_t rotation_in_work_coordinates;
// Both corners are saved together under INITIAL SIZE, the three minimum values first; the defaults
// give (0,0,0,100,100,30).
double stock_min_corner[3];
double stock_max_corner[3];
// One entry for each of X, Y and Z. A side of -1 is saved as LEFT, FRONT or BOTTOM, 1 as RIGHT,
// BACK or TOP, and any other value as CENTER. With the margins below, the defaults give
// (LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0).
BlockStockPlacement block_stock_placement[3];
double block_stock_margins[3][2];
// 0 is saved as X, 1 as Y and any other value as Z, written in front of the six cylinder numbers;
// the defaults give X(-80,0,0,80,100,40).
int32_t cylinder_stock_axis;
double cylinder_stock[6];
std::string basic_model_path;
int32_t basic_model_set;

std::string nc_folder_setting;

std::string log_folder;
std::string report_folder;
std::string verify_folder;
std::string verify_suffix;
int32_t length_file_append;
int32_t verify_file_append;
int32_t length_naming_mode;
int32_t verify_naming_mode;

int32_t optimize_drawing;
int32_t skip_block_count;
int32_t skip_view_count;
int32_t real_rotation;
int32_t real_rapid;
int32_t mesh_mode;
float work_margins[3];
double control_point[5];
int32_t control_point_in_machine_coordinates;
int32_t load_control_point_mode;
int32_t new_control_point_mode;
double specified_point_load[3];
double specified_point[3];
int32_t tool_base_point;
int32_t tool_base_point_given;
double minimum_work_pitch;
double work_pitch;
double initial_work_pitch;
int32_t work_pitch_auto;
uint32_t auto_pitch_cell_budget;
double move_pitch_length;
int32_t move_pitch_auto;
double move_pitch_auto_ratio;
float process_tool_settings[PROCESS_TOOL_SETTING_COUNT];

int32_t rapid_check_mode;
int32_t holder_check_mode;
int32_t output_length_check_mode;
int32_t height_check_type;
double height_check_offset;
int32_t length_check_mode;
int32_t bottom_check_mode;
int32_t spindle_check_mode;
double minimum_spindle_speed;
double maximum_spindle_speed;
int32_t spindle_range_check;
int32_t pair_check_modes[PAIR_CHECK_COUNT];
int32_t interference_pause_enabled;

double rapid_feedrate_threshold;
int32_t tool_clearance_mode;
double tool_clearance_length;
int32_t arbor_clearance_mode;
double arbor_clearance_length;
int32_t tool_display_mode;
int32_t machine_display_mode;
int32_t work_display_mode;
int32_t base_shape_display;
int32_t rotation_centre_display;
int32_t construction_points;
int32_t coordinate_axes_display;
std::string progress_name_setting;
int32_t sound_enabled;
int32_t ignore_rapid;
double work_offset_distance;
int32_t stop_key;
int32_t escape_key;
int32_t undo_level_count;
int32_t perspective_view;
int32_t difference_area;
double difference_margin;
double difference_reference_margin;
int32_t difference_colour_by_pen;
int32_t difference_pen_number;
int32_t difference_clear_colours_first;
double difference_emphasis_range;
int32_t ini_view_centre_set;
double ini_view_centre[3];
int32_t full_view_work;
int32_t opengl_buffer_mode;
int32_t ime_mode_new;
int32_t difference_target_enabled;
int32_t difference_target_pen;
double tool_dialog_zoom_rate;

std::string editor_program_path;
std::string editor_option;
int32_t editor_macro_slot;
std::string exec_macro_name;
int32_t editor_open_on_select;
int32_t editor_close_at_exit;
std::string ttl_editor_path;
std::string controller_editor_command;
std::string mtl_editor_path;
std::string ini_editor_path;
std::string def_editor_path;
std::string exec_self_option;

double expand_rate;
int32_t max_magazine;
int32_t check_matrix_enabled;
std::string stl_matrix_name;

std::string movie_folder;
int32_t movie_auto_name;
int32_t movie_keep_dialogs;

int32_t move_switch_rbuttondown;
int32_t wheel_reverse;

int32_t restore_window_placement;
// At exit the flag itself is written whatever its value, but the colours and alpha of its group
// only when it is 1. With 0 the file keeps the colours it already had, even if they were changed
// during the run.
int32_t save_work_colour_on_exit;
int32_t save_tool_colour_on_exit;
int32_t save_machine_colour_on_exit;
int32_t save_line_colour_on_exit;
int32_t save_background_colour_on_exit;
// The four window values and saved_show_command are refreshed at exit only when
// restore_window_placement is 1 and the window is not minimised. Height and width are differences
// of edges: left 100 and right 900 give a width of 800.
int32_t saved_window_x;
int32_t saved_window_y;
int32_t saved_window_height;
int32_t saved_window_width;
// The exit code writes the current plat_monitor_count() under SCREENS and leaves this variable as
// it is.
int32_t saved_screen_count;
int32_t saved_show_command;
int32_t command_bar_visible;
int32_t tool_display_visible;
// These constant initialisers are in place before any constructor runs; cfg_reset_settings sets
// the same values again, so both places must change together.
int32_t auto_resize_flags[2] = {1, 1};

// Nonzero is saved as SPECIFIED and zero as PEN COLOR; the same holds for tool_top_colour_mode.
int32_t top_path_colour_mode;
int32_t tool_top_colour_mode;
// Alphas are saved with one decimal, so 0.54 comes back from the file as 0.5.
float work_alpha;
// The exit code writes the work, tool and machine alphas but not this one, so a change to it lasts
// only for the run.
float base_alpha;
float tool_alpha;
float machine_alpha;

// Runs once during start-up through settings_defaults_applied and may be called again to return to
// the defaults. A later call also empties ini_path, after which cfg_save_settings does nothing
// until a path is set. A new variable needs a line here, or a repeated reset would leave its old
// value standing.
void cfg_reset_settings() {
  current_folder.clear();
  program_folder.clear();
  program_file_path.clear();
  ini_path.clear();
  help_file_path.clear();
  tool_table_folder.clear();
  controller_table_folder.clear();
  machine_table_folder.clear();
  tool_table_path = "atc.ttl";
  controller_file_path = "hanuc.ctl";
  machine_file_path = "oguma.mtl";

  work_folder.clear();
  dme_folder.clear();
  dme_read_dialog = 0;
  dmf_read_dialog = 1;
  stl_read_dialog = 1;
  stl_axis_setting = 0;
  stl_filter_on = 0;
  import_in_work_coordinates = 0;
  export_in_work_coordinates = 0;
  input_in_work_coordinates = 0;
  rotation_in_work_coordinates = 0;
  stock_min_corner[0] = 0; stock_min_corner[1] = 0; stock_min_corner[2] = 0;
  // This default block measures 100 by 100 by 30 and is independent of the placement form below,
  // whose sizes are 100, 200 and 50; changing one does not change the other.
  stock_max_corner[0] = 100; stock_max_corner[1] = 100; stock_max_corner[2] = 30;
  block_stock_placement[0] = {-1, 100.0};
  block_stock_placement[1] = {-1, 200.0};
  block_stock_placement[2] = {-1, 50.0};
  // The sizeof covers all six margins because the name is a real array here; zero bytes read as
  // 0.0.
  std::memset(block_stock_margins, 0, sizeof block_stock_margins);
  cylinder_stock_axis = 0;
  cylinder_stock[0] = -80; cylinder_stock[1] = 0; cylinder_stock[2] = 0;
  cylinder_stock[3] = 80; cylinder_stock[4] = 100; cylinder_stock[5] = 40;
  basic_model_path.clear();
  basic_model_set = 0;

  nc_folder_setting.clear();
  log_folder.clear();
  report_folder.clear();
  verify_folder.clear();
  verify_suffix = "txt";
  length_file_append = 0;
  verify_file_append = 0;
  length_naming_mode = 0;
  verify_naming_mode = 1;

  optimize_drawing = 1;
  skip_block_count = 5;
  skip_view_count = 5;
  real_rotation = 0;
  real_rapid = 0;
  mesh_mode = 0;
  work_margins[0] = work_margins[1] = work_margins[2] = 0.0f;
  control_point[0] = 0; control_point[1] = 0; control_point[2] = 200; control_point[3] = 0;
  control_point[4] = 0;
  control_point_in_machine_coordinates = 0;
  load_control_point_mode = CONTROL_POINT_CURRENT;
  new_control_point_mode = CONTROL_POINT_BOX_TOP;
  specified_point_load[0] = 0; specified_point_load[1] = 0; specified_point_load[2] = 100;
  specified_point[0] = 0; specified_point[1] = 0; specified_point[2] = 100;
  tool_base_point = TOOL_BASE_BOTTOM;
  tool_base_point_given = 0;
  minimum_work_pitch = 0.01;
  // Zero until the command line or the settings file sets it: the reader takes PITCH(WORK) and
  // PITCH(MOVE) only while they are 0.
  work_pitch = 0.0;
  initial_work_pitch = 1.0;
  work_pitch_auto = 0;
  auto_pitch_cell_budget = 20000;
  move_pitch_length = 0.0;
  move_pitch_auto = 0;
  move_pitch_auto_ratio = 1.0;
  // The element type must stay float like the target, since memcpy moves raw bytes without
  // conversion. If PROCESS_TOOL_SETTING_COUNT grows without new numbers here, the added settings
  // become 0.
  const float process_defaults[PROCESS_TOOL_SETTING_COUNT] = {0.5f, 5.0f, 1.0f, 3.0f,
                                                              0.1f, 1.0f, 1.0f, 1.0f};
  std::memcpy(process_tool_settings, process_defaults, sizeof process_tool_settings);

  rapid_check_mode = 1;
  holder_check_mode = 0;
  output_length_check_mode = 0;
  height_check_type = 0;
  height_check_offset = 0.0;
  length_check_mode = 0;
  bottom_check_mode = 0;
  spindle_check_mode = 0;
  minimum_spindle_speed = 0.0;
  maximum_spindle_speed = 0.0;
  spindle_range_check = 0;
  // The loop variable is a reference, so the array itself is filled, over its whole length
  // PAIR_CHECK_COUNT.
  for (int32_t& m : pair_check_modes) m = PAIR_CHECK_NO;
  interference_pause_enabled = 0;

  rapid_feedrate_threshold = 999999999.0;
  tool_clearance_mode = 0;
  tool_clearance_length = 0.0;
  arbor_clearance_mode = 0;
  arbor_clearance_length = 0.0;
  tool_display_mode = 1;
  machine_display_mode = 1;
  work_display_mode = 1;
  base_shape_display = 0;
  rotation_centre_display = 0;
  construction_points = 0;
  coordinate_axes_display = 1;
  progress_name_setting.clear();
  sound_enabled = 0;
  ignore_rapid = 0;
  work_offset_distance = 5.0;
  stop_key = 17;
  escape_key = 27;
  undo_level_count = 2;
  perspective_view = 1;
  difference_area = 1;
  difference_margin = 0.1;
  difference_reference_margin = 0.1;
  difference_colour_by_pen = 0;
  difference_pen_number = 1;
  difference_clear_colours_first = 1;
  difference_emphasis_range = 0.0;
  ini_view_centre_set = 0;
  ini_view_centre[0] = ini_view_centre[1] = ini_view_centre[2] = 0.0;
  full_view_work = 0;
  opengl_buffer_mode = 2;
  ime_mode_new = 1;
  difference_target_enabled = 0;
  difference_target_pen = 1;
  tool_dialog_zoom_rate = 2.0;

  editor_program_path = "notepad";
  editor_option = "%1";
  editor_macro_slot = -1;
  exec_macro_name = "ZORVEKJUMP.MAC";
  editor_open_on_select = 0;
  editor_close_at_exit = 0;
  ttl_editor_path = "notepad";
  controller_editor_command = "notepad";
  mtl_editor_path = "notepad";
  ini_editor_path = "notepad";
  def_editor_path = "notepad";
  exec_self_option = "/X2 VOZOV!.NC";

  expand_rate = 5.0;
  max_magazine = 200;
  check_matrix_enabled = 0;
  stl_matrix_name.clear();

  movie_folder.clear();
  movie_auto_name = 0;
  movie_keep_dialogs = 0;

  move_switch_rbuttondown = 0;
  wheel_reverse = 0;

  restore_window_placement = 1;
  save_work_colour_on_exit = 1;
  save_tool_colour_on_exit = 1;
  save_machine_colour_on_exit = 1;
  save_line_colour_on_exit = 1;
  save_background_colour_on_exit = 1;
  // A placeholder for "no placement recorded": all four stay -1 until they are given values, for
  // example by the exit code from the window's own rectangle.
  saved_window_x = -1;
  saved_window_y = -1;
  saved_window_height = -1;
  saved_window_width = -1;
  saved_screen_count = 0;
  saved_show_command = 1;
  command_bar_visible = 0;
  tool_display_visible = 0;
  auto_resize_flags[0] = auto_resize_flags[1] = 1;

  top_path_colour_mode = 1;
  tool_top_colour_mode = 1;
  work_alpha = 0.5f;
  base_alpha = 0.5f;
  tool_alpha = 0.5f;
  machine_alpha = 0.5f;
}

namespace {
// Gives the variables their defaults before anything else in the process reads them.
const int settings_defaults_applied = (cfg_reset_settings(), 1);
}  // namespace
