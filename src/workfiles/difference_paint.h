// Difference painting: colours the ends of the current work that lie outside (PLUS) or inside
// (MINUS) the base shape offset by the difference margin. The offset reference is cached in
// difference_reference until the side or the margin changes or the base shape is replaced.
// Only attribute bytes of the work change. UI thread only. Allocates the reference (kept) and, for
// one painting, the entry marks of the work.
#pragma once

#include "workmodel/work_entry_marks.h"
#include "workmodel/work_model.h"

#include <cstdint>


// The base shape grown (PLUS) or shrunk (MINUS) by the margin; nx 0 while absent.
extern WorkModel difference_reference;
// The difference_area the cached reference was built with (its margin: difference_reference_margin).
extern int32_t difference_reference_area;

// Frees the cached reference (nx 0 afterwards).
void workedit_free_difference_reference();
// Paints the difference of work against base (only attribute bytes change).
void workedit_paint_difference(WorkModel& work, const WorkModel& base);
// The same with its result: 1 painted; WORKEDIT_NO_WORK without a work or base shape,
// WORKEDIT_BAD_DISTANCE for a margin that is not a number, WORKEDIT_LINE_TOO_LONG when the reference
// would need a line beyond the line buffers, or an allocation code. On failure the work is unchanged.
// WORKEDIT_BUSY while another long edit runs (painting holds the long-edit guard).
// A negative margin is taken by its size (the reference is always grown for PLUS, shrunk for MINUS).
int32_t workedit_paint_difference_result(WorkModel& work, const WorkModel& base);

// Sets every attribute byte of every non-empty line of the three grids to 0.
void workedit_clear_attributes(WorkModel& model);
// Clears the paint bit of every entry whose pen code is difference_target_pen.
void workedit_clear_target_paint(WorkModel& work);
// Applies the marks to the attribute bytes (paint bit or pen code, restricted to the target pen
// when one is set).
void workedit_apply_difference_marks(WorkModel& work, const EntryMarkArray& marks);
// Paints every entry of the three grids within distance radius of a marked entry.
void workedit_paint_emphasis(WorkModel& work, double radius, const EntryMarkArray& marks);
// Paints every entry of the three grids within distance radius of point (x, y, z).
void workedit_emphasise_point(WorkModel& work, const double point[3], double radius);
