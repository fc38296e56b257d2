// Display-list numbering: the block of ids the view reserves in its context, the fixed lists of the
// view's own objects, the per-work tables of block list ids with one row per undo level, and the
// rebuild of the work blocks whose dexels changed.
//
// Every id lies inside the reservation: the fixed list n is display_list_base + n (n = 1 ... 33),
// the block lists start at display_list_base + 34, and work record w, undo level L and display block
// b own display_list_base + 34 + w * 20000 + L * 1000 + b (a rebuild may move a block to a later
// band of 1000 while another undo level still draws its old list).
//
// Rebuild flags: whoever changes what a list shows raises its flag (the flags that the core and the
// worker raise are in definitions/display_flags.h, the ones below only the UI raises) and asks for a
// repaint; view_update_fixed_lists, at the start of a frame, runs the builder of every raised flag,
// and each builder takes (clears) its flag before it builds.
//
// Threads: UI thread only, with the view's context current; the id tables are changed only there.
// Allocates: the id table of each work (view_alloc_block_list_ids), freed by view_free_block_list_ids.
#pragma once

#include "definitions/display_flags.h"
#include "workmodel/work_model.h"

#include <cstdint>


constexpr int32_t VIEW_LIST_RESERVATION = 400034;  // 34 + 20 works x 20000 block ids
constexpr int32_t VIEW_BLOCK_LIST_OFFSET = 34;
constexpr int32_t VIEW_WORK_LIST_STRIDE = 20000;
constexpr int32_t VIEW_LEVEL_LIST_STRIDE = WORK_BLOCK_IDS_PER_LEVEL;  // 1000

// Numbers of the fixed lists (5-10, 20 and 29 are not used).
enum FixedListNumber : int32_t {
  FIXED_LIST_AXIS_TRIAD = 1,
  FIXED_LIST_COORDINATE_AXES = 2,
  FIXED_LIST_BASIC_MODEL = 3,
  FIXED_LIST_TOOL = 4,
  FIXED_LIST_HEAD = 11,
  FIXED_LIST_HEAD_X = 12,
  FIXED_LIST_HEAD_Y = 13,
  FIXED_LIST_HEAD_Z = 14,
  FIXED_LIST_HEAD_XY = 15,
  FIXED_LIST_HEAD_YZ = 16,
  FIXED_LIST_HEAD_ZX = 17,
  FIXED_LIST_HEAD1 = 18,
  FIXED_LIST_HEAD2 = 19,
  FIXED_LIST_TABLE = 21,
  FIXED_LIST_TABLE_X = 22,
  FIXED_LIST_TABLE_Y = 23,
  FIXED_LIST_TABLE_Z = 24,
  FIXED_LIST_TABLE1 = 25,
  FIXED_LIST_TABLE2 = 26,
  FIXED_LIST_VICE = 27,
  FIXED_LIST_PICKED_POINT = 28,
  FIXED_LIST_ROTATION_CENTRE = 30,
  FIXED_LIST_TOOL_PATH = 31,
  FIXED_LIST_SECOND_PATH = 32,
  FIXED_LIST_BASE_SHAPE = 33,
};

// Results (1 success).
enum DisplayListResult : int32_t {
  VIEW_LISTS_NOT_RESERVED = -1,  // no context, or the context could not reserve the ids
  VIEW_LISTS_NO_MEMORY = -2,     // the id table could not be allocated
  VIEW_LISTS_BAD_WORK = -3,      // no display blocks, or more undo levels than the work's band holds
};

// First reserved id; 0 while nothing is reserved.
extern uint32_t display_list_base;
// Per work record: level_count rows of 1000 block list ids (row L: the blocks of undo level L).
extern int32_t* block_list_ids[WORK_MODEL_COUNT];
// The list drawn when the work is shown as dexel end points: block 0 of the current undo level.
extern int32_t point_marker_list_id;

// Rebuild flags of the tool path (31), the path without rotary interpolation (32) and the base
// shape (33).
extern DirtyFlag tool_path_list_dirty;
extern DirtyFlag second_path_list_dirty;
extern DirtyFlag base_shape_list_dirty;
// Picked-point marker: 0 none, 1 shown, 2 rebuild list 28 (its builder sets 1).
extern int32_t picked_point_marker;

// Runs the builder of every fixed list whose flag is raised (nothing while no ids are reserved), in
// the frame's order: base shape, axis triad, coordinate axes, basic models, the two paths, tool,
// head parts, table parts, vices, picked point. A list whose display is off keeps its flag raised and
// is rebuilt once when shown; list 33 is deleted while no base shape is loaded.
void view_update_fixed_lists();

// Reserves the view's ids in the current context (once per context); 1 or VIEW_LISTS_NOT_RESERVED.
int32_t view_reserve_display_lists();
// Id of fixed list n; 0 for a number that names no fixed list.
uint32_t view_fixed_list_id(int32_t number);
// Deletes fixed list n when it exists and starts compiling it anew; 0 when n names no fixed list
// or nothing is reserved (then nothing is compiled and the caller must not end a list), else 1.
int32_t view_begin_fixed_list(int32_t number);

// Index of the work in work_models (0 for a record outside the table).
int32_t view_work_record_index(const WorkModel& work);
// Allocates the work's id table into *entry (a previous table there is freed) and fills row 0 with
// consecutive ids from the work's first block id; other rows stay 0 until copied.
int32_t view_alloc_block_list_ids(const WorkModel& work, int32_t** entry);
// After work_undo_push: copies the previous level's row into the current level's row, so that both
// levels name the same lists until one of them is rebuilt. The previous level of 0 is the highest.
void view_copy_block_list_ids(const WorkModel& work, int32_t* table);
// After the current undo level changed (a run's backup, a step back): every block of the new current
// level is rebuilt on the next frame. The changed marks are shared by all levels, so a level's lists
// may have missed changes made while another level was current, or may never have been built.
void view_rebuild_current_level(WorkModel& work);
// point_marker_list_id for the work's current undo level.
void view_update_point_marker_list_id(const WorkModel& work);
// Rebuilds the lists of every changed block of the current level (block order z, y, x); a block
// that another level still names moves to the next free band. Blocks whose mesher result is
// negative (no surface) are not rebuilt. Style 0 shaded, 1 line loops. VIEW_LISTS_NO_MEMORY when
// the mesh tables cannot be allocated: every mark stays set and no list changes. Shaded blocks of
// the block mesher are meshed side by side on the cut's helpers (view_build_block_meshes); every
// GL call stays on the calling thread.
int32_t view_rebuild_work_blocks(WorkModel& work, int32_t* table, int32_t style);
// The mesher result of block b at level L, stored with the work's display-block tables.
inline int32_t* view_block_mesh_counts(const WorkModel& work, int32_t level) {
  return work.block_list_ids + int64_t{level} * WORK_BLOCK_IDS_PER_LEVEL;
}
// Deletes every list of the work's band up to its highest used level and frees its id table.
void view_free_block_list_ids(const WorkModel& work, int32_t** entry);

// Restores the numbering and the flags above to their start-up state (frees every id table;
// deletes no GL list).
void view_reset_display_lists();
