// Messages of a window run that nobody watches: while the automation or a macro drives the window
// (and while the close it asked for runs), a message box would wait for ever for an answer. Such a
// message is written to the automation log and to standard error instead and takes the box's
// default answer. Any thread (the log is written by one thread at a time, as its header says);
// allocates nothing beyond the log stream.
#pragma once

#include <cstdint>
#include <string>

// 1 while the window is driven without a user: the automation thread or the macro thread has not
// ended, or the automation asked for the program's close.
int32_t app_window_run_unattended();
// Marks the close the automation asked for (the settings are written back during it); cleared at
// start-up.
void app_set_unattended_close(int32_t on);

// Writes a message that is not shown as "text - caption - answer (unattended)" to the automation
// log (opened for the line and closed again unless a run holds it open) and to standard error.
// answer_en / answer_ja: the box's default answer in both languages ("OK", "yes").
void app_log_unattended_message(const std::string& caption, const std::string& text, const char* answer_en,
                                const char* answer_ja);
// Shows such a message where a user watching the window sees it without a box to answer: the
// status bar's first part, as "text - caption" (a script's load whose file cannot be read). Only
// on the UI thread with the window shown and not silent, and only between runs: a run's own end
// text there is not overwritten. Anything else leaves the window as it is.
void app_show_unattended_message(const std::string& caption, const std::string& text);
