/*
 * Defines the flag that requests a rebuild of the coordinate-axes list.
 */
#include "view/view_state.h"

uint8_t coordinate_axes_dirty = 0;
