// The colour sets that the settings file and colour files fill and the view draws with: the
// applied set (colours in use) and the working set that the colour dialog edits, each with the
// display switches of the work and pen colours. Colours are 0x00BBGGRR integers. Written by the UI
// thread (readers, dialogs); applying the working set (view_apply_colour_settings) converts the
// colours for drawing and belongs to the view (view/colour_tables.h). Allocates nothing.
// Reset by def_reset_state.
#pragma once

#include <cstdint>

#include "definitions/colours.h"

// The applied colour set with the two display switches of the work and pen colours (index 0 the
// work colour, 1 to 15 the pens).
extern int32_t applied_colours[COLOUR_SLOT_COUNT];
extern int32_t pen_colour_flags[2][PEN_COLOUR_COUNT];
// The working colour set that the colour dialog edits and a colour file fills.
extern int32_t working_colours[COLOUR_SLOT_COUNT];
extern int32_t working_pen_colour_flags[2][PEN_COLOUR_COUNT];

// Copies the applied set and its flags into the working set.
void view_revert_working_colours();
// Copies the working set and its flags into the applied set (no rebuild).
void view_commit_working_colours();

// Restores the default colours and switches (part of def_reset_state).
void cfg_reset_colour_sets();
