// Moving and rotating the current work in place (the work commands and the automation's move and
// rotate steps): the placement, its inverse and rotated flag, and the extent of the current level.
// UI thread while no run is on. Allocates nothing.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>


// Placement bookkeeping after the placement changed: the inverse of its 3x3 part, the negated
// translation and the transformed flag.
void workedit_update_placement_inverse(WorkModel& work);
// Rotates the work by degrees about axis (0 X, 1 Y, 2 Z): about the machine axis through the
// machine origin, or, with ROTATION COORDINATE WORK, about the work coordinate axis (through the
// table placement when the table is rotated, else through the active work offset). The placement
// is snapped and the current level's extent becomes the box of the placed grid. 1, or -1 for an
// axis outside 0-2, an angle that is not finite or a work without cells (nothing changes then).
int32_t workedit_rotate_work(WorkModel& work, int32_t axis, double degrees);
// Moves the work by shift (mm; with INPUT COORDINATE WORK on a rotated table the shift is in work
// coordinates). 1; 0 for a shift of exactly (0, 0, 0); -1 for a value that is not finite or a work
// without cells (nothing changes then).
int32_t workedit_move_work(WorkModel& work, const double shift[3]);
