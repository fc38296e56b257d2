// The cell pass of the surface extraction: every cell edge classified against the dexel along it,
// the codes corrected at the cell's vertices, and per cell face the face segments that polygon
// assembly (surface_polygons.cpp) joins into polygons. Also the side flags of a cell and the
// outer-end tables of a grid.
// Any thread, on a work nobody changes meanwhile; fixed per-cell buffers, and per run of the cell
// pass one byte per box of cells (surface_extract.h).
#include "workfiles/surface_extract.h"
#include "workfiles/work_offset_internal.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

// Nonzero lets the cell pass visit only cells marked from dexel ends; 0 makes it visit every cell
// of the range. The cells handed over and their order are the same, the marks only save work.
int32_t cell_pass_skip_cells = 1;
// Upper limit of cells in one recorded stretch, which bounds what a task buffers before the caller
// passes it on. A single layer larger than this is still taken whole.
int64_t cell_pass_stretch_cells = int64_t{1} << 20;


namespace {

// Codes serve as bit numbers, so a set of codes is one 32-bit mask. The literal numbers in the
// sets below have to match the values of the EDGE_ constants.
inline bool in_set(int32_t code, uint32_t mask) { return ((mask >> code) & 1u) != 0; }
constexpr uint32_t bits(std::initializer_list<int> codes)
{
  uint32_t m = 0;
  for (int c : codes) m |= 1u << c;
  return m;
}

// The dexel ends exactly at hi with its solid lying on the edge. A mere touch from beyond hi (11)
// is left out, just as STARTS_AT_LO leaves out the touch at lo (10).
constexpr uint32_t ENDS_AT_HI = bits({3, 4, 6});
constexpr uint32_t STARTS_AT_LO = bits({2, 4, 8});
// A dexel start anywhere on the edge, lo included but not hi, which would be a touch. END_IN is
// the mirror image, with hi included.
constexpr uint32_t START_IN = bits({2, 4, 5, 6, 8, 9});
constexpr uint32_t END_IN = bits({3, 4, 6, 7, 8, 9});
// Material meeting the lower or upper end, counting a touch from beyond it (10, 11). SOLID_AT_LO
// and SOLID_AT_HI are the same sets without the touches.
constexpr uint32_t MAT_LO = bits({1, 2, 3, 4, 7, 8, 10});
constexpr uint32_t MAT_HI = bits({1, 2, 3, 4, 5, 6, 11});
constexpr uint32_t SOLID_AT_HI = bits({1, 2, 3, 4, 5, 6});
constexpr uint32_t SOLID_AT_LO = bits({1, 2, 3, 4, 7, 8});
// A dexel end strictly between lo and hi that leaves the named end of the edge open.
constexpr uint32_t CROSS_INSIDE_OPEN_HI = bits({7, 8, 9});
constexpr uint32_t CROSS_INSIDE_OPEN_LO = bits({5, 6, 9});
constexpr uint32_t EXIT_INSIDE_FORWARD = bits({7, 8, 9});
constexpr uint32_t EXIT_INSIDE_BACKWARD = bits({5, 6, 9});
// Touches are included here, since a touch also carries the attribute of a dexel end lying on the
// vertex.
constexpr uint32_t END_AT_LOWER_VERTEX = bits({2, 4, 8, 10});
constexpr uint32_t END_AT_UPPER_VERTEX = bits({3, 4, 6, 11});

// Indexed by code. EDGE_FULL counts none although it is solid, and codes 4, 6, 8 and 9 store two.
constexpr int32_t CROSSING_COUNT[12] = {0, 0, 1, 1, 2, 1, 2, 1, 2, 2, 1, 1};

inline void set_code(EdgeCrossings& r, int32_t code)
{
  // Code and count must change together, because exit_index, entry_index and end_attribute_at find
  // their crossing through the count.
  r.code = code;
  r.count = CROSSING_COUNT[code];
}

// ---------------------------------------------------------------------------------------------
// Vertex rule
// ---------------------------------------------------------------------------------------------

// Whether neighbour n, meeting the vertex at its upper (1) or lower (0) end, ...
inline bool touches_from_outside(const EdgeCrossings& n, int32_t upper)
{
  // The neighbour's solid lies beyond the vertex and only reaches it, so there is none along this
  // cell's edge.
  return n.code == (upper ? EDGE_TOUCH_HI : EDGE_TOUCH_LO);
}
inline bool ends_at_vertex(const EdgeCrossings& n, int32_t upper)
{
  return in_set(n.code, upper ? ENDS_AT_HI : STARTS_AT_LO);
}
inline bool bare_at_vertex(const EdgeCrossings& n, int32_t upper)
{
  // A neighbour touched only at its other end has no solid at this vertex either.
  return n.code == EDGE_EMPTY || n.code == (upper ? EDGE_TOUCH_LO : EDGE_TOUCH_HI);
}
inline bool vertex_is_cut(const EdgeCrossings& p, int32_t p_upper, const EdgeCrossings& q, int32_t q_upper)
{
  // A touch on either side cuts at once. Otherwise one neighbour has to end at the vertex while
  // the other is bare there; two that both end there, or one that ends beside one running through,
  // do not cut.
  if (touches_from_outside(p, p_upper) || touches_from_outside(q, q_upper)) return true;
  return (ends_at_vertex(p, p_upper) && bare_at_vertex(q, q_upper)) ||
         (ends_at_vertex(q, q_upper) && bare_at_vertex(p, p_upper));
}
// The attribute of neighbour n's dexel end at the vertex; false when it has none there.
inline bool end_attribute_at(const EdgeCrossings& n, int32_t upper, uint8_t& out)
{
  if (upper) {
    if (!in_set(n.code, END_AT_UPPER_VERTEX)) return false;
    // With two crossings the upper end is the second, with one it is the first; count - 1 fits
    // both.
    out = n.attribute[n.count - 1];
  } else {
    if (!in_set(n.code, END_AT_LOWER_VERTEX)) return false;
    out = n.attribute[0];
  }
  return true;
}
inline uint8_t vertex_attribute(const EdgeCrossings& p, int32_t p_upper, const EdgeCrossings& q, int32_t q_upper)
{
  uint8_t a = 0;
  // p wins when both neighbours have an end at the vertex; with neither, the attribute is 0.
  if (end_attribute_at(p, p_upper, a)) return a;
  end_attribute_at(q, q_upper, a);
  return a;
}

// Order of the vertex rule: edge, A, B (lower vertex), C, D (upper vertex), and for A-D whether
// the vertex is that neighbour's upper end.
struct VertexRuleRow {
  int32_t edge, a, b, c, d;
  int32_t upper[4];
};
// In the first row X01 lies at low y and high z, so its lower vertex is the upper end of Z00 and
// the lower end of Y01, which gives the flags 1, 0. The X and Y edges at high z come first, then
// those at low z, then the Z edges.
constexpr VertexRuleRow VERTEX_RULE_ORDER[12] = {
    {EDGE_X01, EDGE_Z00, EDGE_Y01, EDGE_Z10, EDGE_Y11, {1, 0, 1, 0}},
    {EDGE_X11, EDGE_Z01, EDGE_Y01, EDGE_Z11, EDGE_Y11, {1, 1, 1, 1}},
    {EDGE_Y01, EDGE_Z00, EDGE_X01, EDGE_Z01, EDGE_X11, {1, 0, 1, 0}},
    {EDGE_Y11, EDGE_Z10, EDGE_X01, EDGE_Z11, EDGE_X11, {1, 1, 1, 1}},
    {EDGE_X00, EDGE_Z00, EDGE_Y00, EDGE_Z10, EDGE_Y10, {0, 0, 0, 0}},
    {EDGE_X10, EDGE_Z01, EDGE_Y00, EDGE_Z11, EDGE_Y10, {0, 1, 0, 1}},
    {EDGE_Y00, EDGE_Z00, EDGE_X00, EDGE_Z01, EDGE_X10, {0, 0, 0, 0}},
    {EDGE_Y10, EDGE_Z10, EDGE_X00, EDGE_Z11, EDGE_X10, {0, 1, 0, 1}},
    {EDGE_Z00, EDGE_X00, EDGE_Y00, EDGE_X01, EDGE_Y01, {0, 0, 0, 0}},
    {EDGE_Z10, EDGE_X00, EDGE_Y10, EDGE_X01, EDGE_Y11, {1, 0, 1, 0}},
    {EDGE_Z01, EDGE_X10, EDGE_Y00, EDGE_X11, EDGE_Y01, {0, 1, 0, 1}},
    {EDGE_Z11, EDGE_X10, EDGE_Y10, EDGE_X11, EDGE_Y11, {1, 1, 1, 1}},
};

// ---------------------------------------------------------------------------------------------
// Face frames
// ---------------------------------------------------------------------------------------------

// Per face: its four edges walked counter-clockwise in (u, v) (E1, E2 forward, E3, E4 backward)
// and the adjacent face of each.
struct FaceFrame {
  int32_t edge[4];
  int32_t adjacent[4];
};
// Faces come in pairs, low then high, for x, y and z, and both of a pair are walked alike. Face 0
// goes up Y00, up Z01, down Y01 and down Z00, which border faces 4 (low z), 3 (high y), 5 (high z)
// and 2 (low y).
constexpr FaceFrame FACE_FRAMES[6] = {
    {{EDGE_Y00, EDGE_Z01, EDGE_Y01, EDGE_Z00}, {4, 3, 5, 2}},
    {{EDGE_Y10, EDGE_Z11, EDGE_Y11, EDGE_Z10}, {4, 3, 5, 2}},
    {{EDGE_Z00, EDGE_X01, EDGE_Z10, EDGE_X00}, {0, 5, 1, 4}},
    {{EDGE_Z01, EDGE_X11, EDGE_Z11, EDGE_X10}, {0, 5, 1, 4}},
    {{EDGE_X00, EDGE_Y10, EDGE_X10, EDGE_Y00}, {2, 1, 3, 0}},
    {{EDGE_X01, EDGE_Y11, EDGE_X11, EDGE_Y01}, {2, 1, 3, 0}},
};

inline bool is_forward(int32_t k) { return k < 2; }

// The point at position t along cell edge e.
inline void edge_point(int32_t e, double t, const double low[3], const double high[3], double out[3])
{
  // An edge number holds the axis above its two lowest bits, which pick the fixed sides. Number 6
  // gives axis 1, d1 = 0 and d2 = 1: an edge along y at low x and high z.
  const int32_t axis = e >> 2;
  const int32_t d1 = e & 1, d2 = (e >> 1) & 1;
  const int32_t a1 = (axis == 0) ? 1 : 0;  // axis of the first digit
  const int32_t a2 = (axis == 2) ? 1 : 2;  // axis of the second digit
  out[axis] = t;
  out[a1] = d1 ? high[a1] : low[a1];
  out[a2] = d2 ? high[a2] : low[a2];
}

inline double edge_lo(int32_t e, const double low[3]) { return low[e >> 2]; }
inline double edge_hi(int32_t e, const double high[3]) { return high[e >> 2]; }

// The face being built: its edges in walking order.
struct FaceBuild {
  // e and id run in parallel, indexed by the walking position 0 to 3 and not by the edge number.
  // out points at the eight-segment buffer of view_build_face_segments.
  const EdgeCrossings* e[4];
  int32_t id[4];
  const double* low;
  const double* high;
  FaceSegment* out;
  int32_t count;
};

// start_edge and end_edge are walking indices, while start_t and end_t are coordinates along the
// axis of the respective edge.
void add_segment(FaceBuild& f, int32_t start_edge, double start_t, uint8_t start_attr, int32_t end_edge,
                 double end_t, uint8_t end_attr, int32_t tag)
{
  if (f.count >= 8) return;  // at most eight per face by construction
  FaceSegment& s = f.out[f.count++];
  edge_point(f.id[start_edge], start_t, f.low, f.high, s.start);
  edge_point(f.id[end_edge], end_t, f.low, f.high, s.end);
  s.start_attribute = start_attr;
  s.end_attribute = end_attr;
  s.tag = tag;
}

// Whether the edge at walking index n meets the corner it shares with its successor (next) or
// predecessor (!next) at its lower end.
inline bool corner_is_lower_end(int32_t n, bool next_corner)
{
  // A forward edge finishes at its upper end, a backward one at its lower. Walking edge 0
  // therefore meets both neighbours, 3 (backward) and 1 (forward), at their lower ends, and edge 2
  // meets both at their upper ends.
  return is_forward(n) ? !next_corner : next_corner;
}

// Neighbour m bounds the corner (its dexel end lies there with its solid along the face).
inline bool bounds_corner(const EdgeCrossings& m, bool lower_end)
{
  // Touches are not in these sets, so a neighbour that only meets the corner from outside does not
  // bound it.
  return in_set(m.code, lower_end ? STARTS_AT_LO : ENDS_AT_HI);
}
inline uint8_t corner_attribute(const EdgeCrossings& m, bool lower_end)
{
  uint8_t a = 0;
  end_attribute_at(m, lower_end ? 0 : 1, a);
  return a;
}

// Adds the segment that runs along edge k itself, at most one. Where the dexel goes on past a
// corner, the segment may stop there only if the neighbouring edge has a dexel end at that corner.
// edge_flag, set for a covered adjacent side, suppresses segments with the adjacent tag, and
// own_flag those with the face's own tag.
void edge_section(FaceBuild& f, int32_t k, int32_t face, int32_t adjacent_tag, bool edge_flag, bool own_flag)
{
  const EdgeCrossings& e = *f.e[k];
  const bool fwd = is_forward(k);
  const int32_t prev = (k + 3) & 3, next = (k + 1) & 3;
  const EdgeCrossings& pn = *f.e[prev];
  const EdgeCrossings& nn = *f.e[next];
  // The previous corner is the previous neighbour's next corner, and the other way round.
  const bool prev_lower = corner_is_lower_end(prev, true);
  const bool next_lower = corner_is_lower_end(next, false);
  const double lo = edge_lo(f.id[k], f.low), hi = edge_hi(f.id[k], f.high);
  // The ends of the edge in walking order: a backward edge runs from hi to lo.
  const double prev_t = fwd ? lo : hi, next_t = fwd ? hi : lo;

  if (e.code == EDGE_INSIDE) {
    bool others_empty = true;
    for (int32_t m = 0; m < 4; ++m)
      if (m != k && f.e[m]->code != EDGE_EMPTY) others_empty = false;
    // A dexel from 2 to 5 on a forward edge gives the segment 2 to 5 with the adjacent tag when
    // the other three edges are empty, but 5 to 2 with this face's tag as soon as one of them
    // holds anything. On a backward edge both directions are swapped.
    if (others_empty) {
      if (edge_flag) return;
      if (fwd)
        add_segment(f, k, e.position[0], e.attribute[0], k, e.position[1], e.attribute[1], adjacent_tag);
      else
        add_segment(f, k, e.position[1], e.attribute[1], k, e.position[0], e.attribute[0], adjacent_tag);
    } else if (!own_flag) {
      if (fwd)
        add_segment(f, k, e.position[1], e.attribute[1], k, e.position[0], e.attribute[0], face);
      else
        add_segment(f, k, e.position[0], e.attribute[0], k, e.position[1], e.attribute[1], face);
    }
    return;
  }
  // All segments below carry the adjacent tag, so a covered adjacent side leaves nothing to add.
  if (edge_flag) return;
  switch (e.code) {
    case EDGE_FULL:
      // A full edge has no crossing of its own. Both ends and their attributes come from the
      // neighbours, and the segment is dropped if either of them does not end at its corner.
      if (bounds_corner(pn, prev_lower) && bounds_corner(nn, next_lower))
        add_segment(f, k, prev_t, corner_attribute(pn, prev_lower), k, next_t, corner_attribute(nn, next_lower),
                    adjacent_tag);
      break;
    case EDGE_START_AT_LO:
    case EDGE_START_INSIDE:
      if (fwd) {
        // The dexel runs on beyond hi, which is the next corner when walking forward and the
        // previous one when walking backward, so that corner has to be bounded.
        if (bounds_corner(nn, next_lower))
          add_segment(f, k, e.position[0], e.attribute[0], k, next_t, corner_attribute(nn, next_lower),
                      adjacent_tag);
      } else if (bounds_corner(pn, prev_lower)) {
        add_segment(f, k, prev_t, corner_attribute(pn, prev_lower), k, e.position[0], e.attribute[0],
                    adjacent_tag);
      }
      break;
    case EDGE_END_AT_HI:
    case EDGE_END_INSIDE: {
      const int32_t last = e.count - 1;
      if (fwd) {
        // Mirror case: the dexel comes in from beyond lo, so walking forward it is the previous
        // corner that has to be bounded.
        if (bounds_corner(pn, prev_lower))
          add_segment(f, k, prev_t, corner_attribute(pn, prev_lower), k, e.position[last], e.attribute[last],
                      adjacent_tag);
      } else if (bounds_corner(nn, next_lower)) {
        add_segment(f, k, e.position[last], e.attribute[last], k, next_t, corner_attribute(nn, next_lower),
                    adjacent_tag);
      }
      break;
    }
    // Both dexel ends lie on this edge, so no corner has to be tested.
    case EDGE_EXACT:
    case EDGE_START_INSIDE_END_AT_HI:
    case EDGE_START_AT_LO_END_INSIDE:
      if (fwd)
        add_segment(f, k, e.position[0], e.attribute[0], k, e.position[1], e.attribute[1], adjacent_tag);
      else
        add_segment(f, k, e.position[1], e.attribute[1], k, e.position[0], e.attribute[0], adjacent_tag);
      break;
    default:
      break;
  }
}

// Readings of an edge's code in the walking sense.
inline bool reads_exit_inside(const EdgeCrossings& e, bool fwd)
{
  // Walking backward swaps the ends of a dexel: the walk leaves the solid at the dexel's start, so
  // codes 5, 6 and 9 read as an exit inside.
  return in_set(e.code, fwd ? EXIT_INSIDE_FORWARD : EXIT_INSIDE_BACKWARD);
}
inline bool reads_exit_at_next(const EdgeCrossings& e, bool fwd)
{
  return in_set(e.code, fwd ? ENDS_AT_HI : STARTS_AT_LO);
}
inline bool reads_touch_prev(const EdgeCrossings& e, bool fwd) { return e.code == (fwd ? EDGE_TOUCH_LO : EDGE_TOUCH_HI); }
// An entry exactly at the previous corner counts too, since START_IN holds the codes that start at
// lo and END_IN those that end at hi.
inline bool reads_entry_inside(const EdgeCrossings& e, bool fwd) { return in_set(e.code, fwd ? START_IN : END_IN); }
inline bool reads_touch_next(const EdgeCrossings& e, bool fwd) { return e.code == (fwd ? EDGE_TOUCH_HI : EDGE_TOUCH_LO); }
inline bool reads_material_prev(const EdgeCrossings& e, bool fwd) { return in_set(e.code, fwd ? MAT_LO : MAT_HI); }

// Index of the exit point (forward: last crossing, backward: first) and of the entry point.
inline int32_t exit_index(const EdgeCrossings& e, bool fwd) { return fwd ? e.count - 1 : 0; }
inline int32_t entry_index(const EdgeCrossings& e, bool fwd) { return fwd ? 0 : e.count - 1; }

// Joins the point where the walk leaves the solid on edge X to the point where it next enters it,
// giving the line in which the surface crosses the face. If edge 0 ends inside at 0.4, edge 3 ends
// inside at 0.3 and the others are empty, X = 0 finds its entry on edge 3 and adds a segment from
// 0.3 there to 0.4 on edge 0. X = 3 reads no exit, so the line appears once.
void cut_section(FaceBuild& f, int32_t x, int32_t face)
{
  const EdgeCrossings& ex = *f.e[x];
  const bool xf = is_forward(x);
  const int32_t n1 = (x + 1) & 3, n2 = (x + 2) & 3, n3 = (x + 3) & 3;
  int32_t entry = -1;

  // First kind of exit: the solid ends strictly inside X, or X is only touched at its previous
  // corner while N3 is solid there. In the second case the touch point is the exit.
  bool rule_a = reads_exit_inside(ex, xf);
  if (!rule_a && reads_touch_prev(ex, xf)) {
    // N3 meets X's previous corner at N3's next corner.
    const bool n3_lower = corner_is_lower_end(n3, true);
    rule_a = in_set(f.e[n3]->code, n3_lower ? SOLID_AT_LO : SOLID_AT_HI);
  }
  if (rule_a) {
    const int32_t order[3] = {n1, n2, n3};
    // The first entry in walking order wins. A neighbour touched only at its next corner counts
    // when the edge after it has material at that corner.
    for (int32_t m = 0; m < 3 && entry < 0; ++m) {
      const int32_t n = order[m];
      const bool nf = is_forward(n);
      const EdgeCrossings& en = *f.e[n];
      if (reads_entry_inside(en, nf)) {
        entry = n;
      } else if (reads_touch_next(en, nf)) {
        const int32_t after = (n + 1) & 3;
        if (reads_material_prev(*f.e[after], is_forward(after))) entry = n;
      }
    }
  } else if (reads_exit_at_next(ex, xf) && !reads_material_prev(*f.e[n1], is_forward(n1))) {
    // N1 is not empty yet bare at the shared corner, so it has a dexel end further along or a
    // touch at its far corner. Each code this leaves has a crossing that can serve as the entry.
    if (f.e[n1]->code != EDGE_EMPTY) {
      entry = n1;
    } else {
      const EdgeCrossings& e2 = *f.e[n2];
      const bool f2 = is_forward(n2);
      bool take = reads_entry_inside(e2, f2);
      if (!take && reads_touch_next(e2, f2)) {
        // N2's next corner is N3's previous corner.
        const bool n3_lower = corner_is_lower_end(n3, false);
        // If N3 has an end strictly inside and is open at this corner, the entry is left to N3
        // below; otherwise the touch point of N2 is used.
        take = !in_set(f.e[n3]->code, n3_lower ? CROSS_INSIDE_OPEN_LO : CROSS_INSIDE_OPEN_HI);
      }
      if (take)
        entry = n2;
      else if (reads_entry_inside(*f.e[n3], is_forward(n3)))
        entry = n3;
    }
  }
  if (entry < 0) return;
  const EdgeCrossings& en = *f.e[entry];
  const int32_t ei = entry_index(en, is_forward(entry));
  const int32_t xi = exit_index(ex, xf);
  // face + 10 sets the segments across a face apart from the plain face numbers that edge_section
  // uses as tags.
  add_segment(f, entry, en.position[ei], en.attribute[ei], x, ex.position[xi], ex.attribute[xi], face + 10);
}

// Lines of one grid as the cell pass reads them.
struct GridLines {
  int32_t capacity;
  const int32_t* counts;
  const double* positions;
  const uint8_t* attributes;
};

// Classifies one cell edge against its dexel line. Entries sit in the cell's inline slots while
// they fit the capacity and in heap arrays beyond it, and a line with a single dexel is settled
// early where the edge is clearly inside or outside it.
inline EdgeCrossings classify_line(const GridLines& g, int64_t cell, double lo, double hi)
{
  const int32_t n = g.counts[cell];
  if (n == 0) return EdgeCrossings{};
  const double* p;
  const uint8_t* a;
  if (n > g.capacity) {
    p = work_heap_positions(g.positions, cell, g.capacity);
    a = work_heap_attributes(p, n);
  } else {
    p = g.positions + cell * g.capacity;
    a = g.attributes + cell * g.capacity;
  }
  if (n == 2) {
    // The comparisons are strict because an edge that meets a dexel end exactly, such as lo ==
    // p[0], has to reach the full classification to get its start, end or touch code.
    if (lo > p[0] && hi < p[1]) {
      EdgeCrossings r;
      r.code = EDGE_FULL;
      return r;
    }
    if (hi < p[0] || lo > p[1]) return EdgeCrossings{};
  }
  return view_classify_edge_entries(n, p, a, lo, hi);
}

// Whether a line has solid on [a, b] (a segment meeting it, ends included).
inline bool line_meets(const GridLines& g, int64_t cell, double a, double b)
{
  const int32_t n = g.counts[cell];
  if (n < 2) return false;
  const double* p = n > g.capacity ? work_heap_positions(g.positions, cell, g.capacity) : g.positions + cell * g.capacity;
  // Closed comparison: a dexel that only touches a or b counts, just as the cell visit counts the
  // touch codes as solid on an X edge.
  for (int32_t m = 0; m + 1 < n; m += 2)
    if (p[m] <= b && p[m + 1] >= a) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Edge classification
// ---------------------------------------------------------------------------------------------

EdgeCrossings view_classify_edge_entries(int32_t count, const double* positions, const uint8_t* attributes,
                                         double lo, double hi)
{
  EdgeCrossings r;
  // Equality passes this test, since a dexel end exactly on lo or hi is a touch and not empty.
  if (count < 2 || hi < positions[0] || lo > positions[count - 1]) return r;
  int32_t code = EDGE_EMPTY;
  double c[2] = {0.0, 0.0};
  uint8_t a[2] = {0, 0};
  // Both slots are copied whatever the code; only the first count of them are meaningful.
  auto finish = [&](int32_t final_code) {
    r.code = final_code;
    r.count = CROSSING_COUNT[final_code];
    r.position[0] = c[0];
    r.position[1] = c[1];
    r.attribute[0] = a[0];
    r.attribute[1] = a[1];
    return r;
  };
  // Entries are start and end pairs in ascending order. An edge is reduced to one code with at
  // most two crossings, so gaps within it are closed: on an edge from 0 to 10, dexels -5..3 and
  // 7..15 give EDGE_FULL, while 2..4 and 6..8 give EDGE_INSIDE with crossings 2 and 8.
  for (int32_t m = 0; m + 1 < count; m += 2) {
    const double s = positions[m], e = positions[m + 1];
    const uint8_t as = attributes[m], ae = attributes[m + 1];
    if (s < lo) {
      if (e < lo) continue;
      // A touch at lo is provisional: a later dexel that meets the edge replaces the code.
      if (e == lo) {
        code = EDGE_TOUCH_LO;
        c[0] = lo;
        a[0] = ae;
        continue;
      }
      if (e < hi) {
        code = EDGE_END_INSIDE;
        c[0] = e;
        a[0] = ae;
        continue;
      }
      if (e > hi) return finish(EDGE_FULL);
      c[0] = hi;
      a[0] = ae;
      return finish(EDGE_END_AT_HI);
    }
    if (s == lo) {
      if (e == hi) {
        c[0] = lo;
        a[0] = as;
        c[1] = hi;
        a[1] = ae;
        return finish(EDGE_EXACT);
      }
      if (e > hi) {
        c[0] = lo;
        a[0] = as;
        return finish(EDGE_START_AT_LO);
      }
      code = EDGE_START_AT_LO_END_INSIDE;
      c[0] = lo;
      a[0] = as;
      c[1] = e;
      a[1] = ae;
      continue;
    }
    if (s < hi) {  // lo < s < hi
      if (e < hi) {
        // The first dexel on the edge sets both crossings, and later ones only move the last
        // crossing outwards. After -5..3 on the edge from 0 to 10, a dexel 5..7 leaves
        // EDGE_END_INSIDE at 7.
        if (code == EDGE_EMPTY || code == EDGE_TOUCH_LO) {
          code = EDGE_INSIDE;
          c[0] = s;
          a[0] = as;
          c[1] = e;
          a[1] = ae;
        } else if (code == EDGE_END_INSIDE) {
          c[0] = e;
          a[0] = ae;
        } else {  // 8 or 9
          c[1] = e;
          a[1] = ae;
        }
        continue;
      }
      if (e > hi) {
        if (code == EDGE_EMPTY || code == EDGE_TOUCH_LO) {
          c[0] = s;
          a[0] = as;
          return finish(EDGE_START_INSIDE);
        }
        // Solid that came in through lo now leaves through hi, so no crossing remains; if it began
        // at lo, that start is the only one kept.
        if (code == EDGE_END_INSIDE) return finish(EDGE_FULL);
        if (code == EDGE_START_AT_LO_END_INSIDE) return finish(EDGE_START_AT_LO);
        return finish(EDGE_START_INSIDE);  // 9 keeps its first crossing
      }
      // e == hi
      if (code == EDGE_EMPTY || code == EDGE_TOUCH_LO) {
        c[0] = s;
        a[0] = as;
        c[1] = hi;
        a[1] = ae;
        return finish(EDGE_START_INSIDE_END_AT_HI);
      }
      if (code == EDGE_END_INSIDE) {
        c[0] = hi;
        a[0] = ae;
        return finish(EDGE_END_AT_HI);
      }
      // The code is 8 or 9 here: the first crossing stays and the second moves to hi. Dexels 0..3
      // and 5..10 on the edge from 0 to 10 end as EDGE_EXACT with 0 and 10.
      c[1] = hi;
      a[1] = ae;
      return finish(code == EDGE_START_AT_LO_END_INSIDE ? EDGE_EXACT : EDGE_START_INSIDE_END_AT_HI);
    }
    if (s == hi) {
      if (code == EDGE_EMPTY) {
        c[0] = hi;
        a[0] = as;
        return finish(EDGE_TOUCH_HI);
      }
      // An edge touched at both ends with nothing between is treated as solid throughout.
      if (code == EDGE_TOUCH_LO) return finish(EDGE_FULL);
      // A touch at hi adds nothing to solid already found on the edge.
      return finish(code);
    }
    break;  // s > hi
  }
  return finish(code);
}

EdgeCrossings view_classify_edge(int32_t inline_capacity, int32_t count, const double* cell_positions,
                                 const uint8_t* cell_attributes, double lo, double hi)
{
  if (count <= 0) return EdgeCrossings{};
  if (count > inline_capacity) {
    // cell_positions already points at this cell's own entries, hence cell index 0.
    const double* p = work_heap_positions(cell_positions, 0, inline_capacity);
    return view_classify_edge_entries(count, p, work_heap_attributes(p, count), lo, hi);
  }
  return view_classify_edge_entries(count, cell_positions, cell_attributes, lo, hi);
}

EdgeCrossings view_classify_edge_single(const double positions[2], const uint8_t attributes[2], double lo,
                                        double hi)
{
  return view_classify_edge_entries(2, positions, attributes, lo, hi);
}

// ---------------------------------------------------------------------------------------------
// Vertex rule
// ---------------------------------------------------------------------------------------------

void view_apply_vertex_rule(const int32_t neighbour_upper[4], EdgeCrossings& edge, double lo, double hi,
                            const EdgeCrossings& a, const EdgeCrossings& b, const EdgeCrossings& c,
                            const EdgeCrossings& d)
{
  if (edge.code == EDGE_EMPTY) return;
  // Lower vertex: solid running through lo ends there when the vertex is cut.
  if ((edge.code == EDGE_FULL || edge.code == EDGE_END_AT_HI || edge.code == EDGE_END_INSIDE) &&
      vertex_is_cut(a, neighbour_upper[0], b, neighbour_upper[1])) {
    // The crossing already present moves to the second slot to make room for lo. For EDGE_FULL the
    // moved value means nothing, but EDGE_START_AT_LO counts only the first slot.
    edge.position[1] = edge.position[0];
    edge.attribute[1] = edge.attribute[0];
    edge.position[0] = lo;
    edge.attribute[0] = vertex_attribute(a, neighbour_upper[0], b, neighbour_upper[1]);
    set_code(edge, edge.code == EDGE_FULL ? EDGE_START_AT_LO
                   : edge.code == EDGE_END_AT_HI ? EDGE_EXACT
                                                 : EDGE_START_AT_LO_END_INSIDE);
  }
  // Upper vertex, with the code as it now is.
  const bool c_upper = neighbour_upper[2] != 0, d_upper = neighbour_upper[3] != 0;
  // These are the codes whose solid runs out through hi. A full edge cut at both vertices has
  // become EDGE_START_AT_LO above and turns into EDGE_EXACT here.
  if (edge.code == EDGE_FULL || edge.code == EDGE_START_AT_LO || edge.code == EDGE_START_INSIDE) {
    if (vertex_is_cut(c, c_upper, d, d_upper)) {
      const uint8_t attr = vertex_attribute(c, c_upper, d, d_upper);
      if (edge.code == EDGE_FULL) {
        set_code(edge, EDGE_END_AT_HI);
        edge.position[0] = hi;
        edge.attribute[0] = attr;
      } else {
        set_code(edge, edge.code == EDGE_START_AT_LO ? EDGE_EXACT : EDGE_START_INSIDE_END_AT_HI);
        edge.position[1] = hi;
        edge.attribute[1] = attr;
      }
    } else if (edge.code == EDGE_START_AT_LO && (c.code == EDGE_EMPTY || d.code == EDGE_EMPTY)) {
      // The upper vertex is not cut but one of its neighbours is empty: the edge shrinks to a
      // dexel of zero length, with both crossings at its start.
      set_code(edge, EDGE_START_AT_LO_END_INSIDE);
      edge.position[1] = edge.position[0];
      edge.attribute[1] = edge.attribute[0];
    }
  }
}

void view_apply_cell_vertex_rules(EdgeCrossings edges[12], const double lo[12], const double hi[12])
{
  // Edges are changed in place and the neighbours are read as they stand, so a row sees the cuts
  // made by the rows before it. Reordering the table can therefore change the result.
  for (const VertexRuleRow& row : VERTEX_RULE_ORDER) {
    EdgeCrossings& e = edges[row.edge];
    if (e.code == EDGE_EMPTY) continue;
    view_apply_vertex_rule(row.upper, e, lo[row.edge], hi[row.edge], edges[row.a], edges[row.b], edges[row.c],
                           edges[row.d]);
  }
}

// ---------------------------------------------------------------------------------------------
// Face segments
// ---------------------------------------------------------------------------------------------

void view_build_face_segments(int32_t face, const double low[3], const double high[3], const CellSideFlags& flags,
                              const EdgeCrossings edges[12], FaceSegment* segments, int32_t& count)
{
  const FaceFrame& frame = FACE_FRAMES[face];
  // Each of the four edges adds at most one segment along itself and one across the face, hence
  // eight.
  FaceSegment local[8];
  FaceBuild f;
  for (int32_t k = 0; k < 4; ++k) {
    f.id[k] = frame.edge[k];
    f.e[k] = &edges[frame.edge[k]];
  }
  f.low = low;
  f.high = high;
  f.out = local;
  f.count = 0;
  const bool own_flag = flags.side[face] != 0;
  for (int32_t k = 0; k < 4; ++k)
    edge_section(f, k, face, frame.adjacent[k], flags.side[frame.adjacent[k]] != 0, own_flag);
  for (int32_t k = 0; k < 4; ++k) cut_section(f, k, face);
  const bool odd = (face & 1) != 0;
  for (int32_t m = 0; m < f.count && count < CELL_SEGMENT_MAX; ++m) {
    FaceSegment s = local[m];
    // An odd face is walked like its even partner but faces the opposite way, so its segments are
    // turned round, with the attributes following their points.
    if (odd) {
      FaceSegment r = s;
      std::memcpy(r.start, s.end, sizeof r.start);
      std::memcpy(r.end, s.start, sizeof r.end);
      r.start_attribute = s.end_attribute;
      r.end_attribute = s.start_attribute;
      s = r;
    }
    // Appended after what count already holds, so one buffer collects the segments of all six
    // faces of a cell.
    segments[count++] = s;
  }
}

CellSideFlags view_cell_side_flags(const WorkModel& work, int32_t i, int32_t j, int32_t k,
                                   const SideCoverage& coverage)
{
  CellSideFlags f;
  auto covered = [&](int32_t side, int64_t square) {
    // A side without a coverage table counts as not covered.
    return coverage.side[side] != nullptr && coverage.side[side][square] == COVERAGE_COVERED ? 1 : 0;
  };
  // Squares are numbered like the dexel lines that start on that side. nx counts nodes, so the
  // last cell along x is nx - 2: nx = 5 gives cells 0 to 3. Cells away from the outside of the
  // grid leave the flags at their initial values.
  const int64_t x_square = j + static_cast<int64_t>(k) * work.ny;
  const int64_t y_square = k + static_cast<int64_t>(i) * work.nz;
  const int64_t z_square = i + static_cast<int64_t>(j) * work.nx;
  if (i == 0) f.side[0] = covered(0, x_square);
  if (i + 1 == work.nx - 1) f.side[1] = covered(1, x_square);
  if (j == 0) f.side[2] = covered(2, y_square);
  if (j + 1 == work.ny - 1) f.side[3] = covered(3, y_square);
  if (k == 0) f.side[4] = covered(4, z_square);
  if (k + 1 == work.nz - 1) f.side[5] = covered(5, z_square);
  return f;
}

void view_collect_outer_ends(const WorkModel& work, int32_t grid, OuterEndTables& tables)
{
  int32_t capacity;
  int64_t cells;
  const int32_t* counts;
  const double* positions;
  const uint8_t* attributes;
  const double* axis_coords;
  int32_t axis_count;
  if (grid == 0) {
    capacity = work.capacity_x, cells = work.cells_x, counts = work.x_counts, positions = work.x_positions;
    attributes = work.x_attributes, axis_coords = work.coords_x, axis_count = work.nx;
  } else if (grid == 1) {
    capacity = work.capacity_y, cells = work.cells_y, counts = work.y_counts, positions = work.y_positions;
    attributes = work.y_attributes, axis_coords = work.coords_y, axis_count = work.ny;
  } else {
    capacity = work.capacity_z, cells = work.cells_z, counts = work.z_counts, positions = work.z_positions;
    attributes = work.z_attributes, axis_coords = work.coords_z, axis_count = work.nz;
  }
  const double first_coord = axis_coords[0], last_coord = axis_coords[axis_count - 1];
  for (int64_t cell = 0; cell < cells; ++cell) {
    const int32_t n = counts[cell];
    if (n <= 0) {
      // An empty line gets its ends crossed over, the first at the last coordinate and the last at
      // the first, so its first position lies beyond its last.
      tables.first_position[cell] = last_coord;
      tables.last_position[cell] = first_coord;
      tables.first_attribute[cell] = 0;
      tables.last_attribute[cell] = 0;
      continue;
    }
    const double* p;
    const uint8_t* a;
    if (n > capacity) {
      p = work_heap_positions(positions, cell, capacity);
      a = work_heap_attributes(p, n);
    } else {
      p = positions + cell * capacity;
      a = attributes + cell * capacity;
    }
    tables.first_position[cell] = p[0];
    tables.first_attribute[cell] = a[0];
    tables.last_position[cell] = p[n - 1];
    tables.last_attribute[cell] = a[n - 1];
  }
}

// ---------------------------------------------------------------------------------------------
// Cell pass
// ---------------------------------------------------------------------------------------------

namespace {

// The cell pass on the calling thread over a range inside the grid.
int32_t run_cell_pass_here(const WorkModel& work, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t k0,
                           int32_t k1, const SideCoverage& coverage, const CellPassSinks& sinks)
{
  const GridLines gx{work.capacity_x, work.x_counts, work.x_positions, work.x_attributes};
  const GridLines gy{work.capacity_y, work.y_counts, work.y_positions, work.y_attributes};
  const GridLines gz{work.capacity_z, work.z_counts, work.z_positions, work.z_attributes};
  const double* cx = work.coords_x;
  const double* cy = work.coords_y;
  const double* cz = work.coords_z;
  const int64_t nx = work.nx, ny = work.ny, nz = work.nz;
  int32_t any_x_solid = 0;

  // The vertex rule must not touch raw: the next cell of the row takes its low-x edges from here,
  // and the corrections belong to one cell only.
  EdgeCrossings raw[12];    // as classified, before the vertex rule
  EdgeCrossings edges[12];  // after the vertex rule
  FaceSegment segments[CELL_SEGMENT_MAX];
  double lo[12], hi[12];

  // One cell; reuse: the previous cell of the row was classified, its Y and Z edges at x_(i+1) are
  // this cell's at x_i. Returns whether this cell's edges were classified.
  auto visit = [&](int32_t i, int32_t j, int32_t k, const int64_t x_cells[4], bool reuse) -> bool {
    // 1. The four X edges.
    bool any = false;
    for (int32_t e = 0; e < 4; ++e) {
      raw[e] = classify_line(gx, x_cells[e], cx[i], cx[i + 1]);
      any = any || raw[e].code != EDGE_EMPTY;
    }
    // Without solid on an X edge the cell is skipped whatever its Y and Z edges hold. The result
    // false tells the caller that those were not classified and cannot be reused.
    if (!any) return false;
    any_x_solid = 1;
    // 2. The Y and Z edges; those at x_i come from the previous cell of the row.
    if (reuse) {
      raw[EDGE_Y00] = raw[EDGE_Y10];
      raw[EDGE_Y01] = raw[EDGE_Y11];
      raw[EDGE_Z00] = raw[EDGE_Z10];
      raw[EDGE_Z01] = raw[EDGE_Z11];
    } else {
      raw[EDGE_Y00] = classify_line(gy, k + i * nz, cy[j], cy[j + 1]);
      raw[EDGE_Y01] = classify_line(gy, (k + 1) + i * nz, cy[j], cy[j + 1]);
      raw[EDGE_Z00] = classify_line(gz, i + j * nx, cz[k], cz[k + 1]);
      raw[EDGE_Z01] = classify_line(gz, i + (j + 1) * nx, cz[k], cz[k + 1]);
    }
    raw[EDGE_Y10] = classify_line(gy, k + (i + 1) * nz, cy[j], cy[j + 1]);
    raw[EDGE_Y11] = classify_line(gy, (k + 1) + (i + 1) * nz, cy[j], cy[j + 1]);
    raw[EDGE_Z10] = classify_line(gz, (i + 1) + j * nx, cz[k], cz[k + 1]);
    raw[EDGE_Z11] = classify_line(gz, (i + 1) + (j + 1) * nx, cz[k], cz[k + 1]);

    // 3. Surface lying in a cell face belongs to the neighbour or to a boundary rectangle.
    bool face_only = false;
    // Four parallel edges touched at the same end, for example all X edges at lo, mean that the
    // solid lies against that face from outside the cell.
    for (int32_t axis = 0; axis < 3 && !face_only; ++axis) {
      const int32_t c0 = raw[4 * axis].code;
      if (c0 != EDGE_TOUCH_LO && c0 != EDGE_TOUCH_HI) continue;
      face_only = raw[4 * axis + 1].code == c0 && raw[4 * axis + 2].code == c0 && raw[4 * axis + 3].code == c0;
    }
    // Still true, because the raw edges are complete and can serve the next cell.
    if (face_only) return true;

    // 4. Vertex rule.
    for (int32_t e = 0; e < 12; ++e) edges[e] = raw[e];
    for (int32_t e = 0; e < 4; ++e) {
      lo[e] = cx[i], hi[e] = cx[i + 1];
      lo[4 + e] = cy[j], hi[4 + e] = cy[j + 1];
      lo[8 + e] = cz[k], hi[8 + e] = cz[k + 1];
    }
    view_apply_cell_vertex_rules(edges, lo, hi);

    // 5. Nothing but solid through the cell.
    int32_t crossings = 0;
    bool above_one = false;
    for (int32_t e = 0; e < 12; ++e) {
      crossings += edges[e].count;
      above_one = above_one || edges[e].code > EDGE_FULL;
    }
    // Codes above EDGE_FULL are those with a dexel end or touch on the edge; without one, or with
    // two crossings or fewer, the cell yields nothing.
    if (!above_one || crossings <= 2) return true;

    // 6.-8. Side flags, face segments, polygons.
    const CellSideFlags flags = view_cell_side_flags(work, i, j, k, coverage);
    const double low[3] = {cx[i], cy[j], cz[k]};
    const double high[3] = {cx[i + 1], cy[j + 1], cz[k + 1]};
    int32_t count = 0;
    for (int32_t face = 0; face < 6; ++face) {
      const FaceFrame& frame = FACE_FRAMES[face];
      if (edges[frame.edge[0]].code == EDGE_EMPTY && edges[frame.edge[1]].code == EDGE_EMPTY &&
          edges[frame.edge[2]].code == EDGE_EMPTY && edges[frame.edge[3]].code == EDGE_EMPTY)
        continue;
      view_build_face_segments(face, low, high, flags, edges, segments, count);
    }
    // A closed polygon needs at least three segments, so smaller sets are dropped.
    if (count > 2 && sinks.cell != nullptr) sinks.cell(sinks.context, segments, count, flags);
    return true;
  };

  // A cell none of whose twelve edges holds a dexel end ([lo, hi] closed) has every edge empty or
  // full through: the vertex rule cuts none of them and the cell carries no surface. The cells
  // that hold ends are marked from the lines' ends, slab by slab of cell layers, and only they are
  // visited, in the order of the full pass.
  const int64_t width = i1 - i0, depth = j1 - j0;
  std::vector<uint64_t> marks;
  int32_t slab = k1 - k0;
  if (cell_pass_skip_cells) {
    // One bit per cell. A layer of 1000 by 1000 cells takes 15625 words, so 65536 words hold 4
    // such layers; a layer above the limit still forms a slab of its own.
    const int64_t layer_words = (width * depth + 63) / 64;
    const int64_t most_words = int64_t{1} << 16;  // half a megabyte of marks at a time
    if (layer_words * slab > most_words) slab = static_cast<int32_t>(std::max<int64_t>(1, most_words / layer_words));
    try {
      marks.resize(static_cast<size_t>((width * depth * slab + 63) / 64));
    } catch (const std::bad_alloc&) {
      marks.clear();  // every cell visited
    }
  }
  if (marks.empty()) {
    for (int32_t k = k0; k < k1; ++k) {
      for (int32_t j = j0; j < j1; ++j) {
        if (sinks.before_row != nullptr) sinks.before_row(sinks.context);
        const int64_t x_cells[4] = {j + k * ny, (j + 1) + k * ny, j + (k + 1) * ny, (j + 1) + (k + 1) * ny};
        // The four X lines serve the whole row, so when none has entries no cell of the row could
        // pass the X test in visit.
        if (gx.counts[x_cells[0]] == 0 && gx.counts[x_cells[1]] == 0 && gx.counts[x_cells[2]] == 0 &&
            gx.counts[x_cells[3]] == 0)
          continue;
        bool reuse = false;
        for (int32_t i = i0; i < i1; ++i) reuse = visit(i, j, k, x_cells, reuse);
      }
    }
    return any_x_solid;
  }

  // Solid on an X edge of any cell of the range, visited or not.
  for (int32_t k = k0; k <= k1 && !any_x_solid; ++k)
    for (int32_t j = j0; j <= j1 && !any_x_solid; ++j)
      if (line_meets(gx, j + k * ny, cx[i0], cx[i1])) any_x_solid = 1;

  // Cells c in [c0, c1) along an axis whose closed span [coords[c], coords[c + 1]] holds p.
  auto cells_holding = [](const double* coords, int32_t c0, int32_t c1, double p, int32_t& first, int32_t& last) {
    // p must lie between coords[c0] and coords[c1], which mark_line checks first. With nodes 0, 1,
    // 2, 3, the value p = 2 belongs to cells 1 and 2, while p = 3 gives last = 3 and is cut back
    // to cell 2.
    const double* above = std::upper_bound(coords + c0, coords + c1 + 1, p);  // first node past p
    last = static_cast<int32_t>(above - coords) - 1;                            // node at or below p
    first = (last > c0 && coords[last] == p) ? last - 1 : last;
    if (last > c1 - 1) last = c1 - 1;
    if (first < c0) first = c0;
  };
  auto line_entries = [](const GridLines& g, int64_t cell, int32_t& n) -> const double* {
    n = g.counts[cell];
    if (n == 0) return nullptr;
    return n > g.capacity ? work_heap_positions(g.positions, cell, g.capacity) : g.positions + cell * g.capacity;
  };
  for (int32_t ks = k0; ks < k1; ks += slab) {
    const int32_t ke = std::min(ks + slab, k1);
    std::fill(marks.begin(), marks.end(), uint64_t{0});
    auto mark = [&](int32_t i, int32_t j, int32_t k) {
      // Bits run along x first, then y, then the layers of the slab, so a row of cells is width
      // consecutive bits that need not start at a word border.
      const int64_t bit = (i - i0) + width * ((j - j0) + depth * (k - ks));
      marks[static_cast<size_t>(bit >> 6)] |= uint64_t{1} << (bit & 63);
    };
    // A line end marks the cells that have the line as an edge and hold the end on it.
    auto mark_line = [&](const GridLines& g, int64_t cell, const double* coords, int32_t c0, int32_t c1,
                         auto&& mark_cells) {
      int32_t n = 0;
      const double* p = line_entries(g, cell, n);
      // Entries ascend, so the outermost two already tell whether the line misses the range
      // altogether.
      if (p == nullptr || p[n - 1] < coords[c0] || p[0] > coords[c1]) return;
      for (int32_t m = 0; m < n; ++m) {
        if (p[m] < coords[c0] || p[m] > coords[c1]) continue;
        int32_t first, last;
        cells_holding(coords, c0, c1, p[m], first, last);
        for (int32_t c = first; c <= last; ++c) mark_cells(c);
      }
    };
    // The node layer ke is included because its lines are edges of the cells in layer ke - 1; the
    // next slab reads them again for its own first layer. A line in the middle of the range
    // borders four cells across it, and the max and min drop those outside the range or slab.
    for (int32_t k = ks; k <= ke; ++k)
      for (int32_t j = j0; j <= j1; ++j)
        mark_line(gx, j + k * ny, cx, i0, i1, [&](int32_t i) {
          for (int32_t kk = std::max(k - 1, ks); kk <= std::min(k, ke - 1); ++kk)
            for (int32_t jj = std::max(j - 1, j0); jj <= std::min(j, j1 - 1); ++jj) mark(i, jj, kk);
        });
    for (int32_t i = i0; i <= i1; ++i)
      for (int32_t k = ks; k <= ke; ++k)
        mark_line(gy, k + i * nz, cy, j0, j1, [&](int32_t j) {
          for (int32_t kk = std::max(k - 1, ks); kk <= std::min(k, ke - 1); ++kk)
            for (int32_t ii = std::max(i - 1, i0); ii <= std::min(i, i1 - 1); ++ii) mark(ii, j, kk);
        });
    // Z lines pass through all slabs, so each slab scans them again and takes only the ends
    // between its nodes ks and ke.
    for (int32_t j = j0; j <= j1; ++j)
      for (int32_t i = i0; i <= i1; ++i)
        mark_line(gz, i + j * nx, cz, ks, ke, [&](int32_t k) {
          for (int32_t jj = std::max(j - 1, j0); jj <= std::min(j, j1 - 1); ++jj)
            for (int32_t ii = std::max(i - 1, i0); ii <= std::min(i, i1 - 1); ++ii) mark(ii, jj, k);
        });

    for (int32_t k = ks; k < ke; ++k) {
      for (int32_t j = j0; j < j1; ++j) {
        if (sinks.before_row != nullptr) sinks.before_row(sinks.context);
        const int64_t x_cells[4] = {j + k * ny, (j + 1) + k * ny, j + (k + 1) * ny, (j + 1) + (k + 1) * ny};
        if (gx.counts[x_cells[0]] == 0 && gx.counts[x_cells[1]] == 0 && gx.counts[x_cells[2]] == 0 &&
            gx.counts[x_cells[3]] == 0)
          continue;
        const int64_t row = width * ((j - j0) + depth * (k - ks));
        // Two below the first cell, so that previous == i - 1 fails for i0, which has no cell
        // before it.
        int32_t previous = i0 - 2;  // the last cell classified
        for (int64_t bit = row; bit < row + width;) {
          // The shift brings the current cell to bit 0. A zero word then means no marks up to the
          // next word border, and the trailing zero count is the distance to the next marked cell.
          const uint64_t word = marks[static_cast<size_t>(bit >> 6)] >> (bit & 63);
          if (word == 0) {
            bit = (bit | 63) + 1;
            continue;
          }
          bit += __builtin_ctzll(word);
          // A word can also hold marks of the next row; reaching one of those ends this row.
          if (bit >= row + width) break;
          const int32_t i = static_cast<int32_t>(i0 + (bit - row));
          // Edges can be taken over only from the direct neighbour. After a gap, or a visit that
          // returned false, previous is not i - 1 and all edges are classified afresh.
          if (visit(i, j, k, x_cells, previous == i - 1)) previous = i;
          ++bit;
        }
      }
    }
  }
  return any_x_solid;
}

// The cells one stretch of cell layers hands over, kept for the caller to pass on in order.
struct RecordedCells {
  // Segments of all cells back to back. The count of each Cell says how many of them are its own,
  // so both vectors must grow together and in the same order.
  std::vector<FaceSegment> segments;
  struct Cell {
    int32_t count;
    CellSideFlags flags;
  };
  std::vector<Cell> cells;
};

void record_cell(void* context, const FaceSegment* segments, int32_t count, const CellSideFlags& flags)
{
  auto& r = *static_cast<RecordedCells*>(context);
  // Copied, because the cell pass fills the same segment buffer again for its next cell.
  r.segments.insert(r.segments.end(), segments, segments + count);
  r.cells.push_back(RecordedCells::Cell{count, flags});
}

// Shared by the tasks of a wave. They read the common fields and write only their own out[task]
// and the two flags; the flags just go from 0 to 1, so relaxed atomics are enough.
struct SideBySidePass {
  const WorkModel* work;
  int32_t i0, i1, j0, j1, k0, k1;
  int32_t layers_per_task;
  int32_t first_task;  // of the wave
  const SideCoverage* coverage;
  RecordedCells* out;  // per task of the wave
  std::atomic<int32_t> any_x_solid{0};
  std::atomic<int32_t> failed{0};
};

void run_stretch(void* context, int32_t task, int32_t)
{
  SideBySidePass& pass = *static_cast<SideBySidePass*>(context);
  // task counts within the wave, and first_task turns it into the stretch number within the whole
  // range. The last stretch may be shorter.
  const int32_t k0 = pass.k0 + (pass.first_task + task) * pass.layers_per_task;
  const int32_t k1 = std::min(k0 + pass.layers_per_task, pass.k1);
  RecordedCells& out = pass.out[task];
  // The buffers serve wave after wave; clearing drops the cells already passed on but keeps the
  // memory.
  out.segments.clear();
  out.cells.clear();
  CellPassSinks sinks;
  sinks.cell = record_cell;
  sinks.context = &out;
  try {
    if (run_cell_pass_here(*pass.work, pass.i0, pass.i1, pass.j0, pass.j1, k0, k1, *pass.coverage, sinks))
      pass.any_x_solid.store(1, std::memory_order_relaxed);
  } catch (const std::bad_alloc&) {
    // The stretch may hold only part of its cells now, so the flag makes view_run_cell_pass
    // discard the whole wave.
    pass.failed.store(1, std::memory_order_relaxed);
  }
}

}  // namespace

// Limits the range to the grid's cells and runs it on this thread or in stretches side by side.
// Either way the caller's sinks are called on the calling thread, in ascending order of the
// layers. The result is 1 when solid meets an X edge of the range; an empty range or a grid
// without cells gives 0.
int32_t view_run_cell_pass(const WorkModel& work, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t k0,
                           int32_t k1, const SideCoverage& coverage, const CellPassSinks& sinks)
{
  if (work.nx < 2 || work.ny < 2 || work.nz < 2) return 0;
  if (i0 < 0) i0 = 0;
  if (j0 < 0) j0 = 0;
  if (k0 < 0) k0 = 0;
  if (i1 > work.nx - 1) i1 = work.nx - 1;
  if (j1 > work.ny - 1) j1 = work.ny - 1;
  if (k1 > work.nz - 1) k1 = work.nz - 1;
  if (i0 >= i1 || j0 >= j1 || k0 >= k1) return 0;
  if (!sinks.side_by_side || k1 - k0 < 2) return run_cell_pass_here(work, i0, i1, j0, j1, k0, k1, coverage, sinks);

  // Stretches of cell layers side by side on the cut's helpers, a wave of one stretch per
  // participant at a time (a stretch holds at most cell_pass_stretch_cells cells, or one layer),
  // their cells passed on here in the order of the layers.
  const int64_t layer_cells = static_cast<int64_t>(i1 - i0) * (j1 - j0);
  // Layers of 1000 by 1000 cells give 1048576 / 1000000 = 1 layer per stretch; a still larger
  // layer would give 0 and is raised to 1.
  const int32_t most_layers = static_cast<int32_t>(
      std::clamp<int64_t>(cell_pass_stretch_cells / layer_cells, 1, k1 - k0));
  SideBySidePass pass;
  pass.work = &work;
  pass.i0 = i0, pass.i1 = i1, pass.j0 = j0, pass.j1 = j1, pass.k0 = k0, pass.k1 = k1;
  // Rounded up so that the layers fit into one wave where the cell limit allows it. With 8
  // participants, 100 layers would make 13 per stretch: seven full ones and a last one of 9.
  pass.layers_per_task = std::min((k1 - k0 + CUT_PARTICIPANTS_MAX - 1) / CUT_PARTICIPANTS_MAX, most_layers);
  pass.coverage = &coverage;
  const int32_t tasks = (k1 - k0 + pass.layers_per_task - 1) / pass.layers_per_task;
  std::vector<RecordedCells> out;
  try {
    out.resize(static_cast<size_t>(CUT_PARTICIPANTS_MAX));
  } catch (const std::bad_alloc&) {
    // The plain pass needs no recording buffers and delivers the same cells.
    return run_cell_pass_here(work, i0, i1, j0, j1, k0, k1, coverage, sinks);
  }
  pass.out = out.data();
  for (int32_t first = 0; first < tasks; first += CUT_PARTICIPANTS_MAX) {
    const int32_t count = std::min(CUT_PARTICIPANTS_MAX, tasks - first);
    pass.first_task = first;
    if (sinks.before_row != nullptr) sinks.before_row(sinks.context);
    work_cut_run_context_tasks(run_stretch, &pass, count, true);
    if (pass.failed.load(std::memory_order_relaxed) != 0) {
      // Out of memory for the cells: the rest on this thread alone.
      out.clear();
      // Starts again at the first layer of the failed wave. Earlier waves have been handed over in
      // full and nothing of this one has, so no cell is delivered twice. What the tasks found on X
      // edges is merged into the result.
      const int32_t rest = run_cell_pass_here(work, i0, i1, j0, j1, k0 + first * pass.layers_per_task, k1, coverage,
                                              sinks);
      return rest | pass.any_x_solid.load(std::memory_order_relaxed);
    }
    // Tasks may finish in any order; going through the buffers by task number restores the order
    // of the layers.
    for (int32_t t = 0; t < count; ++t) {
      const RecordedCells& r = out[static_cast<size_t>(t)];
      if (sinks.before_row != nullptr) sinks.before_row(sinks.context);
      size_t at = 0;
      for (const RecordedCells::Cell& c : r.cells) {
        // at advances by the count of each cell, which picks its slice out of the common segment
        // array.
        if (sinks.cell != nullptr) sinks.cell(sinks.context, r.segments.data() + at, c.count, c.flags);
        at += static_cast<size_t>(c.count);
      }
    }
  }
  return pass.any_x_solid.load(std::memory_order_relaxed);
}
