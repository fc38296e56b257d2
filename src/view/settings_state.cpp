/*
 * Holds the view settings as globals and gives them their defaults at start-up through the
 * initialiser at the end. Colour edits go to the working set; committing copies it over the
 * applied set and reverting copies back. The sines and cosines are a cache, so code that changes
 * an angle must call view_update_angle_sines afterwards.
 */
#include "view/settings_state.h"

#include <cmath>
#include <cstring>

int32_t applied_colours[COLOUR_SLOT_COUNT];
int32_t pen_colour_flags[2][PEN_COLOUR_COUNT];
int32_t working_colours[COLOUR_SLOT_COUNT];
int32_t working_pen_colour_flags[2][PEN_COLOUR_COUNT];
int32_t view_colours_dirty = 0;

double view_angle_a = 315.0;
double view_angle_b = 45.0;
double home_angle_a = 315.0;
double home_angle_b = 45.0;
double view_angle_trig[4];

std::vector<uint8_t> work_list_dirty(2, 0);

int32_t path_display = 1;
int32_t path_display_linear = 0;

void view_revert_working_colours() {
  std::memcpy(working_colours, applied_colours, sizeof working_colours);
  std::memcpy(working_pen_colour_flags, pen_colour_flags, sizeof working_pen_colour_flags);
}

void view_commit_working_colours() {
  std::memcpy(applied_colours, working_colours, sizeof applied_colours);
  std::memcpy(pen_colour_flags, working_pen_colour_flags, sizeof pen_colour_flags);
}

void view_apply_colour_settings() {
  view_commit_working_colours();
  view_colours_dirty = 1;
}

// At the default angles of 315 and 45 degrees the four values are about -0.707, 0.707, 0.707 and
// 0.707.
void view_update_angle_sines() {
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  view_angle_trig[0] = std::sin(view_angle_a * kDegree);
  view_angle_trig[1] = std::cos(view_angle_a * kDegree);
  view_angle_trig[2] = std::sin(view_angle_b * kDegree);
  view_angle_trig[3] = std::cos(view_angle_b * kDegree);
}

void view_reset_settings_state() {
  for (const ColourKeyDefault& k : colour_setting_keys) cfg_parse_settings_colour(k.default_text, applied_colours[k.slot]);
  for (auto& row : pen_colour_flags)
    for (int32_t& f : row) f = 1;
  // Must follow the loops above, since it copies the applied set they fill.
  view_revert_working_colours();
  view_colours_dirty = 0;
  view_angle_a = home_angle_a = 315.0;
  view_angle_b = home_angle_b = 45.0;
  view_update_angle_sines();
  work_list_dirty.assign(2, 0);
  path_display = 1;
  path_display_linear = 0;
}
namespace {
// Defined last because variables of one file initialise in order: work_list_dirty must be
// constructed before the reset assigns to it.
const int view_settings_defaults_applied = (view_reset_settings_state(), 1);
}  // namespace
