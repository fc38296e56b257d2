/*
 * Returns the process-wide definition values to their start-up state by calling the reset of each
 * module in turn, and holds no state itself. Settings go first, then the display values, the
 * tools, the controller and the machine data. The refused-number count is taken last, so that
 * nothing counted before or during these calls remains.
 */
#include "definitions/definitions_reset.h"
#include "definitions/colour_sets.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/import_transform.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/refused_numbers.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "definitions/table_reload.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "definitions/work_operation_values.h"


void def_reset_state() {
  cfg_reset_settings();
  cfg_reset_colour_sets();
  cfg_reset_view_settings();
  cfg_reset_display_flags();
  tool_reset_state();
  ttl_reset_state();
  ctl_reset();
  mtl_reset_machine_records();
  mtl_reset_machine_file_state();
  part_reset_models();
  cfg_reset_table_reload();
  cfg_reset_import_transform();
  cfg_reset_work_operation_values();
  stl_reset_load_rotation();
  cfg_take_refused_numbers();  // the calling thread's count of refused numbers starts from 0
}
