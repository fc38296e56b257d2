// The NC block behind a picked point (mouse mode 5): which program line cut the picked surface, its
// text for the information panel's block line, and the external editor moved to that line. The
// line is read through a stream of its own, so a held run's NC stream (and a reader plug-in's
// record stream) is never touched; the blink of the block line and the pick sound are the
// window's business (timers, never pauses).
//
// Threads: UI thread only. Allocates nothing (one file stream while the line is read).
#pragma once

#include <cstdint>

// The NC block text shown by the panel's block line after a path pick (terminated; lines of 256
// characters or more are cut to 255).
constexpr int32_t CURRENT_BLOCK_TEXT_SIZE = 256;
extern char current_block_text[CURRENT_BLOCK_TEXT_SIZE];

// What a path pick shows: panel block state 3 (the point was not cut by the program), 4 (no line)
// or 6 (the picked line: its number, with current_block_text when the line could be read).
struct PathPickResult {
  int32_t block_state = 0;
  int32_t line = 0;          // abs(picked_line_number)
  int32_t line_read = 0;     // 1 when the line's text is in current_block_text
  int64_t byte_offset = 0;   // byte offset of the line in the file (for the editor plug-in)
};

// Copies the first bytes of a line into a field of `capacity` bytes, cut to fit and terminated,
// without its trailing line end (only CR and LF characters are removed).
void view_copy_block_text(char* field, int32_t capacity, const char* line, int64_t length);
// Reads line n (1 = first) of the file through its own stream: its text into the field (as
// view_copy_block_text) and the byte offset of its start. Lines are counted and read as the program
// reader reads them (nc_read_text_line_fitted): a line ends at LF, CR LF or a CR alone, a long
// line counts once, and its long comments come shortened as the run read them.
// Returns 1, 0 when the file has fewer than n lines (it may have been edited), -1 when it cannot be
// opened or n is below 1.
int32_t view_read_nc_line(const char* path, int32_t n, char* field, int32_t capacity, int64_t* byte_offset);

// The block of the last pick (picked_line_number) for the selected NC program. Returns 0 when no
// program is selected (nothing to show), else 1 with the result. With a reader plug-in only the
// line number is shown. When an external editor is tracked it is moved to the line.
int32_t view_path_pick_block(PathPickResult* result);

// Restores the block text (part of view_reset_state).
void view_reset_path_pick();
