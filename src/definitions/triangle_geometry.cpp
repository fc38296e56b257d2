#include "definitions/triangle_geometry.h"
#include "definitions/stl.h"

#include <cmath>

namespace {
constexpr double BOUNDS_SENTINEL = 1e12;
inline void cross(const double a[3], const double b[3], double out[3]) { triangle_cross(a, b, out); }
inline double dot(const double a[3], const double b[3]) { return triangle_dot(a, b); }
}  // namespace

void intf_triangle_bounds(const double vertices[9], double min_corner[3], double max_corner[3])
{
    // Folded in locals (no branches, no stores the next compare must wait for), then written once.
    double lo[3] = {BOUNDS_SENTINEL, BOUNDS_SENTINEL, BOUNDS_SENTINEL};
    double hi[3] = {-BOUNDS_SENTINEL, -BOUNDS_SENTINEL, -BOUNDS_SENTINEL};
    for (int p = 0; p < 3; ++p) {
        for (int k = 0; k < 3; ++k) {
            const double c = vertices[p * 3 + k];
            lo[k] = c < lo[k] ? c : lo[k];
            hi[k] = c > hi[k] ? c : hi[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        min_corner[k] = lo[k];
        max_corner[k] = hi[k];
    }
}

void intf_triangle_bounds(const StlTriangle& triangle, double min_corner[3], double max_corner[3])
{
    intf_triangle_bounds(triangle.v + 3, min_corner, max_corner);
}

void intf_triangle_plane(const double vertices[9], double plane[4])
{
    const double* a = vertices;
    double e1[3];
    double e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = vertices[3 + k] - a[k];
        e2[k] = vertices[6 + k] - a[k];
    }
    double n[3];
    cross(e1, e2, n);
    const double len = std::sqrt(dot(n, n));
    if (!(len > 0.0) || !std::isfinite(len)) {
        // A triangle without area (or with coordinates that are not finite) has no plane: an
        // all-zero plane matches no point and keeps NaN out of every later test.
        for (int k = 0; k < 4; ++k) plane[k] = 0.0;
        return;
    }
    for (int k = 0; k < 3; ++k) plane[k] = n[k] / len;
    plane[3] = -(plane[0] * a[0] + plane[1] * a[1] + plane[2] * a[2]);
    if (plane[0] != 0.0 && plane[0] < 0.0) {
        for (int k = 0; k < 4; ++k) plane[k] = -plane[k];
    } else if (plane[0] == 0.0 && plane[1] != 0.0 && plane[1] < 0.0) {
        for (int k = 1; k < 4; ++k) plane[k] = -plane[k];
    } else if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] < 0.0) {
        plane[2] = -plane[2];
        plane[3] = -plane[3];
    }
}

void intf_triangle_plane(const StlTriangle& triangle, double plane[4])
{
    intf_triangle_plane(triangle.v + 3, plane);
}
