// What the command-line parser found: the named definition files, the stock and offset requests,
// the tool number behind the tool table name, silent mode and the command line as started. The
// parser fills them before the settings file is read; the readers consult them. UI thread at
// start-up. Allocates only the strings. Reset by sim_reset_state.
#pragma once


#include <cstdint>
#include <string>

struct CommandLineFlags {
  std::string settings_file_name = "zorvek.ini";  // given names end in ".INI"
  int32_t settings_file_given = 0;
  std::string colour_file_path;  // colour file to read at start-up
  int32_t colour_file_given = 0;
  std::string tool_table_name;
  int32_t tool_table_given = 0;
  std::string controller_file_name;
  int32_t controller_file_given = 0;
  std::string machine_file_name;
  int32_t machine_file_given = 0;
  int32_t window_rect_given = 0;       // X, Y, HEIGHT, WIDE, SCREENS are not read
  int32_t load_work_requested = 0;     // with stock_kind
  int32_t stock_kind = 0;              // 1 block by corners, 2 block by sides, 3 cylinder
  int32_t control_point_given = 0;
  int32_t offset_value_given = 0;
  int32_t work_difference_requested = 0;

  // Files named on the command line (besides the definition files above).
  std::string macro_file_path;       // .MAC run by the automation thread
  int32_t macro_file_given = 0;
  std::string work_file_path;        // work to load; empty when a stock is defined instead
  std::string basic_model_path;      // option K
  std::string basic_model_title;     // its file name, at most 64 bytes
  std::string process_save_path;     // option O: the work is saved there after the step
  std::string nc_file_path;          // NC program
  int32_t nc_file_given = 0;

  // Automation steps (the run mode itself is automation_run_mode of the run control).
  int32_t keep_stock_on_select = 0;           // suffix 0 of X1-X6
  int32_t keep_interference_file_closed = 0;  // suffix n of X5
  int32_t abort_exit_code_enabled = 0;        // X5, X6: an aborted run exits with -1
  int32_t title_progress_mode = 0;
  int32_t verify_report_mode = 0;             // 0 none, 1 report, 5 batch, 6 batch and silent
  int32_t verify_after_cut = 0;               // VA
  int32_t save_work_format = 0;               // 0 none, 1 by extension, 2 STL text, 3 binary, 4 big-endian
  int32_t work_move_requested = 0;
  double work_move_vector[3] = {0.0, 0.0, 0.0};
  int32_t work_rotate_requested = 0;
  int32_t load_rotation_axis = 2;             // 0 X, 1 Y, 2 Z
  double rotation_angle = 0.0;                // degrees
  int32_t work_paint_requested = 0;           // 1 paint all, 2 remove the paint
  int32_t work_pen_strip_requested = 0;       // pen 1-15, 16 all
  int32_t automation_requested = 0;

  // Difference painting (option XD and the macro command DIFF): read by the difference command when
  // difference_argument_given is set (difference_area 0: no sign was given, the side stays).
  int32_t difference_argument_given = 0;
  int32_t difference_area = 0;
  double difference_margin = 0.0;
  int32_t difference_colour_by_pen = 0;
  int32_t difference_pen_number = 0;
  int32_t difference_clear_colours_first = 1;
  double difference_emphasis_range = 0.0;

  // Stock and start values given on the command line (stock_kind above says which).
  double stock_min_corner[3] = {0.0, 0.0, 0.0};
  double stock_max_corner[3] = {0.0, 0.0, 0.0};
  double cylinder_stock[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  int32_t cylinder_stock_axis = 2;
  double program_position[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  int32_t program_position_count = 0;
  int32_t control_point_in_machine_coordinates = 0;
  int32_t pitch_given = 0;                    // option P: work_pitch and move_pitch_length below
  double work_pitch = 0.0;
  double move_pitch_length = 0.0;
  int32_t main_thread_processor = -1;
  int32_t panel_font_height = 0;
  int32_t no_menu = 0;
  int32_t window_rect[4] = {0, 0, 0, 0};
  int32_t stl_axis = 0;                       // +1/+2/+3 = +X/+Y/+Z, negative for -, 0 none
  int32_t stl_axis_given = 0;
  // The import transform items (,MX ,S ...) go straight to the import settings
  // (definitions/import_transform.h).
  // One-shot coordinate overrides: -1 none, 0 machine, 1 workpiece coordinates.
  int32_t work_import_coordinates_override = -1;
  int32_t basic_import_coordinates_override = -1;
  int32_t save_export_coordinates_override = -1;
};
extern CommandLineFlags command_line_flags;
// The program's command line as started (its first word names the program file).
extern std::string command_line_text;
// Sets command_line_text from the program's arguments, argv[0] first: the words joined by one
// space, a word holding a space or a tab in double quotes, so that the first word stays the whole
// program path ("/opt/my tools/zorvek") however it was installed.
void set_command_line_text(int argc, char** argv);

// Tool number written after a comma behind the tool table name on the command line (0 when none);
// every tool table read makes it the current and standby tool when it is 1 or more.
extern int32_t command_line_tool_number;

// Nonzero for a run without dialogs and view updates.
extern int32_t silent_mode;
