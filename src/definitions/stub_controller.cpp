#include "definitions/definitions.h"

std::string controller_file_path = "hanuc.ctl";
double angle_head_angles[3] = {0.0, 0.0, 0.0};
int32_t angle_head_active = 0;
