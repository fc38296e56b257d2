// STL import into the dexel grids: the crossing import of every line of a grid with the mesh, the
// height import along an STL axis with its smoothing filter, the import transforms (scale and
// mirror, the placement into a base shape's grid frame), the extent that sizes a new work, the two
// point-in-triangle tests and the exact directions of axis and 45-degree planes.
//
// UI thread only, inside a load. The crossing import keeps one line buffer of DEXEL_CELL_MAX
// entries for the whole call and allocates heap arrays for lines longer than the inline capacity;
// nothing else is allocated.
#pragma once

#include <cstdint>
#include <string>

#include "definitions/stl.h"
#include "workmodel/work_model.h"

struct WorkModel;

// Placement of imported vertices into the grid frame of a base shape; ready only between
// stl_setup_import_placement and stl_clear_import_placement.
struct ImportPlacement {
    int32_t ready = 0;
    int32_t translate = 0;
    int32_t rotate = 0;
    int32_t needed = 0;
    double inverse_rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // column layout of the placement
    double negated_translation[3] = {0, 0, 0};
};
extern ImportPlacement import_placement_state;

// Results of the imports besides 1.
enum StlImportResult : int32_t {
    // A line would receive more crossings than a line can hold (DEXEL_CELL_MAX); a message was
    // shown and the import refused.
    STL_IMPORT_TOO_MANY_CROSSINGS = -20,
};

// Fills import_placement_state for a target whose placement is the work's (see the .cpp).
void stl_setup_import_placement(const WorkModel& target);
// ready, translate, rotate and needed back to 0.
void stl_clear_import_placement();
// Scales X, Y, Z (those switched on) about their centres, then mirrors them about their planes.
void stl_apply_scale_mirror(double p[3]);
// 1 when any axis is scaled or mirrored.
int32_t stl_scale_mirror_active();
// Carries p from the file's coordinates into the target's grid frame (import_placement_state).
void stl_place_vertex(double p[3]);
// Point in a triangle (9 doubles) in the coordinates a and b: 1 near a vertex (closer than 0.01),
// 2 on an edge, 3 inside, 0 outside.
int32_t stl_point_in_triangle(const double triangle[9], int32_t a, int32_t b, const double point[3]);
// Exact classification: 1-3 the point is vertex 1-3; 4-6 on the axis-parallel edge P1-P2, P2-P3,
// P3-P1; 7 inside or on another edge; 0 outside.
int32_t stl_classify_point_in_triangle(const double triangle[9], int32_t a, int32_t b, const double point[3]);
// Unit direction of v (untouched out for a zero vector); the 45-degree directions in an axis plane
// are given exactly as (+-1, +-1, 0) and the like.
void stl_exact_direction(const double v[3], double out[3]);

// Extent of every vertex of the file after stl_apply_scale_mirror; max from -9999999, min from
// +9999999. Facets with a vertex that is not a finite number are left out.
void stl_transformed_extent(StlKind kind, const std::string& path, double max_out[3], double min_out[3]);

// Every crossing of every line of one grid direction (u, v span the grid plane, w runs along the
// lines) with the mesh, appended unsorted to the line's entries with its crossing flag byte
// (1 u at the triangle's smallest u, 2 at its largest, 4 v at its smallest, 8 at its largest).
// The counts are zeroed first; the extent along w is reset and widened by every crossing.
// Returns 1, STL_IMPORT_TOO_MANY_CROSSINGS, STL_ERR_OPEN, or the code of work_store_cell.
int32_t stl_import_dexel_columns(StlKind kind, const std::string& path, int32_t u, int32_t v, int32_t w,
                                 const double origin[3], double extent_max[3], double extent_min[3], double pitch,
                                 int32_t cells_u, int32_t last_u, int32_t last_v, int64_t cell_count,
                                 int32_t capacity, int32_t* counts, double* positions, uint8_t* attributes,
                                 int32_t* values);
// The crossings of all three grids of a work (Z, X, then Y lines) with the mesh, at the work's own
// origin, extent and pitch. Returns 1 or the first failing code of stl_import_dexel_columns.
int32_t stl_import_crossings(StlKind kind, const std::string& path, WorkModel& work);
// Height map along the axis w with sign (+1 seen from +w, -1 from -w): every cell gets one
// segment from the extent's far end to the first surface met. Returns 1 or STL_ERR_OPEN.
int32_t stl_import_height_grid(StlKind kind, const std::string& path, int32_t u, int32_t v, int32_t w,
                               int32_t sign, const double origin[3], double extent_max[3], double extent_min[3],
                               double pitch, int32_t cells_u, int32_t last_u, int32_t last_v, int64_t cell_count,
                               int32_t last_w, int32_t capacity, int32_t* counts, double* positions,
                               uint8_t* attributes, int32_t* values);
// Fills one-cell gaps of a height grid down to (up to) the base height, along rows then columns.
void stl_smooth_height_grid(int32_t sign, int32_t cells_u, int32_t cells_v, int32_t capacity, double* positions,
                            double base);

// The STL branch of workfile_read: a new work (work released first) from the file. Returns 1,
// WORKFILE_BAD_DATA (not STL, no finite vertex, an unusable pitch, too many crossings on a line;
// nx 0), or an allocation or grid-size code (nx 0); WORKEDIT_BUSY (work untouched) while another
// long edit runs: the import holds the long-edit guard.
int32_t workfile_read_stl(WorkModel& work, const std::string& path, const double import_placement_matrix[12],
                          double pitch, int32_t stl_axis);
