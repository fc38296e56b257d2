// Undo levels: a ring of complete copies of the grids.
#include <cstring>

#include "workmodel/work_cut_trace.h"
#include "workmodel/work_internal.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

void work_select_undo_level(WorkModel& work) {
  const WorkLevelArrays& l = work.level_arrays;
  if (l.z_counts == nullptr) return;
  const int32_t v = work.current_level;
  work.z_counts = l.z_counts[v];
  work.z_positions = l.z_positions[v];
  work.z_attributes = l.z_attributes[v];
  work.z_values = l.z_values[v];
  work.x_counts = l.x_counts[v];
  work.x_positions = l.x_positions[v];
  work.x_attributes = l.x_attributes[v];
  work.x_values = l.x_values[v];
  work.y_counts = l.y_counts[v];
  work.y_positions = l.y_positions[v];
  work.y_attributes = l.y_attributes[v];
  work.y_values = l.y_values[v];
  work.extent_max = l.extent_max[v];
  work.extent_min = l.extent_min[v];
  work.side_flags = l.side_flags[v];
  work_line_index_invalidate(work);
}

namespace {

struct LevelGrid {
  int64_t cells;
  int32_t capacity;
  int32_t* counts;
  double* positions;
  uint8_t* attributes;
  int32_t* values;
};

void level_grids(const WorkModel& work, int32_t v, LevelGrid out[3]) {
  const WorkLevelArrays& l = work.level_arrays;
  out[0] = {work.cells_z, work.capacity_z, l.z_counts[v], l.z_positions[v], l.z_attributes[v], l.z_values[v]};
  out[1] = {work.cells_x, work.capacity_x, l.x_counts[v], l.x_positions[v], l.x_attributes[v], l.x_values[v]};
  out[2] = {work.cells_y, work.capacity_y, l.y_counts[v], l.y_positions[v], l.y_attributes[v], l.y_values[v]};
}

}  // namespace

int32_t work_undo_push(WorkModel& work) {
  // The ring is the levels the work was allocated with (its level count at allocation).
  const int32_t levels = work.level_arrays.levels;
  if (levels <= 1 || work.level_arrays.z_counts == nullptr) return 1;
  const int32_t a = work.current_level;
  const int32_t b = (a + 1 >= levels) ? 0 : a + 1;
  LevelGrid from[3], to[3];
  level_grids(work, a, from);
  level_grids(work, b, to);

  // Duplicate the heap blocks of level a's long cells first: a failure leaves everything as it was.
  int64_t long_cells = 0;
  for (const LevelGrid& g : from)
    for (int64_t c = 0; c < g.cells; ++c)
      if (g.counts[c] > g.capacity) ++long_cells;
  double** copies = nullptr;
  if (long_cells > 0) {
    copies = work_alloc_array<double*>(long_cells);
    if (copies == nullptr) return WORK_UNDO_NO_MEMORY;
  }
  int64_t made = 0;
  bool failed = false;
  for (const LevelGrid& g : from) {
    for (int64_t c = 0; c < g.cells && !failed; ++c) {
      const int32_t n = g.counts[c];
      if (n <= g.capacity) continue;
      copies[made] = work_alloc_heap_cell(n);
      if (copies[made] == nullptr) {
        failed = true;
        break;
      }
      std::memcpy(copies[made], work_heap_positions(g.positions, c, g.capacity), work_heap_block_bytes(n));
      ++made;
    }
  }
  if (failed) {
    for (int64_t m = 0; m < made; ++m) work_raw_free(copies[m]);
    work_raw_free(copies);
    return WORK_UNDO_NO_MEMORY;
  }

  // Level b is overwritten: release the heap blocks of its own long cells (after a wrap).
  for (const LevelGrid& g : to)
    for (int64_t c = 0; c < g.cells; ++c)
      if (g.counts[c] > g.capacity) work_raw_free(work_heap_positions(g.positions, c, g.capacity));

  // Copy level a into level b.
  if (work.block_list_ids != nullptr)
    std::memcpy(work.block_list_ids + int64_t{b} * WORK_BLOCK_IDS_PER_LEVEL,
                work.block_list_ids + int64_t{a} * WORK_BLOCK_IDS_PER_LEVEL,
                sizeof(int32_t) * WORK_BLOCK_IDS_PER_LEVEL);
  for (int g = 0; g < 3; ++g) {
    const size_t cells = static_cast<size_t>(from[g].cells);
    const size_t slots = cells * static_cast<size_t>(from[g].capacity);
    std::memcpy(to[g].counts, from[g].counts, cells * sizeof(int32_t));
    std::memcpy(to[g].positions, from[g].positions, slots * sizeof(double));
    std::memcpy(to[g].attributes, from[g].attributes, slots);
    std::memcpy(to[g].values, from[g].values, slots * sizeof(int32_t));
  }
  const WorkLevelArrays& l = work.level_arrays;
  std::memcpy(l.extent_max[b], l.extent_max[a], 3 * sizeof(double));
  std::memcpy(l.extent_min[b], l.extent_min[a], 3 * sizeof(double));
  std::memcpy(l.side_flags[b], l.side_flags[a], 6);

  // Level b's long cells refer to their own copies, in the order they were made.
  made = 0;
  for (const LevelGrid& g : to) {
    for (int64_t c = 0; c < g.cells; ++c) {
      if (g.counts[c] <= g.capacity) continue;
      work_set_heap_ref(c, g.capacity, g.positions, copies[made]);
      ++made;
    }
  }
  work_raw_free(copies);

  work.current_level = b;
  if (b > work.highest_level) work.highest_level = b;
  if (work.levels_behind < levels - 1) ++work.levels_behind;
  work_select_undo_level(work);
  work_cut_trace_level_pushed(work);
  return 1;
}

void work_undo_back(WorkModel& work) {
  work_cut_trace_level_back(work, work.current_level);
  work.current_level -= 1;
  if (work.current_level < 0) work.current_level = work.highest_level;
  // Back from the oldest level the ring turns to its newest: the other levels in use lie behind it.
  work.levels_behind = work.levels_behind > 0 ? work.levels_behind - 1 : work.highest_level;
  work_select_undo_level(work);
}
