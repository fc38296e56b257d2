// Work replacement and redisplay steps (see work_replace.h).
#include "app/work_replace.h"

#include <QOpenGLWidget>
#include <cmath>

#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_run_values.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "platform/platform.h"
#include "app/view_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "platform/profile.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/position_swap.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/fit_top_lines.h"
#include "simulation/status_texts.h"
#include "view/display_lists.h"
#include "view/machine_parts.h"
#include "view/mouse_navigation.h"
#include "view/view_transform.h"
#include "workfiles/difference_paint.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

int32_t work_ever_defined = 0;
double display_extent[3] = {0.0, 0.0, 0.0};
int32_t base_shape_list_count = 0;
std::string& base_shape_title = basic_model_title;

namespace {

constexpr double DEFAULT_DISPLAY_SCALE = 500.0;
// Extent records of a work without material hold values of this size or more.
constexpr double NO_EXTENT = 1e11;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) < NO_EXTENT; }

// Per-axis extent of the box [lo, hi] with the translation t, as the display uses it.
double axis_extent(double lo, double hi, double t) {
  double e = 0.0;
  if (usable(lo) && usable(hi) && hi >= lo) e = static_cast<float>(hi - lo);
  if (usable(t)) e = std::max(e, t);
  if (usable(lo)) e = std::max(e, std::fabs(lo));
  if (usable(hi)) e = std::max(e, std::fabs(hi));
  return e;
}

void grey_command(int32_t id) {
  if (main_menu == nullptr) return;
  if (QAction* a = app_find_menu_action(main_menu, id)) a->setEnabled(false);
}

}  // namespace

void app_discard_current_work(int32_t keep_base_shape) {
  WorkModel& work = work_models[current_work_index];
  if (work.nx == 0) return;
  const int32_t w = view_work_record_index(work);
  auto* gl = dynamic_cast<QOpenGLWidget*>(view_window);
  if (gl != nullptr) gl->makeCurrent();
  view_free_block_list_ids(work, &block_list_ids[w]);
  if (gl != nullptr) gl->doneCurrent();
  if (tool_mesh_triangle_count > 0) work_free_tool_dexels();
  work_free(work);
  work.nx = 0;
  if (base_shape_list_count > 0 && keep_base_shape == 0) app_clear_base_shape(0);
}

void app_reset_machine_to_program() {
  ctl_select_work_offset();
  machine_position = program_position;
  work_offset_index_at_start = work_offset_index;
  kin_axis_sin_cos(machine_position[3], rotary_axis_signs[0], &rotary_angle_cos_sin[1], &rotary_angle_cos_sin[0]);
  kin_axis_sin_cos(machine_position[4], rotary_axis_signs[1], &rotary_angle_cos_sin[3], &rotary_angle_cos_sin[2]);
  sim_update_current_position();
}

void app_snapshot_position() { sim_keep_current_position(0); }

void app_update_display_extent() {
  const WorkModel& work = work_models[current_work_index];
  const double scale_before = display_scale;
  // Display scale: the largest per-axis extent of the work's solid.
  display_scale = 0.0;
  for (int32_t k = 0; k < 3; ++k) {
    const double lo = work.extent_min != nullptr ? work.extent_min[k] : 0.0;
    const double hi = work.extent_max != nullptr ? work.extent_max[k] : 0.0;
    display_extent[k] = axis_extent(lo, hi, work.placement[9 + k]);
    display_scale = std::max(display_scale, display_extent[k]);
  }
  if (!(display_scale > 0.0)) {
    // An empty or flat work: the box of its grid, else the start-up scale.
    const int32_t counts[3] = {work.nx, work.ny, work.nz};
    for (int32_t k = 0; k < 3; ++k) {
      const double size = counts[k] > 1 ? (counts[k] - 1) * work.pitch : 0.0;
      display_scale = std::max(display_scale, axis_extent(work.origin[k], work.origin[k] + size, 0.0));
    }
    if (!(display_scale > 0.0) || !std::isfinite(display_scale)) display_scale = DEFAULT_DISPLAY_SCALE;
  }
  // The tool and holder lists are built in display units: a new scale rebuilds them (the callers
  // raise the machine's lists), or the tool would be drawn at the old scale, shrunk into the spindle.
  if (display_scale != scale_before) {
    view_raise_dirty(tool_lists_dirty);
    for (DirtyFlag& f : tool_list_dirty_flags) view_raise_dirty(f);
  }
  if (full_view_work) {
    const double h = display_scale * 0.5;
    double fit = 1.0;
    for (double e : display_extent)
      if (e > 0.0) fit = std::max(fit, h / e);
    view_fit_zoom = fit;
  }
  view_fit_radius = 0.25 * std::sqrt(display_extent[0] * display_extent[0] + display_extent[1] * display_extent[1]);
}

void app_finish_new_work() {
  WorkModel& work = work_models[current_work_index];
  const int32_t w = view_work_record_index(work);
  view_alloc_block_list_ids(work, &block_list_ids[w]);
  if (tool_mesh_triangle_count > 0) work_alloc_tool_dexels(work);
  work_bind_grid_views(work);
  app_update_display_extent();
  work_defined = 1;
  work_fitted_without_cut = 0;
  work_fit_top_guess = WorkFitTopGuess{};
  work_fit_top_lines = WorkFitTopLines{};
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  view_raise_dirty(coordinate_axes_dirty);
  for (DirtyFlag& f : list_dirty_flags) view_raise_dirty(f);
  view_raise_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  view_update_point_marker_list_id(work);
  if (work.current_level >= 0 && work.current_level <= CFG_UNDO_MAX) view_raise_dirty(work_list_dirty[work.current_level]);
  // How the last run ended (or that it had no work) went with the old work, and so did its last
  // block: the block line names the program, as at a run's start.
  sim_clear_run_end_text();
  app_name_program_in_block_line();
  // The title names the work file only while the work is the one loaded from it: a defined or
  // fitted stock takes the file's name off.
  title_work_file_path = loaded_work_path;
  if (!silent_mode) sim_update_main_title();
  // The new work on the screen at once: the view turns about it, fitted to it, and draws it in its
  // next frame; the panel shows its extent (the Max and Min rows) and pitch.
  if (silent_mode || main_window == nullptr) return;
  view_set_rotation_centre();
  if (view_rotation_centre_handler == nullptr) view_compute_rotation_centre();
  view_zoom = view_fit_zoom;
  view_changed = 1;
  app_panel_refresh();
  if (view_window != nullptr) view_window->update();
}

void app_name_program_in_block_line() {
  if (run_mode != 0) return;
  ui_block_state = 1;
  ui_block_line = 0;
  ui_block_text[0] = 0;
  ui_block_level = BlockLevel{};
  if (silent_mode || main_window == nullptr) return;
  panel_block_display_state = nc_program_selected != 0 ? 1 : 0;
  panel_run.block_line = 0;
  panel_run.block_text[0] = 0;
  panel_run.subprogram_depth = 0;
  panel_run.subprogram_name[0] = 0;
  panel_build_block_line();
  app_panel_flush();
}

void app_place_control_point(int32_t kind) {
  const WorkModel& work = work_models[current_work_index];
  const bool definition = kind == CONTROL_POINT_FOR_DEFINITION;
  const int32_t mode = definition ? new_control_point_mode : load_control_point_mode;
  const double top = (work.extent_max != nullptr ? work.extent_max[2] : 0.0) + current_tool_length;
  const char* written = nullptr;
  if (mode == CONTROL_POINT_BOX_TOP) {
    program_position[0] = work.extent_min != nullptr ? work.extent_min[0] : 0.0;
    program_position[1] = work.extent_min != nullptr ? work.extent_min[1] : 0.0;
    program_position[2] = top;
    written = "BOX-TOP";
  } else if (mode == CONTROL_POINT_CURRENT) {
    if (definition) {
      // The tool stays where it is, but never inside the new work.
      if (program_position[2] < top) program_position[2] = top;
      written = "CURRENT";
    }
  } else if (mode == CONTROL_POINT_SPECIFY) {
    const double* p = definition ? specified_point : specified_point_load;
    for (int32_t k = 0; k < 3; ++k) program_position[k] = p[k];
    written = "SPECIFY";
  }
  if (definition && written != nullptr && !ini_path.empty())
    plat_profile_write_string(ini_path, "Define", "NEW CONTROL POINT", written);
  if (tcp_mode > 0)
    for (int32_t k = 0; k < 3; ++k) tool_tip_work_position[k] = program_position[k];
  sim_update_current_position();
  // The panel's control point rows show where the head is now drawn.
  if (!silent_mode && main_window != nullptr) app_panel_poll();
}

void app_clear_base_shape(int32_t show_message) {
  workedit_free_difference_reference();
  work_free(base_shape_model);
  base_shape_model.nx = 0;
  base_shape_list_dirty.store(0);
  base_shape_list_count = 0;
  grey_command(32893);
  if (show_message)
    plat_show_message(PLAT_MESSAGE_INFO, base_shape_path.c_str(), base_shape_path.c_str(),
                      "When you use function of [Paint Difference]. Please respecify Basic Model.",
                      "差分塗り機能使用時は、基準形状を再指定して下さい。");
  base_shape_path.clear();
  base_shape_title.clear();
  sim_update_status_bar();
}

void app_reset_work_replace() {
  work_ever_defined = 0;
  for (double& e : display_extent) e = 0.0;
  workedit_free_difference_reference();
  base_shape_list_count = 0;
  base_shape_title.clear();
  saved_position_state = InterferencePositionSnapshot{-1, {}, {}, {}, {0, 0, 0}, {0, 0, 0}};
}
