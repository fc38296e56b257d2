// Stand-in definitions; see stub_kinematics.h.
#include "definitions/stub_kinematics.h"

float current_tool_length = 0.0f;
double tool_total_length = 0.0;
