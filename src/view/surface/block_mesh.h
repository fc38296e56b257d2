// Block meshing for display: one display list per display block of the work, drawn from the
// surface that the core's extraction (workfiles/surface_extract.h) finds in the block's cells, and
// the tables that one rebuild pass over many blocks shares (side coverage and outer dexel ends).
// Faces take the colour of their pen (the code shared by at least two of a triangle's three dexel
// ends, else the work colour) or the paint colour when all three ends are painted; faces of pens
// switched off in pen_colour_flags[0] are left out. Every GL call goes through view_gl_draw_calls
// (view/gl_draw.h) and view_gl_list_calls (view/gl_lists.h).
//
// Threads: UI thread only, inside the frame renderer with the view's context current; the batch
// meshing below extracts blocks on the cut's helpers too, and makes every GL call on the caller.
// Allocates: the shared tables, from view_prepare_mesh_tables to view_free_mesh_tables (six
// coverage arrays of one byte per dexel of the grid beside each side, and first and last dexel
// ends of every dexel of the three grids); per block nothing, but the batch meshing keeps the
// vertex arrays of a group of blocks for the length of the call.
#pragma once

#include <cstdint>

#include "view/colour_tables.h"
#include "workmodel/work_model.h"

// Results beyond the primitive count.
enum BlockMeshResult : int32_t {
  MESH_NO_SURFACE = -1,    // no cell of the block had solid on an X edge
  MESH_NO_TABLES = -2,     // view_build_block_mesh without prepared tables; nothing was touched
  MESH_NO_MEMORY = -3,     // view_prepare_mesh_tables could not allocate; nothing stays allocated
};

// Colour of faces whose pen is 0: the work colour, or the base shape's colour while list 33 is
// built. Never null.
extern const RgbaColour* mesh_pen0_colour;
// Test hook: how many more table allocations succeed before one fails (negative: none fails). The
// failing allocation resets it to -1.
extern int64_t mesh_alloc_failure_countdown;
// Test hook: the job of view_build_block_meshes (its index) whose arrays run out of memory once
// they hold six vertices (negative: none).
extern int32_t mesh_arrays_failure_job;

// Prepares the tables that the block meshings of one work share, with the work's placement.
// Returns 1, or MESH_NO_MEMORY after one message (further failures stay silent until a preparation
// succeeds again).
int32_t view_prepare_mesh_tables(const WorkModel& work);
// Meshes the cells i in [i0, i1), j in [j0, j1), k in [k0, k1) into display list list_id; style 0
// shaded triangles, 1 every triangle as a line loop. The list is (re)compiled only when the block
// draws something; a block that draws nothing keeps its old list. Returns the number of primitives
// (rectangles and triangles), MESH_NO_SURFACE, or MESH_NO_TABLES.
int32_t view_build_block_mesh(const WorkModel& work, int32_t style, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                              int32_t k0, int32_t k1, uint32_t list_id);
// One block of a batch: its cells i in [i0, i1), j in [j0, j1), k in [k0, k1) and its list.
struct BlockMeshJob {
  int32_t i0, i1, j0, j1, k0, k1;
  uint32_t list_id;
};
// Meshes the blocks of the jobs in style 0, as view_build_block_mesh would one after the other, and
// stores each result in results[n]. The blocks' surfaces are extracted side by side on the cut's
// helpers (when they run and no other thread holds them) into vertex arrays, and every list is
// compiled on the calling thread in job order through view_gl_draw_calls->arrays, while the helpers
// go on with the next blocks. A block whose arrays cannot be allocated is meshed by
// view_build_block_mesh. The draw table must have arrays; the jobs' blocks must not overlap.
void view_build_block_meshes(const WorkModel& work, const BlockMeshJob* jobs, int32_t count, int32_t* results);
// Releases the shared tables.
void view_free_mesh_tables();
// The pen of a triangle from the attribute bytes of its three ends: 0 when any end has pen 0,
// else the pen shared by at least two ends, else 0 (the work colour).
int32_t view_mesh_triangle_pen(uint8_t a0, uint8_t am, uint8_t an);

// The mesher that the rebuild of changed blocks calls: view_build_block_mesh unless a test
// installed its own (to follow the list numbering apart from the geometry).
using BlockMesher = int32_t (*)(const WorkModel& work, int32_t style, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                                int32_t k0, int32_t k1, uint32_t list_id);
extern BlockMesher view_block_mesher;
// A work point into placed coordinates (rotation, then translation) by the prepared placement.
void view_transform_mesh_point(double point[3]);

// Restores the start-up state and releases the tables (part of view_reset_state).
void view_reset_block_mesh();
