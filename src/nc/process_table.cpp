// Process table (see process_table.h).
#include "nc/process_table.h"
#include "run/run_state.h"

#include <cstring>

int32_t process_count = 0;
int32_t process_tools[PROCESS_MAX] = {};
double process_times[PROCESS_MAX] = {};
int32_t process_save_enabled = 0;
char process_save_base[NC_PROCESS_SAVE_BASE_SIZE] = {};

int32_t nc_process_slot()
{
    const int32_t i = process_count - 1;
    return i < 0 ? 0 : i >= PROCESS_MAX ? PROCESS_MAX - 1 : i;
}

void nc_start_process_table(int32_t count, int32_t tool)
{
    process_count = count;
    for (int32_t i = 0; i < PROCESS_MAX; ++i) {
        process_tools[i] = 0;
        process_times[i] = 0.0;
        process_cut_flags[i] = 0;
    }
    process_tools[0] = tool;
}

void nc_set_process_save_base(const char* path)
{
    process_save_base[0] = 0;
    if (!path) return;
    // The program's path without the extension of its name; a name without one (O1234, also
    // as ./O1234) is kept whole, so that the saves lie beside the program and carry its name.
    size_t n = std::strlen(path);
    size_t end = n;
    for (size_t i = n; i-- > 0;) {
        if (path[i] == '\\' || path[i] == '/') break;
        if (path[i] == '.' && i > 0 && path[i - 1] != '\\' && path[i - 1] != '/') {
            end = i;
            break;
        }
    }
    if (end > NC_PROCESS_SAVE_BASE_SIZE - 1) end = NC_PROCESS_SAVE_BASE_SIZE - 1;
    std::memcpy(process_save_base, path, end);
    process_save_base[end] = 0;
}

void nc_reset_process_save()
{
    process_save_enabled = 0;
    process_save_base[0] = 0;
}
