// Small commands of the main window (see app_small_commands.h).
#include "app/app_small_commands.h"

#include <QApplication>
#include <string>

#include "app/app_menus.h"
#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/run_state.h"

namespace {

// Maps menu command numbers to modal dialogs, run through the replaceable app_dialog_runner
// pointer, and applies the answer where a dialog's result has to take effect. A null runner counts
// as Cancel. The pitch and control-point helpers rebuild and flush their panel text after Cancel
// too, and a handled command returns 0 whatever the dialog answered.
int32_t run_dialog(int32_t template_id) {
  return app_dialog_runner != nullptr ? app_dialog_runner(template_id) : 0;
}

void pitch_settings() {
  if (run_dialog(139) == 1) {
    // While work is defined, work_pitch stays as it is, and the user is told only if the entered
    // value differs. Without work the new pitch applies at once.
    if (work_defined && initial_work_pitch != work_pitch) {
      plat_show_message(PLAT_MESSAGE_INFO, "ZORVEK5", "ZORVEK5", "Work pitch is reflected, When redefining work.",
                        "被切削材の精度は、再定義時に反映されます。");
    } else if (!work_defined) {
      work_pitch = initial_work_pitch;
      // The square is stored separately and must change together with the pitch: 0.5 gives 0.25.
      // The tool is selected again last because it is handed the new pitch.
      work_pitch_squared = work_pitch * work_pitch;
      tool_select_current(current_tool_number, work_pitch);
    }
  }
  panel_build_work_pitch();
  app_panel_flush();
}

void control_point_settings() {
  // run_mode is tested first, so during a run the dialog does not even open.
  if (run_mode == 0 && run_dialog(155) == 1) {
    app_set_cursor(cursor_handles[CURSOR_WAIT]);
    if (main_window != nullptr) main_window->repaint();
    app_set_mode_cursor();
  }
  panel_build_mode_title();
  app_panel_flush();
}

}  // namespace

int32_t app_dialog_not_available(int32_t template_id) {
  // The runner until the main window installs its own, and that runner's answer to a template it
  // has no window for: the user is told, nothing is changed.
  const std::string en = "This dialog (template " + std::to_string(template_id) + ") is not available yet.";
  const std::string ja = "このダイアログ（テンプレート " + std::to_string(template_id) + "）はまだ使えません。";
  plat_show_message(PLAT_MESSAGE_INFO, "ZORVEK5", "ZORVEK5", en.c_str(), ja.c_str());
  return 0;
}

AppDialogRunner app_dialog_runner = app_dialog_not_available;

int32_t app_small_command(int32_t id) {
  switch (id) {
    case 104: run_dialog(103); return 0;
    case 122: run_dialog(127); return 0;
    case 128: run_dialog(137); return 0;
    case 138: pitch_settings(); return 0;
    case 154: control_point_settings(); return 0;
    case 208: run_dialog(207); return 0;
    case 213:
      // Any nonzero value counts as visible and becomes 0, so the flag is only ever left at 0 or 1
      // here.
      command_bar_visible = command_bar_visible != 0 ? 0 : 1;
      app_show_docked_windows();
      app_update_menu_checks(main_menu);
      return 0;
    case 801: plat_shell_open(help_file_path); return 0;
    default: return -1;
  }
}
