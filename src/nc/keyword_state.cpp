// Values of the keyword blocks (see keyword_state.h).
#include "nc/keyword_state.h"

double polar_start_angle = 0.0;
int32_t orientation_by_angles = 0;
double orientation_angles[3] = {};
double siemens_a45_value = 0.0;

void nc_reset_keyword_state()
{
    polar_start_angle = 0.0;
    orientation_by_angles = 0;
    orientation_angles[0] = orientation_angles[1] = orientation_angles[2] = 0.0;
    siemens_a45_value = 0.0;
}
