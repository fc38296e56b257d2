// NC-comment tools: the NC-comment plug-in defines magazine entry 0 from the text of a block or of
// the whole NC file, and the program directive "ZORVEK:" of a comment.
//
// The per-block definition runs on the thread that parses blocks; the whole-file definition on the
// UI thread. Only the tool name of entry 0 is allocated.
#pragma once

#include <cstdint>

extern int32_t nccom_plugin_enabled;  // 1 while the NC-comment library may be used
extern int32_t comment_tool_status, comment_length_status, comment_holder_status;
extern int32_t file_tool_defined;     // the whole-file exports defined entry 0
extern int32_t whole_file_status;     // status of the whole-file exports (0 before the first call)
extern float plugin_radius_values[2];
extern float plugin_angle_values[2];
extern float plugin_side_angle_values[2];
extern float plugin_vertical_values[2];
extern float plugin_length_values[3];

// Offers the block text in nc_line_buffer to the per-block exports.
void nc_plugin_define_tool_from_line();
// Offers nc_file_path to the whole-file exports.
void nc_plugin_define_tool_from_file();
// Applies a directive command (the text after "ZORVEK:").
void nc_apply_directive(const char* text);
// Clears the three per-block statuses (interpreter reset).
void nc_reset_comment_tool_status();
