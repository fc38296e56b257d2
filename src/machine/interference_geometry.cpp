// Triangle bounds and planes, point-in-triangle tests, segment and edge crossings.

#include <cmath>

#include "definitions/stl.h"
#include "definitions/triangle_geometry.h"
#include "machine/interference_geometry.h"

namespace {

// Decides whether triangles cross, by cutting the edges of one with the plane of the other and
// classifying the cut point, and computes the bounds of a shifted box. The edge test picks a
// two-axis projection when the target is flagged as axis-parallel and a full 3-D test otherwise.
// Both segment tests find the cut point first and then ask a classifier, which adds up the signed
// angles under which the point sees the three sides. The functions keep no state between calls and
// work on the caller's arrays and their own stack.
constexpr double BOUNDS_SENTINEL = 1e12;

inline void cross(const double a[3], const double b[3], double out[3]) { triangle_cross(a, b, out); }
inline double dot(const double a[3], const double b[3]) { return triangle_dot(a, b); }

// Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos would
// return NaN.
double clamp_cos(double c)
{
    if (c > 1.0) return 1.0;
    if (c < -1.0) return -1.0;
    return c;
}

// Signed angle sum test with the reference taken from component k of the cross products.
bool angle_sum_inside(const double ua[3], const double ub[3], const double uc[3], double a_ab, double a_bc,
                      double a_ca, int k, double r)
{
    double c_bc[3];
    double c_ca[3];
    cross(ub, uc, c_bc);
    cross(uc, ua, c_ca);
    // The directions lie nearly in one plane, so their cross products are parallel and one
    // component is enough to compare the sense of rotation. An angle that turns against the first
    // one, whose component is r, is subtracted.
    if (c_bc[k] * r < 0.0) a_bc = -a_bc;
    if (c_ca[k] * r < 0.0) a_ca = -a_ca;
    // Inside, the angles add up to a full turn, about 6.283: from the centre of an equilateral
    // triangle, 3 x 2.094. Outside they cancel, as in 30 + 40 - 70 degrees = 0. The limit of 6.0
    // leaves room for rounding and for a point slightly off the plane.
    return std::fabs(a_ab + a_bc + a_ca) > 6.0;
}

}  // namespace


int intf_classify_point_in_triangle(const double vertices[9], const double p[3])
{
    double u[3][3];
    for (int i = 0; i < 3; ++i) {
        double w[3];
        for (int k = 0; k < 3; ++k) w[k] = vertices[i * 3 + k] - p[k];
        const double len = std::sqrt(dot(w, w));
        // Returning here also keeps a zero length out of the division below. The class is above 0,
        // so callers take the point as inside.
        if (len < 0.01) return INTF_NEAR_VERTEX;
        for (int k = 0; k < 3; ++k) u[i][k] = w[k] / len;
    }
    const double c_ab = clamp_cos(dot(u[0], u[1]));
    const double c_bc = clamp_cos(dot(u[1], u[2]));
    const double c_ca = clamp_cos(dot(u[2], u[0]));
    // At this limit two directions are within about 0.0014 rad of opposite, so the point lies on
    // the side between them. It must be caught before the cross products, which nearly vanish
    // there and lose their sign.
    if (c_ab < -0.999999 || c_bc < -0.999999 || c_ca < -0.999999) return INTF_ON_EDGE;
    const double a_ab = std::acos(c_ab);
    const double a_bc = std::acos(c_bc);
    const double a_ca = std::acos(c_ca);
    double c[3];
    cross(u[0], u[1], c);
    // The reference is the first component large enough to have a dependable sign, tried in the
    // order Z, X, Y. For a triangle in a plane of constant x, z is about zero and x is used. Y
    // comes last and accepts anything but exact zero.
    if (std::fabs(c[2]) > 1e-6)
        return angle_sum_inside(u[0], u[1], u[2], a_ab, a_bc, a_ca, 2, c[2]) ? INTF_INSIDE_Z : INTF_OUTSIDE;
    if (std::fabs(c[0]) > 1e-6)
        return angle_sum_inside(u[0], u[1], u[2], a_ab, a_bc, a_ca, 0, c[0]) ? INTF_INSIDE_X : INTF_OUTSIDE;
    if (c[1] != 0.0)
        return angle_sum_inside(u[0], u[1], u[2], a_ab, a_bc, a_ca, 1, c[1]) ? INTF_INSIDE_Y : INTF_OUTSIDE;
    // Here A and B are seen in the same direction, so the point is on the line through them but
    // beyond the side.
    return INTF_OUTSIDE;
}

int intf_classify_point_in_triangle_2d(const double vertices[9], const double p[3], int first_axis,
                                       int second_axis)
{
    // The axes index three-element vertices and points, so other values are rejected before any
    // read.
    if (first_axis < 0 || first_axis > 2 || second_axis < 0 || second_axis > 2) return INTF_OUTSIDE;
    double u[3][2];
    for (int i = 0; i < 3; ++i) {
        const double wx = vertices[i * 3 + first_axis] - p[first_axis];
        const double wy = vertices[i * 3 + second_axis] - p[second_axis];
        const double len = std::sqrt(wx * wx + wy * wy);
        if (len < 0.01) return INTF_NEAR_VERTEX;
        u[i][0] = wx / len;
        u[i][1] = wy / len;
    }
    auto cos2 = [&](int i, int j) { return clamp_cos(u[i][0] * u[j][0] + u[i][1] * u[j][1]); };
    auto cross2 = [&](int i, int j) { return u[i][0] * u[j][1] - u[j][0] * u[i][1]; };
    const double c_ab = cos2(0, 1);
    const double c_bc = cos2(1, 2);
    const double c_ca = cos2(2, 0);
    if (c_ab < -0.999999 || c_bc < -0.999999 || c_ca < -0.999999) return INTF_ON_EDGE;
    double a_ab = std::acos(c_ab);
    double a_bc = std::acos(c_bc);
    double a_ca = std::acos(c_ca);
    const double r = cross2(0, 1);
    // No turn from A to B means there is no reference sign; the opposite case, a point between
    // them, has already returned as on the edge.
    if (r == 0.0) return INTF_OUTSIDE;
    if (cross2(1, 2) * r < 0.0) a_bc = -a_bc;
    if (cross2(2, 0) * r < 0.0) a_ca = -a_ca;
    return std::fabs(a_ab + a_bc + a_ca) > 6.0 ? INTF_INSIDE_Z : INTF_OUTSIDE;
}

int intf_segment_crosses_triangle(const double plane[4], const double vertices[9], int normal_axis,
                                  int first_axis, int second_axis, const double start[3],
                                  const double end[3], double point[3])
{
    if (normal_axis < 0 || normal_axis > 2) return 0;
    // The other two normal components are taken as zero, so one product replaces the dot product.
    // A segment parallel to the plane, even one lying in it, gives 0 and counts as no crossing.
    const double m = plane[normal_axis] * (end[normal_axis] - start[normal_axis]);
    if (m == 0.0 || !std::isfinite(m)) return 0;
    // For the plane z = 5, stored as (0, 0, 1, -5), and a segment from z = 2 to z = 10, m is 8 and
    // t is -(2 - 5) / 8 = 0.375, which puts the cut at z = 5.
    const double t = -(plane[normal_axis] * start[normal_axis] + plane[3]) / m;
    // Written as a negated range so that a NaN t is rejected too.
    if (!(t >= 0.0 && t <= 1.0)) return 0;
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = start[k] + t * (end[k] - start[k]);
    if (intf_classify_point_in_triangle_2d(vertices, q, first_axis, second_axis) <= 0) return 0;
    // The caller's point is written only on a hit; on every other return it keeps its old content.
    for (int k = 0; k < 3; ++k) point[k] = q[k];
    return 1;
}

int intf_segment_crosses_triangle_at(const double plane[4], const double vertices[9], const double start[3],
                                     const double end[3], double point[3])
{
    double dir[3];
    for (int k = 0; k < 3; ++k) dir[k] = end[k] - start[k];
    // Only the first three plane values enter the product. An all-zero normal gives m = 0 and
    // therefore never a hit.
    const double m = dot(plane, dir);
    if (m == 0.0 || !std::isfinite(m)) return 0;
    const double t = -(dot(plane, start) + plane[3]) / m;
    if (!(t >= 0.0 && t <= 1.0)) return 0;
    double q[3];
    for (int k = 0; k < 3; ++k) q[k] = start[k] + t * dir[k];
    if (intf_classify_point_in_triangle(vertices, q) <= 0) return 0;
    for (int k = 0; k < 3; ++k) point[k] = q[k];
    return 1;
}

int intf_triangle_edges_cross(const double target_vertices[9], const TriangleBounds& target_bounds,
                              const double part_vertices[9])
{
    static const int EDGE_FROM[3] = {0, 1, 2};
    static const int EDGE_TO[3] = {1, 2, 0};
    // Normal axis and projection axes per axis-parallel class.
    static const int CLASS_AXES[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    // Scratch for the segment tests; the cut point is not passed on, as the caller learns only yes
    // or no.
    double point[3];
    // Only the part's edges are tried, so the answer depends on which triangle is given as the
    // target.
    for (int e = 0; e < 3; ++e) {
        const double* s = part_vertices + EDGE_FROM[e] * 3;
        const double* t = part_vertices + EDGE_TO[e] * 3;
        int hit;
        const int cls = target_bounds.axis_class;
        if (cls >= 0 && cls <= 2)
            hit = intf_segment_crosses_triangle(target_bounds.plane, target_vertices, CLASS_AXES[cls][0],
                                                CLASS_AXES[cls][1], CLASS_AXES[cls][2], s, t, point);
        else
            hit = intf_segment_crosses_triangle_at(target_bounds.plane, target_vertices, s, t, point);
        if (hit) return 1;
    }
    return 0;
}

void intf_transformed_box_bounds(const double min_corner[3], const double max_corner[3],
                                 const double offset[3], double out_min[3], double out_max[3])
{
    // The bounds are gathered in locals and copied out last, so the output arrays may be the same
    // as the input corners.
    double lo[3];
    double hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = BOUNDS_SENTINEL;
        hi[k] = -BOUNDS_SENTINEL;
    }
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the side per axis: corner 5 (binary 101) takes maximum X,
        // minimum Y and maximum Z.
        const double c[3] = {(corner & 1) ? max_corner[0] : min_corner[0],
                             (corner & 2) ? max_corner[1] : min_corner[1],
                             (corner & 4) ? max_corner[2] : min_corner[2]};
        for (int k = 0; k < 3; ++k) {
            const double v = c[k] + offset[k];
            // Folding also puts swapped corners in order: 2 as minimum and -1 as maximum with
            // offset 10 give 9 to 12.
            if (v < lo[k]) lo[k] = v;
            if (v > hi[k]) hi[k] = v;
        }
    }
    for (int k = 0; k < 3; ++k) {
        out_min[k] = lo[k];
        out_max[k] = hi[k];
    }
}
