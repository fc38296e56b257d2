// The base-shape command and load routine (see app_base_shape.h).
#include "app/app_base_shape.h"

#include <QGuiApplication>

#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/work_replace.h"
#include "platform/platform.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "simulation/status_texts.h"
#include "view/display_lists.h"
#include "workfiles/base_shape.h"
#include "workfiles/difference_paint.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace {

// Counted in bytes, not characters, because file_title cuts with substr.
constexpr size_t TITLE_MAX = 64;

// Both separators are looked for, so "C:\parts/gear.stl" gives "gear.stl". A path without a
// separator is used whole, and one that ends in a separator gives an empty title.
std::string file_title(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, TITLE_MAX);
}

// Works only after base_shape_path has been set, so callers assign the path first. It only ever
// enables the action. Without a main menu it does nothing.
void enable_difference_command() {
  if (main_menu == nullptr || base_shape_path.empty()) return;
  if (QAction* a = app_find_menu_action(main_menu, 32893)) a->setEnabled(true);
}

// The shape read before and the difference reference derived from it go.
void free_loaded_shape() {
  // Done even when no shape is held, as the reference is not covered by the test that follows.
  workedit_free_difference_reference();
  // Either sign of a held shape is enough. Both are zeroed below, so a second call does not free
  // the grids again.
  if (base_shape_model.nx != 0 || base_shape_list_count > 0) {
    work_free(base_shape_model);
    base_shape_model.nx = 0;
    base_shape_list_dirty.store(0);
    base_shape_list_count = 0;
  }
}

}  // namespace

// The path is stored before anything can fail, so it stays named after a refused or failed load.
// The old shape is gone by then too, whatever the outcome.
int32_t app_load_base_shape(const std::string& path) {
  base_shape_path = path;
  free_loaded_shape();
  if (work_models[current_work_index].nx <= 0) {
    plat_show_message(PLAT_MESSAGE_WARNING, "Basic Model", "基準形状ファイル",
                      ("The base shape is read on the grid of the work: define or load a work first.\n" + path).c_str(),
                      ("基準形状は被切削材の格子に読み込みます。先に被切削材を定義または読み込んで下さい。\n" + path).c_str());
    return WORKFILE_BAD_DATA;
  }
  // The wait cursor needs the window. The override is a stack in Qt, so the restore must run on
  // success and failure alike, which is why it stands before the result is tested.
  const bool cursor = main_window != nullptr && !silent_mode;
  if (cursor) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t rc = stl_load_base_shape(base_shape_model, path, work_models[current_work_index]);
  if (cursor) QGuiApplication::restoreOverrideCursor();
  if (rc != 1) {
    // Marks the model as empty, so that the next free_loaded_shape leaves it alone.
    base_shape_model.nx = 0;
    const std::string en = std::string(rc == WORKFILE_BAD_DATA ? "The base shape is not a readable STL file.\n"
                                                               : "There is not enough memory for the base shape.\n") +
                           path;
    const std::string ja = std::string(rc == WORKFILE_BAD_DATA ? "基準形状は読み込めるSTLファイルではありません。\n"
                                                               : "基準形状を作るメモリが足りません。\n") +
                           path;
    plat_show_message(PLAT_MESSAGE_ERROR, "Basic Model", "基準形状ファイル", en.c_str(), ja.c_str());
    return rc;
  }
  // The count is in place before the flag is raised, so a rebuild prompted by the flag finds the
  // new number.
  base_shape_list_count = base_shape_model.nx;
  view_raise_dirty(base_shape_list_dirty);
  base_shape_title = file_title(path);
  sim_update_status_bar();
  enable_difference_command();
  return rc;
}

// The load result is dropped because app_load_base_shape has already shown its message.
int32_t app_base_shape_command() {
  base_shape_selecting = 1;
  // Path and folder are local copies, so a cancelled dialog leaves base_shape_path and work_folder
  // as they were.
  std::string path = base_shape_path;
  if (preset_file_pending) {
    preset_file_pending = 0;
    base_shape_selecting = 0;
  } else {
    std::string folder = work_folder;
    const int32_t chosen = app_open_file_dialog(main_window, OPEN_KIND_BASE_SHAPE, folder, path);
    preset_file_pending = 0;
    base_shape_selecting = 0;
    if (chosen != 1) return 0;
  }
  app_load_base_shape(path);
  return 0;
}

int32_t app_name_base_shape(const std::string& path) {
  // A shape read from another file is not the one named: the painting must not use it.
  if (path != base_shape_path) {
    // free_loaded_shape clears the dirty flag when it frees a shape, so the flag is raised after
    // it and not before.
    free_loaded_shape();
    view_raise_dirty(base_shape_list_dirty);
  }
  base_shape_path = path;
  base_shape_title = file_title(path);
  sim_update_status_bar();
  enable_difference_command();
  return 1;
}

// Both work tests are needed: without a grid app_load_base_shape would refuse and show its warning
// during start-up.
void app_take_basic_model_after_startup() {
  if (!basic_model_set || basic_model_path.empty()) return;
  if (work_defined > 0 && work_models[current_work_index].nx > 0) {
    app_load_base_shape(basic_model_path);
    return;
  }
  // No work yet: the shape is read on the grid of the first work that uses it.
  base_shape_path = basic_model_path;
  base_shape_title = file_title(basic_model_path);
  sim_update_status_bar();
}
