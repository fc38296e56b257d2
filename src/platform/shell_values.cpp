/*
 * Holds the start-up defaults: English messages, no work, squared pitch 1.
 */
#include "platform/shell_values.h"

int32_t ui_english = 1;
int32_t os_family_code = 0;
int32_t work_defined = 0;
double work_pitch_squared = 1.0;
