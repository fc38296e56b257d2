/*
 * Stores the applied and working colour sets and copies them whole in either direction, colours
 * and display switches together. A reset parses the default texts into the applied set, then
 * copies that to the working set, so both start equal.
 */
#include "definitions/colour_sets.h"

#include <cstring>

#include "definitions/colours.h"

int32_t applied_colours[COLOUR_SLOT_COUNT];
int32_t pen_colour_flags[2][PEN_COLOUR_COUNT];
int32_t working_colours[COLOUR_SLOT_COUNT];
int32_t working_pen_colour_flags[2][PEN_COLOUR_COUNT];

void view_revert_working_colours() {
  std::memcpy(working_colours, applied_colours, sizeof working_colours);
  std::memcpy(working_pen_colour_flags, pen_colour_flags, sizeof working_pen_colour_flags);
}

void view_commit_working_colours() {
  std::memcpy(applied_colours, working_colours, sizeof applied_colours);
  std::memcpy(pen_colour_flags, working_pen_colour_flags, sizeof pen_colour_flags);
}

void cfg_reset_colour_sets() {
  for (const ColourKeyDefault& k : colour_setting_keys) cfg_parse_settings_colour(k.default_text, applied_colours[k.slot]);
  for (auto& row : pen_colour_flags)
    for (int32_t& f : row) f = 1;
  view_revert_working_colours();
}
namespace {
// Fills both sets during static initialisation; the key table consists of constants and is ready
// by then.
const int colour_defaults_applied = (cfg_reset_colour_sets(), 1);
}  // namespace
