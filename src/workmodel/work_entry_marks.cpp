// Entry marks of a work (see work_entry_marks.h). Allocates the three grid arrays and one heap array
// per long cell through the work model's allocator (so the failure hook reaches them).
#include "workmodel/work_entry_marks.h"

#include <cstring>

#include "workmodel/work_internal.h"
#include "workmodel/work_model.h"

namespace {

struct MarkGrid {
  int64_t cells;
  int32_t capacity;
  const int32_t* counts;
  uint8_t** marks;
};

// The grids of the current level in the order Z, X, Y; 0 for a record without work.
int mark_grids(const WorkModel& work, EntryMarkArray& marks, MarkGrid out[3]) {
  if (work.nx <= 0 || work.z_counts == nullptr) return 0;
  out[0] = {work.cells_z, work.capacity_z, work.z_counts, &marks.z_marks};
  out[1] = {work.cells_x, work.capacity_x, work.x_counts, &marks.x_marks};
  out[2] = {work.cells_y, work.capacity_y, work.y_counts, &marks.y_marks};
  return 3;
}

}  // namespace

int32_t work_alloc_entry_marks(EntryMarkArray& marks, const WorkModel& work) {
  marks = EntryMarkArray{};
  MarkGrid grids[3];
  const int n = mark_grids(work, marks, grids);
  if (n == 0) return WORK_BAD_ARGUMENT;
  for (int g = 0; g < n; ++g) {
    const int64_t bytes = grids[g].cells * work_side_slot(grids[g].capacity);
    *grids[g].marks = work_alloc_array<uint8_t>(bytes);
    if (*grids[g].marks == nullptr) {
      for (int k = 0; k < g; ++k) work_free_array(*grids[k].marks);
      return -(g + 1);
    }
    // Zeroed, so that a long cell whose heap array is never made holds no reference.
    std::memset(*grids[g].marks, 0, static_cast<size_t>(bytes));
  }
  return 1;
}

int32_t work_init_entry_marks(const WorkModel& work, EntryMarkArray& marks) {
  MarkGrid grids[3];
  const int n = mark_grids(work, marks, grids);
  int32_t result = 1;
  for (int g = 0; g < n; ++g) {
    const MarkGrid& grid = grids[g];
    uint8_t* base = *grid.marks;
    if (base == nullptr) return WORK_BAD_ARGUMENT;
    for (int64_t c = 0; c < grid.cells; ++c) {
      const int32_t count = grid.counts[c];
      uint8_t* slot = base + c * work_side_slot(grid.capacity);
      if (count <= grid.capacity) {
        std::memset(slot, 0, static_cast<size_t>(grid.capacity));
        continue;
      }
      uint8_t* heap = work_side_bytes(base, grid.counts, c, grid.capacity);
      if (heap == nullptr) {
        heap = work_alloc_array<uint8_t>(count);
        if (heap == nullptr) {
          result = WORK_CELL_NO_MEMORY;
          continue;  // the slot keeps its null reference
        }
        std::memcpy(slot, &heap, sizeof heap);
      }
      std::memset(heap, 0, static_cast<size_t>(count));
    }
  }
  return result;
}

void work_free_entry_marks(EntryMarkArray& marks, const WorkModel& work) {
  MarkGrid grids[3];
  const int n = mark_grids(work, marks, grids);
  for (int g = 0; g < n; ++g) {
    const MarkGrid& grid = grids[g];
    uint8_t* base = *grid.marks;
    if (base == nullptr) continue;
    for (int64_t c = 0; c < grid.cells; ++c)
      if (grid.counts[c] > grid.capacity) work_raw_free(work_side_bytes(base, grid.counts, c, grid.capacity));
  }
  work_free_array(marks.z_marks);
  work_free_array(marks.x_marks);
  work_free_array(marks.y_marks);
}
