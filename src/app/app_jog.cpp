// Jog from the panel (see app_jog.h).
#include "app/app_jog.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <cmath>

#include "app/app_keys.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app/view_widget.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "platform/panel_layout.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/alarm_messages.h"
#include "simulation/alarm_sounds.h"
#include "simulation/check_policy.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "view/display_lists.h"
#include "view/mouse_navigation.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

int32_t jog_held_cell = 0;
double jog_step = 1.0;

namespace {

QTimer* jog_timer = nullptr;  // timer 1

QTimer* timer() {
  if (jog_timer == nullptr) {
    QObject* owner = main_window != nullptr ? static_cast<QObject*>(main_window) : static_cast<QObject*>(qApp);
    jog_timer = new QTimer(owner);
    jog_timer->setObjectName(QStringLiteral("timer_1"));
    QObject::connect(jog_timer, &QObject::destroyed, [] { jog_timer = nullptr; });
    QObject::connect(jog_timer, &QTimer::timeout, [] {
      int32_t code = 0;
      if (panel_widget != nullptr) {
        const QPoint p = panel_widget->mapFromGlobal(QCursor::pos());
        code = app_jog_cell_code(panel_cell_at(p.x(), p.y()));
      }
      app_jog_repeat(code);
    });
  }
  return jog_timer;
}

void stop_timer() {
  if (jog_timer != nullptr) jog_timer->stop();
}

int32_t divisor() { return length_unit_divisor > 0 ? length_unit_divisor : 1000; }

// Snaps a value to the controller's unit grid (round half away from zero).
double snap(double value) { return static_cast<double>(geom_length_to_units(value)) / divisor(); }

void raise_all_jog_cells() {
  for (int32_t i = 0; i < PANEL_AXIS_ROWS; ++i) {
    panel_cell_pressed[PANEL_CELL_JOG_PLUS + i] = 0;
    panel_cell_pressed[PANEL_CELL_JOG_MINUS + i] = 0;
  }
  panel_build_buttons();
  app_panel_flush();
}

void show_positions() {
  if (silent_mode) return;
  app_panel_poll();
}

void redraw_view() {
  view_changed = 1;
  app_view_repaint();
}

// The cut and check at the jogged position.
int32_t cut_and_check() {
  cut_end_attributes[0] = cut_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | 1);
  motion_kind = 0;
  sim_update_current_position();
  overtravel_axis = stroke_config_count > 0 ? kin_check_overtravel(machine_position) : -1;
  if (overtravel_axis >= 0) {
    sim_save_position_snapshot();
    if (main_window != nullptr) main_window->update();
    sim_play_alarm_sounds();
    report_show_alarm(0, nc_file_path, 91);
    return JOG_OVERTRAVEL;
  }
  sim_cut_and_check_step();
  if (material_removed || sim_any_interference_flag()) {
    sim_save_position_snapshot();
    WorkModel& work = work_models[current_work_index];
    if (work.nx > 0) {
      view_update_point_marker_list_id(work);
      const size_t level = static_cast<size_t>(work.current_level);
      if (level < work_list_dirty.size()) view_raise_dirty(work_list_dirty[level]);
    }
    redraw_view();
    // The press ends as if the button went up.
    stop_timer();
    QMetaObject::invokeMethod(qApp, [] { app_jog_release(); }, Qt::QueuedConnection);
    sim_play_alarm_sounds();
    report_show_first_interference_alarm();
    return JOG_HIT;
  }
  redraw_view();
  return JOG_MOVED;
}

}  // namespace

int32_t app_jog_cell_code(int32_t id) {
  if (id >= PANEL_CELL_JOG_PLUS && id < PANEL_CELL_JOG_PLUS + PANEL_AXIS_ROWS) return 2 * (id - PANEL_CELL_JOG_PLUS + 1);
  if (id >= PANEL_CELL_JOG_MINUS && id < PANEL_CELL_JOG_MINUS + PANEL_AXIS_ROWS)
    return 2 * (id - PANEL_CELL_JOG_MINUS + 1) - 1;
  return 0;
}

int32_t app_jog_press(int32_t code) {
  const int32_t row = (code + 1) / 2;
  if (run_mode > 0 || code <= 0 || row > panel_axis_row_count()) return JOG_IDLE;
  jog_step = 1.0;
  const double d = code % 2 == 0 ? 1.0 : -1.0;
  const int32_t axis = row - 1;
  program_position[axis] = snap(program_position[axis] + (axis < 3 ? d / divisor() : d));
  jog_held_cell = code;
  const int32_t cell = code % 2 == 0 ? PANEL_CELL_JOG_PLUS + axis : PANEL_CELL_JOG_MINUS + axis;
  panel_cell_pressed[cell] = 1;
  panel_build_buttons();
  cut_end_values[0] = cut_end_values[1] = 0;
  const int32_t result = cut_and_check();
  show_positions();
  if (result == JOG_MOVED) timer()->start(500);
  return result;
}

int32_t app_jog_repeat(int32_t cell_under_cursor) {
  if (jog_held_cell <= 0) {
    stop_timer();
    return JOG_IDLE;
  }
  timer()->start(1);
  if (overtravel_axis >= 0 || cell_under_cursor != jog_held_cell) {
    jog_held_cell = -1;
    stop_timer();
    raise_all_jog_cells();
    return JOG_IDLE;
  }
  if (jog_step < 1000.0) jog_step *= 1.5;
  const int32_t axis = (jog_held_cell + 1) / 2 - 1;
  const double d = jog_held_cell % 2 == 0 ? 1.0 : -1.0;
  program_position[axis] = snap(program_position[axis] + d * std::trunc(jog_step) / divisor());
  cut_end_values[0] = cut_end_values[1] = 0;
  const int32_t result = cut_and_check();
  show_positions();
  if (result != JOG_MOVED) stop_timer();
  return result;
}

void app_jog_release() {
  stop_timer();
  if (jog_held_cell != 0) raise_all_jog_cells();
  jog_held_cell = 0;
}

int32_t app_jog_timer_active() { return jog_timer != nullptr && jog_timer->isActive() ? 1 : 0; }
int32_t app_jog_timer_interval() { return jog_timer != nullptr ? jog_timer->interval() : 0; }
