/*
 * Checks the bounds worked out for STL triangles against values found by hand, then the two sorts
 * that order triangles by their highest z, top first. Triangles and bounds lie in parallel arrays
 * that a sort must permute together, so the bounds are built before either sort runs. The sort
 * tests write each triangle's original index into its first vertex, which shows afterwards where
 * it went. Fixed seeds make the random tops repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "definitions/stl.h"

namespace stl_bounds_test {


namespace {

// The first three numbers, the normal, stay zero, so the expected planes have to come from the
// vertices. The vertices start at v[3], v[6] and v[9], which puts their z at v[5], v[8] and v[11].
StlTriangle make(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy, double cz)
{
    return StlTriangle{{0, 0, 0, ax, ay, az, bx, by, bz, cx, cy, cz}};
}

}  // namespace

TEST(StlBounds, ClassPlaneAndCorners)
{
    std::vector<StlTriangle> tri = {
        make(3, 0, 0, 3, 1, 0, 3, 0, 1),       // x = 3
        make(0, -2, 0, 0, -2, 1, 1, -2, 0),    // y = -2
        make(0, 0, 5, 0, 1, 5, 1, 0, 5),       // z = 5, clockwise from above: normal -z flipped
        make(0, 0, 0, 1, 0, 0, 0, 1, 1),       // general
    };
    std::vector<TriangleBounds> b(tri.size());
    stl_build_triangle_bounds(int32_t(tri.size()), tri.data(), b.data());
    EXPECT_EQ(b[0].axis_class, 0);
    EXPECT_EQ(b[1].axis_class, 1);
    EXPECT_EQ(b[2].axis_class, 2);
    EXPECT_EQ(b[3].axis_class, 3);
    EXPECT_DOUBLE_EQ(b[0].plane[0], 1.0);
    // The plane is n . p + d = 0, so x = 3 gives d = -3 and y = -2 below gives d = 2.
    EXPECT_DOUBLE_EQ(b[0].plane[3], -3.0);
    EXPECT_DOUBLE_EQ(b[1].plane[1], 1.0);
    EXPECT_DOUBLE_EQ(b[1].plane[3], 2.0);
    EXPECT_DOUBLE_EQ(b[2].plane[2], 1.0);
    EXPECT_DOUBLE_EQ(b[2].plane[3], -5.0);
    // (1,0,0) x (0,1,1) = (0,-1,1)/sqrt2 -> first nonzero made positive: (0, 1, -1)/sqrt2, d = 0.
    EXPECT_DOUBLE_EQ(b[3].plane[0], 0.0);
    EXPECT_NEAR(b[3].plane[1], 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(b[3].plane[2], -1 / std::sqrt(2.0), 1e-15);
    EXPECT_DOUBLE_EQ(b[1].min[1], -2.0);
    EXPECT_DOUBLE_EQ(b[1].max[0], 1.0);
    EXPECT_DOUBLE_EQ(b[2].max[2], 5.0);
}

TEST(StlBounds, SortByTopKeepsPairsAndOrder)
{
    // Sizes below and above the chunking threshold; many equal tops.
    for (int n : {0, 1, 7, 6000}) {
        std::mt19937 rng(1234 + n);
        std::uniform_int_distribution<int> top(0, 40);
        std::vector<StlTriangle> tri;
        for (int i = 0; i < n; ++i) {
            const double z = top(rng);
            // Vertex 1 x carries the original index so that pairing and order can be checked.
            tri.push_back(make(i, 0, z - 1, 0, 1, z, 1, 0, z - 2));
        }
        std::vector<TriangleBounds> b(tri.size());
        stl_build_triangle_bounds(n, tri.data(), b.data());
        std::vector<std::pair<double, int>> want;
        // Recorded before the sort reorders b in place. Tops 5, 9, 9 give (-5, 0), (-9, 1), (-9,
        // 2), which sort to the indices 1, 2, 0.
        for (int i = 0; i < n; ++i) want.push_back({-b[i].max[2], i});
        std::sort(want.begin(), want.end());  // highest first, then by original index
        stl_sort_triangles_by_top(n, tri.data(), b.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(int(tri[i].v[3]), want[i].second) << n << " " << i;
            ASSERT_EQ(b[i].max[2], -want[i].first);
            ASSERT_EQ(b[i].max[2], std::max({tri[i].v[5], tri[i].v[8], tri[i].v[11]}));
        }
    }
}

TEST(StlBounds, ChunkSelectionSortIsDescendingAndKeepsPairs)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> top(0, 9);
    std::vector<StlTriangle> tri;
    for (int i = 0; i < 300; ++i) {
        const double z = top(rng);
        tri.push_back(make(i, 0, z, 0, 1, z, 1, 0, z));
    }
    std::vector<TriangleBounds> b(tri.size());
    stl_build_triangle_bounds(300, tri.data(), b.data());
    stl_sort_chunk_by_top(300, tri.data(), b.data());
    // Descending tops alone would also pass if one triangle were copied over another, so each
    // index is counted and must turn up exactly once. The order among equal tops is not checked
    // here.
    std::vector<int> seen(300, 0);
    for (int i = 0; i < 300; ++i) {
        if (i > 0) { EXPECT_GE(b[i - 1].max[2], b[i].max[2]); }
        EXPECT_EQ(b[i].max[2], tri[i].v[5]);
        EXPECT_EQ(b[i].min[0], 0.0);
        ++seen[int(tri[i].v[3])];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 300);
}

}  // namespace stl_bounds_test
