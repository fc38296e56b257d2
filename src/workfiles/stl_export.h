// Saving the work's surface as an STL file (text, binary little-endian, binary big-endian): the
// facet writers with the export transform of the settings (stl_export.cpp) and the triangulation of
// the whole work that feeds them (work_triangulate.cpp).
// UI thread, or an unattended run's thread; one save at a time (the writer's state is
// process-wide for the duration of a save). Facets are formatted by the triangulation's helpers and
// written in large stretches as the surface is contoured: memory holds the facets of a few slabs of
// the work at a time (closed_surface.h), not the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "workfiles/surface_extract.h"
#include "definitions/machine_records.h"
#include "workmodel/work_model.h"

struct WorkModel;

// STL form of a save.
enum StlSaveMode : int32_t { STL_SAVE_TEXT = 0, STL_SAVE_BINARY_LE = 1, STL_SAVE_BINARY_BE = 2 };

// Result codes of the STL save and the triangulation.
enum StlExportResult : int32_t {
  STL_EXPORT_OK = 1,
  STL_EXPORT_CANNOT_CREATE = -31,  // the file (its temporary twin) cannot be created
  STL_EXPORT_WRITE_FAILED = -32,   // a write, the close or the rename into place failed
  STL_EXPORT_NO_MEMORY = -33,      // the coverage arrays or outer-end tables cannot be allocated
  STL_EXPORT_NO_WORK = -34,        // the work holds no grid
  STL_EXPORT_BAD_MODE = -35,       // a mode other than 0, 1, 2
  STL_EXPORT_TOO_MANY_FACETS = -36,  // more facets than a binary file's count can hold
};

// The writer's state, set at the start of a save and read by the facet writers.
struct StlExportState {
  std::FILE* stream = nullptr;
  int32_t mode = STL_SAVE_TEXT;
  int32_t transform_on = 0;
  int32_t rotation_on = 0;
  double translation[3] = {0, 0, 0};  // subtracted from every vertex
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column layout, applied after the subtraction
  uint16_t attribute_word = 0;
  int32_t write_failed = 0;  // set by the first failed write; the save then fails
};

extern StlExportState stl_export_state;

// Writes one facet with the given normal (both through the export transform); does not count it.
// Returns 1, or STL_EXPORT_WRITE_FAILED.
int32_t stl_write_facet(const double normal[3], const double v1[3], const double v2[3], const double v3[3]);
// Writes one facet whose normal is computed from its transformed vertices and adds 1 to the
// counter; writes nothing and leaves the counter for a triangle with two vertices equal in float32
// or without area. Returns 1 (written), 0 (skipped) or STL_EXPORT_WRITE_FAILED.
int32_t stl_write_triangle_facet(int64_t& facet_count, const double v1[3], const double v2[3], const double v3[3]);

// Room a formatted facet may take (a text facet with the widest numbers stays well below it).
constexpr size_t STL_FACET_BYTES_MAX = 4096;
// Formats into out (STL_FACET_BYTES_MAX bytes) the facet stl_write_triangle_facet writes for the
// triangle, in the form, byte order and export transform of `format`; returns its length, 0 for a
// triangle the writer leaves out. Reads nothing but `format`: any thread, several at once.
// Room stl_format_triangle_facet needs in the form of `format`.
inline size_t stl_facet_room(const StlExportState& format)
{
  return format.mode == STL_SAVE_TEXT ? STL_FACET_BYTES_MAX : 50;
}
size_t stl_format_triangle_facet(const StlExportState& format, const double v1[3], const double v2[3],
                                 const double v3[3], unsigned char* out);

// Export transform of the placement applied to the work's grid coordinates before the writer.
struct ExportPlacement {
  int32_t rotated = 0;
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column layout
  int32_t translated = 0;
  double translation[3] = {0, 0, 0};
};

// In place: rotation first (when rotated), then translation (when translated).
void view_export_transform_point(const ExportPlacement& placement, double point[3]);
// The export placement of a work: its placement's rotation unless the orientation is the identity,
// and its translation unless it is zero.
ExportPlacement view_export_placement(const WorkModel& work);

// Receives the triangulation's facets. rectangle: one facet with an axis normal (two per boundary
// rectangle), counted by the triangulation; triangle: one fan triangle, which the sink counts in
// facet_count when it writes it. Both return 1 or 0 on success and a negative code to stop. The
// calls come one at a time and in order, but triangles may come on one of the cut's helper
// threads while the triangulation runs (closed_surface.h).
// With format and write both set, the closed surface's triangles do not go to `triangle`: the
// triangulation formats them itself (stl_format_triangle_facet with `format`, which must stay put
// until it returns) where they are made, and hands write the formatted facets in stretches of
// many, in order, one call at a time, on whichever thread; the facets in them are counted by the
// triangulation. write returns 1 or a negative code to stop.
struct ExportFacetSink {
  void* context = nullptr;
  int32_t (*rectangle)(void* context, const double normal[3], const double v1[3], const double v2[3],
                       const double v3[3]) = nullptr;
  int32_t (*triangle)(void* context, int64_t& facet_count, const double v1[3], const double v2[3],
                      const double v3[3]) = nullptr;
  const StlExportState* format = nullptr;
  int32_t (*write)(void* context, const unsigned char* bytes, size_t size) = nullptr;
};

// The writer's sink (stl_write_facet / stl_write_triangle_facet); with formatted set, the closed
// surface's facets are formatted by the triangulation and written in large stretches.
ExportFacetSink stl_export_sink(bool formatted = false);

// One export triangulation under way: where facets go, the placement, the count and the first
// error of the sink (negative), after which nothing more is handed over.
struct ExportTriangulation {
  const ExportFacetSink* sink = nullptr;
  ExportPlacement placement;
  int64_t* facet_count = nullptr;
  int32_t error = 0;
};

// Export form of polygon assembly: joins one cell's segments (leaving out faces a boundary
// rectangle covers), places every polygon and hands its fan triangles to the sink.
void view_join_cell_polygons(const FaceSegment* segments, int32_t count, const CellSideFlags& flags,
                             ExportTriangulation& export_state);
// Export form of the boundary rectangles of one whole side: two facets with the placed side
// normal per rectangle, counted by two.
void view_export_boundary_rectangles(const BoundarySide& side, ExportTriangulation& export_state);

// Test hook: how many more allocations of the triangulation's tables succeed before one fails
// (negative: none fails). The failing allocation resets it to -1.
extern int32_t triangulate_alloc_failure_countdown;

// Triangulates the whole surface of the work's current level in placed coordinates into the sink: an
// untouched box as six rectangles, any other work as a closed surface in which every edge is shared
// by exactly two facets in opposite directions.
// facet_count holds the number of facets handed over and written. Returns 1, STL_EXPORT_NO_MEMORY
// (nothing handed over), STL_EXPORT_NO_WORK, or the sink's negative code.
int32_t view_triangulate_work(const WorkModel& work, const ExportFacetSink& sink, int64_t& facet_count);

// Saves the work's surface as STL: mode 0 text, 1 binary little-endian, 2 binary big-endian. With
// export_in_work set and a table offset or rotation, every vertex has the table offset subtracted
// and is turned by the inverse table rotation (9 values, column layout; normals turned too). The
// file is written to a temporary file in the same folder and renamed into place, so a failed save
// leaves no partial file and keeps an existing one. facets_written (optional) receives the count.
// Returns 1 or a negative StlExportResult; shows no message (the save command reports it).
int32_t workfile_save_stl(const WorkModel& work, const std::string& path, int32_t mode, int32_t export_in_work,
                          int32_t table_rotated, const double inverse_table_rotation[9], const double table_offset[3],
                          int64_t* facets_written = nullptr);
