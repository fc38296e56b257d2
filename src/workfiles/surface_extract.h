// Surface extraction from the three dexel grids, shared by the STL export (work_triangulate.cpp)
// and the view's block mesher: edge classification, the vertex rule, face segments and the cell
// pass (surface_extract.cpp), polygon assembly and boundary rectangles (surface_polygons.cpp).
//
// Lattice: node (i, j, k) is (coords_x[i], coords_y[j], coords_z[k]); cell (i, j, k) is the box
// between nodes i..i+1, j..j+1, k..k+1. Every cell edge lies on a dexel line of the grid parallel
// to it. Cell faces and grid sides are numbered 0 x-min, 1 x-max, 2 y-min, 3 y-max, 4 z-min,
// 5 z-max. Positions are compared exactly everywhere; no tolerance is applied.
//
// Everything here is plain computation over caller-owned tables: no GL, no Qt, no process-wide
// state. Per-cell buffers are fixed locals. The results leave through sinks (function pointer plus
// context), so a display driver and the export driver run the same code. Any thread may call it
// on a work that no other thread changes meanwhile.
#pragma once

#include "workmodel/work_model.h"

#include <cstdint>

struct WorkModel;

// How the solid of one dexel meets a cell edge [lo, hi] ("past" = the solid continues beyond).
enum EdgeCode : int32_t {
  EDGE_EMPTY = 0,                   // no solid
  EDGE_FULL = 1,                    // from past lo to past hi
  EDGE_START_AT_LO = 2,             // starts at lo, continues past hi        (lo)
  EDGE_END_AT_HI = 3,               // from past lo, ends at hi               (hi)
  EDGE_EXACT = 4,                   // exactly lo..hi                         (lo, hi)
  EDGE_START_INSIDE = 5,            // starts at s inside, past hi            (s)
  EDGE_START_INSIDE_END_AT_HI = 6,  // s..hi                                  (s, hi)
  EDGE_END_INSIDE = 7,              // from past lo, ends at e inside         (e)
  EDGE_START_AT_LO_END_INSIDE = 8,  // lo..e                                  (lo, e)
  EDGE_INSIDE = 9,                  // s..e, both inside                      (s, e)
  EDGE_TOUCH_LO = 10,               // a segment ends exactly at lo           (lo)
  EDGE_TOUCH_HI = 11,               // a segment starts exactly at hi         (hi)
};

// Classification of one cell edge: code, 0-2 crossings along the edge's own axis with the
// attribute bytes of the dexel ends there.
struct EdgeCrossings {
  int32_t code = EDGE_EMPTY;
  int32_t count = 0;
  double position[2] = {0.0, 0.0};
  uint8_t attribute[2] = {0, 0};
};

// One piece of the surface's outline on a cell face. Tags 0-5: the cell face in whose plane the
// segment is closed into a polygon; tags 10-15: a cut across the interior of face tag - 10.
struct FaceSegment {
  double start[3];
  double end[3];
  uint8_t start_attribute;
  uint8_t end_attribute;
  int32_t tag;
};

// Six faces with at most four edge segments and four cuts each.
constexpr int32_t CELL_SEGMENT_MAX = 48;

// Per grid side: 1 when the cell lies against that side and a boundary rectangle covers its face.
struct CellSideFlags {
  int32_t side[6] = {0, 0, 0, 0, 0, 0};
};

// State of one square of a grid side (the square whose lower corner is the node of that index).
enum SideCoverageState : uint8_t { COVERAGE_UNTESTED = 0, COVERAGE_COVERED = 1, COVERAGE_REJECTED = 2 };

// The six coverage arrays of a pass: sides 0/1 one byte per X-grid cell (y + z ny), sides 2/3 per
// Y-grid cell (z + x nz), sides 4/5 per Z-grid cell (x + y nx). Owned by the pass's driver.
struct SideCoverage {
  uint8_t* side[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// Per dexel cell of one grid: its first and its last end. An empty dexel has the first position at
// the last grid coordinate of its axis and the last position at the first, so neither lies on a
// side plane; its attributes are 0. Arrays owned by the caller, sized by the grid's cell count.
struct OuterEndTables {
  double* first_position = nullptr;
  double* last_position = nullptr;
  uint8_t* first_attribute = nullptr;
  uint8_t* last_attribute = nullptr;
};

// A closed polygon of a cell: n >= 3 vertices with the attribute bytes of the dexel ends there.
using SurfacePolygonSink = void (*)(void* context, const double (*vertices)[3], const uint8_t* attributes,
                                    int32_t count);

// A boundary rectangle of grid side `side`: corners c0..c3 (to be drawn as the triangles c0 c1 c3
// and c2 c3 c1, which face outward), the attribute byte of its first node and the side's outward
// normal. Returns 1 when the rectangle was taken (its squares are then marked covered), 0 when
// the sink declines it (the squares stay untested).
using SurfaceRectangleSink = int32_t (*)(void* context, int32_t side, const double corners[4][3],
                                         uint8_t attribute, const double normal[3]);

// ---------------------------------------------------------------------------------------------
// Edge classification and the vertex rule
// ---------------------------------------------------------------------------------------------

// Any dexel: count entries (pairs are solid segments) in positions / attributes, which the caller
// has already resolved to inline or heap storage.
EdgeCrossings view_classify_edge_entries(int32_t count, const double* positions, const uint8_t* attributes,
                                         double lo, double hi);
// A dexel of one grid cell, reading its heap block when the count exceeds the inline capacity.
EdgeCrossings view_classify_edge(int32_t inline_capacity, int32_t count, const double* cell_positions,
                                 const uint8_t* cell_attributes, double lo, double hi);
// A dexel of exactly one segment [positions[0], positions[1]].
EdgeCrossings view_classify_edge_single(const double positions[2], const uint8_t attributes[2], double lo,
                                        double hi);

// Edge numbering of a cell: X00 X10 X01 X11 (digits y, z), Y00 Y10 Y01 Y11 (x, z),
// Z00 Z10 Z01 Z11 (x, y); index = 4 * axis + first digit + 2 * second digit.
enum CellEdge : int32_t {
  EDGE_X00 = 0, EDGE_X10, EDGE_X01, EDGE_X11,
  EDGE_Y00, EDGE_Y10, EDGE_Y01, EDGE_Y11,
  EDGE_Z00, EDGE_Z10, EDGE_Z01, EDGE_Z11,
};

// Corrects one edge at its two vertices from the edges A, B (lower vertex) and C, D (upper
// vertex). neighbour_upper[n] is 1 when the vertex is neighbour n's upper end.
void view_apply_vertex_rule(const int32_t neighbour_upper[4], EdgeCrossings& edge, double lo, double hi,
                            const EdgeCrossings& a, const EdgeCrossings& b, const EdgeCrossings& c,
                            const EdgeCrossings& d);
// The vertex rule over the twelve edges of a cell in its fixed order; lo[e] / hi[e] bound edge e.
void view_apply_cell_vertex_rules(EdgeCrossings edges[12], const double lo[12], const double hi[12]);

// ---------------------------------------------------------------------------------------------
// Face segments and the cell pass
// ---------------------------------------------------------------------------------------------

// Appends the segments of cell face `face` (0-5) of the cell whose lower node is `low` and upper
// node `high` (x, y, z each) to segments / count (room for CELL_SEGMENT_MAX).
void view_build_face_segments(int32_t face, const double low[3], const double high[3], const CellSideFlags& flags,
                              const EdgeCrossings edges[12], FaceSegment* segments, int32_t& count);

// The side flags of cell (i, j, k) from the coverage arrays (a null array reads as untested).
CellSideFlags view_cell_side_flags(const WorkModel& work, int32_t i, int32_t j, int32_t k,
                                   const SideCoverage& coverage);

// Fills the outer-end tables of one grid (0 X, 1 Y, 2 Z) of the work's current level.
void view_collect_outer_ends(const WorkModel& work, int32_t grid, OuterEndTables& tables);

// Polygon assembly of one cell: joins the segments into closed polygons and hands each to the
// sink. With export_form set, segments lying in a face a boundary rectangle covers (side flag set)
// are left out of the polygons of that face.
void view_assemble_cell_polygons(const FaceSegment* segments, int32_t count, const CellSideFlags& flags,
                                 int32_t export_form, SurfacePolygonSink sink, void* context);

// A cell with more than two face segments, with its side flags: the driver's polygon assembly
// (view_join_cell_polygons for export, the display's own for the view).
using SurfaceCellSink = void (*)(void* context, const FaceSegment* segments, int32_t count,
                                 const CellSideFlags& flags);

// What one run of the cell pass needs besides the work and its cell box.
struct CellPassSinks {
  SurfaceCellSink cell = nullptr;
  void* context = nullptr;
  // Called before each row of cells (the display's message pump); may be null. Side by side, it is
  // called before the stretches are cut out and before each stretch's cells are passed on.
  void (*before_row)(void* context) = nullptr;
  // 1: stretches of cell layers are extracted side by side on the cut's helper threads (when they
  // run and no other thread holds them), their cells passed to `cell` on the calling thread in
  // the order of the pass on one thread. The sinks are only ever called on the calling thread.
  int32_t side_by_side = 0;
};

// The cell pass over cells i in [i0, i1), j in [j0, j1), k in [k0, k1) of the work's current
// level. Returns 1 when at least one cell had solid on one of its X edges, else 0. Only cells with
// a dexel end on one of their edges can carry surface: they are marked from the ends of the lines
// through the range and visited, the rest passed over, in the order of a pass over every cell
// (k, then j, then i), so the surface is the same. Allocates one bit per cell of a slab of cell
// layers (at most half a megabyte) for the length of the call; without it, every cell is visited.
// Test switch: 0 visits every cell.
extern int32_t cell_pass_skip_cells;
// Side by side, the most cells of one stretch of layers (tests set it low to make many waves).
extern int64_t cell_pass_stretch_cells;
int32_t view_run_cell_pass(const WorkModel& work, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int32_t k0,
                           int32_t k1, const SideCoverage& coverage, const CellPassSinks& sinks);

// ---------------------------------------------------------------------------------------------
// Boundary rectangles
// ---------------------------------------------------------------------------------------------

// One grid side as the rectangle pass sees it.
struct BoundarySide {
  int32_t side = 0;                        // 0-5
  int32_t n_first = 0, n_second = 0;       // in-plane node counts
  const double* first_coords = nullptr;    // n_first coordinates
  const double* second_coords = nullptr;   // n_second coordinates
  double plane = 0.0;                      // the side's plane coordinate
  const double* outer_positions = nullptr; // per node (a + b n_first): first end (even sides) or last end
  const uint8_t* outer_attributes = nullptr;
  uint8_t* coverage = nullptr;             // per square (a + b n_first)
};

// The side's boundary rectangles over squares a in [a0, a1), b in [b0, b1): greedy merge of squares
// whose four nodes have their outer end exactly on the plane (and, with same_attribute, the same
// attribute byte), each handed to the sink. Returns the number of rectangles the sink took.
int64_t view_boundary_rectangles(const BoundarySide& side, int32_t a0, int32_t a1, int32_t b0, int32_t b1,
                                 int32_t same_attribute, SurfaceRectangleSink sink, void* context);

// The side description of grid side `side` of a work with the given outer-end tables (of the grid
// perpendicular to the side) and coverage array.
BoundarySide view_boundary_side(const WorkModel& work, int32_t side, const OuterEndTables& tables,
                                uint8_t* coverage);
