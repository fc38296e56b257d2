// Temporary stand-ins for settings values and the text-field scanners the machine file reader uses, until the
// owners' definitions are merged.
#pragma once

#include <cstdint>
#include <string>

// Settings values.
extern std::string machine_file_path;
extern int32_t tool_base_point;
extern int32_t tool_base_point_given;
// The values index pair_check_modes, running from PAIR_TOOL_VICE = 0 to PAIR_HEAD_BASIC = 24.
// PAIR_COUNT must stay last, because its value, 25, sizes that array; a pair inserted earlier
// shifts the index of those after it.
enum {
    PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE, PAIR_TOOL_BASIC,
    PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1, PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC,
    PAIR_HEAD2_WORK, PAIR_HEAD2_VICE, PAIR_HEAD2_TABLE, PAIR_HEAD2_BASIC,
    PAIR_HEAD1_WORK, PAIR_HEAD1_VICE, PAIR_HEAD1_TABLE1, PAIR_HEAD1_TABLE, PAIR_HEAD1_BASIC,
    PAIR_HEAD_WORK, PAIR_HEAD_VICE, PAIR_HEAD_TABLE2, PAIR_HEAD_TABLE1, PAIR_HEAD_TABLE, PAIR_HEAD_BASIC,
    PAIR_COUNT
};
extern int32_t pair_check_modes[PAIR_COUNT];

// Text-field scanners.
void cfg_scan_double(int32_t& pos, const char* line, double& result);
// Without a comma at or after pos, pos stays put and result is 0; with a comma but no number
// behind it, pos is left on the comma.
void cfg_scan_double_after_comma(int32_t& pos, const char* line, double& result);
int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& result);
int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& result);
void cfg_scan_float(int32_t& pos, const char* line, float& result);
void cfg_scan_float_after_comma(int32_t& pos, const char* line, float& result);
// Moves pos only; the terminating zero stops it too.
void cfg_skip_blanks_and_equals(int32_t& pos, const char* line);
