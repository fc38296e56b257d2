// Values of the keyword blocks (see keyword_state.h).
#include "nc/keyword_state.h"

double polar_start_angle = 0.0;
double siemens_a45_value = 0.0;
int32_t heidenhain_unread_cycle = -1;
double heidenhain_tool_call_feed = 0.0;
int32_t heidenhain_unread_block_continues = 0;
int32_t heidenhain_call_pos = 0;
int32_t heidenhain_pole_plane_first = -1;
int32_t heidenhain_pole_plane_second = -1;
int32_t heidenhain_pole_axes_given = 0;
HeidenhainWorkingPlane heidenhain_working_plane{};

// Repeats the initialisers above, so a changed start-up value has to be entered in both places.
void nc_reset_keyword_state()
{
    polar_start_angle = 0.0;
    siemens_a45_value = 0.0;
    heidenhain_unread_cycle = -1;
    heidenhain_tool_call_feed = 0.0;
    heidenhain_unread_block_continues = 0;
    heidenhain_call_pos = 0;
    // Both axes return to -1 together, since 0 is a real axis number.
    heidenhain_pole_plane_first = heidenhain_pole_plane_second = -1;
    heidenhain_pole_axes_given = 0;
    // Clears held as well, so no working plane from before the reset is left to take back.
    heidenhain_working_plane = HeidenhainWorkingPlane{};
}
