// The work transform commands (see app_work_transform.h).
#include "app/app_work_transform.h"
#include "app/app_wait_cursor.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <string>

#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "app/work_replace.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/work_operation_values.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "view/display_lists.h"
#include "view/mouse_navigation.h"
#include "view/view_transform.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/work_offset.h"
#include "workfiles/work_transform.h"
#include "workfiles/workfile.h"
#include "workfiles/xyz_cut.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace {

WorkModel& current_work() { return work_models[current_work_index]; }

bool have_work() { return work_defined > 0 && current_work().nx != 0; }

bool ask_dialog(int32_t template_id) { return app_dialog_runner != nullptr && app_dialog_runner(template_id) == 1; }

void tell(const std::string& en, const std::string& ja) {
  plat_show_message(PLAT_MESSAGE_WARNING, "Work", "被切削材", en.c_str(), ja.c_str());
}

int32_t no_work() {
  tell("There is no work.", "被切削材がありません。");
  return -1;
}

bool base_shape_loaded() { return base_shape_list_count > 0 || base_shape_model.nx != 0; }

void stock_corners_from_extent(const WorkModel& work) {
  if (work.extent_min == nullptr || work.extent_max == nullptr) return;
  for (int32_t k = 0; k < 3; ++k) {
    stock_min_corner[k] = work.extent_min[k];
    stock_max_corner[k] = work.extent_max[k];
  }
}

// Every display block of the current level is rebuilt and the view redrawn.
void block_refresh() {
  WorkModel& work = current_work();
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  view_update_point_marker_list_id(work);
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty.level[work.current_level]);
  view_changed = 1;
  if (view_window != nullptr && !silent_mode) view_window->update();
  // The panel's Max and Min rows follow the work at once (every operation here ends in this refresh).
  if (!silent_mode) {
    panel_build_work_extent();
    app_panel_flush();
  }
  app_set_mode_cursor();
}

// The block refresh, and everything drawn around the work rebuilt as for a new work.
void full_refresh() {
  view_raise_dirty(coordinate_axes_dirty);
  for (DirtyFlag& f : list_dirty_flags) view_raise_dirty(f);
  view_raise_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  block_refresh();
}

// Deletes the display lists of the work's levels up to highest_level (and its id table).
void free_display_lists(WorkModel& work, int32_t highest_level, int32_t level_count) {
  const int32_t kept_highest = work.highest_level, kept_count = work.level_count;
  work.highest_level = highest_level;
  work.level_count = level_count;
  auto* gl = dynamic_cast<QOpenGLWidget*>(view_window);
  if (gl != nullptr) gl->makeCurrent();
  view_free_block_list_ids(work, &block_list_ids[view_work_record_index(work)]);
  if (gl != nullptr) gl->doneCurrent();
  work.highest_level = kept_highest;
  work.level_count = kept_count;
}

int32_t xyz_cut(intptr_t lparam) {
  if (lparam >= 1) return 0;
  if (!have_work()) return no_work();
  if (!ask_dialog(216)) return 0;
  WorkModel& work = current_work();
  if (base_shape_loaded()) app_clear_base_shape(1);
  // The level before the cut stays one undo key away.
  if (work_undo_push(work) != 1) {
    tell("The work could not be backed up before the cut: not enough memory. Nothing was cut.",
         "メモリ不足のためカット前のワークをバックアップできませんでした。カットしていません。");
    return -1;
  }
  view_copy_block_list_ids(work, block_list_ids[view_work_record_index(work)]);
  work_bind_grid_views(work);
  int32_t rc = 0;
  {
    AppWaitCursor wait;
    rc = workedit_cut_xyz(work, xyz_cut_min_corner, xyz_cut_max_corner);
  }
  if (rc == WORKEDIT_NO_MEMORY)
    tell("The XYZ cut ran out of memory; some lines keep their material.",
         "XYZ値カットでメモリが不足しました。一部の線は切削されていません。");
  block_refresh();
  return rc == 1 ? 1 : -1;
}

int32_t delete_or_ignore() {
  if (!ask_dialog(281) || work_ignored != 2) return 0;
  WorkModel& work = current_work();
  if (work.nx != 0) {
    app_discard_current_work(0);
    if (base_shape_loaded()) app_clear_base_shape(0);
    view_fit_zoom = 1.0;
    work_defined = 0;
    loaded_work_path.clear();
    title_work_file_path.clear();
    sim_update_main_title();
    if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
      view_raise_dirty(work_list_dirty.level[work.current_level]);
  }
  view_changed = 1;
  // How the last run ended went with the work, and so did its last block.
  sim_clear_run_end_text();
  app_name_program_in_block_line();
  if (main_window != nullptr && !silent_mode) main_window->update();
  // The panel's Max and Min rows say at once that no work is left.
  if (!silent_mode) app_panel_refresh();
  work_ignored = 0;
  if (main_menu != nullptr) app_enable_work_menus(main_menu, 1);
  return 1;
}

}  // namespace

int32_t app_rotate_work(int32_t ask) {
  if (!have_work()) return no_work();
  if (ask && !silent_mode && !ask_dialog(280)) return 0;
  WorkModel& work = current_work();
  {
    AppWaitCursor wait;
    if (workedit_rotate_work(work, work_rotation_axis, work_rotation_angle) != 1) {
      tell("The work could not be rotated: the axis must be X, Y or Z and the angle a number.",
           "被切削材を回転できません。軸はX、Y、Z、角度は数値で指定して下さい。");
      return -1;
    }
  }
  // The base shape was fitted to the old placement.
  if (base_shape_loaded()) app_clear_base_shape(1);
  app_update_display_extent();
  stock_corners_from_extent(work);
  view_set_rotation_centre();
  workfile_write_matrix_file(work);
  view_zoom = view_fit_zoom;
  full_refresh();
  return 1;
}

int32_t app_move_work(int32_t ask) {
  if (!have_work()) return no_work();
  if (ask && !silent_mode && !ask_dialog(224)) return 0;
  // A shift of exactly nothing changes nothing and redraws nothing.
  if (work_move_shift[0] == 0.0 && work_move_shift[1] == 0.0 && work_move_shift[2] == 0.0) return 0;
  WorkModel& work = current_work();
  int32_t rc = 0;
  {
    AppWaitCursor wait;
    rc = workedit_move_work(work, work_move_shift);
  }
  if (rc < 0) {
    tell("The work could not be moved: the shift must be numbers.", "被切削材を移動できません。移動量は数値で指定して下さい。");
    return -1;
  }
  stock_corners_from_extent(work);
  view_set_rotation_centre();
  if (base_shape_loaded()) app_clear_base_shape(1);
  workfile_write_matrix_file(work);
  block_refresh();
  return 1;
}

int32_t app_offset_work(int32_t ask) {
  if (!have_work()) return no_work();
  if (ask && !ask_dialog(201)) return 0;
  const double distance = work_offset_distance;
  if (distance == 0.0) return 0;
  WorkModel& work = current_work();
  const int32_t old_highest = work.highest_level, old_count = work.level_count;
  int32_t rc = 0;
  {
    AppWaitCursor wait;
    if (base_shape_loaded()) app_clear_base_shape(1);
    rc = workedit_offset_work(work, distance, work_offset_direction);
  }
  if (rc != 1) {
    // A line too long has been told by the offset itself; an escape or a running edit needs no word.
    if (rc == WORKEDIT_BAD_DISTANCE)
      tell("The offset value cannot be used: it must be a number and the grown work must fit the grid.",
           "オフセット値を使えません。数値で、広げた被切削材が格子に収まる値を指定して下さい。");
    else if (rc != WORKEDIT_LINE_TOO_LONG && rc != WORKEDIT_BUSY && rc != WORKEDIT_ABORTED)
      tell("The grown work of the offset could not be allocated (code " + std::to_string(rc) +
               "): it is too large or there is not enough memory. The work is unchanged.",
           "オフセットで広げた被切削材を確保できません（コード " + std::to_string(rc) +
               "）。大きすぎるか、メモリが足りません。被切削材は変わりません。");
    return -1;
  }
  // The grown work took the old one's place: its display lists and the mesh tool's dexels follow.
  free_display_lists(work, old_highest, old_count);
  if (tool_mesh_triangle_count > 0) {
    work_free_tool_dexels();
    work_alloc_tool_dexels(work);
  }
  view_alloc_block_list_ids(work, &block_list_ids[view_work_record_index(work)]);
  work_bind_grid_views(work);
  full_refresh();
  return 1;
}

int32_t app_work_transform_command(int32_t id, intptr_t lparam) {
  switch (id) {
    case APP_CMD_ROTATE_WORK: app_rotate_work(1); break;
    case APP_CMD_MOVE_WORK: app_move_work(1); break;
    case APP_CMD_OFFSET_WORK: app_offset_work(lparam > 0 ? 0 : 1); break;
    case APP_CMD_XYZ_CUT: xyz_cut(lparam); break;
    case APP_CMD_DELETE_WORK: delete_or_ignore(); break;
    default: break;
  }
  return 0;
}
