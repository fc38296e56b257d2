#include "nc/program_file.h"

char nc_file_path[NC_FILE_PATH_SIZE] = {};
int32_t nc_line_number = 0;
char nc_line_buffer[NC_LINE_BUFFER_SIZE] = {};

void nc_reset_program_file() {
    nc_file_path[0] = '\0';
    nc_line_number = 0;
    nc_line_buffer[0] = '\0';
}
