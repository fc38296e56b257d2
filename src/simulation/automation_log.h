// The automation log ("zorvek.log" in the log folder, opened for appending), in which unattended
// runs record what went wrong, and the shared opener of report text files. The stream itself is
// automation_log (alarm_messages.h). Called from the UI thread and the automation thread, one at a
// time (the automation thread writes only while the UI thread waits for its command). Allocates the
// stream only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Name of the log file inside the log folder.
constexpr const char* AUTOMATION_LOG_NAME = "zorvek.log";

// Path of the log: the log folder (settings key Target_LOGdir) joined with the name.
std::string macro_log_path();
// Opens the log for appending into automation_log (stays null on failure); a missing log folder is
// created (one level) and the open tried once more. Nothing happens when the log is open.
void macro_open_log();
// 1 once the log was opened for writing since the last reset (the summary lists it then).
int32_t macro_log_opened();
// 1 when the log is open or can be opened for appending (a missing folder is created as by
// macro_open_log); a log file that the trial created is removed again.
int32_t macro_log_can_be_opened();
// Appends "YYYY/MM/DD hh:mm:ss：subject" (local time, full-width colon) without a line end.
void macro_write_log_line(const char* subject);
// Closes automation_log and sets it to null; a write of the stream that failed (a full disk) is
// remembered for macro_log_write_failed. Every closer of the log uses it.
void macro_close_log();
// The interpreter's notes of its last pass, each as one time-stamped line "<nc_path> - <note>" of
// the open log with a line end before it: its alarms when with_alarms is set ("line 1: G20 ..."),
// then the codes it did not read ("not read: G13 (line 3)"). Nothing happens when the log is closed.
void macro_log_interpreter_notes(const std::string& nc_path, int32_t with_alarms);
// The codes not read that a later pass (the report after the run) found and the log does not hold
// yet, as macro_log_interpreter_notes writes them; the log is opened for them when it is closed,
// under a time-stamped line of the path, and closed again.
void macro_log_codes_not_read_since(const std::string& nc_path);
// Forgets which codes not read the log holds (a new run of a program starts).
void macro_log_forget_code_notes();
// A program the interpreter refused (result code, 100 + the NC error) in an unattended step: the
// time-stamped line of the path with the alarm's text, then the interpreter's notes found before the
// refusal (macro_log_interpreter_notes with the alarms). The log is opened for it when it is closed,
// and closed again.
void macro_log_refusal(const char* nc_path, int32_t code);
// 1 when a write of the log failed since the last reset (any thread).
int32_t macro_log_write_failed();
// Forgets a failed write and an opening (the state reset).
void macro_reset_log_failure();

// Opens a report text file for appending (append 1) or rewriting (0); when the folder does not exist
// it is created (one level) and the open tried once more; on failure with show_message set,
// "Write protect" is shown with the path as caption. The stream, or null.
std::FILE* report_open_output_file(int32_t append, const std::string& path, const std::string& folder,
                                   int32_t show_message);
