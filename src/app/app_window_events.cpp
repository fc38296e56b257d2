// Start position and table-reload hooks of the main window (see app_window_events.h).
#include "app/app_window_events.h"

#include "app/main_window.h"
#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/work_replace.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/table_reload.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "simulation/position_update.h"
#include "simulation/status_texts.h"
#include "view/view_transform.h"

void app_set_start_position() {
  AxisPosition p{};
  for (int k = 0; k < 5; ++k) p[k] = control_point[k];
  if (control_point_in_machine_coordinates) {
    AxisPosition work{};
    kin_subtract_work_offset(p, work);
    p = work;
  }
  program_position = p;
  sim_update_current_position();
  // Under tool centre point control the tool tip stands at the programmed point.
  if (tcp_mode > 0)
    for (int k = 0; k < 3; ++k) tool_tip_work_position[k] = program_position[k];
  // What the view's I key swaps with until a program is selected.
  app_snapshot_position();
  view_set_reversal_offsets();
  view_set_rotation_centre();
}

namespace {

void repaint_all() {
  // The title and status texts the reload published are shown now, not at the next command.
  app_apply_status_display();
  if (main_window != nullptr) main_window->update();
  if (view_window != nullptr) view_window->update();
  if (tool_display_window != nullptr) tool_display_window->update();
}

void tool_table_reloaded() {
  sim_update_current_position();
  view_raise_dirty(tool_lists_dirty);
  for (ViewListId id : {VIEW_LIST_HEAD, VIEW_LIST_HEAD1, VIEW_LIST_HEAD2}) view_raise_dirty(list_dirty_flags[id]);
  sim_update_main_title();
  repaint_all();
}

void controller_reloaded() {
  app_create_panel_fill_brush();
  sim_update_status_bar();
  repaint_all();
}

void machine_reloaded() {
  view_mark_machine_lists_dirty();
  view_raise_dirty(tool_lists_dirty);
  sim_update_main_title();
  sim_update_status_bar();
  repaint_all();
}

}  // namespace

void app_install_table_reload_hooks() {
  TableReloadHooks& h = table_reload_hooks;
  if (h.tool_table_reloaded != nullptr || h.controller_reloaded != nullptr || h.machine_reloaded != nullptr) return;
  h.tool_table_reloaded = tool_table_reloaded;
  h.controller_reloaded = controller_reloaded;
  h.machine_reloaded = machine_reloaded;
}
