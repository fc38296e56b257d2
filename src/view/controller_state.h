// View rebuild flags that the controller reader sets.
#pragma once

#include <cstdint>

// Set when a work offset entry or the setup frame is recomputed; the view rebuilds its
// coordinate-axes display list and clears it.
extern uint8_t coordinate_axes_dirty;
