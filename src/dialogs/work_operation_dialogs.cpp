// The models of the work operation dialogs (see work_operation_dialogs.h).
#include "dialogs/work_operation_dialogs.h"

#include "definitions/settings.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_texts.h"
#include "machine/kinematics.h"
#include "run/run_state.h"
#include "workfiles/work_load_settings.h"

namespace {

void setup_delete_ignore(DialogModel& m) {
  m.title_en = "Work Delete/Ignore/Available";
  m.title_ja = "被切削材の削除/無効化/有効化";
  dlg_bind_choice(m, WORKOP_ID_IGNORE, &work_ignored);
}

void setup_difference(DialogModel& m) {
  m.title_en = "Paint by Difference";
  m.title_ja = "差分塗り";
  dlg_bind_choice(m, WORKOP_ID_AREA, &difference_area);
  dlg_bind_number(m, WORKOP_ID_MARGIN, &difference_margin, "%8.4f");
  dlg_bind_choice(m, WORKOP_ID_COLOUR, &difference_colour_by_pen);
  dlg_bind_integer(m, WORKOP_ID_PEN, &difference_pen_number, "%d");
  // Checked while the colours already painted are kept, that is while they are not cleared first.
  dlg_bind_choice(m, WORKOP_ID_KEEP_COLOURS, nullptr);
  dlg_bind_number(m, WORKOP_ID_WIDTH, &difference_emphasis_range, "%8.3f");
  m.rules = [](DialogModel& model, int32_t id) {
    if (id == 0) dlg_value(model, WORKOP_ID_KEEP_COLOURS)->copy = difference_clear_colours_first == 0 ? 1 : 0;
    // Only the two sides are offered; anything else read from the settings shows as plus.
    if (dlg_choice(model, WORKOP_ID_AREA) != -1) dlg_value(model, WORKOP_ID_AREA)->copy = 1;
    dlg_set_enabled(model, WORKOP_ID_PEN, dlg_choice(model, WORKOP_ID_COLOUR) == 1 ? 1 : 0);
  };
  m.check = [](DialogModel& model) -> int32_t {
    const int32_t pen = static_cast<int32_t>(dlg_copy(model, WORKOP_ID_PEN));
    if (dlg_choice(model, WORKOP_ID_COLOUR) != 1 || (pen >= 1 && pen <= 15)) return 1;
    dlg_show_warning("Warning", "Warning", "Pen No = 1-15", "Pen No = 1-15");
    return 0;
  };
  m.apply = [](DialogModel& model) {
    difference_clear_colours_first = dlg_choice(model, WORKOP_ID_KEEP_COLOURS) != 0 ? 0 : 1;
  };
}

void setup_move(DialogModel& m) {
  m.title_en = "Move";
  m.title_ja = "移動";
  m.topmost = 1;
  dlg_bind_choice(m, WORKOP_ID_MOVE_COORDINATES, &input_in_work_coordinates);
  for (int32_t k = 0; k < 3; ++k) dlg_bind_number(m, WORKOP_ID_MOVE_X + k, &work_move_shift[k], "%8.3f");
  // A shift is the same in both systems unless the table placement is rotated.
  m.rules = [](DialogModel& model, int32_t id) {
    if (id == 0) dlg_set_enabled(model, WORKOP_ID_MOVE_COORDINATES, table_placement_rotated != 0 ? 1 : 0);
  };
}

void setup_offset(DialogModel& m) {
  m.title_en = "Offset";
  m.title_ja = "ワークのオフセット";
  m.topmost = 1;
  dlg_bind_choice(m, WORKOP_ID_OFFSET_DIRECTION, &work_offset_direction);
  dlg_bind_number(m, WORKOP_ID_OFFSET_DISTANCE, &work_offset_distance, "%8.3f");
}

void setup_rotate(DialogModel& m) {
  m.title_en = "Rotary Method";
  m.title_ja = "回転";
  m.topmost = 1;
  dlg_bind_choice(m, WORKOP_ID_ROTATION_COORDINATES, &rotation_in_work_coordinates);
  dlg_bind_choice(m, WORKOP_ID_ROTATION_AXIS, &work_rotation_axis);
  dlg_bind_number(m, WORKOP_ID_ROTATION_ANGLE, &work_rotation_angle, "%8.3f");
  // The angle is kept in single precision. The float passes through a volatile so that the
  // optimiser cannot drop the round trip.
  m.apply = [](DialogModel&) {
    volatile float rounded = static_cast<float>(work_rotation_angle);
    work_rotation_angle = rounded;
  };
}

}  // namespace

void dlg_setup_work_operation(DialogModel& model, int32_t kind) {
  model = DialogModel{};
  switch (kind) {
    case WORK_OPERATION_DELETE_IGNORE: setup_delete_ignore(model); break;
    case WORK_OPERATION_DIFFERENCE: setup_difference(model); break;
    case WORK_OPERATION_MOVE: setup_move(model); break;
    case WORK_OPERATION_OFFSET: setup_offset(model); break;
    case WORK_OPERATION_ROTATE: setup_rotate(model); break;
    default: break;
  }
}
