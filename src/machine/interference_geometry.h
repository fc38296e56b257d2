// Geometry primitives of the interference tests: triangle bounds and planes, point-in-triangle
// classification, segments and triangle edges against triangles, moved boxes.
//
// A triangle is nine doubles: vertices A, B, C (x, y, z each). An StlTriangle holds them after its
// normal (StlTriangle::v + 3); the overloads taking an StlTriangle never read the stored normal.
#pragma once

#include <cstdint>

#include "definitions/stl.h"
#include "definitions/triangle_geometry.h"

struct WorkModel;

// Plane a x + b y + c z + d = 0 with (a, b, c) a unit vector whose first nonzero component is
// positive; a, b, c all exactly zero means "not computed yet".
struct TrianglePlane {
    double v[4];
};

// Result of a point-in-triangle classification; every value above 0 counts as inside.
enum PointTriangleClass {
    INTF_OUTSIDE = 0,
    INTF_NEAR_VERTEX = 1,  // closer than 0.01 to a vertex
    INTF_ON_EDGE = 2,      // two vertices seen in opposite directions
    INTF_INSIDE_Z = 21,    // inside; angle signs from the z components
    INTF_INSIDE_X = 22,
    INTF_INSIDE_Y = 23,
};

// Where point p lies against the triangle (3-D, by the angles under which p sees the vertices).
int intf_classify_point_in_triangle(const double vertices[9], const double p[3]);
// The same on the projection onto two coordinate axes (0 X, 1 Y, 2 Z); INSIDE is INTF_INSIDE_Z.
int intf_classify_point_in_triangle_2d(const double vertices[9], const double p[3], int first_axis,
                                       int second_axis);

// Segment start-end against a triangle whose plane is normal to axis normal_axis: 1 and the
// crossing point when it crosses the plane inside the triangle (ends included), else 0.
int intf_segment_crosses_triangle(const double plane[4], const double vertices[9], int normal_axis,
                                  int first_axis, int second_axis, const double start[3],
                                  const double end[3], double point[3]);
// The same for a plane of any direction (3-D classification).
int intf_segment_crosses_triangle_at(const double plane[4], const double vertices[9], const double start[3],
                                     const double end[3], double point[3]);

// 1 when one of the edges A-B, B-C, C-A of the part triangle crosses the target triangle.
int intf_triangle_edges_cross(const double target_vertices[9], const TriangleBounds& target_bounds,
                              const double part_vertices[9]);

// Bounds of the box [min, max] moved by offset (its eight corners, folded from the sentinels).
void intf_transformed_box_bounds(const double min_corner[3], const double max_corner[3],
                                 const double offset[3], double out_min[3], double out_max[3]);

// 1 when the triangle passes through solid material of one dexel grid direction within the cell
// range [inner_first, inner_last] x [outer_first, outer_last] (inclusive), else 0. The grid is given
// by its axes (line, inner, outer: 0 X, 1 Y, 2 Z), the stride of its cell index (cell = outer *
// stride + inner), the coordinate tables of its inner and outer axis, its inline capacity, count
// array and position storage; every cell is read where it lives, however long it is. The plane
// record is computed on the first segment that needs it when a, b and c are all zero (the caller
// zeroes it once per triangle, so the three directions share one computation); a triangle without
// area keeps an all-zero plane and never hits. Reads the grid only; allocates nothing.
int intf_triangle_hits_material(const double vertices[9], TrianglePlane& plane, int line_axis, int inner_axis,
                                int outer_axis, int32_t inner_first, int32_t inner_last, int32_t outer_first,
                                int32_t outer_last, int64_t stride, const double* inner_coords,
                                const double* outer_coords, int32_t capacity, const int32_t* counts,
                                const double* positions);
// The same for the grid `grid` of the work, passing over the blocks of lines whose spans in the
// work's line index (refreshed, work_line_index_refresh) miss the triangle's range along the
// lines; a stale block that seems to meet it is worked out first. Same result.
int intf_triangle_hits_material_indexed(const double vertices[9], TrianglePlane& plane, int line_axis, int inner_axis,
                                        int outer_axis, int32_t inner_first, int32_t inner_last, int32_t outer_first,
                                        int32_t outer_last, int64_t stride, const double* inner_coords,
                                        const double* outer_coords, int32_t capacity, const int32_t* counts,
                                        const double* positions, WorkModel& work, int32_t grid);
