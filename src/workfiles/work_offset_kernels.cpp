// The offset kernels: dilation by a ball (same grid and cross grids, also clamped to a destination
// of the source's own size), erosion by a ball, the disc and layer kernels of the horizontal mode
// and the extension and stacking kernels of the Z mode. Two generic passes serve them all: one for
// kernels that write into the source's own grid, one for kernels that write into a grid sharing
// one cross axis with it. UI thread only; nothing is allocated beyond the destination's line storage.
#include <cmath>

#include "run/core_hooks.h"
#include "workfiles/work_offset_internal.h"
#include "run/progress.h"
#include "workfiles/work_offset.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_model.h"

namespace workedit_detail {

GridLines grid_lines(const WorkModel& model, int axis) {
  GridLines g;
  g.line = axis;
  g.column = (axis + 1) % 3;
  g.row = (axis + 2) % 3;
  g.columns = axis_count(model, g.column);
  g.rows = axis_count(model, g.row);
  g.layers = axis_count(model, axis);
  g.coords[0] = model.coords_x;
  g.coords[1] = model.coords_y;
  g.coords[2] = model.coords_z;
  if (axis == 2) {
    g.capacity = model.capacity_z;
    g.counts = model.z_counts;
    g.positions = model.z_positions;
    g.attributes = model.z_attributes;
    g.values = model.z_values;
  } else if (axis == 0) {
    g.capacity = model.capacity_x;
    g.counts = model.x_counts;
    g.positions = model.x_positions;
    g.attributes = model.x_attributes;
    g.values = model.x_values;
  } else {
    g.capacity = model.capacity_y;
    g.counts = model.y_counts;
    g.positions = model.y_positions;
    g.attributes = model.y_attributes;
    g.values = model.y_values;
  }
  return g;
}

int32_t axis_count(const WorkModel& model, int axis) { return axis == 0 ? model.nx : axis == 1 ? model.ny : model.nz; }

int32_t clamp_index(double index, int32_t last) {
  if (!(index > 0.0)) return 0;
  if (index >= static_cast<double>(last)) return last;
  return static_cast<int32_t>(index);
}

void store_line(const GridLines& g, int64_t cell, const double* positions, int32_t count, OffsetScratch& scratch) {
  if (work_store_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, positions, scratch.attributes,
                      scratch.values, count) != 1)
    ++scratch.lines_not_stored;
}

void progress_row(int64_t cells) {
  sim_progress_add(static_cast<int32_t>(cells));
  sim_progress_update(0);
  pump_messages_hook();
}

}  // namespace workedit_detail

using namespace workedit_detail;

namespace {

enum class Kind { SPHERE, DISC, STACK, LAYER, ERODE };

// How one pass maps and limits: the index shift from source to destination (m for a grown
// destination, 0 for one of the same size) and whether line ends are kept near the grid.
struct PassFrame {
  int32_t shift = 0;
  bool clamp_ends = false;
};

double square(double v) { return v * v; }

// Adds (or, eroding, removes) [lo, hi] in the destination line buffer; false when the line would
// grow past the buffer (the list is then unchanged and the line is counted).
bool apply_interval(Kind kind, double* line, int32_t& count, double lo, double hi, bool& changed, bool& too_long) {
  const int32_t rc = kind == Kind::ERODE ? work_subtract_interval_plain(line, count, lo, hi)
                                         : work_union_interval(line, count, lo, hi);
  if (rc < 0) {
    too_long = true;
    return false;
  }
  if (rc > 0) changed = true;
  return true;
}

// True when adding (or removing) [lo, hi] cannot change the line: a segment already holds it (or,
// eroding, no segment meets it). Read in place, so that most lines are never copied.
bool leaves_line_unchanged(Kind kind, const double* line, int32_t count, double lo, double hi) {
  for (int32_t e = 0; e + 1 < count; e += 2) {
    if (kind == Kind::ERODE) {
      if (line[e] < hi && lo < line[e + 1]) return false;
    } else if (line[e] <= lo && hi <= line[e + 1]) {
      return true;
    }
  }
  return kind == Kind::ERODE;
}

// Keeps the first entry at or above the first line coordinate - 0.1 and the last at or below the
// last coordinate + 0.1; a segment left empty by that is dropped.
void clamp_line_ends(double* line, int32_t& count, double first, double last, bool& changed) {
  if (count < 2) return;
  if (line[0] < first - 0.1) {
    line[0] = first - 0.1;
    changed = true;
  }
  if (line[count - 1] > last + 0.1) {
    line[count - 1] = last + 0.1;
    changed = true;
  }
  if (count >= 2 && !(line[count - 2] < line[count - 1])) count -= 2;
  if (count >= 2 && !(line[0] < line[1])) {
    for (int32_t k = 2; k < count; ++k) line[k - 2] = line[k];
    count -= 2;
  }
}

// The entries of a source line into the scratch source; false for an empty line and for one that
// cannot be loaded (counted as too long).
bool load_source_line(const GridLines& a, int32_t i, int32_t j, OffsetScratch& s, int32_t& n) {
  const int64_t cell = i + static_cast<int64_t>(j) * a.columns;
  if (a.counts[cell] <= 0) return false;
  if (work_load_cell_positions(cell, a.capacity, a.counts, a.positions, s.source, n) != 1) {
    ++s.lines_too_long;
    return false;
  }
  return true;
}

// Kernels writing into the source's own grid. Neighbourhood: column index +-margin_column, row index
// +-margin_row around the shifted source cell, clamped to the destination. force_own stores the
// source's own destination cell even when unchanged (its attributes become zero).
void same_pass(const WorkModel& source, int grid, WorkModel& destination, int32_t margin_column, int32_t margin_row,
               double r, Kind kind, bool force_own, const PassFrame& frame, OffsetScratch& s) {
  const GridLines a = grid_lines(source, grid);
  const GridLines b = grid_lines(destination, grid);
  const double p = source.pitch;
  const double first = b.coords[b.line][0], last = b.coords[b.line][b.layers - 1];
  for (int32_t j = 0; j < a.rows; ++j) {
    for (int32_t i = 0; i < a.columns; ++i) {
      int32_t n = 0;
      if (!load_source_line(a, i, j, s, n)) continue;
      const int32_t bi = i + frame.shift, bj = j + frame.shift;
      const int32_t dj0 = bj - margin_row < 0 ? -bj : -margin_row;
      const int32_t dj1 = bj + margin_row > b.rows - 1 ? b.rows - 1 - bj : margin_row;
      const int32_t di0 = bi - margin_column < 0 ? -bi : -margin_column;
      const int32_t di1 = bi + margin_column > b.columns - 1 ? b.columns - 1 - bi : margin_column;
      for (int32_t dj = dj0; dj <= dj1; ++dj) {
        for (int32_t di = di0; di <= di1; ++di) {
          const bool own = di == 0 && dj == 0;
          const double h2 = r * r - square(di * p) - square(dj * p);
          double h = 0.0;
          switch (kind) {
            case Kind::SPHERE: case Kind::LAYER:
              if (h2 < 0.0) continue;
              h = own ? r : std::sqrt(h2);
              break;
            case Kind::DISC:
              if (square(di * p) + square(dj * p) > r * r) continue;
              break;
            case Kind::STACK:
              if (own) continue;
              break;
            case Kind::ERODE:
              if (!(h2 > 0.0)) continue;
              h = own ? r : std::sqrt(h2);
              break;
          }
          const int64_t target = (bi + di) + static_cast<int64_t>(bj + dj) * b.columns;
          const int32_t stored = b.counts[target];
          if (!frame.clamp_ends && !(force_own && own) && stored >= 0 && stored <= DEXEL_CELL_MAX) {
            const double* line =
                stored > 0 ? work_cell_positions(b.positions, b.counts, target, b.capacity) : nullptr;
            bool unchanged = true;
            const int32_t step = kind == Kind::ERODE ? 1 : 2;
            for (int32_t e = 0; e + step - 1 < n && unchanged; e += step)
              unchanged = leaves_line_unchanged(kind, line, stored, s.source[e] - h, s.source[e + step - 1] + h);
            if (unchanged) continue;
          }
          int32_t m = 0;
          if (work_load_cell_positions(target, b.capacity, b.counts, b.positions, s.target, m) != 1) {
            ++s.lines_too_long;
            continue;
          }
          if (kind == Kind::ERODE && m == 0) continue;
          bool changed = false, too_long = false;
          if (kind == Kind::ERODE) {
            for (int32_t e = 0; e < n && !too_long; ++e)
              apply_interval(kind, s.target, m, s.source[e] - h, s.source[e] + h, changed, too_long);
          } else {
            for (int32_t e = 0; e + 1 < n && !too_long; e += 2)
              apply_interval(kind, s.target, m, s.source[e] - h, s.source[e + 1] + h, changed, too_long);
          }
          if (too_long) {
            ++s.lines_too_long;
            continue;
          }
          if (frame.clamp_ends) clamp_line_ends(s.target, m, first, last, changed);
          if (changed || (force_own && own)) store_line(b, target, s.target, m, s);
        }
      }
    }
    progress_row(a.columns);
  }
}

// Kernels writing into the grid that shares one cross axis with the source (its row axis when
// shared_is_row, else its column axis); the destination lines run along the source's other cross
// axis, and the destination cells are the shared index +-margin_shared and the layers of the source's
// line axis that the segment (or, eroding, the entry) reaches.
void cross_pass(const WorkModel& source, int grid, bool shared_is_row, WorkModel& destination,
                int32_t margin_shared, double r, Kind kind, const PassFrame& frame, OffsetScratch& s) {
  const GridLines a = grid_lines(source, grid);
  const int shared = shared_is_row ? a.row : a.column;
  const int other = shared_is_row ? a.column : a.row;
  const GridLines b = grid_lines(destination, other);
  const int32_t shared_last = axis_count(destination, shared) - 1;
  const int32_t layer_last = axis_count(destination, a.line) - 1;
  const double* layer_coords = b.coords[a.line];
  const double* other_coords = b.coords[other];
  const double o = destination.origin[a.line];
  const double p = source.pitch;
  const double first = other_coords[0], last = other_coords[b.layers - 1];
  const int32_t step = kind == Kind::ERODE ? 1 : 2;
  for (int32_t j = 0; j < a.rows; ++j) {
    for (int32_t i = 0; i < a.columns; ++i) {
      int32_t n = 0;
      if (!load_source_line(a, i, j, s, n)) continue;
      int32_t index[3] = {0, 0, 0};
      index[a.column] = i + frame.shift;
      index[a.row] = j + frame.shift;
      const int32_t shared_index = index[shared];
      const double c0 = other_coords[index[other]];
      for (int32_t e = 0; e + step - 1 < n; e += step) {
        const double lo = s.source[e], hi = s.source[e + step - 1];
        double k_from, k_to;
        if (kind == Kind::DISC) {
          k_from = std::ceil((lo - o) / p) - 1.0;
          k_to = std::floor((hi - o) / p) + 1.0;
        } else {
          k_from = std::trunc((lo - r - o) / p);
          k_to = std::ceil((hi + r - o) / p);
        }
        const int32_t k0 = clamp_index(k_from, layer_last), k1 = clamp_index(k_to, layer_last);
        const int32_t ds0 = shared_index - margin_shared < 0 ? -shared_index : -margin_shared;
        const int32_t ds1 = shared_index + margin_shared > shared_last ? shared_last - shared_index : margin_shared;
        for (int32_t k = k0; k <= k1; ++k) {
          const double zl = layer_coords[k];
          if (kind == Kind::DISC && (zl < lo || zl > hi)) continue;
          const double dz = zl < lo ? lo - zl : zl > hi ? zl - hi : 0.0;
          if (kind == Kind::LAYER && !(dz < r)) continue;
          for (int32_t ds = ds0; ds <= ds1; ++ds) {
            const double h2 = r * r - square(ds * p) - square(dz);
            const bool centre = ds == 0 && dz == 0.0;
            if (kind == Kind::ERODE ? !(h2 > 0.0) : h2 < 0.0) continue;
            const double h = centre ? r : std::sqrt(h2);
            index[shared] = shared_index + ds;
            index[a.line] = k;
            const int64_t target = b.cell(index);
            const int32_t stored = b.counts[target];
            if (!frame.clamp_ends && stored >= 0 && stored <= DEXEL_CELL_MAX &&
                leaves_line_unchanged(kind, stored > 0 ? work_cell_positions(b.positions, b.counts, target, b.capacity)
                                                       : nullptr,
                                      stored, c0 - h, c0 + h))
              continue;
            int32_t m = 0;
            if (work_load_cell_positions(target, b.capacity, b.counts, b.positions, s.target, m) != 1) {
              ++s.lines_too_long;
              continue;
            }
            if (kind == Kind::ERODE && m == 0) continue;
            bool changed = false, too_long = false;
            if (!apply_interval(kind, s.target, m, c0 - h, c0 + h, changed, too_long)) {
              ++s.lines_too_long;
              continue;
            }
            if (frame.clamp_ends) clamp_line_ends(s.target, m, first, last, changed);
            if (changed) store_line(b, target, s.target, m, s);
          }
        }
        index[shared] = shared_index;
      }
    }
    progress_row(a.columns);
  }
}

double radius(double distance) { return std::fabs(distance); }

PassFrame grown_frame(int32_t margin) { return PassFrame{margin, false}; }
constexpr PassFrame same_size_frame{0, false};
constexpr PassFrame clamped_frame{0, true};

}  // namespace

void workedit_erode_same(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                         double distance, OffsetScratch& scratch) {
  same_pass(source, grid, destination, margin, margin, radius(distance), Kind::ERODE, false, same_size_frame, scratch);
}
void workedit_erode_cross_row(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                              double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, true, destination, margin, radius(distance), Kind::ERODE, same_size_frame, scratch);
}
void workedit_erode_cross_column(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                                 double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, false, destination, margin, radius(distance), Kind::ERODE, same_size_frame, scratch);
}

void workedit_dilate_sphere_same(const WorkModel& source, int32_t grid, WorkModel& destination, int32_t margin,
                                 double distance, OffsetScratch& scratch) {
  same_pass(source, grid, destination, margin, margin, radius(distance), Kind::SPHERE, false, grown_frame(margin),
            scratch);
}
void workedit_dilate_sphere_cross_row(const WorkModel& source, int32_t grid, WorkModel& destination,
                                      int32_t margin, double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, true, destination, margin, radius(distance), Kind::SPHERE, grown_frame(margin), scratch);
}
void workedit_dilate_sphere_cross_column(const WorkModel& source, int32_t grid, WorkModel& destination,
                                         int32_t margin, double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, false, destination, margin, radius(distance), Kind::SPHERE, grown_frame(margin), scratch);
}

void workedit_dilate_sphere_same_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                         int32_t margin, double distance, OffsetScratch& scratch) {
  same_pass(source, grid, destination, margin, margin, radius(distance), Kind::SPHERE, false, clamped_frame, scratch);
}
void workedit_dilate_sphere_cross_row_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                              int32_t margin, double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, true, destination, margin, radius(distance), Kind::SPHERE, clamped_frame, scratch);
}
void workedit_dilate_sphere_cross_column_clamped(const WorkModel& source, int32_t grid, WorkModel& destination,
                                                 int32_t margin, double distance, OffsetScratch& scratch) {
  cross_pass(source, grid, false, destination, margin, radius(distance), Kind::SPHERE, clamped_frame, scratch);
}

void workedit_dilate_disc_same(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                               OffsetScratch& scratch) {
  same_pass(source, GRID_Z, destination, margin, margin, radius(distance), Kind::DISC, true, grown_frame(margin),
            scratch);
}
void workedit_dilate_disc_cross_row(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                                    OffsetScratch& scratch) {
  cross_pass(source, GRID_Z, true, destination, margin, radius(distance), Kind::DISC, grown_frame(margin), scratch);
}
void workedit_dilate_disc_cross_column(const WorkModel& source, WorkModel& destination, int32_t margin,
                                       double distance, OffsetScratch& scratch) {
  cross_pass(source, GRID_Z, false, destination, margin, radius(distance), Kind::DISC, grown_frame(margin), scratch);
}

// X grid: column y, row z; Y grid: column z, row x.
void workedit_dilate_layer_x(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                             OffsetScratch& scratch) {
  same_pass(source, GRID_X, destination, margin, 0, radius(distance), Kind::LAYER, false, grown_frame(margin), scratch);
}
void workedit_dilate_layer_y(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                             OffsetScratch& scratch) {
  same_pass(source, GRID_Y, destination, 0, margin, radius(distance), Kind::LAYER, false, grown_frame(margin), scratch);
}
void workedit_dilate_layer_x_to_y(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                                  OffsetScratch& scratch) {
  cross_pass(source, GRID_X, true, destination, 0, radius(distance), Kind::LAYER, grown_frame(margin), scratch);
}
void workedit_dilate_layer_y_to_x(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                                  OffsetScratch& scratch) {
  cross_pass(source, GRID_Y, false, destination, 0, radius(distance), Kind::LAYER, grown_frame(margin), scratch);
}

void workedit_extend_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                           OffsetScratch& scratch) {
  same_pass(source, GRID_Z, destination, 0, 0, radius(distance), Kind::SPHERE, false, grown_frame(margin), scratch);
}
void workedit_stack_y_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                            OffsetScratch& scratch) {
  const int32_t layers = static_cast<int32_t>(std::trunc(radius(distance) / source.pitch));
  same_pass(source, GRID_Y, destination, layers, 0, 0.0, Kind::STACK, false, grown_frame(margin), scratch);
}
void workedit_stack_x_lines(const WorkModel& source, WorkModel& destination, int32_t margin, double distance,
                            OffsetScratch& scratch) {
  const int32_t layers = static_cast<int32_t>(std::trunc(radius(distance) / source.pitch));
  same_pass(source, GRID_X, destination, 0, layers, 0.0, Kind::STACK, false, grown_frame(margin), scratch);
}
