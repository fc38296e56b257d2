// Values of the work operation dialogs (see work_operation_values.h).
#include "definitions/work_operation_values.h"

double work_move_shift[3] = {0.0, 0.0, 0.0};
int32_t work_offset_direction = 1;

void cfg_reset_work_operation_values() {
  for (double& v : work_move_shift) v = 0.0;
  work_offset_direction = 1;
}
