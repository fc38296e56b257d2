// Temporary stand-ins for the STL routines and triangle bounds, until the owners' are merged.
#pragma once

#include <cstdint>
#include <string>

struct StlTriangle {
    double normal[3];
    double vertex[3][3];
};

// Box of the triangle at the same index. stl_build_triangle_bounds fills the corners, zeroes plane
// and sets axis_class to 3.
struct TriangleBounds {
    int32_t axis_class;
    double plane[4];
    double min_corner[3];
    double max_corner[3];
};

enum StlKind : int32_t { STL_KIND_NONE = 0, STL_KIND_TEXT = 1, STL_KIND_BINARY_LE = 2, STL_KIND_BINARY_BE = 3 };

StlKind stl_detect_kind(const std::string& path);
int32_t stl_count_facets(StlKind kind, const std::string& path);
// triangles needs room for count entries. The corners describe the vertices after offset was
// added, and the result is the number written, lower than count when the file holds fewer.
int32_t stl_read_triangles(StlKind kind, int32_t count, const std::string& path, const double offset[3],
                           double min_corner[3], double max_corner[3], StlTriangle* triangles);
void stl_build_triangle_bounds(int32_t count, const StlTriangle* triangles, TriangleBounds* bounds);
void stl_sort_triangles_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds);
