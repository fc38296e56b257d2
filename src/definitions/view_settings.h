// View values that the settings file fills: the rotation angles with their home copies and the
// tool-path display switches. Written by the UI thread (settings reader, view control); the view
// reads them. Allocates nothing. Reset by def_reset_state.
#pragma once

#include <cstdint>

// View rotation angles in degrees (ANGLE-A, ANGLE-B) with their home copies, and their sines and
// cosines: sin a, cos a, sin b, cos b.
extern double view_angle_a;
extern double view_angle_b;
extern double home_angle_a;
extern double home_angle_b;
extern double view_angle_trig[4];
enum ViewTrigIndex : int32_t { VIEW_TRIG_SIN_A = 0, VIEW_TRIG_COS_A = 1, VIEW_TRIG_SIN_B = 2, VIEW_TRIG_COS_B = 3 };
// view_angle_trig from the angles, exact (0 and +-1) at multiples of 90 degrees.
void view_update_angle_sines();

// Tool path display and the path without rotary interpolation.
extern int32_t path_display;
extern int32_t path_display_linear;

// Restores the values above to their start-up state (part of def_reset_state).
void cfg_reset_view_settings();
