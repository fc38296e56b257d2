// Shared between the controller reader and the offset memory code; not part of the public header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads a MEMORY line (pos just after "MEMORY") or a bare D, H or F line (pos 0).
void ctl_read_memory_line(const char* line, int32_t pos, int32_t line_number);
// Clears the D and H memories, every work offset and the reference point flags.
void ctl_clear_offset_memories();
// Reads the next line of the file with its line end, NUL bytes included, so that a line is never
// cut or merged with the next one; false at the end of the file.
bool ctl_next_line(FILE* file, std::string& line);
