/*
 * Storage for the program being read: its path and stream, the current line with its counters, and
 * the jump search. nc_reset_program_file puts the line values back between passes.
 */
#include "nc/program_file.h"

char nc_file_path[NC_FILE_PATH_SIZE] = {};
FILE* nc_file_stream = nullptr;
int32_t nc_line_number = 0;
char nc_line_buffer[NC_LINE_BUFFER_SIZE] = {};
int32_t nc_line_length = 0;
int32_t executed_line_number = 0;
int32_t subprogram_line_number = 0;
int32_t plugin_line_number = 0;
int64_t subprogram_lines_read = 0;
int64_t nc_subprogram_lines_max = NC_SUBPROGRAM_LINES_MAX;
int32_t pause_held_block = 0;
int32_t program_state = 0;
char invalid_character = 0;
int32_t error_column = 0;
int32_t goto_target_number = -1;
char goto_target_name[5] = {};
int32_t goto_line_number = 0;
char goto_target_label[16] = {};
char goto_line_text[NC_LINE_BUFFER_SIZE] = {};

// Text buffers are emptied by their first byte only. nc_subprogram_lines_max is not restored, so a
// limit lowered by a test stays until it is set again.
void nc_reset_program_file() {
    nc_line_number = 0;
    nc_line_buffer[0] = '\0';
    nc_line_length = 0;
    executed_line_number = 0;
    subprogram_line_number = 0;
    plugin_line_number = 0;
    subprogram_lines_read = 0;
    pause_held_block = 0;
    program_state = 0;
    invalid_character = 0;
    error_column = 0;
    goto_target_number = -1;
    goto_target_name[0] = 0;
    goto_line_number = 0;
    goto_target_label[0] = 0;
    goto_line_text[0] = 0;
}
