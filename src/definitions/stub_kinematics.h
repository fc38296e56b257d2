// Stand-ins for the current-tool values that the kinematics read, until the tool branch provides
// them. Names and types are those of their owner.
#pragma once

#include <cstdint>

extern float current_tool_length;
extern double tool_total_length;         // tool tip to spindle gauge point incl. TOOL HOLDER OFFSET
