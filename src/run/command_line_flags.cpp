#include "run/command_line_flags.h"

CommandLineFlags command_line_flags;
std::string command_line_text;
int32_t command_line_tool_number = 0;
int32_t silent_mode = 0;
