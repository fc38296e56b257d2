// The NC program being read: its path, the number of the current line and the line's text. The
// interpreter writes them on the thread that runs it (the worker during a run); reports of the run
// read them on the same thread to name the block they refer to. Nothing here allocates.
#pragma once

#include <cstdint>

enum { NC_FILE_PATH_SIZE = 1024, NC_LINE_BUFFER_SIZE = 1024 };

// Path of the NC program (terminated; empty when none is selected).
extern char nc_file_path[NC_FILE_PATH_SIZE];
// Number of the current NC line in the main program.
extern int32_t nc_line_number;
// The current NC line with its line end (terminated).
extern char nc_line_buffer[NC_LINE_BUFFER_SIZE];

// Restores the values above to their start-up state (part of nc_reset_state).
void nc_reset_program_file();
