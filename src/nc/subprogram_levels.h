// Call levels of sub-programs that the line fetch reads from: a sub-program file or an indexed
// in-memory sub-program per level, at most NC_NESTING_LEVELS deep. The sub-program calls of the
// block parser push levels; the fetch closes a file level at its end of file.
//
// Called on the interpreter's thread. A file level owns its stream (closed when the level ends).
#pragma once

#include <cstdint>
#include <cstdio>

// Opens a call level that reads the given stream; name is kept (cut to its field) for reports.
// Returns NC_OK, or NC_ERR_NESTING when every level is in use (the stream is then closed).
int32_t nc_push_subprogram_file(FILE* stream, const char* name);
// Opens a call level that reads entry of the sub-program index from the program text. Returns
// NC_OK, NC_ERR_NESTING, or NC_ERR_NO_FILE when the entry is not in the index.
int32_t nc_push_subprogram_memory(int32_t entry);
// Closes the innermost level (its stream, if any).
void nc_pop_subprogram_level();
