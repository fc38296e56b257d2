// Alarm log "alarm.txt": the cutter-radius-offset interference entries of a run, opened by the
// first entry and closed at the end of the run or the data check.
//
// Called by the interpreter's thread (the worker during a run, the UI for the data check) and by
// the main window once the run has ended. Holds one open stream while entries are written.
#pragma once

#include <cstdint>
#include <cstdio>

// Name of the alarm log, in the current folder.
constexpr const char* NC_ALARM_LOG_NAME = "alarm.txt";

// The alarm log of the current run, or nullptr.
extern FILE* nc_alarm_log;

// Writes one radius-offset interference entry (opening the log with its header first when the
// controller asks for a log), and raises radius_offset_alarm. line is the line as read.
void nc_write_radius_offset_alarm(double radius, int32_t line_number, const char* line);
// Clears radius_offset_alarm and closes the log; with CHECK RADIUS OFFSET OPEN and outside a
// silent command-line run the log is then opened with the shell.
void nc_close_alarm_log();
// Closes the stream without opening it (interpreter reset).
void nc_discard_alarm_log();
