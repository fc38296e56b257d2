#include "nc/cycle800.h"

// Real body comes with the CYCLE800 cycle of the interpreter.
double nc_cycle800_axis_angle(double angle) { return angle; }
