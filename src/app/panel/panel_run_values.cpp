// The read side of the panel during a run (see panel_run_values.h).
#include "app/panel/panel_run_values.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/plugin_exports.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"

#include <algorithm>
#include <cstring>


// Collects what the panel shows into one record, from the worker's published snapshot during a run
// and from the live globals when idle. Each read starts as a copy of panel_run, so fields that a
// branch leaves alone keep the value already shown. The poll passes the result on to
// panel_apply_run_values.
PanelRunValues panel_run;

namespace {

// Both sources deliver a RunModes, so the running and the idle panel get their modes the same way.
void apply_modes(PanelRunValues& out, const RunModes& m) {
  out.tcp_mode = m.tcp_mode;
  out.work_plane_active = m.work_plane_active;
  out.angle_correction_mode = m.angle_correction_mode;
  out.coordinate_rotation_active = m.coordinate_rotation_active;
  out.polar_interpolation_active = m.polar_interpolation_active;
  out.cylindrical_interpolation_active = m.cylindrical_interpolation_active;
  out.active_plane = m.active_plane;
  out.cylinder_axis_index = m.cylinder_axis_index;
  out.cylinder_angle_divisor = m.cylinder_angle_divisor;
  out.cylinder_radius = m.cylinder_radius;
}

// The block line the run shows now differs from the one the panel holds.
bool block_changed(const PanelRunValues& held) {
  return ui_block_line != held.block_line || std::strcmp(ui_block_text, held.block_text) != 0 ||
         ui_block_level.depth != held.subprogram_depth ||
         std::strncmp(ui_block_level.name, held.subprogram_name, sizeof held.subprogram_name) != 0;
}

}  // namespace

void panel_copy_text(char* field, int32_t capacity, const char* text) {
  // Also keeps capacity - 1 from going negative before the cast to size_t. With capacity 4,
  // "G01X5" becomes "G01" and a zero.
  if (field == nullptr || capacity <= 0) return;
  if (text == nullptr) text = "";
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(capacity - 1));
  std::memcpy(field, text, n);
  field[n] = 0;
}

void panel_read_run_values(PanelRunValues& out) {
  // The constructor passes panel_run itself as out, so the block comparison below must come before
  // the block fields are written.
  out = panel_run;
  out.run_mode = run_mode;
  // Cleared after the copy, or a block already reported would count as new at the next poll.
  out.new_block = 0;
  // The worker thread can still exist with run_mode 0; its snapshot is used until the thread is
  // gone.
  if (run_mode > 0 || sim_thread_exists(THREAD_WORKER)) {
    // During a run only what the worker published: its snapshot and the run-control block line.
    const WorkerSnapshot snap = sim_read_snapshot();
    out.sequence = snap.sequence;
    out.program_position = snap.program_position;
    out.machine_position = snap.machine_position;
    for (int32_t k = 0; k < 3; ++k) {
      out.tool_tip[k] = snap.tool_tip[k];
      out.tool_axis[k] = snap.tool_axis[k];
    }
    apply_modes(out, snap.modes);
    out.held = worker_paused.load(std::memory_order_acquire) != 0 ? 1 : 0;
    out.blink_phase = hold_blink_phase.load(std::memory_order_acquire);
    if (block_changed(panel_run)) {
      out.new_block = 1;
      out.block_line = ui_block_line;
      panel_copy_text(out.block_text, sizeof out.block_text, ui_block_text);
      out.subprogram_depth = ui_block_level.depth;
      panel_copy_text(out.subprogram_name, sizeof out.subprogram_name, ui_block_level.name);
    }
    // The reader plug-in's fields are not read during a run and keep the held values.
    return;
  }
  out.held = 0;
  out.program_position = program_position;
  out.machine_position = machine_position;
  // Idle, the tip is shown at the program position; tool_axis keeps its held value.
  for (int32_t k = 0; k < 3; ++k) out.tool_tip[k] = program_position[k];
  apply_modes(out, sim_current_modes());
  // The range check guards the array index: the next line reads the slot only if it passed.
  out.reader_plugin = reader_plugin_index >= 0 && reader_plugin_index < PLUGIN_READER_SLOTS ? 1 : 0;
  out.reader_ijk = out.reader_plugin && plugin_exports.reader[reader_plugin_index].path_ijk != nullptr ? 1 : 0;
  out.motion_kind = motion_kind;
  for (int32_t k = 0; k < 3; ++k) out.move_end[k] = move_end[k];
  out.feed = block_feed;
}
