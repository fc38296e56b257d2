// The verification report and its program check (see verify_report.h).
#include "simulation/verify_report.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/platform.h"
#include "simulation/automation_log.h"
#include "simulation/worker_state.h"
#include "run/plugin_exports.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/codes_not_read.h"
#include "nc/data_check.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/process_table.h"
#include "nc/program_file.h"
#include "platform/shell_files.h"
#include "platform/shell_values.h"
#include "platform/text_format.h"
#include "run/axis_position.h"
#include "run/core_hooks.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_model.h"

// Filled by report_take_data_check and read by the writers below. It keeps the last check's
// figures until the next check replaces them.
VerifyCheckValues verify_check;

namespace {

// A reference and not a copy, so assigning a fresh VerifyCheckValues to C resets the shared record
// itself.
VerifyCheckValues& C = verify_check;

// Adding a half and cutting rounds halves up for values from zero on: 2.5 gives 3 and 2.4 gives 2.
// The cast needs a value that passed in_figure_range.
int64_t rounded(double v) { return static_cast<int64_t>(v + 0.5); }

// A figure that a 64-bit integer holds with room to spare (lengths in mm, times in seconds). One
// beyond it (a run whose scale sent a move out of every range) is not converted: the field says
// "out of range" instead of a number from an undefined conversion.
bool in_figure_range(double v) { return std::fabs(v) < 1e15; }
const char* out_of_range_text() { return ui_english != 0 ? "out of range" : "範囲外"; }

// Lists the set flags from the first to the last index, both included, so the array must hold at
// least to + 1 entries. Flags 1, 12 and 100 give "01,12,100"; no flag at all gives "None".
std::string used_list(const uint8_t* flags, int32_t from, int32_t to) {
  std::string out;
  char buf[16];
  for (int32_t i = from; i <= to; ++i) {
    if (!flags[i]) continue;
    std::snprintf(buf, sizeof buf, "%02d", i);
    if (!out.empty()) out += ',';
    out += buf;
  }
  return out.empty() ? "None" : out;
}

std::string hms(double seconds, bool lead_blank) {
  if (!in_figure_range(seconds)) return std::string(lead_blank ? " " : "") + out_of_range_text();
  // Rounded once, before it is split, so that a carry reaches the minutes and hours: 59.6 seconds
  // give 00:01:00 and not 00:00:60.
  const int64_t t = rounded(seconds);
  char buf[48];
  std::snprintf(buf, sizeof buf, t / 3600 > 99 ? "%s%" PRId64 ":%02" PRId64 ":%02" PRId64 : "%s%02" PRId64 ":%02" PRId64 ":%02" PRId64,
                lead_blank ? " " : "", t / 3600, (t / 60) % 60, t % 60);
  return buf;
}

std::string offset_text(int32_t entry) {
  // An entry outside the table gives an empty text, so keyword_value can pass -1 for a number it
  // does not accept.
  if (entry < 0 || entry >= CTL_WORK_OFFSET_COUNT) return "";
  const AxisPosition& o = work_offsets[entry];
  return plat_format("(%9.3f,%9.3f,%9.3f,%9.3f,%9.3f)", o[0], o[1], o[2], o[3], o[4]);
}

std::string num7(double v) {
  char buf[32];
  // The range test is false for NaN too, so neither NaN nor infinity reaches the cast. Seven is
  // the least width: 1234.5 becomes "   1235", and a longer number widens the field instead of
  // being cut.
  if (!in_figure_range(v))
    std::snprintf(buf, sizeof buf, "%7s", out_of_range_text());
  else
    std::snprintf(buf, sizeof buf, "%7" PRId64, rounded(v));
  return buf;
}

// As num7, the whole part.
std::string whole7(double v) {
  // Cuts toward zero where num7 rounds, so 1234.9 gives 1234.
  char buf[32];
  if (!in_figure_range(v))
    std::snprintf(buf, sizeof buf, "%7s", out_of_range_text());
  else
    std::snprintf(buf, sizeof buf, "%7" PRId64, static_cast<int64_t>(v));
  return buf;
}

// The sum of two figures rounded each, as the report adds them; +infinity when either is out of range.
double rounded_sum(double a, double b) {
  // Rounding before adding keeps the total equal to the sum of the two printed figures: 10.5 and
  // 20.5 print as 11 and 21 and give 32, not 31. The infinity fails the range test later, so num7
  // and hms then write the out-of-range text.
  if (!in_figure_range(a) || !in_figure_range(b)) return HUGE_VAL;
  return static_cast<double>(rounded(a) + rounded(b));
}

std::string f93(double v) { return plat_format("%9.3f", v); }

bool starts_ci(const char* s, const char* key) {
  // Only the text is raised to upper case, so keys must be given in capitals. A text shorter than
  // the key stops at its terminating zero, which matches no key character, so nothing behind it is
  // read.
  for (; *key != '\0'; ++s, ++key)
    if (std::toupper(static_cast<unsigned char>(*s)) != *key) return false;
  return true;
}

// The value of the keyword at p ('$'); consumed characters into used.
std::string keyword_value(const char* p, size_t& used, int32_t previous_commas, double removed_volume) {
  // Pairs a time keyword with its finished text for the table of times further down.
  struct Text {
    const char* key;
    std::string value;
  };
  // Entry 0 of the offset table, the external offset, which the E forms subtract.
  const double exofs[3] = {work_offsets[0][0], work_offsets[0][1], work_offsets[0][2]};
  // Extremes first: the longer forms before their prefixes.
  for (int32_t axis = 0; axis < 3; ++axis) {
    const char letter = static_cast<char>('X' + axis);
    for (int32_t is_max = 1; is_max >= 0; --is_max) {
      const char* word = is_max ? "MAX" : "MIN";
      const double* m2 = is_max ? C.max_machine2 : C.min_machine2;
      const double* w2 = is_max ? C.max_work2 : C.min_work2;
      const double* m = is_max ? C.max_machine : C.min_machine;
      const double* w = is_max ? C.max_work : C.min_work;
      // The suffix picks the set: 2 the cutting moves only, W program coordinates, E the value
      // with the work offset less the external offset. With a maximum X of 150 and an external
      // offset of 20, $MAXXE gives 130.000.
      const struct {
        const char* suffix;
        double v;
      } forms[] = {{"2W", w2[axis]}, {"2E", m2[axis] - exofs[axis]}, {"2", m2[axis]},
                   {"W", w[axis]},   {"E", m[axis] - exofs[axis]},   {"", m[axis]}};
      for (const auto& f : forms) {
        const std::string key = std::string("$") + word + letter + f.suffix;
        if (starts_ci(p, key.c_str())) {
          // The caller continues behind the consumed characters, so each keyword must report its
          // own full length here, suffix included.
          used = key.size();
          return f93(f.v);
        }
      }
    }
  }
  const std::string d = used_list(C.d_used, 1, 999), h = used_list(C.h_used, 1, 999);
  // A copy, enlarged to at least one entry so that the last index is never negative. With a single
  // entry the range runs from 1 to 0, which is empty and gives "None".
  std::vector<uint8_t> tools = C.tools_used;
  tools.resize(std::max<size_t>(tools.size(), 1), 0);
  const std::string t = max_magazine < 1 ? "None" : used_list(tools.data(), 1, static_cast<int32_t>(tools.size()) - 1);
  // The comma operator sets the consumed length and then returns the text. A new keyword needs its
  // own length here and must stand before any shorter key that it begins with.
  if (starts_ci(p, "$DCODE")) return used = 6, d;
  if (starts_ci(p, "$HCODE")) return used = 6, h;
  if (starts_ci(p, "$TCODE")) return used = 6, t;
  // Tested before $GCODE, which would match the same text. The flags 54 to 59 are copied into an
  // otherwise empty list, so only the work offset codes are named.
  if (starts_ci(p, "$GCODEW") && controller_dialect == 0) {
    uint8_t only[200] = {};
    for (int i = 54; i <= 59; ++i) only[i] = C.g_used[i];
    const std::string v = used_list(only, 54, 59);
    // Cleared once listed, so a $GCODE further down the template does not name them again. A
    // $GCODE placed above this keyword still does.
    for (int i = 54; i <= 59; ++i) C.g_used[i] = 0;
    used = 7;
    return v;
  }
  if (starts_ci(p, "$GCODE")) return used = 6, used_list(C.g_used, 0, 199);
  if (starts_ci(p, "$MCODE")) return used = 6, used_list(C.m_used, 0, 199);
  if (starts_ci(p, "$NC")) return used = 3, std::string(nc_file_path);
  if (starts_ci(p, "$TTL")) return used = 4, tool_table_path;
  if (starts_ci(p, "$CTL")) return used = 4, controller_file_path;
  if (starts_ci(p, "$MTL")) return used = 4, machine_file_path;
  if (starts_ci(p, "$LENR")) return used = 5, num7(C.rapid_rate_length);
  if (starts_ci(p, "$LENF")) return used = 5, num7(C.slow_feed_length);
  if (starts_ci(p, "$LEN1")) return used = 5, num7(C.rapid_path_length);
  if (starts_ci(p, "$LEN2")) return used = 5, num7(C.feed_path_length);
  // Stands after the four longer forms, as it is a prefix of them all.
  if (starts_ci(p, "$LEN")) return used = 4, num7(rounded_sum(C.rapid_path_length, C.feed_path_length));
  if (starts_ci(p, "$EP_INFO")) {
    // The whole keyword becomes one row for each process, and each row ends in its own line break,
    // which write_template_text takes into account.
    used = 8;
    std::string out;
    char buf[64];
    for (size_t i = 0; i < C.process_tools.size(); ++i) {
      const int32_t tool = C.process_tools[i];
      // The template line before this one chooses the layout. Two commas in it give
      // comma-separated rows such as "1,T05,00:01:30"; any other count gives table rows such as "
      // 1 | T05  | 00:01:30".
      if (previous_commas == 2) {
        std::snprintf(buf, sizeof buf, tool > 99 ? "%d,T%3d," : "%d,T%02d,", static_cast<int>(i + 1), tool);
        out += buf + hms(C.process_times[i], false) + "\n";
      } else {
        std::snprintf(buf, sizeof buf, tool > 99 ? "%3d | T%3d |" : "%3d | T%02d  |", static_cast<int>(i + 1), tool);
        out += buf + hms(C.process_times[i], true) + "\n";
      }
    }
    return out;
  }
  const double total_time = rounded_sum(C.feed_time, C.rapid_time);
  // The TIME forms give whole seconds and the TIM forms clock text. The table is searched from the
  // top, so "$TIMER" must stay above "$TIME", and all of them above "$TIM".
  const Text times[] = {{"$TIMER", num7(C.rapid_rate_time)}, {"$TIMEF", num7(C.slow_feed_time)},
                        {"$TIME1", num7(C.rapid_time)},      {"$TIME2", num7(C.feed_time)},
                        {"$TIME", num7(total_time)},         {"$TIMR", hms(C.rapid_rate_time, true)},
                        {"$TIMF", hms(C.slow_feed_time, true)}, {"$TIM1", hms(C.rapid_time, true)},
                        {"$TIM2", hms(C.feed_time, true)},   {"$TIM", hms(total_time, true)}};
  for (const Text& x : times)
    if (starts_ci(p, x.key)) return used = std::strlen(x.key), x.value;
  char buf[64];
  // A program without feed moves (or without a spindle speed) has no such figure: the field says
  // "none" instead of the start values of the search (-9999999 and 9999999).
  const auto figure = [&buf](const char* format, const char* none_format, double value) {
    // Written as a negated comparison so that NaN takes this branch too, along with the start
    // values at both ends; the cast below then gets only numbers that fit.
    if (!(std::fabs(value) < 9999999.0))
      std::snprintf(buf, sizeof buf, none_format, ui_english != 0 ? "none" : "なし");
    else
      std::snprintf(buf, sizeof buf, format, static_cast<int64_t>(value));
    return std::string(buf);
  };
  if (starts_ci(p, "$MAXS")) return used = 5, figure("%8" PRId64, "%8s", C.feed_extremes[3]);
  // feed_extremes holds, in order, the highest feed, the highest cutting feed, the lowest feed and
  // the highest spindle speed, as report_take_data_check fills it. $MAXF2 must be tested before
  // its prefix $MAXF.
  if (starts_ci(p, "$MAXF2")) return used = 6, figure("%7" PRId64, "%7s", C.feed_extremes[1]);
  if (starts_ci(p, "$MAXF")) return used = 5, figure("%7" PRId64, "%7s", C.feed_extremes[0]);
  if (starts_ci(p, "$MINF")) return used = 5, figure("%7" PRId64, "%7s", C.feed_extremes[2]);
  if (starts_ci(p, "$RAPIDFEEDRATE")) {
    used = 14;
    // A threshold this large is shown as "NO" instead of as a number.
    if (rapid_feedrate_threshold >= 999999999.0) return "NO";
    return whole7(rapid_feedrate_threshold);
  }
  for (int k = 0; k < 3; ++k) {
    const std::string key = std::string("$RAPIDF") + static_cast<char>('X' + k);
    if (starts_ci(p, key.c_str())) return used = 8, whole7(rapid_feedrates[k]);
  }
  if (starts_ci(p, "$SIZE")) {
    struct stat st {};
    // A file that cannot be queried is reported with size 0.
    const uint64_t size = ::stat(nc_file_path, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::snprintf(buf, sizeof buf, "%9" PRIu64, size);
    return used = 5, buf;
  }
  if (starts_ci(p, "$LINES")) {
    std::snprintf(buf, sizeof buf, "%8d", C.line_count);
    return used = 6, buf;
  }
  if (starts_ci(p, "$EXOFS")) return used = 6, offset_text(0);
  if (starts_ci(p, "$G5")) {
    used = 4;
    // $G54 to $G59 give entries 1 to 6: for '4' the index is 4 - 3 = 1. At the end of the line
    // p[3] is the terminating zero, and the length of 4 then reaches past the text, which the
    // caller limits.
    const char n = p[3];
    if (n >= '4' && n <= '9') return offset_text(n - '0' - 3);
    return "";
  }
  if (starts_ci(p, "$WK")) {
    // The number behind $WK, all its digits consumed whatever their count (leading zeros too: a
    // run cut after nine digits read $WK0000000001 as $WK0, the external offset, and left a "1");
    // outside the table (0-200) nothing is written.
    int64_t n = 0;
    size_t k = 3;
    for (; std::isdigit(static_cast<unsigned char>(p[k])); ++k)
      if (n <= 200) n = n * 10 + (p[k] - '0');
    used = k;
    // $WK12 gives entry 12. Without a digit only "$WK" itself is consumed and nothing is written.
    return k > 3 ? offset_text(n <= 200 ? static_cast<int32_t>(n) : -1) : "";
  }
  if (starts_ci(p, "$VOLUME")) {
    return used = 7, plat_format("%.3f", removed_volume);
  }
  // An unknown keyword loses the dollar sign and the character behind it and the rest stays as
  // text, so "$Q12" leaves "12". At least one character is consumed, which keeps the caller's loop
  // moving.
  used = p[1] != '\0' && p[1] != '\n' ? 2 : 1;
  return "";
}

}  // namespace

int32_t report_run_program_check() {
  // Emptied first, so a check that fails leaves no figures of an earlier program. The result is 1
  // when the figures were taken, -1 when the file cannot be opened and -2 when the check ended
  // with an NC error.
  C = VerifyCheckValues{};
  // The file is opened only to learn whether it can be read, and only when no reader plugin is
  // selected.
  if (reader_plugin_index < 0) {
    std::FILE* f = std::fopen(nc_file_path, "rb");
    if (f == nullptr) return -1;
    std::fclose(f);
  }
  data_check_mode = NC_CHECK_DATA;
  nc_run_data_check();
  if (nc_error_code > 0) return -2;
  // Comes after the check has run without an error, since it copies the results that the check
  // left in shared variables.
  report_take_data_check();
  return 1;
}

int32_t report_run_program_check_from_start() {
  // The check works on the live position, offsets and tool. They are saved, set to the run's
  // start, and put back after the check whatever it returned; an early return in between would
  // leave the start state in place.
  const AxisPosition kept_position = program_position;
  // The work offset the last run started in, with the table as it was then: a run that ends in
  // another offset (G55 before M30) or wrote an entry (G10) leaves them otherwise, and the check
  // would read the program's first blocks in that offset.
  const bool from_run_start =
      run_start_offset_index >= 0 && run_start_offset_table.size() == size_t(CTL_WORK_OFFSET_COUNT);
  // Static storage keeps the whole table off the stack. It also means that two calls must not
  // overlap, as they would share this one copy.
  static AxisPosition kept_table[CTL_WORK_OFFSET_COUNT];
  const int32_t kept_index = work_offset_index;
  const AxisPosition kept_offset = active_work_offset;
  if (from_run_start) {
    std::copy(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT, kept_table);
    std::copy(run_start_offset_table.begin(), run_start_offset_table.end(), work_offsets);
    work_offset_index = run_start_offset_index;
    // Called once the table and the index are both in place, because the selection depends on
    // them.
    ctl_select_work_offset();
  }
  AxisPosition start{};
  for (int k = 0; k < 5; ++k) start[k] = control_point[k];
  // The position is set in work coordinates, so a control point given in machine coordinates is
  // converted first. This follows the offset switch above, so that the start point is expressed in
  // the offset the program begins in.
  if (control_point_in_machine_coordinates) {
    AxisPosition work{};
    kin_subtract_work_offset(start, work);
    start = work;
  }
  program_position = start;
  const int32_t kept_tool = current_tool_number;
  const auto use_tool = [](int32_t tool) {
    // Does nothing when the tool is already the current one. Because it compares with the tool
    // current at that moment, the call after the check also undoes a tool change made while the
    // program was read.
    if (current_tool_number == tool) return;
    tool_select_current(tool, work_pitch);
    current_tool_number = tool;
  };
  // A negative start tool number leaves the current tool for the check.
  if (start_tool_number >= 0) use_tool(start_tool_number);
  const int32_t checked = report_run_program_check();
  use_tool(kept_tool);
  if (from_run_start) {
    std::copy(kept_table, kept_table + CTL_WORK_OFFSET_COUNT, work_offsets);
    work_offset_index = kept_index;
    ctl_select_work_offset();
    // Written back from the copy after the selection, so the active offset returns to exactly what
    // it was before the call.
    active_work_offset = kept_offset;
  }
  program_position = kept_position;
  // Runs last, when position, offsets and tool are all back, so the hook sees the restored state.
  update_current_position_hook();
  return checked;
}

void report_take_data_check() {
  C = VerifyCheckValues{};
  // The names cross over here: the report's rapid_path_length is the G0 length, while the check's
  // own rapid_path_length goes into rapid_rate_length. The times follow the same pattern.
  C.rapid_path_length = g0_path_length;
  C.feed_path_length = feed_path_length;
  C.rapid_rate_length = rapid_path_length;
  C.slow_feed_length = cutting_path_length;
  C.rapid_time = g0_time;
  C.feed_time = feed_time;
  C.rapid_rate_time = rapid_time;
  C.slow_feed_time = cutting_time;
  const NcCheckStatistics& s = nc_check_statistics;
  for (int k = 0; k < 3; ++k) {
    // Every move: the programmed point with the work offset, and in program coordinates; the
    // second sets hold the cutting moves.
    C.max_machine[k] = s.all_work_max[k];
    C.min_machine[k] = s.all_work_min[k];
    C.max_work[k] = s.all_program_max[k];
    C.min_work[k] = s.all_program_min[k];
    C.max_machine2[k] = s.cut_work_max[k];
    C.min_machine2[k] = s.cut_work_min[k];
    C.max_work2[k] = s.cut_program_max[k];
    C.min_work2[k] = s.cut_program_min[k];
  }
  C.feed_extremes[0] = max_feed;
  C.feed_extremes[1] = max_cutting_feed;
  C.feed_extremes[2] = min_feed;
  C.feed_extremes[3] = max_spindle_speed;
  C.line_count = checked_line_count;
  // The limits keep a negative count from being used and a large one from reading past the process
  // tables.
  const int32_t processes = std::clamp(process_count, 0, int32_t(PROCESS_MAX));
  for (int32_t i = 0; i < processes; ++i) {
    // Tool and time are added in pairs, so both lists have the same length and keyword_value may
    // use one index for both.
    C.process_tools.push_back(process_tools[i]);
    C.process_times.push_back(process_times[i]);
  }
  // Both limits apply, the size of the report's lists and that of the check's flags, whichever is
  // smaller.
  for (int32_t i = 0; i < 1000 && i < NC_CODE_FLAGS; ++i) {
    C.d_used[i] = d_codes_used[i];
    C.h_used[i] = h_codes_used[i];
  }
  for (int32_t i = 0; i < 200 && i < NC_CODES_USED_MAX; ++i) {
    C.g_used[i] = g_codes_used[i];
    C.m_used[i] = m_codes_used[i];
  }
  C.nc_alarms = nc_alarm_lines;
  C.nc_alarm_count = nc_alarm_count;
  C.codes_not_read.clear();
  for (const NcCodeNotRead& code : nc_codes_not_read) C.codes_not_read.push_back(nc_code_not_read_text(code));
  if (nc_codes_not_read_more > 0) C.codes_not_read.push_back(nc_codes_not_read_more_text());
  // One entry more than the highest magazine number, because tools are indexed by their number and
  // 0 has a place too. Entries the tool table does not reach stay 0.
  C.tools_used.assign(static_cast<size_t>(std::max(max_magazine, 0)) + 1, 0);
  if (tools_used != nullptr)
    for (int32_t i = 0; i < tool_table_entry_count && static_cast<size_t>(i) < C.tools_used.size(); ++i)
      C.tools_used[static_cast<size_t>(i)] = tools_used[i];
}

std::string report_verify_report_path() {
  const std::string suffix = verify_suffix.empty() ? std::string("txt") : verify_suffix;
  // Mode 2 puts the report beside the NC program: "/nc/A.nc" gives "/nc/A_verify.txt" with the
  // default suffix. Otherwise it is "verify" plus the suffix in verify_folder, or a relative name
  // when that is empty.
  if (verify_naming_mode == 2) {
    std::string p = nc_file_path;
    const size_t slash = p.find_last_of('/');
    const size_t dot = p.find_last_of('.');
    // A dot in a folder name is not taken for the start of the extension, as it must stand behind
    // the last slash.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return p + "_verify." + suffix;
  }
  std::string folder = verify_folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "verify." + suffix;
}

namespace {

// Declared ahead because report_write_verify_text calls it before its body further down.
void write_template_text(std::FILE* out, const std::string* template_text, double removed_volume);

void write_nc_alarms(std::FILE* out) {
  if (C.nc_alarm_count <= 0) return;
  const bool en = ui_english != 0;
  std::fprintf(out, en ? "\nAlarms of the NC program: %d\n" : "\nNCプログラムのアラーム: %d件\n", C.nc_alarm_count);
  for (const std::string& alarm : C.nc_alarms) std::fprintf(out, "  %s\n", alarm.c_str());
  // The count can be larger than the list of stored lines: a count of 12 with 10 lines ends in
  // "and 2 more".
  const int32_t more = C.nc_alarm_count - static_cast<int32_t>(C.nc_alarms.size());
  if (more > 0) std::fprintf(out, en ? "  and %d more\n" : "  ほか %d 件\n", more);
}

void write_codes_not_read(std::FILE* out) {
  if (C.codes_not_read.empty()) return;
  std::fputs(ui_english != 0 ? "\nCodes not read:\n" : "\n読み取らないコード:\n", out);
  for (const std::string& code : C.codes_not_read) std::fprintf(out, "  %s\n", code.c_str());
}

}  // namespace

void report_write_verify_text(std::FILE* out, const std::string* template_text, double removed_volume) {
  // The alarms and the codes not read follow whatever the template produced, so they appear
  // without a keyword and also when there is no template.
  write_template_text(out, template_text, removed_volume);
  write_nc_alarms(out);
  write_codes_not_read(out);
}

namespace {

void write_template_text(std::FILE* out, const std::string* template_text, double removed_volume) {
  // A null pointer means that no template was found and gives this fixed short form. An empty
  // template is not null and simply writes no lines.
  if (template_text == nullptr) {
    const bool en = ui_english != 0;
    std::fprintf(out, en ? "<<< \"%s\" Cutting Information >>>\n" : "<<< \"%s\" の加工情報出力 >>>\n", nc_file_path);
    std::fputs(en ? "※:\"verify_form.def\" is not found.\n"
                  : "※:\"verify_form.def\"が見つかりません。一部適当に出力しておきます。\n",
               out);
    std::fprintf(out, en ? "Length of Rapid Path:%s\n" : "早送り長さ:%s\n", num7(C.rapid_path_length).c_str());
    std::fprintf(out, en ? "Length of Feed Path:%s\n" : "切削送り長さ:%s\n", num7(C.feed_path_length).c_str());
    std::fprintf(out, en ? "Time:%s\n" : "全加工時間:%s\n", num7(rounded_sum(C.feed_time, C.rapid_time)).c_str());
    std::fprintf(out, en ? "Maximum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n" : "最大 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n", C.max_machine[0],
                 C.max_machine[1], C.max_machine[2]);
    std::fprintf(out, en ? "Minimum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n" : "最小 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n", C.min_machine[0],
                 C.min_machine[1], C.min_machine[2]);
    return;
  }
  std::istringstream in(*template_text);
  std::string line;
  int32_t previous_commas = 0;
  while (std::getline(in, line)) {
    // Cut before the commas are counted and the keywords searched, so anything past 1024 bytes has
    // no effect at all.
    if (line.size() > 1024) line.resize(1024);
    // Counted in the template line and not in the output, so commas inside inserted values do not
    // change the layout of $EP_INFO on the next line.
    const int32_t commas = static_cast<int32_t>(std::count(line.begin(), line.end(), ','));
    size_t i = 0;
    bool line_ended = false;
    while (i < line.size()) {
      const size_t dollar = line.find('$', i);
      if (dollar == std::string::npos) {
        std::fputs(line.c_str() + i, out);
        break;
      }
      // Writes the plain text up to the dollar sign by length, since the line goes on behind it.
      std::fwrite(line.data() + i, 1, dollar - i, out);
      size_t used = 1;
      const std::string v = keyword_value(line.c_str() + dollar, used, previous_commas, removed_volume);
      std::fputs(v.c_str(), out);
      // Limited to the line's end, because a keyword such as $G5 may report more characters than
      // the line still has.
      i = std::min(line.size(), dollar + used);
      // True when the last thing on the line was a value with its own line break, as the $EP_INFO
      // rows have. The line break below is then left out, which would otherwise add a blank line.
      line_ended = !v.empty() && v.back() == '\n' && i >= line.size();
    }
    if (!line_ended) std::fputc('\n', out);
    previous_commas = commas;
  }
}

}  // namespace

std::string report_write_verify_report(double removed_volume) {
  const std::string path = report_verify_report_path();
  const size_t slash = path.find_last_of('/');
  // A path without a slash has no folder part, and an empty folder is passed on.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::FILE* out = report_open_output_file(verify_file_append, path, folder, 1);
  if (out == nullptr) return "";
  std::string text;
  bool have_template = false;
  // The current folder comes before the program's own folder, and the first template that opens is
  // used. One that opens but is empty still counts as found.
  for (const std::string& dir : {std::string("."), plat_program_folder()}) {
    std::FILE* t = app_open_file(dir + "/" + VERIFY_TEMPLATE_NAME, "rb");
    if (t == nullptr) continue;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, t)) > 0) text.append(chunk, n);
    std::fclose(t);
    have_template = true;
    break;
  }
  report_write_verify_text(out, have_template ? &text : nullptr, removed_volume);
  // A write that failed (a full disk) is no report: a rewritten one is removed rather than left
  // short, and the caller tells that it could not be written.
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    // In append mode the file may also hold earlier reports, so it is kept even when this one
    // failed.
    if (!verify_file_append) std::remove(path.c_str());
    return "";
  }
  return path;
}
