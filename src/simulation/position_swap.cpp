// The positions shown by the view's I and J keys (see position_swap.h).
#include "simulation/position_swap.h"

#include <atomic>
#include <cstring>

#include "definitions/controller.h"
#include "definitions/tool_table.h"
#include "machine/kinematics.h"
#include "run/current_position.h"
#include "simulation/worker_state.h"
#include "definitions/machine_records.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/run_control.h"

InterferencePositionSnapshot saved_position_state{-1, {}, {}, {}, {}, {}};

namespace {

// The three records as they were before the first swap.
struct SwapBackup {
  int32_t active = 0;
  InterferencePositionSnapshot current{};
  InterferencePositionSnapshot saved{};
  InterferencePositionSnapshot interference{};
} backup;

// The block line that belongs to saved_position_state (state 0: none).
struct KeptBlockLine {
  int32_t state = 0;
  int32_t line = 0;
  char text[PANEL_BLOCK_TEXT_MAX + 1] = {};
  BlockLevel level = {};
} saved_block_line;

// Trades the shown block line with the saved record's and paints it (no run on).
void swap_block_line() {
  if (saved_block_line.state == 0 || run_mode != 0) return;
  KeptBlockLine shown;
  shown.state = ui_block_state;
  shown.line = ui_block_line;
  std::memcpy(shown.text, ui_block_text, sizeof shown.text);
  shown.level = ui_block_level;
  ui_block_state = saved_block_line.state;
  ui_block_line = saved_block_line.line;
  std::memcpy(ui_block_text, saved_block_line.text, sizeof ui_block_text);
  ui_block_level = saved_block_line.level;
  saved_block_line = shown;
  if (run_window_hooks.paint_block_line) run_window_hooks.paint_block_line(ui_block_state, ui_block_line, ui_block_text);
}

void read_current(InterferencePositionSnapshot& s) {
  s.program_position = program_position;
  s.machine_position = machine_position;
  s.work_offset = active_work_offset;
  std::memcpy(s.tool_tip, tool_tip_work_position, sizeof s.tool_tip);
  std::memcpy(s.tool_axis, current_tool_axis, sizeof s.tool_axis);
}

void write_current(const InterferencePositionSnapshot& s) {
  program_position = s.program_position;
  machine_position = s.machine_position;
  active_work_offset = s.work_offset;
  std::memcpy(tool_tip_work_position, s.tool_tip, sizeof s.tool_tip);
  std::memcpy(current_tool_axis, s.tool_axis, sizeof s.tool_axis);
}

void update_rotary_cos_sin() {
  double s = 0.0, c = 1.0;
  kin_axis_sin_cos(machine_position[3], rotary_axis_signs[0], &s, &c);
  rotary_angle_cos_sin[0] = c;
  rotary_angle_cos_sin[1] = s;
  kin_axis_sin_cos(machine_position[4], rotary_axis_signs[1], &s, &c);
  rotary_angle_cos_sin[2] = c;
  rotary_angle_cos_sin[3] = s;
}

// During a held run the view and the panel show the worker's snapshot: it takes the swapped
// values (the worker waits, so the UI thread may publish).
void publish_if_held() {
  if (run_mode != 0) sim_publish_snapshot(1);
}

}  // namespace

int32_t sim_position_swap_allowed() {
  return run_mode == 0 || worker_paused.load(std::memory_order_acquire) != 0 ? 1 : 0;
}

int32_t sim_swap_positions(int32_t kind) {
  if (kind != POSITION_SWAP_SAVED && kind != POSITION_SWAP_INTERFERENCE) return POSITION_SWAP_BAD_KIND;
  if (!sim_position_swap_allowed()) return POSITION_SWAP_RUNNING;
  InterferencePositionSnapshot& record = kind == POSITION_SWAP_SAVED ? saved_position_state : interference_position_snapshot;
  if (!backup.active) {
    read_current(backup.current);
    backup.saved = saved_position_state;
    backup.interference = interference_position_snapshot;
    backup.active = 1;
  }
  InterferencePositionSnapshot now{};
  read_current(now);
  write_current(record);
  // The record keeps its tool number; only the positions trade places.
  const int32_t tool = record.tool_number;
  record = now;
  record.tool_number = tool;
  update_rotary_cos_sin();
  publish_if_held();
  if (kind == POSITION_SWAP_SAVED) swap_block_line();
  return POSITION_SWAP_OK;
}

void sim_swap_back_positions() {
  if (!backup.active) return;
  write_current(backup.current);
  saved_position_state = backup.saved;
  interference_position_snapshot = backup.interference;
  backup.active = 0;
  update_rotary_cos_sin();
  publish_if_held();
}

int32_t sim_positions_swapped() { return backup.active; }

void sim_keep_current_position(int32_t with_block_line) {
  InterferencePositionSnapshot& s = saved_position_state;
  s.tool_number = current_tool_number;
  read_current(s);
  saved_block_line = KeptBlockLine{};
  if (with_block_line == KEEP_NO_BLOCK_LINE) return;
  if (with_block_line == KEEP_START_BLOCK_LINE) {
    // As the block line reads before the run's first block: the program, no line of it.
    saved_block_line.state = 1;
    return;
  }
  saved_block_line.state = ui_block_state;
  saved_block_line.line = ui_block_line;
  std::memcpy(saved_block_line.text, ui_block_text, sizeof saved_block_line.text);
  saved_block_line.level = ui_block_level;
}

void sim_keep_swapped_positions() { backup.active = 0; }

void sim_reset_position_swap() {
  saved_position_state = InterferencePositionSnapshot{-1, {}, {}, {}, {}, {}};
  backup = SwapBackup{};
  saved_block_line = KeptBlockLine{};
}
