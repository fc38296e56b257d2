// Clicks on the information panel (see panel_clicks.h).
#include "app/panel/panel_clicks.h"

#include <QApplication>
#include <QThread>

#include "app/app_commands.h"
#include "app/app_jog.h"
#include "app/app_keys.h"
#include "app/main_window.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "platform/panel_layout.h"
#include "platform/shell_open.h"
#include "run/plugin_exports.h"
#include "run/editor_line.h"
#include "run/run_state.h"
#include "run/worker_flags.h"
#include "simulation/run_control.h"
#include "view/measurement.h"
#include "view/picking.h"
#include "simulation/editor_link.h"

namespace {

// Turns a left press on the panel into an action: panel_cell_at finds the cell, and
// app_panel_left_down tries the cell groups in order until one claims it. Toggles change a shared
// state variable, rebuild the affected cells and repaint at once; most commands are posted and run
// later from the event loop. GET and PUT instead call the plug-in directly and block the UI thread
// until it returns. Rectangles are half-open, so a cell with left 10 and right 50 takes x from 10
// to 49.
bool inside(const PanelRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Mode 0 is idle; 1 to 3 are the kinds of run.
bool run_on() { return run_mode > 0; }

// Repaints what changed now, so that a pressed button shows before its command runs.
void show_now() {
  // The flush only queues an update, while repaint() paints before returning. Without the second
  // call a sunken button would not show before a blocking plug-in call.
  app_panel_flush();
  if (panel_widget != nullptr) panel_widget->repaint();
}

// Rebuilds every button group (pressed marks applied).
void rebuild_buttons() {
  panel_build_buttons();
  panel_build_work_pitch();
}

// Posts the command; the button is drawn raised again once the command has run.
void post_and_raise(int32_t id, int32_t cell) {
  // Press first, then queue: the command starts only after this handler has returned to the event
  // loop, and the button stays sunken until it ends. The ids are captured by value because this
  // frame is gone by then.
  app_panel_press_cell(cell, 1);
  QObject* target = main_window != nullptr ? static_cast<QObject*>(main_window) : static_cast<QObject*>(qApp);
  QMetaObject::invokeMethod(
      target,
      [id, cell] {
        app_dispatch_command(id, 0);
        app_panel_press_cell(cell, 0);
      },
      Qt::QueuedConnection);
}

// The controller file in its editor (EXEC_CTL_EDITOR), else the shell.
void open_controller_file() {
  if (controller_file_path.empty()) return;
  if (editor_launch(controller_editor_command, controller_file_path)) return;
  plat_shell_open(controller_file_path);
}

// The caller returns CLICK_REFUSED after this, which tells a refused press from one that hit
// nothing.
void refuse_during_run(const char* button) {
  const std::string en = std::string(button) + " is not available while a run is on.";
  const std::string ja = std::string(button) + "は加工中には使えません。";
  plat_show_message(PLAT_MESSAGE_WARNING, "ZORVEK5", "ZORVEK5", en.c_str(), ja.c_str());
}

// The synchronisation plug-in's offset exchange arrays.
float exchange[200 * 5];

// Keeps the button visibly sunken for at least 100 ms. User input stays queued meanwhile, so a
// second click cannot enter GET or PUT again from inside this call.
void pause_100ms() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QThread::msleep(100);
}

int32_t get_offsets() {
  if (run_on()) {
    refuse_during_run("GET");
    return CLICK_REFUSED;
  }
  app_panel_press_cell(PANEL_CELL_GET, 1);
  int32_t changed = 0;
  // Element 0 of the offset arrays is skipped, so the plug-in's first entry is offset number 1.
  // The caller has already checked that the export pointer is not null.
  sync_get_export(radius_offsets + 1, radius_wear_offsets + 1, length_offsets + 1, length_wear_offsets + 1, exchange,
                  &changed);
  // Each exchange row has five floats, of which the first three are used: r = 2 copies
  // exchange[10..12] to work_offsets[3].
  for (int32_t r = 0; r < 200; ++r)
    for (int32_t k = 0; k < 3; ++k) work_offsets[r + 1][k] = exchange[5 * r + k];
  // The flag decides only whether the controller's offsets are written out; the copy above is done
  // either way.
  if (changed) {
    ctl_write_tool_offsets(0);
    ctl_write_tool_offsets(1);
    ctl_write_work_offsets();
  }
  pause_100ms();
  app_panel_press_cell(PANEL_CELL_GET, 0);
  return CLICK_GET;
}

int32_t put_offsets() {
  if (run_on()) {
    refuse_during_run("PUT");
    return CLICK_REFUSED;
  }
  app_panel_press_cell(PANEL_CELL_PUT, 1);
  // Mirror of the copy in get_offsets, narrowed to float. It must come before the export call,
  // which reads the array.
  for (int32_t r = 0; r < 200; ++r)
    for (int32_t k = 0; k < 3; ++k) exchange[5 * r + k] = static_cast<float>(work_offsets[r + 1][k]);
  int32_t changed = 0;
  sync_put_export(radius_offsets + 1, radius_wear_offsets + 1, length_offsets + 1, length_wear_offsets + 1, exchange,
                  &changed);
  pause_100ms();
  app_panel_press_cell(PANEL_CELL_PUT, 0);
  return CLICK_PUT;
}

// The stop-mode cell's mode: clicking the mode in force returns to NORMAL (1); None toggles 0 and 1.
int32_t stop_mode_after(int32_t cell) {
  // With mode 2 in force, M01 gives 1 and SINGLE gives 3. None gives 0, and None again gives 1.
  const int32_t mode = cell == PANEL_CELL_STOP_NONE     ? 0
                       : cell == PANEL_CELL_STOP_M01    ? 2
                       : cell == PANEL_CELL_STOP_SINGLE ? 3
                                                        : 4;
  if (mode == 0) return block_stop_mode == 0 ? 1 : 0;
  return block_stop_mode == mode ? 1 : mode;
}

}  // namespace

void app_panel_press_cell(int32_t id, int32_t pressed) {
  // The id indexes panel_cell_pressed, so anything outside the table is dropped.
  if (id < 0 || id >= PANEL_CELL_COUNT) return;
  panel_cell_pressed[id] = pressed ? 1 : 0;
  rebuild_buttons();
  show_now();
}

int32_t app_panel_left_down(int32_t x, int32_t y) {
  // Each left press resets the jog step, even one that hits no cell.
  jog_step = 1.0;
  const int32_t id = panel_cell_at(x, y);
  // Tested before the column check, so these cells react wherever they lie.
  if (id == PANEL_CELL_BLOCK_LABEL || id == PANEL_CELL_BLOCK_TEXT) {
    app_post_command(32813);
    return CLICK_BLOCK_LINE;
  }
  if (!inside(panel_cells[PANEL_CELL_COLUMN].rect, x, y)) return CLICK_NONE;
  // Tested by rectangle and before the check for a negative id, so the name reacts even when the
  // hit test returns no cell.
  if (inside(panel_cells[PANEL_CELL_NAME].rect, x, y)) {
    open_controller_file();
    return CLICK_CONTROLLER_NAME;
  }
  if (id < 0) return CLICK_NONE;
  if (id == PANEL_CELL_MODE_TITLE) {
    if (run_on()) return CLICK_NONE;
    panel_build_mode_title();
    show_now();
    app_post_command(154);
    return CLICK_MODE_TITLE;
  }
  if (id == PANEL_CELL_D_CODE || id == PANEL_CELL_H_CODE || id == PANEL_CELL_WORKPIECE) {
    post_and_raise(id == PANEL_CELL_D_CODE ? 32841 : id == PANEL_CELL_H_CODE ? 32842 : 32884, id);
    return CLICK_OFFSET_BUTTON;
  }
  if ((id >= PANEL_CELL_AXIS_LABEL && id < PANEL_CELL_AXIS_LABEL + 3) ||
      (id >= PANEL_CELL_AXIS_VALUE && id < PANEL_CELL_AXIS_VALUE + 3)) {
    // Cycles 0, 1, 2, 0. Title, axis labels and positions all depend on the mode, so all three are
    // rebuilt before the repaint.
    panel_coordinate_mode = (panel_coordinate_mode + 1) % 3;
    panel_build_mode_title();
    panel_build_axis_cells();
    panel_build_axis_positions();
    show_now();
    return CLICK_COORDINATE_MODE;
  }
  if (id >= PANEL_CELL_MEASURE_LABEL + 2 && id <= PANEL_CELL_MEASURE_LABEL + 4) {
    points_in_work_coordinates = points_in_work_coordinates ? 0 : 1;
    panel_build_point_labels();
    panel_build_point_row();
    show_now();
    return CLICK_POINT_LABELS;
  }
  if (id >= PANEL_CELL_MEASURE_VALUE + 2 && id <= PANEL_CELL_MEASURE_VALUE + 4) {
    if (measure_point_count <= 0) return CLICK_NONE;
    // The cell's offset is the axis index: MEASURE_VALUE + 3 gives k = 1.
    const int32_t k = id - (PANEL_CELL_MEASURE_VALUE + 2);
    measure_axis_locks[k] = measure_axis_locks[k] ? 0 : 1;
    // At most one axis stays locked: with locks {1,0,0} a click on the third value gives {0,0,1},
    // and another click there gives {0,0,0}.
    if (measure_axis_locks[k])
      for (int32_t o = 0; o < 3; ++o)
        if (o != k) measure_axis_locks[o] = 0;
    panel_build_point_labels();
    panel_build_point_row();
    show_now();
    return CLICK_POINT_LOCK;
  }
  if (id == PANEL_CELL_GET) return sync_get_export != nullptr && sync_exchange_available ? get_offsets() : CLICK_NONE;
  if (id == PANEL_CELL_PUT) return sync_put_export != nullptr && sync_exchange_available ? put_offsets() : CLICK_NONE;
  // The range test relies on the stop cells being consecutive ids from M01 to NONE.
  if (id >= PANEL_CELL_STOP_M01 && id <= PANEL_CELL_STOP_NONE) {
    block_stop_mode = stop_mode_after(id);
    // The new mode selects the command: mode 0 posts 32853, mode 4 posts 32857.
    app_post_command(32853 + block_stop_mode);
    return CLICK_STOP_MODE;
  }
  if (id == PANEL_CELL_RUN_STOP) {
    if (!run_on()) return CLICK_NONE;
    // One cell serves both ways: a paused worker resumes, a running one is asked to pause.
    if (worker_paused.load(std::memory_order_acquire)) sim_resume_run();
    else sim_request_pause();
    return CLICK_STOP_GO;
  }
  if (id == PANEL_CELL_RUN_ESC) {
    if (!run_on()) return CLICK_NONE;
    sim_abort_run();
    return CLICK_ESC;
  }
  // Starts at + 1 because WORK_LABEL itself is the Work button handled below.
  if (id >= PANEL_CELL_WORK_LABEL + 1 && id <= PANEL_CELL_WORK_LABEL + 6) {
    extent_in_work_coordinates = extent_in_work_coordinates ? 0 : 1;
    panel_build_extent_labels();
    panel_build_work_extent();
    show_now();
    return CLICK_EXTENT_LABELS;
  }
  if (id == PANEL_CELL_WORK_LABEL || id == PANEL_CELL_WORK_VALUE) {
    if (run_on()) return CLICK_NONE;
    if (id == PANEL_CELL_WORK_LABEL) {
      post_and_raise(32787, id);
      return CLICK_WORK;
    }
    post_and_raise(138, id);
    return CLICK_PITCH;
  }
  // Reached only by cells that no group above claimed; a code of 0 or less means the cell is no
  // jog cell.
  const int32_t code = app_jog_cell_code(id);
  if (code > 0) {
    if (run_on()) return CLICK_NONE;
    app_jog_press(code);
    return CLICK_JOG;
  }
  return CLICK_NONE;
}

void app_panel_left_up() {
  // Button-up follows every kind of click, so the release is sent only while a jog cell is held.
  if (jog_held_cell != 0) app_jog_release();
}
