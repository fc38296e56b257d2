#include "definitions/definitions_reset.h"

#include "definitions/definitions.h"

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
}
