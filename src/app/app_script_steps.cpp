// Work, definition-file and image commands of unattended runs (see app_script_steps.h).
#include "app/app_script_steps.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cctype>
#include <string>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_capture.h"
#include "app/app_difference.h"
#include "app/app_keys.h"
#include "app/app_menus.h"
#include "app/app_run.h"
#include "app/app_work_paint.h"
#include "app/app_work_transform.h"
#include "app/definition_reads.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app/virtual_keys.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_window.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/macro_script.h"
#include "simulation/position_update.h"
#include "simulation/status_texts.h"
#include "simulation/worker_state.h"
#include "view/frame_capture.h"
#include "view/mouse_navigation.h"
#include "workfiles/work_load_settings.h"
#include "workfiles/work_transform.h"
#include "workfiles/workfile.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

namespace {

CommandLineFlags& F = command_line_flags;

WorkModel& current_work() { return work_models[current_work_index]; }

bool have_work() { return work_defined > 0 && current_work().nx != 0; }

// Every display block of the current level is rebuilt and the view redrawn.
void block_refresh() {
  WorkModel& work = current_work();
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty.level[work.current_level]);
  view_changed = 1;
  if (view_window != nullptr) view_window->update();
}

int32_t needs_work(const char* what) {
  if (have_work()) return 1;
  const std::string text = std::string("There is no work to ") + what + ".";
  plat_show_message(PLAT_MESSAGE_WARNING, "Work", "被切削材", text.c_str(), "被切削材がありません。");
  macro_note_failure(text);
  return -1;
}

int32_t move_work() {
  if (needs_work("move") < 0) return -1;
  for (int k = 0; k < 3; ++k) work_move_shift[k] = F.work_move_vector[k];
  if (app_move_work(0) < 0) {
    macro_note_failure("The work could not be moved.");
    return -1;
  }
  return 1;
}

int32_t rotate_work() {
  if (needs_work("rotate") < 0) return -1;
  work_rotation_axis = F.load_rotation_axis;
  work_rotation_angle = F.rotation_angle;
  if (app_rotate_work(0) != 1) {
    macro_note_failure("The work could not be rotated.");
    return -1;
  }
  return 1;
}

int32_t paint(int32_t id) { return app_paint_work(id == CMD_PAINT_WORK ? 1 : 0); }

int32_t strip_pens(intptr_t pen) {
  if (needs_work("strip pen colors from") < 0) return -1;
  if (app_strip_pen_code(pen) != 1) {
    macro_note_failure("Pen " + std::to_string(static_cast<long long>(pen)) + " is not a pen from 1 to 15 or 16 (all).");
    return -1;
  }
  block_refresh();
  return 1;
}

// The difference argument of the command line or the macro, when one was read, becomes the
// difference settings; then the difference command runs without its dialog.
int32_t paint_difference() {
  if (F.difference_argument_given) {
    if (F.difference_area != 0) difference_area = F.difference_area;
    difference_margin = F.difference_margin;
    difference_colour_by_pen = F.difference_colour_by_pen;
    if (F.difference_colour_by_pen) difference_pen_number = F.difference_pen_number >= 1 && F.difference_pen_number <= 15
                                                                ? F.difference_pen_number
                                                                : 1;
    difference_clear_colours_first = F.difference_clear_colours_first;
    difference_emphasis_range = F.difference_emphasis_range;
  }
  const int32_t requested = F.work_difference_requested;
  F.work_difference_requested = 1;
  const int32_t rc = app_difference_command();
  F.work_difference_requested = requested;
  return rc;
}

// A definition file named by the script: read without a dialog, as the menu reads it, with the
// files that depend on it and the repaint.
int32_t load_definition(int32_t id) {
  if (path_preset == 0) return 0;  // the menu's own command asks with its dialog
  const int32_t kind = id == CMD_LOAD_TOOL_TABLE    ? DEFINITION_TOOL_TABLE
                       : id == CMD_LOAD_CONTROLLER ? DEFINITION_CONTROLLER
                                                   : DEFINITION_MACHINE;
  std::string& path = kind == DEFINITION_TOOL_TABLE   ? tool_table_path
                      : kind == DEFINITION_CONTROLLER ? controller_file_path
                                                      : machine_file_path;
  const char* what = kind == DEFINITION_TOOL_TABLE   ? "The tool table "
                     : kind == DEFINITION_CONTROLLER ? "The controller file "
                                                     : "The machine file ";
  const std::string before = path;
  path = kind == DEFINITION_TOOL_TABLE   ? F.tool_table_name
         : kind == DEFINITION_CONTROLLER ? F.controller_file_name
                                         : F.machine_file_name;
  if (app_read_definition_file(kind) == 1) return 1;
  macro_note_failure(what + path + " could not be read.");
  // Said as every other failed load says it: in the automation log, and in the window's status bar.
  const char* caption_en = kind == DEFINITION_TOOL_TABLE   ? "Tool table"
                           : kind == DEFINITION_CONTROLLER ? "Controller file"
                                                           : "Machine file";
  const char* caption_ja = kind == DEFINITION_TOOL_TABLE   ? "工具テーブル"
                           : kind == DEFINITION_CONTROLLER ? "コントローラファイル"
                                                           : "マシンファイル";
  plat_show_message(PLAT_MESSAGE_ERROR, caption_en, caption_ja, (what + path + " could not be read.").c_str(),
                    (path + " を読み込めません。").c_str());
  // The file read before stays in force, and the title and the settings written back at the end
  // keep naming it, not the one that could not be read.
  if (!before.empty() && before != path) {
    path = before;
    app_read_definition_file(kind);
  }
  return -1;
}

int32_t save_image() {
  if (path_preset == 0) return 0;  // only the macro's image command names a file
  const std::string path = app_image_path_with_extension(image_file_path);
  const int32_t rc = app_save_view_png(path);
  if (rc != VIEW_CAPTURE_OK) {
    const std::string reason = rc == VIEW_CAPTURE_NO_VIEW ? " (there is no view)." : ".";
    // The failure goes to the automation log as well as to the run's result.
    const bool opened = automation_log == nullptr;
    macro_open_log();
    macro_write_log_line((path + " - The view image could not be saved" + reason + "\n").c_str());
    if (opened) macro_close_log();
    app_note_written_file(macro_log_path());
    macro_note_failure("The view image could not be saved to " + path + reason);
    return -1;
  }
  app_note_written_file(path);
  return 1;
}

// What a script line set is shown where the window shows it: the check letters in the title, the
// work pitch in the panel, the check marks of the menus.
int32_t show_script_values() {
  sim_update_main_title();
  sim_update_status_bar();
  // A dialog open meanwhile shows the pitches and check modes as the line set them.
  dlg_reopen_open_dialogs(DLG_SHOWS_SCRIPT_SETTINGS);
  if (main_window == nullptr || silent_mode) return 1;
  app_apply_status_display();
  panel_build_work_pitch();
  app_panel_refresh();
  if (main_menu != nullptr) app_update_menu_checks(main_menu);
  return 1;
}

}  // namespace

bool ScriptShownSettings::operator==(const ScriptShownSettings& o) const {
  return work_pitch == o.work_pitch && move_pitch == o.move_pitch && work_pitch_auto == o.work_pitch_auto &&
         move_pitch_auto == o.move_pitch_auto && std::equal(check_modes, check_modes + 4, o.check_modes);
}

ScriptShownSettings app_script_shown_settings() {
  ScriptShownSettings s;
  s.work_pitch = initial_work_pitch;
  s.move_pitch = move_pitch_length;
  s.work_pitch_auto = work_pitch_auto;
  s.move_pitch_auto = move_pitch_auto;
  const int32_t modes[4] = {rapid_check_mode, holder_check_mode, length_check_mode, bottom_check_mode};
  std::copy(modes, modes + 4, s.check_modes);
  return s;
}

void app_show_script_line(const ScriptShownSettings& before) {
  if (main_window == nullptr || silent_mode) return;
  // A run the line started shows itself as it goes (the run's poll), and its end re-enables and
  // checks the menus; what the window shows meanwhile is the run's.
  if (run_mode.load() != 0) return;
  // Only a change is carried into an open dialog: a line that changed none of its settings leaves
  // what the user typed there as it is.
  if (!(app_script_shown_settings() == before)) dlg_reopen_open_dialogs(DLG_SHOWS_SCRIPT_SETTINGS);
  sim_update_main_title();
  app_repaint_window_parts();
}

std::string app_image_path_with_extension(const std::string& path) {
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".PNG" ? path : path + ".PNG";
}

int32_t app_is_script_step_command(int32_t id) {
  switch (id) {
    case CMD_MOVE_WORK: case CMD_ROTATE_WORK: case CMD_PAINT_WORK: case CMD_UNPAINT_WORK: case CMD_REMOVE_PEN_COLOUR:
    case CMD_DIFFERENCE: case CMD_LOAD_TOOL_TABLE: case CMD_LOAD_CONTROLLER: case CMD_LOAD_MACHINE: case CMD_SAVE_IMAGE:
    case CMD_NAME_BASIC_MODEL: case CMD_SHOW_SCRIPT_VALUES:
      return 1;
    default:
      return 0;
  }
}

int32_t app_script_step_command(int32_t id, intptr_t param) {
  switch (id) {
    case CMD_MOVE_WORK: return move_work();
    case CMD_ROTATE_WORK: return rotate_work();
    case CMD_PAINT_WORK: case CMD_UNPAINT_WORK: return paint(id);
    case CMD_REMOVE_PEN_COLOUR: return strip_pens(param);
    case CMD_DIFFERENCE: return paint_difference();
    case CMD_LOAD_TOOL_TABLE: case CMD_LOAD_CONTROLLER: case CMD_LOAD_MACHINE: return load_definition(id);
    case CMD_SAVE_IMAGE: return save_image();
    case CMD_NAME_BASIC_MODEL: {
      const int32_t rc = app_name_base_shape(F.basic_model_path);
      if (main_window != nullptr && !silent_mode) app_apply_status_display();
      return rc;
    }
    case CMD_SHOW_SCRIPT_VALUES: return show_script_values();
    default: return 0;
  }
}

void app_script_send_key(int32_t to_view, int32_t key) {
  QWidget* target = to_view ? view_window : static_cast<QWidget*>(main_window);
  if (target == nullptr) return;
  // The script names keys by their virtual-key codes: "f" (102) is the keypad's 6, not F.
  const AppKey k = app_key_from_virtual_key(key);
  if (k.qt_key == 0) return;
  QKeyEvent press(QEvent::KeyPress, k.qt_key, k.keypad ? Qt::KeypadModifier : Qt::NoModifier,
                  k.text != 0 ? QString(QChar(k.text)) : QString());
  // The commands the key posts (F5-F7, E, H, a plug-in's key) run before the script goes on.
  struct Delivery {
    QWidget* target;
    QKeyEvent* press;
  } delivery{target, &press};
  app_deliver_script_key([](void* c) {
    auto* d = static_cast<Delivery*>(c);
    QApplication::sendEvent(d->target, d->press);
  }, &delivery);
}
