// The coordinate choice of the dialogs (see dialog_coordinates.h).
#include "dialogs/dialog_coordinates.h"

#include "definitions/controller.h"
#include "machine/kinematics.h"

int32_t dlg_coordinate_choice_enabled() {
  const bool zero_offset = active_work_offset[0] == 0.0 && active_work_offset[1] == 0.0 && active_work_offset[2] == 0.0;
  return zero_offset && table_placement_rotated == 0 ? 0 : 1;
}

double dlg_shown_coordinate(double machine_value, int32_t axis, int32_t work_coordinates) {
  if (work_coordinates == 0 || axis < 0 || axis > 2) return machine_value;
  return machine_value - active_work_offset[axis];
}

double dlg_machine_coordinate(double shown_value, int32_t axis, int32_t work_coordinates) {
  if (work_coordinates == 0 || axis < 0 || axis > 2) return shown_value;
  return shown_value + active_work_offset[axis];
}
