// View state that the kinematics set or read.
#pragma once

#include <cstdint>

extern uint8_t coordinate_axes_dirty;      // 1: rebuild the coordinate-axes list
extern double view_reversal_offsets[3];    // display offsets for reversed view axes
extern uint8_t view_no_reversal_offsets;   // leave the offsets out
extern int32_t view_table_not_turned;      // draw the table unturned

void view_reset_kinematics_state();
