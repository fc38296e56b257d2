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
