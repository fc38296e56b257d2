// Entry marks: one byte per entry of every line of a work's three grids, laid out as side arrays
// of the grids (a slot of work_side_slot bytes per cell holding the marks of a cell within the
// grid's capacity, or the reference of a heap array of exactly the entry count for a longer cell;
// read through work_side_bytes). Difference painting marks the difference points in it. UI thread;
// the arrays live for one operation.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>

struct WorkModel;

struct EntryMarkArray {
  uint8_t* z_marks = nullptr;
  uint8_t* x_marks = nullptr;
  uint8_t* y_marks = nullptr;
};

// Allocates the three per-grid arrays (cells x side slot bytes, zeroed). Returns 1, or -1 /
// -2 / -3 when the Z / X / Y array cannot be allocated (nothing is left allocated then).
int32_t work_alloc_entry_marks(EntryMarkArray& marks, const WorkModel& work);
// Sets every mark to 0 and allocates the heap arrays of cells with more entries than the capacity.
// Returns 1, or WORK_CELL_NO_MEMORY when a heap array cannot be allocated (the marks stay
// releasable with work_free_entry_marks).
int32_t work_init_entry_marks(const WorkModel& work, EntryMarkArray& marks);
// Releases the marks; the work's counts must be those at the time they were initialised.
void work_free_entry_marks(EntryMarkArray& marks, const WorkModel& work);
