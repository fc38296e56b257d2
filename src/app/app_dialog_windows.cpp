// The dialog runner of the windowed program (see app_dialog_windows.h).
#include "app/app_dialog_windows.h"

#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "dialogs/work_definition_dialogs.h"
#include "dialogs/work_definition_windows.h"

namespace {

int32_t panel_machine_mode() { return panel_coordinate_mode != 0 ? 1 : 0; }

void repaint_pitch_cell() {
  panel_build_work_pitch();
  app_panel_flush();
}

}  // namespace

int32_t app_run_dialog_window(int32_t template_id) {
  dlg_control_point_machine_mode = panel_machine_mode;
  dlg_pitch_changed = repaint_pitch_cell;
  switch (template_id) {
    case 139: return dlg_run_pitch_window(main_window);
    case 155: return dlg_run_control_point_window(main_window, panel_machine_mode());
    case 148: return dlg_run_work_definition_window(WORK_DEFINITION_TWO_POINTS, main_window);
    case 286: return dlg_run_work_definition_window(WORK_DEFINITION_BY_ORIGIN, main_window);
    case 278: return dlg_run_work_definition_window(WORK_DEFINITION_CYLINDER, main_window);
    default: return app_dialog_not_available(template_id);
  }
}
