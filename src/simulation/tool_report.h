// The tool report of a run ("length.txt", "height.txt", "chip-w.txt" or "<program>_length.txt"):
// its name, opening at run start with the NC path line, and one line per tool with the needed
// stick-out, the cut height and the tip width or centre height. The worker writes the lines at
// tool changes; the UI thread opens the file before the worker starts and closes it after the
// worker has ended. Allocates the path strings only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The open tool report, or nullptr.
extern std::FILE* tool_report_file;
// Its path (opened with the shell at the end of a run).
extern std::string tool_report_path;
// 1 when the report was asked for at run start (closed and shown at the end even when it failed).
extern int32_t tool_report_requested;

// 1 when an output check asks for the tool report (holder, length or bottom check mode 1).
int32_t report_tool_report_wanted();
// The report path for the settings (NAMING MODE(LENGTH)), the language and the NC path.
std::string report_tool_report_name(const char* nc_path);
// Opens the report (append or new), creating a missing folder, and writes the NC path line.
// 1 when open, 0 when not asked for, -1 when it could not be opened (the user is told once; the
// lines of the run are then skipped).
int32_t report_open_tool_report();
// Closes the report; 1 when one was open.
int32_t report_close_tool_report();

// Writes the current tool's line when an output check is on, run_mode is below 4 and a step was
// simulated since the last line; then clears the measurements and tool_line_pending. With no open
// report nothing is written, but the measurements are cleared all the same.
void report_write_tool_line();
// The pair texts of the tool line (into out).
void report_write_taper_pair(std::string& out);
void report_write_arbor_head_pair(std::string& out);
void report_write_pair_target(int32_t code, std::string& out);
// The display name of a tool: its own name, else the name of its type.
std::string report_tool_display_name(int32_t magazine);
