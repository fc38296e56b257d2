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
    STL_KIND_NONE = 0,  // cannot be opened, empty or not an STL file
    STL_KIND_TEXT = 2,
    STL_KIND_BINARY_LE = 3,
    STL_KIND_BINARY_BE = 4,
};

// Result codes.
enum {
    STL_OK = 1,
    STL_ERR_OPEN = -1,       // the file cannot be opened
    STL_ERR_TRUNCATED = -2,  // a binary file shorter than its facet count needs
    STL_ERR_FORMAT = -3,     // text facets that do not form triangles
    STL_ERR_COUNT = -4,      // more facets in the file than the array holds
};

// Kind of the file at path (binary tests first, then a "facet" within the first 256 bytes).
StlKind stl_detect_kind(const std::string& path);
// Number of facets: the header count of a binary file, the "endfacet" lines of a text file up to
// "endsolid"; 0 for STL_KIND_NONE or an unreadable file.
int32_t stl_count_facets(StlKind kind, const std::string& path);
// Reads at most count facets into triangles (count x StlTriangle), the offset added to every vertex,
// and writes the extent of the stored vertices (from +1e11 / -1e11). While load_rotation_on is set
// every vertex (after the offset) is turned about the load centre and every normal with it. Never writes past count
// records. Returns the number of triangles stored, or a negative STL_ERR_ code (a message is shown
// for a truncated binary file or a facet count above the array).
int stl_read_triangles(StlKind kind, int32_t count, const std::string& path, const double offset[3],
                       double min_corner[3], double max_corner[3], StlTriangle* triangles);
// The same reading, with every normal and vertex turned into the angle-head direction when the
// machine has an angle head (angle_head_active, angle_head_angles).
int stl_read_triangles_along_tool_axis(StlKind kind, int32_t count, const std::string& path,
                                       const double offset[3], double min_corner[3], double max_corner[3],
                                       StlTriangle* triangles);
// One TriangleBounds per triangle: class, plane, minimum and maximum corner.
void stl_build_triangle_bounds(int32_t count, const StlTriangle* triangles, TriangleBounds* bounds);
// Reorders both arrays together by the top (max z of the bounds), highest first; equal tops keep
// their order.
void stl_sort_triangles_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds);
// Selection sort of one chunk by top, highest first (equal tops gathered in index order).
void stl_sort_chunk_by_top(int32_t count, StlTriangle* triangles, TriangleBounds* bounds);
// One facet as the file holds it: normal, vertex 1, vertex 2, vertex 3. Binary vertex coordinates
// below 1e-14 are cleared; nothing is snapped, offset or recomputed. While load_rotation_on is set
// (a work loaded with the rotation on) the normal and the vertices are turned by the load rotation. A negative result stops the
// scan with that result.
using StlFacetVisitor = int32_t (*)(void* context, const double facet[12]);
// Calls visit for every facet in file order (a text facet when its "endloop" is read, with its
// three vertices; a facet with fewer is passed over). With with_progress the bytes read are added
// to the progress (sim_progress_add, sim_progress_update); with pump_per_facet the message pump
// runs after every binary facet (a text file pumps once at "endsolid"). Returns 1, STL_ERR_OPEN,
// or the visitor's negative result.
int32_t stl_scan_facets(StlKind kind, const std::string& path, StlFacetVisitor visit, void* context,
                        int32_t with_progress, int32_t pump_per_facet);
// Reverses the four bytes of every value in place.
void stl_swap_bytes32(uint32_t* values, int64_t count);
