// Keys and mouse of the main window outside the panel cells (see app_keys.h).
#include "app/app_keys.h"

#include <QApplication>
#include <QMetaObject>
#include <QWheelEvent>

#include <vector>

#include "app/app_commands.h"
#include "app/app_menu_table.h"
#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "run/long_edit_guard.h"
#include "run/run_state.h"
#include "simulation/plugin_slots.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"

namespace {

bool program_selected() { return nc_file_path[0] != '\0'; }

// The view's key entry with Shift and Ctrl.
void view_key(int32_t key, int32_t shift_down, int32_t ctrl_down) { view_key_down(key, shift_down, ctrl_down); }

void update_title() {
  sim_update_main_title();
}

// A simulation plug-in's key (F8 for slot 0, F9 for slot 1): its own menu item when loaded.
bool plugin_key(int32_t slot) {
  if (slot >= plugin_sim_menu_count || plugin_sim_menu_captions[slot].empty()) return false;
  if (program_selected()) app_post_command(APP_CMD_PLUGIN_FIRST + slot);
  return true;
}

}  // namespace

namespace {
// The commands a script's key posted, while it is being delivered (nullptr otherwise).
std::vector<int32_t>* script_key_commands = nullptr;
}  // namespace

void app_post_command(int32_t id) {
  if (script_key_commands != nullptr) {
    script_key_commands->push_back(id);
    return;
  }
  QObject* target = main_window != nullptr ? static_cast<QObject*>(main_window) : static_cast<QObject*>(qApp);
  if (target == nullptr) return;
  QMetaObject::invokeMethod(target, [id] { app_dispatch_command(id, 0); }, Qt::QueuedConnection);
}

void app_deliver_script_key(void (*deliver)(void* context), void* context) {
  std::vector<int32_t> posted;
  std::vector<int32_t>* const outer = script_key_commands;
  script_key_commands = &posted;
  deliver(context);
  script_key_commands = outer;
  for (const int32_t id : posted) app_dispatch_command(id, 0);
}

int32_t app_escape_qt_key() {
  switch (escape_key) {
    case 3: return Qt::Key_Cancel;
    case 19: return Qt::Key_Pause;
    default: return Qt::Key_Escape;
  }
}

int32_t app_main_key_down(int32_t key, int32_t shift_down, int32_t ctrl_down) {
  // While a long work edit runs every key is taken here: Escape asks it to stop, the rest are refused.
  if (long_edit_active()) {
    if (key == app_escape_qt_key()) long_edit_request_escape();
    return 1;
  }
  if (view_zoom_box_armed) return 1;
  if (key == Qt::Key_Control) {
    if (mouse_mode != 14) view_ctrl_key_down = 1;
    return 1;
  }
  if (key == app_escape_qt_key() && run_mode > 0 && !title_progress_mode) {
    sim_abort_run();
    return 1;
  }
  if (view_drag_active || view_region_drag) return 1;
  if (main_window != nullptr) main_window->setFocus();
  switch (key) {
    case Qt::Key_F5: case Qt::Key_F6: case Qt::Key_F7:
      if (program_selected()) app_post_command(32776 + (key - Qt::Key_F5));
      return 1;
    case Qt::Key_Right: case Qt::Key_Left: {
      if (run_mode != 1 && run_mode != 2) return 1;
      int32_t& count = run_mode == 1 ? skip_view_count : skip_block_count;
      if (key == Qt::Key_Right) {
        if (count < CFG_SKIP_COUNT_MAX) ++count;
      } else if (count > 1) {
        --count;
      }
      update_title();
      return 1;
    }
    case Qt::Key_Tab: case Qt::Key_Backtab: {
      if (!program_selected() || run_mode < 1 || run_mode > 3) return 1;
      const bool back = key == Qt::Key_Backtab || shift_down;
      if (!back && run_mode < 3) run_mode += 1;
      else if (back && run_mode > 1) run_mode -= 1;
      update_title();
      return 1;
    }
    case Qt::Key_F8:
      if (plugin_key(0)) return 1;
      break;
    case Qt::Key_F9:
      if (plugin_key(1)) return 1;
      break;
    default: break;
  }
  // A key with a character: Qt's key code is the unshifted character for letters and digits.
  if (key == Qt::Key_G) {
    sim_resume_run();
    return 1;
  }
  if (key >= '0' && key - '0' < 0x3100) {
    view_key(key, shift_down, ctrl_down);
    return 1;
  }
  return 0;  // keys without a character do nothing here
}

void app_main_key_up(int32_t key) {
  if (key != Qt::Key_Control) return;
  view_ctrl_key_down = 0;
  if (view_drag_active) {
    if (mouse_mode == 12) app_view_mode_command(257, 0);
  } else if (mouse_mode > 10 && mouse_mode != 14 && mouse_mode != 11) {
    app_view_mode_command(257, 0);
  }
}

void app_main_wheel(int32_t delta) {
  // The view does the zoom and its settle timer exactly as for the wheel over itself.
  if (view_window == nullptr) return;
  if (dynamic_cast<ViewWidget*>(view_window) == nullptr) {
    view_zoom_steps(app_wheel_steps(delta, wheel_reverse));
    return;
  }
  const QPointF at(view_window->width() / 2.0, view_window->height() / 2.0);
  QWheelEvent e(at, view_window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(view_window, &e);
}

void app_main_right_button() {
  if (pick_kind == 1) {
    pick_kind = 2;
    if (view_window != nullptr && cursor_handles[CURSOR_249] != nullptr) view_window->setCursor(*cursor_handles[CURSOR_249]);
  } else if (pick_kind == 2) {
    pick_kind = 1;
    if (view_window != nullptr && cursor_handles[CURSOR_PICK_248] != nullptr)
      view_window->setCursor(*cursor_handles[CURSOR_PICK_248]);
  }
}

void app_main_menu_select() {
  if (ViewWidget* v = dynamic_cast<ViewWidget*>(view_window)) v->spin_timer.stop();
  spin_active = 0;
  app_set_mode_cursor();
}
