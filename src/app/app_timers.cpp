// Timers 5 and 6 (see app_timers.h).
#include "app/app_timers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>

#include "app/app_resources.h"
#include "app/app_run.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app/view_widget.h"
#include "app/panel/panel_widget.h"
#include "run/command_line_flags.h"
#include "simulation/run_control.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"

// Does two periodic jobs of the main window: refreshing the display of a held run and repainting
// once after resizing has stopped. Each size change stamps resize_tick and starts the timer if it
// is idle; the timer's ticks compare the clock with that stamp, and the settle stops the timer
// until the next change.
int32_t save_dialog_open = 0;
int32_t resize_pending = 0;
uint32_t resize_tick = 0;

namespace {

QTimer* resize_timer = nullptr;  // timer 6
bool blink_busy = false;

}  // namespace

uint32_t app_tick_ms() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int32_t app_hold_blink_tick() {
  // blink_busy turns away a tick that arrives while an earlier one is still inside the calls
  // below.
  if (wheel_zoom_busy || view_drag_active || blink_busy) return 0;
  blink_busy = true;
  // The held run asks for attention, but never takes the screen from another application.
  if (!save_dialog_open && main_window != nullptr && QGuiApplication::applicationState() == Qt::ApplicationActive) {
    main_window->raise();
    main_window->activateWindow();
    main_window->setFocus();
  }
  sim_hold_blink_tick();
  if (panel_widget != nullptr && !silent_mode) app_panel_poll();
  app_apply_status_display();
  blink_busy = false;
  return 1;
}

void app_resize_started() {
  resize_pending = 1;
  resize_tick = app_tick_ms();
  if (main_window == nullptr) return;
  if (resize_timer == nullptr) {
    resize_timer = new QTimer(main_window);
    resize_timer->setObjectName(QStringLiteral("timer_6"));
    // The timer is deleted with its parent window. Clearing the pointer then lets a later window
    // create its own timer instead of using a dangling one.
    QObject::connect(resize_timer, &QObject::destroyed, [] { resize_timer = nullptr; });
    QObject::connect(resize_timer, &QTimer::timeout, [] { app_resize_settle_tick(app_tick_ms()); });
  }
  // A running timer is not restarted; the fresh resize_tick alone postpones the settle.
  if (!resize_timer->isActive()) resize_timer->start(50);
}

int32_t app_resize_settle_tick(uint32_t now_ms) {
  // Unsigned subtraction stays right when the 32-bit tick wraps: a stamp of 4294967200 and a
  // now_ms of 304 give 400, which settles. Exactly 350 still waits.
  if (static_cast<uint32_t>(now_ms - resize_tick) <= 350) return 0;
  app_set_cursor(cursor_handles[CURSOR_WAIT]);
  if (resize_timer != nullptr) resize_timer->stop();
  resize_pending = 0;
  resize_tick = now_ms;
  view_changed = 1;
  if (main_window != nullptr) {
    main_window->update();
    if (main_window->centralWidget() != nullptr) main_window->centralWidget()->update();
    if (view_window != nullptr) view_window->update();
  }
  app_set_mode_cursor();
  return 1;
}
