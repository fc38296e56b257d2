// Line fetch: the one source of NC text for the interpreter. Each call delivers the next line into
// nc_line_buffer from the main NC file, the sub-program file of the current call level, the
// in-memory text of an indexed sub-program, or a record of the reader plug-in; on the way it keeps
// the line counters, drives the progress and the editor link, applies the REPLACE rules, checks
// the characters, skips optional blocks and passes over lines while a jump target is searched.
//
// Called on the interpreter's thread. A line is delivered whole in at most NC_LINE_TEXT_MAX
// characters, so that the appended line feed and NUL always fit the buffer: a longer line has its
// comment text shortened to fit (comments are text, no part of a word); one whose words alone do
// not fit is refused (nc_error_code 10) rather than run in pieces. Nothing allocates.
#pragma once

#include <cstdint>

// 1 when a line (or a plug-in record) is ready; 0 when there is none this time: end of the main
// program (program_state 1 or 2), end of a sub-program file (ask again), a refused line
// (nc_error_code 4, 5 or 10) or a line passed over during a jump-target search.
int32_t nc_read_line();
// 1 when the line in nc_line_buffer is an optional block that is switched off.
int32_t nc_line_is_skipped();
// Character check of CODE CHECK: 1 (and nc_error_code 4 or 5, invalid_character, column) when the
// line fails, else 0.
int32_t nc_check_line_characters(const char* line, int32_t& column);
// 0 when the line in nc_line_buffer carries the searched jump target (the search then ends), else 1.
int32_t nc_goto_line_matches();
