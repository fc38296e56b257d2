// The dialog runner of the windowed program (see app_dialog_windows.h).
#include "app/app_dialog_windows.h"

#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "dialogs/work_definition_dialogs.h"
#include "dialogs/work_definition_windows.h"
#include "dialogs/work_load_windows.h"
#include "dialogs/work_operation_dialogs.h"
#include "dialogs/work_operation_windows.h"
#include "dialogs/xyz_cut_dialog.h"
#include "workfiles/work_load_settings.h"
#include "dialogs/settings_dialog_windows.h"
#include "app/app_settings_commands.h"
#include "dialogs/offset_dialog_windows.h"
#include "dialogs/movie_settings_window.h"
#include "dialogs/version_info_window.h"
#include "dialogs/discoloration_window.h"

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
  dlg_work_extent_in_workpiece = panel_get_work_extent;
  switch (template_id) {
    case 139: return dlg_run_pitch_window(main_window);
    case 155: return dlg_run_control_point_window(main_window, panel_machine_mode());
    case 148: return dlg_run_work_definition_window(WORK_DEFINITION_TWO_POINTS, main_window);
    case 286: return dlg_run_work_definition_window(WORK_DEFINITION_BY_ORIGIN, main_window);
    case 278: return dlg_run_work_definition_window(WORK_DEFINITION_CYLINDER, main_window);
    case 282: return dlg_run_work_read_settings_window(WORK_READ_SETTINGS_STL, main_window);
    case 288:
      return dlg_run_work_read_settings_window(work_file_kind == WORK_LOAD_KIND_DME ? WORK_READ_SETTINGS_DME : WORK_READ_SETTINGS_DMF,
                                               main_window);
    case 159: return dlg_run_load_reverse_window(main_window);
    case 235: return dlg_run_load_rotation_window(main_window);
    case 218: return dlg_run_colour_settings_window(main_window);
    case 272: return dlg_run_cutting_check_window(main_window);
    case 287: return dlg_run_machine_check_window(main_window);
    case 281: return dlg_run_work_operation_window(WORK_OPERATION_DELETE_IGNORE, main_window);
    case 271: return dlg_run_work_operation_window(WORK_OPERATION_DIFFERENCE, main_window);
    case 224: return dlg_run_work_operation_window(WORK_OPERATION_MOVE, main_window);
    case 201: return dlg_run_work_operation_window(WORK_OPERATION_OFFSET, main_window);
    case 280: return dlg_run_work_operation_window(WORK_OPERATION_ROTATE, main_window);
    case 216: return dlg_run_xyz_cut_window(main_window);
    case 219: return dlg_run_pen_removal_window(main_window);
    case 234: return dlg_run_tool_offset_window(app_offset_dialog_mode, main_window);
    case 263: return dlg_run_work_coordinates_window(main_window);
    case 284: return dlg_run_movie_settings_window(main_window);
    case 103: return dlg_run_version_info_window(main_window);
    case 217: return dlg_run_discoloration_window(main_window);
    default: return app_dialog_not_available(template_id);
  }
}
