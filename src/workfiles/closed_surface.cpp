// Closed surface of a work for export: node states from the three grids, one vertex per lattice
// edge between a solid and an empty node, loops per cell, fans wound outward.
#include "workfiles/closed_surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"
#include "workfiles/stl_export.h"

namespace {

// Corner c of a cell is node (i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1)).
// The twelve cell edges as (lower corner, upper corner); edges 0-3 run along X, 4-7 along Y, 8-11
// along Z.
constexpr int32_t EDGE_CORNERS[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The corners of each cell face, counter-clockwise seen from outside the cell.
constexpr int32_t FACE_CORNERS[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

// The corners of a cell's lower-x column (node rows j, j + 1 of layer k, then of layer k + 1, as
// bits 0-3) as corner bits; shifted left by one for its upper-x column.
constexpr uint32_t CORNERS_OF_COLUMN[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                                            0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};

struct EdgeTable {
  int32_t of[8][8];
  constexpr EdgeTable() : of()
  {
    for (auto& row : of)
      for (int32_t& e : row) e = -1;
    for (int32_t e = 0; e < 12; ++e) {
      of[EDGE_CORNERS[e][0]][EDGE_CORNERS[e][1]] = e;
      of[EDGE_CORNERS[e][1]][EDGE_CORNERS[e][0]] = e;
    }
  }
};
constexpr EdgeTable EDGES;

// Whether coordinate c lies in one of the closed segments of a dexel line.
bool line_holds(const double* p, int32_t n, double c)
{
  for (int32_t m = 0; m + 1 < n; m += 2) {
    if (c < p[m]) return false;
    if (c <= p[m + 1]) return true;
  }
  return false;
}

// Marks off (0) the nodes of a row of coordinates that a dexel line does not hold.
void and_line_row(const double* p, int32_t n, const double* coords, int32_t count, uint8_t* row, int64_t stride)
{
  int32_t m = 0;
  for (int32_t a = 0; a < count; ++a) {
    const double c = coords[a];
    while (m + 1 < n && p[m + 1] < c) m += 2;
    const bool held = m + 1 < n && p[m] <= c;
    if (!held) row[a * stride] = 0;
  }
}

// The point where the solid of a dexel line meets the edge [lo, hi] whose lower node is solid
// (solid_at_lo) or whose upper node is: the end of the segment that leaves (or enters) the edge,
// kept within the edge; the empty node when the line has no such end there.
double edge_crossing(const double* p, int32_t n, double lo, double hi, bool solid_at_lo)
{
  if (solid_at_lo) {
    for (int32_t m = 1; m < n; m += 2)
      if (p[m] >= lo) return p[m] <= hi ? p[m] : hi;
    return hi;
  }
  for (int32_t m = n - 2; m >= 0; m -= 2)
    if (p[m] <= hi) return p[m] >= lo ? p[m] : lo;
  return lo;
}

// Chunks of output bytes, left uninitialised until written, shared by the outputs of one run of
// the pass: an output emptied returns its chunks, so a run holds about the chunks of two waves
// whichever outputs they served. An output's first chunk is small (most outputs hold a few
// facets); the ones after it are one huge page each where the system offers them (a fresh chunk
// is then one page fault, not hundreds).
class ChunkPool {
 public:
  static constexpr size_t FIRST = size_t{256} << 10;
  static constexpr size_t LARGE = size_t{2} << 20;
  static constexpr size_t size_of(size_t index) { return index == 0 ? FIRST : LARGE; }
  // A chunk to be the index-th of an output.
  unsigned char* take(size_t index)
  {
    const int32_t kind = index == 0 ? 0 : 1;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_[kind].empty()) {
        unsigned char* c = free_[kind].back();
        free_[kind].pop_back();
        return c;
      }
    }
    if (kind == 0) return static_cast<unsigned char*>(::operator new[](FIRST));
    auto* c = static_cast<unsigned char*>(::operator new[](LARGE, std::align_val_t{LARGE}));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(c, LARGE, MADV_HUGEPAGE);
#endif
    return c;
  }
  // Frees the chunks of an output.
  static void release(const std::vector<unsigned char*>& chunks) noexcept
  {
    for (size_t n = 0; n < chunks.size(); ++n) release(chunks[n], n);
  }
  // Takes back the chunks of an output and empties its list (frees them when the lists find no
  // room).
  void give_back(std::vector<unsigned char*>& chunks) noexcept
  {
    bool kept = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      try {
        free_[0].reserve(free_[0].size() + 1);
        free_[1].reserve(free_[1].size() + chunks.size());
        kept = true;
      } catch (const std::bad_alloc&) {
      }
      if (kept)
        for (size_t n = 0; n < chunks.size(); ++n) free_[n == 0 ? 0 : 1].push_back(chunks[n]);
    }
    if (!kept) release(chunks);
    chunks.clear();
  }
  ChunkPool() = default;
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;
  ~ChunkPool()
  {
    for (unsigned char* c : free_[0]) release(c, 0);
    for (unsigned char* c : free_[1]) release(c, 1);
  }

 private:
  static void release(unsigned char* c, size_t index) noexcept
  {
    if (index == 0)
      ::operator delete[](c);
    else
      ::operator delete[](c, std::align_val_t{LARGE});
  }
  std::mutex mutex_;
  std::vector<unsigned char*> free_[2];  // first chunks, later chunks
};

// The output of one band of a slab, in the order of the cells, layer after layer: facets formatted
// for a formatting sink, else triangles of nine placed coordinates each; where each cell layer
// ends is marked, so that the bands' layers can be handed over in turn.
struct BandOutput {
  struct Mark {
    size_t chunk = 0, offset = 0;
  };
  ChunkPool* pool = nullptr;
  std::vector<unsigned char*> chunks;
  std::vector<size_t> sizes;      // bytes in each chunk
  std::vector<Mark> layer_ends;   // where each cell layer contoured so far ends
  int64_t facets = 0;             // formatted facets held
  // Where `room` bytes (at most a chunk) may be written next.
  unsigned char* room_for(size_t room)
  {
    if (chunks.empty() || sizes.back() + room > ChunkPool::size_of(chunks.size() - 1)) {
      chunks.reserve(chunks.size() + 1);
      sizes.reserve(chunks.size() + 1);
      chunks.push_back(pool->take(chunks.size()));
      sizes.push_back(0);
    }
    return chunks.back() + sizes.back();
  }
  void commit(size_t bytes) { sizes.back() += bytes; }
  Mark end() const { return chunks.empty() ? Mark{} : Mark{chunks.size() - 1, sizes.back()}; }
  void end_layer() { layer_ends.push_back(end()); }
  // The bytes of cell layer `layer` of the band (none for a layer not contoured).
  template <typename Piece>
  void layer_pieces(size_t layer, Piece piece) const
  {
    if (layer >= layer_ends.size()) return;
    const Mark from = layer == 0 ? Mark{} : layer_ends[layer - 1], to = layer_ends[layer];
    for (size_t c = from.chunk; c <= to.chunk && c < chunks.size(); ++c) {
      const size_t begin = c == from.chunk ? from.offset : 0, stop = c == to.chunk ? to.offset : sizes[c];
      if (stop > begin) piece(chunks[c] + begin, stop - begin);
    }
  }
  void clear()
  {
    pool->give_back(chunks);
    sizes.clear();
    layer_ends.clear();
    facets = 0;
  }
  BandOutput() = default;
  BandOutput(const BandOutput&) = delete;
  BandOutput& operator=(const BandOutput&) = delete;
  ~BandOutput() { ChunkPool::release(chunks); }
};

constexpr size_t TRIANGLE_BYTES = 9 * sizeof(double);

struct Surface {
  const WorkModel* work;
  const ExportPlacement* placement;
  bool placed;
  const StlExportState* format;  // formatting sink's form, or null
  size_t facet_room;             // room a formatted facet may take
  BandOutput* out;
};

bool same(const double a[3], const double b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Three distinct points on one line: a facet without area that the neighbouring facets do not
// make up for.
bool flat_triangle(const double a[3], const double b[3], const double c[3])
{
  if (same(a, b) || same(b, c) || same(a, c)) return false;
  const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return e1[1] * e2[2] - e1[2] * e2[1] == 0.0 && e1[2] * e2[0] - e1[0] * e2[2] == 0.0 &&
         e1[0] * e2[1] - e1[1] * e2[0] == 0.0;
}

void emit(Surface& s, const double a[3], const double b[3], const double c[3])
{
  if (s.format != nullptr) {
    const size_t length = stl_format_triangle_facet(*s.format, a, b, c, s.out->room_for(s.facet_room));
    if (length > 0) {
      s.out->commit(length);
      ++s.out->facets;
    }
    return;
  }
  unsigned char* v = s.out->room_for(TRIANGLE_BYTES);
  std::memcpy(v, a, 3 * sizeof(double));
  std::memcpy(v + 3 * sizeof(double), b, 3 * sizeof(double));
  std::memcpy(v + 6 * sizeof(double), c, 3 * sizeof(double));
  s.out->commit(TRIANGLE_BYTES);
}

// One loop of a cell, wound outward: a fan from the first vertex from which no fan triangle lies
// flat on a line, else a fan around the loop's centre.
void emit_loop(Surface& s, double (*v)[3], int32_t n)
{
  if (s.placed)
    for (int32_t m = 0; m < n; ++m) view_export_transform_point(*s.placement, v[m]);
  for (int32_t start = 0; start < n; ++start) {
    bool flat = false;
    for (int32_t m = 1; m + 1 < n && !flat; ++m)
      flat = flat_triangle(v[start], v[(start + m) % n], v[(start + m + 1) % n]);
    if (flat) continue;
    for (int32_t m = 1; m + 1 < n; ++m) emit(s, v[start], v[(start + m) % n], v[(start + m + 1) % n]);
    return;
  }
  double centre[3] = {0, 0, 0};
  for (int32_t m = 0; m < n; ++m)
    for (int32_t k = 0; k < 3; ++k) centre[k] += v[m][k] / n;
  for (int32_t m = 0; m < n; ++m) emit(s, centre, v[m], v[(m + 1) % n]);
}

// Fills the node states of layer k (0 <= k < nz) over nodes i in [ia, ib], j in [ja, jb]: 1 where
// the X, Y and Z lines through the node all hold it.
void fill_rect(const WorkModel& w, int32_t k, int32_t ia, int32_t ib, int32_t ja, int32_t jb, uint8_t* layer)
{
  const int32_t nx = w.nx, ny = w.ny, nz = w.nz;
  const double zk = w.coords_z[k];
  for (int32_t j = ja; j <= jb; ++j)
    for (int32_t i = ia; i <= ib; ++i) {
      const int64_t cell = i + static_cast<int64_t>(j) * nx;
      const int32_t n = w.z_counts[cell];
      layer[cell] = n > 0 && line_holds(work_cell_positions(w.z_positions, w.z_counts, cell, w.capacity_z), n, zk);
    }
  for (int32_t j = ja; j <= jb; ++j) {
    const int64_t cell = j + static_cast<int64_t>(k) * ny;
    const int32_t n = w.x_counts[cell];
    const double* p = n > 0 ? work_cell_positions(w.x_positions, w.x_counts, cell, w.capacity_x) : nullptr;
    and_line_row(p, n, w.coords_x + ia, ib - ia + 1, layer + static_cast<int64_t>(j) * nx + ia, 1);
  }
  for (int32_t i = ia; i <= ib; ++i) {
    const int64_t cell = k + static_cast<int64_t>(i) * nz;
    const int32_t n = w.y_counts[cell];
    const double* p = n > 0 ? work_cell_positions(w.y_positions, w.y_counts, cell, w.capacity_y) : nullptr;
    and_line_row(p, n, w.coords_y + ja, jb - ja + 1, layer + static_cast<int64_t>(ja) * nx + i, nx);
  }
}

// Cell (i, j, k) (each index from -1) whose corner c is solid where bit c of `corners` is set;
// neither none nor all of them are.
void contour_cell(Surface& s, int32_t i, int32_t j, int32_t k, uint32_t corners)
{
  const WorkModel& w = *s.work;
  const int32_t nx = w.nx, ny = w.ny;
  bool in[8];
  for (int32_t c = 0; c < 8; ++c) in[c] = ((corners >> c) & 1u) != 0;

  // One vertex per edge whose corners differ.
  double pos[12][3];
  for (int32_t e = 0; e < 12; ++e) {
    const int32_t a = EDGE_CORNERS[e][0], b = EDGE_CORNERS[e][1];
    if (in[a] == in[b]) continue;
    const int32_t ia[3] = {i + (a & 1), j + ((a >> 1) & 1), k + ((a >> 2) & 1)};
    const int32_t solid_corner[3] = {in[a] ? ia[0] : i + (b & 1), in[a] ? ia[1] : j + ((b >> 1) & 1),
                                     in[a] ? ia[2] : k + ((b >> 2) & 1)};
    pos[e][0] = w.coords_x[solid_corner[0]];
    pos[e][1] = w.coords_y[solid_corner[1]];
    pos[e][2] = w.coords_z[solid_corner[2]];
    const int32_t axis = e >> 2;
    const int32_t n_axis[3] = {nx, ny, w.nz};
    if (ia[axis] < 0 || ia[axis] + 1 >= n_axis[axis]) continue;  // the edge leaves the grid
    int64_t line;
    const int32_t* counts;
    const double* positions;
    int32_t capacity;
    const double* coords;
    if (axis == 0) {
      line = ia[1] + static_cast<int64_t>(ia[2]) * ny;
      counts = w.x_counts, positions = w.x_positions, capacity = w.capacity_x, coords = w.coords_x;
    } else if (axis == 1) {
      line = ia[2] + static_cast<int64_t>(ia[0]) * w.nz;
      counts = w.y_counts, positions = w.y_positions, capacity = w.capacity_y, coords = w.coords_y;
    } else {
      line = ia[0] + static_cast<int64_t>(ia[1]) * nx;
      counts = w.z_counts, positions = w.z_positions, capacity = w.capacity_z, coords = w.coords_z;
    }
    const int32_t n = counts[line];
    const double* p = n > 0 ? work_cell_positions(positions, counts, line, capacity) : nullptr;
    pos[e][axis] = edge_crossing(p, n, coords[ia[axis]], coords[ia[axis] + 1], in[a]);
  }

  // Per face, each run of solid corners joins the vertex where the walk enters it to the one
  // where it leaves it.
  int32_t next[12];
  for (int32_t& x : next) x = -1;
  for (const auto& q : FACE_CORNERS) {
    for (int32_t m = 0; m < 4; ++m) {
      if (!in[q[m]] || in[q[(m + 1) & 3]]) continue;  // not where the walk leaves solid
      const int32_t exit = EDGES.of[q[m]][q[(m + 1) & 3]];
      int32_t r = m;
      while (in[q[(r + 3) & 3]]) r = (r + 3) & 3;
      next[EDGES.of[q[(r + 3) & 3]][q[r]]] = exit;
    }
  }
  bool used[12] = {};
  for (int32_t e = 0; e < 12; ++e) {
    if (next[e] < 0 || used[e]) continue;
    double loop[12][3];
    int32_t n = 0;
    for (int32_t v = e; v >= 0 && !used[v] && n < 12; v = next[v]) {
      used[v] = true;
      std::memcpy(loop[n++], pos[v], sizeof loop[0]);
    }
    if (n >= 3) emit_loop(s, loop, n);
  }
}

// How the closed segments of a line meet the span [a, b]: all of it held, none of it, or part.
enum SpanState : int32_t { SPAN_PART = 0, SPAN_HELD = 1, SPAN_FREE = 2 };
int32_t line_span(const double* p, int32_t n, double a, double b)
{
  for (int32_t m = 0; m + 1 < n; m += 2) {
    if (p[m + 1] < a) continue;
    if (p[m] > b) return SPAN_FREE;
    return p[m] <= a && p[m + 1] >= b ? SPAN_HELD : SPAN_PART;
  }
  return SPAN_FREE;
}

// Bit 0: every line of the family holds its span; bit 1: none holds any of it. Lines (u, v) for u in
// [u0, u1], v in [v0, v1] at index u * u_step + v * v_step.
int32_t family_span(const int32_t* counts, const double* positions, int32_t capacity, int32_t u0, int32_t u1,
                    int64_t u_step, int32_t v0, int32_t v1, int64_t v_step, double a, double b)
{
  int32_t flags = 3;
  for (int32_t v = v0; v <= v1; ++v)
    for (int32_t u = u0; u <= u1; ++u) {
      const int64_t line = u * u_step + v * v_step;
      const int32_t n = counts[line];
      const int32_t state =
          n > 0 ? line_span(work_cell_positions(positions, counts, line, capacity), n, a, b) : SPAN_FREE;
      if (state != SPAN_HELD) flags &= ~1;
      if (state != SPAN_FREE) flags &= ~2;
      if (flags == 0) return 0;
    }
  return flags;
}

// Per family of lines, how many of the lines (u', v') with u' < u and v' < v hold their whole axis
// in their first segment (lines (u, v) at index u + v * u_count): such a line holds any span of
// the grid, so a box whose lines all do is answered without reading them.
struct WholeLineCounts {
  int32_t u_count = 0, v_count = 0;
  std::vector<int64_t> sums;  // (u_count + 1) * (v_count + 1); empty: not counted
  void build(const int32_t* counts, const double* positions, int32_t capacity, int32_t us, int32_t vs, double first,
             double last)
  {
    u_count = us;
    v_count = vs;
    const size_t row = static_cast<size_t>(us) + 1;
    sums.assign(row * (static_cast<size_t>(vs) + 1), 0);
    for (int32_t v = 0; v < vs; ++v) {
      int64_t in_row = 0;
      for (int32_t u = 0; u < us; ++u) {
        const int64_t line = u + static_cast<int64_t>(v) * us;
        const int32_t n = counts[line];
        if (n >= 2) {
          const double* p = work_cell_positions(positions, counts, line, capacity);
          in_row += p[0] <= first && p[1] >= last;
        }
        sums[(v + 1) * row + u + 1] = sums[v * row + u + 1] + in_row;
      }
    }
  }
  // Whether every line of u in [u0, u1], v in [v0, v1] holds its whole axis.
  bool all_whole(int32_t u0, int32_t u1, int32_t v0, int32_t v1) const
  {
    if (sums.empty()) return false;
    const size_t row = static_cast<size_t>(u_count) + 1;
    const int64_t n = sums[(v1 + 1) * row + u1 + 1] - sums[v0 * row + u1 + 1] - sums[(v1 + 1) * row + u0] +
                      sums[v0 * row + u0];
    return n == static_cast<int64_t>(u1 - u0 + 1) * (v1 - v0 + 1);
  }
};

// The counts of the X, Y and Z lines (indices 0, 1, 2).
struct WholeLines {
  WholeLineCounts family[3];
};

// Whether every node of the box [ci0, ci1] x [cj0, cj1] x [ck0, ck1] (indices from -1 to n, the
// ones outside the grid empty) is in the same state, judged from the lines through the box alone:
// all solid when every line holds its whole span inside the grid, all empty when a whole family
// of lines holds none of it. A box that mixes the two in another way is not called uniform.
bool box_is_uniform(const WorkModel& w, const WholeLines& whole, int32_t ci0, int32_t ci1, int32_t cj0, int32_t cj1,
                    int32_t ck0, int32_t ck1)
{
  const int32_t ia = ci0 < 0 ? 0 : ci0, ib = ci1 > w.nx - 1 ? w.nx - 1 : ci1;
  const int32_t ja = cj0 < 0 ? 0 : cj0, jb = cj1 > w.ny - 1 ? w.ny - 1 : cj1;
  const int32_t ka = ck0 < 0 ? 0 : ck0, kb = ck1 > w.nz - 1 ? w.nz - 1 : ck1;
  const bool outside = ia != ci0 || ib != ci1 || ja != cj0 || jb != cj1 || ka != ck0 || kb != ck1;
  const int64_t nx = w.nx, ny = w.ny, nz = w.nz;
  // A family whose lines all hold their whole axis holds the span throughout (flags 1).
  const int32_t z = whole.family[2].all_whole(ia, ib, ja, jb)
                        ? 1
                        : family_span(w.z_counts, w.z_positions, w.capacity_z, ia, ib, 1, ja, jb, nx,
                                      w.coords_z[ka], w.coords_z[kb]);
  if (z & 2) return true;
  const int32_t x = whole.family[0].all_whole(ja, jb, ka, kb)
                        ? 1
                        : family_span(w.x_counts, w.x_positions, w.capacity_x, ja, jb, 1, ka, kb, ny,
                                      w.coords_x[ia], w.coords_x[ib]);
  if (x & 2) return true;
  const int32_t y = whole.family[1].all_whole(ka, kb, ia, ib)
                        ? 1
                        : family_span(w.y_counts, w.y_positions, w.capacity_y, ka, kb, 1, ia, ib, nz,
                                      w.coords_y[ja], w.coords_y[jb]);
  if (y & 2) return true;
  return !outside && (z & 1) && (x & 1) && (y & 1);
}

// The work of one run of the pass. A task contours one band of block rows of one slab (one block
// high) into one output per cell layer; a wave is a few whole slabs, every band of each. While a
// wave is contoured, one task hands the outputs of the wave before it over, slab by slab, layer by
// layer, band by band: the order of a pass over every cell.
struct PassJob {
  const WorkModel* work;
  const ExportPlacement* placement;
  bool placed;
  ClosedSurfacePass pass;
  int32_t slab_layers;  // cell layers of a slab: the block edge, at most the work's
  int32_t bands;        // bands of a slab
  int32_t band_blocks;  // block rows of a band
  uint8_t* const* layers;  // lower and upper node layers, one nx * ny stretch per participant
  int32_t first_slab;
  BandOutput* out;          // the wave's outputs: [slab of the wave][band]
  BandOutput* handing;      // the outputs of the wave before, or null
  int32_t handing_slabs;
  ExportTriangulation* export_state;
  WholeLines whole;
  std::atomic<int32_t> failed{0};
};

// Hands the outputs of `slabs` slabs to the sink, slab by slab, cell layer by cell layer, band by
// band, and empties them.
void hand_over(BandOutput* outputs, int32_t slabs, int32_t layers, int32_t bands, ExportTriangulation& export_state)
{
  const ExportFacetSink& sink = *export_state.sink;
  const bool formatted = sink.format != nullptr && sink.write != nullptr;
  auto piece = [&](const unsigned char* bytes, size_t size) {
    if (export_state.error != 0) return;
    if (formatted) {
      const int32_t r = sink.write(sink.context, bytes, size);
      if (r < 0) export_state.error = r;
      return;
    }
    for (size_t m = 0; m + TRIANGLE_BYTES <= size && export_state.error == 0; m += TRIANGLE_BYTES) {
      double v[9];
      std::memcpy(v, bytes + m, sizeof v);
      const int32_t r = sink.triangle(sink.context, *export_state.facet_count, &v[0], &v[3], &v[6]);
      if (r < 0) export_state.error = r;
    }
  };
  for (int32_t slab = 0; slab < slabs; ++slab) {
    BandOutput* band_outputs = outputs + static_cast<size_t>(slab) * bands;
    for (int32_t layer = 0; layer < layers; ++layer)
      for (int32_t band = 0; band < bands; ++band) band_outputs[band].layer_pieces(static_cast<size_t>(layer), piece);
    for (int32_t band = 0; band < bands; ++band) {
      if (formatted && export_state.error == 0) *export_state.facet_count += band_outputs[band].facets;
      band_outputs[band].clear();
    }
  }
}

void run_band(PassJob& job, int32_t task, int32_t participant)
{
  const WorkModel& w = *job.work;
  const int32_t edge = job.pass.block_edge;
  const size_t layer_cells = static_cast<size_t>(w.nx) * static_cast<size_t>(w.ny);
  uint8_t* lower = job.layers[0] + layer_cells * static_cast<size_t>(participant);
  uint8_t* upper = job.layers[1] + layer_cells * static_cast<size_t>(participant);
  const int32_t slab_in_wave = task / job.bands, band = task % job.bands;
  const int32_t slab = job.first_slab + slab_in_wave;
  // Cells of index c (from -1) form blocks of `edge` from c = -1 on.
  const int32_t k0 = slab * edge - 1;
  const int32_t k1 = k0 + edge < w.nz ? k0 + edge : w.nz;
  const int32_t blocks_x = (w.nx + edge) / edge, blocks_y = (w.ny + edge) / edge;
  const int32_t by0 = band * job.band_blocks;
  const int32_t by1 = std::min(by0 + job.band_blocks, blocks_y);
  if (by0 >= by1) return;
  auto first_cell = [&](int32_t b) { return b * edge - 1; };
  auto end_cell = [&](int32_t b, int32_t n) { return b * edge - 1 + edge < n ? b * edge - 1 + edge : n; };
  BandOutput* output = job.out + task;
  try {
    const StlExportState* format = job.export_state->sink->write != nullptr ? job.export_state->sink->format : nullptr;
    Surface s{&w, job.placement, job.placed, format,
              format != nullptr ? stl_facet_room(*format) : TRIANGLE_BYTES, output};
    std::vector<uint8_t> active(static_cast<size_t>(blocks_x) * static_cast<size_t>(by1 - by0), 1);
    bool any = false;
    for (int32_t by = by0; by < by1; ++by)
      for (int32_t bx = 0; bx < blocks_x; ++bx) {
        uint8_t& a = active[bx + static_cast<size_t>(by - by0) * blocks_x];
        if (job.pass.skip_uniform)
          a = !box_is_uniform(w, job.whole, first_cell(bx), end_cell(bx, w.nx), first_cell(by), end_cell(by, w.ny), k0, k1);
        any = any || a != 0;
      }
    if (!any) return;
    auto fill = [&](int32_t k, uint8_t* layer) {
      for (int32_t by = by0; by < by1; ++by)
        for (int32_t bx = 0; bx < blocks_x; ++bx) {
          if (!active[bx + static_cast<size_t>(by - by0) * blocks_x]) continue;
          const int32_t ia = std::max(first_cell(bx), 0), ib = std::min(end_cell(bx, w.nx), w.nx - 1);
          const int32_t ja = std::max(first_cell(by), 0), jb = std::min(end_cell(by, w.ny), w.ny - 1);
          fill_rect(w, k, ia, ib, ja, jb, layer);
        }
    };
    if (k0 >= 0) fill(k0, lower);
    const int32_t j0 = first_cell(by0), j1 = end_cell(by1 - 1, w.ny);
    for (int32_t k = k0; k < k1; ++k) {
      if (k + 1 < w.nz) fill(k + 1, upper);
      const uint8_t* below = k >= 0 ? lower : nullptr;
      const uint8_t* above = k + 1 < w.nz ? upper : nullptr;
      for (int32_t j = j0; j < j1; ++j) {
        const int32_t by = (j + 1) / edge;
        // The node rows j and j + 1 of the layers below and above (null outside the grid).
        const uint8_t* rows[4] = {below != nullptr && j >= 0 ? below + static_cast<int64_t>(j) * w.nx : nullptr,
                                  below != nullptr && j + 1 < w.ny ? below + static_cast<int64_t>(j + 1) * w.nx : nullptr,
                                  above != nullptr && j >= 0 ? above + static_cast<int64_t>(j) * w.nx : nullptr,
                                  above != nullptr && j + 1 < w.ny ? above + static_cast<int64_t>(j + 1) * w.nx : nullptr};
        // The four nodes of column x as bits 0-3, in the order of the rows.
        auto column = [&](int32_t x) -> uint32_t {
          if (x < 0 || x >= w.nx) return 0;
          uint32_t v = 0;
          for (int32_t r = 0; r < 4; ++r)
            if (rows[r] != nullptr && rows[r][x] != 0) v |= 1u << r;
          return v;
        };
        for (int32_t bx = 0; bx < blocks_x; ++bx) {
          if (!active[bx + static_cast<size_t>(by - by0) * blocks_x]) continue;
          const int32_t i1 = end_cell(bx, w.nx);
          uint32_t left = column(first_cell(bx));
          for (int32_t i = first_cell(bx); i < i1; ++i) {
            const uint32_t right = column(i + 1);
            if (left != right || (left != 0 && left != 15))
              contour_cell(s, i, j, k, CORNERS_OF_COLUMN[left] | CORNERS_OF_COLUMN[right] << 1);
            left = right;
          }
        }
      }
      output->end_layer();
      std::swap(lower, upper);
    }
  } catch (const std::bad_alloc&) {
    job.failed.store(1, std::memory_order_relaxed);
  }
}

// Task 0 hands the wave before over when there is one; the others contour the bands.
void run_task(void* context, int32_t task, int32_t participant)
{
  PassJob& job = *static_cast<PassJob*>(context);
  if (job.handing != nullptr) {
    if (task == 0) {
      hand_over(job.handing, job.handing_slabs, job.slab_layers, job.bands, *job.export_state);
      return;
    }
    --task;
  }
  run_band(job, task, participant);
}

}  // namespace

ClosedSurfacePass closed_surface_pass;

void view_export_closed_surface(const WorkModel& work, uint8_t* const layers[2], ExportTriangulation& export_state)
{
  PassJob job;
  job.work = &work;
  job.placement = &export_state.placement;
  job.placed = export_state.placement.rotated != 0 || export_state.placement.translated != 0;
  job.pass = closed_surface_pass;
  if (job.pass.block_edge < 1) job.pass.block_edge = 1;
  const int32_t edge = job.pass.block_edge;
  job.slab_layers = std::min(edge, work.nz + 1);
  const int32_t blocks_y = (work.ny + edge) / edge;
  const int32_t bands = std::clamp(job.pass.bands, 1, blocks_y);
  job.band_blocks = (blocks_y + bands - 1) / bands;
  job.bands = (blocks_y + job.band_blocks - 1) / job.band_blocks;
  job.layers = layers;
  job.export_state = &export_state;
  const bool side_by_side = job.pass.side_by_side != 0;
  std::optional<WorkCutThreadsScope> helpers;  // the cut's helper threads, started unless a run holds them
  if (side_by_side) helpers.emplace();
  const int32_t slabs = (work.nz + edge) / edge;
  const int32_t wave = side_by_side ? std::max(job.pass.wave_slabs, 1) : 1;
  const size_t wave_outputs = static_cast<size_t>(wave) * job.bands;
  if (job.pass.skip_uniform) {
    // One family a task; a family without its counts (no memory) is read line by line.
    work_cut_run_context_tasks(
        [](void* context, int32_t family, int32_t) {
          PassJob& j = *static_cast<PassJob*>(context);
          const WorkModel& w = *j.work;
          WholeLineCounts& c = j.whole.family[family];
          try {
            if (family == 0)
              c.build(w.x_counts, w.x_positions, w.capacity_x, w.ny, w.nz, w.coords_x[0], w.coords_x[w.nx - 1]);
            else if (family == 1)
              c.build(w.y_counts, w.y_positions, w.capacity_y, w.nz, w.nx, w.coords_y[0], w.coords_y[w.ny - 1]);
            else
              c.build(w.z_counts, w.z_positions, w.capacity_z, w.nx, w.ny, w.coords_z[0], w.coords_z[w.nz - 1]);
          } catch (const std::bad_alloc&) {
            c = WholeLineCounts{};
          }
        },
        &job, 3, side_by_side);
  }
  ChunkPool pool;  // outlives the outputs, which may still hold chunks when a run stops early
  std::vector<BandOutput> outputs[2];
  try {
    for (std::vector<BandOutput>& o : outputs) {
      o = std::vector<BandOutput>(wave_outputs);
      for (BandOutput& c : o) c.pool = &pool;
    }
  } catch (const std::bad_alloc&) {
    export_state.error = STL_EXPORT_NO_MEMORY;
    return;
  }
  int32_t current = 0, previous_slabs = 0;
  for (int32_t first = 0; first < slabs && export_state.error == 0; first += wave) {
    const int32_t count = std::min(wave, slabs - first);
    job.first_slab = first;
    job.out = outputs[current].data();
    job.handing = previous_slabs > 0 ? outputs[1 - current].data() : nullptr;
    job.handing_slabs = previous_slabs;
    work_cut_run_context_tasks(run_task, &job, count * job.bands + (previous_slabs > 0 ? 1 : 0), side_by_side);
    if (job.failed.load(std::memory_order_relaxed) != 0) {
      export_state.error = STL_EXPORT_NO_MEMORY;
      return;
    }
    previous_slabs = count;
    current = 1 - current;
  }
  if (export_state.error == 0 && previous_slabs > 0)
    hand_over(outputs[1 - current].data(), previous_slabs, job.slab_layers, job.bands, export_state);
}
