// The automation log and the report opener (see automation_log.h).
#include "simulation/automation_log.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <vector>

#include "platform/platform.h"
#include "simulation/alarm_messages.h"
#include "simulation/run_notes.h"
#include "definitions/settings.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"

namespace {

std::atomic<int32_t> log_write_failed{0};
std::atomic<int32_t> log_opened{0};
// The notes of codes not read that the log holds for the current program (its path and the note).
std::vector<std::string> logged_code_notes;

// The flag is only ever raised here, so a failure early in a run survives later good writes until
// macro_reset_log_failure.
void note_log_error() {
  if (automation_log != nullptr && std::ferror(automation_log)) log_write_failed.store(1, std::memory_order_relaxed);
}

std::FILE* open_with_folder(const std::string& path, const std::string& folder, const char* mode) {
  std::FILE* f = app_open_file(path, mode);
  // A file that exists but does not open is not retried, since a new folder could not help. The
  // result of mkdir is not looked at: the second open decides.
  if (f == nullptr && !folder.empty() && !plat_file_exists(path)) {
    ::mkdir(folder.c_str(), 0777);
    f = app_open_file(path, mode);
  }
  return f;
}

}  // namespace

std::string macro_log_path() {
  // Without a folder the bare name is used, relative to the working directory. "/logs" and
  // "/logs/" both lead to "/logs/zorvek.log".
  if (log_folder.empty()) return AUTOMATION_LOG_NAME;
  std::string p = log_folder;
  if (p.back() != '/') p += '/';
  return p + AUTOMATION_LOG_NAME;
}

void macro_open_log() {
  if (automation_log != nullptr) return;
  automation_log = open_with_folder(macro_log_path(), log_folder, "a");
  if (automation_log != nullptr) log_opened.store(1, std::memory_order_relaxed);
}

int32_t macro_log_opened() { return log_opened.load(std::memory_order_relaxed); }

int32_t macro_log_can_be_opened() {
  if (automation_log != nullptr) return 1;
  const std::string path = macro_log_path();
  const bool existed = plat_file_exists(path);
  // Append mode leaves the content of an existing log untouched during the trial.
  std::FILE* f = open_with_folder(path, log_folder, "a");
  if (f == nullptr) return 0;
  std::fclose(f);
  if (!existed) std::remove(path.c_str());
  return 1;
}

void macro_write_log_line(const char* subject) {
  if (automation_log == nullptr) return;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // No line end is written, so a caller can add text to the same line. Callers put '\n' in front
  // of each further entry.
  std::fprintf(automation_log, "%04d/%02d/%02d %02d:%02d:%02d：%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
               tm.tm_hour, tm.tm_min, tm.tm_sec, subject != nullptr ? subject : "");
  // Flushing hands the buffer to the system now, so a full disk shows in the error state checked
  // next.
  std::fflush(automation_log);
  note_log_error();
}

void macro_log_interpreter_notes(const std::string& nc_path, int32_t with_alarms) {
  if (automation_log == nullptr) return;
  std::vector<std::string> notes;
  if (with_alarms) {
    notes = nc_alarm_lines;
    // nc_alarm_count may exceed the lines kept: 25 alarms with 20 lines end in "and 5 more
    // alarms".
    const int32_t more = nc_alarm_count - static_cast<int32_t>(nc_alarm_lines.size());
    if (more > 0)
      notes.push_back(ui_english ? "and " + std::to_string(more) + " more alarms"
                                 : "ほか " + std::to_string(more) + " 件のアラーム");
  }
  for (const NcCodeNotRead& code : nc_codes_not_read) notes.push_back(nc_code_not_read_text(code));
  if (nc_codes_not_read_more > 0) notes.push_back(nc_codes_not_read_more_text());
  for (const std::string& note : notes) {
    std::fputc('\n', automation_log);
    const std::string line = nc_path + " - " + note;
    macro_write_log_line(line.c_str());
    logged_code_notes.push_back(line);
  }
}

void macro_log_forget_code_notes() { logged_code_notes.clear(); }

void macro_log_codes_not_read_since(const std::string& nc_path) {
  std::vector<std::string> lines;
  // Compares the whole line, path included, so the same note for another program still counts as
  // new.
  auto add = [&](const std::string& note) {
    const std::string line = nc_path + " - " + note;
    for (const std::string& logged : logged_code_notes)
      if (logged == line) return;
    lines.push_back(line);
  };
  for (const NcCodeNotRead& code : nc_codes_not_read) add(nc_code_not_read_text(code));
  if (nc_codes_not_read_more > 0) add(nc_codes_not_read_more_text());
  // Leaves before the log is opened, so a pass with nothing new adds no empty path entry.
  if (lines.empty()) return;
  // Remembers whether this call opened the stream. A log that was already open stays open for its
  // owner.
  const bool opened = automation_log == nullptr;
  if (opened) macro_open_log();
  if (automation_log == nullptr) return;
  if (opened) macro_write_log_line(nc_path.c_str());
  for (const std::string& line : lines) {
    std::fputc('\n', automation_log);
    macro_write_log_line(line.c_str());
    // Remembered at once, so a repeated call does not write the line again.
    logged_code_notes.push_back(line);
  }
  if (opened) {
    std::fputc('\n', automation_log);
    macro_close_log();
  }
}

void macro_log_refusal(const char* nc_path, int32_t code) {
  const bool opened = automation_log == nullptr;
  if (opened) macro_open_log();
  // The path line comes first because the alarm text and the notes follow it. When the log could
  // not be opened, this call and the notes do nothing, but report_show_alarm still runs.
  macro_write_log_line(nc_path);
  report_show_alarm(1, nc_path, code);
  macro_log_interpreter_notes(nc_path != nullptr ? nc_path : "", 1);
  // The tool warnings of the check that refused it, as the summary lists them.
  if (automation_log != nullptr)
    for (const std::string& warning : sim_tool_warning_lines()) {
      std::fputc('\n', automation_log);
      macro_write_log_line((std::string(nc_path != nullptr ? nc_path : "") + " - " + warning).c_str());
    }
  if (automation_log != nullptr) std::fputc('\n', automation_log);
  if (opened) macro_close_log();
}

void macro_close_log() {
  if (automation_log == nullptr) return;
  // The error state has to be read before fclose, after which the stream may no longer be touched.
  // fclose flushes what is left and can fail by itself, hence the second check.
  note_log_error();
  if (std::fclose(automation_log) != 0) log_write_failed.store(1, std::memory_order_relaxed);
  automation_log = nullptr;
}

int32_t macro_log_write_failed() { return log_write_failed.load(std::memory_order_relaxed); }

void macro_reset_log_failure() {
  log_write_failed.store(0, std::memory_order_relaxed);
  log_opened.store(0, std::memory_order_relaxed);
}

std::FILE* report_open_output_file(int32_t append, const std::string& path, const std::string& folder,
                                   int32_t show_message) {
  // Without append the old content is lost as soon as the open succeeds. The caller closes the
  // stream.
  std::FILE* f = open_with_folder(path, folder, append ? "a" : "w");
  if (f == nullptr && show_message)
    plat_show_message(PLAT_MESSAGE_ERROR, path.c_str(), path.c_str(), "Write protect", "書き込み保護されています");
  return f;
}
