// Working out the row bounds of a work (see work_row_bounds.h).
#include "workmodel/work_row_bounds.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "workmodel/work_model.h"

namespace {

struct GridArrays {
  const int32_t* counts;
  const double* positions;
  int32_t capacity;
  int32_t inner;  // lines per row
  int32_t outer;  // rows
};

// Lines are stored row after row, so inner must be the axis that runs fastest in the cell index: y
// for GRID_X, z for GRID_Y, x for GRID_Z.
GridArrays grid_arrays(const WorkModel& work, int32_t g) {
  if (g == GRID_X) return {work.x_counts, work.x_positions, work.capacity_x, work.ny, work.nz};
  if (g == GRID_Y) return {work.y_counts, work.y_positions, work.capacity_y, work.nz, work.nx};
  return {work.z_counts, work.z_positions, work.capacity_z, work.nx, work.ny};
}

// Entries of a cell are sorted, so its first and last position bound its material. With inner = 4,
// row 2 spans cells 8 to 11 and fills out[4] and out[5]. A row without material keeps low =
// +infinity and high = -infinity, a range that overlaps nothing.
void build(const GridArrays& a, double* out) {
  for (int32_t o = 0; o < a.outer; ++o) {
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    bool number = true;
    const int64_t row = static_cast<int64_t>(o) * a.inner;
    for (int32_t i = 0; i < a.inner; ++i) {
      const int64_t cell = row + i;
      const int32_t count = a.counts[cell];
      if (count <= 0 || count > DEXEL_CELL_MAX) continue;
      const double* p = work_cell_positions(a.positions, a.counts, cell, a.capacity);
      const double first = p[0];
      const double last = p[count - 1];
      // NaN fails both comparisons below and would drop out unnoticed, so one such end widens the
      // whole row to an unlimited range.
      if (std::isnan(first) || std::isnan(last)) number = false;
      if (first < low) low = first;
      if (last > high) high = last;
    }
    if (!number) {
      low = -HUGE_VAL;
      high = HUGE_VAL;
    }
    out[2 * o] = low;
    out[2 * o + 1] = high;
  }
}

}  // namespace

void work_row_bounds_free(WorkModel& work) {
  WorkRowBounds* b = work.row_bounds;
  work.row_bounds = nullptr;
  if (b == nullptr) return;
  for (double* p : b->bounds) std::free(p);
  delete b;
}

void work_row_bounds_alloc(WorkModel& work) {
  work_row_bounds_free(work);
  if (work.nx < 1 || work.ny < 1 || work.nz < 1) return;
  WorkRowBounds* b = new (std::nothrow) WorkRowBounds;
  if (b == nullptr) return;
  bool ok = true;
  for (int32_t g = 0; g < 3; ++g) {
    const int32_t rows = grid_arrays(work, g).outer;
    b->rows[g] = rows;
    b->bounds[g] = static_cast<double*>(std::calloc(2 * static_cast<size_t>(rows), sizeof(double)));
    ok = ok && b->bounds[g] != nullptr;
  }
  // Attached before the check so that the release also frees the arrays that did succeed; the loop
  // has set all three pointers by then.
  work.row_bounds = b;
  if (!ok) work_row_bounds_free(work);
}

// Returns low, high pairs per row, or null when the caller's arrays are not those of the current
// level.
const double* work_row_bounds_of(WorkModel& work, int32_t grid, const int32_t* counts, const double* positions,
                                 int32_t inner, int32_t outer) {
  WorkRowBounds* b = work.row_bounds;
  if (b == nullptr || grid < 0 || grid > 2) return nullptr;
  const GridArrays a = grid_arrays(work, grid);
  if (a.counts == nullptr || a.positions == nullptr || a.outer != b->rows[grid] || a.inner < 1) return nullptr;
  if (a.counts != counts || a.positions != positions || a.inner != inner || a.outer != outer) return nullptr;
  // Selecting another undo level re-points the arrays, so the serial alone would not reveal stale
  // bounds. A change that leaves both alone keeps the old range, which still encloses the material
  // if it only removed some.
  if (!b->built[grid] || b->built_serial[grid] != work.line_serial || b->built_counts[grid] != a.counts ||
      b->built_positions[grid] != a.positions) {
    build(a, b->bounds[grid]);
    b->built[grid] = true;
    b->built_serial[grid] = work.line_serial;
    b->built_counts[grid] = a.counts;
    b->built_positions[grid] = a.positions;
  }
  return b->bounds[grid];
}
