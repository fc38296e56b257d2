/*
 * Defines the tool display's range setting, which starts at 0.
 */
#include "platform/dialog_values.h"

int32_t tool_display_range_mode = 0;
