// The XYZ cut (see xyz_cut.h): the axis-aligned keep and remove passes, the plane cut, and the
// choice between them.
#include "workfiles/xyz_cut.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "run/long_edit_guard.h"
#include "workfiles/work_offset.h"
#include "workfiles/work_offset_internal.h"
#include "workmodel/work_line_index.h"
#include "workmodel/geometry.h"
#include "workmodel/work_model.h"

using namespace workedit_detail;

// Cuts the dexel lines of a work to a box, or cuts the box out of them. workedit_cut_xyz turns the
// box into grid bounds when its faces lie square to the grid, and otherwise into six planes, then
// runs one pass over the X, Y and Z line grids. Each line is loaded into a shared scratch, clipped
// there and stored back. The globals below steer the cut, so the coordinate choice must be set
// before the planes are built, and the inside flags before a cut that goes by planes.
double xyz_cut_min_corner[3] = {0, 0, 0};
double xyz_cut_max_corner[3] = {0, 0, 0};
int32_t xyz_cut_in_work_coordinates = 0;
int32_t xyz_cut_remove_range = 0;
int32_t xyz_cut_bound_inside[6] = {0, 0, 0, 0, 0, 0};

namespace {

// Stands for an open end: cutting from here to a bound removes everything on that side of the
// line, so work coordinates must stay well within it.
constexpr double FAR_END = 99999999.0;

// Line buffers of one cut: the line being cut and, for the plane remove mode, its copy.
struct CutScratch {
  // Entries come in pairs along the line, the start and the end of each stretch of material, in
  // ascending order.
  double positions[DEXEL_CELL_MAX];
  uint8_t attributes[DEXEL_CELL_MAX];
  int32_t values[DEXEL_CELL_MAX];
  double copy_positions[DEXEL_CELL_MAX];
  uint8_t copy_attributes[DEXEL_CELL_MAX];
  int32_t copy_values[DEXEL_CELL_MAX];
  // store 0: a trial pass that only counts the lines that would grow too long.
  int32_t store = 1;
  // A line counted here has not been stored, so the work still holds its old entries.
  int64_t lines_too_long = 0;
  int64_t lines_not_stored = 0;
};

// Loads a line into the scratch; false for an empty line (or one that cannot be loaded).
bool load(const GridLines& g, int64_t cell, double* p, uint8_t* a, int32_t* v, int32_t& n) {
  n = 0;
  if (g.counts[cell] <= 0) return false;
  return work_load_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, p, a, v, n) == 1 && n > 0;
}

// Every write to the work passes through here, so clearing the store flag turns any of the three
// passes into a dry run.
void store(const GridLines& g, int64_t cell, const double* p, const uint8_t* a, const int32_t* v, int32_t n,
           CutScratch& s) {
  if (!s.store) return;
  if (work_store_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, p, a, v, n) != 1)
    ++s.lines_not_stored;
}

// Storing a count of 0 empties the line; the scratch contents passed along do not matter.
void empty_line(const GridLines& g, int64_t cell, CutScratch& s) {
  if (g.counts[cell] <= 0 || !s.store) return;
  store(g, cell, s.positions, s.attributes, s.values, 0, s);
}

// Subtracts [lo, hi] from the scratch line; false (counted) when the line would grow too long.
bool cut(CutScratch& s, double* p, uint8_t* a, int32_t* v, int32_t& n, double lo, double hi) {
  // Only the lack of room is a failure. An interval that misses the material still returns true
  // with the line as it was.
  if (work_cut_interval(p, a, v, n, lo, hi, DEXEL_CELL_MAX) == WORK_CELL_NO_ROOM) {
    ++s.lines_too_long;
    return false;
  }
  return true;
}

const double* axis_coords(const WorkModel& w, int axis) {
  return axis == 0 ? w.coords_x : axis == 1 ? w.coords_y : w.coords_z;
}

// Keep mode of an axis-aligned box (grid coordinates lo, hi per axis).
void keep_box(const WorkModel& work, const double lo[3], const double hi[3], CutScratch& s) {
  // Each grid holds its own lines along one axis, so the same box has to be applied to all three.
  for (int axis : {2, 0, 1}) {
    const GridLines g = grid_lines(work, axis);
    const double* cc = axis_coords(work, g.column);
    const double* rc = axis_coords(work, g.row);
    for (int32_t r = 0; r < g.rows; ++r) {
      const bool row_out = rc[r] < lo[g.row] || rc[r] > hi[g.row];
      for (int32_t c = 0; c < g.columns; ++c) {
        // Widened to 64 bits before the product, so that a large grid cannot overflow the cell
        // index.
        const int64_t cell = c + static_cast<int64_t>(r) * g.columns;
        if (g.counts[cell] <= 0) continue;
        // Lines exactly on a face are kept here, while the remove mode leaves them uncut: with X
        // from 10 to 20, the column at 10 survives in both modes.
        if (row_out || cc[c] < lo[g.column] || cc[c] > hi[g.column]) {
          empty_line(g, cell, s);
          continue;
        }
        int32_t n = 0;
        if (!load(g, cell, s.positions, s.attributes, s.values, n)) continue;
        // The first and last entries are enough to tell whether anything sticks out, because the
        // entries ascend.
        const bool below = s.positions[0] < lo[axis], above = s.positions[n - 1] > hi[axis];
        if (!below && !above) continue;
        // Trimming an end never adds entries, so the result needs no check for room. A stretch
        // from 0 to 100 with bounds 20 and 60 becomes 20 to 100 here and 20 to 60 in the next
        // step.
        if (below) work_cut_interval(s.positions, s.attributes, s.values, n, -FAR_END, lo[axis]);
        // The first trim may have emptied the line, when all its material lay below the box.
        if (above && n > 0) work_cut_interval(s.positions, s.attributes, s.values, n, hi[axis], FAR_END);
        store(g, cell, s.positions, s.attributes, s.values, n, s);
      }
    }
  }
}

// Remove mode of an axis-aligned box.
void remove_box(const WorkModel& work, const double box_lo[3], const double box_hi[3], CutScratch& s) {
  double lo[3], hi[3];
  bool flag[3];
  for (int k = 0; k < 3; ++k) {
    const double* c = axis_coords(work, k);
    const double first = c[0], last = c[axis_count(work, k) - 1];
    // A bound at or beyond the grid's edge is pushed 1.0 outside it, so that the strict
    // comparisons below also take the outermost lines. On a grid from 0 to 100, a box from 0 to 50
    // gets lo = -1 and hi = 50.
    lo[k] = box_lo[k] - first < 1e-7 ? first - 1.0 : box_lo[k];
    hi[k] = last - box_hi[k] < 1e-7 ? last + 1.0 : box_hi[k];
    // False when the box spans the whole grid on this axis; the axis then needs no test. Bounds of
    // -1 and 101 around a grid from 0 to 100 give false.
    flag[k] = first < lo[k] || hi[k] < last;
  }
  for (int axis : {2, 0, 1}) {
    const GridLines g = grid_lines(work, axis);
    const double* cc = axis_coords(work, g.column);
    const double* rc = axis_coords(work, g.row);
    for (int32_t r = 0; r < g.rows; ++r) {
      if (flag[g.row] && !(lo[g.row] < rc[r] && rc[r] < hi[g.row])) continue;
      for (int32_t c = 0; c < g.columns; ++c) {
        if (flag[g.column] && !(lo[g.column] < cc[c] && cc[c] < hi[g.column])) continue;
        const int64_t cell = c + static_cast<int64_t>(r) * g.columns;
        if (g.counts[cell] <= 0) continue;
        // The box covers the full length of the line, so the line goes as a whole without being
        // loaded.
        if (!flag[axis]) {
          empty_line(g, cell, s);
          continue;
        }
        int32_t n = 0;
        if (!load(g, cell, s.positions, s.attributes, s.values, n)) continue;
        // This rc is the result code and hides the row coordinates of the same name until the end
        // of the block. Only a result of 1 is written back.
        const int32_t rc = work_cut_interval(s.positions, s.attributes, s.values, n, lo[axis], hi[axis]);
        if (rc == WORK_CELL_NO_ROOM) ++s.lines_too_long;
        else if (rc == 1) store(g, cell, s.positions, s.attributes, s.values, n, s);
      }
    }
  }
}

// The plane cut of every line of every grid.
void cut_by_planes(const WorkModel& work, const XyzCutPlane planes[6], int32_t remove, CutScratch& s) {
  for (int axis : {2, 0, 1}) {
    const GridLines g = grid_lines(work, axis);
    const double* cc = axis_coords(work, g.column);
    const double* rc = axis_coords(work, g.row);
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.columns; ++c) {
        const int64_t cell = c + static_cast<int64_t>(r) * g.columns;
        int32_t n = 0;
        if (!load(g, cell, s.positions, s.attributes, s.values, n)) continue;
        const int32_t original = n;
        if (remove) {
          // The clipping below reduces the scratch line to its part inside the box; the copy keeps
          // the full line, from which that part is then subtracted.
          std::memcpy(s.copy_positions, s.positions, sizeof(double) * n);
          std::memcpy(s.copy_attributes, s.attributes, n);
          std::memcpy(s.copy_values, s.values, sizeof(int32_t) * n);
        }
        bool changed = false;
        for (int pair = 0; pair < 3 && n > 0; ++pair) {
          // One flag set is enough to test both planes of the pair. The flags must come from the
          // same box and coordinates as the planes, or a face that cuts the work is skipped.
          if (xyz_cut_bound_inside[2 * pair] == 0 && xyz_cut_bound_inside[2 * pair + 1] == 0) continue;
          const XyzCutPlane& pmin = planes[2 * pair];
          const XyzCutPlane& pmax = planes[2 * pair + 1];
          // Both planes of a pair share one normal, so the minimum plane's serves for both.
          const double nl = pmin.normal[axis];
          const double across = pmin.normal[g.column] * cc[c] + pmin.normal[g.row] * rc[r];
          if (nl != 0.0) {
            // Solves n . p + c = 0 for the position along the line. With normal 1 along the line
            // and constants -10 and -30, the line is inside from 10 to 30.
            double t1 = -(across + pmin.constant) / nl, t2 = -(across + pmax.constant) / nl;
            // A normal that points against the line's direction gives the two crossings in reverse
            // order.
            if (t1 > t2) std::swap(t1, t2);
            // A line that merely touches the box at one end counts as outside.
            if (t2 <= s.positions[0] || t1 >= s.positions[n - 1]) {
              n = 0;
              changed = true;
              break;
            }
            if (t1 > s.positions[0]) {
              work_cut_interval(s.positions, s.attributes, s.values, n, -FAR_END, t1);
              changed = true;
            }
            if (n > 0 && t2 < s.positions[n - 1]) {
              work_cut_interval(s.positions, s.attributes, s.values, n, t2, FAR_END);
              changed = true;
            }
          } else {
            // The line runs parallel to the planes: it lies outside or inside as a whole; a line
            // on a plane is inside.
            const double f = across + pmin.constant, e = across + pmax.constant;
            // Inside means at or above the minimum plane and at or below the maximum plane, hence
            // f >= 0 and e <= 0.
            if (f < 0.0 || e > 0.0) {
              n = 0;
              changed = true;
              break;
            }
          }
        }
        // An emptied line also sets changed, so reaching this point means that no tested plane
        // trimmed the line.
        if (!changed) {
          // Keep mode: the whole line lies in the box. Remove mode: the whole line goes.
          if (remove) empty_line(g, cell, s);
          continue;
        }
        if (!remove) {
          store(g, cell, s.positions, s.attributes, s.values, n, s);
          continue;
        }
        if (n == 0) continue;  // nothing of the line lies in the box
        // The copy still has the count from before the clipping, since n has shrunk with the
        // scratch line.
        int32_t m = original;
        bool fits = true;
        // Takes each stretch inside the box out of the copy. Material at 0 to 10 and 20 to 50 with
        // a box from 5 to 30 leaves 5 to 10 and 20 to 30 in the scratch, and the copy ends as 0 to
        // 5 and 30 to 50.
        for (int32_t e = 0; e + 1 < n && fits; e += 2)
          fits = cut(s, s.copy_positions, s.copy_attributes, s.copy_values, m, s.positions[e], s.positions[e + 1]);
        // A copy that ran out of room is only partly cut and must not be stored.
        if (fits) store(g, cell, s.copy_positions, s.copy_attributes, s.copy_values, m, s);
      }
    }
  }
}

// Cutting the middle out of a stretch adds two entries: 0 to 100 less 40 to 60 becomes 0 to 40 and
// 60 to 100. Lines with at least two entries to spare therefore need no trial pass.
bool has_long_lines(const WorkModel& work) {
  for (int axis : {0, 1, 2}) {
    const GridLines g = grid_lines(work, axis);
    const int64_t cells = static_cast<int64_t>(g.columns) * g.rows;
    for (int64_t cell = 0; cell < cells; ++cell)
      if (g.counts[cell] > DEXEL_CELL_MAX - 2) return true;
  }
  return false;
}

void too_long_message() {
  const std::string en = "The XYZ cut was not applied: a dexel line would hold more than " +
                         std::to_string(DEXEL_CELL_MAX) + " entries. Nothing was changed.";
  const std::string ja = "XYZカットを中止しました：1本のデクセル線の端点が" + std::to_string(DEXEL_CELL_MAX) +
                         "個を超えるため、変更しませんでした。";
  plat_show_message(PLAT_MESSAGE_ERROR, "XYZ cut", "XYZカット", en.c_str(), ja.c_str());
}

}  // namespace

// Only a classification of 1 counts as unrotated; every other result sends the cut away from the
// plain shift of the bounds.
int32_t workedit_classify_placement(const WorkModel& work) { return work_classify_orientation(work) != 1 ? 1 : 0; }

int32_t workedit_query_table_rotation() {
  // The positions are compared with exactly 0, so even a full turn counts as rotated.
  if (rotary_type == ROTARY_TABLE) return table_placement_position[3] != 0.0 || table_placement_position[4] != 0.0;
  if (rotary_type == ROTARY_MIX) return table_placement_position[4] != 0.0;
  return 0;
}

void workedit_box_planes(const WorkModel& work, const double minimum[3], const double maximum[3], XyzCutPlane out[6]) {
  static const double units[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 6; ++k) {
    const int axis = k / 2;
    double p[3] = {minimum[0], minimum[1], minimum[2]};
    // Each face needs just one point on it: the minimum corner serves the three minimum faces, and
    // moving it along the face's own axis serves the maximum face. For k = 3 that is (min X, max
    // Y, min Z).
    if (k % 2 == 1) p[axis] = maximum[axis];
    double q[3], n[3];
    if (xyz_cut_in_work_coordinates == 1) {
      geom_mat3_apply(table_placement_rotation, p, q);
      for (int i = 0; i < 3; ++i) q[i] += table_placement_offset[i];
      // A normal is a direction, so it is rotated but not shifted by the offset.
      geom_mat3_apply(table_placement_rotation, units[axis], n);
    } else {
      std::memcpy(q, p, sizeof q);
      std::memcpy(n, units[axis], sizeof n);
    }
    double moved[3], grid_point[3], grid_normal[3];
    // The inverse offset is added before the inverse rotation; the other order would give a
    // different point once the work is rotated.
    for (int i = 0; i < 3; ++i) moved[i] = q[i] + work.inverse_offset[i];
    geom_mat3_apply(work.inverse_rotation, moved, grid_point);
    geom_mat3_apply(work.inverse_rotation, n, grid_normal);
    std::memcpy(out[k].normal, grid_normal, sizeof grid_normal);
    // Chosen so that the point lies on the plane: without rotation or offsets, a Y minimum of 10
    // gives normal (0, 1, 0) and constant -10.
    out[k].constant = -(grid_normal[0] * grid_point[0] + grid_normal[1] * grid_point[1] + grid_normal[2] * grid_point[2]);
  }
}

void workedit_set_bounds_inside(const double extent_min[3], const double extent_max[3], const double minimum[3],
                                const double maximum[3]) {
  for (int k = 0; k < 3; ++k) {
    // A bound equal to the extent cuts nothing and gives 0: an extent of 0 to 100 with a box of 0
    // to 60 sets the pair to 0 and 1.
    xyz_cut_bound_inside[2 * k] = minimum[k] > extent_min[k] ? 1 : 0;
    xyz_cut_bound_inside[2 * k + 1] = maximum[k] < extent_max[k] ? 1 : 0;
  }
}

int32_t workedit_cut_xyz(WorkModel& work, const double minimum[3], const double maximum[3]) {
  const LongEditScope guard("XYZ cut");
  if (!guard.entered()) return WORKEDIT_BUSY;
  if (work.nx <= 0 || work.z_counts == nullptr) return WORKEDIT_NO_WORK;
  // Plain new leaves the large arrays unset but still applies the member defaults, so the store
  // flag starts at 1 and both counters at 0.
  std::unique_ptr<CutScratch> s(new (std::nothrow) CutScratch);
  if (!s) return WORKEDIT_NO_MEMORY;

  XyzCutPlane planes[6];
  workedit_box_planes(work, minimum, maximum, planes);
  const int32_t work_rotated = workedit_classify_placement(work);
  const int32_t table_rotated = xyz_cut_in_work_coordinates == 1 ? workedit_query_table_rotation() : 0;
  const int32_t remove = xyz_cut_remove_range == 1 ? 1 : 0;

  double lo[3], hi[3];
  bool aligned = false;
  if (!work_rotated && !table_rotated) {
    for (int k = 0; k < 3; ++k) {
      // Without rotation, the way into the grid is a mere shift: a minimum of 10 with a table
      // offset of 100 and an inverse offset of -90 gives 20.
      const double shift = (xyz_cut_in_work_coordinates == 1 ? table_placement_offset[k] : 0.0) + work.inverse_offset[k];
      lo[k] = minimum[k] + shift;
      hi[k] = maximum[k] + shift;
    }
    aligned = true;
  } else if (work_rotated && table_rotated) {
    aligned = true;
    // The two rotations may cancel out. Only exact unit normals pass; the slightest rounding
    // remnant leaves the cut to the planes, as does a rotation of just one of the two.
    for (int k = 0; k < 6 && aligned; ++k)
      for (int i = 0; i < 3; ++i) aligned = aligned && planes[k].normal[i] == (i == k / 2 ? 1.0 : 0.0);
    for (int k = 0; k < 3 && aligned; ++k) {
      // With a unit normal the constant is minus the face's coordinate, so negating it gives the
      // bound in the grid.
      lo[k] = -planes[2 * k].constant;
      hi[k] = -planes[2 * k + 1].constant;
    }
  }

  // The trial and the real cut share this choice, so the trial meets the same lines and intervals
  // as the cut that follows.
  auto pass = [&](CutScratch& scratch) {
    if (!aligned) cut_by_planes(work, planes, remove, scratch);
    else if (remove) remove_box(work, lo, hi, scratch);
    else keep_box(work, lo, hi, scratch);
  };
  // Only the remove mode lengthens lines: a trial pass first when a line is near the limit, so that
  // a refused cut leaves every line as it was.
  if (remove && has_long_lines(work)) {
    s->store = 0;
    pass(*s);
    if (s->lines_too_long > 0) {
      too_long_message();
      return WORKEDIT_LINE_TOO_LONG;
    }
    // The trial found no line too long, so the counter is still 0 and the scratch can be used
    // again for the real cut.
    s->store = 1;
  }
  pass(*s);
  // The work is no longer the stock it was made as less its cuts.
  work.start = WorkStart{};
  // Display blocks and the line index both depend on the lines, so they are refreshed even when
  // some lines could not be stored.
  for (int32_t b = 0; b < work.block_count && work.block_changed != nullptr; ++b) work.block_changed[b] = 1;
  work_line_index_invalidate(work);
  if (s->lines_too_long > 0) {
    too_long_message();
    return WORKEDIT_LINE_TOO_LONG;
  }
  // With this failure the remaining lines have already been cut; the cut is not rolled back.
  return s->lines_not_stored > 0 ? WORKEDIT_NO_MEMORY : 1;
}
