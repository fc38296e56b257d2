// Tool display dialog state that the tool table reader resets.
#pragma once

#include <cstdint>

// Range the tool display dialog shows (0: the whole table); every tool table read sets it to 0.
inline int32_t tool_display_range_mode = 0;
