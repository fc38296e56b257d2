// File functions of the application shell that every reader uses: opening a file by a path
// written with '\' or '/', and the folder part of a path. Any thread may call them; they allocate
// only the returned stream and strings.
#pragma once

#include <cstdio>
#include <string>

// Opens a file (paths with '\' or '/', case-insensitive fallback) and returns the stream, or
// nullptr when it cannot be opened. Shows no message: callers report failures in their own words.
FILE* app_open_file(const std::string& path, const char* mode);

// Writes the drive and folder of a path (ending in a separator) into out.
void app_get_drive_and_directory(const std::string& path, std::string& out);

// Reads one text line as std::fgets does (at most size - 1 characters, the line end kept as one
// "\n", NUL-terminated; nullptr at the end of the file), with a line ending at LF, CR LF or a CR
// alone: a file written with CR-only line ends reads as its lines, not as one long line. NUL bytes
// are passed over (they would cut the line's text short).
char* app_read_text_line(char* buffer, int size, FILE* file);

// Skips the rest of an over-long line that app_read_text_line cut, up to and with its line end.
void app_skip_rest_of_line(FILE* file);
