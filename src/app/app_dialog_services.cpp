// The main window's services to the dialogs (see app_dialog_services.h).
#include "app/app_dialog_services.h"

#include <QWidget>
#include <cstdint>

#include "app/app_captions.h"
#include "app/main_window.h"
#include "dialogs/dialog_services.h"
#include "app/panel/panel_widget.h"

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

}  // namespace

void app_install_dialog_services() {
  dialog_services.command_bar_caption = bar_caption;
  dialog_services.focus_view = focus_view;
}
