// Difference painting command of the main window (see app_difference.h).
#include "app/app_difference.h"

#include <string>

#include "app/app_base_shape.h"
#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app/work_replace.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/status_display.h"
#include "simulation/automation.h"
#include "view/display_lists.h"
#include "view/mouse_navigation.h"
#include "workfiles/difference_paint.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace {

CommandLineFlags& F = command_line_flags;

// Told to the user (a log line in unattended runs) and noted for the automation.
int32_t fail(const std::string& text, const std::string& text_ja) {
  plat_show_message(PLAT_MESSAGE_WARNING, "Paint by Difference", "差分塗り", text.c_str(), text_ja.c_str());
  macro_note_failure(text);
  return -1;
}

// Every display block of the current level is rebuilt.
void all_blocks_changed(WorkModel& work) {
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  view_update_point_marker_list_id(work);
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty.level[work.current_level]);
}

// The base shape's file: the one chosen in the window, else the basic model of the command line,
// the macro or the settings.
std::string base_shape_file() {
  if (!base_shape_path.empty()) return base_shape_path;
  if (!F.basic_model_path.empty()) return F.basic_model_path;
  return basic_model_path;
}

}  // namespace

int32_t app_difference_command() {
  // 1. The dialog, unless the command line or a macro asked for the painting.
  if (F.work_difference_requested == 0 && (app_dialog_runner == nullptr || app_dialog_runner(271) != 1)) return 0;
  WorkModel& work = work_models[current_work_index];
  if (work_defined <= 0 || work.nx == 0) return fail("There is no work to paint the difference on.", "差分塗りをする被切削材がありません。");

  // 2. The base shape from its remembered file.
  const std::string path = base_shape_file();
  if (base_shape_list_count == 0 && base_shape_model.nx == 0 && !path.empty()) {
    const int32_t rc = app_load_base_shape(path);
    if (rc != 1) return fail("The base shape " + path + " could not be loaded (code " + std::to_string(rc) + ").",
                                "基準形状 " + path + " を読み込めません（コード " + std::to_string(rc) + "）。");
  }
  if (base_shape_model.nx == 0) return fail("There is no base shape to paint the difference against.",
                                             "差分塗りの基準形状がありません。");

  // 3. An undo level before the attributes change.
  if (undo_level_count > 1 && work_defined > 0 && work.level_count > 1) {
    app_set_mode_cursor();
    sim_status_set_part(0, ui_english ? "Backup(C-Key=UNDO)" : "バックアップ中(C-Key=UNDO)");
    if (work_undo_push(work) == 1) {
      view_copy_block_list_ids(work, block_list_ids[view_work_record_index(work)]);
      work_bind_grid_views(work);
      all_blocks_changed(work);
    }
    sim_status_set_part(0, "");
  }

  // 4. The painting.
  const int32_t rc = workedit_paint_difference_result(work, base_shape_model);
  if (rc != 1) return fail("The difference could not be painted (code " + std::to_string(rc) + ").",
                          "差分塗りができません（コード " + std::to_string(rc) + "）。");

  // 5. The view follows.
  all_blocks_changed(work);
  if (silent_mode == 0) {
    sim_status_set_part(0, ui_english ? "Generating Facets" : "描画データ作成中");
    app_set_cursor(cursor_handles[CURSOR_WAIT]);
    view_changed = 1;
    if (view_window != nullptr) view_window->update();
    app_set_mode_cursor();
    sim_status_set_part(0, "Ready");
  }
  return 1;
}
