// The NC line and its counters (see line_state.h).
#include "nc/line_state.h"

char nc_line_buffer[NC_LINE_BUFFER_SIZE] = {};
int32_t nc_line_length = 0;
int32_t nc_line_number = 0;
int32_t executed_line_number = 0;
int32_t subprogram_line_number = 0;
int32_t plugin_line_number = 0;
int32_t pause_held_block = 0;
int32_t program_state = 0;
char invalid_character = 0;
int32_t error_column = 0;
int32_t goto_target_number = -1;
char goto_target_name[5] = {};
std::string nc_file_path;
FILE* nc_file_stream = nullptr;
FILE* subprogram_level_stream[NC_NESTING_LEVELS] = {};
int32_t comp_state = 0;

void nc_reset_line_state()
{
    nc_line_buffer[0] = 0;
    nc_line_length = 0;
    nc_line_number = 0;
    executed_line_number = 0;
    subprogram_line_number = 0;
    plugin_line_number = 0;
    pause_held_block = 0;
    program_state = 0;
    invalid_character = 0;
    error_column = 0;
    // The fetch searches whenever this is 0 or more, so 0 would start a search for block N0.
    goto_target_number = -1;
    goto_target_name[0] = 0;
    // Taken by reference, so that a closed slot becomes null and a second reset does not close it
    // again.
    for (FILE*& f : subprogram_level_stream) {
        if (f) std::fclose(f);
        f = nullptr;
    }
    // Must follow the closed streams down to 0, or the next fetch would read from a level that has
    // none.
    subprogram_depth = 0;
    comp_state = 0;
}
