// The view folder's one reset; see view_reset.h.
#include "view/view_reset.h"

#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/frame_renderer.h"
#include "view/display_lists.h"
#include "view/machine_parts.h"
#include "view/tool_lists.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/path_pick.h"
#include "view/picking.h"
#include "view/rebuild_guard.h"
#include "view/surface/block_mesh.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"

// Puts the whole view back to its start-up state by calling each module's own reset once, holding
// no values itself. view_reset_transform runs first and sets a 1 x 1 size, which also writes the
// axis triad's geometry, so view_reset_axes_markers comes after it and has the last word on the
// triad.
void view_reset_state() {
  view_reset_transform();
  view_reset_display_lists();
  view_reset_colour_tables();
  view_reset_axes_markers();
  view_reset_frame_renderer();
  view_reset_machine_parts();
  view_reset_tool_lists();
  view_reset_window_state();
  view_reset_mouse_navigation();
  view_reset_picking();
  view_reset_measurement();
  view_reset_path_pick();
  view_reset_block_mesh();
  view_reset_rebuild_guard();
  view_reset_input_state();
  view_reset_keys();
}
