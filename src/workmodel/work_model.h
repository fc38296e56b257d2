// The tri-dexel work model: the work record and its per-cell entry storage, the interval kernel,
// allocation with display blocks and release, undo levels, block and cylinder stock with placement
// snapping and orientation, entry attributes with the attribute snapshot, and the removed volume.
//
// A work is three grids of dexel lines (X lines over YZ, Y lines over XZ, Z lines over XY). Every
// cell (one line) holds a sorted list of entries; pair [2k, 2k+1] is one solid segment. A cell keeps
// up to its grid's inline capacity of entries in its own slots; a longer list lives in one heap
// block of exactly its count (count positions, then count values, then count attribute bytes) whose
// reference occupies the first bytes of the cell's inline positions. Whether a cell is inline or on
// the heap is decided by its count alone, so only work_store_cell changes a count together with the
// storage.
//
// Sizes of cells and bytes are 64-bit. Results are 1 (or 0 where a routine says so) on success and
// a negative code on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Constants and codes
// ---------------------------------------------------------------------------------------------

// Inline entry slots per cell in every grid (one solid segment); a longer list lives in a heap block.
constexpr int32_t DEXEL_INLINE_CAPACITY = 2;
// The most entries one cell may hold; every scratch copy of a cell is sized for it.
constexpr int32_t DEXEL_CELL_MAX = 10000;
// Records in the table of works.
constexpr int32_t WORK_MODEL_COUNT = 20;
// Display ids per undo level; the display-block partition keeps the block count below it.
constexpr int32_t WORK_BLOCK_IDS_PER_LEVEL = 1000;

// The inline positions of a cell must hold the reference of its heap block.
static_assert(DEXEL_INLINE_CAPACITY * sizeof(double) >= sizeof(void*), "inline area too small");

// Grid selector.
enum DexelGrid : int32_t { GRID_X = 0, GRID_Y = 1, GRID_Z = 2 };

// Attribute byte of an entry: bits 4-7 the pen code of the tool that cut the end, bit 0 painted.
enum DexelAttributeBits : uint8_t { PAINTED = 0x01, PEN_CODE = 0xF0 };

// Failure codes beyond the allocation codes (-1 ... -12, -10001 ... -10003) of work_alloc.
enum WorkResultCode : int32_t {
  // A grid with fewer than two lines along an axis, a level count below 1, or a pitch that is not
  // a positive finite number.
  WORK_GRID_DEGENERATE = -20001,
  // The line, cell or byte counts exceed what the model can address.
  WORK_GRID_TOO_LARGE = -20002,
  // The display-block tables or the level lists could not be allocated.
  WORK_BLOCKS_NO_MEMORY = -20003,
  // The placement's 3x3 part is singular or a placement value is not finite.
  WORK_PLACEMENT_SINGULAR = -20004,
  // An undo push could not copy the heap blocks of long cells; the work is unchanged.
  WORK_UNDO_NO_MEMORY = -20005,
  // A cell count outside 0 ... DEXEL_CELL_MAX was refused; the cell is unchanged.
  WORK_CELL_TOO_LONG = -20006,
  // A cell's heap block could not be allocated; the cell keeps its previous entries.
  WORK_CELL_NO_MEMORY = -20007,
  // An interval operation would grow a list past the room of its buffer (DEXEL_CELL_MAX, or the
  // inline capacity when a cell is cut in place); the list is unchanged.
  WORK_CELL_NO_ROOM = -20008,
  // A capacity below DEXEL_INLINE_CAPACITY, or another argument that cannot be used.
  WORK_BAD_ARGUMENT = -20009,
  // An attribute snapshot could not allocate a cell's heap array.
  WORK_SNAPSHOT_NO_MEMORY = -20010,
};

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// Per undo level: one reference per level in each list. Heap blocks of long cells belong to the
// level whose grid arrays refer to them.
struct WorkLevelArrays {
  int32_t** z_counts = nullptr;
  int32_t** y_counts = nullptr;
  int32_t** x_counts = nullptr;
  double** z_positions = nullptr;
  double** y_positions = nullptr;
  double** x_positions = nullptr;
  uint8_t** z_attributes = nullptr;
  uint8_t** y_attributes = nullptr;
  uint8_t** x_attributes = nullptr;
  int32_t** z_values = nullptr;
  int32_t** y_values = nullptr;
  int32_t** x_values = nullptr;
  double** extent_max = nullptr;   // 3 doubles per level
  double** extent_min = nullptr;   // 3 doubles per level
  uint8_t** side_flags = nullptr;  // 6 bytes per level
  // Levels the lists were allocated for: release and the undo ring go by it, so that a level count
  // set on the record for the next work cannot reach past the lists of the work it still holds.
  int32_t levels = 0;
};

struct WorkLineIndex;
struct WorkRowBounds;

// The stock a work was made as, in work coordinates: the material the rapid check starts from
// before the record of feed sweeps takes its cuts away (work_cut_trace_material.h). Kept while
// nothing but cuts takes material from the work (moving or turning it keeps it); a loaded work has
// none, and an operation that takes material away otherwise (the xyz cut, a separated piece's
// removal, a cell written whole) forgets it. serial: the work's line_serial when it was made.
enum WorkStartKind : int32_t { WORK_START_NONE = 0, WORK_START_BOX = 1, WORK_START_CYLINDER = 2 };
struct WorkStart {
  int32_t kind = WORK_START_NONE;
  double box[6] = {0, 0, 0, 0, 0, 0};  // a block: its lowest and highest corner
  // A cylinder or pipe: the centre of its start face, its axis (0-2), length and radii.
  double centre[3] = {0, 0, 0};
  int32_t axis = 2;
  double length = 0.0;
  double outer = 0.0;
  double inner = 0.0;
  uint64_t serial = 0;
};

// One work. A value-initialised record (nx = 0, every reference null) holds no work.
struct WorkModel {
  // Work to machine: images of the X, Y, Z unit vectors (columns), then the translation.
  double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  int32_t capacity_x = 0, capacity_y = 0, capacity_z = 0;
  // Line counts; nx = 0 marks a record that holds no work.
  int32_t nx = 0, ny = 0, nz = 0;
  double pitch = 0.0;
  double origin[3] = {0, 0, 0};
  int64_t cells_z = 0, cells_x = 0, cells_y = 0;  // nx*ny, ny*nz, nx*nz
  int32_t last_x = 0, last_y = 0, last_z = 0;
  double pitch_squared = 0.0;
  double* coords_z = nullptr;  // nz entries: i * pitch + origin[2]
  double* coords_y = nullptr;
  double* coords_x = nullptr;
  // The current level's grid arrays (re-pointed by work_select_undo_level).
  int32_t* z_counts = nullptr;
  double* z_positions = nullptr;
  uint8_t* z_attributes = nullptr;
  int32_t* z_values = nullptr;
  int32_t* x_counts = nullptr;
  double* x_positions = nullptr;
  uint8_t* x_attributes = nullptr;
  int32_t* x_values = nullptr;
  int32_t* y_counts = nullptr;
  double* y_positions = nullptr;
  uint8_t* y_attributes = nullptr;
  int32_t* y_values = nullptr;
  double inverse_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double inverse_offset[3] = {0, 0, 0};
  // 0 exactly when placement is the identity with zero translation.
  int32_t transformed = 0;
  double* extent_max = nullptr;   // current level, 3 doubles
  double* extent_min = nullptr;   // current level, 3 doubles
  uint8_t* side_flags = nullptr;  // current level: X low, X high, Y low, Y high, Z low, Z high
  int32_t level_count = 0;
  int32_t current_level = 0;
  int32_t highest_level = 0;
  // How many levels before the current one hold the work as it was before it (0: the current level
  // is the work as it was made or loaded, with nothing before it).
  int32_t levels_behind = 0;
  WorkLevelArrays level_arrays;
  // Display blocks.
  uint8_t* block_changed = nullptr;   // block_count bytes
  int32_t* block_list_ids = nullptr;  // WORK_BLOCK_IDS_PER_LEVEL per undo level
  int32_t block_count = 0;
  int32_t blocks_x = 0, blocks_y = 0, blocks_z = 0;
  int32_t block_top_x = 0, block_top_y = 0, block_top_z = 0;
  int32_t block_edge_x = 0, block_edge_y = 0, block_edge_z = 0;
  int32_t block_edge_last_x = 0, block_edge_last_y = 0, block_edge_last_z = 0;
  int32_t* block_first_x = nullptr;  // nx entries
  int32_t* block_last_x = nullptr;
  int32_t* block_first_y = nullptr;  // ny entries
  int32_t* block_last_y = nullptr;
  int32_t* block_first_z = nullptr;  // nz entries
  int32_t* block_last_z = nullptr;
  // The line index of the interference tests (work_line_index.h): the spans of material per block
  // of lines, the display blocks flagged by cuts since it was last brought up to date (block_count
  // bytes, set beside block_changed), and the count of changes that make it rebuild everything.
  WorkLineIndex* line_index = nullptr;
  uint8_t* line_index_dirty = nullptr;
  uint64_t line_serial = 0;
  // Set anew by every allocation: which work the run's record of feed sweeps belongs to (a copy of
  // the record keeps it; a new, loaded or defined work gets another).
  uint64_t generation = 0;
  // The stock the work was made as (none for a loaded work).
  WorkStart start;
  // Per row of lines of each grid, the lowest and highest end of its material (work_row_bounds.h).
  WorkRowBounds* row_bounds = nullptr;
};

// Copy of every attribute byte of a work, one side array per grid (Z, X, Y; see work_side_bytes).
struct AttributeSnapshot {
  uint8_t* z_attributes = nullptr;
  uint8_t* x_attributes = nullptr;
  uint8_t* y_attributes = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Process-wide state
// ---------------------------------------------------------------------------------------------

// The table of works; the current work is work_models[current_work_index] (always 0).
extern WorkModel work_models[WORK_MODEL_COUNT];
extern int32_t current_work_index;
// The base (reference) shape that difference painting compares against: one level, one block.
extern WorkModel base_shape_model;
// Last result of work_compute_removed_volume (mm^3, current minus previous level).
extern double removed_volume;
// Test hook: how many more heap allocations of the work model succeed before one fails
// (negative: none fails). The failing allocation resets it to -1.
extern int64_t work_alloc_failure_countdown;

// Releases every work record and the base shape and restores the start-up state.
void work_model_reset();

// ---------------------------------------------------------------------------------------------
// Cell storage
// ---------------------------------------------------------------------------------------------

// The heap block of a cell whose count exceeds the capacity (read from its inline positions): its
// positions; the values and attribute bytes follow them in the same block.
inline double* work_heap_positions(const double* positions, int64_t cell, int32_t capacity) {
  double* p;
  std::memcpy(&p, positions + cell * capacity, sizeof p);
  return p;
}
// Bytes of the heap block of a cell of count entries.
constexpr size_t work_heap_block_bytes(int32_t count) {
  return static_cast<size_t>(count) * (sizeof(double) + sizeof(int32_t) + sizeof(uint8_t));
}
// The values and attribute bytes of a heap block of count entries, from its positions.
inline int32_t* work_heap_values(double* heap_positions, int32_t count) {
  return reinterpret_cast<int32_t*>(heap_positions + count);
}
inline const int32_t* work_heap_values(const double* heap_positions, int32_t count) {
  return reinterpret_cast<const int32_t*>(heap_positions + count);
}
inline uint8_t* work_heap_attributes(double* heap_positions, int32_t count) {
  return reinterpret_cast<uint8_t*>(work_heap_values(heap_positions, count) + count);
}
inline const uint8_t* work_heap_attributes(const double* heap_positions, int32_t count) {
  return reinterpret_cast<const uint8_t*>(work_heap_values(heap_positions, count) + count);
}
// The entries of a cell where they live: its inline slots or its heap block.
inline const double* work_cell_positions(const double* positions, const int32_t* counts, int64_t cell,
                                         int32_t capacity) {
  return counts[cell] > capacity ? work_heap_positions(positions, cell, capacity) : positions + cell * capacity;
}
inline uint8_t* work_cell_attributes(const double* positions, uint8_t* attributes, const int32_t* counts,
                                     int64_t cell, int32_t capacity) {
  const int32_t n = counts[cell];
  return n > capacity ? work_heap_attributes(work_heap_positions(positions, cell, capacity), n)
                      : attributes + cell * capacity;
}
inline const uint8_t* work_cell_attributes(const double* positions, const uint8_t* attributes,
                                           const int32_t* counts, int64_t cell, int32_t capacity) {
  return work_cell_attributes(positions, const_cast<uint8_t*>(attributes), counts, cell, capacity);
}
inline int32_t* work_cell_values(const double* positions, int32_t* values, const int32_t* counts, int64_t cell,
                                 int32_t capacity) {
  const int32_t n = counts[cell];
  return n > capacity ? work_heap_values(work_heap_positions(positions, cell, capacity), n)
                      : values + cell * capacity;
}
inline const int32_t* work_cell_values(const double* positions, const int32_t* values, const int32_t* counts,
                                       int64_t cell, int32_t capacity) {
  return work_cell_values(positions, const_cast<int32_t*>(values), counts, cell, capacity);
}

// Byte arrays kept beside a grid, one byte per entry (the attribute snapshot, entry marks): a slot of
// work_side_slot(capacity) bytes per cell holds the bytes of a cell within the grid's capacity, or
// the reference of a heap array of exactly count bytes for a longer cell.
constexpr int32_t work_side_slot(int32_t capacity) {
  return capacity >= static_cast<int32_t>(sizeof(void*)) ? capacity : static_cast<int32_t>(sizeof(void*));
}
inline uint8_t* work_side_bytes(const uint8_t* storage, const int32_t* counts, int64_t cell, int32_t capacity) {
  uint8_t* slot = const_cast<uint8_t*>(storage) + cell * work_side_slot(capacity);
  if (counts[cell] <= capacity) return slot;
  uint8_t* p;
  std::memcpy(&p, slot, sizeof p);
  return p;
}

// Replaces a cell's entries by the first new_count source entries and sets its count. Inline and
// heap storage change by the old and new count (a heap cell always holds exactly its count; equal
// counts reuse its block). Returns 1; WORK_CELL_TOO_LONG for a count outside 0 ... DEXEL_CELL_MAX,
// WORK_CELL_NO_MEMORY when a heap block cannot be allocated, WORK_BAD_ARGUMENT for a capacity below
// DEXEL_INLINE_CAPACITY; on failure the cell is unchanged. The sources may be the cell's own storage.
int32_t work_store_cell(int64_t cell, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                        int32_t* values, const double* source_positions, const uint8_t* source_attributes,
                        const int32_t* source_values, int32_t new_count);
// Settles a heap cell whose block was cut in place down to new_count entries (below its count,
// still at the block's offsets for its count): the cell is stored at new_count, inline or in a
// block of exactly that count. When that block cannot be allocated, the old block is laid out
// again for new_count where it is (larger than it needs to be, nothing lost).
void work_settle_heap_cell(int64_t cell, int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                           int32_t* values, int32_t new_count);
// work_store_cell on the current level of one grid of a work; (i, j) = (x, y) for GRID_Z,
// (z, x) for GRID_Y, (y, z) for GRID_X. WORK_BAD_ARGUMENT for a grid or index outside the work.
// Makes the work's line index start over (work_line_index_invalidate).
int32_t work_store_grid_cell(WorkModel& work, int32_t grid, int32_t i, int32_t j, const double* source_positions,
                             const uint8_t* source_attributes, const int32_t* source_values, int32_t new_count);

// Copy one cell into caller buffers of DEXEL_CELL_MAX entries; only the count is written for an
// empty cell. Return 1, or WORK_CELL_TOO_LONG (out count 0) for a cell beyond DEXEL_CELL_MAX.
int32_t work_load_cell(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                       const uint8_t* attributes, const int32_t* values, double* out_positions,
                       uint8_t* out_attributes, int32_t* out_values, int32_t& out_count);
int32_t work_load_cell_positions(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                                 double* out_positions, int32_t& out_count);
int32_t work_load_cell_positions_values(int64_t cell, int32_t capacity, const int32_t* counts,
                                        const double* positions, const int32_t* values, double* out_positions,
                                        int32_t* out_values, int32_t& out_count);
int32_t work_load_cell_positions_attributes(int64_t cell, int32_t capacity, const int32_t* counts,
                                            const double* positions, const uint8_t* attributes,
                                            double* out_positions, uint8_t* out_attributes, int32_t& out_count);

// Read / overwrite the attribute bytes of one cell in place (count bytes).
void work_get_cell_attributes(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                              const uint8_t* attributes, uint8_t* out_bytes);
void work_put_cell_attributes(int64_t cell, int32_t capacity, const int32_t* counts, const double* positions,
                              uint8_t* attributes, const uint8_t* bytes);

// Extent of the material in machine coordinates (first and last entry of every non-empty cell,
// mapped through the placement). Without material: minimum 1e12, maximum -1e12 on every axis.
void work_get_extent(const WorkModel& work, double out_minimum[3], double out_maximum[3]);

// ---------------------------------------------------------------------------------------------
// Interval kernel (in place on scratch copies of one cell; nothing is allocated)
// ---------------------------------------------------------------------------------------------
//
// An interval [lo, hi] with lo >= hi (or not a number) changes nothing. Touching is no overlap.
// room: the most entries the caller's buffers hold (DEXEL_CELL_MAX for scratch buffers, the inline
// capacity for a cell cut in place). A change that would exceed it is refused with
// WORK_CELL_NO_ROOM and leaves the list as it was; otherwise the result is 1 when the list changed
// and 0 when not.

// Subtracts [lo, hi]; new ends get attribute 0 and value 0.
int32_t work_cut_interval(double* positions, uint8_t* attributes, int32_t* values, int32_t& count, double lo,
                          double hi, int32_t room = DEXEL_CELL_MAX);
// Subtracts [lo, hi]: the new end at lo gets new_attributes[0] / new_values[0], the end at hi
// gets [1]; removed pieces are written to removed (removed_count positions, reset each call; the
// buffer holds at least count positions) and their length times area is added to volume_sum. A
// cut shorter than layer_pitch that lies within one grid layer takes with it the thin remainder of
// a segment whose top (bottom) lies in that layer; the volume counts only the cut itself.
int32_t work_cut_interval_recorded(double* positions, uint8_t* attributes, int32_t* values, int32_t& count,
                                   double layer_pitch, double layer_origin, double area, double& volume_sum,
                                   double* removed, int32_t& removed_count, double lo, double hi,
                                   const uint8_t new_attributes[2], const int32_t new_values[2],
                                   int32_t room = DEXEL_CELL_MAX);
// Unites [lo, hi] into a plain list of positions (touching intervals merge).
int32_t work_union_interval(double* positions, int32_t& count, double lo, double hi, int32_t room = DEXEL_CELL_MAX);
// Subtracts [lo, hi] from a plain list of positions.
int32_t work_subtract_interval_plain(double* positions, int32_t& count, double lo, double hi,
                                     int32_t room = DEXEL_CELL_MAX);

// ---------------------------------------------------------------------------------------------
// Set-up, display blocks, allocation, release
// ---------------------------------------------------------------------------------------------
//
// The caller sets nx, ny, nz (each at least 2), pitch, origin and level_count (at least 1). A record
// that still holds a work is refused (WORK_BAD_ARGUMENT) until it has been released.

// Derived counts, capacities and the display-block partition from edges 5, 5, 5. Returns 1,
// WORK_GRID_DEGENERATE, WORK_GRID_TOO_LARGE or WORK_BLOCKS_NO_MEMORY (nothing left allocated).
int32_t work_setup_grid(WorkModel& work);
// The same with a single display block (edges nx, ny, nz); used for the base shape.
int32_t work_setup_grid_single_block(WorkModel& work);
// Partition into fewer than 1000 display blocks starting from the given edges (in line intervals);
// allocates and zeroes block_changed and block_list_ids and fills the per-line block tables.
int32_t work_partition_display_blocks(WorkModel& work, int32_t start_edge_x, int32_t start_edge_y,
                                      int32_t start_edge_z);
// Arrays of every undo level (all cells empty) and the coordinate tables; level 0 current.
// Returns 1 or the code of the first array that failed (-1 ... -12, -10001 ... -10003), after
// releasing what this call allocated; WORK_BLOCKS_NO_MEMORY when the level lists fail.
int32_t work_alloc(WorkModel& work);
// Memory figure in bytes for the memory dialog (0 for an empty record).
int64_t work_memory_size(const WorkModel& work);
// Releases one grid of one level: heap blocks of long cells, then the four grid arrays.
void work_free_grid_level(int32_t capacity, int64_t cells, int32_t* counts, double* positions, uint8_t* attributes,
                          int32_t* values);
// Releases everything the work owns and clears its references (a second call does nothing). The
// caller sets nx to 0 before the record is used again.
void work_free(WorkModel& work);

// ---------------------------------------------------------------------------------------------
// Undo levels
// ---------------------------------------------------------------------------------------------

// Points the current-level fields at the level arrays of current_level.
void work_select_undo_level(WorkModel& work);
// Advances to the next ring slot and makes it a full copy of the current level (the slot's old
// contents are released first). Returns 1, or WORK_UNDO_NO_MEMORY with the work unchanged.
int32_t work_undo_push(WorkModel& work);
// Makes the previous ring slot current (from level 0 to highest_level).
void work_undo_back(WorkModel& work);

// ---------------------------------------------------------------------------------------------
// Stock, placement and orientation
// ---------------------------------------------------------------------------------------------

// Block from box = {min x, min y, min z, max x, max y, max z}. Returns 1, or a negative code with
// nx = 0 and nothing allocated (allocation codes, WORK_GRID_*, WORK_PLACEMENT_SINGULAR).
int32_t work_create_box_placed(WorkModel& work, const double box[6], const double placement[12], double pitch);
int32_t work_create_box(WorkModel& work, const double box[6], double pitch);
// Cylinder or pipe along axis (0 X, 1 Y, 2 Z) from the centre of its start face; inner radius 0
// for a solid cylinder. Returns 0, or a negative code with nx = 0 and nothing allocated.
int32_t work_create_cylinder(WorkModel& work, const double start_centre[3], int32_t axis, double length,
                             double outer_radius, double inner_radius, double pitch);
// Moves the work by a vector (placement, inverse offset, extent of the current level). The caller
// recomputes transformed afterwards (work_update_transformed).
void work_shift(WorkModel& work, const double vector[3]);
// transformed = 0 when the placement is exactly the identity with zero translation, else 1.
void work_update_transformed(WorkModel& work);
// Copies a 12-value placement and snaps values near 0, 1 and -1 onto them.
void work_snap_placement_matrix(const double source[12], double target[12]);
// Orientation code of an axis-aligned placement (1-8, 11-18, 21-28), 101 keeps X, 103 keeps Y, else 0.
int32_t work_classify_orientation(const WorkModel& work);

// ---------------------------------------------------------------------------------------------
// Entry attributes and the attribute snapshot (every entry of the current level, Z, X, Y grids)
// ---------------------------------------------------------------------------------------------

void work_paint_all(WorkModel& work);
void work_clear_paint(WorkModel& work);
void work_clear_all_pen_codes(WorkModel& work);
void work_clear_pen_code(WorkModel& work, int32_t pen);
// Returns 1, or -1 / -2 / -3 when the Z / X / Y array cannot be allocated (nothing left allocated).
int32_t work_alloc_attribute_snapshot(AttributeSnapshot& snapshot, const WorkModel& work);
// Copies every attribute byte into the snapshot (heap arrays of exactly count bytes for long
// cells). Returns 1, or WORK_SNAPSHOT_NO_MEMORY (the snapshot stays releasable).
int32_t work_save_attributes(const WorkModel& work, AttributeSnapshot& snapshot);
// Releases the snapshot; the work's counts must be those at the time it was saved.
void work_free_attribute_snapshot(AttributeSnapshot& snapshot, const WorkModel& work);

// ---------------------------------------------------------------------------------------------
// Removed volume
// ---------------------------------------------------------------------------------------------

// Volume change of one grid between two levels (trapezoidal weights of work_pitch_squared) and the
// number of cells whose solid length changed.
void work_volume_difference_grid(int32_t capacity, int32_t inner_count, int32_t outer_count,
                                 const int32_t* previous_counts, const double* previous_positions,
                                 const int32_t* current_counts, const double* current_positions,
                                 int64_t& out_changed_cells, double& out_volume);
// Current level minus previous level of the current work; sets removed_volume and returns it.
double work_compute_removed_volume();
