// Building and refreshing the line index of a work (see work_line_index.h).
#include "workmodel/work_line_index.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "workmodel/work_model.h"

namespace {

// Keeps, for square blocks of neighbouring lines in each of the three grids, a short list of spans
// that covers the material on those lines, so that a test can pass over whole blocks. Allocation
// sizes everything once. A refresh then either works out every block, when the lines or their
// arrays were replaced, or turns the display blocks flagged by cuts into stale marks on the blocks
// of lines under them. Stale blocks are worked out later, one at a time, through the settle call.
// Old spans may be too wide after a cut but still cover what is left, which is what allows the
// delay.
struct GridArrays {
  const int32_t* counts;
  const double* positions;
  int32_t capacity;
};

GridArrays grid_arrays(const WorkModel& work, int g) {
  if (g == GRID_X) return {work.x_counts, work.x_positions, work.capacity_x};
  if (g == GRID_Y) return {work.y_counts, work.y_positions, work.capacity_y};
  return {work.z_counts, work.z_positions, work.capacity_z};
}

// Work axes of a grid's cell index: inner, outer (Z lines over x, y; X lines over y, z; Y lines
// over z, x).
void grid_axes(int g, int& inner, int& outer) {
  if (g == GRID_X) {
    inner = 1;
    outer = 2;
  } else if (g == GRID_Y) {
    inner = 2;
    outer = 0;
  } else {
    inner = 0;
    outer = 1;
  }
}

int32_t lines_along(const WorkModel& work, int axis) { return axis == 0 ? work.nx : axis == 1 ? work.ny : work.nz; }

// Adds [lo, hi] to an ascending list of disjoint spans; past LINE_INDEX_SPANS the two spans with
// the narrowest gap between them become one. The list always covers what was added.
void add_span(double* s, int32_t& n, double lo, double hi) {
  // Finds the run [first, end) of spans that meet or touch [lo, hi]. With spans 0..1, 3..4 and
  // 6..7, adding 3.5..6 gives first 1 and end 3, so the last two become 3..7 and two spans remain.
  int32_t first = 0;
  while (first < n && s[2 * first + 1] < lo) ++first;
  int32_t end = first;
  while (end < n && s[2 * end] <= hi) ++end;
  if (first == end) {
    // Copies from the top down, so that no pair is overwritten before it has moved.
    for (int32_t k = n; k > first; --k) {
      s[2 * k] = s[2 * k - 2];
      s[2 * k + 1] = s[2 * k - 1];
    }
    s[2 * first] = lo;
    s[2 * first + 1] = hi;
    ++n;
  } else {
    if (s[2 * first] < lo) lo = s[2 * first];
    if (s[2 * end - 1] > hi) hi = s[2 * end - 1];
    s[2 * first] = lo;
    s[2 * first + 1] = hi;
    // The run collapses into one span, so one fewer than its length disappears; this is 0 when a
    // single span was widened.
    const int32_t gone = end - first - 1;
    for (int32_t k = first + 1; k + gone < n; ++k) {
      s[2 * k] = s[2 * (k + gone)];
      s[2 * k + 1] = s[2 * (k + gone) + 1];
    }
    n -= gone;
  }
  // The list can exceed the limit by one at most, since an addition inserts no more than one span;
  // a single merge brings it back. Spans 0..1, 2..3, 3.5..4, 6..7 and 9..10 have their narrowest
  // gap, 0.5, after the second, which becomes 2..4. The swallowed gap can only make a test report
  // a meeting that is not there, never miss one.
  if (n <= LINE_INDEX_SPANS) return;
  int32_t best = 0;
  for (int32_t k = 1; k + 1 < n; ++k)
    if (s[2 * k + 2] - s[2 * k + 1] < s[2 * best + 2] - s[2 * best + 1]) best = k;
  s[2 * best + 1] = s[2 * best + 3];
  for (int32_t k = best + 1; k + 1 < n; ++k) {
    s[2 * k] = s[2 * k + 2];
    s[2 * k + 1] = s[2 * k + 3];
  }
  --n;
}

// Works out one block from the lines under it.
void build_block(LineIndexGrid& ig, const GridArrays& a, int32_t bi, int32_t bo) {
  // Room for one pair above the limit, which add_span fills for a moment before it merges.
  double s[2 * (LINE_INDEX_SPANS + 1)];
  int32_t n = 0;
  const int32_t i0 = bi << LINE_INDEX_EDGE_SHIFT;
  const int32_t o0 = bo << LINE_INDEX_EDGE_SHIFT;
  // The last block of a row or column may hold fewer lines than the edge, so the range stops at
  // the grid's end.
  const int32_t i1 = i0 + LINE_INDEX_EDGE < ig.inner_lines ? i0 + LINE_INDEX_EDGE : ig.inner_lines;
  const int32_t o1 = o0 + LINE_INDEX_EDGE < ig.outer_lines ? o0 + LINE_INDEX_EDGE : ig.outer_lines;
  for (int32_t o = o0; o < o1; ++o) {
    const int64_t row = static_cast<int64_t>(o) * ig.inner_lines;
    for (int32_t i = i0; i < i1; ++i) {
      const int64_t cell = row + i;
      const int32_t count = a.counts[cell];
      // Fewer than two entries make no segment.
      if (count < 2) continue;
      const double* e = work_cell_positions(a.positions, a.counts, cell, a.capacity);
      const int32_t segments = count / 2;
      for (int32_t j = 0; j < segments; ++j) {
        const double lo = e[2 * j];
        const double hi = e[2 * j + 1];
        // A reversed segment or one that is not a number meets nothing.
        if (!(lo <= hi)) continue;
        // Most segments lie within a span already there.
        bool inside = false;
        for (int32_t k = 0; k < n && !inside; ++k) inside = s[2 * k] <= lo && hi <= s[2 * k + 1];
        if (!inside) add_span(s, n, lo, hi);
      }
    }
  }
  const int64_t block = static_cast<int64_t>(bo) * ig.blocks_inner + bi;
  double* out = ig.spans + block * (2 * LINE_INDEX_SPANS);
  for (int32_t k = 0; k < 2 * n; ++k) out[k] = s[k];
  // Written even when n is 0, so a block whose material is all gone meets nothing afterwards.
  ig.span_counts[block] = static_cast<uint8_t>(n);
  ig.stale[block] = 0;
}

// Works out (or with stale_only marks stale) the blocks over inner lines i0..i1 and outer lines
// o0..o1 (inclusive).
void build_range(LineIndexGrid& ig, const GridArrays& a, int32_t i0, int32_t i1, int32_t o0, int32_t o1,
                 bool stale_only = false) {
  // Clamping comes before the emptiness test, so a range given as first = line count, last = -1
  // ends up reversed and does nothing.
  if (i0 < 0) i0 = 0;
  if (o0 < 0) o0 = 0;
  if (i1 >= ig.inner_lines) i1 = ig.inner_lines - 1;
  if (o1 >= ig.outer_lines) o1 = ig.outer_lines - 1;
  if (i1 < i0 || o1 < o0) return;
  for (int32_t bo = o0 >> LINE_INDEX_EDGE_SHIFT; bo <= o1 >> LINE_INDEX_EDGE_SHIFT; ++bo)
    for (int32_t bi = i0 >> LINE_INDEX_EDGE_SHIFT; bi <= i1 >> LINE_INDEX_EDGE_SHIFT; ++bi) {
      if (stale_only)
        ig.stale[static_cast<int64_t>(bo) * ig.blocks_inner + bi] = 1;
      else
        build_block(ig, a, bi, bo);
    }
}

// Lines of every display block along an axis from the work's block tables.
void fill_block_lines(const WorkModel& work, int axis, int32_t* out) {
  const int32_t n = lines_along(work, axis);
  const int32_t blocks = axis == 0 ? work.blocks_x : axis == 1 ? work.blocks_y : work.blocks_z;
  const int32_t* first = axis == 0 ? work.block_first_x : axis == 1 ? work.block_first_y : work.block_first_z;
  const int32_t* last = axis == 0 ? work.block_last_x : axis == 1 ? work.block_last_y : work.block_last_z;
  for (int32_t b = 0; b < blocks; ++b) {
    // A reversed range to start from, so the first line found sets both ends. A display block that
    // no line belongs to keeps it, and build_range then skips it.
    out[2 * b] = n;
    out[2 * b + 1] = -1;
  }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t b = first[i]; b <= last[i]; ++b) {
      if (b < 0 || b >= blocks) continue;
      if (i < out[2 * b]) out[2 * b] = i;
      if (i > out[2 * b + 1]) out[2 * b + 1] = i;
    }
}

// Compares addresses only: it notices a change to other arrays, while a change of contents in the
// same arrays must come through line_serial or the dirty flags.
bool same_arrays(const WorkLineIndex& x, const WorkModel& work) {
  for (int g = 0; g < 3; ++g) {
    const GridArrays a = grid_arrays(work, g);
    if (x.built_counts[g] != a.counts || x.built_positions[g] != a.positions) return false;
  }
  return true;
}

bool display_tables_usable(const WorkModel& work, const WorkLineIndex& x) {
  if (work.line_index_dirty == nullptr || work.block_first_x == nullptr || work.block_first_y == nullptr ||
      work.block_first_z == nullptr || work.block_last_x == nullptr || work.block_last_y == nullptr ||
      work.block_last_z == nullptr)
    return false;
  const int64_t bx = work.blocks_x, by = work.blocks_y, bz = work.blocks_z;
  // block_lines was allocated with one pair per line, so an axis may not have more display blocks
  // than lines.
  if (bx < 1 || by < 1 || bz < 1 || bx > work.nx || by > work.ny || bz > work.nz) return false;
  if (bx * by * bz != work.block_count) return false;
  // The scratch flags in columns have a fixed size; each product is the number of display block
  // columns of one grid.
  return bx * by <= x.column_room && by * bz <= x.column_room && bz * bx <= x.column_room;
}

void rebuild_all(WorkLineIndex& x, WorkModel& work) {
  for (int g = 0; g < 3; ++g) {
    const GridArrays a = grid_arrays(work, g);
    LineIndexGrid& ig = x.grids[g];
    build_range(ig, a, 0, ig.inner_lines - 1, 0, ig.outer_lines - 1);
    x.built_counts[g] = a.counts;
    x.built_positions[g] = a.positions;
  }
  if (display_tables_usable(work, x)) {
    for (int axis = 0; axis < 3; ++axis) fill_block_lines(work, axis, x.block_lines[axis]);
    // The build has just read the current lines, so flags from earlier cuts are spent; left set,
    // they would mark fresh blocks stale again.
    for (int32_t b = 0; b < work.block_count; ++b)
      std::atomic_ref<uint8_t>(work.line_index_dirty[b]).store(0, std::memory_order_relaxed);
  }
  x.built_serial = work.line_serial;
  x.built = true;
}

// Marks stale the blocks of lines under the flagged display blocks: per grid, each column of
// display blocks across its lines once.
void mark_flagged(WorkLineIndex& x, WorkModel& work) {
  const int32_t blocks[3] = {work.blocks_x, work.blocks_y, work.blocks_z};
  bool any = false;
  for (int g = 0; g < 3; ++g) {
    int inner, outer;
    grid_axes(g, inner, outer);
    for (int64_t k = 0; k < int64_t{blocks[inner]} * blocks[outer]; ++k) x.columns[g][k] = 0;
  }
  // Display blocks are numbered with x fastest, then y, then z. With 4, 3 and 2 blocks along the
  // axes, b = 17 is at (1, 1, 1) and sets column 5 of the Z grid, 4 of the X grid and 3 of the Y
  // grid. Flagged blocks stacked along a grid's lines share one column, so their lines are marked
  // once.
  for (int32_t b = 0; b < work.block_count; ++b) {
    std::atomic_ref<uint8_t> flag(work.line_index_dirty[b]);
    if (flag.load(std::memory_order_relaxed) == 0) continue;
    flag.store(0, std::memory_order_relaxed);
    any = true;
    const int32_t at[3] = {b % blocks[0], (b / blocks[0]) % blocks[1], b / (blocks[0] * blocks[1])};
    for (int g = 0; g < 3; ++g) {
      int inner, outer;
      grid_axes(g, inner, outer);
      x.columns[g][int64_t{at[outer]} * blocks[inner] + at[inner]] = 1;
    }
  }
  if (!any) return;
  for (int g = 0; g < 3; ++g) {
    int inner, outer;
    grid_axes(g, inner, outer);
    const GridArrays a = grid_arrays(work, g);
    for (int32_t bo = 0; bo < blocks[outer]; ++bo)
      for (int32_t bi = 0; bi < blocks[inner]; ++bi) {
        if (x.columns[g][int64_t{bo} * blocks[inner] + bi] == 0) continue;
        const int32_t* li = x.block_lines[inner] + 2 * bi;
        const int32_t* lo = x.block_lines[outer] + 2 * bo;
        // Only marks the blocks stale, which keeps the refresh cheap; the spans are worked out
        // when a test needs them.
        build_range(x.grids[g], a, li[0], li[1], lo[0], lo[1], true);
      }
  }
}

template <typename T>
T* zeroed(int64_t count) {
  // Asks for at least one element, so that a null result means failure and not an empty request.
  if (count < 1) count = 1;
  return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

}  // namespace

void work_line_index_free(WorkModel& work) {
  WorkLineIndex* x = work.line_index;
  work.line_index = nullptr;
  if (x == nullptr) return;
  // Also serves an index whose allocation stopped halfway: its pointers start null and free
  // accepts null.
  for (int g = 0; g < 3; ++g) {
    std::free(x->grids[g].span_counts);
    std::free(x->grids[g].spans);
    std::free(x->grids[g].stale);
  }
  for (int k = 0; k < 3; ++k) {
    std::free(x->block_lines[k]);
    std::free(x->columns[k]);
  }
  delete x;
}

void work_line_index_alloc(WorkModel& work) {
  work_line_index_free(work);
  // Raised even when no index is made below, so the serial moves on with each allocation of the
  // work.
  ++work.line_serial;
  if (work.nx < 1 || work.ny < 1 || work.nz < 1) return;
  WorkLineIndex* x = new (std::nothrow) WorkLineIndex;
  if (x == nullptr) return;
  work.line_index = x;
  bool ok = true;
  for (int g = 0; g < 3; ++g) {
    int inner, outer;
    grid_axes(g, inner, outer);
    LineIndexGrid& ig = x->grids[g];
    ig.inner_lines = lines_along(work, inner);
    ig.outer_lines = lines_along(work, outer);
    // Rounds up so that a partial block counts: 20 lines give 3 blocks.
    ig.blocks_inner = (ig.inner_lines + LINE_INDEX_EDGE - 1) >> LINE_INDEX_EDGE_SHIFT;
    ig.blocks_outer = (ig.outer_lines + LINE_INDEX_EDGE - 1) >> LINE_INDEX_EDGE_SHIFT;
    const int64_t count = int64_t{ig.blocks_inner} * ig.blocks_outer;
    ig.span_counts = zeroed<uint8_t>(count);
    ig.spans = zeroed<double>(count * 2 * LINE_INDEX_SPANS);
    ig.stale = zeroed<uint8_t>(count);
    ok = ok && ig.span_counts != nullptr && ig.spans != nullptr && ig.stale != nullptr;
  }
  x->column_room = WORK_BLOCK_IDS_PER_LEVEL;
  for (int k = 0; k < 3; ++k) {
    x->block_lines[k] = zeroed<int32_t>(2 * int64_t{lines_along(work, k)});
    x->columns[k] = zeroed<uint8_t>(x->column_room);
    ok = ok && x->block_lines[k] != nullptr && x->columns[k] != nullptr;
  }
  if (!ok) work_line_index_free(work);
}

WorkLineIndex* work_line_index_refresh(WorkModel& work) {
  WorkLineIndex* x = work.line_index;
  if (x == nullptr) return nullptr;
  for (int g = 0; g < 3; ++g) {
    const GridArrays a = grid_arrays(work, g);
    int inner, outer;
    grid_axes(g, inner, outer);
    // An index sized for other line counts would be read out of bounds, so the caller gets null
    // and tests every line.
    if (a.counts == nullptr || a.positions == nullptr || x->grids[g].inner_lines != lines_along(work, inner) ||
        x->grids[g].outer_lines != lines_along(work, outer))
      return nullptr;
  }
  // Without the display's block tables the cuts cannot be followed: the spans then stay as they
  // were after the last full build, which still covers what the cuts left.
  if (!x->built || x->built_serial != work.line_serial || !same_arrays(*x, work))
    rebuild_all(*x, work);
  else if (display_tables_usable(work, *x))
    mark_flagged(*x, work);
  return x;
}

void work_line_index_settle_block(WorkModel& work, int32_t grid, int64_t block) {
  LineIndexGrid& ig = work.line_index->grids[grid];
  // Undoes the numbering outer * blocks_inner + inner: with 5 inner blocks, block 13 is inner 3,
  // outer 2.
  build_block(ig, grid_arrays(work, grid), static_cast<int32_t>(block % ig.blocks_inner),
              static_cast<int32_t>(block / ig.blocks_inner));
}
