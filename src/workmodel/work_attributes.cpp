// Whole-work operations on the entry attribute bytes and the attribute snapshot.
#include <cstring>
#include <initializer_list>

#include "workmodel/work_internal.h"
#include "workmodel/work_model.h"

namespace {

// A view of one grid of the current level; it owns none of the arrays.
struct AttributeGrid {
  int64_t cells;
  int32_t capacity;
  const int32_t* counts;
  const double* positions;
  uint8_t* attributes;
};

// The current level's grids in the order Z, X, Y.
int current_grids(const WorkModel& work, AttributeGrid out[3]) {
  // Returning 0 grids makes the callers' loops do nothing for a work without arrays.
  if (work.nx <= 0 || work.z_counts == nullptr) return 0;
  // The snapshot functions list their arrays in this same order and pair them by index, so the
  // orders must change together.
  out[0] = {work.cells_z, work.capacity_z, work.z_counts, work.z_positions, work.z_attributes};
  out[1] = {work.cells_x, work.capacity_x, work.x_counts, work.x_positions, work.x_attributes};
  out[2] = {work.cells_y, work.capacity_y, work.y_counts, work.y_positions, work.y_attributes};
  return 3;
}

// Replaces each attribute byte in use by op of its old value. Only the current level is touched;
// the other undo levels keep theirs.
template <typename Op>
void for_every_attribute(WorkModel& work, Op op) {
  AttributeGrid grids[3];
  const int n = current_grids(work, grids);
  for (int g = 0; g < n; ++g) {
    const AttributeGrid& grid = grids[g];
    for (int64_t c = 0; c < grid.cells; ++c) {
      const int32_t count = grid.counts[c];
      if (count <= 0) continue;
      // Gives the cell's bytes wherever they are stored, so the loop treats short and long cells
      // alike.
      uint8_t* bytes = work_cell_attributes(grid.positions, grid.attributes, grid.counts, c, grid.capacity);
      for (int32_t k = 0; k < count; ++k) bytes[k] = op(bytes[k]);
    }
  }
}

}  // namespace

void work_paint_all(WorkModel& work) {
  for_every_attribute(work, [](uint8_t b) { return static_cast<uint8_t>(b | PAINTED); });
}

void work_clear_paint(WorkModel& work) {
  for_every_attribute(work, [](uint8_t b) { return static_cast<uint8_t>(b & ~PAINTED); });
}

// The pen code sits in the upper four bits, and the lower four are kept: 0x35 becomes 0x05.
void work_clear_all_pen_codes(WorkModel& work) {
  for_every_attribute(work, [](uint8_t b) { return static_cast<uint8_t>(b & 0x0F); });
}

// Clears one pen only: for pen 3, 0x35 becomes 0x05 while 0x45 stays. A pen outside 0 to 15
// matches no byte.
void work_clear_pen_code(WorkModel& work, int32_t pen) {
  for_every_attribute(work, [pen](uint8_t b) {
    return (b >> 4) == pen ? static_cast<uint8_t>(b & 0x0F) : b;
  });
}

// Overwrites the snapshot's pointers without releasing them, so an earlier snapshot must be freed
// first. Returns 1, or -1, -2 or -3 when the Z, X or Y array fails, after releasing the ones
// already made.
int32_t work_alloc_attribute_snapshot(AttributeSnapshot& snapshot, const WorkModel& work) {
  snapshot = AttributeSnapshot{};
  const int64_t sizes[3] = {work.cells_z * work_side_slot(work.capacity_z),
                            work.cells_x * work_side_slot(work.capacity_x),
                            work.cells_y * work_side_slot(work.capacity_y)};
  uint8_t** arrays[3] = {&snapshot.z_attributes, &snapshot.x_attributes, &snapshot.y_attributes};
  for (int g = 0; g < 3; ++g) {
    *arrays[g] = work_alloc_array<uint8_t>(sizes[g]);
    if (*arrays[g] == nullptr) {
      for (int k = 0; k < g; ++k) work_free_array(*arrays[k]);
      return -(g + 1);
    }
    // Zeroed, so that a long cell whose heap array was never made holds no reference.
    std::memset(*arrays[g], 0, static_cast<size_t>(sizes[g]));
  }
  return 1;
}

// Copies the current level's bytes into a snapshot from work_alloc_attribute_snapshot.
int32_t work_save_attributes(const WorkModel& work, AttributeSnapshot& snapshot) {
  AttributeGrid grids[3];
  const int n = current_grids(work, grids);
  uint8_t* targets[3] = {snapshot.z_attributes, snapshot.x_attributes, snapshot.y_attributes};
  int32_t result = 1;
  for (int g = 0; g < n; ++g) {
    const AttributeGrid& grid = grids[g];
    if (targets[g] == nullptr) return WORK_BAD_ARGUMENT;
    for (int64_t c = 0; c < grid.cells; ++c) {
      const int32_t count = grid.counts[c];
      if (count <= 0) continue;
      uint8_t* slot = targets[g] + c * work_side_slot(grid.capacity);
      if (count <= grid.capacity) {
        work_get_cell_attributes(c, grid.capacity, grid.counts, grid.positions, grid.attributes, slot);
        continue;
      }
      // A long cell gets its own array, and the slot holds the pointer to it. The pointer is
      // copied bytewise because the slot is plain byte storage. If memory runs out, null is stored
      // and the remaining cells are still saved.
      uint8_t* heap = work_alloc_array<uint8_t>(count);
      if (heap == nullptr) result = WORK_SNAPSHOT_NO_MEMORY;
      else work_get_cell_attributes(c, grid.capacity, grid.counts, grid.positions, grid.attributes, heap);
      std::memcpy(slot, &heap, sizeof heap);
    }
  }
  return result;
}

// Which slots hold a pointer is decided by the work's present counts, so these must be the same as
// at the save. If a cell had crossed its capacity since, saved bytes would be taken for a pointer,
// or an array would leak.
void work_free_attribute_snapshot(AttributeSnapshot& snapshot, const WorkModel& work) {
  AttributeGrid grids[3];
  const int n = current_grids(work, grids);
  uint8_t* arrays[3] = {snapshot.z_attributes, snapshot.x_attributes, snapshot.y_attributes};
  // X, Y, then Z grid.
  for (int g : {1, 2, 0}) {
    if (g >= n || arrays[g] == nullptr) continue;
    const AttributeGrid& grid = grids[g];
    for (int64_t c = 0; c < grid.cells; ++c)
      if (grid.counts[c] > grid.capacity) work_raw_free(work_side_bytes(arrays[g], grid.counts, c, grid.capacity));
  }
  // Comes last, because the pointers to the long cells' arrays are read from these.
  work_free_array(snapshot.z_attributes);
  work_free_array(snapshot.x_attributes);
  work_free_array(snapshot.y_attributes);
}
