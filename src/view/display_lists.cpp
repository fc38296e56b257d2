// Display-list numbering and the rebuild of changed work blocks; see display_lists.h.
#include "view/display_lists.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "view/axes_markers.h"
#include "view/gl_draw.h"
#include "view/gl_lists.h"
#include "view/machine_parts.h"
#include "view/tool_lists.h"
#include "view/rebuild_guard.h"
#include "view/surface/block_mesh.h"
#include "view/work_lists.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "run/worker_flags.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

// Zero means that no ids are reserved; the id lookups and rebuilds below test for it and then do
// nothing.
uint32_t display_list_base = 0;
// One heap table per work record, with one row of VIEW_LEVEL_LIST_STRIDE ids per undo level. The
// tables are allocated with calloc and must be released with std::free.
int32_t* block_list_ids[WORK_MODEL_COUNT] = {};
int32_t point_marker_list_id = 0;
DirtyFlag tool_path_list_dirty{0};
DirtyFlag second_path_list_dirty{0};
DirtyFlag base_shape_list_dirty{0};
// The value 2 asks view_update_fixed_lists for a build, and the builder sets 1 when it has run.
int32_t picked_point_marker = 0;

namespace {

bool is_fixed_number(int32_t n) {
  // The numbers 5 to 10, 20 and 29 lie inside the range but name no fixed list, so they get no id.
  return n >= FIXED_LIST_AXIS_TRIAD && n <= FIXED_LIST_BASE_SHAPE && !(n >= 5 && n <= 10) && n != 20 && n != 29;
}

// First block id of a work record (block 0 of level 0).
int64_t first_block_id(int32_t w) {
  // Computed in 64 bits, so that the sum cannot overflow before it is compared with the end of the
  // reservation.
  return int64_t{display_list_base} + VIEW_BLOCK_LIST_OFFSET + int64_t{w} * VIEW_WORK_LIST_STRIDE;
}

// Whether the work's levels fit in what is left of the reservation from its first block id.
bool levels_fit(int32_t w, int32_t level_count) {
  // Compares offsets within the reservation and leaves out the base, so the answer is the same
  // before and after the ids are reserved.
  return level_count >= 1 && int64_t{VIEW_BLOCK_LIST_OFFSET} + int64_t{w} * VIEW_WORK_LIST_STRIDE +
                                     int64_t{level_count} * VIEW_LEVEL_LIST_STRIDE <=
                                 VIEW_LIST_RESERVATION;
}

// These wrappers give the builders the common signature that the table in view_update_fixed_lists
// needs; they ignore the list number.
void build_base_shape(int32_t) { view_build_base_shape_list(); }
void build_axis_triad(int32_t) { view_build_axis_triad(); }
void build_basic_models(int32_t) { view_build_basic_model_list(); }
void build_head(int32_t) { view_build_head_lists(); }
void build_head1(int32_t) { view_build_head1_list(); }
void build_head2(int32_t) { view_build_head2_list(); }
void build_table(int32_t) { view_build_table_lists(); }
void build_table1(int32_t) { view_build_table1_list(); }
void build_table2(int32_t) { view_build_table2_list(); }
void build_vices(int32_t) { view_build_vice_list(); }
void build_tool(int32_t) { view_build_tool_lists(); }
void build_coordinate_axes(int32_t) { view_build_coordinate_axes(); }
void build_tool_path(int32_t) { view_build_tool_path_list(); }
void build_second_path(int32_t) { view_build_second_path_list(); }

bool always() { return true; }
bool machine_shown() { return machine_display_mode != 0; }
bool tool_shown() { return tool_display_mode != 0; }
// The path replay shares the worker's interpreter, positions and tool: a path list raised during a
// run waits (its flag stays raised) until the run has ended.
bool no_run() { return worker_running.load(std::memory_order_acquire) == 0; }
bool path_shown() { return path_display != 0 && no_run(); }
bool second_path_shown() { return path_display_linear != 0 && no_run(); }
bool base_shape_shown() { return base_shape_display > 0; }

// A fixed list, the flags that ask for its rebuild, whether it is shown and its builder. The flags
// of a hidden list stay raised, so that it is rebuilt once, when it is shown again.
struct FixedListBuilder {
  int32_t number;
  // Unused places stay null and are skipped. Any one raised flag is enough for a rebuild.
  DirtyFlag* flags[3];
  bool (*shown)();
  void (*build)(int32_t number);
};

}  // namespace

void view_update_fixed_lists() {
  if (display_list_base == 0) return;
  // Flags that several builders answer are taken once for all of them.
  const bool machine = machine_shown();
  // The display test comes first, so that a hidden machine leaves the flag raised. The flag is
  // taken once here because three head lists answer it; taken per list, the first would clear it
  // for the other two.
  const bool head_rotary = machine && view_take_dirty(tool_list_dirty_flags[LIST_DIRTY_HEAD_ROTARY]);
  const bool carriages = machine && view_take_dirty(list_dirty_flags[VIEW_LIST_CARRIAGES]);
  // The rows are worked through in this order, and each row's display test runs before its flags
  // are touched.
  const FixedListBuilder builders[] = {
      {FIXED_LIST_BASE_SHAPE, {&base_shape_list_dirty}, base_shape_shown, build_base_shape},
      {FIXED_LIST_AXIS_TRIAD, {&axis_triad_dirty}, always, build_axis_triad},
      {FIXED_LIST_COORDINATE_AXES, {&coordinate_axes_dirty}, always, build_coordinate_axes},
      {FIXED_LIST_BASIC_MODEL, {&list_dirty_flags[VIEW_LIST_BASIC]}, machine_shown, build_basic_models},
      {FIXED_LIST_TOOL_PATH, {&tool_path_list_dirty}, path_shown, build_tool_path},
      {FIXED_LIST_SECOND_PATH, {&second_path_list_dirty}, second_path_shown, build_second_path},
      {FIXED_LIST_TOOL,
       {&tool_lists_dirty, &tool_list_dirty_flags[LIST_DIRTY_TOOL], &tool_list_dirty_flags[LIST_DIRTY_HOLDER]},
       tool_shown, build_tool},
      {FIXED_LIST_HEAD, {&list_dirty_flags[VIEW_LIST_HEAD]}, machine_shown, build_head},
      {FIXED_LIST_HEAD1, {&list_dirty_flags[VIEW_LIST_HEAD1]}, machine_shown, build_head1},
      {FIXED_LIST_HEAD2, {&list_dirty_flags[VIEW_LIST_HEAD2]}, machine_shown, build_head2},
      {FIXED_LIST_TABLE, {&list_dirty_flags[VIEW_LIST_TABLE]}, machine_shown, build_table},
      {FIXED_LIST_TABLE1, {&list_dirty_flags[VIEW_LIST_TABLE1]}, machine_shown, build_table1},
      {FIXED_LIST_TABLE2, {&list_dirty_flags[VIEW_LIST_TABLE2]}, machine_shown, build_table2},
      {FIXED_LIST_VICE, {&list_dirty_flags[VIEW_LIST_VICES]}, machine_shown, build_vices},
  };
  for (const FixedListBuilder& b : builders) {
    if (!b.shown()) continue;
    bool raised = (head_rotary && (b.number == FIXED_LIST_HEAD || b.number == FIXED_LIST_HEAD1 ||
                                   b.number == FIXED_LIST_HEAD2)) ||
                  (carriages && (b.number == FIXED_LIST_HEAD || b.number == FIXED_LIST_TABLE));
    // Takes all flags of the list instead of stopping at the first raised one. If the tool and the
    // holder have both changed, one build answers both and no flag is left to cause a second.
    for (DirtyFlag* f : b.flags)
      if (f != nullptr && view_take_dirty(*f)) raised = true;
    if (raised) b.build(b.number);
  }
  // No base shape: its list goes.
  if (base_shape_model.nx == 0) {
    const uint32_t id = view_fixed_list_id(FIXED_LIST_BASE_SHAPE);
    if (view_is_list(id)) view_delete_lists(id, 1);
  }
  if (picked_point_marker == 2) view_build_picked_point_list();
}

int32_t view_reserve_display_lists() {
  // Asks for the whole range in one call, because later ids are found by plain addition to the
  // base. On failure display_list_base keeps its old value.
  const uint32_t base = view_gen_lists(VIEW_LIST_RESERVATION);
  if (base == 0) return VIEW_LISTS_NOT_RESERVED;
  display_list_base = base;
  return 1;
}

// Returns 0 as "no list"; GL does not use 0 as a list name.
uint32_t view_fixed_list_id(int32_t number) {
  if (display_list_base == 0 || !is_fixed_number(number)) return 0;
  return display_list_base + static_cast<uint32_t>(number);
}

// On a result of 1 a list is open for compiling and the caller must close it with view_end_list.
// On 0 nothing was opened, so the caller must return without drawing.
int32_t view_begin_fixed_list(int32_t number) {
  const uint32_t id = view_fixed_list_id(number);
  if (id == 0) return 0;
  if (view_is_list(id)) view_delete_lists(id, 1);
  view_new_list(id);
  return 1;
}

int32_t view_work_record_index(const WorkModel& work) {
  const WorkModel* p = &work;
  // A record that is not an element of work_models falls back to index 0 and so shares the ids of
  // the first work.
  if (p >= work_models && p < work_models + WORK_MODEL_COUNT) return static_cast<int32_t>(p - work_models);
  return 0;
}

// Replaces the table in *entry. The old one is freed first and the entry cleared, so after any
// failure it is null and not dangling.
int32_t view_alloc_block_list_ids(const WorkModel& work, int32_t** entry) {
  if (entry == nullptr) return VIEW_LISTS_BAD_WORK;
  std::free(*entry);
  *entry = nullptr;
  const int32_t w = view_work_record_index(work);
  // A block count above the stride would let one level's ids run into the next level's band.
  if (work.block_count < 1 || work.block_count > VIEW_LEVEL_LIST_STRIDE || !levels_fit(w, work.level_count))
    return VIEW_LISTS_BAD_WORK;
  // Zeroed, so the rows of all levels above 0 start without ids.
  auto* table = static_cast<int32_t*>(
      std::calloc(static_cast<size_t>(work.level_count) * VIEW_LEVEL_LIST_STRIDE, sizeof(int32_t)));
  if (table == nullptr) return VIEW_LISTS_NO_MEMORY;
  const int64_t first = first_block_id(w);
  // Only level 0 is numbered here. Other rows get their ids from view_copy_block_list_ids or when
  // their blocks are rebuilt.
  for (int32_t b = 0; b < work.block_count; ++b) table[b] = static_cast<int32_t>(first + b);
  *entry = table;
  return 1;
}

// Gives the current level the ids of the level before it, so both draw the same lists until a
// block changes. The rebuild then moves that block to an id of its own.
void view_copy_block_list_ids(const WorkModel& work, int32_t* table) {
  if (table == nullptr || work.level_count < 1 || work.block_count < 1) return;
  const int32_t current = work.current_level;
  // The levels form a ring: with highest_level 4, level 3 copies from level 2 and level 0 copies
  // from level 4.
  const int32_t previous = current == 0 ? work.highest_level : current - 1;
  // With a single level the previous one is the current one, and there is nothing to copy.
  if (previous == current || previous < 0 || previous >= work.level_count) return;
  std::memcpy(table + int64_t{current} * VIEW_LEVEL_LIST_STRIDE, table + int64_t{previous} * VIEW_LEVEL_LIST_STRIDE,
              sizeof(int32_t) * static_cast<size_t>(work.block_count));
}

// Only marks and raises; the meshing itself happens in view_rebuild_work_blocks.
void view_rebuild_current_level(WorkModel& work) {
  if (work.block_changed != nullptr)
    for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  if (work.current_level >= 0 && static_cast<size_t>(work.current_level) < work_list_dirty.size())
    view_raise_dirty(work_list_dirty.level[work.current_level]);
}

void view_update_point_marker_list_id(const WorkModel& work) {
  // This is the id of block 0 in the current level's band, so it has to be recomputed when the
  // level or the work changes.
  point_marker_list_id = static_cast<int32_t>(first_block_id(view_work_record_index(work)) +
                                              int64_t{work.current_level} * VIEW_LEVEL_LIST_STRIDE);
}

// Rebuilds the marked blocks of the current level in two passes. The loop picks an id for each
// block, then either meshes it at once or queues it; the queue is meshed as one batch at the end.
// A block's mark is cleared only when it has been dealt with.
int32_t view_rebuild_work_blocks(WorkModel& work, int32_t* table, int32_t style) {
  if (display_list_base == 0) return VIEW_LISTS_NOT_RESERVED;
  const int32_t w = view_work_record_index(work);
  if (table == nullptr || work.block_changed == nullptr || work.block_list_ids == nullptr ||
      work.block_count < 1 || !levels_fit(w, work.level_count))
    return VIEW_LISTS_BAD_WORK;
  const int32_t level = work.current_level;
  const int32_t highest = work.highest_level;
  int32_t* row = table + int64_t{level} * VIEW_LEVEL_LIST_STRIDE;
  // One count per block of this level: a negative one makes the loop skip the block, and each
  // rebuild stores the mesher's result here.
  int32_t* counts = view_block_mesh_counts(work, level);
  const int64_t base_w = first_block_id(w);
  const int64_t reservation_end = int64_t{display_list_base} + VIEW_LIST_RESERVATION;

  // The marks stay set when the tables cannot be had: the blocks are rebuilt on a later try.
  if (view_prepare_mesh_tables(work) != 1) return VIEW_LISTS_NO_MEMORY;
  const WorkCutThreadsScope helpers;  // the block meshes' cells are extracted side by side
  // Paired with view_end_rebuild at the end; a return added in between would have to close the
  // rebuild and free the mesh tables too.
  view_begin_rebuild();
  // Shaded blocks drawn by the block mesher into vertex arrays are meshed as one batch: the blocks
  // side by side on the helpers, the lists compiled here as they come ready.
  std::vector<BlockMeshJob> jobs;
  std::vector<int32_t> job_blocks, results;
  // A different mesher, another style or missing vertex-array calls send the blocks through
  // view_block_mesher one at a time.
  bool batched = style == 0 && view_block_mesher == view_build_block_mesh && view_gl_draw_calls->arrays != nullptr;
  if (batched) {
    // All room is reserved up front, so the push_back and resize calls below cannot throw in the
    // middle of a rebuild. If the memory is not there, the blocks are meshed singly instead.
    try {
      jobs.reserve(static_cast<size_t>(work.block_count));
      job_blocks.reserve(static_cast<size_t>(work.block_count));
      results.reserve(static_cast<size_t>(work.block_count));
    } catch (const std::bad_alloc&) {
      batched = false;
    }
  }
  for (int32_t bz = 0; bz < work.blocks_z; ++bz) {
    for (int32_t by = 0; by < work.blocks_y; ++by) {
      for (int32_t bx = 0; bx < work.blocks_x; ++bx) {
        // X runs fastest, then Y, then Z. With 4 x 3 blocks per layer, block (1, 2, 1) has index
        // (1 * 3 + 2) * 4 + 1 = 21.
        const int32_t b = (bz * work.blocks_y + by) * work.blocks_x + bx;
        if (work.block_changed[b] == 0) continue;
        if (counts[b] < 0) {
          work.block_changed[b] = 0;
          continue;
        }
        // The first id of the block's bands that no other level names; after as many steps as
        // there are used levels, the last one tried.
        int64_t c = base_w + b;
        // Rows copied between levels share ids, and compiling into a shared one would change what
        // another undo level draws. There are highest + 1 bands to try and at most highest other
        // levels holding one, so a free band is found. If level 0 holds the first and level 2 the
        // second, level 1 gets the third.
        for (int32_t steps = 0; steps <= highest; ++steps) {
          bool held = false;
          for (int32_t r = 0; r <= highest && !held; ++r)
            held = r != level && table[int64_t{r} * VIEW_LEVEL_LIST_STRIDE + b] == c;
          if (!held) break;
          c += VIEW_LEVEL_LIST_STRIDE;
        }
        if (c >= reservation_end) {
          // Cannot happen while the levels fit; never touch an id outside the reservation.
          work.block_changed[b] = 0;
          continue;
        }
        row[b] = static_cast<int32_t>(c);
        if (counts[b] > 0) view_delete_lists(static_cast<uint32_t>(c), 1);
        // Cell range of the block, where the last block on each axis may have a different size.
        // With an edge of 32, three blocks and a last edge of 10, block 2 runs from 64 to 74.
        const int32_t i0 = bx * work.block_edge_x, j0 = by * work.block_edge_y, k0 = bz * work.block_edge_z;
        const int32_t i1 = i0 + (bx == work.blocks_x - 1 ? work.block_edge_last_x : work.block_edge_x);
        const int32_t j1 = j0 + (by == work.blocks_y - 1 ? work.block_edge_last_y : work.block_edge_y);
        const int32_t k1 = k0 + (bz == work.blocks_z - 1 ? work.block_edge_last_z : work.block_edge_z);
        if (batched) {
          jobs.push_back(BlockMeshJob{i0, i1, j0, j1, k0, k1, static_cast<uint32_t>(c)});
          // Remembers which block the job belongs to, since skipped blocks make job numbers differ
          // from block numbers. The block stays marked until its result is stored.
          job_blocks.push_back(b);
          continue;
        }
        counts[b] = view_block_mesher(work, style, i0, i1, j0, j1, k0, k1, static_cast<uint32_t>(c));
        work.block_changed[b] = 0;
      }
    }
  }
  if (!jobs.empty()) {
    results.resize(jobs.size(), 0);  // within the reserved room
    view_build_block_meshes(work, jobs.data(), static_cast<int32_t>(jobs.size()), results.data());
    for (size_t n = 0; n < jobs.size(); ++n) {
      // Results come in job order, so job_blocks leads back to the block.
      counts[job_blocks[n]] = results[n];
      work.block_changed[job_blocks[n]] = 0;
    }
  }
  view_free_mesh_tables();
  view_end_rebuild();
  return 1;
}

// Deletes the lists of the used levels, then frees the id table. The GL part needs the
// reservation, so this has to run before display_list_base is cleared.
void view_free_block_list_ids(const WorkModel& work, int32_t** entry) {
  if (entry == nullptr) return;
  if (*entry != nullptr && display_list_base != 0) {
    const int32_t w = view_work_record_index(work);
    // Levels above the highest used one are left out, and the count is capped at the levels the
    // work has.
    int32_t levels = work.highest_level + 1;
    if (levels > work.level_count) levels = work.level_count;
    // If the levels do not fit in the reservation, no list is deleted, so ids outside it are never
    // touched; the table is freed all the same.
    if (levels_fit(w, levels)) {
      const int64_t first = first_block_id(w);
      const int64_t end = first + int64_t{levels} * VIEW_LEVEL_LIST_STRIDE;
      // Walks whole bands, including ids that were never compiled, hence the test before each
      // delete.
      for (int64_t id = first; id < end; ++id)
        if (view_is_list(static_cast<uint32_t>(id))) view_delete_lists(static_cast<uint32_t>(id), 1);
    }
  }
  std::free(*entry);
  *entry = nullptr;
}

// Frees the id tables and clears the numbering, but makes no GL call. Lists that should go must be
// deleted beforehand, because their ids cannot be worked out once the base is 0.
void view_reset_display_lists() {
  for (int32_t*& t : block_list_ids) {
    std::free(t);
    t = nullptr;
  }
  display_list_base = 0;
  point_marker_list_id = 0;
  tool_path_list_dirty = 0;
  second_path_list_dirty = 0;
  base_shape_list_dirty = 0;
  picked_point_marker = 0;
}
