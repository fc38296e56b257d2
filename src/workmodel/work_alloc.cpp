// Grid set-up, the display-block partition, allocation of the undo levels, the memory figure and
// the release of a work.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "workmodel/work_internal.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_row_bounds.h"
#include "workmodel/work_model.h"
#include "workmodel/work_size.h"

namespace {

// Bytes of all levels' grid arrays, the level lists and the block ids must stay addressable.
constexpr int64_t WORK_BYTE_LIMIT = int64_t{1} << 50;

void free_block_tables(WorkModel& work) {
  std::free(work.line_index_dirty);
  work.line_index_dirty = nullptr;
  work_free_array(work.block_changed);
  work_free_array(work.block_list_ids);
  work_free_array(work.block_first_x);
  work_free_array(work.block_last_x);
  work_free_array(work.block_first_y);
  work_free_array(work.block_last_y);
  work_free_array(work.block_first_z);
  work_free_array(work.block_last_z);
}

// Blocks along an axis of `last` line intervals with edge e (e >= 1): last / e rounded up.
inline int64_t blocks_along(int32_t last, int32_t edge) {
  const int64_t q = last / edge;
  return q * edge == last ? q : q + 1;
}

void fill_line_blocks(int32_t lines, int32_t edge, int32_t blocks, int32_t* first, int32_t* last) {
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t a = i / edge;
    if (a == 0) {
      first[i] = last[i] = 0;
    } else if (a == blocks) {
      first[i] = last[i] = blocks - 1;
    } else if (a * edge == i) {
      first[i] = a - 1;
      last[i] = a;
    } else {
      first[i] = last[i] = a;
    }
  }
}

// Checks the counts, pitch and origin the caller has filled in, derives the other grid fields from
// them and then builds the block tables. The derived fields are written only after every size
// check has passed, so a refused grid leaves the record as it was. The grid arrays themselves come
// later, from work_alloc.
int32_t setup_common(WorkModel& work, bool single_block) {
  // A record that still holds a work must be released first: its arrays are sized by the old counts.
  if (work.level_arrays.z_counts != nullptr) return WORK_BAD_ARGUMENT;
  // Two lines per axis are the least that enclose an interval. The level count is a divisor in the
  // size checks below, so zero has to be refused here.
  if (work.nx < 2 || work.ny < 2 || work.nz < 2 || work.level_count < 1) return WORK_GRID_DEGENERATE;
  // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
  // ones.
  if (!(work.pitch > 0.0) || !std::isfinite(work.pitch)) return WORK_GRID_DEGENERATE;
  for (double o : work.origin)
    if (!std::isfinite(o)) return WORK_GRID_DEGENERATE;
  const int64_t nx = work.nx, ny = work.ny, nz = work.nz;
  // Bytes per cell of one level: a 4-byte count, and for each inline slot an 8-byte position, a
  // 1-byte attribute and a 4-byte value, which makes 13. It must follow the arrays that
  // alloc_level makes and is repeated in work_memory_size.
  const int64_t per_cell = 4 + 13 * int64_t{DEXEL_INLINE_CAPACITY};
  // Each product is below 2^62; each is checked before the three are added.
  for (int64_t product : {nx * ny, ny * nz, nx * nz})
    if (product > WORK_BYTE_LIMIT / per_cell) return WORK_GRID_TOO_LARGE;
  const int64_t cells = nx * ny + ny * nz + nx * nz;
  if (cells > WORK_BYTE_LIMIT / per_cell) return WORK_GRID_TOO_LARGE;
  // Divides the limit instead of multiplying by the level count, so the test itself cannot
  // overflow; the check before it has already bounded the left side.
  if (cells * per_cell > WORK_BYTE_LIMIT / work.level_count) return WORK_GRID_TOO_LARGE;
  work.last_x = work.nx - 1;
  work.last_y = work.ny - 1;
  work.last_z = work.nz - 1;
  work.pitch_squared = work.pitch * work.pitch;
  work.capacity_x = work.capacity_y = work.capacity_z = DEXEL_INLINE_CAPACITY;
  // A grid has one cell for each line along its axis, so the Z grid is indexed over the X and Y
  // lines and the other two likewise.
  work.cells_z = nx * ny;
  work.cells_y = nx * nz;
  work.cells_x = ny * nz;
  // The line counts serve as starting edges one larger than the interval counts; the partition
  // cuts them back to the last indices, which leaves one block per axis.
  if (single_block) return work_partition_display_blocks(work, work.nx, work.ny, work.nz);
  return work_partition_display_blocks(work, 5, 5, 5);
}

}  // namespace

int32_t work_setup_grid(WorkModel& work) { return setup_common(work, false); }

int32_t work_setup_grid_single_block(WorkModel& work) { return setup_common(work, true); }

// Chooses the block edges, then replaces the block tables and fills them for the current line
// counts. Bad counts are refused before the old tables are touched, but once allocation has begun
// the old tables are gone, and a failure leaves the work with none.
int32_t work_partition_display_blocks(WorkModel& work, int32_t start_edge_x, int32_t start_edge_y,
                                      int32_t start_edge_z) {
  const int32_t last[3] = {work.nx - 1, work.ny - 1, work.nz - 1};
  // A one-line axis has no interval to divide.
  if (last[0] < 1 || last[1] < 1 || last[2] < 1 || work.level_count < 1) return WORK_GRID_DEGENERATE;
  // Edges below 1 are raised to 1 because blocks_along divides by them.
  int32_t edge[3] = {start_edge_x < 1 ? 1 : start_edge_x, start_edge_y < 1 ? 1 : start_edge_y,
                     start_edge_z < 1 ? 1 : start_edge_z};
  int64_t blocks[3];
  int64_t total;
  // Grows all three edges together until the block count is below the ids reserved per level. With
  // 101 lines on each axis, edge 5 gives 20 blocks per axis and 8000 in all; if that is too many,
  // edge 6 gives 17 per axis and 4913.
  for (;;) {
    for (int k = 0; k < 3; ++k) {
      // An edge that has reached its axis length stays there while the others go on growing, so a
      // short axis settles at one block early.
      if (edge[k] > last[k]) edge[k] = last[k];
      blocks[k] = blocks_along(last[k], edge[k]);
    }
    total = blocks[0] * blocks[1] * blocks[2];
    if (total < WORK_BLOCK_IDS_PER_LEVEL) break;
    // Ends at one block per axis at the latest (edges equal to the last indices).
    for (int32_t& e : edge) ++e;
  }

  free_block_tables(work);
  work.block_changed = work_alloc_array<uint8_t>(total);
  work.block_list_ids = work_alloc_array<int32_t>(int64_t{WORK_BLOCK_IDS_PER_LEVEL} * work.level_count);
  work.block_first_x = work_alloc_array<int32_t>(work.nx);
  work.block_last_x = work_alloc_array<int32_t>(work.nx);
  work.block_first_y = work_alloc_array<int32_t>(work.ny);
  work.block_last_y = work_alloc_array<int32_t>(work.ny);
  work.block_first_z = work_alloc_array<int32_t>(work.nz);
  work.block_last_z = work_alloc_array<int32_t>(work.nz);
  // Tested once after all the requests; the cleanup releases whichever of them succeeded.
  if (!work.block_changed || !work.block_list_ids || !work.block_first_x || !work.block_last_x ||
      !work.block_first_y || !work.block_last_y || !work.block_first_z || !work.block_last_z) {
    free_block_tables(work);
    return WORK_BLOCKS_NO_MEMORY;
  }
  // No block starts out marked as changed.
  std::memset(work.block_changed, 0, static_cast<size_t>(total));
  // The line index's flags beside the display's; without them the index only follows whole changes.
  work.line_index_dirty = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  work_line_index_invalidate(work);
  std::memset(work.block_list_ids, 0,
              sizeof(int32_t) * WORK_BLOCK_IDS_PER_LEVEL * static_cast<size_t>(work.level_count));

  int32_t* tops[3] = {&work.block_top_x, &work.block_top_y, &work.block_top_z};
  int32_t* counts[3] = {&work.blocks_x, &work.blocks_y, &work.blocks_z};
  int32_t* edges[3] = {&work.block_edge_x, &work.block_edge_y, &work.block_edge_z};
  int32_t* edges_last[3] = {&work.block_edge_last_x, &work.block_edge_last_y, &work.block_edge_last_z};
  for (int k = 0; k < 3; ++k) {
    // For the edge of the last block: 11 intervals with edge 5 make 3 blocks, and as 15 is not 11
    // the last one gets 11 - 2 * 5 = 1 interval. With 10 intervals the 2 blocks fit exactly and
    // the last keeps edge 5.
    const int32_t n = static_cast<int32_t>(blocks[k]);
    *counts[k] = n;
    *tops[k] = n - 1;
    *edges[k] = edge[k];
    *edges_last[k] = (int64_t{n} * edge[k] == last[k]) ? edge[k] : last[k] - (n - 1) * edge[k];
  }
  work.block_count = static_cast<int32_t>(total);
  // Reads blocks_x and its counterparts, so the loop above must have stored the new counts first.
  fill_line_blocks(work.nx, edge[0], work.blocks_x, work.block_first_x, work.block_last_x);
  fill_line_blocks(work.ny, edge[1], work.blocks_y, work.block_first_y, work.block_last_y);
  fill_line_blocks(work.nz, edge[2], work.blocks_z, work.block_first_z, work.block_last_z);
  return 1;
}

namespace {

// The 15 level lists as untyped slots, in the order of WorkLevelArrays.
void** level_list(WorkLevelArrays& lists, int index) {
  // The numbering carries meaning for free_level: 0 to 11 are the grid arrays and 12 to 14 the
  // extents and side flags. A new list has to respect that split and the count of 15 used by the
  // loops.
  switch (index) {
    case 0: return reinterpret_cast<void**>(lists.z_counts);
    case 1: return reinterpret_cast<void**>(lists.y_counts);
    case 2: return reinterpret_cast<void**>(lists.x_counts);
    case 3: return reinterpret_cast<void**>(lists.z_positions);
    case 4: return reinterpret_cast<void**>(lists.y_positions);
    case 5: return reinterpret_cast<void**>(lists.x_positions);
    case 6: return reinterpret_cast<void**>(lists.z_attributes);
    case 7: return reinterpret_cast<void**>(lists.y_attributes);
    case 8: return reinterpret_cast<void**>(lists.x_attributes);
    case 9: return reinterpret_cast<void**>(lists.z_values);
    case 10: return reinterpret_cast<void**>(lists.y_values);
    case 11: return reinterpret_cast<void**>(lists.x_values);
    case 12: return reinterpret_cast<void**>(lists.extent_max);
    case 13: return reinterpret_cast<void**>(lists.extent_min);
    default: return reinterpret_cast<void**>(lists.side_flags);
  }
}

// Makes the lists of per-level pointers, not the arrays they point to. Each list obtained is
// zeroed, so cleanup can visit every level, even those alloc_level never reached. On false some
// lists may exist, and the caller releases them with free_level_lists.
bool alloc_level_lists(WorkLevelArrays& l, int32_t levels) {
  l.z_counts = work_alloc_array<int32_t*>(levels);
  l.y_counts = work_alloc_array<int32_t*>(levels);
  l.x_counts = work_alloc_array<int32_t*>(levels);
  l.z_positions = work_alloc_array<double*>(levels);
  l.y_positions = work_alloc_array<double*>(levels);
  l.x_positions = work_alloc_array<double*>(levels);
  l.z_attributes = work_alloc_array<uint8_t*>(levels);
  l.y_attributes = work_alloc_array<uint8_t*>(levels);
  l.x_attributes = work_alloc_array<uint8_t*>(levels);
  l.z_values = work_alloc_array<int32_t*>(levels);
  l.y_values = work_alloc_array<int32_t*>(levels);
  l.x_values = work_alloc_array<int32_t*>(levels);
  l.extent_max = work_alloc_array<double*>(levels);
  l.extent_min = work_alloc_array<double*>(levels);
  l.side_flags = work_alloc_array<uint8_t*>(levels);
  l.levels = levels;
  bool ok = true;
  for (int k = 0; k < 15; ++k) {
    void** list = level_list(l, k);
    if (list == nullptr)
      ok = false;
    else
      std::memset(list, 0, sizeof(void*) * static_cast<size_t>(levels));
  }
  return ok;
}

// Releases only the lists, so the arrays of each level must be released first or their pointers
// are lost. Resetting the struct also makes z_counts null, the mark by which set-up, allocation
// and release tell that the record holds no work.
void free_level_lists(WorkLevelArrays& l) {
  for (int k = 0; k < 15; ++k) work_raw_free(level_list(l, k));
  l = WorkLevelArrays{};
}

// Releases the arrays of one level (heap cells included when with_cells) and clears its slots.
void free_level(WorkModel& work, int32_t level, bool with_cells) {
  WorkLevelArrays& l = work.level_arrays;
  // With cells, the counts are scanned for cells that own heap storage. Without, the twelve grid
  // arrays are simply released, which is enough only while no cell of the level has outgrown its
  // inline slots.
  if (with_cells) {
    work_free_grid_level(work.capacity_x, work.cells_x, l.x_counts[level], l.x_positions[level],
                         l.x_attributes[level], l.x_values[level]);
    work_free_grid_level(work.capacity_y, work.cells_y, l.y_counts[level], l.y_positions[level],
                         l.y_attributes[level], l.y_values[level]);
    work_free_grid_level(work.capacity_z, work.cells_z, l.z_counts[level], l.z_positions[level],
                         l.z_attributes[level], l.z_values[level]);
    l.x_counts[level] = l.y_counts[level] = l.z_counts[level] = nullptr;
    l.x_positions[level] = l.y_positions[level] = l.z_positions[level] = nullptr;
    l.x_attributes[level] = l.y_attributes[level] = l.z_attributes[level] = nullptr;
    l.x_values[level] = l.y_values[level] = l.z_values[level] = nullptr;
  } else {
    for (int k = 0; k < 12; ++k) {
      void** list = level_list(l, k);
      work_raw_free(list[level]);
      list[level] = nullptr;
    }
  }
  for (int k = 12; k < 15; ++k) {
    void** list = level_list(l, k);
    work_raw_free(list[level]);
    list[level] = nullptr;
  }
}

// These pointers refer to arrays owned by the level lists, so they are reset here and not
// released.
void clear_current(WorkModel& work) {
  work.z_counts = work.x_counts = work.y_counts = nullptr;
  work.z_positions = work.x_positions = work.y_positions = nullptr;
  work.z_attributes = work.x_attributes = work.y_attributes = nullptr;
  work.z_values = work.x_values = work.y_values = nullptr;
  work.extent_max = work.extent_min = nullptr;
  work.side_flags = nullptr;
}

// Allocates one level's arrays; returns 1 or the code of the first array that failed.
int32_t alloc_level(WorkModel& work, int32_t v) {
  // A failure leaves the arrays made so far in their slots; work_alloc releases them.
  WorkLevelArrays& l = work.level_arrays;
  struct Grid {
    int64_t cells;
    int32_t capacity;
    int32_t** counts;
    double** positions;
    uint8_t** attributes;
    int32_t** values;
  };
  const Grid grids[3] = {
      {work.cells_z, work.capacity_z, l.z_counts, l.z_positions, l.z_attributes, l.z_values},
      {work.cells_x, work.capacity_x, l.x_counts, l.x_positions, l.x_attributes, l.x_values},
      {work.cells_y, work.capacity_y, l.y_counts, l.y_positions, l.y_attributes, l.y_values},
  };
  for (int g = 0; g < 3; ++g) {
    const Grid& grid = grids[g];
    // Failure codes run in fours per grid, in the order Z, X, Y: -1 to -4, -5 to -8 and -9 to -12.
    // A failed X attribute array, for example, gives -4 - 3 = -7. The code -12 also stands for the
    // extents and side flags.
    const int32_t base = -4 * g;
    const int64_t slots = grid.cells * grid.capacity;
    if ((grid.counts[v] = work_alloc_array<int32_t>(grid.cells)) == nullptr) return base - 1;
    if ((grid.positions[v] = work_alloc_array<double>(slots)) == nullptr) return base - 2;
    if ((grid.attributes[v] = work_alloc_array<uint8_t>(slots)) == nullptr) return base - 3;
    if ((grid.values[v] = work_alloc_array<int32_t>(slots)) == nullptr) return base - 4;
    // A zero count makes a cell empty, so the slots of the other three arrays need no initial
    // values.
    std::memset(grid.counts[v], 0, sizeof(int32_t) * static_cast<size_t>(grid.cells));
  }
  l.extent_max[v] = work_alloc_array<double>(3);
  l.extent_min[v] = work_alloc_array<double>(3);
  l.side_flags[v] = work_alloc_array<uint8_t>(6);
  if (!l.extent_max[v] || !l.extent_min[v] || !l.side_flags[v]) return -12;
  for (int k = 0; k < 3; ++k) l.extent_max[v][k] = l.extent_min[v][k] = 0.0;
  std::memset(l.side_flags[v], 0, 6);
  return 1;
}

// Each coordinate is computed from its index instead of by repeated addition, so rounding errors
// do not build up along the axis. With pitch 0.5 and origin 10, index 4 gives 12.
double* alloc_coords(int32_t n, double pitch, double origin) {
  double* c = work_alloc_array<double>(n);
  if (c != nullptr)
    for (int32_t i = 0; i < n; ++i) c[i] = i * pitch + origin;
  return c;
}

}  // namespace

// Makes the arrays of every undo level and the coordinate tables. The grid must have been set up
// first, since the cell counts and capacities come from there. On failure everything allocated
// here is released again, while the block tables from set-up stay. Returns 1 or a failure code.
int32_t work_alloc(WorkModel& work) {
  if (work.level_arrays.z_counts != nullptr) return WORK_BAD_ARGUMENT;
  if (work.nx < 2 || work.ny < 2 || work.nz < 2 || work.level_count < 1 || work.cells_z <= 0 ||
      work.capacity_z < DEXEL_INLINE_CAPACITY || work.capacity_x < DEXEL_INLINE_CAPACITY ||
      work.capacity_y < DEXEL_INLINE_CAPACITY)
    return WORK_GRID_DEGENERATE;
  const int32_t levels = work.level_count;
  // A work the memory cannot hold is refused before anything of it is allocated.
  work_size_refusal = WorkSizeRefusal{};
  const int32_t size = work_check_size(double(work.nx), double(work.ny), double(work.nz), levels);
  if (size != 1) {
    // The size check is not given the pitch, so it is added to the refusal record here.
    work_size_refusal.pitch = work.pitch;
    return size;
  }
  if (!alloc_level_lists(work.level_arrays, levels)) {
    free_level_lists(work.level_arrays);
    return WORK_BLOCKS_NO_MEMORY;
  }
  static std::atomic<uint64_t> generations{0};
  // Numbers start at 1 and grow across all works in the process. Relaxed order is enough because
  // only the distinctness of the numbers matters, not the order of other memory. An allocation
  // that fails later still uses up its number.
  work.generation = generations.fetch_add(1, std::memory_order_relaxed) + 1;
  work.start = WorkStart{};
  work.current_level = 0;
  work.highest_level = 0;
  work.levels_behind = 0;
  int32_t code = 1;
  // Stops at the first level that fails and keeps that level's code.
  for (int32_t v = 0; v < levels && code == 1; ++v) code = alloc_level(work, v);
  if (code == 1) {
    work.coords_z = alloc_coords(work.nz, work.pitch, work.origin[2]);
    // Each table is tried only if the one before it succeeded; the rest become null, so the tests
    // below report the first failure.
    work.coords_y = work.coords_z ? alloc_coords(work.ny, work.pitch, work.origin[1]) : nullptr;
    work.coords_x = work.coords_y ? alloc_coords(work.nx, work.pitch, work.origin[0]) : nullptr;
    if (!work.coords_z)
      code = -10001;
    else if (!work.coords_y)
      code = -10002;
    else if (!work.coords_x)
      code = -10003;
  }
  if (code != 1) {
    // Visits all levels, including those never reached, whose slots are still null. No cell can
    // own heap storage yet, so the counts are not scanned.
    for (int32_t v = 0; v < levels; ++v) free_level(work, v, false);
    free_level_lists(work.level_arrays);
    work_free_array(work.coords_z);
    work_free_array(work.coords_y);
    work_free_array(work.coords_x);
    clear_current(work);
    return code;
  }
  work_select_undo_level(work);
  work_line_index_alloc(work);
  work_row_bounds_alloc(work);
  return 1;
}

// Adds up the bytes of the level lists, grid arrays, extents, side flags and coordinates. The
// block tables, line index and row bounds are not part of the figure.
int64_t work_memory_size(const WorkModel& work) {
  if (work.nx == 0) return 0;
  const int64_t levels = work.level_count;
  // Per level, 120 is the 15 list pointers of 8 bytes, and 54 is two extents of three doubles plus
  // 6 side flags.
  int64_t size = 120 * levels + 54 * levels + 8 * (int64_t{work.nx} + work.ny + work.nz);
  const WorkLevelArrays& l = work.level_arrays;
  struct Grid {
    int64_t cells;
    int32_t capacity;
    int32_t** counts;
  };
  const Grid grids[3] = {{work.cells_z, work.capacity_z, l.z_counts},
                         {work.cells_x, work.capacity_x, l.x_counts},
                         {work.cells_y, work.capacity_y, l.y_counts}};
  for (int64_t v = 0; v < levels; ++v) {
    for (const Grid& g : grids) {
      size += g.cells * (4 + 13 * int64_t{g.capacity});
      // Before allocation there are no counts to read, so the figure then covers the inline arrays
      // alone.
      const int32_t* counts = g.counts && v < l.levels ? g.counts[v] : nullptr;
      if (counts == nullptr) continue;
      // A long cell's entries come on top of its inline slots, which stay allocated: with capacity
      // 4, a cell of 6 entries adds 6 * 13 = 78 bytes.
      for (int64_t c = 0; c < g.cells; ++c)
        if (counts[c] > g.capacity) size += 13 * int64_t{counts[c]};
    }
  }
  return size;
}

void work_free_grid_level(int32_t capacity, int64_t cells, int32_t* counts, double* positions, uint8_t* attributes,
                          int32_t* values) {
  // Heap cells are looked for only when all four arrays exist; alloc_level clears the counts after
  // making the fourth, so a partly made grid has counts that cannot be read.
  if (counts != nullptr && positions != nullptr && attributes != nullptr && values != nullptr) {
    for (int64_t c = 0; c < cells; ++c) {
      if (counts[c] <= capacity) continue;
      // The heap storage is found through the cell's position slots, so this must run before the
      // positions are released. One release per long cell is made here, with none for its
      // attributes or values.
      work_raw_free(work_heap_positions(positions, c, capacity));
    }
  }
  work_raw_free(counts);
  work_raw_free(positions);
  work_raw_free(attributes);
  work_raw_free(values);
}

// Releases all that set-up and allocation made. A record that was set up but never allocated has
// no level lists and skips that part.
void work_free(WorkModel& work) {
  work_line_index_free(work);
  work_row_bounds_free(work);
  free_block_tables(work);
  work_free_array(work.coords_z);
  work_free_array(work.coords_y);
  work_free_array(work.coords_x);
  if (work.level_arrays.z_counts != nullptr) {
    // Levels above highest_level are released without a look at their counts, so highest_level
    // must already include a level before any cell in it gets heap storage; otherwise that storage
    // leaks.
    for (int32_t v = 0; v < work.level_arrays.levels; ++v) free_level(work, v, v <= work.highest_level);
    free_level_lists(work.level_arrays);
  }
  clear_current(work);
}
