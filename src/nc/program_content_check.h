// Whether a file chosen as the NC program holds anything the interpreter can run.
#pragma once

#include <cstddef>
#include <string>

// 1: the text has at least one line with an address word (a letter directly followed by a digit,
// a sign or a decimal point) outside comments; 0: it has none, is binary data (control characters
// such as NUL in more than a few places and more than 1 in 100 bytes) or starts as an ASCII STL
// mesh ("solid"). Lines end at a line feed or a carriage return.
int nc_text_has_blocks(const char* data, size_t size);

// The same for a file, reading at most its first 4 MiB. -1: the file cannot be opened.
int nc_file_has_blocks(const std::string& path);
