// Row bounds of a work: for every row of lines of each grid (the lines of one outer index), the
// lowest first entry and the highest last entry of their material. A cut that leaves a line when
// its material lies wholly below or above a range along it may leave a whole run of a row's lines
// at once when that range lies above the row's highest end or below its lowest start.
//
// Keeping them valid: they are worked out from the current level's arrays when first asked for
// after the work's line serial changed (work_line_index_invalidate: a new or reloaded work, undo,
// a work file, XYZ cut, offset, STL import, a work definition) or the level's arrays are others.
// Cuts only remove material, so bounds from before a cut still hold after it (looser).
//
// Threads: asked for by the cutting step before its rows are shared out (never while they are
// cut); the rows then only read them.
#pragma once

#include <cstdint>

#include "workmodel/work_model.h"

struct WorkRowBounds {
  // Per grid (DexelGrid): per outer line, lowest first entry and highest last entry (+inf, -inf
  // for a row without material; -inf, +inf for a row with an entry that is not a number).
  double* bounds[3] = {nullptr, nullptr, nullptr};
  int32_t rows[3] = {0, 0, 0};
  bool built[3] = {false, false, false};
  uint64_t built_serial[3] = {0, 0, 0};
  const int32_t* built_counts[3] = {nullptr, nullptr, nullptr};
  const double* built_positions[3] = {nullptr, nullptr, nullptr};
};

// Allocates the row bounds of a work whose grid is allocated (called by work_alloc). Without
// memory the work has none (row_bounds stays null) and the cut visits every row's lines.
void work_row_bounds_alloc(WorkModel& work);
// Releases them (work_free; a second call does nothing).
void work_row_bounds_free(WorkModel& work);
// The bounds of one grid's rows for the current level (2 doubles per outer line: low, high),
// worked out again when they may no longer hold; null when the work has none or when counts and
// positions (inner x outer lines) are not the arrays of that grid's current level.
const double* work_row_bounds_of(WorkModel& work, int32_t grid, const int32_t* counts, const double* positions,
                                 int32_t inner, int32_t outer);
