// Passes on one model after the offset kernels: gap closing on every line, and the fill passes of
// the Z and horizontal modes that give the grids crossing the grown direction their share. UI
// thread only; nothing is allocated beyond the model's line storage.
#include <initializer_list>
#include <cmath>

#include "workfiles/work_offset_internal.h"
#include "workfiles/work_offset.h"
#include "workmodel/work_model.h"

using namespace workedit_detail;

namespace {

// 1 when the closed segments of a line contain v.
bool line_contains(const double* positions, int32_t count, double v) {
  for (int32_t e = 0; e + 1 < count; e += 2)
    if (positions[e] <= v && v <= positions[e + 1]) return true;
  return false;
}

const double* cell_positions(const GridLines& g, int64_t cell) {
  return work_cell_positions(g.positions, g.counts, cell, g.capacity);
}

// Merges neighbouring segments whose gap holds no layer strictly inside (in layer units from the
// line axis's first coordinate o).
int32_t close_line_gaps(double* line, int32_t count, double o, double p) {
  if (count < 4) return count;
  int32_t out = 2;
  for (int32_t e = 2; e + 1 < count; e += 2) {
    const double t = (line[out - 1] - o) / p;
    const double g = (line[e] - o) / p;
    const double T = std::trunc(t), G = std::trunc(g);
    const bool whole = g == G;
    if ((whole && G == T + 1.0) || (!whole && G == T)) {
      line[out - 1] = line[e + 1];
    } else {
      line[out] = line[e];
      line[out + 1] = line[e + 1];
      out += 2;
    }
  }
  return out;
}

}  // namespace

void workedit_close_gaps(WorkModel& model, OffsetScratch& scratch) {
  for (int axis : {2, 0, 1}) {  // Z, X, Y grid
    const GridLines g = grid_lines(model, axis);
    const double o = g.coords[axis][0];
    for (int32_t j = 0; j < g.rows; ++j) {
      for (int32_t i = 0; i < g.columns; ++i) {
        const int64_t cell = i + static_cast<int64_t>(j) * g.columns;
        if (g.counts[cell] < 4) continue;
        int32_t n = 0;
        if (work_load_cell_positions(cell, g.capacity, g.counts, g.positions, scratch.target, n) != 1) {
          ++scratch.lines_too_long;
          continue;
        }
        const int32_t merged = close_line_gaps(scratch.target, n, o, model.pitch);
        if (merged != n) store_line(g, cell, scratch.target, merged, scratch);
      }
    }
  }
}

void workedit_fill_xy_between_columns(WorkModel& model, OffsetScratch& scratch) {
  const GridLines z = grid_lines(model, 2);
  const GridLines x = grid_lines(model, 0);
  const GridLines y = grid_lines(model, 1);
  // X lines at (y_j, z_k): [x_i, x_i+1] where the Z lines at x_i and x_i+1 of row j both hold z_k.
  for (int32_t j = 0; j < model.ny; ++j) {
    for (int32_t k = 0; k < model.nz; ++k) {
      const double zk = model.coords_z[k];
      const int32_t xi[3] = {0, j, k};
      const int64_t target = x.cell(xi);
      int32_t m = 0;
      if (work_load_cell_positions(target, x.capacity, x.counts, x.positions, scratch.target, m) != 1) continue;
      bool changed = false, too_long = false;
      bool previous = false;
      for (int32_t i = 0; i < model.nx && !too_long; ++i) {
        const int64_t zc = i + static_cast<int64_t>(j) * model.nx;
        const bool holds = line_contains(cell_positions(z, zc), z.counts[zc], zk);
        if (holds && previous) {
          const int32_t rc = work_union_interval(scratch.target, m, model.coords_x[i - 1], model.coords_x[i]);
          if (rc < 0) too_long = true;
          else if (rc > 0) changed = true;
        }
        previous = holds;
      }
      if (too_long) ++scratch.lines_too_long;
      else if (changed) store_line(x, target, scratch.target, m, scratch);
    }
  }
  // Y lines at (z_k, x_i): [y_j, y_j+1] where the Z lines at y_j and y_j+1 of column i both hold z_k.
  for (int32_t i = 0; i < model.nx; ++i) {
    for (int32_t k = 0; k < model.nz; ++k) {
      const double zk = model.coords_z[k];
      const int32_t yi[3] = {i, 0, k};
      const int64_t target = y.cell(yi);
      int32_t m = 0;
      if (work_load_cell_positions(target, y.capacity, y.counts, y.positions, scratch.target, m) != 1) continue;
      bool changed = false, too_long = false;
      bool previous = false;
      for (int32_t j = 0; j < model.ny && !too_long; ++j) {
        const int64_t zc = i + static_cast<int64_t>(j) * model.nx;
        const bool holds = line_contains(cell_positions(z, zc), z.counts[zc], zk);
        if (holds && previous) {
          const int32_t rc = work_union_interval(scratch.target, m, model.coords_y[j - 1], model.coords_y[j]);
          if (rc < 0) too_long = true;
          else if (rc > 0) changed = true;
        }
        previous = holds;
      }
      if (too_long) ++scratch.lines_too_long;
      else if (changed) store_line(y, target, scratch.target, m, scratch);
    }
  }
}

void workedit_fill_z_between_layers(WorkModel& model, OffsetScratch& scratch) {
  const GridLines z = grid_lines(model, 2);
  const GridLines x = grid_lines(model, 0);
  const GridLines y = grid_lines(model, 1);
  for (int32_t j = 0; j < model.ny; ++j) {
    for (int32_t i = 0; i < model.nx; ++i) {
      const int64_t target = i + static_cast<int64_t>(j) * model.nx;
      int32_t m = 0;
      if (work_load_cell_positions(target, z.capacity, z.counts, z.positions, scratch.target, m) != 1) continue;
      bool changed = false, too_long = false;
      const double xv = model.coords_x[i], yv = model.coords_y[j];
      bool previous_x = false, previous_y = false;
      for (int32_t k = 0; k < model.nz && !too_long; ++k) {
        const int32_t index[3] = {i, j, k};
        const int64_t xc = x.cell(index), yc = y.cell(index);
        const bool holds_x = line_contains(cell_positions(x, xc), x.counts[xc], xv);
        const bool holds_y = line_contains(cell_positions(y, yc), y.counts[yc], yv);
        if (k > 0 && ((holds_x && previous_x) || (holds_y && previous_y))) {
          const int32_t rc = work_union_interval(scratch.target, m, model.coords_z[k - 1], model.coords_z[k]);
          if (rc < 0) too_long = true;
          else if (rc > 0) changed = true;
        }
        previous_x = holds_x;
        previous_y = holds_y;
      }
      if (too_long) ++scratch.lines_too_long;
      else if (changed) store_line(z, target, scratch.target, m, scratch);
    }
  }
}
