#include "simulation/settings_run.h"

CommandLineFlags command_line_flags;
std::string command_line_text;
int32_t silent_mode = 0;
int32_t movie_frame_triggers[4] = {0, 0, 0, 0};
int32_t movie_recording = 0;
int32_t editor_kind = 0;
EditorTextExport plugin_editor_exec_program = nullptr;
EditorTextExport plugin_editor_exec_option = nullptr;

void sim_reset_settings_run() {
  command_line_flags = CommandLineFlags{};
  command_line_text.clear();
  silent_mode = 0;
  for (int32_t& t : movie_frame_triggers) t = 0;
  movie_recording = 0;
  editor_kind = 0;
  plugin_editor_exec_program = nullptr;
  plugin_editor_exec_option = nullptr;
}
