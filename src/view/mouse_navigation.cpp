// Mouse navigation of the view (see mouse_navigation.h).
#include "view/mouse_navigation.h"

int32_t view_zoom_step_total = 0;
int32_t view_spin_step_count = 0;
int32_t view_zoom_box_armed = 0;

// Real body comes with mouse navigation.
void view_zoom_steps(int32_t steps) { view_zoom_step_total += steps; }
// Real body comes with mouse navigation.
void view_drag_step(int32_t, int32_t) {}
// Real body comes with mouse navigation.
void view_spin_step() { ++view_spin_step_count; }

void view_reset_mouse_navigation() {
  view_zoom_step_total = 0;
  view_spin_step_count = 0;
  view_zoom_box_armed = 0;
}
