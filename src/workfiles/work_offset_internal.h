// Private helpers of the offset kernels, the gap closing and difference painting: one grid of a
// model seen through its line, column and row axes, and line reads and writes through the scratch.
// UI thread only; allocates nothing.
#pragma once

#include <cstdint>

#include "workfiles/work_offset.h"
#include "workmodel/work_model.h"

namespace workedit_detail {

// One grid of a model. Axes: 0 x, 1 y, 2 z; column = (line + 1) % 3, row = (line + 2) % 3.
struct GridLines {
  int line = 0, column = 0, row = 0;
  int32_t columns = 0, rows = 0, layers = 0;  // line counts along the column, row and line axis
  int32_t capacity = 0;
  int32_t* counts = nullptr;
  double* positions = nullptr;
  uint8_t* attributes = nullptr;
  int32_t* values = nullptr;
  const double* coords[3] = {nullptr, nullptr, nullptr};  // coordinate tables x, y, z
  int64_t cell(const int32_t index[3]) const { return index[column] + static_cast<int64_t>(index[row]) * columns; }
};

// The grid whose lines run along axis (the grid selector equals its line axis).
GridLines grid_lines(const WorkModel& model, int axis);
// Line counts of a model along axis 0, 1, 2.
int32_t axis_count(const WorkModel& model, int axis);
// A layer index from a real index, clamped to 0 ... last (NaN gives 0).
int32_t clamp_index(double index, int32_t last);
// Stores a line with zero attributes and values; counts a failure in the scratch.
void store_line(const GridLines& g, int64_t cell, const double* positions, int32_t count, OffsetScratch& scratch);
// Advances the progress by one source row of cells and pumps messages.
void progress_row(int64_t cells);

}  // namespace workedit_detail
