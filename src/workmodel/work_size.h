// What a work needs in memory, the room there is for it, and the last work refused for its size.
// A work the memory cannot hold is refused before anything of it is allocated (a block around a
// cut far away would otherwise take the machine's memory for minutes and fail at the end).
#pragma once

#include <cstdint>

// What a work of nx x ny x nz grid lines with the given undo levels needs, in bytes: the inline
// entries of every level's three grids and the per-line tables (the long cells' heap blocks come
// later, as it is cut). Any counts, however large; HUGE_VAL for a negative or NaN count.
double work_bytes_needed(double nx, double ny, double nz, int32_t levels);
// The most memory a new work may take now, in bytes: the free physical memory and swap, within the
// address space left and the 2^50 bytes the model addresses.
double work_memory_room();
// Whether a work of these line counts can be made: 1, or WORK_GRID_TOO_LARGE (more lines along an
// axis than a grid holds, or more bytes than work_memory_room) with work_size_refusal set. Asks
// the system for its free memory only for a work of more than 64 MB. Allocates nothing.
int32_t work_check_size(double nx, double ny, double nz, int32_t levels);

// The last work refused by work_check_size, for the message that says why: its grid lines, undo
// levels and pitch, the bytes it would need and the room there was (-1: the lines alone were too
// many). Cleared by each new box or cylinder and each allocation (work_create_box,
// work_create_cylinder, work_alloc: WORK_GRID_TOO_LARGE before anything is allocated), and by
// work_model_reset.
struct WorkSizeRefusal {
  int32_t set;
  double lines[3];
  int32_t levels;
  double pitch;
  double bytes_needed;
  double room;
};
extern WorkSizeRefusal work_size_refusal;
