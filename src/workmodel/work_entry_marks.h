// Entry marks: one byte per entry of every line of a work's three grids, laid out like the
// attribute storage (an inline block of the grid's capacity per cell, or a heap array of exactly
// the entry count, referenced from the cell's inline block, for a cell with more entries), so that
// the cell readers of the attribute bytes read marks as well. Difference painting marks the
// difference points in it. UI thread; the arrays live for one operation.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>

struct WorkModel;

struct EntryMarkArray {
  uint8_t* z_marks = nullptr;
  uint8_t* x_marks = nullptr;
  uint8_t* y_marks = nullptr;
};

// Allocates the three per-grid arrays (cells x inline capacity bytes, zeroed). Returns 1, or -1 /
// -2 / -3 when the Z / X / Y array cannot be allocated (nothing is left allocated then).
int32_t work_alloc_entry_marks(EntryMarkArray& marks, const WorkModel& work);
// Sets every mark to 0 and allocates the heap arrays of cells with more entries than the capacity.
// Returns 1, or WORK_CELL_NO_MEMORY when a heap array cannot be allocated (the marks stay
// releasable with work_free_entry_marks).
int32_t work_init_entry_marks(const WorkModel& work, EntryMarkArray& marks);
// Releases the marks; the work's counts must be those at the time they were initialised.
void work_free_entry_marks(EntryMarkArray& marks, const WorkModel& work);
