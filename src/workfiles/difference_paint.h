// Difference painting: colours the ends of the current work that lie outside (PLUS) or inside
// (MINUS) the base shape offset by the difference margin. The offset reference is cached in
// difference_reference until the side or the margin changes or the base shape is replaced.
// UI thread only.
#pragma once

#include "workmodel/workmodel.h"

// The base shape grown (PLUS) or shrunk (MINUS) by the margin; nx 0 while absent.
extern WorkModel difference_reference;

// Frees the cached reference (nx 0 afterwards).
void workedit_free_difference_reference();
// Paints the difference of work against base (only attribute bytes change).
void workedit_paint_difference(WorkModel& work, const WorkModel& base);
