// Separated-piece selection (see piece_selection.h): segment counts, the buffers, the flood fill
// with its crossing search, and the removal of the reached or the unreached segments.
#include "workfiles/piece_selection.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/core_hooks.h"
#include "run/long_edit_guard.h"
#include "run/progress.h"
#include "run/status_display.h"
#include "workfiles/work_offset.h"
#include "workfiles/work_offset_internal.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

using namespace workedit_detail;

// Finds the part of a work connected to a chosen dexel segment and removes either that part or the
// rest. Segments of the three grids are joined where their lines cross at lattice nodes, and a
// flood fill with its own stack walks these crossings. The buffers carry the state: a mark byte
// per segment (0 unreached, 1 waiting on the stack, 2 processed) and, per line, the number of
// segments still unmarked. Counting, allocation, clearing, filling and removal must run in that
// order; the work itself is changed only in the removal, after the undo level is stored.
bool (*piece_alloc_permit_hook)(uint64_t bytes) = nullptr;

namespace {

// Segments processed between two progress updates and message pumps.
constexpr int64_t PUMP_EVERY = 256;

// size = a * b bytes of element size; false when it cannot be addressed.
bool byte_size(uint64_t a, uint64_t b, uint64_t element, uint64_t& out) {
  // Tests by division, since the product itself could wrap; the check for zero keeps the division
  // valid.
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return false;
  const uint64_t n = a * b;
  if (element != 0 && n > std::numeric_limits<uint64_t>::max() / element) return false;
  out = n * element;
  // The limit is the signed range because marks are addressed with int64_t offsets. The value is
  // stored even when the answer is false, so callers must look at the result first.
  return out <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

void* checked_alloc(uint64_t bytes) {
  // An installed hook can refuse a request, which then looks like a failed allocation; without a
  // hook nothing is refused.
  if (piece_alloc_permit_hook != nullptr && !piece_alloc_permit_hook(bytes)) return nullptr;
  if (bytes > std::numeric_limits<size_t>::max()) return nullptr;
  // malloc(0) may return null, which the caller would take for lack of memory. A grid without
  // segments asks for 0 mark bytes, hence the minimum of 1.
  return std::malloc(bytes == 0 ? 1 : static_cast<size_t>(bytes));
}

int64_t cells_of(const GridLines& g) { return static_cast<int64_t>(g.columns) * g.rows; }

}  // namespace

void workedit_count_segments(const WorkModel& work, PieceSegmentCounts& out) {
  out = PieceSegmentCounts{};
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    const GridLines g = grid_lines(work, grid);
    const int64_t cells = cells_of(g);
    int32_t largest = 0;
    int64_t total = 0;
    for (int64_t c = 0; c < cells; ++c) {
      // Two entries, a lower and an upper end, make one segment, so a count of 6 is 3 segments.
      const int32_t k = g.counts[c] / 2;
      total += k;
      if (k > largest) largest = k;
    }
    out.total += total;
    // The longest line of each grid sets the width of a line's row of marks in
    // workedit_alloc_piece_buffers.
    out.largest[grid] = largest;
  }
}

int32_t workedit_alloc_piece_buffers(const WorkModel& work, const PieceSegmentCounts& counts, PieceBuffers& b) {
  // Starts from empty pointers, so the cleanup can free a partly filled set after a failure at any
  // step.
  b = PieceBuffers{};
  bool ok = true;
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    const GridLines g = grid_lines(work, grid);
    const uint64_t cells = static_cast<uint64_t>(cells_of(g));
    uint64_t mark_bytes = 0, counter_bytes = 0;
    b.strides[grid] = counts.largest[grid];
    if (!byte_size(cells, static_cast<uint64_t>(counts.largest[grid]), 1, mark_bytes) ||
        !byte_size(cells, 1, sizeof(int32_t), counter_bytes)) {
      ok = false;
      break;
    }
    b.marks[grid] = static_cast<uint8_t*>(checked_alloc(mark_bytes));
    b.remaining[grid] = static_cast<int32_t*>(checked_alloc(counter_bytes));
    if (b.marks[grid] == nullptr || b.remaining[grid] == nullptr) {
      ok = false;
      break;
    }
  }
  uint64_t stack_bytes = 0;
  // At least one slot: the start record is written there even when the work has no segment.
  const uint64_t slots = counts.total > 0 ? static_cast<uint64_t>(counts.total) : 1;
  // One slot per segment is enough because a segment is marked when it is pushed and is never
  // pushed again.
  if (ok && byte_size(slots, 1, sizeof(DexelSegmentRef), stack_bytes)) {
    b.stack = static_cast<DexelSegmentRef*>(checked_alloc(stack_bytes));
    b.stack_capacity = static_cast<int64_t>(slots);
  }
  // A null stack also covers the case where its size could not be computed. Whatever was allocated
  // before is released, and the caller gets an empty set.
  if (!ok || b.stack == nullptr) {
    workedit_free_piece_buffers(b);
    return WORKEDIT_NO_MEMORY;
  }
  return 1;
}

void workedit_free_piece_buffers(PieceBuffers& b) {
  for (int grid = 0; grid < 3; ++grid) {
    // Freeing null does nothing, so partly filled buffers are accepted; the reset at the end makes
    // a repeated call harmless.
    std::free(b.marks[grid]);
    std::free(b.remaining[grid]);
  }
  std::free(b.stack);
  b = PieceBuffers{};
}

// Must run before each fill, as the allocated memory is not initialised. It leaves the stack
// alone, so a start record already in slot 0 survives.
void workedit_clear_piece_marks(const WorkModel& work, PieceBuffers& b) {
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    const GridLines g = grid_lines(work, grid);
    const int64_t cells = cells_of(g);
    std::memset(b.marks[grid], 0, static_cast<size_t>(cells * b.strides[grid]));
    // Counts down as segments are marked; at 0 the fill can pass the line by without searching it.
    for (int64_t c = 0; c < cells; ++c) b.remaining[grid][c] = g.counts[c] / 2;
  }
}

namespace {

// The segment of a crossing line that holds x: the first from the lowest with c <= x <= d, found
// by bisection over the lower ends (the lower of two touching segments wins); -1 when none does.
int32_t segment_holding(const double* pos, int32_t segments, double x) {
  int32_t lo = 0, hi = segments;  // first segment whose lower end lies above x
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    // Relies on lower ends in ascending order; positions alternate lower and upper, so the lower
    // end of segment mid is at 2 * mid.
    if (pos[2 * mid] > x) hi = mid;
    else lo = mid + 1;
  }
  int32_t k = lo - 1;
  // Example with segments 0 to 2, 2 to 5 and 8 to 9: x = 6 ends at k = 1, whose upper end 5 is
  // below 6, so the answer is -1. For x = 2 it is also k = 1, and the loop below steps back to 0,
  // whose upper end touches 2.
  if (k < 0 || pos[2 * k + 1] < x) return -1;
  while (k > 0 && pos[2 * k - 1] >= x) --k;
  return k;
}

// The line views and node coordinates of the three axes, gathered once so that the fill need not
// derive them again for each segment.
struct FillGrids {
  GridLines g[3];
  const double* coords[3];
  explicit FillGrids(const WorkModel& work)
      : g{grid_lines(work, 0), grid_lines(work, 1), grid_lines(work, 2)},
        coords{work.coords_x, work.coords_y, work.coords_z} {}
};

void push_crossing(const FillGrids& f, double pitch, const DexelSegmentRef& segment, double a, double b_end,
                   PieceBuffers& b, int64_t& top) {
  const int line = segment.grid;
  const GridLines& g = f.g[line];
  const double* coords = f.coords[line];
  const double o = coords[0], last = coords[g.layers - 1];
  // The layers the segment covers: with the first layer at 0 and pitch 0.5, a segment from 1.2 to
  // 2.6 gives ceil(2.4) = 3 and 5, the layers at 1.5, 2.0 and 2.5. Ends that equal the first or
  // last layer are taken directly, so that rounding in the division cannot lose that layer.
  const int32_t i0 = a == o ? 0 : static_cast<int32_t>(std::ceil((a - o) / pitch));
  const int32_t i1 = b_end == last ? g.layers - 1 : static_cast<int32_t>((b_end - o) / pitch);
  if (i0 > i1) return;  // a sliver between two layers meets no other line
  int32_t index[3];
  // index is kept by axis: the segment's own line fixes two of the three, and the loop moves the
  // third along it.
  index[g.column] = segment.first;
  index[g.row] = segment.second;
  // Bounded at both ends, so a segment reaching beyond the lattice does not index outside the
  // grids.
  for (int32_t i = i0 < 0 ? 0 : i0; i <= i1 && i < g.layers; ++i) {
    index[line] = i;
    for (int other : {(line + 1) % 3, (line + 2) % 3}) {
      const GridLines& h = f.g[other];
      const int64_t cell = h.cell(index);
      // All segments of this line are already marked, so the search can be skipped. Passing this
      // test also means the line has at least one segment.
      if (b.remaining[other][cell] <= 0) continue;
      const int32_t n = h.counts[cell];
      int32_t found = 0;  // a line of one segment joins without testing the coordinate
      if (n != 2) {
        const double* pos = work_cell_positions(h.positions, h.counts, cell, h.capacity);
        // Looks for the node's coordinate along the other line; index[other] is one of the two
        // values fixed by the segment being followed.
        found = segment_holding(pos, n / 2, f.coords[other][index[other]]);
        if (found < 0) continue;
      }
      uint8_t& mark = b.marks[other][cell * b.strides[other] + found];
      if (mark != 0) continue;
      // Marked on pushing rather than on popping: several lines can reach the same segment before
      // it is processed, and pushing it twice could run past the end of the stack.
      mark = 1;
      --b.remaining[other][cell];
      b.stack[top++] = DexelSegmentRef{other, index[h.column], index[h.row], cell, found};
    }
  }
}

}  // namespace

void workedit_push_crossing_segments(const WorkModel& work, const DexelSegmentRef& segment, double a, double b_end,
                                     PieceBuffers& b, int64_t& top) {
  // Gathers the grid views anew at each call; the fill calls push_crossing directly and keeps one
  // set for its whole run.
  const FillGrids f(work);
  push_crossing(f, work.pitch, segment, a, b_end, b, top);
}

// Expects the start in slot 0 of the stack, with entry as a segment number, and freshly cleared
// marks. Changes only the buffers, not the work.
int32_t workedit_flood_fill_piece(const WorkModel& work, PieceBuffers& b) {
  DexelSegmentRef current = b.stack[0];
  if (current.grid < 0 || current.grid > 2) return PIECE_START_OUTSIDE;
  {
    const GridLines g = grid_lines(work, current.grid);
    if (current.first < 0 || current.first >= g.columns || current.second < 0 || current.second >= g.rows)
      return PIECE_START_OUTSIDE;
    // The cell is derived from first and second, so the value that came with the start record does
    // not matter.
    current.cell = current.first + static_cast<int64_t>(current.second) * g.columns;
    // Both ends of the segment must exist: with 4 entries, segment 1 needs index 3 and passes,
    // while segment 2 needs index 5 and is refused.
    if (current.entry < 0 || 2 * current.entry + 1 >= g.counts[current.cell]) return PIECE_START_OUTSIDE;
    // The start is never pushed, so its share of the line's counter is taken off here.
    if (b.remaining[current.grid][current.cell] > 0) --b.remaining[current.grid][current.cell];
  }
  // The start has been copied to current, so slot 0 is free for the first pushed segment.
  int64_t top = 0;
  int64_t processed = 0;
  const FillGrids f(work);
  for (;;) {
    const GridLines& g = f.g[current.grid];
    // Set before the crossings are searched, so no crossing line can push this segment again.
    // After a complete fill no mark of 1 is left, which the removal depends on.
    b.marks[current.grid][current.cell * b.strides[current.grid] + current.entry] = 2;
    const double* pos = work_cell_positions(g.positions, g.counts, current.cell, g.capacity);
    push_crossing(f, work.pitch, current, pos[2 * current.entry], pos[2 * current.entry + 1], b, top);
    // The progress and the message pump every PUMP_EVERY segments (and at the first).
    if (processed++ % PUMP_EVERY == 0) {
      // processed is already incremented here: the first segment reports 1, and the 257th and each
      // 256th after it report 256.
      sim_progress_add(processed == 1 ? 1 : static_cast<int32_t>(PUMP_EVERY));
      sim_progress_update(0);
      pump_messages_hook();
    }
    // Asked after every segment. Marks may then be left at 1, so the buffers of an aborted fill
    // must not be used for a removal.
    if (long_edit_escape_requested()) return PIECE_ABORTED;
    // An empty stack means nothing connected is left; a segment still at 0 then belongs to another
    // piece.
    if (top == 0) return workedit_any_segment_unreached(work, b) ? PIECE_MORE_REMAINS : PIECE_WHOLE_WORK;
    current = b.stack[--top];
  }
}

int32_t workedit_any_segment_unreached(const WorkModel& work, const PieceBuffers& b) {
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    const GridLines g = grid_lines(work, grid);
    const int64_t cells = cells_of(g);
    for (int64_t c = 0; c < cells; ++c) {
      const int32_t k = g.counts[c] / 2;
      // Lines shorter than the stride have spare bytes that stay 0, so only the first k may be
      // read, or they would pass for unreached segments.
      const uint8_t* m = b.marks[grid] + c * b.strides[grid];
      for (int32_t s = 0; s < k; ++s)
        if (m[s] == 0) return 1;
    }
  }
  return 0;
}

int32_t workedit_remove_piece(WorkModel& work, int32_t keep, const PieceBuffers& b) {
  // With keep set the unreached segments (0) go, otherwise the reached ones (2). Marks are
  // addressed by stride and not by counts, so they stay valid while lines get shorter.
  const uint8_t target = keep ? 0 : 2;
  std::vector<double> positions(DEXEL_CELL_MAX), removed(DEXEL_CELL_MAX);
  std::vector<uint8_t> attributes(DEXEL_CELL_MAX);
  std::vector<int32_t> values(DEXEL_CELL_MAX);
  int64_t not_stored = 0;
  const int32_t* first_blocks[3] = {work.block_first_x, work.block_first_y, work.block_first_z};
  const int32_t* last_blocks[3] = {work.block_last_x, work.block_last_y, work.block_last_z};
  for (int grid : {GRID_X, GRID_Y, GRID_Z}) {
    const GridLines g = grid_lines(work, grid);
    for (int32_t r = 0; r < g.rows; ++r) {
      for (int32_t c = 0; c < g.columns; ++c) {
        const int64_t cell = c + static_cast<int64_t>(r) * g.columns;
        const int32_t k = g.counts[cell] / 2;
        if (k <= 0) continue;
        const uint8_t* m = b.marks[grid] + cell * b.strides[grid];
        bool any = false;
        for (int32_t s = 0; s < k && !any; ++s) any = m[s] == target;
        if (!any) continue;
        int32_t n = 0;
        if (work_load_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, positions.data(),
                           attributes.data(), values.data(), n) != 1)
          continue;
        // Packs the kept segments towards the front in place; kept never passes 2 * s, so nothing
        // unread is overwritten. With segments 0 to 2, 3 to 5 and 7 to 9 and the middle one
        // removed, 7 and 9 move to places 2 and 3, and removed holds 3 and 5.
        int32_t kept = 0, gone = 0;
        for (int32_t s = 0; s < k; ++s) {
          if (m[s] == target) {
            removed[gone++] = positions[2 * s];
            removed[gone++] = positions[2 * s + 1];
            continue;
          }
          for (int e = 0; e < 2; ++e) {
            positions[kept] = positions[2 * s + e];
            attributes[kept] = attributes[2 * s + e];
            values[kept] = values[2 * s + e];
            ++kept;
          }
        }
        if (work_store_cell(cell, g.capacity, g.counts, g.positions, g.attributes, g.values, positions.data(),
                            attributes.data(), values.data(), kept) != 1) {
          // The remaining lines are still processed; the failure shows only in the result, by
          // which time other lines may already have been shortened.
          ++not_stored;
          continue;
        }
        // Without block tracking there is nothing to mark as changed.
        if (work.block_changed == nullptr || first_blocks[0] == nullptr) continue;
        // The block tables are chosen by axis, since columns and rows stand for different axes in
        // each grid; a node index maps to a first and a last block.
        const int32_t fc = first_blocks[g.column][c], lc = last_blocks[g.column][c];
        const int32_t fr = first_blocks[g.row][r], lr = last_blocks[g.row][r];
        if (grid == GRID_X) work_mark_changed_cells_x(work, fc, lc, fr, lr, removed.data(), gone);
        else if (grid == GRID_Y) work_mark_changed_cells_y(work, fc, lc, fr, lr, removed.data(), gone);
        else work_mark_changed_cells_z(work, fc, lc, fr, lr, removed.data(), gone);
      }
    }
  }
  return not_stored > 0 ? WORKEDIT_NO_MEMORY : 1;
}

int32_t workedit_select_piece(WorkModel& work, const DexelSegmentRef& start, int32_t keep,
                              void (*after_undo_push)(WorkModel& work)) {
  const LongEditScope guard("Piece selection");
  if (!guard.entered()) return WORKEDIT_BUSY;
  if (work.nx <= 0 || work.z_counts == nullptr) return WORKEDIT_NO_WORK;
  PieceSegmentCounts counts;
  workedit_count_segments(work, counts);
  PieceBuffers b;
  if (workedit_alloc_piece_buffers(work, counts, b) != 1) {
    plat_show_message(PLAT_MESSAGE_ERROR, "Delete", "削除",
                      "There is not enough memory to search the separated piece. Nothing was removed.",
                      "分離部分の検索に必要なメモリが足りません。何も削除していません。");
    return WORKEDIT_NO_MEMORY;
  }
  DexelSegmentRef first = start;
  // The caller names an end of a dexel line, the fill a segment: ends 4 and 5 both mean segment 2.
  first.entry = start.entry / 2;
  b.stack[0] = first;
  workedit_clear_piece_marks(work, b);
  // Stands as the result when the grid number is out of range, so that case also passes through
  // the common cleanup.
  int32_t rc = PIECE_START_OUTSIDE;
  if (first.grid >= 0 && first.grid <= 2) {
    const char* caption_en = keep ? "Searching Remain" : "Searching Unused";
    const char* caption_ja = keep ? "残す部分検索中" : "削除部検索中";
    sim_status_set_part(0, ui_english ? caption_en : caption_ja);
    sim_progress_begin(counts.total, caption_ja, caption_en);
    rc = workedit_flood_fill_piece(work, b);
    sim_progress_end();
  }
  // Removing everything or nothing is refused with a warning, and the work stays as it was.
  if (rc == PIECE_WHOLE_WORK) {
    if (keep)
      plat_show_message(PLAT_MESSAGE_WARNING, "Invalid", "無効", "The Whole is selected for used part",
                        "全てが残る対象になっています。");
    else
      plat_show_message(PLAT_MESSAGE_WARNING, "Invalid", "無効", "The Whole is selected for disused part.",
                        "全てが削除対象になっています。");
  }
  sim_status_set_part(0, "");
  // The only result that leads to a change; an aborted fill or a start outside the work goes
  // straight to the release of the buffers.
  if (rc == PIECE_MORE_REMAINS) {
    sim_status_set_part(0, ui_english ? "Deleting" : "削除処理中");
    // The undo level must be stored before the first line changes; if that fails, nothing is
    // removed. A work with a single level has no undo and goes on without one.
    if (work.level_count > 1 && work_undo_push(work) != 1) {
      rc = WORKEDIT_NO_MEMORY;
      plat_show_message(PLAT_MESSAGE_ERROR, "Delete", "削除",
                        "There is not enough memory to keep the undo level. Nothing was removed.",
                        "元に戻すためのメモリが足りません。何も削除していません。");
    } else {
      // Called between the undo push and the first change, while the work still has its old
      // contents.
      if (work.level_count > 1 && after_undo_push != nullptr) after_undo_push(work);
      // The work is no longer the stock it was made as less its cuts.
      work.start = WorkStart{};
      rc = workedit_remove_piece(work, keep, b) == 1 ? 1 : WORKEDIT_NO_MEMORY;
    }
  }
  sim_status_set_part(0, "");
  workedit_free_piece_buffers(b);
  return rc;
}
