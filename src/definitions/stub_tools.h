// Stand-ins for values and scanners owned by the settings and machine-file readers, until their
// real definitions are merged. Names and types as those readers publish them.
#pragma once

#include <cstdint>
#include <string>

#include "workfiles/stub_tools.h"

// Settings file.
extern int32_t max_magazine;
extern double work_pitch;
extern int32_t height_check_type;    // 0 A, 1 B, 2 C
extern double height_check_offset;   // the value after B
extern std::string tool_table_path;
extern int32_t holder_check_mode;    // ARBOR CHECK: 0 NO, 1 OUTPUT, 2 CUT, 3 YES, 4 STOP
extern int32_t output_length_check_mode;  // CHECK OF OUTPUT LENGTH: 1 ALL

// Machine file.
extern double tool_holder_offset;
extern double angle_head_angles[3];
extern int32_t angle_head_active;

// Text-field scanners.
double cfg_scan_double(int32_t& pos, const char* line, double& out);
double cfg_scan_double_after_comma(int32_t& pos, const char* line, double& out);
int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& out);
int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& out);
float cfg_scan_float(int32_t& pos, const char* line, float& out);
float cfg_scan_float_after_comma(int32_t& pos, const char* line, float& out);
void cfg_skip_blanks_and_equals(int32_t& pos, const char* line);
