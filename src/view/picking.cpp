// Picking in the view (see picking.h).
#include "view/picking.h"

// Real body comes with picking and measurement.
void view_pick_point(int32_t, int32_t, int32_t) {}
