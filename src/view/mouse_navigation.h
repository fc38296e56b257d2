// Mouse navigation of the view: wheel zoom steps, one step of a rotate, zoom or pan drag, one step
// of the flick spin. UI thread only; allocates nothing.
#pragma once

#include <cstdint>

// Zooms by steps (positive: in) about the cursor.
void view_zoom_steps(int32_t steps);
// One drag step in the current mouse mode to the cursor (x, y) in view pixels.
void view_drag_step(int32_t x, int32_t y);
// One step of the spin after a flick.
void view_spin_step();
// 1 while the zoom box is armed (the Z key); every key is ignored then.
extern int32_t view_zoom_box_armed;
// Calls of the entries above since the last reset (what the view window handed over).
extern int32_t view_zoom_step_total;
extern int32_t view_spin_step_count;
void view_reset_mouse_navigation();
