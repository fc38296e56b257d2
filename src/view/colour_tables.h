// RGBA colour tables that the view draws with (0 to 1 per channel).
//
// Threads: written and read on the UI thread. Allocates: nothing.
#pragma once

// Clear colour of the view; alpha 1.
extern float background_rgba[4];

// Restores the tables to their start-up state (black background).
void view_reset_colour_tables();
