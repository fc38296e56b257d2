// The automation thread's replay of the command line (see automation.h).
#include "simulation/automation.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "simulation/automation_log.h"
#include "simulation/alarm_messages.h"
#include "run/command_line_flags.h"
#include "simulation/macro_script.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"

AutomationHost automation_host{};
int32_t work_file_found = 0;
std::string automation_failure;

namespace {

CommandLineFlags& F = command_line_flags;

void post_close() {
  if (automation_host.post_close != nullptr) automation_host.post_close();
}

// The verification report command: batch (1) in batch modes or when results stay closed.
void send_verify(int32_t batch) {
  if (nc_error_code > 0) return;
  macro_send_command(CMD_VERIFY_REPORT, batch);
}

// After a run: the report still due and the save.
void after_run(int32_t report_batch) {
  if (F.verify_report_mode > 0 && F.verify_after_cut) {
    send_verify(report_batch);
    F.verify_report_mode = 0;
    F.verify_after_cut = 0;
  }
  if (F.save_work_format > 0) {
    macro_send_command(CMD_SAVE_WORK, F.save_work_format);
    F.save_work_format = 0;
  }
}

// A work that could not be loaded or defined ends the steps before anything runs: no program is
// cut on another stock and no work is saved. A batch run, or a save that was asked for, closes.
bool stop_after_failed_load(int32_t loaded, int32_t mode) {
  if (loaded >= 0 && (F.work_file_path.empty() || work_file_found != 0)) return false;
  if (mode > 4 || (mode == 0 && F.save_work_format > 0)) post_close();
  F.save_work_format = 0;
  return true;
}

// A batch run records what went wrong in the automation log: a log that cannot be opened ends the
// steps before anything runs.
bool stop_without_log(int32_t mode) {
  if (mode < 5 && F.verify_report_mode < 5) return false;
  if (macro_log_can_be_opened() != 0) return false;
  macro_note_failure("The automation log " + macro_log_path() + " could not be opened.");
  post_close();
  return true;
}

}  // namespace

int32_t macro_send_command(int32_t id, intptr_t param) {
  if (automation_host.send_command == nullptr) return 0;
  return automation_host.send_command(id, param);
}

void macro_note_failure(const std::string& text) {
  if (automation_failure.empty()) automation_failure = text;
}

namespace {
std::mutex run_wait_mutex;
std::condition_variable run_wait_cv;
uint64_t run_end_count = 0;  // guarded by run_wait_mutex
}  // namespace

void macro_wake_run_waiters() {
  {
    std::lock_guard<std::mutex> lock(run_wait_mutex);
    ++run_end_count;
  }
  run_wait_cv.notify_all();
}

void macro_wait_for_run() {
  if (automation_host.run_active == nullptr) return;
  for (;;) {
    uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(run_wait_mutex);
      seen = run_end_count;
    }
    if (automation_host.run_active() == 0) return;
    // At most 100 ms, less when the run ends meanwhile.
    std::unique_lock<std::mutex> lock(run_wait_mutex);
    run_wait_cv.wait_for(lock, std::chrono::milliseconds(100), [seen] { return run_end_count != seen; });
  }
}

void macro_automation_thread() {
  // 1. A macro script instead of the replayed steps.
  if (F.macro_file_given) {
    F.macro_file_given = 0;
    macro_run_script();
    return;
  }
  // 2. One work operation: load, operate, save, close.
  const int32_t operation_id = F.work_move_requested        ? CMD_MOVE_WORK
                               : F.work_rotate_requested    ? CMD_ROTATE_WORK
                               : F.work_paint_requested     ? (F.work_paint_requested == 1 ? CMD_PAINT_WORK : CMD_UNPAINT_WORK)
                               : F.work_pen_strip_requested ? CMD_REMOVE_PEN_COLOUR
                               : F.work_difference_requested ? CMD_DIFFERENCE
                                                             : 0;
  if (operation_id != 0) {
    if (stop_after_failed_load(macro_send_command(CMD_LOAD_WORK, 0), 5)) return;
    F.load_work_requested = 0;
    intptr_t param = 0;
    if (operation_id == CMD_MOVE_WORK || operation_id == CMD_ROTATE_WORK) param = 1;
    if (operation_id == CMD_REMOVE_PEN_COLOUR) param = F.work_pen_strip_requested;
    macro_send_command(operation_id, param);
    F.work_move_requested = F.work_rotate_requested = F.work_paint_requested = 0;
    F.work_pen_strip_requested = F.work_difference_requested = 0;
    if (F.save_work_format > 0) {
      macro_send_command(CMD_SAVE_WORK, F.save_work_format);
      F.save_work_format = 0;
    }
    post_close();
    return;
  }
  const int32_t mode = automation_run_mode;
  if (stop_without_log(mode)) return;
  // 3. The work.
  const bool work_requested = F.load_work_requested != 0;
  if (work_requested && stop_after_failed_load(macro_send_command(CMD_LOAD_WORK, 0), mode)) return;
  // 4. The NC program.
  if (F.nc_file_given) {
    const bool fit = (!work_requested && F.save_work_format > 0 && mode == 0) || (mode != 0 && !F.keep_stock_on_select);
    macro_send_command(fit ? CMD_SELECT_NC_FIT_STOCK : CMD_SELECT_NC, 0);
    if ((mode > 4 || F.verify_report_mode > 4) && nc_error_code > 0) {
      post_close();
      return;
    }
  }
  // 5.
  F.load_work_requested = 0;
  F.nc_file_given = 0;
  // 6. The report before the cut.
  if (F.verify_report_mode > 0 && !F.verify_after_cut) {
    send_verify(mode >= 5 || F.verify_report_mode >= 5 || keep_result_files_closed ? 1 : 0);
    // A batch report without a run logs the codes it did not read, as its summary lists them (a
    // refusal has logged them with its alarm).
    if (mode == 0 && F.verify_report_mode > 4 && nc_error_code <= 0) {
      macro_log_forget_code_notes();
      macro_log_codes_not_read_since(nc_file_path);
    }
    if ((mode == 0 && F.verify_report_mode > 4) || (mode > 4 && nc_error_code > 0)) {
      post_close();
      return;
    }
    F.verify_report_mode = 0;
  }
  // 7. Runs that leave the program open.
  if (mode >= 2 && mode <= 4) {
    macro_send_command(mode == 2 ? CMD_REAL_CUT : mode == 3 ? CMD_SKIP_CUT : CMD_CUT_RESULT, 0);
    macro_wait_for_run();
    after_run(keep_result_files_closed ? 1 : 0);
    keep_result_files_closed = 0;
    return;
  }
  // 8. Batch runs: cut, report, save, close.
  if (mode >= 5) {
    macro_send_command(CMD_CUT_RESULT, 0);
    macro_wait_for_run();
    after_run(1);
    // The report after the run reads the whole program: what it found not read beyond the run's
    // stop is logged as the summary lists it.
    macro_log_codes_not_read_since(nc_file_path);
    if (automation_log != nullptr) {
      std::fputc('\n', automation_log);
      macro_close_log();
    }
    post_close();
    return;
  }
  // 9. Select only, or nothing.
  if (F.save_work_format > 0) {
    macro_send_command(CMD_SAVE_WORK, F.save_work_format);
    F.save_work_format = 0;
    post_close();
    return;
  }
  keep_result_files_closed = 0;
}

void sim_reset_automation() {
  automation_host = AutomationHost{};
  work_file_found = 0;
  automation_failure.clear();
}
