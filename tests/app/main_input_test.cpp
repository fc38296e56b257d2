// The main window's input with the real window: keys (run keys on a sample program, F5-F9, F1,
// Ctrl), clicks on every cell group of the panel through its hit test, the jog with its repeat
// timer driven by the test, the wheel and the right button, timers 5 and 6, the small commands,
// dropped files and the close after the automation hand-over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "app/app_automation.h"
#include "app/app_base_shape.h"
#include "app/app_menus.h"
#include "app/work_replace.h"
#include "app/app_close.h"
#include "app/app_commands.h"
#include "app/app_drop.h"
#include "app/app_jog.h"
#include "app/app_keys.h"
#include "app/app_main.h"
#include "app/app_menu_table.h"
#include "app/app_resources.h"
#include "app/app_small_commands.h"
#include "app/app_timers.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app/panel/panel.h"
#include "app/panel/panel_clicks.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_format.h"
#include "app/panel/panel_state.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/definitions_load.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "platform/panel_layout.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/plugin_exports.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "run/worker_flags.h"
#include "simulation/automation.h"
#include "simulation/plugin_slots.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/picking.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_transform.h"
#include "workfiles/workfile.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace main_input_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

// Lets the commands posted so far run.
void settle() { expect(flush_posted(), "posted events handled"); }

bool saw_message(const std::string& part) {
  for (const std::string& m : recorded_messages)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

std::vector<int32_t> dispatched;
void record_dispatch(int32_t id) { dispatched.push_back(id); }
bool was_dispatched(int32_t id) { return std::find(dispatched.begin(), dispatched.end(), id) != dispatched.end(); }

std::vector<std::string> shell_opened;
void record_shell(const std::string& path) { shell_opened.push_back(path); }

std::vector<int32_t> dialogs_run;
int32_t dialog_answer = 1;
int32_t test_dialog(int32_t template_id) {
  dialogs_run.push_back(template_id);
  return dialog_answer;
}

QPoint centre_of(int32_t cell) {
  const PanelRect& r = panel_cells[cell].rect;
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

int32_t click(int32_t cell) {
  const QPoint p = centre_of(cell);
  const int32_t rc = app_panel_left_down(p.x(), p.y());
  app_panel_left_up();
  return rc;
}

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(main_window, static_cast<Qt::Key>(k), mods); }

void show_window() {
  expect(exposed(main_window), "window exposed");
  main_window->activateWindow();
  (void)active(main_window);
  settle();
}

double z_volume() {
  const WorkModel& w = work_models[0];
  double sum = 0.0;
  std::vector<double> p(DEXEL_CELL_MAX);
  for (int64_t c = 0; c < static_cast<int64_t>(w.nx) * w.ny; ++c) {
    int32_t n = 0;
    work_load_cell_positions(c, grid_views[2].inline_capacity, grid_views[2].counts, grid_views[2].positions,
                             p.data(), n);
    for (int32_t e = 0; e + 1 < n; e += 2) sum += p[e + 1] - p[e];
  }
  return sum;
}

// ---- Keys -------------------------------------------------------------------------------------
void keys_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  plat_set_shell_open_handler(record_shell);
  // F5 before any NC program does nothing; F1 opens the help page as 801 does.
  nc_file_path[0] = 0;
  key(Qt::Key_F5);
  settle();
  expect(run_mode == 0 && recorded_messages.empty(), "F5 without a program does nothing");
  key(Qt::Key_F1);
  settle();
  expect(shell_opened.size() == 1 && shell_opened[0] == help_file_path, "F1 opens the help page");
  app_dispatch_command(801, 0);
  expect(shell_opened.size() == 2 && shell_opened[1] == help_file_path, "801 opens the help page");

  // F6/F7 post the path displays, F8/F9 the plug-ins' own items (never the perspective or the
  // rotary real-cut switches).
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "face_default.nc");
  const int32_t perspective = perspective_view, rotary = real_rotation;
  const int32_t path = path_display, path_linear = path_display_linear;
  dispatched.clear();
  app_command_observer = record_dispatch;
  for (int k : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) app_main_key_down(k, 0, 0);
  settle();
  app_command_observer = nullptr;
  expect(path_display == (path != 0 ? 0 : 1) && path_display_linear == (path_linear != 0 ? 0 : 1),
         "F6/F7 switch the two path displays");
  path_display = path;
  path_display_linear = path_linear;
  for (int32_t id : {32961, 32962}) expect(was_dispatched(id), "posted " + std::to_string(id));
  expect(perspective_view == perspective && real_rotation == rotary, "F8/F9 leave 32901/32902 alone");
  // F5 with a program: cut and show the result, as 32776.
  // The mode is read right after the posted command has run: the result mode may end soon after.
  auto f5_mode = std::make_shared<int32_t>(-1);
  app_main_key_down(Qt::Key_F5, 0, 0);
  QMetaObject::invokeMethod(qApp, [f5_mode] { *f5_mode = run_mode; }, Qt::QueuedConnection);
  expect(wait_for([f5_mode] { return *f5_mode != -1; }), "F5's command ran");
  expect(*f5_mode == 3, "F5 starts the result mode");
  app_main_key_down(Qt::Key_Escape, 0, 0);
  expect(wait_for([] { return run_mode == 0; }), "F5 run aborted");
  recorded_messages.clear();

  // Characters the window does not handle go to the view's key entry (8: the view from the front).
  const int32_t tails = view_key_tail_count;
  key(Qt::Key_8);
  expect(view_key_tail_count == tails + 1, "8 reaches the view's key entry");
  // Ctrl switches the drag modes: down sets the view's Ctrl flag, up returns zoom drag to rotate.
  mouse_mode = 12;
  app_main_key_down(Qt::Key_Control, 0, 1);
  expect(view_ctrl_key_down == 1, "Ctrl down");
  app_main_key_up(Qt::Key_Control);
  expect(view_ctrl_key_down == 0 && mouse_mode == 11, "Ctrl up: mode 11");
  // Keys are ignored while the zoom box is armed, escape included.
  view_zoom_box_armed = 1;
  expect(app_main_key_down(Qt::Key_F6, 0, 0) == 1 && app_main_key_down(Qt::Key_Control, 0, 1) == 1 &&
             view_ctrl_key_down == 0,
         "zoom box swallows keys");
  view_zoom_box_armed = 0;

  // A run of the sample program: held by the STOP cell, Tab and the arrows act on the run, G
  // resumes; a second run is aborted by the escape key while held.
  recorded_messages.clear();
  block_stop_mode = 3;  // single block: the run holds at its first block
  skip_view_count = 1;
  app_dispatch_command(32774, 0);
  expect(run_mode == 1, "real cut started");
  const bool held = wait_for([] { return blink_timer_running != 0 || run_mode == 0; }) && run_mode != 0;
  expect(held, "held at the first block");
  if (held) {
    // Timer 5 blinks the stop cells and the status bar; a pending wheel zoom skips the tick.
    const int32_t phase = hold_blink_phase.load();
    wheel_zoom_busy = 1;
    expect(app_hold_blink_tick() == 0 && hold_blink_phase.load() == phase, "blink skipped during a wheel zoom");
    wheel_zoom_busy = 0;
    expect(app_hold_blink_tick() == 1 && hold_blink_phase.load() != phase, "blink toggles");
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    expect(skip_view_count == 3, "Right: skip view count 3");
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    expect(skip_view_count == 1, "Left: not below 1");
    key(Qt::Key_Tab);
    expect(run_mode == 2, "Tab: real -> skip");
    key(Qt::Key_Tab);
    expect(run_mode == 3, "Tab: skip -> result");
    key(Qt::Key_Tab);
    expect(run_mode == 3, "Tab stays at result");
    app_main_key_down(Qt::Key_Backtab, 1, 0);
    app_main_key_down(Qt::Key_Tab, 1, 0);
    expect(run_mode == 1, "Shift+Tab back to real cut");
    // The GO cell resumes a held run; the next block holds again and G resumes.
    expect(click(PANEL_CELL_RUN_STOP) == CLICK_STOP_GO && worker_paused.load() == 0 && blink_timer_running == 0,
           "GO resumes");
    expect(wait_for([] { return blink_timer_running != 0 || run_mode == 0; }), "held again");
    block_stop_mode = 0;
    key(Qt::Key_G);
    expect(blink_timer_running == 0 && worker_paused.load() == 0, "G resumes");
    // STOP asks the running worker to hold at its next block.
    if (click(PANEL_CELL_RUN_STOP) == CLICK_STOP_GO)
      expect(pause_requested.load() == 1 || worker_paused.load() == 1 || run_mode == 0, "STOP requests a hold");
    if (wait_for([] { return blink_timer_running != 0 || run_mode == 0; }) && run_mode != 0) key(Qt::Key_G);
  }
  // The rest of the run goes in the result mode: a real cut waits for the view to draw each step
  // (some 1,500 frames of this program), which a loaded machine's software rasteriser draws so
  // slowly that the run outlasts any wait (64 s under a load of 24 on eight processors, against
  // 13 s idle, and a sanitizer build several times that).
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);
  expect(run_mode == 3 || run_mode == 0, "Tab twice: the rest of the run in the result mode");
  // A hold that the STOP above asked for may come after that wait gave up (a slow, loaded machine):
  // whenever the run holds, G lets it go on to its end.
  expect(wait_for(
             [] {
               if (run_mode != 0 && blink_timer_running != 0) key(Qt::Key_G);
               return run_mode == 0;
             },
             run_deadline_ms),
         "first run ended");
  recorded_messages.clear();
  block_stop_mode = 3;
  app_dispatch_command(32775, 0);
  expect(wait_for([] { return blink_timer_running != 0; }), "second run held");
  key(Qt::Key_Escape);
  expect(abort_requested.load() == 1 && run_timer_interval > 0, "escape while held: abort seen by timer 101");
  expect(wait_for([] { return run_mode == 0; }), "aborted run ended");
  block_stop_mode = 0;
  for (const std::string& m : recorded_messages) failures.push_back("unexpected message: " + m);
  app_dispatch_command(105, 0);
}

// ---- Panel clicks, small commands, wheel, right button, timer 6 --------------------------------
void panel_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  plat_set_shell_open_handler(record_shell);
  app_dialog_runner = test_dialog;
  nc_file_path[0] = 0;

  struct Row {
    int32_t cell;
    int32_t click;
    int32_t dialog;  // template of the dialog the posted command opens (0 none)
  };
  const Row rows[] = {
      {PANEL_CELL_BLOCK_TEXT, CLICK_BLOCK_LINE, 0}, {PANEL_CELL_D_CODE, CLICK_OFFSET_BUTTON, 234},  // 32841
      {PANEL_CELL_H_CODE, CLICK_OFFSET_BUTTON, 234},  {PANEL_CELL_WORKPIECE, CLICK_OFFSET_BUTTON, 263},  // 32842, 32884
      {PANEL_CELL_WORK_LABEL, CLICK_WORK, 0},  // 32787: its dialog (template 148), below
  };
  for (const Row& r : rows) {
    recorded_messages.clear();
    const size_t dialogs_before = dialogs_run.size();
    expect(click(r.cell) == r.click, "click on cell " + std::to_string(r.cell));
    settle();
    if (r.dialog != 0)
      expect(dialogs_run.size() == dialogs_before + 1 && dialogs_run.back() == r.dialog,
             "posted command opens dialog " + std::to_string(r.dialog));
    expect(panel_cells[r.cell].frame != PANEL_FRAME_SUNKEN || r.cell == PANEL_CELL_BLOCK_TEXT, "raised after the command");
  }
  bool two_point_dialog = false;
  for (int32_t t : dialogs_run) two_point_dialog = two_point_dialog || t == 148;
  expect(two_point_dialog, "the Work label opens the two-point work definition");
  // The controller name opens the controller file (the shell without an editor command).
  controller_editor_command.clear();
  shell_opened.clear();
  expect(click(PANEL_CELL_NAME) == CLICK_CONTROLLER_NAME && shell_opened.size() == 1 &&
             shell_opened[0] == controller_file_path,
         "controller name opens its file");
  // Mode title posts 154, whose dialog is template 155; Pitch posts 138 (template 139).
  dialogs_run.clear();
  expect(click(PANEL_CELL_MODE_TITLE) == CLICK_MODE_TITLE, "mode title");
  expect(click(PANEL_CELL_WORK_VALUE) == CLICK_PITCH, "pitch cell");
  settle();
  expect(dialogs_run == std::vector<int32_t>({155, 139}), "dialogs 155 and 139");

  // The X axis cells cycle the coordinate mode; the point labels and extent labels toggle.
  panel_coordinate_mode = 0;
  click(PANEL_CELL_AXIS_LABEL);
  expect(panel_coordinate_mode == 1 && (panel_cells[PANEL_CELL_MODE_TITLE].text.find("Ctrl") != std::string::npos ||
                                         panel_cells[PANEL_CELL_MODE_TITLE].text.find("指令位置") != std::string::npos),
         "mode 1 with its title");
  click(PANEL_CELL_AXIS_VALUE + 2);
  click(PANEL_CELL_AXIS_VALUE);
  expect(panel_coordinate_mode == 0, "three clicks: back to 0");
  const int32_t points = points_in_work_coordinates, extent = extent_in_work_coordinates;
  expect(click(PANEL_CELL_MEASURE_LABEL + 3) == CLICK_POINT_LABELS && points_in_work_coordinates != points, "point labels");
  expect(click(PANEL_CELL_WORK_LABEL + 4) == CLICK_EXTENT_LABELS && extent_in_work_coordinates != extent, "extent labels");
  // Point locks: only with a counted point, at most one axis.
  measure_point_count = 0;
  expect(click(PANEL_CELL_MEASURE_VALUE + 2) == CLICK_NONE, "no lock without a point");
  measure_point_count = 1;
  click(PANEL_CELL_MEASURE_VALUE + 2);
  click(PANEL_CELL_MEASURE_VALUE + 4);
  expect(measure_axis_locks[0] == 0 && measure_axis_locks[1] == 0 && measure_axis_locks[2] == 1, "one locked axis");
  click(PANEL_CELL_MEASURE_VALUE + 4);
  expect(measure_axis_locks[2] == 0, "lock off");
  measure_point_count = 0;

  // Stop modes: clicking the mode in force returns to NORMAL; None toggles NONE and NORMAL.
  struct StopRow {
    int32_t cell;
    int32_t after;
  };
  block_stop_mode = 1;
  const StopRow stops[] = {{PANEL_CELL_STOP_NONE, 0}, {PANEL_CELL_STOP_NONE, 1}, {PANEL_CELL_STOP_M01, 2},
                           {PANEL_CELL_STOP_M01, 1},  {PANEL_CELL_STOP_SINGLE, 3}, {PANEL_CELL_STOP_DEFINE, 4},
                           {PANEL_CELL_STOP_DEFINE, 1}};
  for (const StopRow& s : stops) {
    click(s.cell);
    settle();
    expect(block_stop_mode == s.after, "stop mode " + std::to_string(s.after));
  }
  // Through the window's own mouse events: a real click on the Single cell.
  QTest::mouseClick(panel_widget, Qt::LeftButton, Qt::NoModifier, centre_of(PANEL_CELL_STOP_SINGLE));
  settle();
  expect(block_stop_mode == 3, "a real click on Single");
  // STOP/GO and ESC do nothing without a run; GET and PUT without the plug-in neither.
  expect(click(PANEL_CELL_RUN_STOP) == CLICK_NONE && click(PANEL_CELL_RUN_ESC) == CLICK_NONE, "STOP/ESC idle");

  // Small commands: the pitch takes effect at once without a work; with a work it waits.
  recorded_messages.clear();
  work_defined = 0;
  initial_work_pitch = 0.25;
  app_dispatch_command(138, 0);
  expect(work_pitch == 0.25 && work_pitch_squared == 0.0625, "pitch without a work");
  expect(panel_cells[PANEL_CELL_WORK_VALUE].text == panel_format_pitch(0.25, ui_english), "pitch cell shows it");
  work_defined = 1;
  initial_work_pitch = 0.5;
  app_dispatch_command(138, 0);
  expect(work_pitch == 0.25 && saw_message("被切削材の精度は、再定義時に反映されます。"), "pitch with a work: message");
  work_defined = 0;
  dialogs_run.clear();
  run_mode = 1;
  app_dispatch_command(154, 0);
  run_mode = 0;
  for (int32_t id : {104, 122, 128, 208, 154}) app_dispatch_command(id, 0);
  expect(dialogs_run == std::vector<int32_t>({103, 127, 137, 207, 155}), "dialog templates (154 not during a run)");
  const int32_t bar = command_bar_visible;
  app_dispatch_command(213, 0);
  expect(command_bar_visible != bar, "213 toggles the command bar");
  app_dispatch_command(213, 0);
  for (int32_t id = 248; id <= 261; ++id) {
    if (id >= 258 && id <= 260) continue;
    app_dispatch_command(id, 0);
    const int32_t want = id == 248 ? 8 : id == 249 ? 9 : id <= 256 ? id - 249 : id == 257 ? 11 : 14;
    expect(mouse_mode == want, "mouse mode of " + std::to_string(id));
  }

  // The wheel over the panel zooms the view: 240 two steps, 60 one, -60 one back.
  struct WheelRow {
    int delta;
    double factor;  // a step zooms by 1.1
  };
  bool wheel_ok = true;
  for (const WheelRow& w : {WheelRow{240, 1.21}, WheelRow{60, 1.1}, WheelRow{-60, 1.0 / 1.1}}) {
    view_zoom = 1.0;
    app_main_wheel(w.delta);
    const double want = wheel_reverse ? 1.0 / w.factor : w.factor;
    wheel_ok &= std::fabs(view_zoom - want) < 1e-9;
  }
  expect(wheel_ok, "wheel: 240 two steps, 60 one, -60 one back");
  view_zoom = 1.0;
  // The right button switches the pick kind.
  pick_kind = 1;
  app_main_right_button();
  expect(pick_kind == 2, "right button 1 -> 2");
  app_main_right_button();
  expect(pick_kind == 1, "right button 2 -> 1");
  pick_kind = 0;
  // A menu entered: the view's spin stops.
  spin_active = 1;
  app_main_menu_select();
  expect(spin_active == 0, "menu select stops the spin");
  // Timer 6: a size change settles 350 ms after the last one with one full repaint.
  view_changed = 0;
  main_window->resize(main_window->width() + 20, main_window->height());
  expect(wait_for([] { return resize_pending == 1; }), "resize pending");
  expect(wait_for([] { return resize_pending == 0; }) && view_changed == 1, "resize settled");
  app_dialog_runner = app_dialog_not_available;
  app_dispatch_command(105, 0);
}

// ---- GET and PUT ------------------------------------------------------------------------------
int32_t get_calls = 0, put_calls = 0;
int32_t fake_get(float* d, float*, float* h, float*, float* w, int32_t* changed) {
  ++get_calls;
  d[0] = 1.5f;  // D1
  h[0] = 2.5f;  // H1
  for (int r = 0; r < 200; ++r)
    for (int k = 0; k < 5; ++k) w[5 * r + k] = static_cast<float>(r + k + 1);
  *changed = 1;
  return 1;
}
std::vector<float> put_seen;
int32_t fake_put(float*, float*, float*, float*, float* w, int32_t*) {
  ++put_calls;
  put_seen.assign(w, w + 10);
  return 1;
}

void exchange_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  get_calls = put_calls = 0;
  put_seen.clear();
  sync_get_export = fake_get;
  sync_put_export = fake_put;
  sync_exchange_available = 1;
  panel_build_buttons();
  work_offsets[1][3] = 7.0;
  expect(click(PANEL_CELL_GET) == CLICK_GET && get_calls == 1, "GET called");
  expect(radius_offsets[1] == 1.5f && length_offsets[1] == 2.5f, "D1 and H1 taken");
  expect(work_offsets[1][0] == 1.0 && work_offsets[1][2] == 3.0 && work_offsets[200][0] == 200.0, "XYZ taken");
  expect(work_offsets[1][3] == 7.0, "rotary values not taken");
  std::ifstream ctl(controller_file_path);
  std::string text((std::istreambuf_iterator<char>(ctl)), std::istreambuf_iterator<char>());
  expect(text.find("G54= (1,2,3") != std::string::npos || text.find("G54=(1,2,3") != std::string::npos,
         "controller file rewritten with G54");
  work_offsets[2][0] = -4.0;
  expect(click(PANEL_CELL_PUT) == CLICK_PUT && put_calls == 1, "PUT called");
  expect(put_seen.size() == 10 && put_seen[0] == 1.0f && put_seen[5] == -4.0f, "PUT hands XYZ over");
  // During a run both are refused with a message and the plug-in is not called.
  recorded_messages.clear();
  run_mode = 1;
  expect(click(PANEL_CELL_GET) == CLICK_REFUSED && click(PANEL_CELL_PUT) == CLICK_REFUSED, "refused during a run");
  run_mode = 0;
  expect(get_calls == 1 && put_calls == 1 && recorded_messages.size() == 2, "not called, two messages");
  sync_get_export = nullptr;
  sync_put_export = nullptr;
  sync_exchange_available = 0;
  app_dispatch_command(105, 0);
}

// ---- Jog ---------------------------------------------------------------------------------------
void jog_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  const int32_t div = length_unit_divisor;
  // Start in the middle of the strokes.
  program_position = AxisPosition{};
  sim_update_current_position();
  double shift[3];
  for (int k = 0; k < 3; ++k) shift[k] = machine_position[k] - program_position[k];
  auto centre = [&](int k) { return std::round((stroke_ranges[0][k][0] + stroke_ranges[0][k][1]) / 2.0 - shift[k]); };
  for (int k = 0; k < 3; ++k) program_position[k] = stroke_config_count > 0 ? centre(k) : 0.0;
  const AxisPosition middle = program_position;
  // A press moves X by one unit; the repeat grows 1.5 a tick, truncated, held at 1000 and above.
  expect(app_jog_press(2) == JOG_MOVED, "X+ press");
  expect(std::lround((program_position[0] - middle[0]) * div) == 1, "one unit");
  expect(app_jog_timer_active() && app_jog_timer_interval() == 500, "timer 1 at 500 ms");
  expect(panel_cells[PANEL_CELL_JOG_PLUS].frame == PANEL_FRAME_SUNKEN, "+ drawn pressed");
  double step = 1.0;
  long units = 1;
  bool steps_ok = true;
  for (int tick = 0; tick < 22; ++tick) {
    if (step < 1000.0) step *= 1.5;
    units += static_cast<long>(step);
    app_jog_repeat(2);
    steps_ok &= std::lround((program_position[0] - middle[0]) * div) == units;
  }
  expect(steps_ok && app_jog_timer_interval() == 1, "repeat steps 1, 2, 3, 5, 7, 11 ... (1477 at the top)");
  // The cursor leaves the cell: the jog stops and the cells are raised.
  expect(app_jog_repeat(4) == JOG_IDLE && jog_held_cell == -1 && !app_jog_timer_active(), "left the cell");
  expect(panel_cells[PANEL_CELL_JOG_PLUS].frame == PANEL_FRAME_RAISED, "+ raised");
  app_jog_release();
  // Z- presses: one unit down each.
  program_position = middle;
  app_jog_press(5);
  app_jog_release();
  expect(std::lround((program_position[2] - middle[2]) * div) == -1, "Z- one unit");
  // Overtravel: alarm 91, no timer.
  if (stroke_config_count > 0) {
    program_position = middle;
    program_position[0] = stroke_ranges[0][0][1] - shift[0];
    recorded_messages.clear();
    expect(app_jog_press(2) == JOG_OVERTRAVEL && !app_jog_timer_active(), "overtravel stops the jog");
    expect(recorded_messages.size() == 1, "alarm 91 shown");
    app_jog_release();
  }
  // Into a block work: the first step that removes material stops the jog and keeps the cut.
  program_position = middle;
  sim_update_current_position();
  const double* tip = tool_tip_work_position;
  WorkModel& work = work_models[0];
  // The top lies between two jog units, so that the step that reaches it cuts rather than touches
  // (a touch decided by rounding either way).
  const double box[6] = {tip[0] - 20, tip[1] - 20, tip[2] - 40, tip[0] + 20, tip[1] + 20, tip[2] - 0.0025};
  work = WorkModel{};
  work.level_count = 1;
  expect(work_create_box(work, box, 1.0) == 1, "work");
  work_defined = 1;
  work_bind_grid_views(work);
  work_alloc_tool_dexels(work);
  const double before = z_volume();  // the tool tip is 2.5 units above the top face
  recorded_messages.clear();
  int32_t result = app_jog_press(5);
  for (int tick = 0; tick < 10 && result == JOG_MOVED; ++tick) result = app_jog_repeat(5);
  expect(result == JOG_HIT && !app_jog_timer_active(), "hit stops the jog");
  settle();
  expect(jog_held_cell == 0, "press ended");
  expect(z_volume() < before, "the cut stays in the work");
  work_free_tool_dexels();
  work_free(work);
  work_defined = 0;
  // On a five-axis machine the first rotary row moves one degree a press.
  app_drop_files({(std::filesystem::current_path() / "head_5axis.mtl").string()}, 0);
  expect(panel_axis_row_count() == 5, "five axis rows");
  panel_build_all();
  program_position[3] = 10.0;
  app_jog_press(8);
  app_jog_release();
  expect(std::fabs(program_position[3] - 11.0) < 1e-9, "first rotary +1 degree");
  // The sample tables again, from a clean state, for the tests that follow in this process.
  def_reset_state();
  kin_reset();
  def_load_definitions("zorvek.ini");
  program_position = AxisPosition{};
  sim_update_current_position();
  app_dispatch_command(105, 0);
}

// ---- Dropped files -----------------------------------------------------------------------------
void drop(const std::vector<std::string>& names, Qt::KeyboardModifiers mods = Qt::NoModifier,
          QWidget* target = nullptr) {
  if (target == nullptr) target = main_window;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& n : names) urls << QUrl::fromLocalFile(QString::fromStdString(n));
  data.setUrls(urls);
  // As a real drop: the window accepts the entering drag (that makes it the drop's target), then
  // takes the drop.
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, mods);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, mods);
  QCoreApplication::sendEvent(target, &e);
}

std::string abs_path(const char* name) { return (std::filesystem::current_path() / name).string(); }

void drop_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  namespace fs = std::filesystem;
  fs::copy_file("oguma.mtl", "a.MTL");
  fs::copy_file("hanuc.ctl", "b.CTL");
  fs::copy_file("face_default.nc", "c.NC");
  fs::copy_file("job_default.nc", "d.NC");
  // The machine file, then the controller, then the NC program: in that order whatever the drop's.
  drop({abs_path("c.NC"), abs_path("d.NC"), abs_path("b.CTL"), abs_path("a.MTL")});
  expect(drop_actions == std::vector<std::string>({"MTL", "CTL", "NC"}), "seven passes in order");
  expect(machine_file_path == abs_path("a.MTL") && controller_file_path == abs_path("b.CTL"), "tables loaded");
  expect(std::string(nc_file_path) == abs_path("c.NC"), "only the first NC program");
  expect(machine_file_loaded == 1 && controller_file_loaded == 1 && preset_file_pending == 0, "read, preset cleared");
  expect(recorded_messages.empty(), "no dialog, no message");
  // A long path is taken whole.
  std::string deep = "d";
  while (deep.size() < 300) deep += "/subfolder_of_a_long_path";
  fs::create_directories(deep);
  fs::copy_file("face_default.nc", deep + "/long.nc");
  const std::string long_path = abs_path(deep.c_str()) + "/long.nc";
  drop({long_path});
  expect(std::string(nc_file_path) == long_path && long_path.size() > 300, "whole long path");
  // The view takes drops too and hands them to the window.
  drop({abs_path("d.NC")}, Qt::NoModifier, view_window);
  expect(std::string(nc_file_path) == abs_path("d.NC"), "drop on the view");
  // Shortcuts are reported as not supported; Ctrl+STL without a work does nothing.
  recorded_messages.clear();
  std::ofstream("t.lnk") << "x";
  std::ofstream("part.stl") << "solid x\nendsolid x\n";
  drop({abs_path("t.lnk")});
  expect(drop_actions == std::vector<std::string>({"LNK"}) && recorded_messages.size() == 1, "shortcut reported");
  work_defined = 0;
  drop({abs_path("part.stl")}, Qt::ControlModifier);
  expect(drop_actions.empty(), "Ctrl+STL without a work: nothing");
  // With a work, Ctrl makes an STL the base shape; without Ctrl it is a work to load.
  work_defined = 1;
  drop({abs_path("part.stl")}, Qt::ControlModifier);
  expect(drop_actions == std::vector<std::string>({"BASE"}) && base_shape_path == abs_path("part.stl"), "Ctrl+STL: base");
  // A work and a cube [2, 8] written as text STL: Ctrl+drop puts the base shape on the work's grid
  // grown by 5 lines, its title in the status bar, and enables difference painting.
  {
    WorkModel& w = work_models[0];
    w = WorkModel{};
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 20, 20, 10};
    expect(work_create_box(w, box, 1.0) == 1, "work for the base shape");
    std::ofstream cube("cube.stl");
    cube << "solid cube\n";
    const double c[8][3] = {{2, 2, 2}, {8, 2, 2}, {8, 8, 2}, {2, 8, 2}, {2, 2, 8}, {8, 2, 8}, {8, 8, 8}, {2, 8, 8}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces)
      for (const std::array<int, 3>& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
        cube << " facet normal 0 0 0\n  outer loop\n";
        for (int k : t) cube << "   vertex " << c[k][0] << " " << c[k][1] << " " << c[k][2] << "\n";
        cube << "  endloop\n endfacet\n";
      }
    cube << "endsolid cube\n";
    cube.close();
    recorded_messages.clear();
    // The cube is given in machine coordinates, whatever import setting an earlier test left.
    import_in_work_coordinates = 0;
    drop({abs_path("cube.stl")}, Qt::ControlModifier);
    expect(drop_actions == std::vector<std::string>({"BASE"}) && recorded_messages.empty(), "Ctrl+STL: base shape read");
    expect(base_shape_model.nx == w.nx + 10 && base_shape_model.nz == w.nz + 10, "base shape on the grown grid");
    expect(base_shape_list_count == base_shape_model.nx && basic_model_title == "cube.stl", "count and title");
    QAction* difference = main_menu != nullptr ? app_find_menu_action(main_menu, 32893) : nullptr;
    expect(difference == nullptr || difference->isEnabled(), "difference painting enabled");
    // Line x 5, y 5 of the work is line 10, 10 of the base shape.
    const double* z = work_cell_positions(base_shape_model.z_positions, base_shape_model.z_counts,
                                          10 + 10 * int64_t(base_shape_model.nx), base_shape_model.capacity_z);
    expect(base_shape_model.z_counts[10 + 10 * base_shape_model.nx] == 2 && z[0] == 2.0 && z[1] == 8.0, "cube line");
    // The command with its path preset loads again through the same routine; the ^ key has it too.
    preset_file_pending = 1;
    app_dispatch_command(32851, 0);
    expect(base_shape_model.nx == w.nx + 10 && preset_file_pending == 0, "command 32851 reloads");
    expect(view_key_hooks.load_base_shape != nullptr, "the view key's load service");
    app_clear_base_shape(0);
    expect(base_shape_model.nx == 0 && basic_model_title.empty(), "cleared with its title");
    work_free(w);
    w = WorkModel{};
  }
  // A work file (a block saved as one) and a program: the work is loaded before the program.
  {
    WorkModel& w = work_models[0];
    w = WorkModel{};
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 20, 20, 10};
    expect(work_create_box(w, box, 1.0) == 1 && workfile_save_current_work(abs_path("part.dme"), 0) == 1,
           "work file saved");
    work_free(w);
    w = WorkModel{};
  }
  work_defined = 0;
  drop({abs_path("part.dme"), abs_path("c.NC")});
  expect(drop_actions == std::vector<std::string>({"WORK", "NC"}) && loaded_work_path == abs_path("part.dme") &&
             work_defined == 1,
         "work before the NC program");
  // The tests that follow in this process start without a work.
  app_discard_current_work();
  work_defined = 0;
  loaded_work_path.clear();
  // During a run: tables, works and programs are refused with one message, colours still apply,
  // a macro is ignored.
  recorded_messages.clear();
  std::ofstream("run.mac") << "EXIT\n";
  run_mode = 1;
  const std::string nc_before = nc_file_path;
  drop({abs_path("a.MTL"), abs_path("d.NC"), abs_path("workshop.ctc"), abs_path("run.mac")});
  run_mode = 0;
  expect(drop_actions == std::vector<std::string>({"CTC", "REFUSED"}), "refused during a run, colours applied");
  expect(std::string(nc_file_path) == nc_before && recorded_messages.size() == 1, "program kept, one message");
  expect(!sim_thread_exists(THREAD_MACRO), "no macro during a run");
  // A dropped macro runs; its EXIT closes the program once the thread has ended.
  drop({abs_path("run.mac")});
  expect(drop_actions == std::vector<std::string>({"MAC"}), "macro started");
  if (!wait_for([] { return main_window == nullptr; })) {
    failures.push_back("the macro's EXIT did not close the program");
    app_dispatch_command(105, 0);
  }
}

// ---- A dropped work file that does not read ----------------------------------------------------
// Files with a work name that hold no readable work (text under a work name, a work cut short):
// each read fails with its message, and the work loaded before stays as it was, with its undo
// levels, its path for the save dialog and the title that names it.
void failed_work_drop_session() {
  if (main_window == nullptr) return;
  show_window();
  record_messages();
  namespace fs = std::filesystem;
  // A block saved as a work file and dropped: the work the failed drops must leave alone.
  {
    WorkModel& w = work_models[0];
    w = WorkModel{};
    w.level_count = 1;
    const double box[6] = {0, 0, 0, 40, 30, 20};
    expect(work_create_box(w, box, 1.0) == 1, "block");
    work_defined = 1;
    expect(workfile_save_current_work(abs_path("good.dme"), 0) == 1, "work saved");
    work_free(w);
    w = WorkModel{};
    work_defined = 0;
  }
  drop({abs_path("good.dme")});
  const WorkModel& work = work_models[0];
  expect(drop_actions == std::vector<std::string>({"WORK"}) && recorded_messages.empty() && work_defined == 1,
         "the good work loaded");
  expect(work.level_count > 1, "the work has undo levels");
  const double volume = z_volume();
  const int32_t levels = work.level_count, level = work.current_level, counts[3] = {work.nx, work.ny, work.nz};
  const double low[3] = {work.extent_min[0], work.extent_min[1], work.extent_min[2]};
  const double high[3] = {work.extent_max[0], work.extent_max[1], work.extent_max[2]};
  const QString title = main_window->windowTitle();
  expect(title_work_file_path == abs_path("good.dme") && title.contains("good.dme"), "the title names the work");
  expect(volume > 0.0, "volume");

  std::ifstream in("good.dme", std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream("text.dme") << "Not a work, only a note renamed.\n";
  std::ofstream("short.dme", std::ios::binary) << image.substr(0, image.size() / 2);
  std::ofstream("text.dmf") << "Not a height map either.\n";
  std::ofstream("text.dmez") << "Nor a compressed work.\n";
  std::ofstream("text.stl") << "Nor a mesh.\n";
  for (const char* name : {"text.dme", "short.dme", "text.dmf", "text.dmez", "text.stl"}) {
    recorded_messages.clear();
    drop({abs_path(name)});
    const std::string n = name;
    expect(drop_actions == std::vector<std::string>({"WORK"}), n + ": taken as a work");
    expect(recorded_messages.size() == 1, n + ": the failure is reported");
    expect(work_defined == 1 && work.nx == counts[0] && work.ny == counts[1] && work.nz == counts[2],
           n + ": the work is still there");
    expect(work.level_count == levels && work.current_level == level, n + ": its undo levels kept");
    expect(work.extent_min != nullptr && work.extent_min[0] == low[0] && work.extent_min[1] == low[1] &&
               work.extent_min[2] == low[2] && work.extent_max[0] == high[0] && work.extent_max[1] == high[1] &&
               work.extent_max[2] == high[2],
           n + ": its extent kept");
    expect(std::fabs(z_volume() - volume) < 1e-9, n + ": its volume kept");
    expect(loaded_work_path == abs_path("good.dme") && title_work_file_path == abs_path("good.dme") &&
               main_window->windowTitle() == title,
           n + ": its path and the title kept");
  }
  app_discard_current_work();
  work_defined = 0;
  loaded_work_path.clear();
  app_dispatch_command(105, 0);
}

// ---- Close after the hand-over -----------------------------------------------------------------
// The automation thread asks for the close and then still makes a blocking call onto the UI thread:
// the window must keep its loop running while it waits.
void late_automation() {
  automation_host.post_close();
  // Round trips until the window waits for this thread to end.
  int32_t waiting = 0;
  for (const QDeadlineTimer deadline(deadline_ms); waiting == 0 && !deadline.hasExpired();)
    QMetaObject::invokeMethod(qApp, [&waiting] { waiting = app_close_waiting(); }, Qt::BlockingQueuedConnection);
  macro_send_command(CMD_REAL_CUT + 1000, 0);  // no such command: just the round trip
}

void close_session() {
  if (main_window == nullptr) return;
  show_window();
  app_install_window_automation_host();
  sim_start_thread(THREAD_AUTOMATION, late_automation, 0);
}

struct InputTest : testing::Test {
  void SetUp() override {
    failures.clear();
    shell_opened.clear();
    sim_reset_run_threads();  // an earlier program's shut-down left its stop request
    plugin_reset_slots();
    plugin_sim_menu_captions[0] = "Probe";
    plugin_sim_menu_captions[1] = "Sync";
    plugin_sim_menu_count = 2;
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    app_command_observer = nullptr;
    plugin_reset_slots();
    plat_set_message_handler(nullptr);
    plat_set_shell_open_handler(nullptr);
    app_dialog_runner = app_dialog_not_available;
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
  int run(AppLoopHook hook) {
    app_loop_started_hook = hook;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    return app_main(1, argv);
  }
};

}  // namespace

TEST_F(InputTest, KeysDriveTheRunAndPostTheirCommands) {
  SampleFolder folder;
  EXPECT_EQ(run(keys_session), 0);
}

TEST_F(InputTest, PanelClicksSmallCommandsWheelAndResize) {
  SampleFolder folder;
  EXPECT_EQ(run(panel_session), 0);
}

TEST_F(InputTest, GetAndPutExchangeOffsetsOnlyWithoutARun) {
  SampleFolder folder;
  EXPECT_EQ(run(exchange_session), 0);
}

TEST_F(InputTest, JogStepsRepeatStopsAtOvertravelAndAtAHit) {
  SampleFolder folder;
  EXPECT_EQ(run(jog_session), 0);
}

TEST_F(InputTest, DroppedFilesAreRoutedInSevenPassesAndAMacroClosesTheProgram) {
  SampleFolder folder;
  EXPECT_EQ(run(drop_session), 0);
  EXPECT_EQ(main_window, nullptr);
}

TEST_F(InputTest, DroppedFileThatIsNoWorkLeavesTheWorkAsItWas) {
  SampleFolder folder;
  EXPECT_EQ(run(failed_work_drop_session), 0);
}

TEST_F(InputTest, CloseWaitsWithoutBlockingForTheAutomationThread) {
  SampleFolder folder;
  EXPECT_EQ(run(close_session), 0);
  EXPECT_EQ(sim_thread_exists(THREAD_AUTOMATION), 0);
}

}  // namespace main_input_test
