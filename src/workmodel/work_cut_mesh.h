// The cut of an IMPORT tool given as a triangle mesh. Every triangle, placed at the current machine
// position, is rasterised into per-line lists of crossing positions for each grid direction (the
// tool-dexel lists); each list is sorted and cleaned into entry/exit pairs, and the pairs are
// subtracted from the work's lines.
//
// Storage: one list per cell of each grid, laid out like the work grid (inline_capacity positions
// per cell). A list longer than its inline slots lives in a block of a shared arena whose offset and
// size occupy the first two inline slots; blocks grow by doubling and the arena is kept between
// cuts, so a cut allocates only when it needs more room than any cut before it. A list is bounded
// by DEXEL_CELL_MAX crossings: a line with more is left uncut for that step (count
// TOOL_DEXEL_OVERFLOW) rather than cut with crossings missing.
//
// Threading: as the cutting step (one thread at a time).
#pragma once

#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <cstdint>

struct GridView;
struct WorkModel;

// Count of a list that outgrew DEXEL_CELL_MAX crossings (or whose storage could not grow).
constexpr int32_t TOOL_DEXEL_OVERFLOW = -1;

enum ToolDexelResult : int32_t {
    TOOL_DEXEL_OK = 1,
    TOOL_DEXEL_NO_MEMORY = -1,
    TOOL_DEXEL_NO_WORK = -2,
};

// The lists of one grid direction.
struct ToolDexelGrid {
    int64_t cells;
    int32_t count_a;          // cells are i + j * count_a, as in the work grid
    int32_t count_b;
    int32_t inline_capacity;  // the work grid's own (8)
    int32_t* counts;          // per cell; TOOL_DEXEL_OVERFLOW for a line left uncut
    double* positions;        // inline_capacity per cell
    // Cells that received crossings since the last clear (empty when lo > hi).
    int32_t touched_a_lo, touched_a_hi, touched_b_lo, touched_b_hi;
};

// [0] X lines, [1] Y lines, [2] Z lines, with the arena of the long lists.
struct ToolDexelLists {
    ToolDexelGrid grids[3];
    int32_t nx, ny, nz;  // the work sizes the lists were allocated for (0: none)
    double* arena;
    int64_t arena_capacity;
    int64_t arena_used;
};

extern ToolDexelLists tool_dexel_lists;

// Allocates the lists for the work's grid sizes (earlier lists are freed first) with every count
// 0. Returns TOOL_DEXEL_OK, TOOL_DEXEL_NO_WORK for a record without work, or TOOL_DEXEL_NO_MEMORY
// (nothing left allocated).
int32_t work_alloc_tool_dexels(const WorkModel& work);
// Builds the lists for the current work when a mesh tool is defined, a work exists and the lists
// are missing (after a tool table read).
void work_prepare_mesh_tool_lists();
// Frees the lists and the arena.
void work_free_tool_dexels();
// Empties every list (all counts 0); the storage is kept.
void work_clear_tool_dexels();

// The mesh-tool cut of one step, on the grid views bound to the current work. The step zeroes the
// views' volumes and removed-end counts before and evaluates them after.
void work_cut_with_mesh_tool();

// Adds the crossings of one placed triangle (vertices in work coordinates, its plane) to the
// lists of one view's grid, for the lines of the cell ranges given that hold material.
void work_rasterise_mesh_triangle(const double vertices[9], const double plane[4], const GridView& view,
                                  ToolDexelGrid& grid, int32_t a_lo, int32_t a_hi, int32_t b_lo, int32_t b_hi);

// Appends value to one cell's list (count and the cell's inline slots). Returns 1, or 0 when the
// list is full (it is then marked TOOL_DEXEL_OVERFLOW) or already marked.
int32_t work_append_hit(int32_t inline_capacity, int32_t* count, double* cell_positions, double value);

// The crossings of one cell (inline or in the arena); null for an empty or overflowed list.
double* work_tool_dexel_list(ToolDexelGrid& grid, int64_t cell);

// Sorts and cleans the touched lists of one grid into entry/exit pairs against the work's lines.
void work_clean_tool_dexels(const GridView& view, ToolDexelGrid& grid);
// Ascending order.
void work_sort_points(int32_t count, double* list);
// Keeps every value that differs from the last one kept; a single value left makes the list empty.
void work_drop_duplicate_points(int32_t* count, double* list);

// Subtracts the cleaned pairs of the touched lists from the view's lines.
void work_subtract_tool_dexels(GridView* view, ToolDexelGrid& grid);
