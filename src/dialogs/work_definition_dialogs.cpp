// The models of the work definition dialogs (see work_definition_dialogs.h).
#include "dialogs/work_definition_dialogs.h"

#include <cmath>
#include <cstdio>

#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "dialogs/dialog_numbers.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/pitch_dialog.h"
#include "platform/profile.h"
#include "platform/shell_values.h"
#include "platform/text_format.h"

namespace {

double* no_setting() { return static_cast<double*>(nullptr); }

// Offset of axis k that the workpiece system subtracts, when the working choice is workpiece.
double shown_offset(const DialogModel& m, int32_t k) {
  return dlg_choice(m, WORKDEF_ID_COORDINATES) == 1 ? active_work_offset[k] : 0.0;
}

void pitch_field_state(DialogModel& m) {
  dlg_set_copy(m, WORKDEF_ID_PITCH, initial_work_pitch);
  dlg_set_enabled(m, WORKDEF_ID_PITCH, work_pitch_auto == 0 ? 1 : 0);
}

std::string specified_text() {
  return plat_format("( %.3f, %.3f, %.3f )", specified_point[0], specified_point[1], specified_point[2]);
}

void bind_common(WorkDefinitionDialog& d) {
  DialogModel& m = d.model;
  m.topmost = 1;
  dlg_bind_number(m, WORKDEF_ID_PITCH, &initial_work_pitch, "%5.3f");
  // The by-origin dialog writes the control point mode the moment a button is clicked.
  dlg_bind_choice(m, WORKDEF_ID_CONTROL_POINT_MODE,
                  d.kind == WORK_DEFINITION_BY_ORIGIN ? nullptr : &new_control_point_mode);
  // A pitch of 0 or less would build no work: refused before anything is stored.
  m.check = [](DialogModel& model) -> int32_t {
    const double p = dlg_copy(model, WORKDEF_ID_PITCH);
    if (std::isfinite(p) && p > 0.0) return 1;
    dlg_show_warning("Warning", "警告", "The pitch is 0.0 or less.", "ピッチが0.0以下になっています。");
    return 0;
  };
}

}  // namespace

void dlg_setup_work_definition(WorkDefinitionDialog& d, int32_t kind) {
  d.kind = kind;
  d.model = DialogModel{};
  d.specified_text = specified_text();
  bind_common(d);
  DialogModel& m = d.model;
  WorkDefinitionDialog* self = &d;
  if (kind == WORK_DEFINITION_TWO_POINTS) {
    m.title_en = "Define Work by 2-Points";
    m.title_ja = "2点指示による被切削材の定義";
    dlg_bind_coordinate_choice(m, WORKDEF_ID_COORDINATES, &input_in_work_coordinates);
    for (int32_t i = 0; i < 6; ++i) dlg_bind_number(m, WORKDEF_ID_MIN_X + i, no_setting(), "%8.3f");
    m.rules = [](DialogModel& model, int32_t id) {
      if (id != 0) return;
      for (int32_t k = 0; k < 3; ++k) {
        dlg_set_copy(model, WORKDEF_ID_MIN_X + k, stock_min_corner[k] - shown_offset(model, k));
        dlg_set_copy(model, WORKDEF_ID_MAX_X + k, stock_max_corner[k] - shown_offset(model, k));
      }
      pitch_field_state(model);
    };
    m.apply = [](DialogModel& model) {
      for (int32_t k = 0; k < 3; ++k) {
        stock_min_corner[k] = dlg_copy(model, WORKDEF_ID_MIN_X + k) + shown_offset(model, k);
        stock_max_corner[k] = dlg_copy(model, WORKDEF_ID_MAX_X + k) + shown_offset(model, k);
      }
    };
  } else if (kind == WORK_DEFINITION_BY_ORIGIN) {
    m.title_en = "Define Work by Origin Point";
    m.title_ja = "ワーク座標原点基準による被切削材の定義";
    for (int32_t k = 0; k < 3; ++k) {
      dlg_bind_choice(m, WORKDEF_ID_SIDE_X + k, &block_stock_placement[k].side);
      dlg_bind_number(m, WORKDEF_ID_SIZE_X + k, &block_stock_placement[k].size, "%8.3f");
      dlg_bind_number(m, WORKDEF_ID_LOWER_X + k, &block_stock_margins[k][0], "%8.3f");
      dlg_bind_number(m, WORKDEF_ID_UPPER_X + k, &block_stock_margins[k][1], "%8.3f");
    }
    m.rules = [](DialogModel& model, int32_t id) {
      if (id == 0) {
        dlg_value(model, WORKDEF_ID_CONTROL_POINT_MODE)->copy = new_control_point_mode;
        pitch_field_state(model);
      } else if (id == WORKDEF_ID_CONTROL_POINT_MODE) {
        new_control_point_mode = dlg_choice(model, WORKDEF_ID_CONTROL_POINT_MODE);
      }
    };
  } else {
    m.title_en = "Define Cylinder Work";
    m.title_ja = "円柱被切削材の定義";
    dlg_bind_coordinate_choice(m, WORKDEF_ID_COORDINATES, &input_in_work_coordinates);
    for (int32_t k = 0; k < 3; ++k) dlg_bind_number(m, WORKDEF_ID_BASE_X + k, no_setting(), "%8.3f");
    dlg_bind_choice(m, WORKDEF_ID_AXIS, &cylinder_stock_axis);
    dlg_bind_number(m, WORKDEF_ID_LENGTH, &cylinder_stock[3], "%8.3f");
    dlg_bind_number(m, WORKDEF_ID_OUTER, &cylinder_stock[4], "%8.3f");
    dlg_bind_number(m, WORKDEF_ID_INNER, &cylinder_stock[5], "%8.3f");
    m.rules = [](DialogModel& model, int32_t id) {
      if (id != 0) return;
      for (int32_t k = 0; k < 3; ++k)
        dlg_set_copy(model, WORKDEF_ID_BASE_X + k, cylinder_stock[k] - shown_offset(model, k));
      pitch_field_state(model);
    };
    m.apply = [](DialogModel& model) {
      for (int32_t k = 0; k < 3; ++k)
        cylinder_stock[k] = dlg_copy(model, WORKDEF_ID_BASE_X + k) + shown_offset(model, k);
    };
  }
  (void)self;
}

int32_t dlg_work_definition_detail(WorkDefinitionDialog& d,
                                   const std::function<int32_t(DialogModel& pitch_model)>& run_pitch) {
  PitchDialog pitch;
  dlg_setup_pitch_dialog(pitch);
  const int32_t result = run_pitch ? run_pitch(pitch.model) : 0;
  if (result == 1 && work_defined == 0) {
    work_pitch = initial_work_pitch;
    work_pitch_squared = work_pitch * work_pitch;
    tool_select_current(current_tool_number, work_pitch);
  }
  pitch_field_state(d.model);
  return result;
}

int32_t dlg_work_definition_control_point(WorkDefinitionDialog& d, const std::function<int32_t()>& run_control_point) {
  double kept[3] = {specified_point[0], specified_point[1], specified_point[2]};
  const int32_t result = run_control_point ? run_control_point() : 0;
  if (result == 1) {
    for (int32_t k = 0; k < 3; ++k) specified_point[k] = kept[k];
    const std::string text = plat_format("(%.3f,%.3f,%.3f)", kept[0], kept[1], kept[2]);
    d.specified_text = text;
    plat_profile_write_string(ini_path, "Define", "SPECIFIED POINT", text);
  }
  return result;
}
