// Automation commands and their hosts (see app_automation.h).
#include "app/app_automation.h"
#include "app/work_size_message.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "app/app_close.h"
#include "app/app_main.h"
#include "app/app_menus.h"
#include "app/app_run.h"
#include "app/work_replace.h"
#include "app/main_window.h"
#include "app/app_script_steps.h"
#include "app/app_window_events.h"
#include "app/nc_select.h"
#include "app/work_load_command.h"
#include "app/work_save_command.h"
#include "view/view_keys.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "nc/codes_not_read.h"
#include "definitions/tool_table.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/long_edit_guard.h"
#include "run/run_state.h"
#include "simulation/auto_pitch.h"
#include "simulation/automation.h"
#include "simulation/macro_script.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/interference_log.h"
#include "simulation/move_source.h"
#include "simulation/run_control.h"
#include "simulation/run_notes.h"
#include "simulation/run_threads.h"
#include "simulation/tool_report.h"
#include "simulation/verify_report.h"
#include "simulation/worker_state.h"
#include "workfiles/workfile.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"
#include "definitions/display_flags.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/view_transform.h"

UnattendedMeasures unattended_measures;
int32_t automation_driving = 0;

namespace {

CommandLineFlags& F = command_line_flags;

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path as the list of files written names it: whole (a name relative to the working folder gets
// the folder), without "." and ".." steps.
std::string whole_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? path : whole.lexically_normal().string();
}

void note_file(const std::string& path) {
  auto& files = unattended_measures.files_written;
  if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

// ---- Command handlers ---------------------------------------------------------------------------
// The new work on the screen, as the load command closes: the view turns about it, fitted to it,
// and draws it at once.
void show_new_work() {
  work_ever_defined = 1;
  measure_point_count = 0;
  if (silent_mode) return;
  view_set_rotation_centre();
  if (view_rotation_centre_handler == nullptr) view_compute_rotation_centre();  // no view hook installed
  view_zoom = view_fit_zoom;
  view_changed = 1;
  if (main_window != nullptr) {
    main_window->update();
    if (view_window != nullptr) view_window->update();
  }
}

// The box around the cylinder stock of the command line: its axis from the base point over its
// length (either way), the outer radius across.
void cylinder_bounds(double bound[6]) {
  const double* c = F.cylinder_stock;
  const int32_t axis = F.cylinder_stock_axis >= 0 && F.cylinder_stock_axis < 3 ? F.cylinder_stock_axis : 2;
  const double r = std::fabs(c[4]) / 2.0;
  for (int32_t k = 0; k < 3; ++k) {
    bound[k] = c[k] - (k == axis ? 0.0 : r);
    bound[k + 3] = c[k] + (k == axis ? 0.0 : r);
  }
  bound[axis] = std::min(c[axis], c[axis] + c[3]);
  bound[axis + 3] = std::max(c[axis], c[axis] + c[3]);
}

int32_t define_stock() {
  WorkModel& work = work_models[0];
  // The old work goes with its display lists and tool dexels; the base shape stays.
  if (work.nx != 0) app_discard_current_work(1);
  loaded_work_path.clear();
  work = WorkModel{};
  work.level_count = undo_level_count > 0 ? undo_level_count : 1;
  const bool cylinder = F.load_work_requested && F.stock_kind == 3;
  const bool own = F.load_work_requested && F.stock_kind == 1;
  const double* lo = own ? F.stock_min_corner : stock_min_corner;
  const double* hi = own ? F.stock_max_corner : stock_max_corner;
  const double box[6] = {std::min(lo[0], hi[0]), std::min(lo[1], hi[1]), std::min(lo[2], hi[2]),
                         std::max(lo[0], hi[0]), std::max(lo[1], hi[1]), std::max(lo[2], hi[2])};
  // An automatic pitch is chosen for the stock being built, as the window does.
  if (work_pitch_auto == 1) {
    if (cylinder) {
      double bound[6];
      cylinder_bounds(bound);
      sim_choose_auto_pitch_for(bound, bound + 3);
    } else {
      sim_choose_auto_pitch_for(box, box + 3);
    }
  }
  const double pitch = work_pitch > 0.0 ? work_pitch : 1.0;
  int32_t rc = 0;
  work_size_refusal = WorkSizeRefusal{};
  if (cylinder) {
    const double* c = F.cylinder_stock;
    rc = work_create_cylinder(work, c, F.cylinder_stock_axis, c[3], c[4] / 2.0, c[5] / 2.0, pitch);
    if (rc == 0) rc = 1;
  } else {
    rc = work_create_box(work, box, pitch);
  }
  if (rc != 1) {
    // A stock refused for its size says what it would need and why.
    macro_note_failure(work_size_refusal.set ? "The stock could not be defined: " + app_memory_over_text(true)
                                             : "The stock could not be defined (code " + std::to_string(rc) + ").");
    return -1;
  }
  work_pitch_squared = pitch * pitch;
  // The stock of the command line is the last one used: Work > Define offers it and the exit
  // keeps it in the settings, as it keeps a stock defined in the window.
  if (cylinder) {
    cylinder_stock_axis = F.cylinder_stock_axis;
    for (int32_t k = 0; k < 6; ++k) cylinder_stock[k] = F.cylinder_stock[k];
  } else if (own) {
    for (int32_t k = 0; k < 3; ++k) {
      stock_min_corner[k] = box[k];
      stock_max_corner[k] = box[k + 3];
    }
  }
  // Display lists, scale and extents of the new block, so that the view draws it, not only the
  // panel's extent. The mesh tool's lists are made there when a mesh tool is loaded (and by its cut
  // when one is loaded later); the lists of a block of this size are megabytes.
  app_finish_new_work();
  show_new_work();
  return 1;
}

int32_t load_work() {
  work_file_found = 0;
  if (F.work_file_path.empty()) {
    const int32_t rc = define_stock();
    work_file_found = rc == 1 ? 1 : 0;
    return rc;
  }
  // The load command itself, with the path looked up as the command line names it.
  const int32_t rc = app_load_work(WORK_LOAD_AUTOMATED, F.work_file_path);
  if (rc == WORK_LOAD_NOT_FOUND) {
    macro_note_failure("The work file " + F.work_file_path + " does not exist.");
    return -1;
  }
  work_file_found = 1;
  if (rc != WORK_LOAD_DONE) {
    macro_note_failure("The work file " + F.work_file_path + " could not be read.");
    return -1;
  }
  return 1;
}

int32_t select_nc(bool fit_stock) {
  nc_error_code = 0;
  const int32_t rc = app_select_nc_program(F.nc_file_path, 0, fit_stock ? 1 : 0);
  if (rc != 0 || nc_error_code == 101) {
    if (nc_error_code == 0) nc_error_code = 101;
    macro_note_failure("The NC program " + F.nc_file_path + " could not be selected.");
    return -1;
  }
  // A script's SELECT_NCDATA keeps the stock as it is, also none (a later CUT defines it then); the
  // command line's program, selected before its run or report, is given the stock of its settings.
  if (work_defined == 0 && macro_running == 0) return define_stock();
  return 1;
}

int32_t start_cut(int32_t id) {
  if (work_defined == 0 && define_stock() != 1) return -1;
  if (unattended_measures.runs == 0) {
    unattended_measures.stock_volume = app_work_material_volume();
    // The first run starts at the control point (CONTROL POINT, or S on the command line).
    app_set_start_position();
  }
  ++unattended_measures.runs;
  // The machining time is the data check's, as in the verification report.
  if (nc_error_code <= 0 && report_run_program_check() == 1)
    unattended_measures.machining_seconds += verify_check.rapid_time + verify_check.feed_time;
  sim_use_interpreter_source();
  const int32_t rc = sim_start_run(id - CMD_REAL_CUT + 1);
  if (rc < 0) macro_note_failure("The run could not be started.");
  return rc;
}

int32_t save_work(int32_t format) {
  // The save command with the automation's format code; it says why a save fails.
  const std::string path = app_automated_save_path(F.process_save_path);
  const int32_t rc = app_save_work(format, path);
  if (rc != 1) {
    macro_note_failure("The work could not be saved to " + path + " (code " + std::to_string(rc) + ").");
    return -1;
  }
  note_file(path);
  return 1;
}

}  // namespace

void app_take_removed_volume() {
  // The same value and words as the verification report's: the last run's change of the work.
  if (unattended_measures.runs > 0) unattended_measures.removed_volume = work_compute_removed_volume();
}

double app_work_material_volume() {
  if (work_defined == 0) return 0.0;
  const GridView& g = grid_views[2];
  double sum = 0.0;
  std::vector<double> p(DEXEL_CELL_MAX);
  for (int32_t j = 0; j < g.count_b; ++j) {
    for (int32_t i = 0; i < g.count_a; ++i) {
      int32_t n = 0;
      work_load_cell_positions(i + static_cast<int64_t>(j) * g.count_a, g.inline_capacity, g.counts, g.positions,
                               p.data(), n);
      double len = 0.0;
      for (int32_t e = 0; e + 1 < n; e += 2) len += p[e + 1] - p[e];
      double area = g.pitch * g.pitch;
      if (i == 0 || i == g.last_a) area *= 0.5;
      if (j == 0 || j == g.last_b) area *= 0.5;
      sum += len * area;
    }
  }
  return sum;
}

int32_t app_is_automation_command(int32_t id) {
  switch (id) {
    case CMD_SELECT_NC: case CMD_SELECT_NC_FIT_STOCK: case CMD_VERIFY_REPORT: case CMD_REAL_CUT: case CMD_SKIP_CUT:
    case CMD_CUT_RESULT: case CMD_LOAD_WORK: case CMD_SAVE_WORK:
      return 1;
    default:
      return app_is_script_step_command(id);
  }
}

int32_t app_automation_command(int32_t id, intptr_t param) {
  if (long_edit_active()) {
    macro_note_failure("A long work edit is running; the step was refused.");
    return -1;
  }
  switch (id) {
    case CMD_LOAD_WORK: return load_work();
    case CMD_SELECT_NC: return select_nc(false);
    case CMD_SELECT_NC_FIT_STOCK: return select_nc(true);
    case CMD_REAL_CUT: case CMD_SKIP_CUT: case CMD_CUT_RESULT: return start_cut(id);
    case CMD_SAVE_WORK: return save_work(static_cast<int32_t>(param));
    case CMD_VERIFY_REPORT: {
      if (nc_error_code > 0) return 0;
      // The check starts where an unattended run starts: at the control point, with the start
      // tool, whatever tool earlier runs left in the spindle (as the window's report does).
      const int32_t checked = report_run_program_check_from_start();
      if (checked != 1) {
        // A refused program has no report: the refusal is told instead, as the report command
        // tells it, and the run goes on to its Result.
        if (checked == -2 && nc_error_code > 0) {
          macro_log_refusal(nc_file_path, 100 + nc_error_code);
          return 0;
        }
        macro_note_failure("The NC program could not be checked for the verification report.");
        return -1;
      }
      // The change of the last run: the current undo level against the one pushed before it
      // (negative when material was removed), as the window's report gives it.
      const std::string path = report_write_verify_report(work_compute_removed_volume());
      if (path.empty()) {
        macro_note_failure("The verification report could not be written.");
        return -1;
      }
      note_file(path);
      return 1;
    }
    default:
      return app_script_step_command(id, param);
  }
}

void app_note_written_file(const std::string& path) { note_file(path); }

// ---- Batch host: the commands run on the main thread of a process without a display ------------
namespace {

std::mutex hand_over_mutex;
std::condition_variable hand_over_cv;
struct HandOver {
  int32_t kind = 0;  // 0 none, 1 command, 2 run-active query, 3 key
  int32_t id = 0;
  intptr_t param = 0;
  int32_t result = 0;
  bool done = false;
} hand_over;
std::atomic<int32_t> close_posted{0};

int32_t batch_call(int32_t kind, int32_t id, intptr_t param) {
  std::unique_lock<std::mutex> lock(hand_over_mutex);
  hand_over_cv.wait(lock, [] { return hand_over.kind == 0; });
  hand_over = HandOver{kind, id, param, 0, false};
  hand_over_cv.notify_all();
  hand_over_cv.wait(lock, [] { return hand_over.done; });
  const int32_t result = hand_over.result;
  hand_over = HandOver{};
  hand_over_cv.notify_all();
  return result;
}

int32_t batch_send_command(int32_t id, intptr_t param) { return batch_call(1, id, param); }
int32_t batch_run_active() { return batch_call(2, 0, 0); }
void batch_send_key(int32_t to_view, int32_t key) { batch_call(3, to_view, key); }

// A script's key without a window (macro KEY, UNDO). The key C takes the work back a level, as in
// the window, so that what is saved after it is the work before the cut; the other keys change only
// what a window would show and pass.
int32_t batch_key(int32_t key) {
  if (key == 'C' || key == 'c') view_key_down('C', 0, 0);
  return 0;
}
void batch_post_close() { close_posted.store(1); }

bool run_is_active() { return run_mode != 0 || abort_cleanup_active != 0; }

// Set when the automation's steps are over, so that the main loop ends at once instead of at its
// next poll.
std::atomic<int32_t> automation_over{0};

void automation_then_wake() {
  macro_automation_thread();
  std::lock_guard<std::mutex> lock(hand_over_mutex);
  automation_over.store(1);
  hand_over_cv.notify_all();
}

}  // namespace

int app_run_unattended() {
  close_posted.store(0);
  automation_host = AutomationHost{batch_send_command, batch_run_active, batch_post_close, batch_send_key, nullptr, nullptr};
  automation_over.store(0);
  if (sim_start_thread(THREAD_AUTOMATION, automation_then_wake, 0) != 1) {
    std::fprintf(stderr, "zorvek: the automation thread could not be started\n");
    return APP_EXIT_AUTOMATION_FAILED;
  }
  auto run_started = std::chrono::steady_clock::now();
  bool was_active = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(hand_over_mutex);
      hand_over_cv.wait_for(lock, std::chrono::milliseconds(run_is_active() ? 2 : 20), [] {
        return (hand_over.kind != 0 && !hand_over.done) || (automation_over.load() != 0 && !run_is_active());
      });
      if (hand_over.kind != 0 && !hand_over.done) {
        const int32_t kind = hand_over.kind, id = hand_over.id;
        const intptr_t param = hand_over.param;
        lock.unlock();
        const int32_t result = kind == 1   ? app_automation_command(id, param)
                               : kind == 3 ? batch_key(static_cast<int32_t>(param))
                                           : (run_is_active() ? 1 : 0);
        lock.lock();
        hand_over.result = result;
        hand_over.done = true;
        hand_over_cv.notify_all();
      }
    }
    const bool active = run_is_active();
    if (active && !was_active) run_started = std::chrono::steady_clock::now();
    // Without a window nobody can resume a held run (a block stop of a run mode below 5, or a
    // pause after an alarm): it goes on at once.
    if (active && sim_poll_run() == RUN_POLL_HELD) sim_resume_run();
    if (was_active && !run_is_active())
      unattended_measures.simulation_seconds +=
          std::chrono::duration<double>(std::chrono::steady_clock::now() - run_started).count();
    was_active = run_is_active();
    if ((automation_over.load() != 0 || sim_thread_running(THREAD_AUTOMATION) == 0) && !run_is_active()) break;
  }
  sim_stop_threads(5000);
  automation_host = AutomationHost{};
  app_take_removed_volume();
  app_note_file_write_failures();
  if (exit_code_override == -1) return -1;
  if (!automation_failure.empty()) return APP_EXIT_AUTOMATION_FAILED;
  return 0;
}

// ---- Window host: the commands run in the window's event loop -----------------------------------
namespace {

QTimer* run_poll_timer = nullptr;

// The window's event loop serves the automation thread's calls while it runs. One that the loop no
// longer serves (the window closed while a script waited for its run) is given up once
// app_end_window_calls says the loop has ended: the shut-down then joins the thread at once instead
// of waiting out its bound, and a later event loop of the process never carries the call out.
std::atomic<int32_t> window_calls_ended{0};

struct WindowCall {
  std::mutex mutex;
  std::condition_variable done_cv;
  int32_t state = 0;  // 0 posted, 1 being carried out, 2 done, 3 given up
  int32_t result = 0;
};

// Runs body on the UI thread and returns its result; 0 when the call was given up.
int32_t call_on_window(std::function<int32_t()> body) {
  auto call = std::make_shared<WindowCall>();
  QMetaObject::invokeMethod(
      qApp,
      [call, body] {
        {
          std::lock_guard<std::mutex> lock(call->mutex);
          if (call->state != 0) return;
          call->state = 1;
        }
        const int32_t result = body();
        {
          std::lock_guard<std::mutex> lock(call->mutex);
          call->result = result;
          call->state = 2;
        }
        call->done_cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(call->mutex);
  while (call->state != 2) {
    if (call->state == 0 && window_calls_ended.load(std::memory_order_acquire) != 0) {
      call->state = 3;
      return 0;
    }
    call->done_cv.wait_for(lock, std::chrono::milliseconds(20));
  }
  return call->result;
}

int32_t window_call(int32_t kind, int32_t id, intptr_t param) {
  return call_on_window([kind, id, param] {
    if (kind == 2) return run_is_active() ? 1 : 0;
    const ScriptShownSettings before = app_script_shown_settings();
    automation_driving = 1;
    const int32_t result = app_automation_command(id, param);
    automation_driving = 0;
    // What the line changed is on the screen before the script goes on (a run it started shows
    // itself as it goes).
    if (!run_is_active()) app_show_script_line(before);
    // The window's timer 101 polls the run; without it (no run hooks installed) a timer here.
    if (run_is_active() && run_window_hooks.set_run_timer == nullptr) {
      if (run_poll_timer == nullptr) {
        run_poll_timer = new QTimer(qApp);
        QObject::connect(run_poll_timer, &QTimer::timeout, [] {
          if (run_is_active()) sim_poll_run();
          else run_poll_timer->stop();
        });
      }
      run_poll_timer->start(5);
    }
    return result;
  });
}

int32_t window_send_command(int32_t id, intptr_t param) { return window_call(1, id, param); }
int32_t window_run_active() { return window_call(2, 0, 0); }
void window_send_key(int32_t to_view, int32_t key) {
  call_on_window([to_view, key] {
    const ScriptShownSettings before = app_script_shown_settings();
    app_script_send_key(to_view, key);
    if (!run_is_active()) app_show_script_line(before);
    return 0;
  });
  // A run the key started (F5-F7) ends before the script's next command, as a CUT's run does.
  macro_wait_for_run();
}

// The macro interpreter's state has been published to its cell: the status bar shows it now, not
// at the next command or run poll.
void window_show_status(const char*) {
  QMetaObject::invokeMethod(qApp, [] { app_apply_status_display(); }, Qt::QueuedConnection);
}

void window_set_state(int32_t state) {
  call_on_window([state] {
    if (main_window == nullptr) return 0;
    if (state == 1) main_window->showMinimized();
    else if (state == 2) main_window->showMaximized();
    else main_window->showNormal();
    app_show_script_line(app_script_shown_settings());
    return 0;
  });
}

int32_t window_calls_have_ended() { return window_calls_ended.load(std::memory_order_acquire); }

void window_post_close() {
  // The window waits for this thread to end (without blocking its loop, with a bound), then closes.
  QMetaObject::invokeMethod(qApp, [] { app_close_when_threads_end(); }, Qt::QueuedConnection);
}

}  // namespace

void app_install_window_automation_host() {
  window_calls_ended.store(0, std::memory_order_release);
  automation_host = AutomationHost{window_send_command, window_run_active, window_post_close, window_send_key, window_show_status,
                                   window_set_state, window_calls_have_ended};
}

void app_end_window_calls() { window_calls_ended.store(1, std::memory_order_release); }

namespace {

// The works the program's directive saved at its process ends are listed; one that could not be
// saved is a failed step.
void note_process_saves() {
  for (const std::string& path : process_saves_written) note_file(path);
  if (!process_saves_failed.empty())
    macro_note_failure("The work could not be saved to " + process_saves_failed.front() + ".");
}

}  // namespace

void app_note_file_write_failures() {
  note_process_saves();
  const std::string report = report_first_failed_file();
  if (!report.empty()) macro_note_failure("The report file " + report + " could not be written.");
  if (macro_log_write_failed() != 0)
    macro_note_failure("The automation log " + macro_log_path() + " could not be written.");
}

namespace {

// The alarm that ended the run (a G00 interference, an overtravel, a load limit, a refusal of the
// program) with its line, as the automation log has it: "Alarm: line 51: ...".
void print_ending_alarm(std::FILE* out, int32_t runs) {
  const bool ended = runs > 0 ? run_end_reason == RUN_END_NC_ERROR || run_end_reason == RUN_END_ALARM ||
                                    run_end_reason == RUN_END_OVERTRAVEL || run_end_reason == RUN_END_LOAD_ALARM
                              : nc_error_code > 0;
  const std::string alarm = report_last_logged_alarm();
  if (ended && !alarm.empty()) std::fprintf(out, "Alarm: %s\n", alarm.c_str());
}

// The interpreter's alarms of its last pass, the run's or the data check's that refused the
// program before a run.
void print_nc_alarms(std::FILE* out) {
  if (nc_alarm_count <= 0) return;
  std::fprintf(out, "NC alarms: %d\n", nc_alarm_count);
  for (const std::string& alarm : nc_alarm_lines) std::fprintf(out, "  %s\n", alarm.c_str());
  const int32_t more = nc_alarm_count - static_cast<int32_t>(nc_alarm_lines.size());
  if (more > 0) std::fprintf(out, "  and %d more\n", more);
}

// The codes the interpreter passed over, once each with its first line: "not read: G13 (line 3)",
// and what it read by a guess: "guessed: G28 X without a value: read as ... (line 3)".
void print_codes_not_read(std::FILE* out) {
  for (const NcCodeNotRead& code : nc_codes_not_read) {
    if (!code.reading.empty())
      std::fprintf(out, "guessed: %s %s (%s)\n", code.code.c_str(), code.reading.c_str(),
                   nc_code_not_read_where(code, 1).c_str());
    else
      std::fprintf(out, "not read: %s (%s)\n", code.code.c_str(), nc_code_not_read_where(code, 1).c_str());
  }
  if (nc_codes_not_read_more > 0) std::fprintf(out, "and %d more codes not read\n", nc_codes_not_read_more);
}

// What the run went past without stopping: the interference entries and the tool warnings.
void print_run_notes(std::FILE* out) {
  if (interference_entry_count > 0) {
    std::fprintf(out, "Interference alarms: %d\n", interference_entry_count);
    for (const std::string& entry : interference_entry_lines) std::fprintf(out, "  %s\n", entry.c_str());
    const int32_t more = interference_entry_count - static_cast<int32_t>(interference_entry_lines.size());
    if (more > 0) std::fprintf(out, "  and %d more\n", more);
  }
}

// The tool warnings of the run, or of the check that refused the program before any run.
void print_tool_warnings(std::FILE* out) {
  const std::vector<std::string> tools = sim_tool_warning_lines();
  if (!tools.empty()) std::fprintf(out, "Tool warnings: %d\n", static_cast<int32_t>(tools.size()));
  for (const std::string& line : tools) std::fprintf(out, "  %s\n", line.c_str());
}

// The guesses the stock fit made and the base point the machine chose, one line each.
void print_stock_notes(std::FILE* out) {
  for (const std::string& line : sim_stock_note_lines()) std::fprintf(out, "%s\n", line.c_str());
  for (const std::string& line : sim_base_point_note_lines()) std::fprintf(out, "%s\n", line.c_str());
  for (const std::string& line : sim_rapid_check_note_lines()) std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace

void app_print_unattended_summary(std::FILE* out) {
  const UnattendedMeasures& m = unattended_measures;
  const char* result = m.runs > 0 ? sim_run_result_words(run_end_reason, 1) : "no run";
  std::fprintf(out, "Result: %s", result);
  if (nc_error_code > 0) std::fprintf(out, " (NC error %d)", nc_error_code);
  if (!automation_failure.empty()) std::fprintf(out, "; failed: %s", automation_failure.c_str());
  std::fprintf(out, "\n");
  print_ending_alarm(out, m.runs);
  print_nc_alarms(out);
  print_codes_not_read(out);
  if (m.runs > 0) print_run_notes(out);
  print_tool_warnings(out);
  print_stock_notes(out);
  if (m.runs > 0) {
    // A time no integer holds (a move that a scale sent beyond every range) is not converted.
    if (std::fabs(m.machining_seconds) < 1e15) {
      const long long total = std::llround(m.machining_seconds);
      std::fprintf(out, "Machining time: %lld:%02lld:%02lld (%.1f s)\n", total / 3600, (total / 60) % 60, total % 60,
                   m.machining_seconds);
    } else {
      std::fprintf(out, "Machining time: out of range (%.3g s)\n", m.machining_seconds);
    }
    std::fprintf(out, "Removed volume (mm3, negative when material was removed): %.3f\n", m.removed_volume);
    std::fprintf(out, "Stock volume (mm3): %.3f\n", m.stock_volume);
  }
  if (m.total_seconds > 0.0)
    std::fprintf(out, "Wall time: %.3f s (start-up %.3f s, simulation %.3f s, reports and saves %.3f s)\n",
                 m.total_seconds, m.startup_seconds, m.simulation_seconds,
                 std::max(0.0, m.total_seconds - m.startup_seconds - m.simulation_seconds));
  std::vector<std::string> files = m.files_written;
  // A file that could not be written whole is not listed (the failure line above names it).
  const std::string failed_report = report_first_failed_file();
  files.erase(std::remove(files.begin(), files.end(), failed_report), files.end());
  if (!tool_report_path.empty() && file_exists(tool_report_path) && tool_report_path != failed_report)
    files.push_back(tool_report_path);
  for (const std::string& f : interference_files_written)
    if (file_exists(f) && f != failed_report) files.push_back(f);
  if (macro_log_opened() != 0 && file_exists(macro_log_path()) && macro_log_write_failed() == 0)
    files.push_back(macro_log_path());
  std::fprintf(out, "Files written:%s\n", files.empty() ? " none" : "");
  // Every file is named the same way: with its whole path.
  std::vector<std::string> seen;
  for (const std::string& f : files) {
    const std::string named = whole_path(f);
    if (std::find(seen.begin(), seen.end(), named) != seen.end()) continue;
    seen.push_back(named);
    std::fprintf(out, "  %s\n", named.c_str());
  }
}
