// Bounds and plane of one mesh triangle: the STL reading, the mesh tool's cut and the interference
// tests share them. Pure functions; any thread.
#pragma once

#include "definitions/stl.h"

// a x b into out, and a . b, in the order of operations every triangle test relies on.
inline void triangle_cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - b[1] * a[2];
    out[1] = b[0] * a[2] - a[0] * b[2];
    out[2] = a[0] * b[1] - b[0] * a[1];
}
inline double triangle_dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Componentwise minimum and maximum of the three vertices, folded from +1e12 / -1e12.
void intf_triangle_bounds(const double vertices[9], double min_corner[3], double max_corner[3]);
void intf_triangle_bounds(const StlTriangle& triangle, double min_corner[3], double max_corner[3]);

// Unit normal n of (B - A) x (C - A) and d = -(n . A), signs flipped so that the first nonzero of
// a, b, c is positive. A triangle of zero area gives non-finite components.
void intf_triangle_plane(const double vertices[9], double plane[4]);
void intf_triangle_plane(const StlTriangle& triangle, double plane[4]);
