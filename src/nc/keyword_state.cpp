// Values of the keyword blocks (see keyword_state.h).
#include "nc/keyword_state.h"

double polar_start_angle = 0.0;
double siemens_a45_value = 0.0;

void nc_reset_keyword_state()
{
    polar_start_angle = 0.0;
    siemens_a45_value = 0.0;
}
