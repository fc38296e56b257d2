// The line index of a work: for every block of LINE_INDEX_EDGE x LINE_INDEX_EDGE lines of each
// grid direction, up to LINE_INDEX_SPANS spans along the lines that together cover every solid
// segment of those lines. A test of something against the material may pass over a block whose
// spans all miss its range along the lines, since no segment of the block can meet it there.
//
// Keeping it current: a cut flags the display blocks it changes (line_index_dirty, beside the
// display's own flags); the next refresh marks the blocks of lines under them stale, and a stale
// block is worked out again when a test finds its spans meeting its range; anything else that changes lines (a new or reloaded work, undo, a work file, XYZ cut,
// offset, STL import, a work definition) calls work_line_index_invalidate, and the next refresh
// works out every block. A refresh also starts over when the current level's arrays are not those
// it was built from. Since cutting only removes material, spans left from before a cut still
// cover the lines: an unflagged cut makes the index looser, never wrong.
//
// Threads: the refresh runs on the thread of the interference test (worker, or UI while the worker
// is held), never during a cut; cuts set the flags with relaxed atomic stores.
#pragma once

#include <cstdint>

#include "workmodel/work_model.h"

constexpr int32_t LINE_INDEX_EDGE_SHIFT = 3;
constexpr int32_t LINE_INDEX_EDGE = 1 << LINE_INDEX_EDGE_SHIFT;
constexpr int32_t LINE_INDEX_SPANS = 4;

// One grid direction. The blocks are numbered like the cells: outer block * blocks_inner + inner
// block, where the cell index is outer line * inner_lines + inner line.
struct LineIndexGrid {
  int32_t inner_lines = 0;
  int32_t outer_lines = 0;
  int32_t blocks_inner = 0;
  int32_t blocks_outer = 0;
  uint8_t* span_counts = nullptr;  // per block: spans in use (0: no material)
  double* spans = nullptr;         // per block: LINE_INDEX_SPANS pairs lo, hi, ascending, disjoint
  // Per block: cut since its spans were worked out (they still cover what is left, maybe loosely).
  uint8_t* stale = nullptr;
};

struct WorkLineIndex {
  LineIndexGrid grids[3];  // by DexelGrid
  bool built = false;
  uint64_t built_serial = 0;
  const int32_t* built_counts[3] = {nullptr, nullptr, nullptr};
  const double* built_positions[3] = {nullptr, nullptr, nullptr};
  // Lines of each display block along each work axis (first, last), and scratch flags of the
  // block columns to work out again (one per pair of display blocks across a grid's lines).
  int32_t* block_lines[3] = {nullptr, nullptr, nullptr};
  uint8_t* columns[3] = {nullptr, nullptr, nullptr};
  int64_t column_room = 0;
};

// Allocates the index of a work whose grid is allocated (called by work_alloc). Outside the work
// model's allocation hook: without memory the work simply has no index (line_index stays null).
// The flags line_index_dirty belong to the display-block tables (allocated and released with them).
void work_line_index_alloc(WorkModel& work);
// Releases the index (work_free; a second call does nothing).
void work_line_index_free(WorkModel& work);
// The lines of the work changed other than by a cut: the next refresh works out every block.
inline void work_line_index_invalidate(WorkModel& work) { ++work.line_serial; }
// Brings the index up to date with the current level (stale blocks aside). Returns the index, or
// null when the work has none (the caller tests every line then). Allocates nothing.
WorkLineIndex* work_line_index_refresh(WorkModel& work);
// Works out one stale block of a grid of the work's index (after a refresh) and clears its mark.
void work_line_index_settle_block(WorkModel& work, int32_t grid, int64_t block);

// True when a span of the block meets [lo, hi] (touching counts, as for the segments).
inline bool line_index_block_meets(const LineIndexGrid& grid, int64_t block, double lo, double hi) {
  const int32_t n = grid.span_counts[block];
  const double* s = grid.spans + block * (2 * LINE_INDEX_SPANS);
  for (int32_t k = 0; k < n; ++k)
    if (!(s[2 * k] > hi || s[2 * k + 1] < lo)) return true;
  return false;
}

// The same with a stale block worked out first when its old spans meet [lo, hi]: the answer
// for the lines as they are now.
inline bool line_index_block_meets_now(WorkModel& work, int32_t grid, int64_t block, double lo, double hi) {
  const LineIndexGrid& g = work.line_index->grids[grid];
  if (!line_index_block_meets(g, block, lo, hi)) return false;
  if (g.stale[block] == 0) return true;
  work_line_index_settle_block(work, grid, block);
  return line_index_block_meets(g, block, lo, hi);
}
