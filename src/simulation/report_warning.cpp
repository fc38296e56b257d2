#include "simulation/report_warning.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "nc/program_file.h"
#include "platform/shell_files.h"
#include "run/program_index.h"

#include <cstring>


std::FILE* warning_file = nullptr;
int32_t warning_count = 0;

namespace {
// Set when the file could not be created in this run, so that the steps of a run do not retry.
int32_t open_failed = 0;
// Block of the last no-solution entry (sub-program depth, line), so a block gets one entry.
int32_t last_unsolved_depth = -1;
int32_t last_unsolved_line = -1;

// Writes the block reference: "name:line:" inside a sub-program file, else "line:", then the NC
// line with its line end (one is added when the line has none).
void write_block_reference() {
    const int32_t depth = subprogram_depth;
    const char* line = nc_line_buffer;
    const size_t len = strnlen(line, NC_LINE_BUFFER_SIZE);
    if (depth > 0 && depth <= NC_NESTING_LEVELS) {
        const int32_t level = depth - 1;
        std::fprintf(warning_file, "%.*s:%d:", 256, nesting_names[level], nesting_line_counters[level]);
    } else {
        std::fprintf(warning_file, "%d:", nc_line_number);
    }
    std::fwrite(line, 1, len, warning_file);
    if (len == 0 || line[len - 1] != '\n') std::fputc('\n', warning_file);
}

// Opens the file on the first warning of a run; 1 when there is a stream to write to.
int32_t ensure_open() {
    if (warning_file) return 1;
    if (open_failed) return 0;
    return report_open_warning_file() == 1 ? 1 : 0;
}
}  // namespace

int32_t report_warning_file_name(const char* nc_path, char* out, int32_t out_size) {
    static const char kSuffix[] = "_warning.txt";
    if (!nc_path || !out || out_size <= 0) return -1;
    const size_t len = strnlen(nc_path, NC_FILE_PATH_SIZE);
    size_t start = 0;
    for (size_t i = 0; i < len; ++i)
        if (nc_path[i] == '/' || nc_path[i] == '\\') start = i + 1;
    size_t stem = len;
    for (size_t i = start; i < len; ++i)
        if (nc_path[i] == '.') stem = i;
    if (stem + sizeof kSuffix > static_cast<size_t>(out_size)) {
        out[0] = '\0';
        return -1;
    }
    std::memcpy(out, nc_path, stem);
    std::memcpy(out + stem, kSuffix, sizeof kSuffix);
    return 1;
}

int32_t report_open_warning_file() {
    if (warnings_enabled <= 0) return 0;
    report_close_warning_file();
    warning_count = 0;
    open_failed = 0;
    last_unsolved_depth = last_unsolved_line = -1;
    char name[NC_FILE_PATH_SIZE + 16];
    if (nc_file_path[0] == '\0' || report_warning_file_name(nc_file_path, name, sizeof name) != 1) {
        open_failed = 1;
        return -1;
    }
    warning_file = app_open_file(name, "w");
    if (!warning_file) {
        open_failed = 1;
        return -2;
    }
    std::fputs("<<< WARNING INFORMATION >>>\n-----------\n", warning_file);
    return 1;
}

void report_warn_long_rotary_move(double a1, double b1, double a2, double b2) {
    if (warnings_enabled <= 0 || !ensure_open()) return;
    write_block_reference();
    std::fputs("* Long movement of rotary axis *\n", warning_file);
    std::fprintf(warning_file, "( %f , %f ) -> ( %f , %f )\n\n", a1, b1, a2, b2);
    ++warning_count;
}

void report_warn_no_rotary_solution(double i, double j, double k) {
    if (warnings_enabled <= 0) return;
    const int32_t depth = subprogram_depth;
    const int32_t line = (depth > 0 && depth <= NC_NESTING_LEVELS) ? nesting_line_counters[depth - 1] : nc_line_number;
    if (depth == last_unsolved_depth && line == last_unsolved_line && warning_file) return;
    if (!ensure_open()) return;
    last_unsolved_depth = depth;
    last_unsolved_line = line;
    write_block_reference();
    std::fputs("* No rotary axis angles for the tool axis: rotary axes set to 0 *\n", warning_file);
    std::fprintf(warning_file, "( %f , %f , %f )\n\n", i, j, k);
    ++warning_count;
}

void report_close_warning_file() {
    if (warning_file) {
        std::fclose(warning_file);
        warning_file = nullptr;
    }
}

void report_reset_warning_file() {
    report_close_warning_file();
    warning_count = 0;
    open_failed = 0;
    last_unsolved_depth = last_unsolved_line = -1;
}
