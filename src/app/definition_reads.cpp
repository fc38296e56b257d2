// The tool table, controller and machine file reads with their repaint (see definition_reads.h).
#include "app/definition_reads.h"

#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/main_window.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "app/view_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_window.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/position_update.h"
#include "simulation/status_texts.h"
#include "simulation/worker_state.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"

namespace {

// The view's turning spin stops before the machine or controller changes under it.
void stop_turning_spin() {
  if (auto* v = dynamic_cast<ViewWidget*>(view_window)) {
    if (v->lathe_spin_timer.isActive()) {
      v->lathe_spin_timer.stop();
      spin_step.store(0, std::memory_order_relaxed);
    }
  }
}

// The tool and the machine's parts stand where the new definitions put the programmed point, in
// the frames too (after a run they draw the worker's last publish).
void place_machine() {
  ctl_select_work_offset();
  sim_update_current_position();
  if (run_mode == 0) sim_publish_snapshot(0);
}

// Everything the definitions show is drawn again: the panel's cells built afresh (the rotary
// rows' letters first), the title, the status cells (the display flags name the machine's rotary
// parts, the work offset the controller's), the menus' check marks (the controller's stop position
// and tool centre control), the view and the tool display.
void repaint_all() {
  panel_build_axis_labels();
  sim_update_main_title();
  sim_update_status_bar();
  view_changed = 1;
  app_repaint_window_parts();
}

}  // namespace

void app_repaint_window_parts() {
  if (main_window == nullptr || silent_mode) return;
  app_apply_status_display();
  app_panel_refresh();
  if (main_menu != nullptr) app_update_menu_checks(main_menu);
  if (view_window != nullptr) view_window->update();
  if (tool_display_visible && tool_display_window != nullptr) tool_display_window->update();
  main_window->update();
}

int32_t app_read_definition_file(int32_t kind) {
  int32_t loaded = 0;
  switch (kind) {
    case DEFINITION_TOOL_TABLE:
      ttl_read_tool_table();
      loaded = tool_table_loaded;
      sim_update_current_position();
      view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD]);
      view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD1]);
      view_raise_dirty(list_dirty_flags[VIEW_LIST_HEAD2]);
      view_raise_dirty(tool_lists_dirty);
      break;
    case DEFINITION_CONTROLLER:
      stop_turning_spin();
      ctl_read_controller_file();
      loaded = controller_file_loaded;
      if (main_window != nullptr) app_create_panel_fill_brush();
      sim_update_status_bar();
      mtl_read_machine_file(0);
      ttl_read_tool_table();
      place_machine();
      view_mark_machine_lists_dirty();
      view_raise_dirty(tool_lists_dirty);
      break;
    default:
      stop_turning_spin();
      ctl_read_controller_file();
      mtl_read_machine_file(1);
      loaded = machine_file_loaded;
      tool_build_profile();
      ttl_read_tool_table();
      place_machine();
      view_mark_machine_lists_dirty();
      view_raise_dirty(tool_lists_dirty);
      break;
  }
  repaint_all();
  // A dialog open meanwhile (a script reads while it waits) shows what was read, and its OK
  // stores that, not the values of the file read before.
  dlg_reopen_open_dialogs(DLG_SHOWS_DEFINITIONS);
  return loaded;
}
