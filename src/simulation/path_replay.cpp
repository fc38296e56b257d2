// The tool-path replay; see path_replay.h.
#include "simulation/path_replay.h"

#include <cmath>
#include <cstdlib>

#include "definitions/definitions.h"
#include "machine/machine.h"
#include "nc/nc.h"
#include "simulation/current_position.h"
#include "simulation/move_source.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "simulation/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/worker_state.h"

int32_t path_list_kind = 0;
int32_t path_hide_rapid = 0;

namespace {

// Everything the replay moves or selects, saved at its start and put back at its end.
struct SavedPathState {
  int32_t current_tool_number, standby_tool_number, block_tool_number, work_offset_index, step_cut_state;
  int32_t worker_stop_flag, machine_coordinate_move;
  AxisPosition active_work_offset, program_position, machine_position, machine_move_start, machine_move_target;
  double tool_tip[3], tool_axis[3], rotary_cos_sin[4], radii_start[2], radii_end[2], weights[2], delta[5];
  double spindle_orientation_angle;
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
  s.tool = current_tool;
  s.lengths = tool_current_lengths;
  s.holder = current_holder;
  s.opt_feed = current_tool_opt_feed_table;
  s.tool_length = current_tool_length;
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
  if (tool_magazine_in_range(s.current_tool_number)) tool_select_current(s.current_tool_number, work_pitch);
  current_tool = s.tool;
  tool_current_lengths = s.lengths;
  current_holder = s.holder;
  current_tool_opt_feed_table = s.opt_feed;
  current_tool_length = s.tool_length;
  standby_tool_number = s.standby_tool_number;
  work_offset_index = s.work_offset_index;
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
  for (int i = 0; i < VIEW_LIST_MACHINE_PART_COUNT; ++i) list_dirty_flags[i].store(s.list_flags[i]);
  for (int i = 0; i < LIST_DIRTY_TOOL_COUNT; ++i) tool_list_dirty_flags[i].store(s.tool_flags[i]);
  tool_lists_dirty.store(s.tool_lists);
  axis_triad_dirty.store(s.triad);
  coordinate_axes_dirty.store(s.axes);
}

// Emits the primitives of the replay and counts them.
struct Emitter {
  const PathSink& sink;
  int32_t primitives = 0;
  int32_t stippled = 0;

  void stipple(int32_t on) {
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

void tool_change(const SimMove& move) {
  const int32_t t = move.tool_number;
  if (!(atc_type == ATC_DIRECT || move.m_code == 6)) {
    standby_tool_number = t;
    return;
  }
  if (!tool_magazine_in_range(t)) return;
  standby_tool_number = t;
  step_cut_state = STEP_NONE;
  current_tool_number = t;
  tool_select_current(t, work_pitch);
  block_tool_number = -1;
  if (controller_dialect == 11 || dialect_siemens) nc_compute_control_point_offset();
  sim_update_current_position();
  ++process_index;
}

// The tool tip at program position p (or, for a machine-axis move, at machine axes m).
void tip_at_program(const AxisPosition& p, double out[3]) {
  program_position = p;
  sim_update_current_position();
  for (int i = 0; i < 3; ++i) out[i] = tool_tip_work_position[i];
}

void tip_at_machine(const AxisPosition& m, double out[3]) {
  machine_position = m;
  kin_tool_tip_from_machine_axes(machine_position, tool_tip_work_position, current_tool_axis);
  for (int i = 0; i < 3; ++i) out[i] = tool_tip_work_position[i];
}

// One move: a strip from its start through its steps (or straight to its end).
void draw_move(Emitter& e, const SimMove& move) {
  const bool rapid = move.kind == 0;
  const bool arc = move.kind == 2 || move.kind == 3;
  const bool machine_axes = move.machine_move == 2;
  double delta[5];
  for (int i = 0; i < 5; ++i) delta[i] = move.end[i] - move.start[i];
  if (!arc && !machine_axes) {
    bool any = false;
    for (double d : delta) any = any || d != 0.0;
    if (!any) return;
  }
  if (arc && !(move.arc_length > 0.0)) return;
  const bool rotary = delta[3] != 0.0 || delta[4] != 0.0;
  const bool straight = !arc && (path_list_kind == 1 || !rotary);

  int64_t n = 1;
  if (!straight) {
    double length;
    if (arc) {
      const double h = move.end[move.plane_normal] - move.start[move.plane_normal];
      length = std::sqrt(h * h + move.arc_length * move.arc_length);
    } else {
      if (machine_axis_count == 5 && rotary_type != ROTARY_NONE) {
        rotary_radii_start[0] = rotary_radii_end[0];
        rotary_radii_start[1] = rotary_radii_end[1];
        kin_rotary_radii(move.machine_target, rotary_radii_end);
      }
      double w[2];
      for (int k = 0; k < 2; ++k) w[k] = sim_rotary_degree_weight(rotary_radii_start[k], rotary_radii_end[k]);
      length = sim_weighted_move_length(delta, w);
    }
    n = sim_step_count(length, move_pitch_length);
  }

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
  const AxisPosition start_machine = machine_position;
  const double dn = static_cast<double>(n);
  const double angle_inc = arc ? (move.kind == 2 ? -move.arc_sweep : move.arc_sweep) / dn : 0.0;
  const double u = arc ? move.arc_start_unit[move.plane_first] : 0.0;
  const double v = arc ? move.arc_start_unit[move.plane_second] : 0.0;
  for (int64_t j = 1; j <= n; ++j) {
    const double dj = static_cast<double>(j);
    if (machine_axes) {
      AxisPosition m;
      for (int i = 0; i < 5; ++i)
        m[i] = j == n ? move.machine_target[i] : start_machine[i] + dj * (move.machine_target[i] - start_machine[i]) / dn;
      tip_at_machine(m, p);
    } else {
      AxisPosition q = move.end;
      if (j < n) {
        if (arc) {
          const double t = dj * angle_inc;
          const double r = (1.0 - dj / dn) * move.arc_radius + (dj / dn) * move.arc_end_radius;
          const double c = std::cos(t), s = std::sin(t);
          q[move.plane_first] = move.arc_centre[move.plane_first] + r * (u * c - v * s);
          q[move.plane_second] = move.arc_centre[move.plane_second] + r * (v * c + u * s);
          q[move.plane_normal] = move.start[move.plane_normal] + dj * delta[move.plane_normal] / dn;
        } else {
          for (int i = 0; i < 3; ++i) q[i] = move.start[i] + dj * delta[i] / dn;
        }
        q[3] = move.start[3] + dj * delta[3] / dn;
        q[4] = move.start[4] + dj * delta[4] / dn;
      }
      tip_at_program(q, p);
    }
    if (shown) e.vertex(p);
  }
  if (shown) e.end();
  if (machine_axes) program_position = move.end;
  machine_move_start = machine_move_target = machine_position;
}

// A NURBS move: its start and every evaluated point of every span.
void draw_nurbs(Emitter& e, const SimMove& move) {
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
      const int64_t n = sim_step_count(length, move_pitch_length);
      for (int64_t k = 1; k <= n; ++k) {
        AxisPosition q;
        sim_move_source.nurbs_point(j, u0 + (u1 - u0) * static_cast<double>(k) / static_cast<double>(n), q);
        tip_at_program(q, p);
        if (shown) e.vertex(p);
      }
    }
  }
  tip_at_program(move.end, p);
  if (shown) {
    e.vertex(p);
    e.end();
  }
  machine_move_start = machine_move_target = machine_position;
}

}  // namespace

int32_t sim_draw_tool_path(const PathSink& sink) {
  SavedPathState saved;
  save(saved);
  Emitter e{sink};
  rotary_radii_start[0] = rotary_radii_start[1] = rotary_radii_end[0] = rotary_radii_end[1] = 1.0;
  worker_stop_flag = 0;
  const int32_t opened = sim_move_source.open();
  if (opened != 1) {
    if (sim_move_source.close) sim_move_source.close();
    restore(saved);
    return opened < 0 ? opened : -1;
  }
  sim_update_current_position();
  machine_move_start = machine_move_target = machine_position;
  SimMove move{};
  while (abort_requested.load(std::memory_order_acquire) == 0) {
    const int32_t got = sim_move_source.next_move(move);
    if (got <= 0) {
      if (got < 0) worker_stop_flag = 1;
      break;
    }
    if (move.skipped) continue;
    if (move.tool_number >= 0 && tool_change_step_count == 0) tool_change(move);
    if (move.block_command == 92) {
      sim_update_current_position();
      continue;
    }
    if (move.block_command == 68 || (move.block_command == 127 && controller_dialect == 1)) continue;
    if (move.kind != 132 && sim_move_source.finish) sim_move_source.finish(move);
    if (!move.has_motion && move.kind != 132) continue;
    if (move.kind == 132) draw_nurbs(e, move);
    else draw_move(e, move);
  }
  e.stipple(0);
  if (sim_move_source.close) sim_move_source.close();
  const int32_t process = process_index;
  restore(saved);
  process_index = process;
  return e.primitives;
}

void sim_reset_path_replay() {
  path_list_kind = 0;
  path_hide_rapid = 0;
}
