/*
 * Reads numbers from a text line through a cursor, pos, that the caller keeps between calls. A
 * scanner leaves pos on the first character of the number, not behind it, so the next field is
 * reached with the after-comma forms. A result is cleared before the search, so a missing number
 * or comma gives 0.
 */
#include "definitions/stub_machinefile.h"

#include <cstdlib>
#include <cstring>

std::string machine_file_path;
int32_t tool_base_point = 0;
int32_t tool_base_point_given = 0;
int32_t pair_check_modes[PAIR_COUNT] = {};

// The newline ends the search at the end of a line that holds no further number; conversion there
// gives 0 when nothing follows.
static const char* kNumberStart = "1234567890-.\n";

static bool find_number(int32_t& pos, const char* line) {
    const char* p = std::strpbrk(line + pos, kNumberStart);
    if (p == nullptr) return false;
    pos = static_cast<int32_t>(p - line);
    return true;
}
static bool find_comma(int32_t& pos, const char* line) {
    const char* p = std::strchr(line + pos, ',');
    if (p == nullptr) return false;
    pos = static_cast<int32_t>(p - line);
    return true;
}
void cfg_scan_double(int32_t& pos, const char* line, double& result) {
    result = 0;
    if (find_number(pos, line)) result = std::strtod(line + pos, nullptr);
}
void cfg_scan_double_after_comma(int32_t& pos, const char* line, double& result) {
    result = 0;
    if (find_comma(pos, line)) cfg_scan_double(pos, line, result);
}
int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& result) {
    result = 0;
    if (find_number(pos, line)) result = static_cast<int32_t>(std::strtol(line + pos, nullptr, 10));
    return result;
}
// For "X=12,34" from pos 0, cfg_scan_int gives 12 with pos 2; this call then finds the comma at 4
// and gives 34 with pos 5.
int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& result) {
    result = 0;
    if (find_comma(pos, line)) cfg_scan_int(pos, line, result);
    return result;
}
void cfg_scan_float(int32_t& pos, const char* line, float& result) {
    double d;
    cfg_scan_double(pos, line, d);
    result = static_cast<float>(d);
}
void cfg_scan_float_after_comma(int32_t& pos, const char* line, float& result) {
    double d;
    cfg_scan_double_after_comma(pos, line, d);
    result = static_cast<float>(d);
}
void cfg_skip_blanks_and_equals(int32_t& pos, const char* line) {
    while (line[pos] == ' ' || line[pos] == '=') ++pos;
}
