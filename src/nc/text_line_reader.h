// Reading NC program text line by line from a stream, for the line fetch and the program loader.
// A line ends at a line feed, at a carriage return and line feed, or at a carriage return alone
// (old Mac line ends); NUL bytes inside a line are dropped, so that one stray NUL neither cuts the
// line nor hides the rest of the file.
//
// Called on the interpreter's thread; nothing allocates.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads the next piece of at most max_chars characters into buffer (which holds max_chars + 1
// bytes) and terminates it. A piece ends after its line end, which is kept as read ("\n" or
// "\r\n"; a lone carriage return is stored as "\n"), or when max_chars characters are stored (the
// rest of the line is the next piece). Returns the characters stored (the line end included), or -1
// at the end of the file when nothing was read.
int32_t nc_read_text_piece(std::FILE* f, char* buffer, int32_t max_chars);
