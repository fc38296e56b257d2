// Run, command-line and plug-in values that the settings file reads or fills.
#pragma once

#include <cstdint>
#include <string>

// What the command-line parser found before the settings file is read.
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

// Nonzero for a run without dialogs and view updates.
extern int32_t silent_mode;

// Movie recording: the four frame triggers (tool change, axis change, one block, every update) and
// their sum.
extern int32_t movie_frame_triggers[4];
extern int32_t movie_recording;

// External editor link: 99 is the editor plug-in.
extern int32_t editor_kind;
constexpr int32_t EDITOR_KIND_PLUGIN = 99;

// Editor plug-in exports, empty while no editor plug-in is loaded. Each is handed the settings text
// and may replace it.
using EditorTextExport = void (*)(std::string& text);
extern EditorTextExport plugin_editor_exec_program;  // "ZOEDITOREXECPROGRAM"
extern EditorTextExport plugin_editor_exec_option;   // "ZOEDITOREXECOPTION"

// Restores the values above to their start-up state.
void sim_reset_settings_run();
