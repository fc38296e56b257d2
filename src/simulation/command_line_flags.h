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
};
extern CommandLineFlags command_line_flags;
// The program's command line as started (its first word names the program file).
extern std::string command_line_text;

// Tool number written after a comma behind the tool table name on the command line (0 when none);
// every tool table read makes it the current and standby tool when it is 1 or more.
extern int32_t command_line_tool_number;

// Nonzero for a run without dialogs and view updates.
extern int32_t silent_mode;
