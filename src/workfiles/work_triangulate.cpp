// Triangulation of a whole work for export: an untouched box as its six boundary rectangles, any
// other work as the closed surface of its cells (closed_surface.cpp), in the work's placed
// coordinates and streamed to a facet sink (the STL writer).
// Any thread, on a work nobody changes meanwhile. Allocates, for the duration of the call only, the
// six coverage arrays and one set of outer-end tables (untouched box) or two node layers per helper
// of the pass (any other work), and the triangles of one wave of slabs (closed_surface.h).
#include <cstdlib>
#include <cstring>

#include "workfiles/closed_surface.h"
#include "workfiles/stl_export.h"
#include "workfiles/surface_extract.h"
#include "workmodel/work_cut_threads.h"
#include "workmodel/work_model.h"

int32_t triangulate_alloc_failure_countdown = -1;

namespace {

void* checked_alloc(size_t bytes)
{
  if (triangulate_alloc_failure_countdown == 0) {
    triangulate_alloc_failure_countdown = -1;
    return nullptr;
  }
  if (triangulate_alloc_failure_countdown > 0) --triangulate_alloc_failure_countdown;
  return std::malloc(bytes > 0 ? bytes : 1);
}

void export_polygon(void* context, const double (*vertices)[3], const uint8_t*, int32_t count)
{
  ExportTriangulation& c = *static_cast<ExportTriangulation*>(context);
  if (c.error < 0 || count < 3) return;
  double v[CELL_SEGMENT_MAX + 1][3];
  const bool move = c.placement.rotated || c.placement.translated;
  for (int32_t m = 0; m < count; ++m) {
    std::memcpy(v[m], vertices[m], sizeof v[m]);
    if (move) view_export_transform_point(c.placement, v[m]);
  }
  for (int32_t m = 1; m + 1 < count; ++m) {
    const int32_t r = c.sink->triangle(c.sink->context, *c.facet_count, v[0], v[m], v[m + 1]);
    if (r < 0) {
      c.error = r;
      return;
    }
  }
}

int32_t export_rectangle(void* context, int32_t, const double corners[4][3], uint8_t, const double normal[3])
{
  ExportTriangulation& c = *static_cast<ExportTriangulation*>(context);
  if (c.error < 0) return 1;
  double n[3] = {normal[0], normal[1], normal[2]};
  double p[4][3];
  std::memcpy(p, corners, sizeof p);
  if (c.placement.rotated) {
    const double* r = c.placement.rotation;
    const double t[3] = {n[0], n[1], n[2]};
    for (int32_t k = 0; k < 3; ++k) n[k] = r[k] * t[0] + r[3 + k] * t[1] + r[6 + k] * t[2];
  }
  if (c.placement.rotated || c.placement.translated)
    for (auto& q : p) view_export_transform_point(c.placement, q);
  int32_t r = c.sink->rectangle(c.sink->context, n, p[0], p[1], p[3]);
  if (r >= 0) r = c.sink->rectangle(c.sink->context, n, p[2], p[3], p[1]);
  if (r < 0) {
    c.error = r;
    return 1;
  }
  *c.facet_count += 2;
  return 1;
}

// Every dexel of every grid is one segment from the first to the last grid coordinate of its axis.
bool grid_is_untouched(int32_t capacity, int64_t cells, const int32_t* counts, const double* positions,
                       double first, double last)
{
  for (int64_t cell = 0; cell < cells; ++cell) {
    if (counts[cell] != 2) return false;
    const double* p = positions + cell * capacity;
    if (p[0] != first || p[1] != last) return false;
  }
  return true;
}

}  // namespace

void view_export_transform_point(const ExportPlacement& placement, double point[3])
{
  if (placement.rotated) {
    const double* r = placement.rotation;
    const double p[3] = {point[0], point[1], point[2]};
    for (int32_t k = 0; k < 3; ++k) point[k] = r[k] * p[0] + r[3 + k] * p[1] + r[6 + k] * p[2];
  }
  if (placement.translated)
    for (int32_t k = 0; k < 3; ++k) point[k] += placement.translation[k];
}

ExportPlacement view_export_placement(const WorkModel& work)
{
  ExportPlacement e;
  if (work_classify_orientation(work) != 1) {
    e.rotated = 1;
    std::memcpy(e.rotation, work.placement, sizeof e.rotation);
  }
  const double* t = work.placement + 9;
  if (t[0] != 0.0 || t[1] != 0.0 || t[2] != 0.0) {
    e.translated = 1;
    std::memcpy(e.translation, t, sizeof e.translation);
  }
  return e;
}

void view_join_cell_polygons(const FaceSegment* segments, int32_t count, const CellSideFlags& flags,
                             ExportTriangulation& export_state)
{
  view_assemble_cell_polygons(segments, count, flags, 1, export_polygon, &export_state);
}

void view_export_boundary_rectangles(const BoundarySide& side, ExportTriangulation& export_state)
{
  view_boundary_rectangles(side, 0, side.n_first - 1, 0, side.n_second - 1, 0, export_rectangle, &export_state);
}

int32_t view_triangulate_work(const WorkModel& work, const ExportFacetSink& sink, int64_t& facet_count)
{
  facet_count = 0;
  if (work.nx < 2 || work.ny < 2 || work.nz < 2 || work.z_counts == nullptr || work.coords_x == nullptr)
    return STL_EXPORT_NO_WORK;

  ExportTriangulation context;
  context.sink = &sink;
  context.placement = view_export_placement(work);
  context.facet_count = &facet_count;

  // An untouched box is its six rectangles; any other work is the closed surface of its cells (the
  // merged rectangles and the cell polygons of the display do not meet edge for edge, and the
  // grids' disagreement about a cut flush with a side leaves them open there).
  const bool untouched =
      grid_is_untouched(work.capacity_x, work.cells_x, work.x_counts, work.x_positions, work.coords_x[0],
                        work.coords_x[work.nx - 1]) &&
      grid_is_untouched(work.capacity_y, work.cells_y, work.y_counts, work.y_positions, work.coords_y[0],
                        work.coords_y[work.ny - 1]) &&
      grid_is_untouched(work.capacity_z, work.cells_z, work.z_counts, work.z_positions, work.coords_z[0],
                        work.coords_z[work.nz - 1]);
  if (!untouched) {
    const size_t layer_bytes =
        static_cast<size_t>(work.nx) * static_cast<size_t>(work.ny) * static_cast<size_t>(CUT_PARTICIPANTS_MAX);
    uint8_t* layers[2] = {static_cast<uint8_t*>(checked_alloc(layer_bytes)), nullptr};
    if (layers[0] != nullptr) layers[1] = static_cast<uint8_t*>(checked_alloc(layer_bytes));
    if (layers[1] != nullptr) view_export_closed_surface(work, layers, context);
    const bool allocated_layers = layers[1] != nullptr;
    std::free(layers[0]);
    std::free(layers[1]);
    if (!allocated_layers) return STL_EXPORT_NO_MEMORY;
    return context.error < 0 ? context.error : STL_EXPORT_OK;
  }

  // Coverage arrays and one set of outer-end tables.
  SideCoverage coverage;
  const int64_t side_cells[6] = {work.cells_x, work.cells_x, work.cells_y, work.cells_y, work.cells_z, work.cells_z};
  int64_t largest = work.cells_x;
  if (work.cells_y > largest) largest = work.cells_y;
  if (work.cells_z > largest) largest = work.cells_z;
  OuterEndTables ends;
  bool allocated = true;
  for (int32_t s = 0; s < 6 && allocated; ++s) {
    coverage.side[s] = static_cast<uint8_t*>(checked_alloc(static_cast<size_t>(side_cells[s])));
    if (coverage.side[s] == nullptr)
      allocated = false;
    else
      std::memset(coverage.side[s], COVERAGE_UNTESTED, static_cast<size_t>(side_cells[s]));
  }
  if (allocated) {
    ends.first_position = static_cast<double*>(checked_alloc(static_cast<size_t>(largest) * sizeof(double)));
    ends.last_position = static_cast<double*>(checked_alloc(static_cast<size_t>(largest) * sizeof(double)));
    ends.first_attribute = static_cast<uint8_t*>(checked_alloc(static_cast<size_t>(largest)));
    ends.last_attribute = static_cast<uint8_t*>(checked_alloc(static_cast<size_t>(largest)));
    allocated = ends.first_position && ends.last_position && ends.first_attribute && ends.last_attribute;
  }
  auto free_ends = [&]() {
    std::free(ends.first_position);
    std::free(ends.last_position);
    std::free(ends.first_attribute);
    std::free(ends.last_attribute);
    ends = OuterEndTables{};
  };
  auto free_coverage = [&]() {
    for (uint8_t*& c : coverage.side) {
      std::free(c);
      c = nullptr;
    }
  };
  if (!allocated) {
    free_ends();
    free_coverage();
    return STL_EXPORT_NO_MEMORY;
  }

  // Boundary rectangles: Z grid (sides 4, 5), Y grid (2, 3), X grid (0, 1).
  static const int32_t GRID_OF_PAIR[3] = {2, 1, 0};
  static const int32_t FIRST_SIDE[3] = {4, 2, 0};
  for (int32_t pair = 0; pair < 3 && context.error == 0; ++pair) {
    view_collect_outer_ends(work, GRID_OF_PAIR[pair], ends);
    for (int32_t s = FIRST_SIDE[pair]; s < FIRST_SIDE[pair] + 2 && context.error == 0; ++s) {
      const BoundarySide side = view_boundary_side(work, s, ends, coverage.side[s]);
      view_export_boundary_rectangles(side, context);
    }
  }
  free_ends();

  free_coverage();
  return context.error < 0 ? context.error : STL_EXPORT_OK;
}
