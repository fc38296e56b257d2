// Picking in the view (see picking.h).
#include "view/picking.h"

#include <algorithm>
#include <cmath>

#include "machine/kinematics.h"
#include "platform/platform.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/view_transform.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/worker_flags.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

// Finds the surface point or vice vertex that best fits a cursor pixel. A search projects points
// to the screen, keeps those inside a small window as candidates and notes the largest depth;
// view_choose_candidate then weighs screen distance against depth behind that value.
// view_pick_point publishes the winner as the picked point with its line number, while
// view_pick_surface_point only hands it back to the caller. Both fill the same static buffers, so
// a result has to be copied out before the next search.
int32_t picked_line_number = 0;
int32_t measure_axis_locks[3] = {0, 0, 0};

namespace {

// The candidate buffers of the pick (fixed, never allocated).
PickCandidate surface_candidates[PICK_SURFACE_MAX];
// Runs parallel to surface_candidates: index k means the same point in both, and likewise in
// surface_refs. Each search fills only the arrays it is given, so the other one keeps entries of
// an earlier search.
int32_t surface_line_values[PICK_SURFACE_MAX];
DexelSegmentRef surface_refs[PICK_SURFACE_MAX];
PickCandidate vice_candidates[PICK_VICE_MAX];

// Starting value for the running maximum of the depths; it is handed back unchanged when a search
// finds no candidate.
constexpr double NO_DEPTH = -99999999.0;

// The search window around the cursor: a candidate's pixel lies strictly inside the square of half
// side r and strictly closer than r.
struct PickWindow {
  // Cursor position and radius, all in pixels.
  double cx, cy, r;
  double scale;  // pixel distance to scaled distance
};

// Turns and projects a model point; 1 with its depth and pixel distance when inside the window.
inline bool in_window(const PickWindow& w, const double point[3], double* depth, double* distance) {
  double turned[3], pixel[2];
  kin_apply_rotary_view_transform(point, turned);
  view_project_to_screen(turned, depth, pixel);
  const double dx = pixel[0] - w.cx, dy = pixel[1] - w.cy;
  // The square test spares most points the square root. It is written as a negation so that a
  // coordinate that is not a number is refused too.
  if (!(std::fabs(dx) < w.r && std::fabs(dy) < w.r)) return false;
  *distance = std::sqrt(dx * dx + dy * dy);
  return *distance < w.r;
}


// The view-space coordinates of a display-frame point as view_project_to_screen computes them:
// screen-plane x, y and the depth (before the perspective division).
void view_space_of(const double turned[3], double out[3]) {
  double q[3];
  // The rotation centre is held in display units, so the point is divided by display_scale before
  // the subtraction. Zoom is applied about that centre, which therefore always lands at the
  // screen-plane origin.
  for (int i = 0; i < 3; ++i) q[i] = (turned[i] / display_scale - view_rotation_centre[i]) * view_zoom;
  if (view_code > 0) view_code_rotate_point(q);
  const double ca = view_angle_trig[VIEW_TRIG_COS_A], sa = view_angle_trig[VIEW_TRIG_SIN_A];
  const double cb = view_angle_trig[VIEW_TRIG_COS_B], sb = view_angle_trig[VIEW_TRIG_SIN_B];
  // Azimuth first, then elevation. With A = 0 and B = 0 the axes pass straight through; with A = 0
  // and B = 90, screen y becomes q[2] and the depth becomes -q[1].
  const double u = sa * q[0] + ca * q[1];
  out[0] = ca * q[0] - sa * q[1];
  out[1] = cb * u + sb * q[2];
  out[2] = cb * q[2] - sb * u;
}

// The whole road of a grid point to the screen plane: the work's placement, the rotary view turn
// and the view transform are all affine, so they compose into one 3 x 4 map, taken from the images
// of the origin and the unit vectors. Each entry then costs a few multiplications instead of three
// calls; the perspective division follows as in view_project_to_screen.
struct PickProjector {
  // Holds only for the view, rotary positions and placement at the time of build, so it has to be
  // rebuilt after any of them changes.
  double m[3][4];  // rows: screen x, screen y, depth; columns: x, y, z, constant
  bool perspective;
  double pixel_scale, half_width, half_height;

  void build(const WorkModel& work) {
    auto image = [&](const double grid_point[3], double out[3]) {
      double placed[3], turned[3];
      // The order matters: the work's own placement first, then the rotary turn, then the view.
      // The result must match what in_window gets for a vice vertex.
      if (work.transformed)
        geom_mat34_apply(work.placement, grid_point, placed);
      else
        placed[0] = grid_point[0], placed[1] = grid_point[1], placed[2] = grid_point[2];
      kin_apply_rotary_view_transform(placed, turned);
      view_space_of(turned, out);
    };
    const double zero[3] = {0, 0, 0};
    double base[3];
    image(zero, base);
    for (int r = 0; r < 3; ++r) m[r][3] = base[r];
    for (int c = 0; c < 3; ++c) {
      double unit[3] = {0, 0, 0}, img[3];
      unit[c] = 1.0;
      image(unit, img);
      // The image of a unit vector still contains the constant part, so that is taken off. If the
      // origin lands at 5 and unit x at 7, the entry is 2, and x = 10 maps to 2 * 10 + 5 = 25.
      for (int r = 0; r < 3; ++r) m[r][c] = img[r] - base[r];
    }
    perspective = perspective_view != 0;
    pixel_scale = perspective ? perspective_pixel_scale : view_half_height;
    half_width = view_half_width;
    half_height = view_half_height;
  }
  // Screen-plane x, y and depth of a grid point.
  void apply(const double p[3], double out[3]) const {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
  }
  // Pixel of screen-plane coordinates at a depth.
  void pixel(const double v[3], double* px, double* py) const {
    // A point at the camera's own depth divides by 0 here; the infinite or undefined pixel then
    // fails the window test in the search.
    const double w = perspective ? pixel_scale / std::fabs(v[2] + camera_distance) : pixel_scale;
    *px = w * v[0] + half_width;
    *py = half_height - w * v[1];
  }
};

}  // namespace

int32_t view_work_readable() {
  // Without a running worker the other flags do not matter. The acquiring loads make visible what
  // the worker wrote before a releasing store of the flag read here.
  if (!worker_running.load(std::memory_order_acquire)) return 1;
  return worker_paused.load(std::memory_order_acquire) || redraw_requested.load(std::memory_order_acquire) ? 1 : 0;
}

double view_pick_radius(int32_t nx, int32_t ny, int32_t nz) {
  // The 1 in the list keeps the division below from meeting 0 cells.
  const int32_t cells = std::max({nx, ny, nz, 1});
  // The window follows the size of a cell on the screen: width 800, zoom 1 and 200 cells give 2.8
  // pixels, while 1000 cells would give 0.56 and are raised to 1.
  double r = view_window_size[0] * view_zoom * 0.7 / cells;
  if (!(r >= 1.0)) r = 1.0;
  // Applied last, so the view height wins even over the minimum of 1; a height of 0 leaves an
  // empty window.
  if (r > view_window_size[1]) r = view_window_size[1];
  return r;
}

// The arrays passed in must hold at least as many entries as the capacity after its cut to
// PICK_SURFACE_MAX. When it is reached the search stops at once, so lines later in the Z, X, Y
// order are not looked at.
void view_collect_surface_points(int32_t x, int32_t y, PickCandidate* candidates, int32_t* line_values,
                                 DexelSegmentRef* refs, int32_t capacity, int32_t* count, double* largest_depth) {
  *count = 0;
  *largest_depth = NO_DEPTH;
  // The count and depth are already set above, so a caller sees a clean "nothing found" on each
  // early return.
  if (!work_defined || capacity <= 0 || !view_work_readable()) return;
  capacity = std::min(capacity, PICK_SURFACE_MAX);
  const WorkModel& work = work_models[current_work_index];
  if (work.nx <= 0 || work.z_counts == nullptr) return;
  const PickWindow win{static_cast<double>(x), static_cast<double>(y), view_pick_radius(work.nx, work.ny, work.nz),
                       view_zoom / display_scale};
  // Grids in the order Z lines (ny rows of nx), X lines (nz rows of ny), Y lines (nx rows of nz);
  // inner and outer cross axis and the axis along the line.
  struct Grid {
    // The axis fields are 0, 1, 2 for x, y, z and index both the grid point and the columns of the
    // projector; ref_grid is the number stored in the segment reference.
    int32_t ref_grid, axis_inner, axis_outer, axis_line, count_inner, count_outer;
    const double *coords_inner, *coords_outer;
    int32_t capacity;
    const int32_t* counts;
    const double* positions;
    const int32_t* values;
  };
  const Grid grids[3] = {
      {2, 0, 1, 2, work.nx, work.ny, work.coords_x, work.coords_y, work.capacity_z, work.z_counts, work.z_positions,
       work.z_values},
      {0, 1, 2, 0, work.ny, work.nz, work.coords_y, work.coords_z, work.capacity_x, work.x_counts, work.x_positions,
       work.x_values},
      {1, 2, 0, 1, work.nz, work.nx, work.coords_z, work.coords_x, work.capacity_y, work.y_counts, work.y_positions,
       work.y_values},
  };
  PickProjector proj;
  // Built once per search, since view and placement stay the same throughout the loops.
  proj.build(work);
  int32_t n = 0;
  double deepest = NO_DEPTH;
  for (const Grid& g : grids) {
    // A grid without data is passed over, and the others are still searched.
    if (g.counts == nullptr || g.positions == nullptr) continue;
    // Along a line only the line coordinate changes: its column of the map.
    const double step[3] = {proj.m[0][g.axis_line], proj.m[1][g.axis_line], proj.m[2][g.axis_line]};
    for (int32_t second = 0; second < g.count_outer; ++second) {
      for (int32_t first = 0; first < g.count_inner; ++first) {
        // The inner index runs fastest: with 100 inner cells, first = 3 and second = 2 give cell
        // 203. The product is taken in 64 bits so that large grids do not overflow.
        const int64_t cell = first + static_cast<int64_t>(second) * g.count_inner;
        const int32_t entries = g.counts[cell];
        if (entries <= 0) continue;
        const double* pos = work_cell_positions(g.positions, g.counts, cell, g.capacity);
        double grid_point[3];
        grid_point[g.axis_inner] = g.coords_inner[first];
        grid_point[g.axis_outer] = g.coords_outer[second];
        // With 0 on the line axis, base is the image of the line's foot, to which each entry adds
        // its own part.
        grid_point[g.axis_line] = 0.0;
        double base[3];
        proj.apply(grid_point, base);
        for (int32_t e = 0; e < entries; ++e) {
          const double t = pos[e];
          // The same result as a full apply, with one multiplication per row: base x 12, step 0.5
          // and t = 30 give 27.
          const double v[3] = {base[0] + step[0] * t, base[1] + step[1] * t, base[2] + step[2] * t};
          double px, py;
          proj.pixel(v, &px, &py);
          const double dx = px - win.cx, dy = py - win.cy;
          if (!(std::fabs(dx) < win.r && std::fabs(dy) < win.r)) continue;
          const double distance = std::sqrt(dx * dx + dy * dy);
          if (!(distance < win.r)) continue;
          // The model point is worked out only for hits. It includes the placement but not the
          // rotary turn, which callers apply themselves when they need it.
          grid_point[g.axis_line] = t;
          double point[3];
          if (work.transformed)
            geom_mat34_apply(work.placement, grid_point, point);
          else
            point[0] = grid_point[0], point[1] = grid_point[1], point[2] = grid_point[2];
          const double depth = v[2];
          candidates[n] = PickCandidate{point[0], point[1], point[2], depth, distance * win.scale};
          if (line_values != nullptr) {
            const int32_t* val = nullptr;
            if (g.values != nullptr)
              val = work_cell_values(g.positions, g.values, g.counts, cell, g.capacity);
            // A grid without line values gives 0, the value for an end that no cut made.
            line_values[n] = val != nullptr ? val[e] : 0;
          }
          // Keeps the way back to the dexel entry, since the coordinates alone do not tell which
          // grid or entry they came from.
          if (refs != nullptr) refs[n] = DexelSegmentRef{g.ref_grid, first, second, cell, e};
          if (depth > deepest) deepest = depth;
          // Tested after the increment, so the last slot is used and n never passes the capacity.
          // Both outputs are written before leaving.
          if (++n >= capacity) {
            *count = n;
            *largest_depth = deepest;
            return;
          }
        }
      }
    }
  }
  *count = n;
  *largest_depth = deepest;
}

void view_collect_vice_vertices(int32_t x, int32_t y, PickCandidate* candidates, int32_t capacity, int32_t* count,
                                double* largest_depth) {
  *count = 0;
  *largest_depth = NO_DEPTH;
  // Cut before the test, so a capacity of 0 or less leaves before any slot is written.
  capacity = std::min(capacity, PICK_VICE_MAX);
  if (capacity <= 0) return;
  const PickWindow win{static_cast<double>(x), static_cast<double>(y), PICK_VICE_RADIUS, view_zoom / display_scale};
  int32_t n = 0;
  double deepest = NO_DEPTH;
  // Keeps the loop inside the mesh list even if the count is negative or too large.
  const int32_t meshes = std::clamp(vice_model_count, 0, static_cast<int32_t>(PART_MODEL_LIST_MAX));
  for (int32_t m = 0; m < meshes; ++m) {
    for (const StlTriangle& t : vice_meshes[m].triangles) {
      for (int32_t v = 0; v < 3; ++v) {
        // The corners start at the fourth value of t.v: offsets 3, 6 and 9. A corner shared by
        // several triangles is met once for each of them.
        const double* point = t.v + 3 + 3 * v;
        double depth, distance;
        if (!in_window(win, point, &depth, &distance)) continue;
        candidates[n] = PickCandidate{point[0], point[1], point[2], depth, distance * win.scale};
        if (depth > deepest) deepest = depth;
        if (++n >= capacity) {
          *count = n;
          *largest_depth = deepest;
          return;
        }
      }
    }
  }
  *count = n;
  *largest_depth = deepest;
}

int32_t view_choose_candidate(const PickCandidate* candidates, int32_t count, double largest_depth,
                              const int32_t* locks, const double locked_point[3]) {
  int32_t best = -1;
  double best_metric = 0.0;
  for (int32_t k = 0; k < count; ++k) {
    const PickCandidate& c = candidates[k];
    // Compared exactly, without a tolerance: a coordinate copied from an earlier candidate matches
    // itself, while one that differs in the last digit is refused.
    if (locks != nullptr && ((locks[0] && c.x != locked_point[0]) || (locks[1] && c.y != locked_point[1]) ||
                             (locks[2] && c.z != locked_point[2])))
      continue;
    // Never negative, because largest_depth is the maximum over the whole search. It is not
    // lowered when locks rule out the nearest candidate.
    const double d = largest_depth - c.depth;
    // With a largest depth of 10, distance 3 at depth 10 gives 3, while distance 1 at depth 6
    // gives about 4.1: the nearer surface wins although it lies further from the cursor.
    const double metric = std::sqrt(c.scaled_distance * c.scaled_distance + d * d);
    // The first candidate that passes the locks is taken whatever its metric; after that only a
    // strictly smaller one replaces it.
    if (best < 0 || metric < best_metric) {
      best = k;
      best_metric = metric;
    }
  }
  return best;
}

int32_t view_pick_point(int32_t mode, int32_t x, int32_t y, int32_t shift_down) {
  // Shift asks for the vices only if there are any; without a defined work they are the sole
  // target in mode 1, even when none exist.
  const bool vices = mode == 1 && (!work_defined || (shift_down && vice_model_count > 0));
  int32_t count = 0;
  double deepest = NO_DEPTH;
  const PickCandidate* candidates;
  if (vices) {
    view_collect_vice_vertices(x, y, vice_candidates, PICK_VICE_MAX, &count, &deepest);
    candidates = vice_candidates;
  } else {
    view_collect_surface_points(x, y, surface_candidates, surface_line_values, nullptr, PICK_SURFACE_MAX, &count,
                                &deepest);
    candidates = surface_candidates;
  }
  // picked_point serves here as the reference for the locks and is overwritten below, so a locked
  // coordinate keeps its value from pick to pick.
  const int32_t k = view_choose_candidate(candidates, count, deepest, measure_axis_locks, picked_point);
  if (k < 0) return 0;
  const PickCandidate& c = candidates[k];
  // The same coordinates leave the line number and the marker as they were, even if another entry
  // at that place was chosen.
  if (c.x == picked_point[0] && c.y == picked_point[1] && c.z == picked_point[2]) return 1;
  picked_point[0] = c.x;
  picked_point[1] = c.y;
  picked_point[2] = c.z;
  // Vice vertices carry no NC line.
  picked_line_number = vices ? 0 : surface_line_values[k];
  // Set together with the point and its line, so the three describe the same pick.
  picked_point_marker = 2;
  return 2;
}

int32_t view_pick_surface_point(int32_t x, int32_t y, double point[3], DexelSegmentRef* ref) {
  int32_t count = 0;
  double deepest = NO_DEPTH;
  view_collect_surface_points(x, y, surface_candidates, nullptr, surface_refs, PICK_SURFACE_MAX, &count, &deepest);
  // Without locks any candidate passes, so this fails only when the search found none.
  const int32_t k = view_choose_candidate(surface_candidates, count, deepest, nullptr, nullptr);
  // The point and ref of the caller stay untouched in this case, so the return value must be
  // tested first.
  if (k < 0) return 0;
  point[0] = surface_candidates[k].x;
  point[1] = surface_candidates[k].y;
  point[2] = surface_candidates[k].z;
  if (ref != nullptr) *ref = surface_refs[k];
  return 1;
}

// The candidate buffers need no clearing, because they are read only up to the count of a fresh
// search. picked_point and its marker are not changed here.
void view_reset_picking() {
  picked_line_number = 0;
  for (int32_t& v : measure_axis_locks) v = 0;
}
