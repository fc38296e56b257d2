#include "nc/tilted_plane.h"

int32_t tilted_plane_active = 0;
double tilted_plane_angles[3] = {0.0, 0.0, 0.0};
int32_t rotary_direction_restriction = 0;

// Real body comes with the CYCLE800 cycle of the interpreter.
double nc_cycle800_axis_angle(double angle) { return angle; }

void nc_reset_tilted_plane() {
    tilted_plane_active = 0;
    tilted_plane_angles[0] = tilted_plane_angles[1] = tilted_plane_angles[2] = 0.0;
    rotary_direction_restriction = 0;
}
