/*
 * Puts the simulation's shared globals back to their start-up values in one call. State with its
 * own reset routine is handed to that routine, and the rest is assigned directly. Nothing here
 * takes a lock or looks at worker_running, so the caller must make sure that no worker is running.
 */
#include "simulation/sim_reset.h"

#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/editor_line.h"
#include "run/long_edit_guard.h"
#include "run/movie_state.h"
#include "run/plugin_exports.h"
#include "run/progress.h"
#include "run/run_state.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/automation.h"
#include "simulation/check_policy.h"
#include "simulation/command_line.h"
#include "simulation/cut_at_position.h"
#include "simulation/interference_log.h"
#include "simulation/macro_script.h"
#include "simulation/move_source.h"
#include "simulation/movie_writer.h"
#include "simulation/path_replay.h"
#include "run/editor_line.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_swap.h"
#include "simulation/report_warning.h"
#include "simulation/run_control.h"
#include "simulation/run_policy.h"
#include "simulation/run_threads.h"
#include "simulation/status_texts.h"
#include "simulation/tool_report.h"
#include "simulation/turning_spin.h"
#include "simulation/worker_state.h"
#include "simulation/editor_link.h"


void sim_reset_state() {
  sim_reset_run_state();
  sim_reset_current_position();
  sim_reset_position_swap();
  sim_reset_worker_state();
  // sim_run_worker takes its moves through sim_move_source, so a source left from earlier would
  // feed the next run.
  sim_use_interpreter_source();
  sim_reset_path_replay();
  attachment_hit = 0;
  group_alarm_kind = 0;
  shared_position_tool_found = 0;
  // A fresh object restores the member defaults, which are not all empty: settings_file_name
  // becomes "zorvek.ini" again.
  command_line_flags = CommandLineFlags{};
  command_line_text.clear();
  command_line_error.clear();
  sim_reset_automation();
  sim_reset_macro_script();
  command_line_tool_number = 0;
  silent_mode = 0;
  // The export pointers are dropped before plugin_reset_slots runs below, so none set here is
  // still held when the slots are reset.
  sync_get_name_export = nullptr;
  sync_plugin_index = -1;
  sync_exchange_available = 0;
  sync_get_export = nullptr;
  sync_put_export = nullptr;
  plugin_editor_exec_program = nullptr;
  plugin_editor_exec_option = nullptr;
  editor_kind = 0;
  editor_window = 0;
  editor_line_jumps = 0;
  editor_last_line = 0;
  editor_link_reset();
  plugin_exports = PluginExportTable{};
  reader_plugin_index = -1;
  sim_reset_progress();
  long_edit_reset();
  sim_reset_status_display();
  sim_reset_run_policy();
  report_reset_interference_log();
  report_close_tool_report();
  tool_report_requested = 0;
  tool_report_path.clear();
  sim_reset_run_control();
  report_reset_file_failures();
  report_forget_failed_files();
  report_forget_logged_alarm();
  macro_reset_log_failure();
  // movie_recording is the sum of these four, so both are cleared together: triggers 1, 0, 0, 1
  // give 2, which must not outlast them.
  for (int32_t& t : movie_frame_triggers) t = 0;
  movie_recording = 0;
  avi_reset();
  report_reset_warning_file();
  plugin_reset_slots();
  sim_reset_run_threads();
  sim_reset_turning_spin();
}
