// The view folder's one reset; see view_reset.h.
#include "view/view_reset.h"

#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/view_transform.h"

void view_reset_state() {
  view_reset_transform();
  view_reset_display_lists();
  view_reset_colour_tables();
}
