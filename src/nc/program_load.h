// Program loading and the sub-program index: with RUN TYPE MEMORY the whole NC program is read
// into one text buffer (every line end stored as one NUL) and every sub-program after the end of
// the main program (O ... M99, or RTS in the OSP dialect) is indexed by number or OSP name.
//
// Called on the thread that starts a pass (the worker, the path display, the data check) before
// the interpreter reset. Allocates nc_program_text on the heap (freed with the controller's
// interpreter buffers); the index columns are allocated by the controller reader.
#pragma once

#include <cstdint>

#include "run/program_index.h"

// Loads nc_file_path and builds the index; does nothing when a reader plug-in is selected or the
// file's last-write time equals nc_program_file_time. Returns NC_OK, or a negative NC_ERR_ code:
// NC_ERR_NO_FILE, NC_ERR_NO_MEMORY, NC_ERR_LINE_TOO_LONG (a replacement would overflow a line:
// nothing is loaded and the user is told), NC_ERR_INDEX_FULL (more than 1000 sub-programs: the
// first 1000 are indexed and the user is told).
int32_t nc_load_and_index_program();
// Index of the first entry with this number; -1 when none or the index is empty.
int32_t nc_lookup_subprogram_number(int32_t key);
// Index of the first entry whose stored OSP name is a prefix of text (case-insensitive); an
// empty stored name matches every text; -1 when none.
int32_t nc_lookup_subprogram_name(const char* text);
// Writes a NUL over the first of the first n characters of name that is not a digit or letter.
void nc_truncate_name(char* name, int32_t n);
