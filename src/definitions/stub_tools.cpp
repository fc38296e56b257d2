// Stand-ins for values and scanners owned by the settings and machine-file readers.
#include <cstdlib>
#include <cstring>

#include "definitions/stub_tools.h"

int32_t max_magazine = 200;
double work_pitch = 1.0;
int32_t height_check_type = 0;
double height_check_offset = 0.0;
std::string tool_table_path;
int32_t holder_check_mode = 0;
int32_t output_length_check_mode = 0;

double tool_holder_offset = 0.0;
double angle_head_angles[3] = {0.0, 0.0, 0.0};
int32_t angle_head_active = 0;

namespace {
const char* const kNumberStart = "1234567890-.\n";

// Moves pos to the first number-start character at or after it; false when there is none.
bool find_number(int32_t& pos, const char* line) {
    const char* p = line + pos;
    while (*p != '\0' && std::strchr(kNumberStart, *p) == nullptr) ++p;
    // The loop also ends at the terminating zero, which is no number; pos then stays where it was.
    if (*p == '\0') return false;
    pos = static_cast<int32_t>(p - line);
    return true;
}

// Stops on the comma itself. The number search that follows steps over it, as a comma is not in
// kNumberStart.
bool find_comma(int32_t& pos, const char* line) {
    const char* p = std::strchr(line + pos, ',');
    if (p == nullptr) return false;
    pos = static_cast<int32_t>(p - line);
    return true;
}
}  // namespace

// Does not move pos past the number, so a second call from the same pos reads the same value
// again. For "2.5,-3" from pos 0 this gives 2.5 and leaves pos 0; the after-comma form then gives
// -3 and leaves pos 4.
double cfg_scan_double(int32_t& pos, const char* line, double& out) {
    out = 0.0;
    if (find_number(pos, line)) out = std::strtod(line + pos, nullptr);
    return out;
}

// out is cleared here as well, because cfg_scan_double is not reached when the comma is missing
// and the caller's old value would remain.
double cfg_scan_double_after_comma(int32_t& pos, const char* line, double& out) {
    out = 0.0;
    if (find_comma(pos, line)) cfg_scan_double(pos, line, out);
    return out;
}

// Conversion is decimal and stops at the point: "2.7" gives 2, and "010" gives 10, not an octal 8.
int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& out) {
    out = 0;
    if (find_number(pos, line)) out = static_cast<int32_t>(std::strtol(line + pos, nullptr, 10));
    return out;
}

int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& out) {
    out = 0;
    if (find_comma(pos, line)) cfg_scan_int(pos, line, out);
    return out;
}

// Goes through a local double, so the float is the narrowed result of the same search and
// conversion.
float cfg_scan_float(int32_t& pos, const char* line, float& out) {
    double d = 0.0;
    cfg_scan_double(pos, line, d);
    out = static_cast<float>(d);
    return out;
}

float cfg_scan_float_after_comma(int32_t& pos, const char* line, float& out) {
    double d = 0.0;
    cfg_scan_double_after_comma(pos, line, d);
    out = static_cast<float>(d);
    return out;
}

// For " = 5" from pos 0 it stops at pos 3, on the digit; a line with nothing else stops it at the
// terminating zero.
void cfg_skip_blanks_and_equals(int32_t& pos, const char* line) {
    while (line[pos] == ' ' || line[pos] == '=') ++pos;
}
