// The paint, pen and vice commands (see app_work_paint.h).
#include "app/app_work_paint.h"

#include <QApplication>
#include <chrono>
#include <string>
#include <thread>

#include "app/app_file_dialogs.h"
#include "app/app_resources.h"
#include "app/app_sounds.h"
#include "app/app_small_commands.h"
#include "app/main_window.h"
#include "app/panel/panel_widget.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "dialogs/pen_removal_dialog.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/command_line_flags.h"
#include "simulation/plugin_manager.h"
#include "simulation/status_texts.h"
#include "view/display_lists.h"
#include "view/mouse_navigation.h"
#include "workmodel/work_model.h"

namespace {

// Paints the current work, strips its paint or pen codes, and loads another vice model.
// app_work_paint_command picks the action. The actions on the work first check that one exists,
// edit it, then call blocks_changed so that its display is rebuilt; those run from the window also
// call redraw. The work is looked up through current_work_index on each call, so nothing here
// holds on to it between commands.
WorkModel& current_work() { return work_models[current_work_index]; }

bool have_work() { return work_defined > 0 && current_work().nx != 0; }

// Every display block of the current level is marked for rebuilding.
void blocks_changed() {
  // Without a block_changed table the loop ends at once, whatever block_count says.
  WorkModel& work = current_work();
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  view_update_point_marker_list_id(work);
  // A current level outside the dirty table, negative values included, raises no flag.
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty.level[work.current_level]);
}

void redraw() {
  // The flag is set in silent mode too; only the repaint request needs a window.
  view_changed = 1;
  if (view_window != nullptr && !silent_mode) view_window->update();
  app_set_mode_cursor();
}


// Returns -1 without a work, 0 when the dialog is cancelled or cannot be run, and 1 after
// stripping. The choice arrives through the globals pen_strip_code and pen_removal_flags.
int32_t strip_pens_chosen() {
  if (!have_work()) {
    plat_show_message(PLAT_MESSAGE_WARNING, "Remove Pen Colors", "はがすペンの色を指定", "There is no work to strip pen colors from.",
                      "ペンの色をはがす被切削材がありません。");
    return -1;
  }
  if (app_dialog_runner == nullptr || app_dialog_runner(219) != 1) return 0;
  {
    const bool cursor = QApplication::instance() != nullptr;
    if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
    // Code 16 clears all pens at once and leaves the single flags unread.
    if (pen_strip_code == 16) {
      work_clear_all_pen_codes(current_work());
    } else {
      // Pens count from 1 and the flags from 0, so pen 3 is governed by pen_removal_flags[2].
      for (int32_t pen = 1; pen <= PEN_REMOVAL_PENS; ++pen)
        if (pen_removal_flags[pen - 1] != 0) work_clear_pen_code(current_work(), pen);
    }
    if (cursor) QApplication::restoreOverrideCursor();
  }
  blocks_changed();
  redraw();
  return 1;
}

int32_t load_vice() {
  std::string folder = work_folder;
  std::string path = vice_model_names[0];
  // The dialog works on local copies, so cancelling leaves the loaded vice and its stored name as
  // they were.
  if (app_open_file_dialog(main_window, OPEN_KIND_VICE, folder, path) != 1) return 0;
  // The old models are freed before the name and count change. part_load_vice_models takes no
  // arguments, so both globals have to be set before it is called.
  part_free_vice_models();
  vice_model_names[0] = path;
  vice_model_count = 1;
  vice_chosen_by_user = 1;
  view_raise_dirty(list_dirty_flags[VIEW_LIST_VICES]);
  part_load_vice_models();
  if (plugin_table[PLUGIN_SYNC].count > 0 && panel_widget != nullptr) panel_widget->update();
  sim_update_main_title();
  if (main_window != nullptr) main_window->update();
  redraw();  // the new vice in the view at once
  if (sound_enabled) app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);
  return 1;
}

}  // namespace

int32_t app_paint_work(int32_t paint) {
  if (work_defined <= 0 || current_work().nx == 0) return 0;
  const bool cursor = QApplication::instance() != nullptr && !silent_mode;
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (paint) work_paint_all(current_work());
  else work_clear_paint(current_work());
  if (cursor) QApplication::restoreOverrideCursor();
  blocks_changed();
  // A silent run stops here with the work edited and its blocks marked, skipping sounds and
  // redraw.
  if (silent_mode) return 1;
  view_changed = 1;
  if (sound_enabled) {
    if (paint) {
      if (work_defined == 1) app_play_sound(SOUND_HAKE, PLAT_SOUND_SYNC);
    } else {
      app_play_sound(SOUND_HERA1, PLAT_SOUND_SYNC);
      if (work_defined == 1) app_play_sound(SOUND_HERA2, PLAT_SOUND_SYNC);
    }
  }
  redraw();
  if (sound_enabled) {
    plat_stop_sound();
    // This pause blocks the calling UI thread for 200 ms between stopping the earlier sound and
    // starting the closing one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app_play_sound(paint ? SOUND_KANOKU : SOUND_HERAOKU, PLAT_SOUND_ASYNC);
  }
  return 1;
}

int32_t app_strip_pen_code(intptr_t pen) {
  if (!have_work()) {
    plat_show_message(PLAT_MESSAGE_WARNING, "Remove Pen Colors", "はがすペンの色を指定", "There is no work to strip pen colors from.",
                      "ペンの色をはがす被切削材がありません。");
    return -1;
  }
  // The range is tested at full pointer width before the cast to 32 bits; on a 64-bit build
  // 4294967297 would otherwise be narrowed to pen 1.
  if (pen < 1 || pen > 16) {
    const std::string n = std::to_string(static_cast<long long>(pen));
    plat_show_message(PLAT_MESSAGE_WARNING, "Remove Pen Colors", "はがすペンの色を指定",
                      ("Pen " + n + " is not a pen from 1 to 15 or 16 (all pens).").c_str(),
                      ("ペン " + n + " は1から15のペン、または16（全て）ではありません。").c_str());
    return -1;
  }
  pen_strip_code = static_cast<int32_t>(pen);
  if (pen == 16) work_clear_all_pen_codes(current_work());
  else work_clear_pen_code(current_work(), static_cast<int32_t>(pen));
  // Unlike strip_pens_chosen, this only marks the blocks and does not ask for a redraw; a caller
  // with a window open has to do that.
  blocks_changed();
  return 1;
}

int32_t app_work_paint_command(int32_t id, intptr_t lparam) {
  switch (id) {
    case APP_CMD_PAINT_WORK: app_paint_work(1); break;
    case APP_CMD_REMOVE_PAINT: app_paint_work(0); break;
    case APP_CMD_REMOVE_PEN_COLOURS:
      // lparam matters only in silent mode, where it is the pen code; with a window the dialog
      // supplies the choice. The result is dropped either way.
      if (silent_mode) app_strip_pen_code(lparam);
      else strip_pens_chosen();
      break;
    case APP_CMD_VICE_STL: load_vice(); break;
    default: break;
  }
  return 0;
}
