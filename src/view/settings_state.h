// View state that the settings file fills: the colour sets, view angles, display switches and the
// rebuild flags of the work display lists. No GL here.
#pragma once

#include <cstdint>
#include <vector>

#include "definitions/definitions.h"

// The applied colour set (colours in use) with the two display switches of the work and pen
// colours (index 0 the work colour, 1 to 15 the pens).
extern int32_t applied_colours[COLOUR_SLOT_COUNT];
extern int32_t pen_colour_flags[2][PEN_COLOUR_COUNT];
// The working colour set that the colour dialog edits and a colour file fills.
extern int32_t working_colours[COLOUR_SLOT_COUNT];
extern int32_t working_pen_colour_flags[2][PEN_COLOUR_COUNT];

// Copies the applied set and its flags into the working set.
void view_revert_working_colours();
// Copies the working set and its flags into the applied set (no rebuild).
void view_commit_working_colours();
// Applies the working set and asks for a redraw of what uses the colours.
void view_apply_colour_settings();
// Set when the colours changed and the display lists that use them must be rebuilt.
extern int32_t view_colours_dirty;

// View rotation angles in degrees (ANGLE-A, ANGLE-B) with their home copies, and their sines and
// cosines: sin a, cos a, sin b, cos b.
extern double view_angle_a;
extern double view_angle_b;
extern double home_angle_a;
extern double home_angle_b;
extern double view_angle_trig[4];
void view_update_angle_sines();

// Rebuild flags of the work display lists, one byte per undo level.
extern std::vector<uint8_t> work_list_dirty;

// Tool path display and the path without rotary interpolation.
extern int32_t path_display;
extern int32_t path_display_linear;

// Restores the values above to their start-up state.
void view_reset_settings_state();
