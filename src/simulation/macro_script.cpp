// The macro-script interpreter (see macro_script.h).
#include "simulation/macro_script.h"
#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "simulation/alarm_messages.h"
#include "simulation/automation.h"
#include "simulation/automation_log.h"
#include "simulation/command_line.h"
#include "run/command_line_flags.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "platform/platform.h"
#include "simulation/worker_state.h"
#include "definitions/settings.h"
#include "nc/program_file.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"

// Handed to spawned programs, so they inherit this process's environment.
extern char** environ;

// Filled before a line is executed, because refusals and the status cell quote it.
// macro_execute_line gets this same buffer as its argument, so a command must not overwrite it
// while parsing.
char macro_line[MACRO_LINE_BYTES + 1] = {};
int32_t macro_running = 0;
int32_t macro_state = 0;
int32_t macro_completed = 0;
// Raised around the send of a file command and lowered right after it, so that a later command
// does not find it set.
int32_t path_preset = 0;
std::string image_file_path;
std::string macro_error;

namespace {

CommandLineFlags& F = command_line_flags;

// The key must be in capitals, since only the line's letters are raised. It compares a prefix and
// asks for no word end, so a key that begins another key must be tested after the longer one.
bool starts_ci(const char* line, const char* key) {
  const size_t n = std::strlen(key);
  for (size_t i = 0; i < n; ++i) {
    if (line[i] == '\0') return false;
    if (std::toupper(static_cast<unsigned char>(line[i])) != key[i]) return false;
  }
  return true;
}

// The size test comes first because s.size() - n is unsigned and would wrap for a string shorter
// than the tail. The tail must be in capitals.
bool ends_ci(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

// Keeps the message for the caller and logs it with the offending line. It returns -1 so that a
// command can end with its result. A log that was already open stays open; one opened here is
// closed again.
int32_t refuse(const std::string& text) {
  macro_error = text;
  const bool opened = automation_log == nullptr;
  macro_open_log();
  macro_write_log_line((std::string(macro_line) + " - " + text + "\n").c_str());
  if (opened) macro_close_log();
  return -1;
}

// The macro cell of the status bar (its last part) names the state and, while the script runs or
// when it broke off, the line: the UI thread shows it at once.
void status(int32_t kind) {
  // Published even when nothing is displayed: title progress mode or a host without show_status
  // skips only the immediate display.
  sim_status_publish_macro(kind, macro_line);
  if (F.title_progress_mode || automation_host.show_status == nullptr) return;
  automation_host.show_status(sim_status_macro_text().c_str());
}

// A pitch number from column col: finite and above 0.
int32_t pitch_at(const char* line, size_t col, double& out, const char** stop_out = nullptr) {
  // Column col already lies behind the separator: in "SET_PITCH 0.5" column 10 is the 0. A line
  // that ends before it has no value to read.
  if (std::strlen(line) <= col) return refuse("The pitch value is missing.");
  const char* start = line + col;
  char* stop = nullptr;
  // strtod reports a range error through errno but does not clear it on success, so an old value
  // must be removed first.
  errno = 0;
  const double v = std::strtod(start, &stop);
  if (stop == start) return refuse("The pitch value is missing.");
  if (errno == ERANGE || !std::isfinite(v) || !(v > 0.0)) return refuse("A pitch must be a finite value above 0.");
  if (stop - start >= 80 || v >= 1e9) return refuse("A pitch must be a number of at most nine whole digits.");
  if (stop_out != nullptr) *stop_out = stop;
  out = v;
  return 1;
}

// Sets the initial pitch together with the current one and ends the automatic choice. A value
// below the minimum is refused before anything is written, so the former pitch stays in force.
int32_t set_work_pitch(double v) {
  if (v < minimum_work_pitch) return refuse("The work pitch lies below the minimum pitch.");
  work_pitch = initial_work_pitch = v;
  work_pitch_auto = 0;
  return 1;
}

// The window shows what a script line set (the check letters of its title, the work pitch of its
// panel) once the line has set it, as the menus' dialogs do.
int32_t show_values() {
  macro_send_command(CMD_SHOW_SCRIPT_VALUES, 0);
  return 1;
}

// Sends one cut command and blocks until the run is over. Title progress mode ignores the mode and
// id asked for and does a silent result cut as mode 6. A run that ends badly still returns 1: the
// outcome travels in macro_state, which makes the script loop insist on CONTINUE.
int32_t run_cut(int32_t mode, int32_t id) {
  if (F.title_progress_mode) {
    // These switches cover this send alone and are cleared before the wait, so later commands do
    // not inherit them.
    automation_run_mode = 6;
    F.keep_interference_file_closed = 1;
    keep_result_files_closed = 1;
    silent_mode = 1;
    macro_send_command(CMD_CUT_RESULT, 0);
    automation_run_mode = 0;
    F.keep_interference_file_closed = 0;
    keep_result_files_closed = 0;
    silent_mode = 0;
  } else {
    automation_run_mode = mode;
    macro_send_command(id, 0);
  }
  macro_wait_for_run();
  // A run that ended with an alarm, an NC error, an overtravel or an abort puts the script into
  // the error state.
  if (run_end_reason == RUN_END_ABORTED) macro_state = 1;
  else if (run_end_reason != RUN_END_FINISHED && run_end_reason != RUN_END_NONE) macro_state = 2;
  if (automation_log != nullptr) {
    std::fputc('\n', automation_log);
    macro_close_log();
  }
  return 1;
}

// A file argument into dest; refuses over-long paths.
int32_t file_argument(const char* line, int32_t col, std::string& dest) {
  // Parsed into a local first, so dest keeps its value when the argument is malformed or too long.
  // The length is measured after the path variables are expanded.
  std::string arg;
  if (macro_next_file_argument(line, col, arg) < 0) return -1;
  if (arg.size() > CMDLINE_PATH_MAX) return refuse("The path is longer than 255 characters.");
  dest = arg;
  return 1;
}

}  // namespace

// Builds the copy in a local string and assigns it only on success. Inserted folder text is not
// scanned again. With nc_folder_setting "/nc", "$(NCDIR)/a.nc" becomes "/nc/a.nc".
int32_t macro_expand_path_variables(const char* source, std::string& out) {
  std::string result;
  for (const char* p = source; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '(') {
      const char* close = std::strchr(p + 2, ')');
      if (close == nullptr) {
        macro_error = "\"$(\" without \")\" in the path.";
        return -1;
      }
      const std::string name(p + 2, close);
      if (name.size() > static_cast<size_t>(MACRO_VARIABLE_NAME_MAX)) {
        macro_error = "The path variable name \"" + name.substr(0, 20) + "\" is longer than 15 characters.";
        return -1;
      }
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Names are compared by their beginning and without regard to case; an unknown name is
      // dropped and adds nothing to the result.
      if (lower.rfind("ncdir", 0) == 0) result += nc_folder_setting;
      else if (lower.rfind("workdir", 0) == 0) result += work_folder;
      p = close;
      continue;
    }
    result += *p;
  }
  out = result;
  return 1;
}

// A quoted argument ends at its closing quote; an unquoted one takes the rest of the line, inner
// blanks included. The returned position counts in the original line, not in the expanded text:
// for LOAD_WORK "a b" with col 9 it is 15.
int32_t macro_next_file_argument(const char* line, int32_t col, std::string& out) {
  const size_t len = std::strlen(line);
  // Callers pass the keyword's length as col, so demanding a blank there rejects run-on words such
  // as LOAD_WORKS, which starts_ci alone lets pass.
  if (col < 0 || static_cast<size_t>(col) >= len || (line[col] != ' ' && line[col] != '\t')) {
    macro_error = "The command needs a blank and an argument.";
    return -1;
  }
  size_t i = static_cast<size_t>(col);
  while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string raw;
  size_t end = len;
  if (i < len && line[i] == '"') {
    const char* close = std::strchr(line + i + 1, '"');
    if (close == nullptr) {
      macro_error = "The quoted argument is not closed.";
      return -1;
    }
    raw.assign(line + i + 1, close);
    end = static_cast<size_t>(close - line) + 1;
  } else {
    raw.assign(line + i, line + len);
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
  }
  if (raw.empty()) {
    macro_error = "The argument is missing.";
    return -1;
  }
  if (macro_expand_path_variables(raw.c_str(), out) < 0) return -1;
  return static_cast<int32_t>(end);
}

// Reads four adjacent capital letters for the rapid, holder, length and bottom checks. An unknown
// or missing letter sets its check to 0: "YOS" gives 1, 1, 3 and 0. A blank after the first letter
// takes up a position and yields 0.
void macro_set_check_modes(const char* letters) {
  const char* p = letters;
  while (*p == ' ' || *p == '\t') ++p;
  // Stays on the terminator once it is reached, so a short text is not read past its end.
  auto next = [&p]() -> char { return *p != '\0' ? *p++ : '\0'; };
  const char r = next(), h = next(), l = next(), b = next();
  rapid_check_mode = r == 'Y' ? 1 : r == 'S' ? 2 : 0;
  holder_check_mode = h == 'O' ? 1 : h == 'C' ? 2 : h == 'Y' ? 3 : h == 'S' ? 4 : 0;
  length_check_mode = l == 'O' ? 1 : l == 'Y' ? 2 : l == 'S' ? 3 : 0;
  bottom_check_mode = b == 'O' ? 1 : b == 'Y' ? 2 : b == 'S' ? 3 : 0;
}

int32_t macro_exec_program(const std::string& program, const std::string& argument) {
  std::vector<std::string> words{program};
  if (!argument.empty()) words.push_back(argument);
  // argv points into the strings of words, so words must be complete before the pointers are taken
  // and must outlive the spawn.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A signal may interrupt the wait; it is resumed so that the child is reaped and its status
  // known.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program killed by a signal has no exit status and also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tries the keywords in turn; the first match handles the line. Most file commands parse the
// argument, store it in command_line_flags, raise a request flag, send the menu command and clear
// the flag again. Their argument column equals the keyword's length, so renaming a keyword means
// changing its number too.
int32_t macro_execute_line(const char* line) {
  macro_error.clear();
  if (line[0] == '#') return 1;
  std::string arg;
  if (starts_ci(line, "LOAD_WORK")) {
    if (file_argument(line, 9, arg) < 0) return -1;
    F.work_file_path = arg;
    F.load_work_requested = 1;
    macro_send_command(CMD_LOAD_WORK, 0);
    F.load_work_requested = 0;
    return 1;
  }
  if (starts_ci(line, "SAVE_WORK")) {
    // file_argument does not serve here: the position behind a quoted name is needed to find the
    // format suffix, and the length can be checked only after .DME may have been added.
    const int32_t end = macro_next_file_argument(line, 9, arg);
    if (end < 0) return -1;
    std::string suffix = line + end;  // behind a quoted name
    std::string name = arg;
    int32_t format = 1;
    // An unquoted argument includes the suffix, so it is cut off the name here: part.stl,b gives
    // part.stl and ",b". Suffixes match in lower case only.
    for (const char* s : {",b2", ",b"}) {
      if (name.size() > std::strlen(s) && name.compare(name.size() - std::strlen(s), std::strlen(s), s) == 0) {
        name.resize(name.size() - std::strlen(s));
        suffix = s;
        break;
      }
    }
    // An STL name gets format 2, or 3 with ",b" and 4 with ",b2". Everything else stays at format
    // 1, and a name without one of the four extensions gains .DME, so "cut" is saved as "cut.DME".
    if (ends_ci(name, ".STL")) format = suffix == ",b" ? 3 : suffix == ",b2" ? 4 : 2;
    else if (!ends_ci(name, ".DME") && !ends_ci(name, ".DMF") && !ends_ci(name, ".DMEZ") && !ends_ci(name, ".DMFZ"))
      name += ".DME";
    if (name.size() > CMDLINE_PATH_MAX) return refuse("The path is longer than 255 characters.");
    F.process_save_path = name;
    F.save_work_format = format;
    macro_send_command(CMD_SAVE_WORK, format);
    F.save_work_format = 0;
    return 1;
  }
  if (starts_ci(line, "SELECT_NCDATA")) {
    if (file_argument(line, 13, arg) < 0) return -1;
    F.nc_file_path = arg;
    F.nc_file_given = 1;
    macro_send_command(CMD_SELECT_NC, 0);
    F.nc_file_given = 0;
    return 1;
  }
  if (starts_ci(line, "SELECT_BASIC_MODEL")) {
    if (file_argument(line, 18, arg) < 0) return -1;
    if (work_defined <= 0) return 1;  // the basic model is fitted to a work
    F.basic_model_path = arg;
    const size_t slash = arg.find_last_of("/\\");
    // The title is the name behind the last slash of either kind, cut to CMDLINE_TITLE_MAX:
    // "/m/base.stl" gives "base.stl".
    F.basic_model_title = (slash == std::string::npos ? arg : arg.substr(slash + 1)).substr(0, CMDLINE_TITLE_MAX);
    // The window names it in its status bar and offers the difference painting at once.
    macro_send_command(CMD_NAME_BASIC_MODEL, 0);
    return 1;
  }
  struct FileCommand {
    const char* key;
    int32_t id;
  };
  // All three keywords are eight characters long, which is why one argument column serves them.
  for (const FileCommand& c : {FileCommand{"LOAD_TTL", CMD_LOAD_TOOL_TABLE}, FileCommand{"LOAD_CTL", CMD_LOAD_CONTROLLER},
                               FileCommand{"LOAD_MTL", CMD_LOAD_MACHINE}}) {
    if (!starts_ci(line, c.key)) continue;
    if (file_argument(line, 8, arg) < 0) return -1;
    std::string& dest = c.id == CMD_LOAD_TOOL_TABLE   ? F.tool_table_name
                        : c.id == CMD_LOAD_CONTROLLER ? F.controller_file_name
                                                      : F.machine_file_name;
    dest = arg;
    path_preset = 1;
    macro_send_command(c.id, 0);
    path_preset = 0;
    return 1;
  }
  // Must stand before VERIFY, which would otherwise match this line too.
  if (starts_ci(line, "VERIFY SILENT")) {
    F.verify_report_mode = F.title_progress_mode ? 6 : 5;
    macro_send_command(CMD_VERIFY_REPORT, 1);
    F.verify_report_mode = 0;
    return 1;
  }
  if (starts_ci(line, "VERIFY")) {
    F.verify_report_mode = F.title_progress_mode ? 6 : 1;
    macro_send_command(CMD_VERIFY_REPORT, F.title_progress_mode ? 1 : 0);
    F.verify_report_mode = 0;
    return 1;
  }
  if (starts_ci(line, "SET_INTERFERENCE_CHECK")) {
    macro_set_check_modes(line + 22);
    return show_values();
  }
  if (starts_ci(line, "SET_MACHINE_CHECK")) return 1;
  if (starts_ci(line, "SET_WORK_PITCH")) {
    double v = 0.0;
    if (pitch_at(line, 15, v) < 0) return -1;
    if (set_work_pitch(v) < 0) return -1;
    return show_values();
  }
  if (starts_ci(line, "SET_MOVE_PITCH")) {
    double v = 0.0;
    if (pitch_at(line, 15, v) < 0) return -1;
    move_pitch_length = v;
    move_pitch_auto = 0;
    return 1;
  }
  if (starts_ci(line, "SET_PITCH")) {
    // Both numbers are parsed before either is stored, so a malformed second value leaves the
    // pitches unchanged. "SET_PITCH 0.5,2" asks for work pitch 0.5 and move pitch 2; without a
    // second number the move pitch becomes automatic.
    double w = 0.0, m = 0.0;
    const char* stop = nullptr;
    if (pitch_at(line, 10, w, &stop) < 0) return -1;
    const bool has_move = *stop == ',' && stop[1] != '\0';
    if (has_move && pitch_at(stop + 1, 0, m) < 0) return -1;
    if (set_work_pitch(w) < 0) return -1;
    if (has_move) {
      move_pitch_length = m;
      move_pitch_auto = 0;
    } else {
      move_pitch_auto = 1;
    }
    return show_values();
  }
  if (starts_ci(line, "CUT(REAL)")) return run_cut(2, CMD_REAL_CUT);
  if (starts_ci(line, "CUT(SKIP)")) return run_cut(3, CMD_SKIP_CUT);
  if (starts_ci(line, "CUT(RESULT)")) {
    // CUT(RESULT) fills columns 0 to 10, so SILENT is expected at column 12, behind one separator.
    const bool silent = std::strlen(line) >= 17 && starts_ci(line + 12, "SILENT");
    return run_cut(silent ? 5 : 4, CMD_CUT_RESULT);
  }
  if (starts_ci(line, "DIFF")) {
    if (F.basic_model_path.empty()) return 1;
    // The argument starts at the first sign in the line; without a sign nothing is parsed and the
    // request goes out as it is.
    const char* sign = std::strpbrk(line, "+-");
    if (sign != nullptr && macro_parse_difference_argument(sign) < 0) {
      macro_error = command_line_error;
      return -1;
    }
    F.work_difference_requested = 1;
    macro_send_command(CMD_DIFFERENCE, 0);
    F.work_difference_requested = 0;
    return 1;
  }
  if (starts_ci(line, "KEY")) {
    // Five characters guarantee line[4]; line[5] is then at worst the terminator, so the digit
    // test below stays within the text.
    if (std::strlen(line) < 5) return refuse("KEY needs a key at column 4.");
    const char k = line[4];
    // F with a digit is sent as a function key, marked by the 1 in the first argument: '1' is 49,
    // so F1 gives 112 and F9 gives 120. M and Z in either case send nothing.
    if (k == 'F' && line[5] >= '1' && line[5] <= '9') {
      if (automation_host.send_key) automation_host.send_key(1, line[5] + 63);
    } else if (k != 'M' && k != 'Z' && k != 'm' && k != 'z') {
      if (automation_host.send_key) automation_host.send_key(0, static_cast<unsigned char>(k));
    }
    return 1;
  }
  if (starts_ci(line, "UNDO")) {
    if (automation_host.send_key) automation_host.send_key(0, 'C');
    return 1;
  }
  const char* window_states[] = {"MINIMIZE_WINDOW", "MAXIMIZE_WINDOW", "RESTORE_WINDOW"};
  // The state number is the table position plus one, so the order of the names matters.
  for (int32_t state = 1; state <= 3; ++state) {
    if (!starts_ci(line, window_states[state - 1])) continue;
    if (automation_host.set_window_state) automation_host.set_window_state(state);
    return 1;
  }
  if (starts_ci(line, "SLEEP")) {
    errno = 0;
    // strtol skips blanks and gives 0 when no number follows, which means no pause. The sleep
    // blocks this thread for up to an hour, and a closed window is noticed only when the next line
    // is read.
    const long ms = std::strtol(line + 5, nullptr, 10);
    if (errno == ERANGE || ms > 3600000) return refuse("SLEEP takes at most 3600000 milliseconds.");
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 1;
  }
  if (starts_ci(line, "SAVE_IMAGE")) {
    if (file_argument(line, 10, arg) < 0) return -1;
    image_file_path = arg;
    path_preset = 1;
    macro_send_command(CMD_SAVE_IMAGE, 0);
    path_preset = 0;
    return 1;
  }
  if (starts_ci(line, "EXEC")) {
    std::string program, argument;
    const int32_t end = macro_next_file_argument(line, 4, program);
    if (end < 0) return -1;
    // An unquoted program runs to the end of the line: split it at its first blank.
    if (line[4] != '\0' && std::strchr(line + 4, '"') == nullptr) {
      // Everything behind the first blank becomes one single argument: "EXEC cp a b" runs cp with
      // "a b". A program path that contains blanks therefore has to be quoted.
      const size_t blank = program.find(' ');
      if (blank != std::string::npos) {
        argument = program.substr(blank + 1);
        program.resize(blank);
      }
    } else if (line[end] != '\0') {
      std::string second;
      if (macro_next_file_argument(line, end, second) > 0) argument = second;
    }
    macro_exec_program(program, argument);  // a program that does not start is passed over
    return 1;
  }
  if (starts_ci(line, "EXIT")) {
    // Published before the close is posted; the 0 then makes macro_run_script return without
    // publishing another state.
    status(MACRO_STATUS_COMPLETE);
    if (automation_host.post_close) automation_host.post_close();
    return 0;
  }
  return 1;  // no keyword: ignored
}

int32_t macro_read_script_line(std::FILE* f, char* buffer) {
  int c = std::getc(f);
  // The end counts only before the first character: an empty line gives 1 with empty text, and a
  // last line without a line feed is still delivered.
  if (c == EOF) return 0;
  size_t n = 0;
  bool too_long = false;
  // The line up to its line feed; past the buffer only blanks and a carriage return may follow.
  for (; c != EOF && c != '\n'; c = std::getc(f)) {
    if (n < size_t(MACRO_LINE_BYTES)) buffer[n++] = char(c);
    else if (c != ' ' && c != '\t' && c != '\r') too_long = true;
  }
  buffer[n] = '\0';
  n = std::strlen(buffer);  // a NUL byte ends the line's text
  while (n > 0 && (buffer[n - 1] == ' ' || buffer[n - 1] == '\t' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
  return too_long ? -1 : 1;
}

// Performs a pending work load, then reads and executes the script line by line. A refused command
// does not stop it, but a run that leaves macro_state above 0 does, unless the very next line is
// CONTINUE.
void macro_run_script() {
  // A script records its runs and refusals in the automation log: a log that cannot be opened ends
  // it before anything runs, as it ends a batch run.
  if (macro_log_can_be_opened() == 0) {
    macro_note_failure("The automation log " + macro_log_path() + " could not be opened.");
    if (automation_host.post_close) automation_host.post_close();
    return;
  }
  if (F.load_work_requested) {
    macro_send_command(CMD_LOAD_WORK, 0);
    // Without the work it was started for, the script ends before its first line.
    if (!F.work_file_path.empty() && work_file_found == 0) {
      if (automation_host.post_close) automation_host.post_close();
      return;
    }
    F.load_work_requested = 0;
  }
  std::FILE* f = app_open_file(F.macro_file_path, "r");
  if (f == nullptr) {
    macro_note_failure("The macro script " + F.macro_file_path + " cannot be opened.");
  } else {
    macro_running = 1;
    macro_state = 0;
    char buffer[MACRO_LINE_BYTES + 1];
    bool exited = false, refused = false;
    int32_t line_number = 0;
    for (int32_t read; (read = macro_read_script_line(f, buffer)) != 0;) {
      // Empty lines and comments count too, so the number in the message matches the script's
      // text.
      ++line_number;
      // The window has closed: the script breaks off here, as after an aborted run.
      if (automation_host.ended != nullptr && automation_host.ended() != 0) {
        std::snprintf(macro_line, sizeof macro_line, "%s", buffer);
        macro_state = 1;
        break;
      }
      if (read < 0) {
        // Its rest is no line of its own, and the line cut short is no command: the script ends here.
        macro_error = "Line " + std::to_string(line_number) + " of the macro script " + F.macro_file_path +
                      " is longer than " + std::to_string(MACRO_LINE_BYTES) + " characters; the script ends there.";
        macro_note_failure(macro_error);
        std::snprintf(macro_line, sizeof macro_line, "%s", buffer);
        status(MACRO_STATUS_BREAK);
        refused = true;
        break;
      }
      if (macro_state > 0) {
        // Whatever the next line holds is tested: even an empty line or a comment ahead of
        // CONTINUE breaks the script off.
        if (!starts_ci(buffer, "CONTINUE")) {
          std::snprintf(macro_line, sizeof macro_line, "%s", buffer);
          status(MACRO_STATUS_BREAK);
          break;
        }
        macro_state = 0;
        continue;
      }
      std::snprintf(macro_line, sizeof macro_line, "%s", buffer);
      status(MACRO_STATUS_RUNNING);
      // Only 0 leaves the loop; a negative result means a refused line, and the script goes on
      // with the next one.
      if (macro_execute_line(macro_line) == 0) {
        exited = true;
        break;
      }
    }
    // Every break of the loop leads here, so the file is closed and macro_running lowered before
    // the returns below.
    std::fclose(f);
    macro_running = 0;
    if (exited) return;
    if (refused) {
      // Ended as a failed load ends it: the unattended run closes with its failure.
      if (automation_host.post_close) automation_host.post_close();
      return;
    }
  }
  // A failed run on the last line leaves macro_state above 0 with no CONTINUE to clear it, so the
  // script ends as broken off.
  if (macro_state == 0) macro_completed = 1;
  status(macro_state == 0 ? MACRO_STATUS_COMPLETE : MACRO_STATUS_BREAK);
}

// Puts the script variables back to their values at program start; the requests in
// command_line_flags are left alone.
void sim_reset_macro_script() {
  macro_line[0] = '\0';
  macro_running = macro_state = macro_completed = path_preset = 0;
  image_file_path.clear();
  macro_error.clear();
}
