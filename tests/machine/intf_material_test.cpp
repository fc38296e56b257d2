// The triangle-against-material test of one dexel grid direction, on hand-made grids.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "definitions/triangle_geometry.h"
#include "machine/interference_geometry.h"
#include "workmodel/work_model.h"

namespace intf_material_test {


namespace {

constexpr int32_t CAP = DEXEL_INLINE_CAPACITY;

// A grid of cells stored as a work stores them (inline, or in a heap block for more than one
// segment): n_inner x n_outer cells with coordinates origin + i (pitch 1).
struct Grid {
    int32_t n_inner, n_outer;
    std::vector<int32_t> counts;
    std::vector<double> positions;
    std::vector<uint8_t> attributes;
    std::vector<int32_t> values;
    std::vector<double> inner, outer;
    Grid(int32_t ni, int32_t no)
        : n_inner(ni), n_outer(no), counts(ni * no, 0), positions(ni * no * CAP, 0.0), attributes(ni * no * CAP, 0),
          values(ni * no * CAP, 0) {
        for (int i = 0; i < ni; ++i) inner.push_back(i);
        for (int o = 0; o < no; ++o) outer.push_back(o);
    }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    ~Grid() {
        for (int64_t c = 0; c < static_cast<int64_t>(counts.size()); ++c) store(c, {});
    }
    void store(int64_t cell, const std::vector<double>& entries) {
        const std::vector<uint8_t> a(entries.size(), 0);
        const std::vector<int32_t> v(entries.size(), 0);
        EXPECT_EQ(work_store_cell(cell, CAP, counts.data(), positions.data(), attributes.data(), values.data(),
                                  entries.data(), a.data(), v.data(), static_cast<int32_t>(entries.size())),
                  1);
    }
    void set(int32_t i, int32_t o, std::initializer_list<double> entries) {
        store(static_cast<int64_t>(o) * n_inner + i, std::vector<double>(entries));
    }
    // Z lines (inner X, outer Y) over the whole grid.
    int hits_z(const double tri[9], TrianglePlane& plane) const {
        return intf_triangle_hits_material(tri, plane, 2, 0, 1, 0, n_inner - 1, 0, n_outer - 1, n_inner, inner.data(),
                                           outer.data(), CAP, counts.data(), positions.data());
    }
};

// Horizontal triangle at height z over the cells near (1, 1).
void flat_triangle(double z, double tri[9]) {
    const double t[9] = {0.5, 0.5, z, 3.5, 0.5, z, 0.5, 3.5, z};
    std::memcpy(tri, t, sizeof t);
}

}  // namespace

TEST(IntfMaterial, SegmentsAroundTheTriangleHeight)
{
    struct Case {
        const char* name;
        std::vector<double> entries;  // cell (1, 1)
        int want;
    } cases[] = {
        {"solid through the plane", {0, 10}, 1},
        {"material ends exactly at the plane", {0, 5}, 1},
        {"material below", {0, 4.9}, 0},
        {"material above", {5.1, 9}, 0},
        {"second segment meets the plane", {0, 1, 4, 6}, 1},
        {"gap at the plane", {0, 4, 6, 8}, 0},
    };
    for (const Case& c : cases) {
        Grid g(3, 3);
        const int64_t cell = 1 * 3 + 1;
        g.store(cell, c.entries);
        double tri[9];
        flat_triangle(5.0, tri);
        TrianglePlane plane = {{0, 0, 0, 0}};
        EXPECT_EQ(g.hits_z(tri, plane), c.want) << c.name;
    }
}

TEST(IntfMaterial, CellAboveTheTriangleIsPassedAndTheRowGoesOn)
{
    Grid g(3, 3);
    g.set(1, 1, {8, 9});  // wholly above the triangle
    g.set(2, 1, {0, 9});  // next cell of the same row
    double tri[9];
    flat_triangle(5.0, tri);
    TrianglePlane plane = {{0, 0, 0, 0}};
    EXPECT_EQ(g.hits_z(tri, plane), 1);
}

TEST(IntfMaterial, EmptyOuterRangeReadsNoCell)
{
    double tri[9];
    flat_triangle(5.0, tri);
    TrianglePlane plane = {{0, 0, 0, 0}};
    // Null storage: any read would fault.
    EXPECT_EQ(intf_triangle_hits_material(tri, plane, 2, 0, 1, 0, 5, 3, 2, 6, nullptr, nullptr, CAP, nullptr, nullptr),
              0);
    EXPECT_EQ(plane.v[0], 0.0);
    EXPECT_EQ(plane.v[2], 0.0);
}

TEST(IntfMaterial, WallParallelToTheLinesIsFoundByTheCrossingGrid)
{
    // A wall in the plane x = 1.3 from z 2 to 8, over y 0 to 3.
    const double wall[9] = {1.3, 0, 2, 1.3, 3, 2, 1.3, 0, 8};
    Grid z_lines(3, 4);  // Z lines over x 0..2, y 0..3, all solid 0..10
    for (int o = 0; o < 4; ++o)
        for (int i = 0; i < 3; ++i) z_lines.set(i, o, {0, 10});
    TrianglePlane plane = {{0, 0, 0, 0}};
    EXPECT_EQ(z_lines.hits_z(wall, plane), 0);
    // X lines over y (inner) and z (outer), solid 0..10 along x.
    Grid x_lines(4, 11);
    for (int o = 0; o < 11; ++o)
        for (int i = 0; i < 4; ++i) x_lines.set(i, o, {0, 10});
    EXPECT_EQ(intf_triangle_hits_material(wall, plane, 0, 1, 2, 0, 3, 0, 10, 4, x_lines.inner.data(),
                                          x_lines.outer.data(), CAP, x_lines.counts.data(), x_lines.positions.data()),
              1);
}

TEST(IntfMaterial, PlaneComputedOnceAndTheSameWhicheverGridComputesIt)
{
    const double tri[9] = {0.2, 0.1, 1.0, 3.1, 0.4, 2.5, 0.3, 2.9, 4.0};
    double direct[4];
    intf_triangle_plane(tri, direct);
    Grid g(4, 4);
    for (int o = 0; o < 4; ++o)
        for (int i = 0; i < 4; ++i) g.set(i, o, {-10, 10});
    for (int line = 0; line < 3; ++line) {
        const int inner = (line + 1) % 3, outer = (line + 2) % 3;
        TrianglePlane plane = {{0, 0, 0, 0}};
        intf_triangle_hits_material(tri, plane, line, inner, outer, 0, 3, 0, 3, 4, g.inner.data(), g.outer.data(), CAP,
                                    g.counts.data(), g.positions.data());
        for (int k = 0; k < 4; ++k) EXPECT_EQ(plane.v[k], direct[k]) << "line axis " << line;
    }
    // A plane handed in is used as it stands: a deliberately wrong plane (z = 100) finds nothing.
    TrianglePlane given = {{0, 0, 1, -100}};
    EXPECT_EQ(g.hits_z(tri, given), 0);
    EXPECT_EQ(given.v[3], -100);
}

TEST(IntfMaterial, ZeroAreaTriangleNeverHits)
{
    const double line_tri[9] = {0, 0, 5, 3, 3, 5, 1.5, 1.5, 5};  // three points on one line
    Grid g(4, 4);
    for (int o = 0; o < 4; ++o)
        for (int i = 0; i < 4; ++i) g.set(i, o, {0, 10});
    TrianglePlane plane = {{0, 0, 0, 0}};
    EXPECT_EQ(g.hits_z(line_tri, plane), 0);
    EXPECT_EQ(plane.v[0], 0.0);
    EXPECT_EQ(plane.v[1], 0.0);
    EXPECT_EQ(plane.v[2], 0.0);
}

// A cell longer than any copy buffer: its only segment that meets the triangle is the last one.
TEST(IntfMaterial, LongCellIsReadInPlaceToItsLastSegment)
{
    const int32_t count = DEXEL_CELL_MAX + 2;
    std::vector<double> heap(count);
    for (int32_t j = 0; j < count / 2 - 1; ++j) {
        heap[2 * j] = j * 0.01;
        heap[2 * j + 1] = j * 0.01 + 0.004;
    }
    heap[count - 2] = 100.0;
    heap[count - 1] = 101.0;
    std::vector<int32_t> counts(1, count);
    std::vector<double> positions(CAP, 0.0);
    double* p = heap.data();
    std::memcpy(positions.data(), &p, sizeof p);
    const double coord[1] = {0.0};
    const double tri[9] = {-1, -1, 100.5, 3, -1, 100.5, -1, 3, 100.5};
    TrianglePlane plane = {{0, 0, 0, 0}};
    EXPECT_EQ(intf_triangle_hits_material(tri, plane, 2, 0, 1, 0, 0, 0, 0, 1, coord, coord, CAP, counts.data(),
                                          positions.data()),
              1);
    // The same triangle just above the material finds nothing.
    const double above[9] = {-1, -1, 101.5, 3, -1, 101.5, -1, 3, 101.5};
    TrianglePlane plane2 = {{0, 0, 0, 0}};
    EXPECT_EQ(intf_triangle_hits_material(above, plane2, 2, 0, 1, 0, 0, 0, 0, 1, coord, coord, CAP, counts.data(),
                                          positions.data()),
              0);
}

}  // namespace intf_material_test
