// STL files (text, binary little-endian, binary big-endian) read into triangle arrays, and the
// per-triangle bounds that the part meshes, the mesh tool and the import use.
#pragma once

#include <cstdint>
#include <string>

// One triangle: unit normal x, y, z, then vertex 1, vertex 2, vertex 3 (x, y, z each).
struct StlTriangle {
    double v[12];
};

// Per triangle: axis-parallel class (0 plane normal to X, 1 to Y, 2 to Z, 3 general), the plane
// equation (a, b, c, d with a x + b y + c z + d = 0), and the minimum and maximum corner.
struct TriangleBounds {
    int32_t axis_class;
    double plane[4];
    double min[3];
    double max[3];
};

// Kind of an STL file.
enum StlKind {
    STL_KIND_NONE = 0,           // cannot be opened, empty or not an STL file
    STL_KIND_TEXT = 1,
    STL_KIND_BINARY_LE = 2,
    STL_KIND_BINARY_BE = 3,
};

// Result codes.
enum {
    STL_OK = 1,
    STL_ERR_OPEN = -1,       // the file cannot be opened
    STL_ERR_TRUNCATED = -2,  // a binary file shorter than its facet count needs
    STL_ERR_FORMAT = -3,     // text facets that do not form triangles
    STL_ERR_COUNT = -4,      // more facets in the file than the array holds
};

StlKind stl_detect_kind(const std::string& path);
int32_t stl_count_facets(StlKind kind, const std::string& path);
int stl_read_triangles(StlKind kind, int32_t count, const std::string& path, const double offset[3],
                       double min_corner[3], double max_corner[3], StlTriangle* triangles);
int stl_read_triangles_along_tool_axis(StlKind kind, int32_t count, const std::string& path,
                                       const double offset[3], double min_corner[3], double max_corner[3],
                                       StlTriangle* triangles);
void stl_build_triangle_bounds(int32_t count, const StlTriangle* triangles, TriangleBounds* bounds);
void stl_sort_triangles_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds);
