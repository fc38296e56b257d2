// RGBA colour tables of the view; see colour_tables.h.
#include "view/colour_tables.h"

float background_rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};

void view_reset_colour_tables() {
  background_rgba[0] = background_rgba[1] = background_rgba[2] = 0.0f;
  background_rgba[3] = 1.0f;
}
