// The warning file of a run ("<program>_warning.txt" beside the NC program): opening it with its
// header and appending the warnings of the rotary angle solver (a long rotary move, a tool axis the
// rotary axes cannot reach). Called on the thread that runs the program (the worker during a run);
// not safe against two callers at once. Opening builds the file name on the heap once; a warning
// allocates nothing beyond what the C stream does.
#pragma once

#include <cstdint>
#include <cstdio>

// The open warning file, or nullptr.
extern std::FILE* warning_file;
// Warnings written in this run (the run end opens the file with the shell when above 0).
extern int32_t warning_count;

// Opens the warning file for writing (rewriting an old one) when warnings_enabled is above 0 and
// writes its header; closes a file still open first. warning_count becomes 0. Returns 1 when the
// file is open, 0 when warnings are off, -1 without an NC program path, -2 when the file cannot be
// created (no warning of this run is then written).
int32_t report_open_warning_file();
// Appends one long-rotary-move warning (rotary values before and after, degrees) naming the current
// block; opens the file first when it is not open. Nothing is written while warnings are off.
void report_warn_long_rotary_move(double a1, double b1, double a2, double b2);
// Appends one warning that the rotary axes cannot point the tool along (i, j, k) at the current
// block, which therefore runs with both rotary axes at 0. At most one entry per block.
void report_warn_no_rotary_solution(double i, double j, double k);
// The warning file name for an NC program path: its extension replaced by "_warning.txt", or that
// text appended when the last path component has none. Returns 1, or -1 when out is too small.
int32_t report_warning_file_name(const char* nc_path, char* out, int32_t out_size);
// Closes the warning file (warning_count is kept for the end of the run).
void report_close_warning_file();
// Closes the file and restores the start-up state; a run calls it at its start so that a file that
// could not be created in the last run is tried again.
void report_reset_warning_file();
