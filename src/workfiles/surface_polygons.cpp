// Polygon assembly of one cell (its face segments joined into closed polygons) and the boundary
// rectangles that cover the outer planes of the grid box with as few rectangles as a greedy merge
// finds, marking the squares they cover.
// Any thread, on a work nobody changes meanwhile; allocates nothing (fixed per-cell buffers; the
// coverage arrays belong to the caller).
#include <cstring>

#include "workfiles/surface_extract.h"
#include "workmodel/work_model.h"

namespace {

// Links a cell's directed segments into closed loops by following end points that are exactly
// equal, first within each face, then with directions reversed through the cell. Both phases use
// build_chain; enabled flags mark the segments still free, and one Polygon buffer is overwritten
// by each chain, so the sink has to use the points during its call. Separately, view_boundary_side
// describes an outer plane as a two-axis node grid, and view_boundary_rectangles scans its
// squares, keeping progress in the caller's coverage bytes. Only squares marked COVERAGE_UNTESTED
// can start a rectangle.
inline bool same_point(const double a[3], const double b[3])
{
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Segments taking part in one phase of the assembly.
struct ChainList {
  FaceSegment seg[CELL_SEGMENT_MAX];
  bool enabled[CELL_SEGMENT_MAX];
  int32_t count;
};

// Point k has position v[k] and attribute a[k]. The closing segment adds no point, so in a closed
// chain used_count equals n.
struct Polygon {
  double v[CELL_SEGMENT_MAX + 1][3];
  uint8_t a[CELL_SEGMENT_MAX + 1];
  int32_t n;
  int32_t used[CELL_SEGMENT_MAX];
  int32_t used_count;
};

enum ChainResult { CHAIN_NONE, CHAIN_CLOSED, CHAIN_OPEN };

// Builds one chain from the first enabled segment at or after `from` that `accept` admits. On
// CHAIN_OPEN the chain's segments are enabled again. first_out: the chain's first segment.
template <typename Accept>
ChainResult build_chain(ChainList& l, int32_t from, Accept accept, Polygon& poly, int32_t& first_out)
{
  int32_t first = -1;
  for (int32_t m = from; m < l.count; ++m)
    if (l.enabled[m] && accept(m)) {
      first = m;
      break;
    }
  if (first < 0) return CHAIN_NONE;
  first_out = first;
  l.enabled[first] = false;
  poly.used_count = 0;
  poly.used[poly.used_count++] = first;
  std::memcpy(poly.v[0], l.seg[first].start, sizeof poly.v[0]);
  std::memcpy(poly.v[1], l.seg[first].end, sizeof poly.v[1]);
  poly.a[0] = l.seg[first].start_attribute;
  poly.a[1] = l.seg[first].end_attribute;
  poly.n = 2;
  for (;;) {
    const double* last = poly.v[poly.n - 1];
    const double* before = poly.v[poly.n - 2];
    int32_t found = -1;
    // Starting after first misses nothing: callers resume at first + 1 after a closed chain, so
    // admitted segments before it are already used or disabled.
    for (int32_t m = first + 1; m < l.count; ++m) {
      if (!l.enabled[m] || !accept(m)) continue;
      const FaceSegment& s = l.seg[m];
      // The second test refuses to run straight back: after A-B, a segment B-A is passed over. A
      // closed chain therefore has at least three points.
      if (same_point(s.start, last) && !same_point(s.end, before)) {
        found = m;
        break;
      }
    }
    // The length test keeps v[poly.n] below within its CELL_SEGMENT_MAX + 1 entries.
    if (found < 0 || poly.n > CELL_SEGMENT_MAX) {
      for (int32_t u = 0; u < poly.used_count; ++u) l.enabled[poly.used[u]] = true;
      return CHAIN_OPEN;
    }
    l.enabled[found] = false;
    poly.used[poly.used_count++] = found;
    const FaceSegment& s = l.seg[found];
    // Only a return to the first point closes the chain; meeting a middle point does not. A-B,
    // B-C, C-A stores A, B, C and closes with n = 3, and A keeps the start attribute of the first
    // segment.
    if (same_point(s.end, poly.v[0])) return CHAIN_CLOSED;
    std::memcpy(poly.v[poly.n], s.end, sizeof poly.v[0]);
    poly.a[poly.n] = s.end_attribute;
    ++poly.n;
  }
}

// The tag stays, so the reversed segment is still sorted by its face. r must not be s, whose start
// would be overwritten before it is read.
void reverse_into(const FaceSegment& s, FaceSegment& r)
{
  std::memcpy(r.start, s.end, sizeof r.start);
  std::memcpy(r.end, s.start, sizeof r.end);
  r.start_attribute = s.end_attribute;
  r.end_attribute = s.start_attribute;
  r.tag = s.tag;
}

}  // namespace

void view_assemble_cell_polygons(const FaceSegment* segments, int32_t count, const CellSideFlags& flags,
                                 int32_t export_form, SurfacePolygonSink sink, void* context)
{
  if (count > CELL_SEGMENT_MAX) count = CELL_SEGMENT_MAX;
  ChainList l;
  // Remembers which segments have length, apart from enabled, which phase 1 changes; phase 2
  // restores segments from it.
  bool counted[CELL_SEGMENT_MAX];
  l.count = count;
  for (int32_t m = 0; m < count; ++m) {
    l.seg[m] = segments[m];
    counted[m] = !same_point(segments[m].start, segments[m].end);
    l.enabled[m] = counted[m];
    const int32_t tag = segments[m].tag;
    // Nothing enables tags 0 to 5 again after this, so a segment dropped here for a flagged side
    // stays out of both phases.
    if (export_form && l.enabled[m] && tag >= 0 && tag < 6 && flags.side[tag] != 0) l.enabled[m] = false;
  }
  int32_t per_face[6] = {0, 0, 0, 0, 0, 0};
  for (int32_t m = 0; m < count; ++m) {
    const int32_t tag = l.seg[m].tag;
    if (tag >= 10 && tag < 16)
      ++per_face[tag - 10];
    else if (tag >= 0 && tag < 6 && l.enabled[m])
      ++per_face[tag];
  }

  Polygon poly;
  // Phase 1: polygons lying in one cell face.
  for (int32_t face = 0; face < 6; ++face) {
    if (per_face[face] <= 2) continue;
    // Tags 3 and 13 both belong to face 3.
    auto of_face = [&](int32_t m) { return l.seg[m].tag == face || l.seg[m].tag == face + 10; };
    int32_t from = 0;
    for (;;) {
      int32_t first = 0;
      const ChainResult r = build_chain(l, from, of_face, poly, first);
      if (r != CHAIN_CLOSED) break;  // none left, or an open chain gives the face up
      if (poly.n >= 3) sink(context, poly.v, poly.a, poly.n);
      from = first + 1;
    }
  }

  // Phase 2: polygons through the cell, from every segment reversed.
  for (int32_t m = 0; m < count; ++m)
    if (l.seg[m].tag >= 10 && counted[m]) l.enabled[m] = true;
  // Segments with tag 10 or more take part again even when a face polygon used them, now in the
  // opposite direction. Lower tags come in only if phase 1 left them enabled.
  ChainList p;
  p.count = 0;
  // These go in first because build_chain starts at the lowest free index, so chains begin with
  // them while any are left.
  for (int32_t m = 0; m < count; ++m)
    if (l.seg[m].tag >= 10 && l.enabled[m]) reverse_into(l.seg[m], p.seg[p.count++]);
  for (int32_t m = 0; m < count; ++m)
    if (l.seg[m].tag < 10 && l.enabled[m]) reverse_into(l.seg[m], p.seg[p.count++]);
  if (p.count <= 2) return;
  for (int32_t m = 0; m < p.count; ++m) p.enabled[m] = true;
  // Two segments with tag 10 or more that run A-B and B-A cancel each other, and neither enters a
  // polygon.
  for (int32_t m = 0; m < p.count; ++m) {
    if (p.seg[m].tag < 10) continue;
    for (int32_t q = m + 1; q < p.count; ++q) {
      if (p.seg[q].tag < 10) continue;
      if (same_point(p.seg[m].start, p.seg[q].end) && same_point(p.seg[m].end, p.seg[q].start)) {
        p.enabled[m] = false;
        p.enabled[q] = false;
      }
    }
  }
  auto any_segment = [&](int32_t m) { return !same_point(p.seg[m].start, p.seg[m].end); };
  int32_t from = 0;
  for (;;) {
    int32_t first = 0;
    const ChainResult r = build_chain(p, from, any_segment, poly, first);
    // An open chain ends the cell here; polygons already sent to the sink stand.
    if (r != CHAIN_CLOSED) return;
    if (poly.n >= 3) sink(context, poly.v, poly.a, poly.n);
    from = first + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// Boundary rectangles
// ---------------------------------------------------------------------------------------------

BoundarySide view_boundary_side(const WorkModel& work, int32_t side, const OuterEndTables& tables, uint8_t* coverage)
{
  BoundarySide s;
  s.side = side;
  // Sides pair up by axis, the odd one being the upper: side 3 is the upper Y plane (3 >> 1 = 1).
  const bool upper = (side & 1) != 0;
  s.outer_positions = upper ? tables.last_position : tables.first_position;
  s.outer_attributes = upper ? tables.last_attribute : tables.first_attribute;
  s.coverage = coverage;
  switch (side >> 1) {
    case 0:  // X planes: first axis Y, second Z
      s.n_first = work.ny, s.n_second = work.nz, s.first_coords = work.coords_y, s.second_coords = work.coords_z;
      s.plane = upper ? work.coords_x[work.nx - 1] : work.coords_x[0];
      break;
    case 1:  // Y planes: first axis Z, second X
      s.n_first = work.nz, s.n_second = work.nx, s.first_coords = work.coords_z, s.second_coords = work.coords_x;
      s.plane = upper ? work.coords_y[work.ny - 1] : work.coords_y[0];
      break;
    default:  // Z planes: first axis X, second Y
      s.n_first = work.nx, s.n_second = work.ny, s.first_coords = work.coords_x, s.second_coords = work.coords_y;
      s.plane = upper ? work.coords_z[work.nz - 1] : work.coords_z[0];
      break;
  }
  return s;
}

int64_t view_boundary_rectangles(const BoundarySide& side, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                                 int32_t same_attribute, SurfaceRectangleSink sink, void* context)
{
  static const double NORMALS[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  // Work axes of the first, second and plane coordinates of each side pair.
  static const int32_t AXES[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
  const int32_t nf = side.n_first;
  if (a0 < 0) a0 = 0;
  if (b0 < 0) b0 = 0;
  // a1 and b1 are node indexes, and n nodes bound n - 1 squares.
  if (a1 > nf - 1) a1 = nf - 1;
  if (b1 > side.n_second - 1) b1 = side.n_second - 1;
  const double* pos = side.outer_positions;
  const uint8_t* attr = side.outer_attributes;
  uint8_t* cov = side.coverage;
  const double plane = side.plane;
  const int32_t* axes = AXES[side.side >> 1];
  int64_t taken = 0;

  for (int32_t b = b0; b < b1; ++b) {
    for (int32_t a = a0; a < a1; ++a) {
      // A square has the index of its lower left node, so coverage and the node tables share one
      // numbering.
      const int64_t sq = a + static_cast<int64_t>(b) * nf;
      if (cov[sq] != COVERAGE_UNTESTED) continue;
      const int64_t up = sq + nf;
      const uint8_t at = attr[sq];
      auto on_plane = [&](int64_t node) { return pos[node] == plane && (!same_attribute || attr[node] == at); };
      if (!(on_plane(sq) && on_plane(sq + 1) && on_plane(up) && on_plane(up + 1))) {
        cov[sq] = COVERAGE_REJECTED;
        continue;
      }
      // Grow to the right, then upward.
      int32_t right = a + 1;  // node index of the right edge
      // The left nodes of the next square are already known to fit, so only its two right nodes
      // are tested.
      while (right < a1 && cov[right + static_cast<int64_t>(b) * nf] == COVERAGE_UNTESTED &&
             on_plane(right + 1 + static_cast<int64_t>(b) * nf) &&
             on_plane(right + 1 + static_cast<int64_t>(b + 1) * nf))
        ++right;
      int32_t top = b + 1;  // node index of the top edge
      while (top < b1) {
        const int64_t row = static_cast<int64_t>(top + 1) * nf;
        bool all = true;
        // Tests the nodes of one more row, right included. Coverage need not be read for this
        // call's own marks: rows above b are not scanned yet, and an earlier rectangle above these
        // squares would have covered them in row b too.
        for (int32_t n = a; n <= right && all; ++n) all = on_plane(row + n);
        if (!all) break;
        ++top;
      }
      const double left_c = side.first_coords[a], right_c = side.first_coords[right];
      const double bottom_c = side.second_coords[b], top_c = side.second_coords[top];
      double fs[4][2];
      // The axis pairs are cyclic (Y-Z, Z-X, X-Y), so with rising coordinates counter-clockwise
      // corners face the positive plane axis. Lower sides list them clockwise, which makes the
      // winding agree with the outward normal.
      if ((side.side & 1) == 0) {
        fs[0][0] = right_c, fs[0][1] = top_c;
        fs[1][0] = right_c, fs[1][1] = bottom_c;
        fs[2][0] = left_c, fs[2][1] = bottom_c;
        fs[3][0] = left_c, fs[3][1] = top_c;
      } else {
        fs[0][0] = left_c, fs[0][1] = bottom_c;
        fs[1][0] = right_c, fs[1][1] = bottom_c;
        fs[2][0] = right_c, fs[2][1] = top_c;
        fs[3][0] = left_c, fs[3][1] = top_c;
      }
      double corners[4][3];
      for (int32_t c = 0; c < 4; ++c) {
        corners[c][axes[0]] = fs[c][0];
        corners[c][axes[1]] = fs[c][1];
        corners[c][axes[2]] = plane;
      }
      // A refused rectangle leaves its squares untested, so the scan tries again from the next
      // square to the right.
      if (sink(context, side.side, corners, at, NORMALS[side.side]) == 0) continue;
      // With a = 2, right = 5, b = 1 and top = 3 this marks three squares in each of rows 1 and 2.
      for (int32_t bb = b; bb < top; ++bb)
        std::memset(cov + a + static_cast<int64_t>(bb) * nf, COVERAGE_COVERED, static_cast<size_t>(right - a));
      ++taken;
    }
  }
  return taken;
}
