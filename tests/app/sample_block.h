// The sample settings' block stock as the work of the windowed tests: centred, fitted, seen from the
// usual angles, with the machine, tool and helpers hidden. False when the block or its display
// lists could not be made.
#pragma once

#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "view/display_lists.h"
#include "view/view_transform.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <algorithm>


inline bool define_sample_block() {
  WorkModel& work = work_models[0];
  work.level_count = undo_level_count;
  const double box[6] = {std::min(stock_min_corner[0], stock_max_corner[0]), std::min(stock_min_corner[1], stock_max_corner[1]),
                         std::min(stock_min_corner[2], stock_max_corner[2]), std::max(stock_min_corner[0], stock_max_corner[0]),
                         std::max(stock_min_corner[1], stock_max_corner[1]), std::max(stock_min_corner[2], stock_max_corner[2])};
  bool ok = work_create_box(work, box, 1.0) == 1;
  work_bind_grid_views(work);
  ok = view_alloc_block_list_ids(work, &block_list_ids[0]) == 1 && ok;
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  work_defined = 1;
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  view_code = 0;
  rotary_type = ROTARY_NONE;
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  display_scale = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  for (int i = 0; i < 3; ++i) view_rotation_centre[i] = (box[i] + box[i + 3]) / 2.0 / display_scale;
  view_fit_zoom = 1.0;
  view_zoom = 1.0;
  view_angle_a = 30;
  view_angle_b = 60;
  view_update_angle_sines();
  return ok;
}
