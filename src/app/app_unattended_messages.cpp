// Messages of a window run that nobody watches (see app_unattended_messages.h).
#include "app/app_unattended_messages.h"

#include <atomic>
#include <cstdio>

#include "app/app_run.h"
#include "app/app_ui_call.h"
#include "app/main_window.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "simulation/alarm_messages.h"
#include "simulation/automation_log.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"

namespace {

std::atomic<int32_t> unattended_close{0};

}  // namespace

int32_t app_window_run_unattended() {
  if (unattended_close.load(std::memory_order_acquire) != 0) return 1;
  return sim_thread_running(THREAD_AUTOMATION) != 0 || sim_thread_running(THREAD_MACRO) != 0 ? 1 : 0;
}

void app_set_unattended_close(int32_t on) { unattended_close.store(on != 0 ? 1 : 0, std::memory_order_release); }

void app_log_unattended_message(const std::string& caption, const std::string& text, const char* answer_en,
                                const char* answer_ja) {
  std::string line = text;
  if (!caption.empty()) line += (line.empty() ? "" : " - ") + caption;
  line += ui_english ? std::string(" - ") + answer_en + " (unattended)" : std::string(" - ") + answer_ja + "（無人運転）";
  // A batch run keeps the log open from its start to its end, its entry's line not yet ended: the
  // message then starts a line of its own.
  const bool was_open = automation_log != nullptr;
  macro_open_log();
  if (was_open) std::fputs("\n", automation_log);
  macro_write_log_line((line + "\n").c_str());
  if (!was_open) macro_close_log();
  std::fprintf(stderr, "zorvek: %s\n", line.c_str());
  std::fflush(stderr);
}

void app_show_unattended_message(const std::string& caption, const std::string& text) {
  if (main_window == nullptr || silent_mode || !app_on_ui_thread()) return;
  if (run_mode.load() != 0 || abort_cleanup_active != 0) return;
  std::string shown = text;
  if (!caption.empty()) shown += (shown.empty() ? "" : " - ") + caption;
  sim_status_set_part(0, shown);
  app_apply_status_display();
}
