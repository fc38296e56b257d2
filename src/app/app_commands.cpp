// Command dispatch of the main window (see app_commands.h).
#include "app/app_commands.h"

#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_capture.h"
#include "app/app_difference.h"
#include "app/app_menu_table.h"
#include "app/app_menus.h"
#include "app/app_path_display.h"
#include "app/app_run.h"
#include "app/app_settings_commands.h"
#include "app/app_small_commands.h"
#include "app/app_work_definition.h"
#include "app/app_work_paint.h"
#include "app/app_work_transform.h"
#include "app/nc_select.h"
#include "app/work_load_command.h"
#include "app/work_save_command.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "run/long_edit_guard.h"
#include "run/modal_state.h"
#include "simulation/plugin_slots.h"

namespace {

// The command's caption as the menu shows it, or its number.
std::string command_name(int32_t id) {
  if (QAction* a = app_find_menu_action(main_menu, id)) {
    std::string text = a->text().toStdString();
    std::string plain;
    for (char c : text)
      if (c != '&') plain += c;
    return plain;
  }
  return std::to_string(id);
}

void not_available(int32_t id) {
  const std::string name = command_name(id);
  const std::string en = "\"" + name + "\" (command " + std::to_string(id) + ") is not available yet.";
  const std::string ja = "「" + name + "」（コマンド " + std::to_string(id) + "）はまだ使えません。";
  plat_show_message(PLAT_MESSAGE_INFO, "ZORVEK", "ZORVEK", en.c_str(), ja.c_str());
}

bool listed(int32_t id) {
  if (app_menu_entry_of(id) >= 0) return true;
  for (int32_t i = 0; i < app_extra_command_count; ++i)
    if (app_extra_command_ids[i] == id) return true;
  return id >= APP_CMD_PLUGIN_FIRST && id < APP_CMD_PLUGIN_FIRST + PLUGIN_SIM_MAX;
}

}  // namespace

AppCommandObserver app_command_observer = nullptr;

int32_t app_command_is_handled(int32_t id) { return listed(id) ? 1 : 0; }

namespace {

int32_t dispatch(int32_t id, intptr_t lparam) {
  if (!listed(id)) return APP_COMMAND_UNHANDLED;
  if (app_command_observer != nullptr) app_command_observer(id);
  // A long work edit pumps messages while it works: no command may reach the work under it.
  if (long_edit_active()) return 0;
  switch (id) {
    case 105:  // exit, as closing the window does
      if (main_window != nullptr) main_window->close();
      return 0;
    case 104: case 122: case 128: case 138: case 154: case 208: case 213: case 801:  // small commands
      return app_small_command(id);
    case 248: case 249: case 250: case 251: case 252: case 253: case 254: case 255: case 256: case 257:
    case 258: case 259: case 260: case 261:  // the view's mouse modes (258-260 are ignored)
      app_view_mode_command(id, (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? 1 : 0);
      return 0;
    case 32889:  // the view saved as an image (macro SAVE_IMAGE)
      app_save_view_image_command();
      return 0;
    case 32951: case 32952: case 32953:  // work-menu plug-in items: no action
      return 0;
    case APP_CMD_PLUGIN_FIRST: case APP_CMD_PLUGIN_FIRST + 1: case APP_CMD_PLUGIN_FIRST + 2:
      // Simulation plug-in items (and F8, F9): a plug-in's run entry is never called here, so its
      // item does nothing; the items stay greyed.
      return 0;
    case APP_CMD_SELECT_NC: case APP_CMD_SELECT_NC_FIT_STOCK:
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      return app_select_nc_command(id);
    case APP_CMD_EDIT_NC:
      app_edit_nc_command();
      return 0;
    case 32774: case 32775: case 32776:  // real cut, skip cut, cut and show result
      return app_run_command(id);
    case 32777: case 32778:  // path display, with and without rotary interpolation (F6, F7)
      return app_path_display_command(id, (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0);
    case APP_CMD_DEFINE_WORK_TWO_POINTS: case APP_CMD_DEFINE_WORK_BY_ORIGIN: case APP_CMD_DEFINE_CYLINDER_WORK:
      return app_work_definition_command(id);
    case APP_CMD_LOAD_WORK:
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      return app_load_work_command();
    case APP_CMD_SAVE_WORK:
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      return app_save_work_command(lparam);
    case 32851:  // load the base shape
      return app_base_shape_command();
    case 32773:  // report output: data check, then the verification report
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      return app_report_command(lparam);
    case 32893:  // difference painting
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      app_difference_command();
      return 0;
    case APP_CMD_ROTATE_WORK: case APP_CMD_MOVE_WORK: case APP_CMD_PAINT_WORK: case APP_CMD_REMOVE_PAINT:
    case APP_CMD_REMOVE_PEN_COLOURS:  // the automation's steps carry their own values
      if (automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      if (id == APP_CMD_ROTATE_WORK || id == APP_CMD_MOVE_WORK) return app_work_transform_command(id, lparam);
      return app_work_paint_command(id, lparam);
    case APP_CMD_OFFSET_WORK: case APP_CMD_XYZ_CUT: case APP_CMD_DELETE_WORK:
      return app_work_transform_command(id, lparam);
    case APP_CMD_VICE_STL:
      return app_work_paint_command(id, lparam);
    default:
      if (app_is_automation_command(id) && automation_driving) {
        app_automation_command(id, lparam);
        return 0;
      }
      if (app_is_settings_command(id)) return app_settings_command(id);
      not_available(id);
      return 0;
  }
}

}  // namespace

int32_t app_dispatch_command(int32_t id, intptr_t lparam) {
  const int32_t rc = dispatch(id, lparam);
  // What the command wrote for the status bar and the title (the files it read, how it ended) is
  // on the screen when it returns, not at the next run.
  if (rc != APP_COMMAND_UNHANDLED) app_apply_status_display();
  return rc;
}
