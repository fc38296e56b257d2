/*
 * Defines the globals for the loaded NC program and its sub-program nesting, and returns the
 * nesting to the state with no open call. The reset leaves the program text and the index alone,
 * so the same program can be run again without being loaded anew.
 */
#include "run/program_index.h"

SubprogramIndex subprogram_index = {};
char* nc_program_text = nullptr;
int64_t nc_program_text_size = 0;
int32_t subprogram_depth = 0;
int32_t nesting_line_counters[NC_NESTING_LEVELS] = {};
int32_t nesting_in_memory[NC_NESTING_LEVELS] = {};
int32_t nesting_entries[NC_NESTING_LEVELS] = {};
int64_t nesting_delivered_offsets[NC_NESTING_LEVELS] = {};
char nesting_names[NC_NESTING_LEVELS][256] = {};
FILE* subprogram_level_stream[NC_NESTING_LEVELS] = {};
char nc_program_folder[1024] = {};
int64_t nc_program_file_time = 0;
int32_t main_program_size = 0;

void nc_reset_call_levels()
{
    for (int32_t k = 0; k < NC_NESTING_LEVELS; ++k) {
        // The pointer is cleared after closing, so a second reset does not close the same stream
        // twice.
        if (subprogram_level_stream[k]) std::fclose(subprogram_level_stream[k]);
        subprogram_level_stream[k] = nullptr;
        nesting_line_counters[k] = 0;
        nesting_in_memory[k] = 0;
        nesting_entries[k] = 0;
        nesting_delivered_offsets[k] = 0;
        nesting_names[k][0] = 0;
    }
    subprogram_depth = 0;
}
