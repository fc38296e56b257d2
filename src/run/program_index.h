// The loaded NC program: its in-memory text, the index of its sub-programs and the sub-program
// nesting of the line fetch. The program loader builds the index; the controller reader frees it
// (ctl_free_subprogram_index) when the dialect changes. Written by one thread at a time (the worker
// during a run, the UI otherwise). The text and the index columns are heap blocks (new[]); they
// stay loaded over nc_reset_state, which closes the call levels (nc_reset_call_levels).
#pragma once

#include <cstdint>
#include <cstdio>

enum { NC_SUBPROGRAM_MAX = 1000, NC_NESTING_LEVELS = 4 };

// Index of the sub-programs of the loaded program (at most 1000): numbers, text offsets, lines,
// sizes (int32 columns) and the OSP names (5 bytes each). Columns are heap blocks or nullptr.
struct SubprogramIndex {
    int32_t* numbers;
    int32_t* offsets;
    int32_t* lines;
    int32_t* sizes;
    char* osp_names;
    int32_t count;
};
extern SubprogramIndex subprogram_index;
// The in-memory program text (heap, or nullptr) with its size.
extern char* nc_program_text;
extern int64_t nc_program_text_size;
// Sub-program nesting.
extern int32_t subprogram_depth;
extern int32_t nesting_line_counters[NC_NESTING_LEVELS];
extern int32_t nesting_in_memory[NC_NESTING_LEVELS];
extern int32_t nesting_entries[NC_NESTING_LEVELS];
extern int64_t nesting_delivered_offsets[NC_NESTING_LEVELS];
extern char nesting_names[NC_NESTING_LEVELS][256];
// Open sub-program file of each call level (nullptr for in-memory levels and unused slots).
extern FILE* subprogram_level_stream[NC_NESTING_LEVELS];
extern char nc_program_folder[1024];
extern int64_t nc_program_file_time;
// Bytes of the NC file up to and including the first M30/M02 line (the whole file without one).
extern int32_t main_program_size;

// Closes every call level (their streams) and clears the nesting values.
void nc_reset_call_levels();
