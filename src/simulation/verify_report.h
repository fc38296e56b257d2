// The verification report: a text file made from the user's template "verify_form.def" (current
// folder, else the program folder) with its $-keywords replaced by the values of the program check,
// the settings and the work, or a short default report without a template. Also the program check
// values it reports. UI thread (the check runs the move stream while no run is on). Allocates the
// check's flag tables and strings.
#pragma once

#include "definitions/tools.h"
#include "nc/machining_time.h"
#include "nc/process_table.h"
#include "workmodel/work_model.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr const char* VERIFY_TEMPLATE_NAME = "verify_form.def";

// Values of the program check (lengths in mm, times in seconds).
struct VerifyCheckValues {
  double rapid_path_length = 0.0, feed_path_length = 0.0;
  double rapid_rate_length = 0.0, slow_feed_length = 0.0;
  double rapid_time = 0.0, feed_time = 0.0;
  double rapid_rate_time = 0.0, slow_feed_time = 0.0;
  double max_machine[3] = {0, 0, 0}, min_machine[3] = {0, 0, 0};
  double max_work[3] = {0, 0, 0}, min_work[3] = {0, 0, 0};
  double max_machine2[3] = {0, 0, 0}, min_machine2[3] = {0, 0, 0};
  double max_work2[3] = {0, 0, 0}, min_work2[3] = {0, 0, 0};
  double feed_extremes[4] = {0, 0, 0, 0};  // maximum, second maximum, minimum feed, maximum spindle speed
  int32_t line_count = 0;
  std::vector<int32_t> process_tools;      // one entry per process (tool)
  std::vector<double> process_times;
  uint8_t d_used[1000] = {}, h_used[1000] = {}, g_used[200] = {}, m_used[200] = {};
  std::vector<uint8_t> tools_used;         // 1 to max_magazine
  // The interpreter's alarms met by the check ("line n: text"), and how many there were in all.
  std::vector<std::string> nc_alarms;
  int32_t nc_alarm_count = 0;
  // The codes and constructs the interpreter did not read ("not read: G13 (line 3)", and the count
  // of those past the list's end).
  std::vector<std::string> codes_not_read;
};
extern VerifyCheckValues verify_check;

// Runs the data check ("Check Data") over nc_file_path (the worker must not run) and takes its
// values. 1, or -1 when the program cannot be opened, -2 with an NC error (nc_error_code).
int32_t report_run_program_check();
// The same check read from where an unattended run starts, so that the report gives the same
// figures wherever the tool stands: from the CONTROL POINT (turned into work coordinates when it is
// given in machine coordinates), with the tool of the start state (start_tool_number: the tool
// table's start tool, or the one the user put in the spindle), whichever tool earlier runs left in
// the spindle. The position and the tool in the spindle are put back after it.
int32_t report_run_program_check_from_start();
// Takes the values of the last data check (times, lengths, extents, feeds, processes, codes used).
void report_take_data_check();
// The report path by NAMING MODE(VERIFY), Target_VERIFYdir and VERIFY SUFFIX.
std::string report_verify_report_path();
// Writes the report into out from the template text (empty: the default report); removed_volume
// is the work's removed volume in mm^3. The interpreter's alarms of the check follow the template's
// text, so that no template hides them.
void report_write_verify_text(std::FILE* out, const std::string* template_text, double removed_volume);
// Writes the report file; the path written, or "" when it could not be opened.
std::string report_write_verify_report(double removed_volume);
