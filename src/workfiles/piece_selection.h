// Separated-piece selection: a flood fill over the solid segments of the three grids finds the
// piece that a picked segment belongs to (two segments belong together when they cross at a grid
// point), then that piece is removed (delete mode) or kept alone (keep mode).
//
// The buffers of one selection are sized in 64 bits from the work's segment counts and allocated
// with a check; a failure is reported and nothing is removed. The fill holds the long-edit guard,
// advances the progress and pumps messages every few hundred segments, and ends when the escape key
// reached the guard through the event loop. UI thread only.
#pragma once

#include <cstdint>

#include "workmodel/work_model.h"

// One segment: grid (0 X, 1 Y, 2 Z), column index, row index (X grid y, z; Y grid z, x; Z grid x,
// y), the cell, and the segment number (the picked entry index while it is a pick result).
struct DexelSegmentRef {
  int32_t grid;
  int32_t first;
  int32_t second;
  int64_t cell;
  int32_t entry;
};

// Segment counts of a work: the total and the largest count of one line per grid (X, Y, Z).
struct PieceSegmentCounts {
  int64_t total = 0;
  int32_t largest[3] = {0, 0, 0};
};

// Buffers of one selection. Marks: 0 unreached, 1 waiting on the stack, 2 processed; segment k of
// cell c of grid g at c * strides[g] + k.
struct PieceBuffers {
  uint8_t* marks[3] = {nullptr, nullptr, nullptr};
  int32_t* remaining[3] = {nullptr, nullptr, nullptr};
  DexelSegmentRef* stack = nullptr;
  int64_t stack_capacity = 0;
  int64_t strides[3] = {0, 0, 0};
};

// Results of the fill.
enum PieceFillResult : int32_t {
  PIECE_MORE_REMAINS = 1,
  PIECE_WHOLE_WORK = -1,
  PIECE_START_OUTSIDE = -2,
  PIECE_ABORTED = -3,
};

// Test hook: when not null, called with the byte size of every piece buffer before it is
// allocated; a false answer makes that allocation fail.
extern bool (*piece_alloc_permit_hook)(uint64_t bytes);

void workedit_count_segments(const WorkModel& work, PieceSegmentCounts& out);
// Allocates the buffers. Returns 1, or WORKEDIT_NO_MEMORY (nothing left allocated) when a size
// cannot be addressed or an allocation fails.
int32_t workedit_alloc_piece_buffers(const WorkModel& work, const PieceSegmentCounts& counts, PieceBuffers& b);
// Every counter set to its line's segment count, every mark 0.
void workedit_clear_piece_marks(const WorkModel& work, PieceBuffers& b);
// The fill from the start record in b.stack[0] (its entry field a segment number; its cell is
// recomputed from the cross indices), after workedit_clear_piece_marks: returns a PieceFillResult.
int32_t workedit_flood_fill_piece(const WorkModel& work, PieceBuffers& b);
// Pushes the unreached segments of the lines crossing segment [a, b] of the given line.
void workedit_push_crossing_segments(const WorkModel& work, const DexelSegmentRef& segment, double a, double b_end,
                                     PieceBuffers& b, int64_t& top);
// 1 when a segment with mark 0 exists in any grid.
int32_t workedit_any_segment_unreached(const WorkModel& work, const PieceBuffers& b);
// Deletes the segments with mark 2 (keep 0) or mark 0 (keep 1) from the three grids and marks the
// display blocks they touched. Returns 1, or WORKEDIT_NO_MEMORY when a line could not be stored.
int32_t workedit_remove_piece(WorkModel& work, int32_t keep, const PieceBuffers& b);
void workedit_free_piece_buffers(PieceBuffers& b);

// The whole selection from a picked entry (start.entry an entry index): counts, buffers, fill with
// progress ("Searching Unused" / "Searching Remain"), the message of the mode when the whole work
// was reached, the undo push and the removal. Returns 1 when the work changed, PIECE_WHOLE_WORK,
// PIECE_START_OUTSIDE, PIECE_ABORTED (work unchanged), WORKEDIT_BUSY while another long edit runs,
// WORKEDIT_NO_WORK, or WORKEDIT_NO_MEMORY (reported with a message, nothing removed).
// after_undo_push (may be null) is called right after the undo level was pushed, before the removal.
int32_t workedit_select_piece(WorkModel& work, const DexelSegmentRef& start, int32_t keep,
                              void (*after_undo_push)(WorkModel& work) = nullptr);
