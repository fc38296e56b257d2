#include <gtest/gtest.h>

#include <cmath>

#include "definitions/stl.h"
#include "definitions/triangle_geometry.h"
#include "machine/interference_geometry.h"

namespace interference_geometry_test {


namespace {

const double XY_TRI[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};  // in z = 0
const double YZ_TRI[9] = {2, 0, 0, 2, 10, 0, 2, 0, 10};  // in x = 2
const double XZ_TRI[9] = {0, 3, 0, 10, 3, 0, 0, 3, 10};  // in y = 3

}  // namespace

TEST(InterferenceGeometry, BoundsFromSentinelsAndPlaneSignRule)
{
    const double tri[9] = {1, -2, 3, -4, 5, 0, 2, 2, 2};
    double lo[3], hi[3];
    intf_triangle_bounds(tri, lo, hi);
    EXPECT_EQ(lo[0], -4);
    EXPECT_EQ(lo[1], -2);
    EXPECT_EQ(lo[2], 0);
    EXPECT_EQ(hi[0], 2);
    EXPECT_EQ(hi[1], 5);
    EXPECT_EQ(hi[2], 3);

    // Vertices in clockwise order seen from +z give -z; the sign rule makes c positive.
    const double cw[9] = {0, 0, 4, 0, 1, 4, 1, 0, 4};
    double pl[4];
    intf_triangle_plane(cw, pl);
    EXPECT_EQ(pl[0], 0.0);
    EXPECT_EQ(pl[1], 0.0);
    EXPECT_EQ(pl[2], 1.0);
    EXPECT_EQ(pl[3], -4.0);
    // Normal (-1, 1, 0)/sqrt2 is flipped to (1, -1, 0)/sqrt2 with d following.
    const double t2[9] = {1, 0, 0, 1, 0, 1, 2, 1, 0};
    intf_triangle_plane(t2, pl);
    EXPECT_NEAR(pl[0], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(pl[1], -1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(pl[3], -1 / std::sqrt(2.0), 1e-15);
    // The StlTriangle form reads the vertices after the normal.
    StlTriangle st{{9, 9, 9, 0, 0, 4, 0, 1, 4, 1, 0, 4}};
    intf_triangle_plane(st, pl);
    EXPECT_EQ(pl[2], 1.0);
}

TEST(InterferenceGeometry, PointClassification)
{
    struct Case {
        const double* tri;
        double p[3];
        int want;
    } cases[] = {
        {XY_TRI, {0.003, 0.004, 0.0}, INTF_NEAR_VERTEX},
        {XY_TRI, {10.0, 0.0, 0.005}, INTF_NEAR_VERTEX},  // off the plane, still near a vertex
        {XY_TRI, {5, 0, 0}, INTF_ON_EDGE},
        {XY_TRI, {10.0 / 3, 10.0 / 3, 0}, INTF_INSIDE_Z},
        {YZ_TRI, {2, 10.0 / 3, 10.0 / 3}, INTF_INSIDE_X},
        {XZ_TRI, {10.0 / 3, 3, 10.0 / 3}, INTF_INSIDE_Y},
        {XY_TRI, {8, 8, 0}, INTF_OUTSIDE},
        {XY_TRI, {-3, 4, 0}, INTF_OUTSIDE},
    };
    for (const Case& c : cases) EXPECT_EQ(intf_classify_point_in_triangle(c.tri, c.p), c.want);

    const double p2[3] = {2, 2, 99};  // the third coordinate is ignored in the projection
    EXPECT_EQ(intf_classify_point_in_triangle_2d(XY_TRI, p2, 0, 1), INTF_INSIDE_Z);
    const double q2[3] = {7, 7, 0};
    EXPECT_EQ(intf_classify_point_in_triangle_2d(XY_TRI, q2, 0, 1), INTF_OUTSIDE);
}

TEST(InterferenceGeometry, SegmentsAgainstTriangles)
{
    double pl[4];
    intf_triangle_plane(XY_TRI, pl);
    double hit[3] = {-1, -1, -1};
    const double s[3] = {2, 2, -5}, e[3] = {2, 2, 5};
    EXPECT_EQ(intf_segment_crosses_triangle_at(pl, XY_TRI, s, e, hit), 1);
    EXPECT_DOUBLE_EQ(hit[2], 0.0);
    EXPECT_EQ(intf_segment_crosses_triangle(pl, XY_TRI, 2, 0, 1, s, e, hit), 1);
    // Ending exactly on the plane inside the triangle counts.
    const double e0[3] = {2, 2, 0};
    EXPECT_EQ(intf_segment_crosses_triangle_at(pl, XY_TRI, s, e0, hit), 1);
    // Parallel to the plane, short of it, or outside the triangle: no crossing.
    const double ps[3] = {1, 1, 0}, pe[3] = {3, 1, 0};
    EXPECT_EQ(intf_segment_crosses_triangle_at(pl, XY_TRI, ps, pe, hit), 0);
    const double shorter[3] = {2, 2, -1};
    EXPECT_EQ(intf_segment_crosses_triangle_at(pl, XY_TRI, s, shorter, hit), 0);
    const double os[3] = {9, 9, -1}, oe[3] = {9, 9, 1};
    EXPECT_EQ(intf_segment_crosses_triangle(pl, XY_TRI, 2, 0, 1, os, oe, hit), 0);
    // A triangle of zero area never gives a crossing.
    const double flat[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    intf_triangle_plane(flat, pl);
    EXPECT_EQ(intf_segment_crosses_triangle_at(pl, flat, s, e, hit), 0);
}

TEST(InterferenceGeometry, TriangleEdgesCrossByClass)
{
    TriangleBounds target{};
    target.axis_class = 2;
    intf_triangle_plane(XY_TRI, target.plane);
    intf_triangle_bounds(XY_TRI, target.min, target.max);
    const double piercing[9] = {2, 2, -1, 2, 2, 1, 30, 30, 1};
    const double beside[9] = {20, 20, -1, 20, 20, 1, 30, 30, 1};
    EXPECT_EQ(intf_triangle_edges_cross(XY_TRI, target, piercing), 1);
    EXPECT_EQ(intf_triangle_edges_cross(XY_TRI, target, beside), 0);
    target.axis_class = 3;  // the general path finds the same
    EXPECT_EQ(intf_triangle_edges_cross(XY_TRI, target, piercing), 1);
    EXPECT_EQ(intf_triangle_edges_cross(XY_TRI, target, beside), 0);
}

TEST(InterferenceGeometry, MovedBoxEqualsShiftedCorners)
{
    const double lo[3] = {-1, 2, 3}, hi[3] = {4, 5, 6}, off[3] = {10, -20, 0.5};
    double a[3], b[3];
    intf_transformed_box_bounds(lo, hi, off, a, b);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a[k], lo[k] + off[k]);
        EXPECT_EQ(b[k], hi[k] + off[k]);
    }
}

TEST(InterferenceGeometry, TriangleWithoutAreaHasNoPlaneAndNoNaN)
{
    const double cases[][9] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1},    // one point
        {0, 0, 0, 1, 1, 1, 2, 2, 2},    // on one line
        {0, 0, 0, NAN, 0, 0, 0, 1, 0},  // a coordinate that is not a number
    };
    for (const auto& tri : cases) {
        double pl[4] = {7, 7, 7, 7};
        intf_triangle_plane(tri, pl);
        for (double v : pl) EXPECT_EQ(v, 0.0);
    }
}

}  // namespace interference_geometry_test
