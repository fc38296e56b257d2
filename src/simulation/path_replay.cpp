// The tool-path replay; see path_replay.h.
#include "simulation/path_replay.h"

#include <cmath>
#include <cstdlib>

#include "platform/platform.h"
#include "run/current_position.h"
#include "simulation/mode_blocks.h"
#include "simulation/move_source.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "run/progress.h"
#include "simulation/sim_worker.h"
#include "simulation/tool_report.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"
#include "definitions/colour_sets.h"
#include "definitions/colours.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/frame_state.h"
#include "nc/move_record.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/tool_offsets.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

// Runs the program through the shared move source and worker helpers and turns the resulting tool
// tips into primitives for a sink. One call of sim_draw_tool_path saves the shared globals, opens
// the source, pulls moves until it ends or an abort is requested, and then restores the globals.
// Each move may first change the tool, is then filtered by the block modes, and ends in draw_move
// or draw_nurbs. These two start their strip at tool_tip_work_position and leave that global at
// the move's last point, so consecutive strips join up. The helpers therefore depend on moves
// being handled strictly in program order.
int32_t path_list_kind = 0;
int64_t nc_file_write_time = 0;
int32_t path_hide_rapid = 0;

namespace {

// Everything the replay moves or selects, saved at its start and put back at its end.
struct SavedPathState {
  // A global that the replay begins to change needs a field here and a line in both save and
  // restore, otherwise the value reached by the path stays behind for the next run.
  int32_t current_tool_number, standby_tool_number, block_tool_number, work_offset_index, step_cut_state;
  int32_t worker_stop_flag, machine_coordinate_move;
  AxisPosition active_work_offset, program_position, machine_position, machine_move_start, machine_move_target;
  double tool_tip[3], tool_axis[3], rotary_cos_sin[4], radii_start[2], radii_end[2], weights[2], delta[5];
  double spindle_orientation_angle;
  double tcp_reference[2], tcp_table_cos_sin[4];
  AxisPosition plane_machine;
  double plane_targets[2];
  int32_t plane_move;
  // The tool is kept as whole records rather than as a number alone, because selecting the number
  // again would read the tool table, which may have been edited in the meantime.
  ToolEntry tool;
  ToolLengthEntry lengths;
  HolderProfile holder;
  ToolOptFeedTable opt_feed;
  float tool_length;
  // The rebuild flags: the replay's tool selections and resets raise them, yet it changes nothing
  // that a list shows.
  uint8_t list_flags[VIEW_LIST_MACHINE_PART_COUNT];
  uint8_t tool_flags[LIST_DIRTY_TOOL_COUNT];
  uint8_t tool_lists, triad, axes;
};

void save(SavedPathState& s) {
  s.current_tool_number = current_tool_number;
  s.standby_tool_number = standby_tool_number;
  s.block_tool_number = block_tool_number;
  s.work_offset_index = work_offset_index;
  s.step_cut_state = step_cut_state;
  s.worker_stop_flag = worker_stop_flag;
  s.machine_coordinate_move = machine_coordinate_move;
  s.active_work_offset = active_work_offset;
  s.program_position = program_position;
  s.machine_position = machine_position;
  s.machine_move_start = machine_move_start;
  s.machine_move_target = machine_move_target;
  for (int i = 0; i < 3; ++i) {
    s.tool_tip[i] = tool_tip_work_position[i];
    s.tool_axis[i] = current_tool_axis[i];
  }
  for (int i = 0; i < 4; ++i) s.rotary_cos_sin[i] = rotary_angle_cos_sin[i];
  for (int i = 0; i < 2; ++i) {
    s.radii_start[i] = rotary_radii_start[i];
    s.radii_end[i] = rotary_radii_end[i];
    s.weights[i] = rotary_degree_weights[i];
  }
  for (int i = 0; i < 5; ++i) s.delta[i] = move_delta[i];
  s.spindle_orientation_angle = spindle_orientation_angle;
  for (int i = 0; i < 2; ++i) s.tcp_reference[i] = tcp_rotary_reference[i];
  for (int i = 0; i < 4; ++i) s.tcp_table_cos_sin[i] = tcp_table_angle_cos_sin[i];
  s.plane_machine = plane_machine_position;
  for (int i = 0; i < 2; ++i) s.plane_targets[i] = plane_rotary_targets[i];
  s.plane_move = plane_rotary_move;
  s.tool = current_tool;
  s.lengths = tool_current_lengths;
  s.holder = current_holder;
  s.opt_feed = current_tool_opt_feed_table;
  s.tool_length = current_tool_length;
  // The flags are read one after another, not as one snapshot; this relies on no run being active
  // while the path is replayed.
  for (int i = 0; i < VIEW_LIST_MACHINE_PART_COUNT; ++i) s.list_flags[i] = list_dirty_flags[i].load();
  for (int i = 0; i < LIST_DIRTY_TOOL_COUNT; ++i) s.tool_flags[i] = tool_list_dirty_flags[i].load();
  s.tool_lists = tool_lists_dirty.load();
  s.triad = axis_triad_dirty.load();
  s.axes = coordinate_axes_dirty.load();
}

void restore(const SavedPathState& s) {
  // The saved tool is selected again first (its rings and derived geometry), then every saved value
  // goes back, so that a tool table edited since the selection does not show through.
  current_tool_number = s.current_tool_number;
  // A tool number outside the magazine range is not selected, but the saved tool records below are
  // still put back.
  if (tool_magazine_in_range(s.current_tool_number)) tool_select_current(s.current_tool_number, work_pitch);
  current_tool = s.tool;
  tool_current_lengths = s.lengths;
  current_holder = s.holder;
  current_tool_opt_feed_table = s.opt_feed;
  current_tool_length = s.tool_length;
  standby_tool_number = s.standby_tool_number;
  work_offset_index = s.work_offset_index;
  // The interpreter reset comes before the remaining assignments, so whatever it writes to the
  // block tool, offsets, positions or rotary values is overwritten with the saved ones.
  nc_reset_state();
  block_tool_number = s.block_tool_number;
  step_cut_state = s.step_cut_state;
  worker_stop_flag = s.worker_stop_flag;
  machine_coordinate_move = s.machine_coordinate_move;
  active_work_offset = s.active_work_offset;
  program_position = s.program_position;
  machine_position = s.machine_position;
  machine_move_start = s.machine_move_start;
  machine_move_target = s.machine_move_target;
  for (int i = 0; i < 3; ++i) {
    tool_tip_work_position[i] = s.tool_tip[i];
    current_tool_axis[i] = s.tool_axis[i];
  }
  for (int i = 0; i < 4; ++i) rotary_angle_cos_sin[i] = s.rotary_cos_sin[i];
  for (int i = 0; i < 2; ++i) {
    rotary_radii_start[i] = s.radii_start[i];
    rotary_radii_end[i] = s.radii_end[i];
    rotary_degree_weights[i] = s.weights[i];
  }
  for (int i = 0; i < 5; ++i) move_delta[i] = s.delta[i];
  spindle_orientation_angle = s.spindle_orientation_angle;
  for (int i = 0; i < 2; ++i) tcp_rotary_reference[i] = s.tcp_reference[i];
  for (int i = 0; i < 4; ++i) tcp_table_angle_cos_sin[i] = s.tcp_table_cos_sin[i];
  plane_machine_position = s.plane_machine;
  for (int i = 0; i < 2; ++i) plane_rotary_targets[i] = s.plane_targets[i];
  plane_rotary_move = s.plane_move;
  // The dirty flags go back last because the tool selection and the reset above raise them;
  // restored earlier, they would trigger list rebuilds although nothing visible changed.
  for (int i = 0; i < VIEW_LIST_MACHINE_PART_COUNT; ++i) list_dirty_flags[i].store(s.list_flags[i]);
  for (int i = 0; i < LIST_DIRTY_TOOL_COUNT; ++i) tool_list_dirty_flags[i].store(s.tool_flags[i]);
  tool_lists_dirty.store(s.tool_lists);
  axis_triad_dirty.store(s.triad);
  coordinate_axes_dirty.store(s.axes);
}

// Emits the primitives of the replay and counts them.
struct Emitter {
  // Held by reference, so the sink must outlive the emitter. Its begin, vertex and end callbacks
  // are called without a test and must be set; stipple may be null.
  const PathSink& sink;
  int32_t primitives = 0;
  int32_t stippled = 0;

  void stipple(int32_t on) {
    // The sink hears only of changes. The emitter starts with dashing off, so the sink must start
    // in that state too.
    if (on == stippled) return;
    stippled = on;
    if (sink.stipple) sink.stipple(sink.data, on);
  }
  void begin(int32_t primitive, int32_t colour) {
    ++primitives;
    sink.begin(sink.data, primitive, colour);
  }
  void vertex(const double p[3]) { sink.vertex(sink.data, p); }
  void end() { sink.end(sink.data); }
};

// Path kind 1 takes precedence over the single-colour mode, which takes precedence over the pen. A
// pen code outside the colour table falls back to code 0.
int32_t path_colour() {
  if (path_list_kind == 1) return PATH_COLOUR_CUT;
  if (top_path_colour_mode != 0) return PATH_COLOUR_TOP;
  return current_pen >= 0 && current_pen < PEN_COLOUR_COUNT ? current_pen : 0;
}

// A vertex is drawn unless the path is coloured by pen and the current pen's path flag is off.
bool pen_shows_path() {
  if (top_path_colour_mode != 0) return true;
  const int32_t pen = current_pen >= 0 && current_pen < PEN_COLOUR_COUNT ? current_pen : 0;
  return pen_colour_flags[1][pen] != 0;
}

// Tool changes by the worker's rules, without the group test, the per-process save and the tool
// display; every plain change starts a process.
void tool_change(const SimMove& move) {
  const int32_t t = move.tool_number;
  if (atc_type == ATC_WAIT2) {
    // Here the waiting tool goes into the spindle and the block's own number becomes the next
    // waiting tool. With tool 5 on standby, a change block naming tool 7 makes 5 current and puts
    // 7 on standby. A code 6 block with a negative requested_tool falls through to the plain
    // change below.
    if (move.m_code == 6 && move.requested_tool >= 0) {
      report_write_tool_line();
      step_cut_state = STEP_NONE;
      current_tool_number = standby_tool_number;
      if (tool_magazine_in_range(current_tool_number)) tool_select_current(current_tool_number, work_pitch);
      standby_tool_number = t;
      kin_tool_tip_from_machine_axes(machine_position, tool_tip_work_position, current_tool_axis);
      return;
    }
    if (move.m_code != 6) {
      standby_tool_number = t;
      return;
    }
  } else if (!(atc_type == ATC_DIRECT || move.m_code == 6)) {
    standby_tool_number = t;
    return;
  }
  // A number outside the magazine leaves the current tool, the standby tool and the process count
  // as they are.
  if (!tool_magazine_in_range(t)) return;
  standby_tool_number = t;
  report_write_tool_line();
  step_cut_state = STEP_NONE;
  current_tool_number = t;
  tool_select_current(t, work_pitch);
  block_tool_number = -1;
  if (controller_dialect == 11 || dialect_siemens) nc_compute_control_point_offset();
  // The machine axes stay where they are during a change, so the tip and the tool axis are derived
  // again for the new tool; the next strip starts from this tip.
  kin_tool_tip_from_machine_axes(machine_position, tool_tip_work_position, current_tool_axis);
  ++process_index;
}

// The tip of a path point: program position p, or the machine axes m for a machine-axis move.
void path_tip(const AxisPosition& p, const AxisPosition& m, double out[3]) {
  double axis[3];
  // Besides returning the tip in out, the result is stored in the shared tip and axis, which
  // tcp_machine_end and the start of the next strip read.
  sim_update_positions_for_path(p, m, out, axis);
  for (int i = 0; i < 3; ++i) {
    tool_tip_work_position[i] = out[i];
    current_tool_axis[i] = axis[i];
  }
}

// The machine axes at the end of a move under tool centre point control (the path's derivation
// leaves them alone).
void tcp_machine_end(const AxisPosition& end) {
  // The two rotary axes are the programmed end plus work offset plus the control reference: an end
  // of 30 with offset 5 and reference 2 gives 37. The linear axes are then solved backwards from
  // the stored tip, so the last path_tip of the move must have run before this.
  const double m3 = end[3] + active_work_offset[3] + tcp_rotary_reference[0];
  const double m4 = end[4] + active_work_offset[4] + tcp_rotary_reference[1];
  double xyz[3];
  kin_machine_axes_from_tool_tip(tool_tip_work_position, m3, m4, xyz);
  for (int i = 0; i < 3; ++i) machine_position[i] = xyz[i];
  machine_position[3] = m3;
  machine_position[4] = m4;
}

// One move: a strip from its start through its steps (or straight to its end).
void draw_move(Emitter& e, const SimMove& move) {
  const bool rapid = move.kind == 0;
  const bool straight_kind = move.kind == 0 || move.kind == 1;
  const bool rotary = move_delta[3] != 0.0 || move_delta[4] != 0.0;
  // A rapid or linear move is planned as a single straight piece when path kind 1 asks for it, or
  // when neither rotary axis moves and cylindrical interpolation is off. Otherwise the tip can
  // follow a curve and the move needs its steps.
  const bool single = straight_kind && (path_list_kind == 1 || (!rotary && !cylindrical_interpolation));
  machine_coordinate_move = move.machine_move;
  if (tilted_plane_state == -1) tilted_plane_state = 0;
  StepPlan plan;
  // A move that cannot be planned returns before any begin, so the sink never receives an
  // unfinished primitive.
  if (!sim_plan_steps(move, single ? 1 : 0, plan)) return;

  // Hidden moves are still stepped below and merely send no vertices; skipping them altogether
  // would start the next visible strip at an old position.
  const bool hidden = rapid && path_hide_rapid;
  const bool shown = !hidden && pen_shows_path();
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = tool_tip_work_position[i];
  if (shown && construction_points) {
    e.stipple(0);
    e.begin(PATH_POINTS, PATH_COLOUR_CONSTRUCTION);
    e.vertex(p);
    e.end();
  }
  if (shown) {
    e.stipple(rapid ? 1 : 0);
    e.begin(PATH_LINE_STRIP, path_colour());
    e.vertex(p);
  }
  // Stepping works on copies, so program_position still holds the start of the move while its
  // points are computed.
  AxisPosition q = program_position, m = machine_position;
  double spindle = spindle_orientation_angle;
  // Point 0 was already emitted as the start, so the steps run from 1 to plan.n inclusive: 4 steps
  // give a strip of 5 vertices.
  for (int64_t j = 1; j <= plan.n; ++j) {
    sim_step_point(move, plan, j, q, m, &spindle);
    path_tip(q, m, p);
    if (shown) e.vertex(p);
  }
  if (shown) e.end();
  // A machine-axis move has no programmed end to take over, so program_position stays unchanged
  // for it.
  if (!plan.machine_axes) program_position = move.end;
  if (tcp_mode != 0 && !plan.machine_axes) tcp_machine_end(move.end);
  // Start and target both collapse onto the position reached, so the next move begins here with no
  // distance left over.
  machine_move_start = machine_move_target = machine_position;
}

// A NURBS move: its start and every evaluated point of every span.
void draw_nurbs(Emitter& e) {
  const bool shown = pen_shows_path();
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = tool_tip_work_position[i];
  if (shown) {
    e.stipple(0);
    e.begin(PATH_LINE_STRIP, path_colour());
    e.vertex(p);
  }
  if (sim_move_source.nurbs_span && sim_move_source.nurbs_point) {
    double u0, u1, length;
    for (int32_t j = 0; sim_move_source.nurbs_span(j, &u0, &u1, &length) == 1; ++j) {
      // Spans without parameter length, as repeated knots produce, add no points; the loop goes on
      // with the next span until nurbs_span stops returning 1.
      if (!(u0 < u1)) continue;
      const int64_t n = sim_step_count(length, move_pitch_length);
      for (int64_t k = 1; k <= n; ++k) {
        AxisPosition q = program_position;
        // The last point takes u1 itself instead of the computed value, so rounding leaves no gap
        // between spans. From 0 to 0.5 in 4 steps the parameters are 0.125, 0.25, 0.375 and 0.5.
        const double u = k == n ? u1 : u0 + (u1 - u0) * static_cast<double>(k) / static_cast<double>(n);
        sim_move_source.nurbs_point(j, u, q);
        // Only the three linear axes are taken from the evaluated point; the rotary axes keep the
        // values they had before the curve.
        for (int i = 0; i < 3; ++i) program_position[i] = q[i];
        path_tip(program_position, machine_position, p);
        if (shown) e.vertex(p);
      }
    }
  }
  if (shown) e.end();
  machine_move_start = machine_move_target = machine_position;
}

}  // namespace

int32_t sim_draw_tool_path(const PathSink& sink) {
  SavedPathState saved;
  // Must come before the first assignment to any shared value, since both the failure exit and the
  // normal exit restore from it.
  save(saved);
  Emitter e{sink};
  rotary_radii_start[0] = rotary_radii_start[1] = rotary_radii_end[0] = rotary_radii_end[1] = 1.0;
  worker_stop_flag = 0;
  nc_file_write_time = plat_file_time(nc_file_path);
  const int32_t opened = sim_move_source.open();
  if (opened != 1) {
    if (sim_move_source.close) sim_move_source.close();
    restore(saved);
    // An open result of 0 is turned into -1, because 0 as a return value means a replay that
    // emitted no primitives.
    return opened < 0 ? opened : -1;
  }
  sim_progress_begin_for_nc(nc_file_path, "パス表示", "Draw Path");
  // The start point: its tip is the first path point; the machine is placed at it (at the arbor's
  // top when the tool's base point is there).
  double axis[3];
  sim_update_positions_for_path(program_position, machine_position, tool_tip_work_position, axis);
  for (int i = 0; i < 3; ++i) current_tool_axis[i] = axis[i];
  // The distance from the tool's length up to the gauge length: gauge 100 and length 80 give 20.
  // It raises Z for a base point at the arbor's top, or shifts along base_tool_direction with an
  // angle head.
  const double d = tool_gauge_length - static_cast<double>(current_tool_length);
  if (angle_head_active) {
    for (int i = 0; i < 3; ++i) machine_position[i] += d * base_tool_direction[i];
  } else if (tool_base_point == TOOL_BASE_ARBOR_TOP) {
    machine_position[2] += d;
  }
  machine_move_start = machine_move_target = machine_position;
  SimMove move{};
  // An abort leaves the loop like the end of the program does, so the source is still closed and
  // the state restored; the primitives emitted so far are counted in the result.
  while (abort_requested.load(std::memory_order_acquire) == 0) {
    const int32_t got = sim_move_source.next_move(move);
    if (got <= 0) {
      if (got < 0) worker_stop_flag = 1;
      break;
    }
    if (move.skipped) continue;
    // The change comes before the block modes and the motion, so a move in the same block is
    // traced with the new tool.
    if (move.tool_number >= 0 && tool_change_step_count == 0) tool_change(move);
    if (sim_handle_block_modes(move, 1) == BLOCK_MODE_NEXT) continue;
    if (move.has_motion) sim_progress_update_if_counted(0);
    // Curves branch off before sim_prepare_path_move, because draw_nurbs takes its points from the
    // source's span functions and needs no step plan.
    if (move.kind == 132) {
      draw_nurbs(e);
      continue;
    }
    if (sim_prepare_path_move(move) != 1) continue;
    draw_move(e, move);
  }
  // Ends with dashing off, so the sink is left in the state it started in even when the last move
  // was a rapid.
  e.stipple(0);
  if (sim_move_source.close) sim_move_source.close();
  // process_index is not among the saved values. It is carried across restore by hand so that the
  // count reached by the replay survives the reset in there.
  const int32_t process = process_index;
  restore(saved);
  process_index = process;
  sim_progress_end_if_counted();
  return e.primitives;
}

void sim_reset_path_replay() {
  path_list_kind = 0;
  path_hide_rapid = 0;
  nc_file_write_time = 0;
}
