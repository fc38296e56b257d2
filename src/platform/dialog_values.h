// Values of the dialogs that the core sets: the range the tool display shows. The dialogs read
// them on the UI thread. Allocates nothing. Reset by plat_reset.
#pragma once

#include <cstdint>

// Range the tool display dialog shows (0: the whole table); every tool table read sets it to 0.
extern int32_t tool_display_range_mode;
