// The main window's services to the dialogs (see app_dialog_services.h).
#include "app/app_dialog_services.h"

#include <QWidget>
#include <cstdint>

#include "app/app_captions.h"
#include "app/main_window.h"
#include "dialogs/dialog_services.h"
#include "app/panel/panel_widget.h"
#include "app/app_captions.h"
#include "app/app_file_dialogs.h"
#include "app/app_menus.h"
#include "app/app_sounds.h"
#include "app/view_widget.h"
#include "definitions/settings.h"
#include "platform/sound.h"
#include "view/view_input_state.h"

namespace {

const char* bar_caption(int32_t slot) {
  return slot >= 0 && slot < COMMAND_BAR_CAPTION_COUNT ? command_bar_captions[slot].c_str() : nullptr;
}

// The view gets the keyboard: its window is activated first when another one (the bar) is active.
void focus_view() {
  if (view_window == nullptr) return;
  QWidget* top = view_window->window();
  if (top != nullptr && !top->isActiveWindow()) top->activateWindow();
  view_window->setFocus(Qt::OtherFocusReason);
}

void play_tool_change_sound(int32_t synchronous) {
  app_play_sound(SOUND_TOOLCHG, synchronous ? PLAT_SOUND_SYNC : PLAT_SOUND_ASYNC);
}

int32_t view_busy() { return view_drag_active != 0 || wheel_zoom_busy != 0 ? 1 : 0; }

int32_t choose_tool_table() {
  return app_open_file_dialog(main_window, 0, tool_table_folder, tool_table_path) == 1 ? 1 : 0;
}

void tool_display_closed() {
  if (main_menu != nullptr) app_update_menu_checks(main_menu);
}

// The enlarged tool display stands on the status bar, as the docked one does.
int32_t tool_display_docked_bottom() {
  if (main_window == nullptr) return 0;
  const QRect f = main_window->frameGeometry();
  return f.y() + f.height() - status_bar_height - frame_half_width + dock_shift;
}

}  // namespace

void app_install_dialog_services() {
  dialog_services.command_bar_caption = bar_caption;
  dialog_services.focus_view = focus_view;
  dialog_services.play_tool_change_sound = play_tool_change_sound;
  dialog_services.repaint_view = app_view_repaint;
  dialog_services.view_busy = view_busy;
  dialog_services.choose_tool_table = choose_tool_table;
  dialog_services.tool_display_closed = tool_display_closed;
  dialog_services.place_docked_windows = app_show_docked_windows;
  dialog_services.tool_display_docked_bottom = tool_display_docked_bottom;
  dialog_services.tool_parameter_labels = tool_parameter_labels;
}
