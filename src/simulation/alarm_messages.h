// The bilingual alarm message of every RunResultCode and its two output forms: a message through
// the message sink (a message box in the window, caption = message, text = NC path) or, in batch
// runs, a line appended to the automation log that never blocks. UI thread (end of a run, manual
// moves, the report command). Allocates only the message strings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The automation log of unattended runs (nullptr when not open). A batch alarm appends
// "(line) - message" to it; with no log open the line goes to the message log of the platform,
// which never blocks.
extern std::FILE* automation_log;

// The two halves of the message of code (English, Japanese), in the box form (log_form 0) or the
// log form (1). Codes without a message give two empty strings.
void report_alarm_texts(int32_t code, int32_t log_form, std::string& english, std::string& japanese);
// The message of one language: English when ui_english is set.
std::string report_alarm_text(int32_t code, int32_t log_form);

// Shows or logs the message of code: text is the NC path, shown below the reason. Codes without a
// message do nothing. The group tool form replaces codes 8 and 11-14 for a grouped current tool.
void report_show_alarm(int32_t batch, const char* text, int32_t code);
// One bilingual message in the box form (caption "Alarm", the message above the path text in the
// body) or the log form.
void report_show_message_or_log(int32_t batch, const char* text, const std::string& english,
                                const std::string& japanese);
// The group tool form: the first registered tool whose group hit is set; 1 when one was shown.
int32_t report_show_group_tool_alarm(int32_t batch, int32_t code);
// The alarm of the first pair that hit, for manual moves (message box form, never the log).
void report_show_first_interference_alarm();

// A report file of the run that could not be opened (any thread: the worker notes, never shows).
// The first of a run is kept; its later writes are skipped by the writer.
void report_note_file_failure(const char* name);
// UI thread: tells the user of a noted failure once per run, through the message sink (the
// automation log in batch runs). 1 when something was told.
int32_t report_tell_file_failures(int32_t batch);
// Forgets the failures (start of a run).
void report_reset_file_failures();
// The last alarm told, in the log form (the alarm that ended a run, logged in a batch run or shown
// otherwise, or the refusal of the data check), in English with its line: "line 51: The tool was
// dameged. (G00 interference)"; "" when none since it was forgotten (the state reset). Any thread.
std::string report_last_logged_alarm();
void report_forget_logged_alarm();
// The first report file noted as failed since the state reset, whatever runs came after it ("" when
// none): an unattended run that wrote a report badly ends with a failure (any thread).
std::string report_first_failed_file();
// Forgets it (the state reset).
void report_forget_failed_files();
