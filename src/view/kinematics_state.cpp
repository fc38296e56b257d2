/*
 * Holds flags and offsets shared between the kinematics and the view, and sets them back to their
 * start-up values together.
 */
#include "view/kinematics_state.h"

uint8_t coordinate_axes_dirty = 0;
double view_reversal_offsets[3] = {0.0, 0.0, 0.0};
uint8_t view_no_reversal_offsets = 0;
int32_t view_table_not_turned = 0;

void view_reset_kinematics_state() {
    coordinate_axes_dirty = 0;
    view_reversal_offsets[0] = view_reversal_offsets[1] = view_reversal_offsets[2] = 0.0;
    view_no_reversal_offsets = 0;
    view_table_not_turned = 0;
}
