// Works for the work-display tests: a box with its list ids, and pockets cut by the real cutting
// step with a flat end mill of a chosen pen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/platform.h"
#include "definitions/display_flags.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "view/display_lists.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace workdisplay {

// The current work as a box {min x, y, z, max x, y, z} on the pitch with `levels` undo levels, its
// list ids allocated and every block marked changed, work lists raised.
inline WorkModel& make_box(const double box[6], double pitch, int32_t levels = 1) {
  WorkModel& w = work_models[0];
  w.level_count = levels;
  EXPECT_EQ(work_create_box(w, box, pitch), 1);
  EXPECT_EQ(view_alloc_block_list_ids(w, &block_list_ids[0]), 1);
  view_update_point_marker_list_id(w);
  for (int32_t b = 0; b < w.block_count; ++b) w.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[static_cast<size_t>(w.current_level)]);
  work_defined = 1;
  return w;
}

// Clears the rectangle [x0, x1] x [y0, y1] (tool centre range) down to z with a flat end mill of
// the diameter, cutting with pen `pen`, in straight passes along X a third of the diameter apart.
inline void cut_pocket(WorkModel& w, double x0, double y0, double x1, double y1, double z, double diameter,
                       int32_t pen) {
  work_bind_grid_views(w);
  motion_kind = 1;
  current_tool = ToolEntry{};
  current_tool.defined = 1;
  current_tool.type = FLAT;
  current_tool.diameter = static_cast<float>(diameter);
  current_tool.corner_radius = 0.0f;
  current_tool.length = 80.0f;
  tool_current_lengths = ToolLengthEntry{};
  tool_current_lengths.semicolon_value = -1.0f;
  current_holder = HolderProfile{};
  tool_derive_current_geometry(-1);
  tool_pen_attribute = static_cast<uint8_t>(pen * 16);
  const double up[3] = {0, 0, 1};
  const double step = diameter / 3.0;
  for (double y = y0;; y += step) {
    if (y > y1) y = y1;
    const int n = static_cast<int>(std::ceil((x1 - x0) / 0.25));
    for (int k = 0; k <= n; ++k) {
      const double tip[3] = {x0 + (x1 - x0) * k / (n > 0 ? n : 1), y, z};
      work_cut_step(w, tip, up);
    }
    if (y >= y1) break;
  }
}

}  // namespace workdisplay
