// The control point dialog's model (see control_point_dialog.h).
#include "dialogs/control_point_dialog.h"

#include <cstdint>

#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/dialog_texts.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/alarm_messages.h"
#include "simulation/alarm_sounds.h"
#include "simulation/check_policy.h"
#include "simulation/cut_at_position.h"
#include "simulation/position_update.h"
#include "view/display_lists.h"
#include "workmodel/work_model.h"

namespace {

constexpr int32_t OVERTRAVEL_ALARM = 91;

void show_position(DialogModel& m, const AxisPosition& p) {
  for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) dlg_set_copy(m, CONTROL_POINT_ID_X + i, p[i]);
}

// The fields' texts as numbers; 0 when one holds no number.
int32_t read_fields(DialogModel& m, AxisPosition& p) {
  for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) {
    const DialogValue* v = dlg_value(m, CONTROL_POINT_ID_X + i);
    double value = 0.0;
    if (v == nullptr || dlg_scan_number(v->text.c_str(), &value) < 0) return 0;
    p[i] = value;
  }
  return 1;
}

// Moves to the typed position and cuts there; 0 when the move is refused.
int32_t move_and_cut(ControlPointDialog& d) {
  DialogModel& m = d.model;
  d.overtravel = 0;
  d.cut_reported = 0;
  AxisPosition typed{};
  if (!read_fields(m, typed)) {
    dlg_show_warning("Enter a number in every field.", "すべての欄に数値を入力してください。");
    return 0;
  }
  const AxisPosition old_program = program_position;
  const AxisPosition old_machine = machine_position;
  const uint8_t old_attributes[2] = {cut_end_attributes[0], cut_end_attributes[1]};
  if (d.mode == 1) {
    machine_position = typed;
    for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) program_position[i] = typed[i] - active_work_offset[i];
  } else {
    program_position = typed;
  }
  // The ends cut here show in the paint colour.
  cut_end_attributes[0] = cut_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | 1);
  sim_update_current_position();
  if (stroke_config_count > 0) {
    overtravel_axis = kin_check_overtravel(machine_position);
    if (overtravel_axis >= 0) {
      // The machine stays where it was until a position passes the check.
      const int32_t axis = overtravel_axis;
      program_position = old_program;
      machine_position = old_machine;
      cut_end_attributes[0] = old_attributes[0];
      cut_end_attributes[1] = old_attributes[1];
      sim_update_current_position();
      overtravel_axis = axis;
      d.overtravel = 1;
      sim_play_alarm_sounds();
      report_show_alarm(0, nc_file_path, OVERTRAVEL_ALARM);
      return 0;
    }
  }
  step_removed_volume = 0.0;
  sim_clear_interference_flags();
  sim_cut_at_current_position();
  if (material_removed || sim_any_interference_flag()) {
    d.cut_reported = 1;
    // The current level of the work is drawn again, its point markers with it.
    const WorkModel& work = work_models[current_work_index];
    if (work.current_level >= 0 && work.current_level <= CFG_UNDO_MAX) view_raise_dirty(work_list_dirty[work.current_level]);
    view_update_point_marker_list_id(work);
    sim_play_alarm_sounds();
    report_show_first_interference_alarm();
  }
  return 1;
}

}  // namespace

void dlg_setup_control_point(ControlPointDialog& d, int32_t machine_coordinates) {
  d.model = DialogModel{};
  d.cut_reported = 0;
  d.overtravel = 0;
  DialogModel& m = d.model;
  m.title_en = "Control Point";
  m.title_ja = "制御点座標値の設定";
  m.topmost = 1;
  const char letters[CONTROL_POINT_FIELD_COUNT] = {machine_axis_letters[0], machine_axis_letters[1],
                                                   machine_axis_letters[2], rotary_axis_letters[0],
                                                   rotary_axis_letters[1]};
  for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) {
    d.labels[i][0] = letters[i] != 0 ? letters[i] : ' ';
    d.labels[i][1] = ' ';
    d.labels[i][2] = ':';
    d.labels[i][3] = 0;
    dlg_bind_number(m, CONTROL_POINT_ID_X + i, static_cast<double*>(nullptr), "%9.3f");
  }
  dlg_bind_choice(m, CONTROL_POINT_ID_MODE, nullptr);
  const int32_t start_mode = machine_coordinates != 0 ? 1 : 0;
  ControlPointDialog* self = &d;
  m.rules = [self, start_mode](DialogModel& model, int32_t id) {
    if (id == 0) {
      self->mode = start_mode;
      dlg_value(model, CONTROL_POINT_ID_MODE)->copy = start_mode;
      show_position(model, start_mode == 1 ? machine_position : program_position);
      return;
    }
    if (id != CONTROL_POINT_ID_MODE) return;
    const int32_t mode = dlg_choice(model, CONTROL_POINT_ID_MODE) != 0 ? 1 : 0;
    if (mode == self->mode) return;
    self->mode = mode;
    AxisPosition p{};
    for (int32_t i = 0; i < CONTROL_POINT_FIELD_COUNT; ++i) {
      const double v = dlg_read_field(model, CONTROL_POINT_ID_X + i);
      p[i] = mode == 1 ? v + active_work_offset[i] : v - active_work_offset[i];
    }
    show_position(model, p);
  };
  m.check = [self](DialogModel&) -> int32_t { return move_and_cut(*self); };
}
