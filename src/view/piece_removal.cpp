// Removal of a separated piece of the work (see piece_removal.h).
#include "view/piece_removal.h"

#include "platform/shell_values.h"
#include "run/long_edit_guard.h"
#include "run/run_state.h"
#include "run/status_display.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/picking.h"
#include "workfiles/piece_selection.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace {

// The new undo level keeps the display ids of the level it copies.
void follow_undo_push(WorkModel& work) {
  view_copy_block_list_ids(work, block_list_ids[view_work_record_index(work)]);
  work_bind_grid_views(work);
}

}  // namespace

int32_t view_remove_separated_piece(int32_t x, int32_t y, int32_t keep) {
  if (!work_defined || run_mode != 0 || long_edit_active()) return 0;
  double point[3];
  DexelSegmentRef ref{};
  // Delete over empty space does nothing.
  if (view_pick_surface_point(x, y, point, &ref) != 1) return 0;
  picked_point[0] = point[0];
  picked_point[1] = point[1];
  picked_point[2] = point[2];
  WorkModel& work = work_models[current_work_index];
  const int32_t rc = workedit_select_piece(work, ref, keep, follow_undo_push);
  sim_status_set_part(0, "");
  if (rc != 1) return 0;
  work_bind_grid_views(work);
  return 1;
}
