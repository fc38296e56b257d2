// Picking in the view: the point of the work or of a vice under the cursor. UI thread only;
// allocates nothing.
#pragma once

#include <cstdint>

// Picks the point under (x, y) in view pixels; measure 1 adds it to the measurement.
void view_pick_point(int32_t x, int32_t y, int32_t measure);
