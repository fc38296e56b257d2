// Tests of the mesh-tool cut. The expected material is worked out per line from the mesh's solid
// (a box or a convex prism) by a separate membership test, never from the cut itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "cut_test_support.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "definitions/triangle_geometry.h"
#include "platform/shell_values.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "simulation/sim_reset.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace work_cut_mesh_test {

namespace {

using cuttest::CellData;
using cuttest::grid_volume;
using cuttest::read_cell;
using cuttest::read_line;

constexpr double kPi = 3.14159265358979323846;
const double kUp[3] = {0.0, 0.0, 1.0};

WorkModel mesh_work;
std::vector<StlTriangle> mesh;

void add_triangle(const double a[3], const double b[3], const double c[3])
{
    StlTriangle t{};
    for (int k = 0; k < 3; ++k) {
        t.v[3 + k] = a[k];
        t.v[6 + k] = b[k];
        t.v[9 + k] = c[k];
    }
    mesh.push_back(t);
}

// A convex prism over the polygon (x, y) from z0 to z1, top and bottom as fans from the centre.
void make_prism(const std::vector<std::array<double, 2>>& polygon, const double centre[2], double z0, double z1)
{
    mesh.clear();
    const size_t n = polygon.size();
    const double top_c[3] = {centre[0], centre[1], z1};
    const double bottom_c[3] = {centre[0], centre[1], z0};
    for (size_t k = 0; k < n; ++k) {
        const auto& p = polygon[k];
        const auto& q = polygon[(k + 1) % n];
        const double p0[3] = {p[0], p[1], z0}, q0[3] = {q[0], q[1], z0};
        const double p1[3] = {p[0], p[1], z1}, q1[3] = {q[0], q[1], z1};
        add_triangle(p0, q0, q1);
        add_triangle(p0, q1, p1);
        add_triangle(top_c, p1, q1);
        add_triangle(bottom_c, q0, p0);
    }
}

std::vector<std::array<double, 2>> regular_polygon(int sides, double radius)
{
    std::vector<std::array<double, 2>> out;
    for (int k = 0; k < sides; ++k) {
        const double a = 2.0 * kPi * k / sides;
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

// The box as 12 triangles: each face split along one diagonal.
void make_box(const double lo[3], const double hi[3])
{
    make_prism({{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}}, lo, lo[2], hi[2]);
    // The fans above use a corner as centre; the degenerate triangles it gives are skipped by the cut.
}

// The part of the line through cross (the line's own coordinate ignored) that lies in the convex
// prism (counter-clockwise polygon in XY, z0..z1) placed at offset: [lo, hi] along the line axis, or
// false. A line on the prism's surface belongs to it when closed is set and not otherwise; the
// decision is made with a margin far above rounding, the chord itself is exact.
bool prism_chord(const std::vector<std::array<double, 2>>& polygon, const double offset[3], double z0, double z1,
                 int line_axis, const double cross[3], bool closed, double* lo, double* hi)
{
    constexpr double eps = 1e-7;
    const double m = closed ? eps : -eps;  // how far outside still counts
    const size_t n = polygon.size();
    if (line_axis == 2) {
        const double x = cross[0] - offset[0];
        const double y = cross[1] - offset[1];
        for (size_t k = 0; k < n; ++k) {
            const auto& p = polygon[k];
            const auto& q = polygon[(k + 1) % n];
            const double len = std::hypot(q[0] - p[0], q[1] - p[1]);
            if ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]) < -m * len) return false;
        }
        *lo = z0 + offset[2];
        *hi = z1 + offset[2];
        return true;
    }
    const double z = cross[2] - offset[2];
    if (z < z0 - m || z > z1 + m) return false;
    // A line along X (fixed y) or along Y (fixed x): clip the polygon's edges.
    const int fixed = line_axis == 0 ? 1 : 0;
    const int along = line_axis;
    double fmin = HUGE_VAL, fmax = -HUGE_VAL;
    for (const auto& p : polygon) {
        fmin = std::min(fmin, p[fixed]);
        fmax = std::max(fmax, p[fixed]);
    }
    double f = cross[fixed] - offset[fixed];
    if (f < fmin - m || f > fmax + m) return false;
    f = std::min(std::max(f, fmin), fmax);
    double a = HUGE_VAL, b = -HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const auto& p = polygon[k];
        const auto& q = polygon[(k + 1) % n];
        const double pf = p[fixed], qf = q[fixed];
        if ((pf - f) * (qf - f) > 0.0) continue;
        if (pf == qf) {
            a = std::min({a, p[along], q[along]});
            b = std::max({b, p[along], q[along]});
            continue;
        }
        const double s = (f - pf) / (qf - pf);
        const double w = p[along] + s * (q[along] - p[along]);
        a = std::min(a, w);
        b = std::max(b, w);
    }
    if (!(a < b)) return false;
    *lo = a + offset[along];
    *hi = b + offset[along];
    return true;
}

class MeshCutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset_state();
        mtl_reset_machine_records();
        work_cut_reset();
        work_free_tool_dexels();
        holder_check_mode = 0;
        length_check_mode = 0;
        bottom_check_mode = 0;
        work_defined = 1;
        cut_enabled = 1;
        motion_kind = 1;
        tool_gauge_length = 0.0;
    }
    void TearDown() override
    {
        if (mesh_work.nx != 0) work_free(mesh_work);
        mesh_work = WorkModel{};
        work_defined = 0;
        work_free_tool_dexels();
        work_cut_reset();
        sim_reset_state();
        import_tool_triangles = nullptr;
        tool_mesh_triangle_count = 0;
        current_tool = ToolEntry{};
        tool_current_lengths = ToolLengthEntry{};
        mesh.clear();
    }
    void make_block(const double box[6], double pitch)
    {
        if (mesh_work.nx != 0) work_free(mesh_work);
        mesh_work = WorkModel{};
        mesh_work.level_count = 1;
        ASSERT_GE(work_create_box(mesh_work, box, pitch), 0);
        work_bind_grid_views(mesh_work);
    }
    // The mesh becomes the current IMPORT tool (tip at its z = 0).
    void use_mesh()
    {
        current_tool = ToolEntry{};
        current_tool.defined = 1;
        current_tool.type = IMPORT;
        current_tool.diameter = 10.0f;
        current_tool.length = 10.0f;
        tool_current_lengths = ToolLengthEntry{};
        tool_current_lengths.semicolon_value = -1.0f;
        tool_derive_current_geometry(-1);
        import_tool_triangles = mesh.data();
        tool_mesh_triangle_count = static_cast<int32_t>(mesh.size());
        for (int k = 0; k < 3; ++k) {
            tool_mesh_min[k] = 1e300;
            tool_mesh_max[k] = -1e300;
        }
        for (const StlTriangle& t : mesh)
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k) {
                    tool_mesh_min[k] = std::min(tool_mesh_min[k], t.v[3 + 3 * v + k]);
                    tool_mesh_max[k] = std::max(tool_mesh_max[k], t.v[3 + 3 * v + k]);
                }
        cut_end_attributes[0] = cut_end_attributes[1] = 0x50;
    }
    void step_at(const double p[3])
    {
        for (int k = 0; k < 3; ++k) machine_position[k] = p[k];
        work_cut_step(mesh_work, p, kUp);
    }
    // Every line of every grid against the prism placed at each of the offsets: the material left
    // must be the block's line less the union of the chords (within tolerance), and the volume
    // expected per grid is summed from the same chords.
    void check_lines(const std::vector<std::array<double, 2>>& polygon, double z0, double z1,
                     const std::vector<std::array<double, 3>>& offsets, const double block[6], double expected[3])
    {
        for (int k = 0; k < 3; ++k) {
            const GridView& g = grid_views[k];
            double volume = 0.0;
            int64_t bad = 0;
            for (int32_t j = 0; j < g.count_b; ++j) {
                for (int32_t i = 0; i < g.count_a; ++i) {
                    double cross[3];
                    cross[g.axis_a] = g.coords_a[i];
                    cross[g.axis_b] = g.coords_b[j];
                    cross[g.axis_line] = 0.0;
                    // Expected: the block's extent less every chord (the chords of one sweep overlap).
                    // A line on the mesh's surface may or may not be cut: both are accepted.
                    std::vector<double> solid[2];
                    for (int closed = 0; closed < 2; ++closed) {
                        std::vector<double>& sl = solid[closed];
                        sl = {block[g.axis_line], block[3 + g.axis_line]};
                        for (const auto& o : offsets) {
                            double lo, hi;
                            if (!prism_chord(polygon, o.data(), z0, z1, g.axis_line, cross, closed != 0, &lo, &hi))
                                continue;
                            int32_t n = static_cast<int32_t>(sl.size());
                            sl.resize(sl.size() + 4);
                            work_subtract_interval_plain(sl.data(), n, lo, hi, n + 4);
                            sl.resize(n);
                        }
                    }
                    const CellData c = read_cell(k, i + static_cast<int64_t>(j) * g.count_a);
                    int match = -1;
                    for (int closed = 0; closed < 2 && match < 0; ++closed) {
                        bool same = c.p.size() == solid[closed].size();
                        for (size_t e = 0; same && e < c.p.size(); ++e) same = std::fabs(c.p[e] - solid[closed][e]) < 1e-9;
                        if (same) match = closed;
                    }
                    if (match < 0 && bad++ < 5) {
                        ADD_FAILURE() << "grid " << k << " line " << i << "," << j << " has " << c.p.size()
                                      << " ends, expected " << solid[0].size() << " or " << solid[1].size();
                    }
                    const std::vector<double>& sl = solid[match < 0 ? 0 : match];
                    double area = g.pitch * g.pitch;
                    if (i == 0 || i == g.last_a) area *= 0.5;
                    if (j == 0 || j == g.last_b) area *= 0.5;
                    double len = 0.0;
                    for (size_t e = 0; e + 1 < sl.size(); e += 2) len += sl[e + 1] - sl[e];
                    volume += len * area;
                }
            }
            EXPECT_EQ(bad, 0) << "grid " << k;
            expected[k] = volume;
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// List handling
// ---------------------------------------------------------------------------------------------

TEST(MeshLists, SortAndDropDuplicates)
{
    double a[] = {3, 1, 2, 1, 5};
    work_sort_points(5, a);
    EXPECT_TRUE(std::is_sorted(a, a + 5));
    std::vector<double> big(40);
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<double>((k * 17) % 40);
    work_sort_points(40, big.data());
    EXPECT_TRUE(std::is_sorted(big.begin(), big.end()));

    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{1, 1, 2}, {1, 2}},
        {{1, 2, 2, 2, 3}, {1, 2, 3}},
        {{4, 4, 4}, {}},  // one value left: empty
        {{1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.in;
        int32_t n = static_cast<int32_t>(v.size());
        work_drop_duplicate_points(&n, v.data());
        ASSERT_EQ(n, static_cast<int32_t>(c.out.size()));
        for (int32_t k = 0; k < n; ++k) EXPECT_EQ(v[k], c.out[k]);
    }
}

TEST(MeshLists, AppendGrowsToTheBoundAndNoFurther)
{
    work_free_tool_dexels();
    constexpr int32_t cap = DEXEL_INLINE_CAPACITY;
    double slots[cap] = {};
    int32_t count = 0;
    for (int32_t k = 0; k < DEXEL_CELL_MAX; ++k) ASSERT_EQ(work_append_hit(cap, &count, slots, k * 0.5), 1) << k;
    EXPECT_EQ(count, DEXEL_CELL_MAX);
    // Doubling blocks from twice the slots: 2 cap + 4 cap + ... + 8192 given up on the way, then the
    // 10000 of the bound.
    static_assert((2 * cap & (2 * cap - 1)) == 0, "the doubling reaches 8192 from a power of two");
    EXPECT_EQ(tool_dexel_lists.arena_used, (16384 - 2 * cap) + DEXEL_CELL_MAX);
    int64_t offset = 0;
    std::memcpy(&offset, slots, sizeof offset);
    for (int32_t k = 0; k < DEXEL_CELL_MAX; k += 997) EXPECT_EQ(tool_dexel_lists.arena[offset + k], k * 0.5);
    // One crossing more than a line may hold: the list is given up whole rather than cut wrongly.
    EXPECT_EQ(work_append_hit(cap, &count, slots, 1.0), 0);
    EXPECT_EQ(count, TOOL_DEXEL_OVERFLOW);
    EXPECT_EQ(work_append_hit(cap, &count, slots, 2.0), 0);
    EXPECT_EQ(count, TOOL_DEXEL_OVERFLOW);
    work_free_tool_dexels();
}

TEST_F(MeshCutTest, CleaningPairsCrossingsAgainstTheLine)
{
    const double block[6] = {0, 0, 0, 4, 4, 10};
    make_block(block, 1.0);
    ASSERT_EQ(work_alloc_tool_dexels(mesh_work), TOOL_DEXEL_OK);
    ToolDexelGrid& z = tool_dexel_lists.grids[2];
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{7, 3}, {3, 7}},                     // ordered
        {{-5, -1}, {}},                       // wholly below the material
        {{11, 12, 14}, {}},                   // wholly above
        {{5, 5}, {}},                         // no length
        {{2, 2, 2, 6}, {2, 6}},               // through a vertex of three triangles, out through a face
        {{1, 2, 3}, {1, 2, 3}},               // three crossings: kept, the cut takes first to last
        {{8, 1, 4, 4, 6, 9, 9}, {1, 4, 4, 6, 8, 9}},  // even after the ends: inner doubles stay
        {{8, 1, 4, 4, 6, 9, 9, 10}, {1, 4, 4, 6, 8, 9, 9, 10}},
        {{9, 1, 8, 2, 7, 3, 6, 4, 5, 0.5, 9.5, 0.25}, {0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9.5}},
    };
    for (const Case& c : cases) {
        const int64_t cell = 1 + 1 * z.count_a;
        z.counts[cell] = 0;
        for (double v : c.in) work_append_hit(z.inline_capacity, &z.counts[cell], z.positions + cell * z.inline_capacity, v);
        z.touched_a_lo = z.touched_a_hi = 1;
        z.touched_b_lo = z.touched_b_hi = 1;
        work_clean_tool_dexels(grid_views[2], z);
        ASSERT_EQ(z.counts[cell], static_cast<int32_t>(c.out.size()));
        const double* list = work_tool_dexel_list(z, cell);
        for (size_t k = 0; k < c.out.size(); ++k) EXPECT_EQ(list[k], c.out[k]);
        work_clear_tool_dexels();
    }
}

TEST_F(MeshCutTest, SubtractionTakesPairsAndThreeCrossingsFromFirstToLast)
{
    // Z lines of a block 0..10 high; each list is cut from one line, given as cleaned.
    const double block[6] = {0, 0, 0, 4, 4, 10};
    make_block(block, 1.0);
    ASSERT_EQ(work_alloc_tool_dexels(mesh_work), TOOL_DEXEL_OK);
    ToolDexelGrid& z = tool_dexel_lists.grids[2];
    cut_end_values[0] = cut_end_values[1] = 77;
    cut_end_attributes[0] = cut_end_attributes[1] = 0x50;
    struct Case {
        std::vector<double> list, left;
    } cases[] = {
        {{2, 5, 8}, {0, 2, 8, 10}},              // three crossings: first to last
        {{2, 3, 6, 7}, {0, 2, 3, 6, 7, 10}},     // two pairs
        {{-3, -1, 4, 12}, {0, 4}},               // a pair below the material is skipped
        {{1, 4, 4, 6, 8, 9}, {0, 1, 6, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        make_block(block, 1.0);
        const int64_t cell = 2 + 2 * z.count_a;
        z.counts[cell] = 0;
        for (double v : c.list) work_append_hit(z.inline_capacity, &z.counts[cell], z.positions + cell * z.inline_capacity, v);
        z.touched_a_lo = z.touched_a_hi = 2;
        z.touched_b_lo = z.touched_b_hi = 2;
        grid_views[2].step_grid_volume = 0.0;
        grid_views[2].removed_end_count = 0;
        work_subtract_tool_dexels(&grid_views[2], z);
        const CellData line = read_cell(2, cell);
        ASSERT_EQ(line.p.size(), c.left.size());
        double kept = 0.0;
        for (size_t k = 0; k < c.left.size(); ++k) {
            EXPECT_EQ(line.p[k], c.left[k]);
            if (k % 2 == 1) kept += c.left[k] - c.left[k - 1];
        }
        EXPECT_NEAR(grid_views[2].step_grid_volume, 10.0 - kept, 1e-12);  // an inner cell: area 1
        EXPECT_GT(grid_views[2].removed_end_count, 0);
        work_clear_tool_dexels();
    }
}

// ---------------------------------------------------------------------------------------------
// The cut
// ---------------------------------------------------------------------------------------------

TEST_F(MeshCutTest, BoxAndPrismPlungesLeaveNoMaterialInside)
{
    const double block[6] = {-10, -10, -10, 10, 10, 0};
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> polygon;
        double centre[2];
        double tip[3];
        double pitch;
    } cases[] = {
        // A box off the nodes, on the nodes (faces and diagonals through lines), and a 15-sided prism
        // whose top and bottom fans meet at a centre on a line (15 triangles share that vertex).
        {"box off nodes", {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {-2, -2}, {0.13, 0.07, -3.07}, 0.25},
        {"box on nodes", {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {-2, -2}, {0.0, 0.0, -3.0}, 0.5},
        {"prism 15", regular_polygon(15, 3.0), {0, 0}, {1.0, -1.0, -2.57}, 0.25},
        {"prism 32", regular_polygon(32, 3.0), {0, 0}, {0.11, 0.37, -2.57}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_block(block, c.pitch);
        make_prism(c.polygon, c.centre, 0.0, 6.0);
        use_mesh();
        double before[3];
        for (int k = 0; k < 3; ++k) before[k] = grid_volume(k);
        step_at(c.tip);
        double expected[3];
        check_lines(c.polygon, 0.0, 6.0, {{c.tip[0], c.tip[1], c.tip[2]}}, block, expected);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(grid_views[k].step_grid_volume, before[k] - expected[k], 1e-9) << k;
            EXPECT_NEAR(before[k] - grid_volume(k), before[k] - expected[k], 1e-9) << k;
        }
        EXPECT_EQ(material_removed, 1);
        // The lists are empty after the cut.
        for (const ToolDexelGrid& g : tool_dexel_lists.grids)
            EXPECT_EQ(std::count_if(g.counts, g.counts + g.cells, [](int32_t n) { return n != 0; }), 0);
    }
}

TEST_F(MeshCutTest, SweptPrismRemovesItsSweepWithinThePitchTolerance)
{
    // A 24-sided prism of radius 3 moved 6 mm along X at depth 2.57, one step per pitch. The swept
    // solid's volume is (polygon area + 6 x its Y extent) x depth. A line stands for a pitch-square
    // cell, so each grid's estimate lies within about half a cell across the outline over the depth.
    const double block[6] = {-10, -10, -10, 16, 10, 0};
    const auto polygon = regular_polygon(24, 3.0);
    double area = 0.0;
    for (size_t k = 0; k < polygon.size(); ++k) {
        const auto& p = polygon[k];
        const auto& q = polygon[(k + 1) % polygon.size()];
        area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
    }
    const double width = 2.0 * 3.0 * std::sin(kPi / 2.0);  // vertices at 90 and 270 degrees
    const double depth = 2.57;
    const double length = 6.0;
    const double swept = (area + length * width) * depth;
    for (double pitch : {0.5, 0.25}) {
        SCOPED_TRACE(testing::Message() << "pitch " << pitch);
        make_block(block, pitch);
        const double centre[2] = {0, 0};
        make_prism(polygon, centre, 0.0, 6.0);
        use_mesh();
        double before[3];
        for (int k = 0; k < 3; ++k) before[k] = grid_volume(k);
        std::vector<std::array<double, 3>> offsets;
        const int steps = static_cast<int>(std::lround(length / pitch));
        for (int s = 0; s <= steps; ++s) {
            const double p[3] = {0.13 + length * s / steps, 0.07, -depth};
            step_at(p);
            offsets.push_back({p[0], p[1], p[2]});
        }
        double expected[3];
        check_lines(polygon, 0.0, 6.0, offsets, block, expected);
        const double outline = 2.0 * length + 2.0 * kPi * 3.0;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(before[k] - grid_volume(k), swept, 0.5 * pitch * outline * depth) << k;
    }
}

TEST_F(MeshCutTest, PlacementFollowsGaugeLengthSpindleAngleAndWorkPlacement)
{
    // A box 4 x 2 (long along X) given 50..56 high in the tool's own coordinates; the gauge length
    // 50 brings its bottom to the machine position. Turned by the spindle through 90 degrees it
    // cuts 2 x 4 (long along Y).
    const double block[6] = {-10, -10, -10, 10, 10, 0};
    make_block(block, 0.25);
    const std::vector<std::array<double, 2>> rect = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    const double corner[2] = {-2, -1};
    make_prism(rect, corner, 50.0, 56.0);
    use_mesh();
    tool_gauge_length = 50.0;
    spindle_angle = 90.0;
    const double gauge[3] = {0.13, 0.07, -3.07};
    step_at(gauge);
    const std::vector<std::array<double, 2>> turned = {{-1, 2}, {-1, -2}, {1, -2}, {1, 2}};
    double expected[3];
    check_lines(turned, 0.0, 6.0, {{gauge[0], gauge[1], gauge[2]}}, block, expected);
    spindle_angle = 0.0;

    // A work placed on the machine turned by 90 degrees about Z and moved 100 along X: the box,
    // long along the machine's X, lies long along the work's Y, around the work point of the
    // machine position.
    if (mesh_work.nx != 0) work_free(mesh_work);
    mesh_work = WorkModel{};
    mesh_work.level_count = 1;
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};
    ASSERT_GE(work_create_box_placed(mesh_work, block, placement, 0.25), 0);
    work_update_transformed(mesh_work);
    ASSERT_EQ(mesh_work.transformed, 1);
    work_bind_grid_views(mesh_work);
    const double at_work[3] = {0.13, 0.07, -3.07};
    const double machine[3] = {100.0 - at_work[1], at_work[0], at_work[2]};
    step_at(machine);
    check_lines(turned, 0.0, 6.0, {{at_work[0], at_work[1], at_work[2]}}, block, expected);
    EXPECT_EQ(material_removed, 1);
}

TEST_F(MeshCutTest, NothingHappensWithoutAWorkOrMesh)
{
    const double block[6] = {-10, -10, -10, 10, 10, 0};
    make_block(block, 0.5);
    const double lo[3] = {-2, -2, 0}, hi[3] = {2, 2, 6};
    make_box(lo, hi);
    use_mesh();
    const double v = grid_volume(2);
    // Above the work: nothing removed, lists empty.
    const double above[3] = {0.13, 0.07, 5.0};
    step_at(above);
    EXPECT_EQ(grid_volume(2), v);
    EXPECT_EQ(material_removed, 0);
    // A mesh that is not a number anywhere is left out.
    mesh[0].v[3] = std::nan("");
    mesh[5].v[7] = HUGE_VAL;
    const double inside[3] = {0.13, 0.07, -1.0};
    step_at(inside);
    EXPECT_TRUE(std::isfinite(grid_volume(2)));
    // No triangles: nothing.
    const double v2 = grid_volume(2);
    tool_mesh_triangle_count = 0;
    const double deeper[3] = {0.13, 0.07, -5.0};
    step_at(deeper);
    EXPECT_EQ(grid_volume(2), v2);
    // The lists follow a work whose grid changed (reallocated to fit before use).
    const double other[6] = {-5, -5, -5, 5, 5, 0};
    make_block(other, 0.5);
    make_box(lo, hi);
    use_mesh();
    material_removed = 0;
    step_at(inside);
    EXPECT_EQ(tool_dexel_lists.nx, mesh_work.nx);
    EXPECT_EQ(material_removed, 1);
}

// A closed solid that is not convex: a height field over an n x n lattice on a flat bottom, closed
// by four walls, with its vertices on the grid's nodes, so that lines run exactly through shared
// edges (and, with whole-number heights, through shared vertices). Every line that does not graze
// the solid must receive exactly the crossings worked out from the height profile along it.
TEST_F(MeshCutTest, RasterisedTerrainGivesEveryLineItsExactCrossings)
{
    constexpr int n = 6;
    const double block[6] = {-2, -2, -2, n + 2, n + 2, 7};
    // Half-integer heights: no line through a top vertex; whole heights: many.
    for (double shift : {0.5, 0.0}) {
        SCOPED_TRACE(shift);
        double h[n + 1][n + 1];
        for (int x = 0; x <= n; ++x)
            for (int y = 0; y <= n; ++y) h[x][y] = 1.0 + static_cast<double>((x * 7 + y * 11 + x * y * 5) % 4) + shift;
        mesh.clear();
        auto top = [&](int x, int y, double z) { return std::array<double, 3>{double(x), double(y), z}; };
        auto tri = [&](const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c) {
            add_triangle(a.data(), b.data(), c.data());
        };
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                for (int bottom = 0; bottom < 2; ++bottom) {
                    auto at = [&](int i, int j) { return top(i, j, bottom ? 0.0 : h[i][j]); };
                    // Both diagonal directions occur.
                    if ((x + y) % 2 == 0) {
                        tri(at(x, y), at(x + 1, y), at(x + 1, y + 1));
                        tri(at(x, y), at(x + 1, y + 1), at(x, y + 1));
                    } else {
                        tri(at(x, y), at(x + 1, y), at(x, y + 1));
                        tri(at(x + 1, y), at(x + 1, y + 1), at(x, y + 1));
                    }
                }
            }
        }
        for (int k = 0; k < n; ++k) {
            // Walls x = 0, x = n (along y) and y = 0, y = n (along x).
            for (int w : {0, n}) {
                tri(top(w, k, 0), top(w, k + 1, 0), top(w, k + 1, h[w][k + 1]));
                tri(top(w, k, 0), top(w, k + 1, h[w][k + 1]), top(w, k, h[w][k]));
                tri(top(k, w, 0), top(k + 1, w, 0), top(k + 1, w, h[k + 1][w]));
                tri(top(k, w, 0), top(k + 1, w, h[k + 1][w]), top(k, w, h[k][w]));
            }
        }
        make_block(block, 1.0);
        ASSERT_EQ(work_alloc_tool_dexels(mesh_work), TOOL_DEXEL_OK);
        for (const StlTriangle& t : mesh) {
            double plane[4];
            intf_triangle_plane(t.v + 3, plane);
            for (int g = 0; g < 3; ++g) {
                const GridView& v = grid_views[g];
                work_rasterise_mesh_triangle(t.v + 3, plane, v, tool_dexel_lists.grids[g], 0, v.last_a, 0, v.last_b);
            }
        }
        int checked = 0;
        for (int g = 0; g < 3; ++g) {
            const GridView& v = grid_views[g];
            const ToolDexelGrid& grid = tool_dexel_lists.grids[g];
            for (int32_t j = 0; j <= v.last_b; ++j) {
                for (int32_t i = 0; i <= v.last_a; ++i) {
                    double p[3] = {0, 0, 0};
                    p[v.axis_a] = v.coords_a[i];
                    p[v.axis_b] = v.coords_b[j];
                    int expected = 0;
                    bool through_vertex = false;
                    if (g == 2) {
                        // Z lines: through the top and the bottom once each inside; on a wall they graze.
                        if (p[0] == 0 || p[0] == n || p[1] == 0 || p[1] == n) continue;
                        const bool in = p[0] > 0 && p[0] < n && p[1] > 0 && p[1] < n;
                        expected = in ? 2 : 0;
                    } else {
                        // X (g 0) or Y (g 1) lines: at the fixed other lattice coordinate q and height z,
                        // the profile h - z along the line, outside counted as below.
                        const int along = g;
                        const double q = p[1 - along];
                        const double z = p[2];
                        if (q == 0 || q == n || z == 0) continue;  // in a wall or the bottom
                        if (q < 0 || q > n || z < 0) {
                            expected = 0;
                        } else {
                            std::vector<double> s = {-1.0};
                            for (int k = 0; k <= n; ++k)
                                s.push_back((along == 0 ? h[k][int(q)] : h[int(q)][k]) - z);
                            s.push_back(-1.0);
                            bool grazes = false;
                            std::vector<double> signs;
                            for (size_t k = 0; k < s.size(); ++k) {
                                if (s[k] != 0.0) {
                                    signs.push_back(s[k]);
                                    continue;
                                }
                                // Touching at a vertex or running along an edge: grazing.
                                if (s[k - 1] == 0.0 || s[k + 1] == 0.0 || (s[k - 1] > 0) == (s[k + 1] > 0)) grazes = true;
                                through_vertex = true;
                            }
                            if (grazes) continue;
                            for (size_t k = 1; k < signs.size(); ++k)
                                if ((signs[k] > 0) != (signs[k - 1] > 0)) ++expected;
                        }
                    }
                    const int32_t got = grid.counts[i + static_cast<int64_t>(j) * v.count_a];
                    if (through_vertex) {
                        // Where the fan around the vertex folds over in the line's view, the line
                        // meets it three times at the one position: the parity is what counts.
                        EXPECT_TRUE(got >= expected && (got - expected) % 2 == 0)
                            << "grid " << g << " at " << p[0] << "," << p[1] << "," << p[2] << ": " << got;
                    } else {
                        EXPECT_EQ(got, expected) << "grid " << g << " at " << p[0] << "," << p[1] << "," << p[2];
                    }
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 200);
        work_clear_tool_dexels();
    }
}

// A box whose side x = 0 leans by 1e-13 over its height: seen along the Z lines that side is a strip
// 1e-13 wide, and the line through the strip's middle meets the bottom and that side, not the top.
// Dropping the nearly parallel side would leave that line one crossing short (an odd list).
TEST_F(MeshCutTest, NearlyParallelFaceStillCountsOnTheLinesItCovers)
{
    const double d = 1e-13;
    const double lo = -0.5 * d;  // the side runs from x = lo (bottom) to x = lo + d (top)
    mesh.clear();
    const double b[4][3] = {{lo, -1, 0}, {2, -1, 0}, {2, 1, 0}, {lo, 1, 0}};
    const double t[4][3] = {{lo + d, -1, 1}, {2, -1, 1}, {2, 1, 1}, {lo + d, 1, 1}};
    add_triangle(b[0], b[1], b[2]);
    add_triangle(b[0], b[2], b[3]);
    add_triangle(t[0], t[1], t[2]);
    add_triangle(t[0], t[2], t[3]);
    for (int k = 0; k < 4; ++k) {
        const int m = (k + 1) % 4;
        add_triangle(b[k], b[m], t[m]);
        add_triangle(b[k], t[m], t[k]);
    }
    const double block[6] = {-2, -2, -2, 4, 2, 3};
    make_block(block, 0.5);
    ASSERT_EQ(work_alloc_tool_dexels(mesh_work), TOOL_DEXEL_OK);
    const GridView& v = grid_views[2];
    for (const StlTriangle& tri : mesh) {
        double plane[4];
        intf_triangle_plane(tri.v + 3, plane);
        work_rasterise_mesh_triangle(tri.v + 3, plane, v, tool_dexel_lists.grids[2], 0, v.last_a, 0, v.last_b);
    }
    // The Z line at x = 0, y = 0.5: node 4 along X (from -2 by 0.5), node 5 along Y.
    ASSERT_EQ(v.coords_a[4], 0.0);
    ASSERT_EQ(v.coords_b[5], 0.5);
    const int64_t cell = 4 + 5 * static_cast<int64_t>(v.count_a);
    ToolDexelGrid& z = tool_dexel_lists.grids[2];
    ASSERT_EQ(z.counts[cell], 2);
    double* list = work_tool_dexel_list(z, cell);
    work_sort_points(2, list);
    EXPECT_EQ(list[0], 0.0);
    EXPECT_NEAR(list[1], 0.5, 1e-3);
    // Every Z line meets this closed box an even number of times.
    for (int64_t c = 0; c < z.cells; ++c) EXPECT_EQ(z.counts[c] % 2, 0) << c;
    work_clear_tool_dexels();
}

// A mesh that lies beside its axis, or wholly below its tip, is still cut wherever it meets the
// work: the step's ranges follow the mesh, not a box about the axis.
TEST_F(MeshCutTest, MeshBesideTheAxisOrBelowTheTipIsCut)
{
    const double block[6] = {15, -10, -10, 30, 10, 0};
    const std::vector<std::array<double, 2>> beside = {{20, -2}, {25, -2}, {25, 2}, {20, 2}};
    const std::vector<std::array<double, 2>> centred = {{-2, -2}, {3, -2}, {3, 2}, {-2, 2}};
    struct Case {
        const char* name;
        const std::vector<std::array<double, 2>>* polygon;
        double z0, z1;
        double tip[3];
    } cases[] = {
        {"beside the axis", &beside, 0.0, 6.0, {0.0, 0.0, -3.0}},
        {"below the tip", &centred, -8.0, -6.0, {22.0, 0.0, 5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_block(block, 0.5);
        mesh.clear();
        const double lo[3] = {(*c.polygon)[0][0], (*c.polygon)[0][1], c.z0};
        const double hi[3] = {(*c.polygon)[2][0], (*c.polygon)[2][1], c.z1};
        make_box(lo, hi);
        use_mesh();
        double before[3];
        for (int k = 0; k < 3; ++k) before[k] = grid_volume(k);
        step_at(c.tip);
        double expected[3];
        check_lines(*c.polygon, c.z0, c.z1, {{c.tip[0], c.tip[1], c.tip[2]}}, block, expected);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(before[k] - expected[k], 1.0) << k;  // the mesh does meet the block
            EXPECT_NEAR(before[k] - grid_volume(k), before[k] - expected[k], 1e-9) << k;
        }
    }
}

}  // namespace work_cut_mesh_test
