// The shape the rapid check's record sweeps for each tool: what the main cut removes with one step
// of the tool (read back from the grid's lines) lies within it and everything well inside it is
// removed; the distance to its arcs (a barrel's ellipse, a negative corner's groove) is the true
// one; an imported mesh is swept by the hull it turns; and a rapid back onto a pass of such a tool
// passes while one below or beside it is met.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "cut_test_support.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_trace_shape.h"
#include "workmodel/work_model.h"

namespace work_cut_trace_shape_test {

namespace {

WorkModel block;
const double kUp[3] = {0.0, 0.0, 1.0};

// A tool as its table line gives it.
struct ToolRow {
    const char* name;
    int32_t type;
    double diameter, corner, offset, height, edge;
    double core;  // below this height and inside this radius the cut keeps its material
    // T-THROW: the disc's height, the upper corner radius, the top diameter and the shank's.
    double disc = 0.0, upper = 0.0, top = 0.0, shank = 0.0;
};

// The table's derived sizes of each kind (as the tool table's reader sets them).
void set_tool(const ToolRow& r)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = r.type;
    current_tool.diameter = static_cast<float>(r.diameter);
    current_tool.corner_radius = static_cast<float>(r.corner);
    current_tool.corner_offset = static_cast<float>(r.offset);
    current_tool.corner_height = static_cast<float>(r.height);
    current_tool.length = static_cast<float>(r.edge);
    current_tool.t_throw_height = static_cast<float>(r.disc);
    current_tool.upper_corner_radius = static_cast<float>(r.upper);
    current_tool.max_diameter = static_cast<float>(r.top);
    current_tool.shank_diameter = static_cast<float>(r.shank);
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 3 * 16;
}

// OVAL: corner_offset the radial semi-axis e, corner_height the axial one f. RADIUS: corner_height
// f and the inner radius as the reader works it out. A negative corner: BULL's reading (a DRILL
// with the corner's height).
ToolRow radius_tool(double d, double r, double f)
{
    const double half = d / 2.0;
    const double e = std::max(0.0, f >= r ? half - 2.0 * r : half - r - std::sqrt(std::max(0.0, r * r - (r - f) * (r - f))));
    return ToolRow{"corner rounder", RADIUS, d, r, e, f, r, std::max(f, r)};
}

const ToolRow kTools[] = {
    {"barrel wider than its ellipse", OVAL, 16.0, 1.0, 7.0, 3.0, 20.0, 0.0},
    {"oval narrower than its ellipse", OVAL, 10.0, 1.0, 6.0, 4.0, 20.0, 0.0},
    {"oval without corner", OVAL, 12.0, 0.0, 6.0, 2.5, 20.0, 0.0},
    radius_tool(12.0, 2.0, 3.0),
    radius_tool(10.0, 1.5, 1.0),
    {"negative corner", DRILL, 12.0, -2.0, 0.0, 2.0, 20.0, 0.0},
    {"negative corner high", DRILL, 10.0, -1.5, 0.0, 4.0, 20.0, 0.0},
    {"bull nose", BULL, 10.0, 2.0, 3.0, 2.0, 20.0, 0.0},
    {"T-slot", T_THROW, 20.0, 0.5, 0.0, 0.0, 5.0, 0.0, 5.0, 0.5, 16.0, 8.0},
    {"T-slot with a wide lower corner", T_THROW, 20.0, 1.5, 0.0, 0.0, 2.0, 0.0, 2.0, 0.0, 0.0, 8.0},
    {"T-slot widening with a wide lower corner", T_THROW, 16.0, 2.0, 0.0, 0.0, 3.0, 0.0, 3.0, 0.5, 20.0, 6.0},
};

class TraceShapeCut : public CutWorkFixture {
protected:
    TraceShapeCut() : CutWorkFixture(block) {}
    // A block from (x0, y0, -20) to (x1, y1, 0).
    void make_block(double pitch, double x0, double y0, double x1, double y1)
    {
        if (block.nx != 0) work_free(block);
        block = WorkModel{};
        block.level_count = 1;
        const double box[6] = {x0, y0, -20.0, x1, y1, 0.0};
        ASSERT_GE(work_create_box(block, box, pitch), 0);
        work_bind_grid_views(block);
    }
    int32_t step(int32_t kind, const double p[3])
    {
        motion_kind = kind;
        material_removed = 0;
        work_cut_step(block, p, kUp);
        return material_removed;
    }
    // A rapid straight down from 1 mm above the top to p in steps of half a millimetre at most:
    // whether a step met material.
    int32_t plunge(const double p[3])
    {
        const double top = 1.0;
        const int n = static_cast<int>(std::ceil((top - p[2]) / 0.5));
        int32_t met = 0;
        for (int k = 0; k <= n; ++k) {
            const double q[3] = {p[0], p[1], top + (p[2] - top) * k / n};
            met |= step(0, q);
        }
        return met;
    }
};

// Whether (h, rho) lies inside the shape by more than m (every way).
bool deep_inside(const TraceShape& s, double h, double rho, double m)
{
    return trace_shape_distance(s, h, rho + m) == 0.0 && trace_shape_distance(s, h - m, rho) == 0.0 &&
           trace_shape_distance(s, h + m, rho) == 0.0 && trace_shape_distance(s, h, std::max(0.0, rho - m)) == 0.0;
}

// Brute force: the distance from (h, rho) to the region of one arc part, by its outline sampled
// finely (0 inside).
double sampled_distance(const TraceShapePart& p, double h, double rho)
{
    if (h >= p.lo && h <= p.hi && rho <= trace_part_radius(p, h)) return 0.0;
    double best = HUGE_VAL;
    constexpr int kN = 12000;
    for (int k = 0; k <= kN; ++k) {
        const double hh = p.lo + (p.hi - p.lo) * k / kN;
        best = std::min(best, std::hypot(h - hh, rho - trace_part_radius(p, hh)));
        for (const double end : {p.lo, p.hi}) {
            const double rr = trace_part_radius(p, end) * k / kN;
            best = std::min(best, std::hypot(h - end, rho - rr));
        }
    }
    return best;
}

std::vector<StlTriangle> box_mesh(double half, double height)
{
    // The corners of a box about the z axis, its two caps and four sides, two triangles each.
    const double c[8][3] = {{-half, -half, 0},      {half, -half, 0},      {half, half, 0},
                            {-half, half, 0},       {-half, -half, height}, {half, -half, height},
                            {half, half, height},   {-half, half, height}};
    const int faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<StlTriangle> out;
    for (const auto& f : faces) {
        StlTriangle t{};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a) t.v[3 + 3 * k + a] = c[f[k]][a];
        out.push_back(t);
    }
    return out;
}

// A turned mesh: rings of `sides` corners at the heights and radii given.
std::vector<StlTriangle> turned_mesh(const std::vector<double>& heights, const std::vector<double>& radii, int sides)
{
    std::vector<StlTriangle> out;
    auto corner = [&](size_t ring, int k, double* v) {
        const double a = 2.0 * std::numbers::pi * k / sides;
        v[0] = radii[ring] * std::cos(a);
        v[1] = radii[ring] * std::sin(a);
        v[2] = heights[ring];
    };
    for (size_t ring = 0; ring + 1 < heights.size(); ++ring)
        for (int k = 0; k < sides; ++k) {
            StlTriangle a{};
            StlTriangle b{};
            corner(ring, k, a.v + 3);
            corner(ring, k + 1, a.v + 6);
            corner(ring + 1, k + 1, a.v + 9);
            corner(ring, k, b.v + 3);
            corner(ring + 1, k + 1, b.v + 6);
            corner(ring + 1, k, b.v + 9);
            out.push_back(a);
            out.push_back(b);
        }
    return out;
}

// Puts a mesh in place as the current tool's (the memo of the hull is keyed on it).
struct MeshInPlace {
    std::vector<StlTriangle> triangles;
    explicit MeshInPlace(std::vector<StlTriangle> t) : triangles(std::move(t))
    {
        import_tool_triangles = triangles.data();
        tool_mesh_triangle_count = static_cast<int32_t>(triangles.size());
        for (int a = 0; a < 3; ++a) {
            tool_mesh_min[a] = HUGE_VAL;
            tool_mesh_max[a] = -HUGE_VAL;
        }
        for (const StlTriangle& t : triangles)
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    tool_mesh_min[a] = std::min(tool_mesh_min[a], t.v[3 + 3 * k + a]);
                    tool_mesh_max[a] = std::max(tool_mesh_max[a], t.v[3 + 3 * k + a]);
                }
        cut_tool_values = CutToolValues{};
        cut_tool_values.type = IMPORT;
    }
    ~MeshInPlace()
    {
        import_tool_triangles = nullptr;
        tool_mesh_triangle_count = 0;
        for (int a = 0; a < 3; ++a) tool_mesh_min[a] = tool_mesh_max[a] = 0.0;
        cut_tool_values = CutToolValues{};
    }
};

}  // namespace

// One feed step of each tool into a block: along the lines of two grids (down the axis and across
// it) every piece the cut removed lies within the record's shape, and no material is left well
// inside it (a corner rounder's core, which the cut leaves and the record takes as cut, apart).
TEST_F(TraceShapeCut, EachToolsShapeHoldsWhatItsCutRemovesAndNoMore)
{
    for (const ToolRow& row : kTools) {
        SCOPED_TRACE(row.name);
        make_block(0.1, -12.0, -12.0, 12.0, 12.0);
        set_tool(row);
        const double tip[3] = {0.037, -0.021, -6.0};
        step(1, tip);
        const TraceShape shape = trace_shape_of_tool(cut_tool_reach_radius, cut_tool_reach_min);
        ASSERT_TRUE(shape.exact);
        constexpr double kEdge = 0.004;
        int removed_seen = 0;
        for (int k = 0; k < 3; ++k) {
            const GridView& g = grid_views[k];
            if (g.axis_line == 1) continue;
            const double lo_line = block.origin[g.axis_line];
            const double hi_line = lo_line + (g.axis_line == 2 ? block.nz - 1 : block.nx - 1) * block.pitch;
            for (int32_t j = 0; j < g.count_b; j += 2)
                for (int32_t i = 0; i < g.count_a; i += 2) {
                    double p[3];
                    p[g.axis_a] = block.origin[g.axis_a] + i * block.pitch;
                    p[g.axis_b] = block.origin[g.axis_b] + j * block.pitch;
                    const cuttest::CellData c = cuttest::read_line(k, i, j);
                    // Material pieces and the gaps between them along the line.
                    std::vector<double> ends = {lo_line};
                    for (double e : c.p) ends.push_back(e);
                    ends.push_back(hi_line);
                    for (size_t e = 0; e + 1 < ends.size(); ++e) {
                        const bool material = e % 2 == 1;
                        const double a = ends[e];
                        const double b = ends[e + 1];
                        if (!(b - a > 2 * kEdge)) continue;
                        for (int s = 0; s <= 8; ++s) {
                            p[g.axis_line] = a + kEdge + (b - a - 2 * kEdge) * s / 8.0;
                            const double h = p[2] - tip[2];
                            const double rho = std::hypot(p[0] - tip[0], p[1] - tip[1]);
                            if (material) {
                                if (h < row.core && rho < row.diameter / 2 - row.corner) continue;
                                // Along the axis an oval's lines join its ellipse and corner only
                                // where both meet the line: a lip under the corner stays.
                                if (row.type == OVAL && g.axis_line == 2) continue;
                                EXPECT_FALSE(deep_inside(shape, h, rho, kEdge))
                                    << "material left inside at h " << h << " rho " << rho;
                            } else if (h < 30.0) {
                                ++removed_seen;
                                EXPECT_LE(trace_shape_distance(shape, h, rho), kEdge)
                                    << "removed outside the shape at h " << h << " rho " << rho;
                            }
                        }
                    }
                }
        }
        EXPECT_GT(removed_seen, 100);
    }
}

// The distance to a barrel's ellipse and to a groove's arc, outside and inside, near and far, is
// the distance to the part's outline.
TEST(TraceShapeArcs, DistancesAreTheTrueOnes)
{
    std::mt19937 rng(20261216u);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int c = 0; c < 40; ++c) {
        TraceShape s{};
        s.exact = true;
        s.count = 1;
        TraceShapePart& p = s.part[0];
        const bool in = c % 2 == 1;
        p.round = in ? TRACE_PART_ARC_IN : TRACE_PART_ARC_OUT;
        p.disc = uniform(0.5, 8.0);                                    // across the axis
        p.r0 = c % 3 == 0 ? p.disc : uniform(0.5, 8.0);                // along it
        p.centre = uniform(0.0, 5.0);
        p.ring = in ? p.disc + uniform(0.0, 5.0) : uniform(0.0, 4.0);  // an inner arc stays off the axis
        p.lo = p.centre - p.r0 * uniform(0.0, 1.0);
        p.hi = p.centre + p.r0 * uniform(-0.2, 1.0);
        if (!(p.hi > p.lo + 0.05)) p.hi = p.lo + 0.05;
        if (p.hi > p.centre + p.r0) p.hi = p.centre + p.r0;
        for (int q = 0; q < 20; ++q) {
            const double h = uniform(p.lo - 3.0, p.hi + 3.0);
            const double rho = uniform(0.0, p.ring + p.disc + 3.0);
            const double d = trace_shape_distance(s, h, rho);
            const double want = sampled_distance(p, h, rho);
            EXPECT_NEAR(d, want, 2e-4) << "case " << c << " kind " << p.round << " at h " << h << " rho " << rho;
        }
    }
}

// A mesh is swept by the hull it turns: a box by the cylinder through its edges, a turned mesh of
// many rings by bands that hold every corner and lie close over it; another mesh in its place is
// seen.
TEST(TraceShapeMesh, AMeshIsSweptByTheHullItTurns)
{
    {
        const MeshInPlace mesh(box_mesh(3.0, 12.0));
        const TraceShape s = trace_shape_of_tool(6.0, 0.0);
        ASSERT_TRUE(s.exact);
        const double corner = 3.0 * std::sqrt(2.0);
        for (const double h : {0.0, 0.5, 6.0, 11.9, 12.0}) {
            EXPECT_LE(trace_shape_distance(s, h, corner), 1e-9) << h;
            EXPECT_GT(trace_shape_distance(s, h, corner + 0.01), 0.005) << h;
        }
        EXPECT_GT(trace_shape_distance(s, -0.01, 1.0), 0.005);
        EXPECT_GT(trace_shape_distance(s, 12.01, 1.0), 0.005);
    }
    {
        // A ball nose of radius 4 on a neck of 3 up to 20: 60 rings, more than the shape holds.
        std::vector<double> heights;
        std::vector<double> radii;
        for (int k = 0; k <= 40; ++k) {
            const double a = -std::numbers::pi / 2 + std::numbers::pi / 2 * k / 40.0;
            heights.push_back(4.0 + 4.0 * std::sin(a));
            radii.push_back(4.0 * std::cos(a));
        }
        for (int k = 1; k <= 20; ++k) {
            heights.push_back(4.0 + 16.0 * k / 20.0);
            radii.push_back(k < 3 ? 4.0 - 0.5 * k : 3.0);
        }
        const MeshInPlace mesh(turned_mesh(heights, radii, 24));
        const TraceShape s = trace_shape_of_tool(8.0, 0.0);
        ASSERT_TRUE(s.exact);
        ASSERT_LE(s.count, kTraceShapeParts);
        for (const StlTriangle& t : mesh.triangles)
            for (int k = 0; k < 3; ++k) {
                const double* v = t.v + 3 + 3 * k;
                EXPECT_LE(trace_shape_distance(s, v[2], std::hypot(v[0], v[1])), 1e-9);
            }
        for (size_t k = 0; k < heights.size(); ++k)
            EXPECT_GT(trace_shape_distance(s, heights[k], radii[k] + 0.05), 0.0) << heights[k];
    }
    {
        const MeshInPlace mesh(box_mesh(2.0, 5.0));
        const TraceShape s = trace_shape_of_tool(6.0, 0.0);
        EXPECT_LE(trace_shape_distance(s, 2.0, 2.0 * std::sqrt(2.0)), 1e-9);
        EXPECT_GT(trace_shape_distance(s, 2.0, 3.0), 0.1);
    }
    {
        // A mesh of one height turns no solid: the cylinder of the reach stands in.
        const MeshInPlace mesh(box_mesh(2.0, 0.0));
        EXPECT_FALSE(trace_shape_of_tool(6.0, 0.0).exact);
    }
}

// Each tool cuts a level pass and a ramp, then rapids down onto the path between two steps (never
// met), below it and beside it (each met).
TEST_F(TraceShapeCut, RapidsOntoAPassOfEachToolAgreeWithItsShape)
{
    std::mt19937 rng(7u);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (const ToolRow& row : kTools) {
        // (A T-slot cutter's disc lowered onto its slot passes through the material over it.)
        if (row.type == T_THROW) continue;
        for (int path = 0; path < 2; ++path) {
            const double pitch = uniform(0.3, 1.2);
            move_pitch_length = uniform(0.2, 1.0);
            const double depth = uniform(1.0, 2.5);
            const double angle = uniform(3.0, 20.0) * std::numbers::pi / 180.0;
            SCOPED_TRACE(::testing::Message() << row.name << " path " << path << " pitch " << pitch << " move pitch "
                                              << move_pitch_length << " depth " << depth << " ramp "
                                              << angle * 180.0 / std::numbers::pi);
            make_block(pitch, -40.0, -30.0, 40.0, 30.0);
            set_tool(row);
            auto at = [&](double s, double out[3]) {
                out[0] = -25.0 + 50.0 * s;
                out[1] = 0.0;
                out[2] = path == 0 ? -depth : -50.0 * s * std::tan(angle);
            };
            const int n = std::max(2, static_cast<int>(std::ceil(50.0 / move_pitch_length)));
            double p[3];
            at(0.0, p);
            const double above[3] = {p[0], p[1], 1.0};
            step(1, above);
            step(1, p);
            for (int k = 1; k <= n; ++k) {
                at(static_cast<double>(k) / n, p);
                step(1, p);
            }
            const double s = (std::floor(uniform(0.4, 0.6) * n) + 0.5) / n;
            at(s, p);
            EXPECT_EQ(plunge(p), 0) << "on the path";
            // (Beside first: what a probe that is met takes is gone for the probes after it, and a
            // tool lowered under its path carves the wall above as wide as one beside it would.)
            if (path == 0) {
                const double beside[3] = {p[0], p[1] + 0.06, p[2]};
                EXPECT_EQ(plunge(beside), 1) << "beside the path";
            }
            const double below[3] = {p[0], p[1], p[2] - 0.1};
            EXPECT_EQ(plunge(below), 1) << "below the path";
        }
    }
}

}  // namespace work_cut_trace_shape_test
