// Work records, the heap allocator of the model and the per-cell entry storage.
#include <algorithm>
#include <cstring>
#include <new>

#include "workmodel/work_line_index.h"
#include "workmodel/geometry.h"
#include "workmodel/work_internal.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

// Stores the material entries of each grid line in a cell: a count, plus a fixed number of inline
// slots in three parallel arrays for positions, attributes and values. A list longer than the
// slots moves to a single heap block, whose pointer is kept in the cell's own position slots, so
// the count compared with the capacity decides how a cell is read. Writes go through
// work_store_cell, which switches between the two forms and releases old blocks; the load
// functions copy either form into flat buffers. The extent code at the end walks all three grids
// through the same cells.
WorkModel work_models[WORK_MODEL_COUNT];
int32_t current_work_index = 0;
WorkModel base_shape_model;
double removed_volume = 0.0;
// Makes one chosen allocation fail. A negative value turns it off; with 2, the next two calls of
// work_raw_alloc succeed, the third returns null and sets this back to -1, and the fourth succeeds
// again.
int64_t work_alloc_failure_countdown = -1;

void* work_raw_alloc(size_t bytes) {
  if (work_alloc_failure_countdown >= 0) {
    if (work_alloc_failure_countdown == 0) {
      work_alloc_failure_countdown = -1;
      return nullptr;
    }
    --work_alloc_failure_countdown;
  }
  // The nothrow form returns null when memory runs out, which the callers turn into a result code;
  // a throwing new would pass by their checks.
  return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
}

void work_raw_free(void* pointer) {
  if (pointer != nullptr) ::operator delete(pointer);
}

void work_model_reset() {
  for (WorkModel& work : work_models) {
    // Released before the record is overwritten: the fresh record has no pointers to the old
    // arrays, so they could no longer be freed afterwards.
    work_free(work);
    work = WorkModel{};
  }
  work_free(base_shape_model);
  base_shape_model = WorkModel{};
  current_work_index = 0;
  removed_volume = 0.0;
  work_alloc_failure_countdown = -1;
  work_size_refusal = WorkSizeRefusal{};
}

// Copies the bytes of the pointer itself, not the entries, into the first position slot, which
// then no longer holds a coordinate. The caller must set a count above the capacity to match, and
// must already have read any earlier reference, since this overwrites it.
void work_set_heap_ref(int64_t cell, int32_t capacity, double* positions, double* heap_positions) {
  std::memcpy(positions + cell * capacity, &heap_positions, sizeof heap_positions);
}

// Null means either that count was not positive or that there was no memory; work_store_cell asks
// only for counts above the capacity, so there it means no memory.
double* work_alloc_heap_cell(int32_t count) {
  if (count <= 0) return nullptr;
  return static_cast<double*>(work_raw_alloc(work_heap_block_bytes(count)));
}

namespace {

// Each of the three arrays may overlap its own source, but not the source of another array, since
// they are moved one after the other. The count must not be negative: cast to size_t it would
// become a huge length.
void copy_entries(double* to_positions, uint8_t* to_attributes, int32_t* to_values, const double* from_positions,
                  const uint8_t* from_attributes, const int32_t* from_values, int32_t count) {
  // The source may be the destination itself (a cell stored from its own slots).
  std::memmove(to_positions, from_positions, sizeof(double) * static_cast<size_t>(count));
  std::memmove(to_attributes, from_attributes, static_cast<size_t>(count));
  std::memmove(to_values, from_values, sizeof(int32_t) * static_cast<size_t>(count));
}

// Gives the cell a new heap block of exactly count entries filled from the source. Returns false
// (the cell unchanged) when it cannot be allocated.
bool store_in_new_heap(int64_t cell, int32_t capacity, double* positions, const double* source_positions,
                       const uint8_t* source_attributes, const int32_t* source_values, int32_t count) {
  double* block = work_alloc_heap_cell(count);
  if (block == nullptr) return false;
  // Where attributes and values lie inside the block depends on count, so the block can only be
  // read with the same count it was filled with.
  copy_entries(block, work_heap_attributes(block, count), work_heap_values(block, count), source_positions,
               source_attributes, source_values, count);
  // Set only after the copy, because the source may be this cell's own inline slots and the
  // reference overwrites the first of them.
  work_set_heap_ref(cell, capacity, positions, block);
  return true;
}

}  // namespace

// Replaces the whole list of a cell and returns 1, or an error code with the old entries still in
// place. The count already in the cell says whether it owns a heap block, so a new grid's counts
// must be set before the first store.
int32_t work_store_cell(int64_t cell, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                        int32_t* values, const double* source_positions, const uint8_t* source_attributes,
                        const int32_t* source_values, int32_t new_count) {
  if (capacity < DEXEL_INLINE_CAPACITY) return WORK_BAD_ARGUMENT;
  // The same limit that the load functions check, so a list accepted here can also be loaded
  // again.
  if (new_count < 0 || new_count > DEXEL_CELL_MAX) return WORK_CELL_TOO_LONG;
  const int32_t old_count = counts[cell];
  double* slot_positions = positions + cell * capacity;
  uint8_t* slot_attributes = attributes + cell * capacity;
  int32_t* slot_values = values + cell * capacity;

  if (old_count <= capacity) {
    if (new_count <= capacity) {
      // Inline to inline (or empty).
      if (new_count > 0)
        copy_entries(slot_positions, slot_attributes, slot_values, source_positions, source_attributes,
                     source_values, new_count);
      // With a count of 0 the source is never read and may be null; what remains in the slots no
      // longer counts as entries.
      counts[cell] = new_count;
      return 1;
    }
    // Inline to heap.
    if (!store_in_new_heap(cell, capacity, positions, source_positions, source_attributes, source_values,
                           new_count))
      return WORK_CELL_NO_MEMORY;
    counts[cell] = new_count;
    return 1;
  }

  // With capacity 2 and 4 old entries, storing 4 refills this block, storing 6 makes a new one and
  // storing 2 returns to the slots. The last two cases end by releasing this block.
  double* old_block = work_heap_positions(positions, cell, capacity);
  if (new_count > capacity) {
    if (new_count == old_count) {
      // Same count: the block is reused as it is.
      copy_entries(old_block, work_heap_attributes(old_block, new_count), work_heap_values(old_block, new_count),
                   source_positions, source_attributes, source_values, new_count);
      return 1;
    }
    // Heap to heap of another size: the new block first, so a failure keeps the old entries.
    if (!store_in_new_heap(cell, capacity, positions, source_positions, source_attributes, source_values,
                           new_count))
      return WORK_CELL_NO_MEMORY;
    counts[cell] = new_count;
  } else {
    // Heap to inline: copy before the block goes (the source may be that block). The positions
    // copy overwrites the reference, which was read above.
    if (new_count > 0)
      copy_entries(slot_positions, slot_attributes, slot_values, source_positions, source_attributes,
                   source_values, new_count);
    counts[cell] = new_count;
  }
  // Freed last, since the source may lie in this block, as it does when work_settle_heap_cell
  // calls.
  work_raw_free(old_block);
  return 1;
}

// For a heap cell whose list was shortened inside its block: the first new_count entries are kept.
// The cell must still have its old count on entry, because the attributes and values are found by
// it. An inline cell is left untouched, count included, and so is a request to grow.
void work_settle_heap_cell(int64_t cell, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                           int32_t* values, int32_t new_count) {
  const int32_t old_count = counts[cell];
  if (old_count <= capacity || new_count == old_count || new_count < 0 || new_count > old_count) return;
  double* block = work_heap_positions(positions, cell, capacity);
  const uint8_t* old_attributes = work_heap_attributes(block, old_count);
  const int32_t* old_values = work_heap_values(block, old_count);
  // Shrinking to the capacity or less needs no allocation; a longer list needs a new block and can
  // fail for lack of memory, which leaves the old block intact for the moves below.
  if (work_store_cell(cell, capacity, counts, positions, attributes, values, block, old_attributes, old_values,
                      new_count) == 1)
    return;
  // No exact block: the values, then the attribute bytes, move down to their places for new_count
  // (each lands below where it was and past what moved before it).
  std::memmove(work_heap_values(block, new_count), old_values, sizeof(int32_t) * static_cast<size_t>(new_count));
  // Must follow the values: the new place of the attributes can lie over values that have not been
  // moved yet.
  std::memmove(work_heap_attributes(block, new_count), old_attributes, static_cast<size_t>(new_count));
  // The block keeps its larger size. After a failed allocation new_count is still above the
  // capacity, so the cell goes on being read as a heap cell.
  counts[cell] = new_count;
}

// The inner index i and outer index j run along x and y in the Z grid, z and x in the Y grid, y
// and z in the X grid. In a Z grid with nx = 5, i = 3 and j = 2 give cell 3 + 2 * 5 = 13.
int32_t work_store_grid_cell(WorkModel& work, int32_t grid, int32_t i, int32_t j, const double* source_positions,
                             const uint8_t* source_attributes, const int32_t* source_values, int32_t new_count) {
  if (work.nx <= 0 || i < 0 || j < 0) return WORK_BAD_ARGUMENT;
  // Whatever the cell receives, the line index works everything out again before its next use;
  // and the work is no longer known as the stock it was made as less its cuts.
  work_line_index_invalidate(work);
  // Cleared before the store, so it stays cleared even when the indices are refused or the store
  // fails.
  work.start = WorkStart{};
  switch (grid) {
    case GRID_Z:
      if (i >= work.nx || j >= work.ny) return WORK_BAD_ARGUMENT;
      return work_store_cell(i + static_cast<int64_t>(j) * work.nx, work.capacity_z, work.z_counts,
                             work.z_positions, work.z_attributes, work.z_values, source_positions,
                             source_attributes, source_values, new_count);
    case GRID_Y:
      if (i >= work.nz || j >= work.nx) return WORK_BAD_ARGUMENT;
      return work_store_cell(i + static_cast<int64_t>(j) * work.nz, work.capacity_y, work.y_counts,
                             work.y_positions, work.y_attributes, work.y_values, source_positions,
                             source_attributes, source_values, new_count);
    case GRID_X:
      if (i >= work.ny || j >= work.nz) return WORK_BAD_ARGUMENT;
      return work_store_cell(i + static_cast<int64_t>(j) * work.ny, work.capacity_x, work.x_counts,
                             work.x_positions, work.x_attributes, work.x_values, source_positions,
                             source_attributes, source_values, new_count);
    default:
      return WORK_BAD_ARGUMENT;
  }
}

namespace {

// Count of a cell for a load; refuses counts a scratch buffer of DEXEL_CELL_MAX cannot hold.
inline bool loadable(int32_t count) { return count >= 0 && count <= DEXEL_CELL_MAX; }

}  // namespace

// The output buffers must have room for the cell's count, at most DEXEL_CELL_MAX entries. A
// refused count sets out_count to 0, so a caller that loops over it handles no entries.
int32_t work_load_cell(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                       const uint8_t* attributes, const int32_t* values, double* out_positions,
                       uint8_t* out_attributes, int32_t* out_values, int32_t& out_count) {
  const int32_t count = counts[cell];
  if (!loadable(count)) {
    out_count = 0;
    return WORK_CELL_TOO_LONG;
  }
  out_count = count;
  if (count == 0) return 1;
  const size_t n = static_cast<size_t>(count);
  // Must be the same comparison as in work_store_cell: above the capacity the position slots hold
  // a pointer, not coordinates.
  if (count > capacity) {
    const double* block = work_heap_positions(positions, cell, capacity);
    std::memcpy(out_positions, block, n * sizeof(double));
    std::memcpy(out_attributes, work_heap_attributes(block, count), n);
    std::memcpy(out_values, work_heap_values(block, count), n * sizeof(int32_t));
  } else {
    std::memcpy(out_positions, positions + cell * capacity, n * sizeof(double));
    std::memcpy(out_attributes, attributes + cell * capacity, n);
    std::memcpy(out_values, values + cell * capacity, n * sizeof(int32_t));
  }
  return 1;
}

// Leaves out attributes and values for callers that need only the coordinates; limits and refusal
// are as in work_load_cell.
int32_t work_load_cell_positions(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                                 double* out_positions, int32_t& out_count) {
  const int32_t count = counts[cell];
  if (!loadable(count)) {
    out_count = 0;
    return WORK_CELL_TOO_LONG;
  }
  out_count = count;
  if (count > 0)
    std::memcpy(out_positions, work_cell_positions(positions, counts, cell, capacity),
                static_cast<size_t>(count) * sizeof(double));
  return 1;
}

int32_t work_load_cell_positions_values(int64_t cell, int32_t capacity, const int32_t* counts,
                                        const double* positions, const int32_t* values, double* out_positions,
                                        int32_t* out_values, int32_t& out_count) {
  const int32_t count = counts[cell];
  if (!loadable(count)) {
    out_count = 0;
    return WORK_CELL_TOO_LONG;
  }
  out_count = count;
  if (count == 0) return 1;
  const size_t n = static_cast<size_t>(count);
  std::memcpy(out_positions, work_cell_positions(positions, counts, cell, capacity), n * sizeof(double));
  // The positions array is needed to find the values too, since a heap cell's reference lies in
  // its position slots.
  std::memcpy(out_values, work_cell_values(positions, values, counts, cell, capacity), n * sizeof(int32_t));
  return 1;
}

int32_t work_load_cell_positions_attributes(int64_t cell, int32_t capacity, const int32_t* counts,
                                            const double* positions, const uint8_t* attributes,
                                            double* out_positions, uint8_t* out_attributes, int32_t& out_count) {
  const int32_t count = counts[cell];
  if (!loadable(count)) {
    out_count = 0;
    return WORK_CELL_TOO_LONG;
  }
  out_count = count;
  if (count == 0) return 1;
  const size_t n = static_cast<size_t>(count);
  std::memcpy(out_positions, work_cell_positions(positions, counts, cell, capacity), n * sizeof(double));
  std::memcpy(out_attributes, work_cell_attributes(positions, attributes, counts, cell, capacity), n);
  return 1;
}

// The caller must provide counts[cell] bytes of room; an empty cell leaves the buffer as it was.
void work_get_cell_attributes(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                              const uint8_t* attributes, uint8_t* out_bytes) {
  const int32_t count = counts[cell];
  if (count <= 0) return;
  std::memcpy(out_bytes, work_cell_attributes(positions, attributes, counts, cell, capacity),
              static_cast<size_t>(count));
}

// Overwrites the attributes where they lie, inline or in the heap block, and needs exactly
// counts[cell] bytes. The list keeps its length, so nothing is allocated, and positions is only
// read to find the block.
void work_put_cell_attributes(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                              uint8_t* attributes, const uint8_t* bytes) {
  const int32_t count = counts[cell];
  if (count <= 0) return;
  std::memmove(work_cell_attributes(positions, attributes, counts, cell, capacity), bytes,
               static_cast<size_t>(count));
}

namespace {

// The placement is applied to each point before comparing. Turning a finished box instead could
// give a larger extent than the material has.
void extend_by(const WorkModel& work, const double point[3], double minimum[3], double maximum[3]) {
  double machine[3];
  geom_mat34_apply(work.placement, point, machine);
  for (int k = 0; k < 3; ++k) {
    minimum[k] = std::min(minimum[k], machine[k]);
    maximum[k] = std::max(maximum[k], machine[k]);
  }
}

// One grid: lines along axis `line`, cell = i + j * count_i with i along axis_i, j along axis_j.
void extent_of_grid(const WorkModel& work, int axis_i, int axis_j, int axis_line, int32_t count_i, int32_t count_j,
                    const double* coords_i, const double* coords_j, int32_t capacity, const int32_t* counts,
                    const double* positions, double minimum[3], double maximum[3]) {
  for (int32_t j = 0; j < count_j; ++j) {
    for (int32_t i = 0; i < count_i; ++i) {
      const int64_t cell = i + static_cast<int64_t>(j) * count_i;
      const int32_t n = counts[cell];
      if (n <= 0) continue;
      const double* p = work_cell_positions(positions, counts, cell, capacity);
      double point[3];
      point[axis_i] = coords_i[i];
      point[axis_j] = coords_j[j];
      // The first and last entries are enough: the list is in ascending order, and the placement
      // maps a line to a line, so the extremes lie at its two ends.
      point[axis_line] = p[0];
      extend_by(work, point, minimum, maximum);
      point[axis_line] = p[n - 1];
      extend_by(work, point, minimum, maximum);
    }
  }
}

}  // namespace

void work_get_extent(const WorkModel& work, double out_minimum[3], double out_maximum[3]) {
  for (int k = 0; k < 3; ++k) {
    // Starts as an inverted box that any point within 1e12 replaces. Without a grid or without
    // material it is returned as it is, so a minimum above the maximum means there was nothing to
    // measure.
    out_minimum[k] = 1e12;
    out_maximum[k] = -1e12;
  }
  if (work.nx <= 0 || work.z_counts == nullptr) return;
  // All three grids are needed, since each is exact only along its own lines. For a box from 0 to
  // 10.4 in x at pitch 1, the last Z line with material stands at x = 10; only the X grid's
  // entries reach 10.4.
  extent_of_grid(work, 0, 1, 2, work.nx, work.ny, work.coords_x, work.coords_y, work.capacity_z, work.z_counts,
                 work.z_positions, out_minimum, out_maximum);
  extent_of_grid(work, 1, 2, 0, work.ny, work.nz, work.coords_y, work.coords_z, work.capacity_x, work.x_counts,
                 work.x_positions, out_minimum, out_maximum);
  extent_of_grid(work, 2, 0, 1, work.nz, work.nx, work.coords_z, work.coords_x, work.capacity_y, work.y_counts,
                 work.y_positions, out_minimum, out_maximum);
}
