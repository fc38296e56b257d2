/*
 * Defines the loaded program text, its sub-program index and the tables kept per nesting level,
 * all empty or null at start-up.
 */
#include "nc/program_index.h"

SubprogramIndex subprogram_index = {};
char* nc_program_text = nullptr;
int64_t nc_program_text_size = 0;
int32_t subprogram_depth = 0;
int32_t nesting_line_counters[NC_NESTING_LEVELS] = {};
int32_t nesting_in_memory[NC_NESTING_LEVELS] = {};
int32_t nesting_entries[NC_NESTING_LEVELS] = {};
int64_t nesting_delivered_offsets[NC_NESTING_LEVELS] = {};
char nesting_names[NC_NESTING_LEVELS][256] = {};
char nc_program_folder[1024] = {};
int64_t nc_program_file_time = 0;
