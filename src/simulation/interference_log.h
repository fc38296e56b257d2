// The run's interference and load-limit files: "interference.txt" (one entry per hold with the
// pause kinds and the block) or, when "interference2.txt" already exists in the current folder, a
// step-by-step log in that file instead; "limitp.txt" / "limitsp.txt" for the logging load limits;
// and the short kinds text of the status bar during a hold. The worker writes entries and lines
// during a run; the UI thread closes the files after the worker has ended. A file that cannot be
// opened is skipped (the user is told once per run). Allocates nothing beyond the C streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int32_t INTERFERENCE_KINDS_TEXT_MAX = 512;

#include "run/interference_file.h"
extern int32_t interference2_active;
extern int32_t last_interference2_line;
extern char interference_kinds_text[INTERFERENCE_KINDS_TEXT_MAX + 1];

// The entries of the run (every hold it met, whether it stopped there or, in a batch run, went
// past): their count and, for the first INTERFERENCE_ENTRY_LINES_MAX, "line n: kinds - block" for
// the unattended summary and the batch log. Written by the worker, read once it has ended.
constexpr int32_t INTERFERENCE_ENTRY_LINES_MAX = 20;
extern int32_t interference_entry_count;
extern std::vector<std::string> interference_entry_lines;
// The interference files ("interference.txt", "interference2.txt") that the run opened and wrote,
// as opened (relative to the working folder); for the list of files written.
extern std::vector<std::string> interference_files_written;

extern std::FILE* limit_file;
extern int32_t limit_line_count;
extern int32_t limit_file_kind;  // 1 "limitp.txt", 2 "limitsp.txt"

// One "interference.txt" entry for the pending pause (unless interference2 is the log); marks it
// reported (interference_pause_pending 2), fills the kinds text and sounds the system alarm (the
// worker does not wait for it).
void report_write_interference_entry();
// The status bar's kinds text of the pause flags (at most two kinds, then ",etc...").
void report_interference_kinds_text(char* buffer, int32_t size);
// Opens "interference2.txt" when a pause kind fired in the step and the file already exists.
void report_open_interference2_file();
// The block and kinds part of one "interference2.txt" line.
void report_write_interference2_entry();
// The step and position part that ends it: "j/n:X..Y..Z..A..B..\n".
void report_write_interference2_position(int64_t j, int64_t n);
// Opens the load-limit file for the limit kind of tool magazine (11 limitp, 12 limitsp).
void report_open_limit_file(int32_t magazine);
// One limit line for the compared value (kind 11 area, 12 rate); opens the file when needed.
void report_write_limit_line(int32_t kind, double value);
// End of a run: writes a pending entry, closes the interference log; 1 when a log was open (its
// name in shown_name for the shell, unless the command line keeps it closed).
int32_t report_close_interference_log(const char** shown_name);
// Closes the load-limit file; returns the file name to show ("limitp.txt" / "limitsp.txt") or
// nullptr.
const char* report_close_limit_file();

// Closes everything and clears the state (part of sim_reset_state and of every run start).
void report_reset_interference_log();

// The files of one alarm step (j of n): opens "interference2.txt" when due and writes the step's
// entry and position line to it. Worker thread.
void report_alarm_step_files(int64_t j, int64_t n);
