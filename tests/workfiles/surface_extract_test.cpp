// Tests of the extraction's parts: edge classification, the vertex rule, face segments, polygon
// assembly, and single-cell solids whose whole surface (normals included) is known by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "surface_test_support.h"
#include "workfiles/stl_export.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

namespace surface_extract_test {

using namespace surfacetest;
using surfacetest::Tri;  // not the STL tests' triangle, where both are in sight

TEST(SurfaceEdges, ClassificationTable)
{
  struct Row {
    std::vector<double> p;
    int32_t code;
    std::vector<double> crossings;
  } rows[] = {
      // Edge [1, 2] throughout.
      {{}, EDGE_EMPTY, {}},
      {{3, 4}, EDGE_EMPTY, {}},
      {{-1, 0.5}, EDGE_EMPTY, {}},
      {{0, 3}, EDGE_FULL, {}},
      {{1, 3}, EDGE_START_AT_LO, {1}},
      {{0, 2}, EDGE_END_AT_HI, {2}},
      {{1, 2}, EDGE_EXACT, {1, 2}},
      {{1.5, 3}, EDGE_START_INSIDE, {1.5}},
      {{1.5, 2}, EDGE_START_INSIDE_END_AT_HI, {1.5, 2}},
      {{0, 1.5}, EDGE_END_INSIDE, {1.5}},
      {{1, 1.5}, EDGE_START_AT_LO_END_INSIDE, {1, 1.5}},
      {{1.2, 1.7}, EDGE_INSIDE, {1.2, 1.7}},
      {{0, 1}, EDGE_TOUCH_LO, {1}},
      {{2, 3}, EDGE_TOUCH_HI, {2}},
      // Several segments on one edge: only the first and the last crossing count.
      {{0, 1.3, 1.6, 3}, EDGE_FULL, {}},
      {{1, 1.3, 1.6, 3}, EDGE_START_AT_LO, {1}},
      {{0, 1, 1.5, 3}, EDGE_START_INSIDE, {1.5}},
      {{0, 1, 2, 3}, EDGE_FULL, {}},
      {{1.1, 1.2, 1.4, 1.5}, EDGE_INSIDE, {1.1, 1.5}},
      {{0, 1.2, 1.4, 1.5}, EDGE_END_INSIDE, {1.5}},
      {{1.1, 1.2, 1.4, 2}, EDGE_START_INSIDE_END_AT_HI, {1.1, 2}},
      {{1, 1.2, 1.4, 2}, EDGE_EXACT, {1, 2}},
      {{1.2, 1.3, 1.5, 3}, EDGE_START_INSIDE, {1.2}},
      {{-3, -2, 0, 1.2, 1.4, 1.5, 2, 5}, EDGE_END_INSIDE, {1.5}},
      // Ten entries: a cell that lives in heap arrays.
      {{0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 3}, EDGE_FULL, {}},
      {{-9, -8, -7, -6, -5, -4, -3, -2, 1.25, 1.75}, EDGE_INSIDE, {1.25, 1.75}},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> attributes(r.p.size());
    for (size_t k = 0; k < r.p.size(); ++k) attributes[k] = static_cast<uint8_t>(16 * (k + 1) + 1);
    const int32_t n = static_cast<int32_t>(r.p.size());
    const EdgeCrossings e = view_classify_edge_entries(n, r.p.data(), attributes.data(), 1.0, 2.0);
    SCOPED_TRACE(::testing::PrintToString(r.p));
    EXPECT_EQ(e.code, r.code);
    ASSERT_EQ(e.count, static_cast<int32_t>(r.crossings.size()));
    for (int32_t c = 0; c < e.count; ++c) {
      EXPECT_EQ(e.position[c], r.crossings[c]);
      // The attribute is that of the entry lying at the crossing.
      size_t at = 0;
      while (at < r.p.size() && r.p[at] != r.crossings[c]) ++at;
      ASSERT_LT(at, r.p.size());
      if (r.code == EDGE_START_AT_LO || r.code == EDGE_EXACT || r.code == EDGE_START_AT_LO_END_INSIDE ||
          r.code == EDGE_INSIDE || r.code == EDGE_START_INSIDE || r.code == EDGE_START_INSIDE_END_AT_HI ||
          r.code == EDGE_TOUCH_HI)
        if (c == 0) at = (at % 2 == 0) ? at : at + 1;  // a start: an even entry
      EXPECT_EQ(e.attribute[c], attributes[at]);
    }
    // The same through a grid cell as the work stores it (inline, or in its heap block).
    if (n > 0) {
      constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
      int32_t count = 0;
      double cell_p[cap] = {};
      uint8_t cell_a[cap] = {};
      int32_t cell_v[cap] = {};
      const std::vector<int32_t> values(r.p.size(), 0);
      ASSERT_EQ(work_store_cell(0, cap, &count, cell_p, cell_a, cell_v, r.p.data(), attributes.data(), values.data(), n),
                1);
      const EdgeCrossings f = view_classify_edge(cap, n, cell_p, cell_a, 1.0, 2.0);
      EXPECT_EQ(f.attribute[0], e.attribute[0]);
      work_store_cell(0, cap, &count, cell_p, cell_a, cell_v, nullptr, nullptr, nullptr, 0);
      EXPECT_EQ(f.code, e.code);
      EXPECT_EQ(f.position[0], e.position[0]);
    }
  }
}

TEST(SurfaceEdges, VertexRuleEndsSolidAtACutVertex)
{
  auto edge = [](int32_t code, std::vector<double> c, std::vector<uint8_t> a) {
    EdgeCrossings e;
    e.code = code;
    e.count = static_cast<int32_t>(c.size());
    for (size_t k = 0; k < c.size(); ++k) e.position[k] = c[k], e.attribute[k] = a[k];
    return e;
  };
  const EdgeCrossings full = edge(EDGE_FULL, {}, {});
  const EdgeCrossings empty = edge(EDGE_EMPTY, {}, {});
  const int32_t upper_lower[4] = {1, 0, 1, 0};
  // A meets the lower vertex at its upper end with a segment starting just there (code 11):
  // the edge's solid ends at lo, with A's attribute.
  {
    EdgeCrossings e = full;
    view_apply_vertex_rule(upper_lower, e, 0.0, 1.0, edge(EDGE_TOUCH_HI, {5.0}, {0x71}), full, full, full);
    EXPECT_EQ(e.code, EDGE_START_AT_LO);
    EXPECT_EQ(e.position[0], 0.0);
    EXPECT_EQ(e.attribute[0], 0x71);
  }
  // A code-2 edge whose upper-vertex neighbours are empty and full (not cut) shrinks to its lower end.
  {
    EdgeCrossings e = edge(EDGE_START_AT_LO, {0.0}, {0x21});
    view_apply_vertex_rule(upper_lower, e, 0.0, 1.0, full, full, empty, full);
    EXPECT_EQ(e.code, EDGE_START_AT_LO_END_INSIDE);
    EXPECT_EQ(e.position[0], 0.0);
    EXPECT_EQ(e.position[1], 0.0);
    EXPECT_EQ(e.attribute[1], 0x21);
  }
  // Upper vertex where one neighbour ends (its solid runs from the vertex) and the other is bare.
  {
    EdgeCrossings e = full;
    view_apply_vertex_rule(upper_lower, e, 0.0, 1.0, full, full, edge(EDGE_END_AT_HI, {3.0}, {0x51}), empty);
    EXPECT_EQ(e.code, EDGE_END_AT_HI);
    EXPECT_EQ(e.position[0], 1.0);
    EXPECT_EQ(e.attribute[0], 0x51);
  }
  // Neither vertex cut: unchanged.
  {
    EdgeCrossings e = full;
    view_apply_vertex_rule(upper_lower, e, 0.0, 1.0, full, full, full, full);
    EXPECT_EQ(e.code, EDGE_FULL);
  }
}

TEST(SurfaceFaces, InsideEdgeAloneOrWithNeighbours)
{
  EdgeCrossings edges[12];
  edges[EDGE_X00].code = EDGE_INSIDE;
  edges[EDGE_X00].count = 2;
  edges[EDGE_X00].position[0] = 0.2;
  edges[EDGE_X00].position[1] = 0.7;
  const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  const CellSideFlags none;
  FaceSegment s[CELL_SEGMENT_MAX];
  // Face 4 (z-min): X00 is its first edge, bordering face 2.
  int32_t n = 0;
  view_build_face_segments(4, low, high, none, edges, s, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(s[0].tag, 2);
  EXPECT_EQ(s[0].start[0], 0.2);
  EXPECT_EQ(s[0].end[0], 0.7);
  // With another edge of the face solid: reversed, with the face's own tag.
  edges[EDGE_Y10].code = EDGE_FULL;
  n = 0;
  view_build_face_segments(4, low, high, none, edges, s, n);
  int found = 0;
  for (int32_t k = 0; k < n; ++k)
    if (s[k].tag == 4) {
      EXPECT_EQ(s[k].start[0], 0.7);
      EXPECT_EQ(s[k].end[0], 0.2);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST(SurfaceFaces, OppositeFacesGiveReversedSegments)
{
  // A corner notch seen by faces 0 and 1 alike: Y edges ending inside, Z edges starting at lo.
  EdgeCrossings edges[12];
  for (int32_t e : {EDGE_Y00, EDGE_Y10}) {
    edges[e].code = EDGE_END_INSIDE;
    edges[e].count = 1;
    edges[e].position[0] = 0.4;
  }
  for (int32_t e : {EDGE_Z00, EDGE_Z10}) {
    edges[e].code = EDGE_END_INSIDE;
    edges[e].count = 1;
    edges[e].position[0] = 0.6;
  }
  const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  FaceSegment a[CELL_SEGMENT_MAX], b[CELL_SEGMENT_MAX];
  int32_t na = 0, nb = 0;
  view_build_face_segments(0, low, high, CellSideFlags{}, edges, a, na);
  view_build_face_segments(1, low, high, CellSideFlags{}, edges, b, nb);
  ASSERT_EQ(na, nb);
  ASSERT_GT(na, 0);
  for (int32_t k = 0; k < na; ++k) {
    EXPECT_EQ(a[k].start[1], b[k].end[1]);
    EXPECT_EQ(a[k].start[2], b[k].end[2]);
    EXPECT_EQ(a[k].end[1], b[k].start[1]);
    EXPECT_EQ(b[k].start[0], 1.0);
    EXPECT_EQ(a[k].start[0], 0.0);
    if (a[k].tag >= 10) {
      EXPECT_EQ(b[k].tag, 11);
    }
  }
}

namespace {

struct Polys {
  std::vector<std::vector<std::array<double, 3>>> list;
  static void take(void* c, const double (*v)[3], const uint8_t*, int32_t n)
  {
    std::vector<std::array<double, 3>> p;
    for (int32_t k = 0; k < n; ++k) p.push_back({v[k][0], v[k][1], v[k][2]});
    static_cast<Polys*>(c)->list.push_back(p);
  }
};

FaceSegment seg(const std::array<double, 3>& a, const std::array<double, 3>& b, int32_t tag)
{
  FaceSegment s{};
  for (int k = 0; k < 3; ++k) s.start[k] = a[k], s.end[k] = b[k];
  s.tag = tag;
  return s;
}

const std::array<double, 3> A{0, 0, 0}, B{1, 0, 0}, C{1, 1, 0}, D{0, 1, 0}, P{0.5, 0.5, 0}, Q{0.5, 0.2, 0};

}  // namespace

TEST(SurfacePolygons, AssemblyCases)
{
  struct Case {
    const char* name;
    std::vector<FaceSegment> segments;
    CellSideFlags flags;
    std::vector<std::vector<std::array<double, 3>>> expected;
  } cases[] = {
      // Through the cell: phase 2 reverses every segment.
      {"cuts and edges", {seg(A, B, 14), seg(B, C, 12), seg(C, D, 3), seg(D, A, 2)}, {}, {{B, A, D, C}}},
      // A cut present in both directions leaves phase 2 with its twin, before any chain meets it.
      {"twin cuts",
       {seg(P, Q, 10), seg(Q, P, 11), seg(A, B, 14), seg(B, C, 12), seg(C, D, 3), seg(D, A, 2)},
       {},
       {{B, A, D, C}}},
      // In one face: the step straight back is refused; the left-over segment is dropped.
      {"step back", {seg(A, B, 4), seg(B, A, 4), seg(B, C, 4), seg(C, A, 4)}, {}, {{A, B, C}}},
      // An open chain gives its face up; its segments cannot close in phase 2 either.
      {"open chain", {seg(A, B, 5), seg(B, C, 5), seg(C, D, 5), seg(D, P, 5)}, {}, {}},
      // Segments of a face covered by a boundary rectangle are left out.
      {"covered face", {seg(A, B, 4), seg(B, C, 4), seg(C, A, 4)}, CellSideFlags{{0, 0, 0, 0, 1, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polys out;
    view_assemble_cell_polygons(c.segments.data(), static_cast<int32_t>(c.segments.size()), c.flags, 1, Polys::take,
                                &out);
    EXPECT_EQ(out.list, c.expected);
  }
}

// One cell of solid bounded by a plane inside the cell: its whole surface from the triangulation.
// The wall's facets face away from the solid.
TEST(SurfaceCells, SingleCellSlabsFaceOutward)
{
  struct Case {
    const char* name;
    double solid[6];  // the solid box inside the one-cell grid [0, 1]^3
    int32_t axis;     // axis of the inner wall
    double wall;      // its coordinate
    double normal;    // sign of the wall's outward normal
  } cases[] = {
      {"solid below", {0, 0, 0, 1, 1, 0.5}, 2, 0.5, 1.0},
      {"solid above", {0, 0, 0.5, 1, 1, 1}, 2, 0.5, -1.0},
      {"solid at x < c", {0, 0, 0, 0.3, 1, 1}, 0, 0.3, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkModel w;
    const double cube[6] = {0, 0, 0, 1, 1, 1};
    make_box(w, cube, 1.0);
    for (int grid = 0; grid < 3; ++grid) {
      const int a = (grid + 1) % 3, b = (grid + 2) % 3;
      for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 2; ++i) {
          const double pa = i, pb = j;
          const bool through = pa >= c.solid[a] && pa <= c.solid[3 + a] && pb >= c.solid[b] && pb <= c.solid[3 + b];
          const double p[2] = {c.solid[grid], c.solid[3 + grid]};
          const uint8_t at[2] = {0x30, 0x30};
          const int32_t val[2] = {0, 0};
          ASSERT_EQ(work_store_grid_cell(w, grid, i, j, p, at, val, through ? 2 : 0), 1);
        }
    }
    Collector col;
    int64_t n = 0;
    ASSERT_EQ(view_triangulate_work(w, col.sink(), n), STL_EXPORT_OK);
    std::string report;
    EXPECT_EQ(open_pieces(col.tris, 1.0, &report), 0) << report;
    EXPECT_EQ(unmatched_edges(col.tris, &report), 0) << report;
    const double volume = (c.solid[3] - c.solid[0]) * (c.solid[4] - c.solid[1]) * (c.solid[5] - c.solid[2]);
    EXPECT_NEAR(signed_volume(col.tris), volume, 1e-12);
    int on_wall = 0;
    for (const Tri& t : col.tris) {
      if (t.v[0][c.axis] != c.wall || t.v[1][c.axis] != c.wall || t.v[2][c.axis] != c.wall) continue;
      const double e1[3] = {t.v[1][0] - t.v[0][0], t.v[1][1] - t.v[0][1], t.v[1][2] - t.v[0][2]};
      const double e2[3] = {t.v[2][0] - t.v[0][0], t.v[2][1] - t.v[0][1], t.v[2][2] - t.v[0][2]};
      const double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
      EXPECT_GT(nrm[c.axis] * c.normal, 0.0);
      ++on_wall;
    }
    EXPECT_EQ(on_wall, 2);
    work_free(w);
  }
}

namespace {

// Every cell the pass hands over: its segments and side flags, in the order of the calls.
struct CellRecord {
  std::vector<FaceSegment> segments;
  CellSideFlags flags;
};
void record_cell(void* context, const FaceSegment* segments, int32_t count, const CellSideFlags& flags)
{
  static_cast<std::vector<CellRecord>*>(context)->push_back(CellRecord{{segments, segments + count}, flags});
}

bool same_cells(const std::vector<CellRecord>& a, const std::vector<CellRecord>& b)
{
  if (a.size() != b.size()) return false;
  for (size_t m = 0; m < a.size(); ++m) {
    if (std::memcmp(a[m].flags.side, b[m].flags.side, sizeof a[m].flags.side) != 0) return false;
    if (a[m].segments.size() != b[m].segments.size()) return false;
    for (size_t s = 0; s < a[m].segments.size(); ++s) {
      const FaceSegment& x = a[m].segments[s];
      const FaceSegment& y = b[m].segments[s];
      if (std::memcmp(x.start, y.start, sizeof x.start) != 0 || std::memcmp(x.end, y.end, sizeof x.end) != 0 ||
          x.start_attribute != y.start_attribute || x.end_attribute != y.end_attribute || x.tag != y.tag)
        return false;
    }
  }
  return true;
}

}  // namespace

// The cell pass that passes over boxes without dexel ends hands over the same cells in the same
// order, and reports solid on X edges alike, as the pass over every cell: whole works and
// display-block-sized ranges at odd offsets, on a pocket, a slot through the side, holes drilled
// through, cuts flush with the stock's walls, and empty and solid ranges; with the boundary
// rectangles' coverage in place as the display has it.
TEST(SurfaceCells, SkippingBoxesKeepsEveryCellOfTheFullPass)
{
  begin_cutting();
  struct Work {
    const char* name;
    double box[6];
    double pitch;
    void (*cut)(WorkModel& w);
  } works[] = {
      {"pocket and groove", {0, 0, 0, 20, 16, 10}, 0.5,
       [](WorkModel& w) {
         set_tool(FLAT, 5.0, 0.0, 30.0);
         for (double y : {5.3, 7.3, 9.3, 10.7}) {
           const double a[3] = {5.2, y, 5.6}, b[3] = {14.8, y, 5.6};
           move(w, a, b, 0.25);
         }
         set_tool(BALL, 3.0, 1.5, 30.0);
         const double a[3] = {6.1, 8.2, 5.0}, b[3] = {13.9, 8.2, 5.0};
         move(w, a, b, 0.25);
       }},
      {"slot through the side", {0, 0, 0, 20, 16, 10}, 0.5,
       [](WorkModel& w) {
         set_tool(FLAT, 6.0, 0.0, 30.0);
         const double a[3] = {-5, 8.2, 6.1}, b[3] = {25, 8.2, 6.1};
         move(w, a, b, 0.25);
       }},
      {"holes through", {0, 0, 0, 24, 18, 8}, 0.4,
       [](WorkModel& w) {
         set_tool(FLAT, 4.0, 0.0, 30.0);
         for (double x : {4.1, 12.0, 19.9}) {
           const double a[3] = {x, 9.3, 12}, b[3] = {x, 9.3, -2};
           move(w, a, b, 0.2);
         }
       }},
      {"cuts flush with the walls", {0, 0, 0, 20, 16, 10}, 0.5,
       [](WorkModel& w) {
         set_tool(FLAT, 4.0, 0.0, 30.0);
         const double a[3] = {2, -5, 6}, b[3] = {2, 21, 6};
         move(w, a, b, 0.25);
         const double c[3] = {-5, 14, 6}, d[3] = {25, 14, 6};
         move(w, c, d, 0.25);
       }},
  };
  for (const Work& wk : works) {
    SCOPED_TRACE(wk.name);
    WorkModel w;
    make_box(w, wk.box, wk.pitch);
    wk.cut(w);
    // The coverage of the boundary rectangles, as the display prepares it.
    std::vector<std::vector<uint8_t>> coverage_bytes;
    SideCoverage coverage;
    const int64_t grid_cells[3] = {w.cells_x, w.cells_y, w.cells_z};
    std::vector<double> first[3], last[3];
    std::vector<uint8_t> first_a[3], last_a[3];
    OuterEndTables ends[3];
    for (int32_t g = 0; g < 3; ++g) {
      const size_t n = static_cast<size_t>(grid_cells[g]);
      first[g].resize(n), last[g].resize(n), first_a[g].resize(n), last_a[g].resize(n);
      ends[g] = OuterEndTables{first[g].data(), last[g].data(), first_a[g].data(), last_a[g].data()};
      view_collect_outer_ends(w, g, ends[g]);
    }
    for (int32_t side = 0; side < 6; ++side)
      coverage_bytes.emplace_back(static_cast<size_t>(grid_cells[side >> 1]), uint8_t{COVERAGE_UNTESTED});
    for (int32_t side = 0; side < 6; ++side) {
      coverage.side[side] = coverage_bytes[static_cast<size_t>(side)].data();
      const BoundarySide b = view_boundary_side(w, side, ends[side >> 1], coverage.side[side]);
      view_boundary_rectangles(b, 0, b.n_first - 1, 0, b.n_second - 1, 1,
                               [](void*, int32_t, const double[4][3], uint8_t, const double[3]) { return 1; },
                               nullptr);
    }
    const int32_t cx = w.nx - 1, cy = w.ny - 1, cz = w.nz - 1;
    struct Range {
      int32_t i0, i1, j0, j1, k0, k1;
    } ranges[] = {
        {0, cx, 0, cy, 0, cz},                  // the whole work
        {3, 3 + 13, 2, 2 + 11, 5, 5 + 9},       // a block inside
        {cx - 10, cx, cy - 7, cy, cz - 12, cz}, // a corner block
        {0, cx, 0, cy, cz - 1, cz},             // the top layer of cells
        {0, cx, 0, cy, 0, 1},                   // the bottom layer
        {5, 6, 5, 6, 0, 2},                     // a couple of cells inside the material
    };
    int64_t visited_cells = 0;
    for (const Range& r : ranges) {
      SCOPED_TRACE(testing::Message() << r.i0 << ".." << r.i1 << " " << r.j0 << ".." << r.j1 << " " << r.k0 << ".."
                                      << r.k1);
      std::vector<CellRecord> full, skipping;
      CellPassSinks sinks;
      sinks.cell = record_cell;
      cell_pass_skip_cells = 0;
      sinks.context = &full;
      const int32_t full_x = view_run_cell_pass(w, r.i0, r.i1, r.j0, r.j1, r.k0, r.k1, coverage, sinks);
      cell_pass_skip_cells = 1;
      sinks.context = &skipping;
      const int32_t skipping_x = view_run_cell_pass(w, r.i0, r.i1, r.j0, r.j1, r.k0, r.k1, coverage, sinks);
      EXPECT_EQ(skipping_x, full_x);
      EXPECT_TRUE(same_cells(skipping, full)) << full.size() << " cells, " << skipping.size() << " skipping";
      // Stretches of layers side by side on the helpers, handed over here in order.
      std::vector<CellRecord> side_by_side;
      sinks.context = &side_by_side;
      sinks.side_by_side = 1;
      sinks.before_row = [](void*) {};
      for (int64_t stretch : {int64_t{1} << 20, int64_t{200}}) {  // one wave of stretches, many waves
        side_by_side.clear();
        cell_pass_stretch_cells = stretch;
        {
          const WorkCutThreadsScope helpers;
          EXPECT_EQ(view_run_cell_pass(w, r.i0, r.i1, r.j0, r.j1, r.k0, r.k1, coverage, sinks), full_x);
        }
        cell_pass_stretch_cells = int64_t{1} << 20;
        EXPECT_TRUE(same_cells(side_by_side, full)) << full.size() << " cells, " << side_by_side.size() << " side by side";
      }
      visited_cells += static_cast<int64_t>(full.size());
    }
    EXPECT_GT(visited_cells, 100);
    work_free(w);
  }
  end_cutting();
}

}  // namespace surface_extract_test
