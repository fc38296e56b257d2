// The work's display lists by drawing style and the base-shape list; see work_lists.h.
#include "view/work_lists.h"

#include <algorithm>

#include "view/axes_markers.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/gl_draw.h"
#include "view/gl_lists.h"
#include "view/rebuild_guard.h"
#include "view/surface/block_mesh.h"
#include "view/view_transform.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "workmodel/work_model.h"

namespace {

// One grid's points: cell (outer, inner) holds the entries along the grid's axis; point() places
// the work coordinates of an entry.
template <typename Point>
void draw_grid_points(const WorkModel& work, int32_t grid, int32_t capacity, const int32_t* counts,
                      const double* positions, int32_t n_outer, int32_t n_inner, Point point) {
  // Leaves before begin, so no point batch is opened without its end.
  if (counts == nullptr || positions == nullptr) return;
  const GlDrawCalls& gl = *view_gl_draw_calls;
  // The placement holds a rotation stored by columns in entries 0 to 8 and the shift in 9 to 11,
  // in model units; the division by display_scale comes after both.
  const double* t = work.placement + 9;
  const double* r = work.placement;
  const double s = display_scale;
  gl.begin(DRAW_POINTS);
  for (int32_t outer = 0; outer < n_outer; ++outer) {
    for (int32_t inner = 0; inner < n_inner; ++inner) {
      // The inner index runs fastest: outer 2, inner 3 with 10 inner cells is cell 23. Widening
      // before the multiplication keeps large grids from overflowing 32 bits.
      const int64_t cell = inner + static_cast<int64_t>(outer) * n_inner;
      const int32_t n = counts[cell];
      if (n <= 0) continue;
      const double* p = work_cell_positions(positions, counts, cell, capacity);
      for (int32_t k = 0; k < n; ++k) {
        double w[3];
        point(outer, inner, p[k], w);
        const double v[3] = {(r[0] * w[0] + r[3] * w[1] + r[6] * w[2] + t[0]) / s,
                             (r[1] * w[0] + r[4] * w[1] + r[7] * w[2] + t[1]) / s,
                             (r[2] * w[0] + r[5] * w[1] + r[8] * w[2] + t[2]) / s};
        // Each grid owns two neighbouring colours, and the entries along a cell alternate between
        // them: grid 1 uses 2 for even entries and 3 for odd ones.
        gl.colour(end_point_colours[2 * grid + (k & 1)]);
        gl.vertex(v);
      }
    }
  }
  gl.end();
}

}  // namespace

void view_draw_x_end_points(const WorkModel& work) {
  const double* cy = work.coords_y;
  const double* cz = work.coords_z;
  draw_grid_points(work, 0, work.capacity_x, work.x_counts, work.x_positions, work.nz, work.ny,
                   [&](int32_t i, int32_t j, double e, double w[3]) {
                     // The outer index i walks Z and the inner j walks Y, matching the nz and ny
                     // passed above. Swapping either pair alone would put the points at wrong
                     // coordinates.
                     w[0] = e, w[1] = cy[j], w[2] = cz[i];
                   });
}

void view_draw_y_end_points(const WorkModel& work) {
  const double* cx = work.coords_x;
  const double* cz = work.coords_z;
  draw_grid_points(work, 1, work.capacity_y, work.y_counts, work.y_positions, work.nx, work.nz,
                   [&](int32_t i, int32_t j, double e, double w[3]) {
                     // Here the outer index is X and the inner one Z.
                     w[0] = cx[i], w[1] = e, w[2] = cz[j];
                   });
}

void view_draw_z_end_points(const WorkModel& work) {
  const double* cx = work.coords_x;
  const double* cy = work.coords_y;
  draw_grid_points(work, 2, work.capacity_z, work.z_counts, work.z_positions, work.ny, work.nx,
                   [&](int32_t i, int32_t j, double e, double w[3]) {
                     // Here the outer index is Y and the inner one X.
                     w[0] = cx[j], w[1] = cy[i], w[2] = e;
                   });
}

int32_t view_build_work_lists(WorkModel& work, int32_t* list_ids, int32_t style) {
  // Leaves before the flag is taken, so a hidden work keeps its pending rebuild until it is shown.
  if (work_display_mode == 0) return 0;
  const int32_t level = work.current_level;
  if (level < 0 || static_cast<size_t>(level) >= work_list_dirty.size()) return 0;
  DirtyFlag& flag = work_list_dirty[static_cast<size_t>(level)];
  if (!view_take_dirty(flag)) return 0;
  if (style == 0 || style == 1) {
    if (list_ids == nullptr) return 0;
    // Styles 0 and 1 rebuild the work's blocks under their own ids and pass that result on; styles
    // 2 to 5 share the single point list and return 1 once it is built.
    const int32_t r = view_rebuild_work_blocks(work, list_ids, style);
    if (r == VIEW_LISTS_NO_MEMORY) view_raise_dirty(flag);  // the marked blocks wait for memory
    return r;
  }
  if (style < 2 || style > 5 || display_list_base == 0 || point_marker_list_id <= 0 || work.nx < 2) return 0;
  view_begin_rebuild();
  const uint32_t id = static_cast<uint32_t>(point_marker_list_id);
  if (view_is_list(id)) view_delete_lists(id, 1);
  view_new_list(id);
  // The size goes into the list, so a later zoom shows in the points only after a rebuild. Zoom 10
  // gives 5 pixels; zoom 4 or less gives the minimum of 2.
  view_gl_draw_calls->point_size(static_cast<float>(std::max(2.0, view_zoom / 2.0)));
  // Styles 2, 3 and 4 draw the X, Y and Z grid alone, and 5 draws all three into the same list.
  if (style == 2 || style == 5) view_draw_x_end_points(work);
  if (style == 3 || style == 5) view_draw_y_end_points(work);
  if (style == 4 || style == 5) view_draw_z_end_points(work);
  view_end_list();
  view_end_rebuild();
  return 1;
}

void view_build_base_shape_list() {
  const uint32_t id = view_fixed_list_id(FIXED_LIST_BASE_SHAPE);
  if (id == 0) return;
  // The old list goes before the size check, so a base shape that has become empty also disappears
  // from the view.
  if (view_is_list(id)) view_delete_lists(id, 1);
  WorkModel& base = base_shape_model;
  if (base.nx < 2) return;
  view_begin_rebuild();
  if (view_prepare_mesh_tables(base) == 1) {
    // The mesh builder takes its pen 0 colour from this shared pointer. It is lent to the base
    // shape for one build and handed back, or later work blocks would be drawn in the base shape's
    // colour.
    mesh_pen0_colour = &base_shape_rgba;
    view_build_block_mesh(base, 0, 0, base.nx - 1, 0, base.ny - 1, 0, base.nz - 1, id);
    mesh_pen0_colour = &work_rgba;
    view_free_mesh_tables();
  } else {
    view_raise_dirty(base_shape_list_dirty);  // built when memory allows
  }
  view_end_rebuild();
}
