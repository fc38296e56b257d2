// Tests of the per-step cut. Expected volumes, heights and memberships are worked out from the
// tool geometry by hand (or by the simple analytic membership below), never from the cut itself.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "cut_test_support.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_test {

namespace {

using cuttest::CellData;
using cuttest::grid_volume;
using cuttest::read_cell;
using cuttest::read_line;

constexpr double kPi = 3.14159265358979323846;

WorkModel test_work;

void write_line(int k, int32_t i, int32_t j, const std::vector<double>& p)
{
    const GridView& g = grid_views[k];
    std::vector<uint8_t> a(p.size() + 1, 0);
    std::vector<int32_t> v(p.size() + 1, 0);
    work_store_cell(i + j * g.count_a, g.inline_capacity, g.counts, g.positions, g.attributes, g.values, p.data(),
                    a.data(), v.data(), static_cast<int32_t>(p.size()));
}

// Sets the current tool and derives its shape values (no length line, no holder).
void set_tool(int32_t type, double diameter, double corner, double edge_length)
{
    set_cut_tool(type, diameter, corner, edge_length);
}

class CutTest : public CutWorkFixture {
protected:
    CutTest() : CutWorkFixture(test_work) {}
    void SetUp() override
    {
        CutWorkFixture::SetUp();
        motion_kind = 1;
    }
    void TearDown() override
    {
        CutWorkFixture::TearDown();
        length_check_mode = 0;
        bottom_check_mode = 0;
    }
    void make_block(double x0, double y0, double z0, double x1, double y1, double z1, double pitch)
    {
        if (test_work.nx != 0) work_free(test_work);
        test_work = WorkModel{};
        test_work.level_count = 1;
        const double box[6] = {x0, y0, z0, x1, y1, z1};
        ASSERT_GE(work_create_box(test_work, box, pitch), 0);
        work_bind_grid_views(test_work);
    }
    void step(double x, double y, double z, const double axis[3])
    {
        const double tip[3] = {x, y, z};
        work_cut_step(test_work, tip, axis);
    }
    // Straight move with step = pitch from a to b (both included); returns the sum of step volumes.
    double move(const double a[3], const double b[3], const double axis[3], double pitch)
    {
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / pitch - 1e-9)));
        double sum = 0.0;
        for (int k = 0; k <= n; ++k) {
            const double f = static_cast<double>(k) / n;
            step(a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2], axis);
            sum += step_removed_volume;
        }
        return sum;
    }
};

const double kUp[3] = {0.0, 0.0, 1.0};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Axis snapping and volume combination
// ---------------------------------------------------------------------------------------------

TEST(CutAxis, SnapsNearZeroComponents)
{
    struct Case {
        double in[3];
        double out[3];
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}},
        {{1e-5, 0, 1}, {0, 0, 1}},
        {{1e-5, 1e-5, 0.5}, {0, 0, 1}},
        {{1e-5, 0, -0.3}, {0, 0, -1}},
        {{1e-5, 0.6, 0.8}, {0, 0.6, 0.8}},
        {{1e-5, 3.0, 4.0}, {0, 0.6, 0.8}},
        {{1e-5, 1e-4, -1e-4}, {0, 0, -1}},
        {{0.3, 0, 0.5}, {0.3, 0, 0.5}},  // nothing snapped: left as given
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        double a[3] = {c.in[0], c.in[1], c.in[2]};
        work_normalise_tool_axis(a);
        for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(a[k], c.out[k]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST(CutVolumes, CombinesByLeadingGrid)
{
    struct Case {
        double vx, vy, vz;
        int32_t ex, ey, ez;
        double expected;
    } cases[] = {
        {3.0, 1.0, 2.0, 10, 4, 6, 2.0},  // X leads, both others smaller
        {3.0, 1.0, 4.0, 10, 4, 6, 2.0},  // Z is not smaller than the leader: left out
        {3.0, 1.0, 2.0, 6, 6, 6, 1.5},   // equal counts: Z leads (2), X not smaller, Y smaller
        {1.0, 5.0, 2.0, 1, 9, 3, 8.0 / 3.0},
        {0.0, 0.0, 0.0, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        double out = -1.0;
        work_combine_grid_volumes(c.vx, c.ex, c.vy, c.ey, c.vz, c.ez, &out);
        EXPECT_DOUBLE_EQ(out, c.expected);
    }
    double out = 0.0;
    work_combine_grid_volumes(3.0, 6, 1.0, 6, 2.0, 6, &out);
    EXPECT_DOUBLE_EQ(out, (2.0 + 1.0) / 2.0);
}

TEST(CutUnion, ThreeListRules)
{
    struct Case {
        std::vector<double> a, b, c, expected;
    } cases[] = {
        {{0, 4}, {2, 6}, {}, {0, 6}},             // first and second overlapping
        {{0, 4}, {4, 6}, {}, {0, 6}},             // second starts at the first's end
        {{0, 1}, {3, 4}, {}, {0, 1, 3, 4}},       // head and body apart: the gap is kept
        {{3, 4}, {0, 1}, {}, {0, 1, 3, 4}},       // body below the head
        {{0, 1}, {3, 4}, {6, 9}, {0, 1, 3, 4, 6, 9}},  // all three apart
        {{0, 1}, {3, 4}, {0.5, 3.5}, {0, 4}},     // the third bridges the gap
        {{0, 4}, {}, {1, 2}, {0, 4}},             // third inside the first
        {{}, {0, 4}, {1, 2}, {0, 4}},             // third inside the second
        {{1, 2}, {}, {0, 4}, {0, 4}},             // first inside the third
        {{0, 4}, {}, {4, 9}, {0, 9}},             // third starts at the end
        {{5, 9}, {}, {1, 5}, {1, 9}},             // third ends at the start
        {{5, 9}, {}, {1, 3}, {1, 3, 5, 9}},       // disjoint, third first
        {{0, 1}, {}, {3, 4}, {0, 1, 3, 4}},       // disjoint, third after
        {{}, {}, {3, 4}, {3, 4}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        double r[8] = {};
        int32_t n = static_cast<int32_t>(c.a.size());
        for (size_t k = 0; k < c.a.size(); ++k) r[k] = c.a[k];
        work_union_tool_intervals(r, &n, c.b.data(), static_cast<int32_t>(c.b.size()), c.c.data(),
                                  static_cast<int32_t>(c.c.size()));
        ASSERT_EQ(n, static_cast<int32_t>(c.expected.size()));
        for (int32_t k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(r[k], c.expected[k]);
    }
}

// The height check takes the largest height of a line's removed ends: found from the largest
// distance with one division, it must equal the largest of the ends' own heights bit for bit, over
// random axes (tilted and not), lengths and ends, also with a NaN end among them.
TEST(CutMeasure, LargestHeightEqualsLargestOfTheEndsHeights)
{
    const int32_t saved_mode = length_check_mode;
    const CutToolPlane saved_plane = cut_tool_plane;
    length_check_mode = 1;
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int trial = 0; trial < 20000; ++trial) {
        double axis[3] = {unit(rng), unit(rng), unit(rng)};
        if (trial % 3 == 0) axis[0] = axis[1] = 0.0;
        const double scale = std::ldexp(1.0 + unit(rng), static_cast<int>(unit(rng) * 4));
        cut_tool_plane.normal_length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) * scale;
        if (!(cut_tool_plane.normal_length > 0.0)) continue;
        for (int k = 0; k < 3; ++k) cut_tool_plane.normal[k] = axis[k] * scale;
        const int32_t line_axis = trial % 3;
        const double cell_constant = 50.0 * unit(rng);
        double removed[8];
        const int32_t count = 2 * (1 + trial % 4);
        for (int32_t k = 0; k < count; ++k) removed[k] = 60.0 * unit(rng);
        std::sort(removed, removed + count);
        if (trial % 97 == 0) removed[trial % count] = std::nan("");
        const double start = trial % 5 == 0 ? 0.0 : 30.0 * (unit(rng) + 1.0);
        double expected = start;
        for (int32_t k = 0; k < count; ++k) {
            const double h = std::fabs(cut_tool_plane.normal[line_axis] * removed[k] + cell_constant) /
                             cut_tool_plane.normal_length;
            if (h > expected) expected = h;
        }
        CutMeasures m{};
        m.height = start;
        work_measure_axial_depth_into(m, line_axis, cell_constant, removed, count);
        uint64_t got_bits, expected_bits;
        std::memcpy(&got_bits, &m.height, sizeof got_bits);
        std::memcpy(&expected_bits, &expected, sizeof expected_bits);
        ASSERT_EQ(got_bits, expected_bits) << "trial " << trial;
    }
    length_check_mode = saved_mode;
    cut_tool_plane = saved_plane;
}

// ---------------------------------------------------------------------------------------------
// Volumes of straight slots against the swept solid worked out by hand
// ---------------------------------------------------------------------------------------------

namespace {

// Removed volume of a slot of length len (centre path) at depth d below the top (d at least the
// corner height), for a tool of radius R and corner radius r (r = R for a ball, 0 for a flat end):
// the cross-section swept along the path plus the tool's own volume below the top (the end caps).
double slot_volume(double R, double r, double d, double len)
{
    // Corner piece: a square of side r less a quarter disc; its centroid lies r/(6(1 - pi/4)) from
    // the square's inner corner, towards the outside.
    const double corner_area = r * r * (1.0 - kPi / 4.0);
    const double centroid = r > 0.0 ? r / (6.0 * (1.0 - kPi / 4.0)) : 0.0;
    const double cross = 2.0 * R * d - 2.0 * corner_area;
    const double tool = kPi * R * R * d - 2.0 * kPi * corner_area * (R - r + centroid);
    return cross * len + tool;
}

}  // namespace

TEST(CutSlotVolume, HandWorkedValues)
{
    // The formula itself, against the textbook cases: flat end and ball end.
    EXPECT_NEAR(slot_volume(3, 0, 3, 20), 6 * 3 * 20 + kPi * 9 * 3, 1e-9);
    EXPECT_NEAR(slot_volume(5, 5, 8, 10), (2 * 5 * 8 - (2 - kPi / 2) * 25) * 10 + kPi * 25 * 8 - kPi * 125 / 3, 1e-9);
}

TEST_F(CutTest, StraightSlotVolumeShrinksWithPitch)
{
    struct Case {
        int32_t type;
        double diameter;
        double corner;
    } tools[] = {{FLAT, 6.0, 0.0}, {BALL, 6.0, 3.0}, {BULL, 6.0, 1.0}};
    for (const Case& tc : tools) {
        for (double pitch : {1.0, 0.5, 0.25}) {
            SCOPED_TRACE(testing::Message() << "type " << tc.type << " pitch " << pitch);
            make_block(0, 0, 0, 40, 20, 10, pitch);
            set_tool(tc.type, tc.diameter, tc.corner, 30.0);
            const double before = grid_volume(2);
            // Plunge, then a straight slot; the path lies off the grid nodes.
            const double a[3] = {10.1, 10.1, 6.0};
            const double b[3] = {30.1, 10.1, 6.0};
            const double steps = move(a, b, kUp, pitch);
            const double removed_z = before - grid_volume(2);
            const double R = tc.diameter / 2.0;
            const double depth = 4.0;
            const double expected = slot_volume(R, tc.corner, depth, 20.0);
            // Each line stands for a pitch-square cell, so the error comes from the cells along the
            // footprint's outline: at worst half a cell across the outline over the full depth; with
            // the path off the nodes the errors largely cancel, and a tenth of that is allowed for
            // the Z lines (exact along the depth) and a fifth for the steps' combined volumes (the
            // X and Y lines sample the depth as well).
            const double outline = 2.0 * 20.0 + 2.0 * kPi * R;
            const double bound = pitch * outline * depth;
            EXPECT_NEAR(removed_z, expected, 0.1 * bound);
            EXPECT_NEAR(steps, expected, 0.2 * bound);
            EXPECT_EQ(material_removed, 1);
        }
    }
}

TEST_F(CutTest, BullNoseGrazingAWallCutsItsAnalyticDepth)
{
    // A bull-nose cutter (radius 4, corner 2) tilted about X moves along the block's side wall
    // y = 4 with its corner's outermost point a hair inside it. The Z lines on the wall pass the corner
    // torus almost at a tangent (two nearly equal roots); the gouge they get, and the Y line at the
    // corner's height, follow from the corner circle in the plane of the tool axis: the extreme point
    // is the circle's centre C moved by r against y, and a line pen inside it meets the circle at
    // C.z -+ sqrt(2 r pen - pen^2).
    const double pitch = 0.05, R = 4.0, r = 2.0, wall = 4.0, zc_want = 4.5;
    for (double tilt_deg : {15.0, 30.0, 60.0}) {
        for (double pen : {1e-3, 1e-6, 1e-9}) {
            SCOPED_TRACE(testing::Message() << "tilt " << tilt_deg << " pen " << pen);
            make_block(0, 0, 0, 6, wall, 6, pitch);
            set_tool(BULL, 2.0 * R, r, 30.0);
            const double t = tilt_deg * kPi / 180.0;
            const double axis[3] = {0.0, std::sin(t), std::cos(t)};
            // Corner centre on the wall side, relative to the tip: r A - (R - r) u, u = (cos, -sin).
            const double cy = r * std::sin(t) - (R - r) * std::cos(t);
            const double cz = r * std::cos(t) + (R - r) * std::sin(t);
            const double tip_y = wall - pen - (cy - r);
            const double tip_z = zc_want - cz;
            const double a[3] = {1.0, tip_y, tip_z}, b[3] = {5.0, tip_y, tip_z};
            move(a, b, axis, pitch);
            const double zc = tip_z + cz;
            const double half = std::sqrt(2.0 * r * pen - pen * pen);
            const int32_t j_wall = static_cast<int32_t>(std::lround(wall / pitch));
            const int32_t k_corner = static_cast<int32_t>(std::lround(zc_want / pitch));
            for (double x : {2.0, 3.0, 4.0}) {
                const int32_t i = static_cast<int32_t>(std::lround(x / pitch));
                const CellData z_line = read_line(2, i, j_wall);
                ASSERT_EQ(z_line.p.size(), 4u) << "x " << x;
                EXPECT_NEAR(z_line.p[1], zc - half, 1e-6) << "x " << x;
                EXPECT_NEAR(z_line.p[2], zc + half, 1e-6) << "x " << x;
                // One line in from the wall the tool does not reach.
                EXPECT_EQ(read_line(2, i, j_wall - 1).p.size(), 2u) << "x " << x;
                const CellData y_line = read_line(1, k_corner, i);
                ASSERT_EQ(y_line.p.size(), 2u) << "x " << x;
                EXPECT_NEAR(y_line.p[1], wall - pen, 1e-6) << "x " << x;
            }
        }
    }
}

TEST_F(CutTest, BallScallopBetweenTwoPasses)
{
    const double pitch = 0.25;
    make_block(0, 0, 0, 40, 30, 10, pitch);
    set_tool(BALL, 10.0, 5.0, 30.0);
    const double tip_z = 7.0;
    for (double y : {13.0, 17.0}) {
        const double a[3] = {10.0, y, tip_z};
        const double b[3] = {30.0, y, tip_z};
        move(a, b, kUp, pitch);
    }
    // Z lines between the passes end at the sphere of the nearer pass: tip + R - sqrt(R^2 - d^2).
    struct Expect {
        double y;
        double top;
    } expects[] = {
        {13.0, tip_z},
        {14.0, tip_z + 5.0 - std::sqrt(24.0)},
        {15.0, tip_z + 5.0 - std::sqrt(21.0)},  // the scallop: 0.41742 above the tip
        {16.0, tip_z + 5.0 - std::sqrt(24.0)},
        {17.0, tip_z},
        {22.5, 10.0},  // beyond the second pass's reach: untouched
    };
    for (double x : {15.0, 20.0, 24.5}) {
        for (const Expect& e : expects) {
            const CellData c = read_line(2, static_cast<int32_t>(x / pitch), static_cast<int32_t>(e.y / pitch));
            ASSERT_EQ(c.p.size(), 2u) << x << " " << e.y;
            EXPECT_DOUBLE_EQ(c.p[0], 0.0);
            EXPECT_NEAR(c.p[1], e.top, 1e-9) << x << " " << e.y;
        }
    }
}

TEST_F(CutTest, TiltedAxisCutsTheVolumeOfTheRotatedCase)
{
    // A FLAT tool of radius 3 plunged with a tilted axis: the part of the cylinder below the top
    // face has the volume pi R^2 L, L the axial length from the tip to the top face at the axis,
    // as long as the tip disc lies wholly below the top. Moving it across the tilt plane (along Y)
    // sweeps a band of width 2R and the same axial length.
    const double pitch = 0.25;
    double tilted[3] = {0.3, 0.0, 0.95};
    const double len = std::sqrt(0.3 * 0.3 + 0.95 * 0.95);
    for (double& c : tilted) c /= len;
    const double R = 3.0;
    const double top = 10.0;
    const double tip_z = 6.0;
    const double axial = (top - tip_z) / tilted[2];
    struct Case {
        const double* axis;
        double tip_z;
    } cases[] = {{tilted, tip_z}, {kUp, top - axial}};
    double volumes[2][2];
    for (int k = 0; k < 2; ++k) {
        make_block(0, 0, 0, 40, 30, top, pitch);
        set_tool(FLAT, 2 * R, 0.0, 30.0);
        const double before = grid_volume(2);
        step(15.1, 10.1, cases[k].tip_z, cases[k].axis);
        volumes[k][0] = before - grid_volume(2);
        const double a[3] = {15.1, 10.1, cases[k].tip_z};
        const double b[3] = {15.1, 16.1, cases[k].tip_z};
        move(a, b, cases[k].axis, pitch);
        volumes[k][1] = before - grid_volume(2);
    }
    const double plunge = kPi * R * R * axial;
    const double slot = (2 * R * 6.0 + kPi * R * R) * axial;
    const double tolerance_plunge = 0.1 * pitch * 2 * kPi * R * axial;
    const double tolerance_slot = 0.1 * pitch * (2 * 6.0 + 2 * kPi * R) * axial;
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(volumes[k][0], plunge, tolerance_plunge) << k;
        EXPECT_NEAR(volumes[k][1], slot, tolerance_slot) << k;
    }
    EXPECT_NEAR(volumes[0][1], volumes[1][1], 2 * tolerance_slot);
}

// ---------------------------------------------------------------------------------------------
// Point membership: nothing left inside the tool, nothing taken outside it
// ---------------------------------------------------------------------------------------------

namespace {

struct Shape {
    int32_t type;
    double R;
    double r;
};

// Whether point x lies inside the tool at tip t and unit axis n, shrunk by s (grown when s < 0).
bool inside_tool(const Shape& sh, const double t[3], const double n[3], const double x[3], double s)
{
    const double d[3] = {x[0] - t[0], x[1] - t[1], x[2] - t[2]};
    const double tau = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    const double e[3] = {d[0] - tau * n[0], d[1] - tau * n[1], d[2] - tau * n[2]};
    const double rho = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (sh.type == FLAT) return tau > s && rho < sh.R - s;
    if (sh.type == BALL) {
        if (tau >= sh.R) return rho < sh.R - s;
        const double dz = tau - sh.R;
        return std::sqrt(rho * rho + dz * dz) < sh.R - s;
    }
    // BULL
    if (tau <= s) return false;
    const double inner = sh.R - sh.r;
    if (rho < inner) return true;
    if (tau >= sh.r) return rho < sh.R - s;
    const double dr = rho - inner;
    const double dz = tau - sh.r;
    return std::sqrt(dr * dr + dz * dz) < sh.r - s;
}

}  // namespace

TEST_F(CutTest, SteepPointTiltedCutsDownToItsTip)
{
    // A drill of radius 5 with a 60 degree bottom angle (a 60 degree point) has its corner centre
    // 5 tan 60 = 8.66 above the tip, farther than its radius. Tilted 45 degrees, its tip lies
    // outside the box of the radius around that centre; the cut must still reach the tip. Checked
    // by membership: no material left at points well inside the point cone.
    const double s = std::sqrt(0.5);
    const double cot60 = 1.0 / std::sqrt(3.0);
    const double yc = 5.0 * std::sqrt(3.0);
    struct Case {
        double tip[3];
        double axis[3];
    } cases[] = {
        {{10.0, 10.0, 5.0}, {s, 0.0, s}},
        {{20.0, 10.0, 5.0}, {-s, 0.0, s}},
        {{10.0, 10.0, 15.0}, {s, 0.0, -s}},
        {{14.0, 6.0, 5.0}, {0.0, s, s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis[0] << " " << c.axis[1] << " " << c.axis[2]);
        make_block(0, 0, 0, 30, 20, 20, 0.5);
        current_tool = ToolEntry{};
        current_tool.defined = 1;
        current_tool.type = DRILL;
        current_tool.diameter = 10.0f;
        current_tool.bottom_angle = 60.0f;
        current_tool.length = 30.0f;
        tool_current_lengths = ToolLengthEntry{};
        tool_current_lengths.semicolon_value = -1.0f;
        current_holder = HolderProfile{};
        tool_derive_current_geometry(-1);
        ASSERT_NEAR(tool_centre_height, yc, 1e-4);
        step(c.tip[0], c.tip[1], c.tip[2], c.axis);
        int left = 0;
        int checked = 0;
        for (int k = 0; k < 3; ++k) {
            const GridView& g = grid_views[k];
            for (int32_t j = 0; j < g.count_b; ++j) {
                for (int32_t i = 0; i < g.count_a; ++i) {
                    const CellData line = read_line(k, i, j);
                    for (size_t e = 0; e + 1 < line.p.size(); e += 2) {
                        for (double t = line.p[e]; t <= line.p[e + 1]; t += 0.05) {
                            double x[3];
                            x[g.axis_a] = g.coords_a[i];
                            x[g.axis_b] = g.coords_b[j];
                            x[g.axis_line] = t;
                            const double d[3] = {x[0] - c.tip[0], x[1] - c.tip[1], x[2] - c.tip[2]};
                            const double tau = d[0] * c.axis[0] + d[1] * c.axis[1] + d[2] * c.axis[2];
                            const double q[3] = {d[0] - tau * c.axis[0], d[1] - tau * c.axis[1],
                                                 d[2] - tau * c.axis[2]};
                            const double rho = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
                            if (tau > 0.05 && tau < yc && rho < tau * cot60 - 0.05) {
                                ++left;
                            }
                            if (tau > 0.05 && tau < 2.0) ++checked;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(left, 0);
        EXPECT_GT(checked, 0);  // material lay around the tip before the cut
    }
}

TEST_F(CutTest, NoMaterialInsideTheToolAndNoneTakenOutside)
{
    const double pitch = 0.5;
    double tilted[3] = {0.3, 0.0, 0.95};
    const double len = std::sqrt(0.3 * 0.3 + 0.95 * 0.95);
    for (double& c : tilted) c /= len;
    const Shape shapes[] = {{FLAT, 3.0, 0.0}, {BALL, 3.0, 3.0}, {BULL, 3.0, 1.0}};
    // Also tilted the other way, in both cross directions, lying flat and pointing upwards.
    double others[4][3] = {{-0.3, 0.0, 0.95}, {0.2, -0.5, 0.84}, {0.0, 1.0, 0.0}, {0.25, 0.3, -0.92}};
    for (double* o : others) {
        const double l = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
        for (int k = 0; k < 3; ++k) o[k] /= l;
    }
    const double* axes[] = {kUp, tilted, others[0], others[1], others[2], others[3]};
    const double box[6] = {0, 0, 0, 24, 16, 10};
    for (const Shape& sh : shapes) {
        for (const double* axis : axes) {
            SCOPED_TRACE(testing::Message() << "type " << sh.type << " axis " << axis[0] << " " << axis[1] << " " << axis[2]);
            make_block(box[0], box[1], box[2], box[3], box[4], box[5], pitch);
            set_tool(sh.type, 2 * sh.R, sh.r, 30.0);
            std::vector<std::array<double, 3>> tips;
            const double a[3] = {6.1, 8.2, 6.3};
            const double b[3] = {18.1, 9.7, 7.4};
            const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const int n = static_cast<int>(std::ceil(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / pitch));
            for (int k = 0; k <= n; ++k) {
                const double f = static_cast<double>(k) / n;
                tips.push_back({a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]});
                step(tips.back()[0], tips.back()[1], tips.back()[2], axis);
            }
            auto in_any = [&](const double x[3], double s) {
                for (const auto& t : tips)
                    if (inside_tool(sh, t.data(), axis, x, s)) return true;
                return false;
            };
            int inside_count = 0;
            int taken_count = 0;
            int checked = 0;
            const double margin = 1.01 * pitch;
            for (int k = 0; k < 3; ++k) {
                const GridView& g = grid_views[k];
                for (int32_t j = 0; j < g.count_b; ++j) {
                    for (int32_t i = 0; i < g.count_a; ++i) {
                        const CellData c = read_line(k, i, j);
                        double x[3];
                        x[g.axis_a] = g.coords_a[i];
                        x[g.axis_b] = g.coords_b[j];
                        // Ends and points of the remaining material must not lie inside the tool.
                        for (size_t e = 0; e + 1 < c.p.size(); e += 2) {
                            for (int q = 0; q <= 8; ++q) {
                                x[g.axis_line] = c.p[e] + (c.p[e + 1] - c.p[e]) * q / 8.0;
                                ++checked;
                                if (in_any(x, 1e-7)) ++inside_count;
                            }
                        }
                        // Points of the original block clear of every tool position by more than
                        // a pitch must still be material.
                        if (x[g.axis_a] > box[3 + g.axis_a] || x[g.axis_b] > box[3 + g.axis_b]) continue;
                        const double lo = box[g.axis_line];
                        const double hi = box[3 + g.axis_line];
                        for (double t = lo + pitch / 4; t < hi; t += pitch / 2) {
                            x[g.axis_line] = t;
                            if (in_any(x, -margin)) continue;
                            bool material = false;
                            for (size_t e = 0; e + 1 < c.p.size(); e += 2)
                                if (t >= c.p[e] && t <= c.p[e + 1]) material = true;
                            if (!material) ++taken_count;
                        }
                    }
                }
            }
            EXPECT_GT(checked, 1000);
            EXPECT_EQ(inside_count, 0);
            EXPECT_EQ(taken_count, 0);
            EXPECT_EQ(material_removed, 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// New ends: pen code, NC line number, painted bit
// ---------------------------------------------------------------------------------------------

TEST_F(CutTest, PlungeMarksNewEndsWithPenAndLineNumber)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    set_tool(FLAT, 10.0, 0.0, 2.0);  // edge length 2
    cut_end_values[0] = cut_end_values[1] = 120;
    step(10.0, 10.0, 6.0, kUp);  // 4 mm deep
    // Z line 3 mm from the axis: material left from 0 to the tip; the new top carries pen 3 and
    // line 120; the bottom end is the stock's own.
    CellData c = read_line(2, 13, 10);
    ASSERT_EQ(c.p.size(), 2u);
    EXPECT_DOUBLE_EQ(c.p[1], 6.0);
    EXPECT_EQ(c.a[1], 48);
    EXPECT_EQ(c.v[1], 120);
    EXPECT_EQ(c.a[0], 0);
    EXPECT_EQ(c.v[0], 0);
    // 6 mm from the axis: untouched.
    c = read_line(2, 16, 10);
    ASSERT_EQ(c.p.size(), 2u);
    EXPECT_DOUBLE_EQ(c.p[1], 10.0);
    // X lines through the side: 1 mm above the tip (within the edge length) pen only; 3 mm above
    // (beyond it) painted as well.
    c = read_line(0, 10, 7);  // y 10, z 7
    ASSERT_EQ(c.p.size(), 4u);
    EXPECT_DOUBLE_EQ(c.p[1], 5.0);
    EXPECT_DOUBLE_EQ(c.p[2], 15.0);
    EXPECT_EQ(c.a[1], 48);
    EXPECT_EQ(c.a[2], 48);
    EXPECT_EQ(c.v[2], 120);
    c = read_line(0, 10, 9);  // z 9
    ASSERT_EQ(c.p.size(), 4u);
    EXPECT_EQ(c.a[1], 49);
    EXPECT_EQ(c.a[2], 49);
}

TEST_F(CutTest, RapidMoveKeepsTheAttributePair)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    set_tool(FLAT, 10.0, 0.0, 2.0);
    motion_kind = 0;
    cut_end_attributes[0] = 0x70;
    cut_end_attributes[1] = 0x71;
    step(10.0, 10.0, 6.0, kUp);
    const CellData c = read_line(0, 10, 9);
    ASSERT_EQ(c.p.size(), 4u);
    EXPECT_EQ(c.a[1], 0x70);
    EXPECT_EQ(c.a[2], 0x71);
    EXPECT_EQ(cut_end_attributes[0], 0x70);
}

TEST_F(CutTest, RapidUpATiltedAxisOutOfAClosedGrooveMeetsNoMaterial)
{
    // A groove cut with a tilted axis and ended inside the block. The tool's body reaches up its
    // axis without end, so a rapid straight up the axis stays inside what the groove's last step
    // already took: no step of it meets material. A rapid on across the groove's closed end, or
    // one further down the axis, does.
    struct Case {
        int32_t type;
        double corner;
        double tilt_x, tilt_y;  // degrees about X, then about Y
    } cases[] = {{FLAT, 0.0, -15.0, 0.0}, {FLAT, 0.0, 15.0, 0.0}, {FLAT, 0.0, 20.0, -35.0},
                 {BALL, 5.0, -15.0, 0.0}, {BULL, 2.0, 30.0, 10.0}, {FLAT, 0.0, 0.0, 45.0}};
    const double pitch = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " tilt " << c.tilt_x << ", " << c.tilt_y);
        make_block(-50, -30, -10, 50, 30, 20, pitch);
        set_tool(c.type, 10.0, c.corner, 20.0);
        const double ax = c.tilt_x * kPi / 180.0, ay = c.tilt_y * kPi / 180.0;
        // Z turned about X, then about Y.
        const double axis[3] = {std::sin(ay) * std::cos(ax), -std::sin(ax), std::cos(ay) * std::cos(ax)};
        // The groove runs along X from x -20 to x 20, its tip 8 mm below the top.
        const double along[3] = {1.0, 0.0, 0.0};
        const double start[3] = {-20.0, 8.0, 12.0};
        const double end[3] = {20.0, 8.0, 12.0};
        motion_kind = 1;
        move(start, end, axis, pitch);
        motion_kind = 0;
        auto rapid_step = [&](const double p[3]) {
            material_removed = 0;
            step(p[0], p[1], p[2], axis);
            return material_removed;
        };
        // Up the axis by steps of uneven length, 90 mm in all.
        int32_t met = 0;
        for (int k = 1; k <= 80 && met == 0; ++k) {
            const double t = 90.0 * k / 80.0 - 0.37 * (k % 3 == 1 ? 1.0 : 0.0);
            const double p[3] = {end[0] + t * axis[0], end[1] + t * axis[1], end[2] + t * axis[2]};
            met = rapid_step(p);
            EXPECT_EQ(met, 0) << "up the axis, " << t << " mm";
        }
        // Across the closed end: one step of half a millimetre on along the groove.
        const double on[3] = {end[0] + 0.5 * along[0], end[1], end[2] + 0.5 * along[2]};
        step(end[0], end[1], end[2], axis);
        EXPECT_EQ(rapid_step(on), 1) << "on across the groove's end";
        // Sideways across the groove's wall.
        const double side[3] = {end[0], end[1] + 0.5, end[2]};
        EXPECT_EQ(rapid_step(side), 1) << "across the wall";
        // Down the axis below the groove's floor.
        const double down[3] = {end[0] - 0.5 * axis[0], end[1] - 0.5 * axis[1], end[2] - 0.5 * axis[2]};
        EXPECT_EQ(rapid_step(down), 1) << "down the axis";
    }
}

TEST_F(CutTest, CornerCellWeighsAQuarterCell)
{
    make_block(0, 0, 0, 10, 10, 10, 1.0);
    set_tool(FLAT, 1.0, 0.0, 30.0);  // radius 0.5: only the corner line (0, 0) of the Z grid
    step(0.0, 0.0, 5.0, kUp);
    EXPECT_DOUBLE_EQ(grid_views[2].step_grid_volume, 5.0 * 0.25);
}

// ---------------------------------------------------------------------------------------------
// Measurements
// ---------------------------------------------------------------------------------------------

TEST_F(CutTest, HeightCheckAgainstEdgeLength)
{
    struct Case {
        int32_t mode;
        double depth;
        double height;
        int32_t hit;
    } cases[] = {
        {1, 12.0, 12.0, 0},
        {2, 12.0, 0.0, 1},
        {3, 12.0, 0.0, 1},
        {2, 10.0, 0.0, 0},  // exactly the edge length: not exceeded
        {0, 12.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        make_block(0, 0, 0, 30, 30, 20, 1.0);
        set_tool(FLAT, 10.0, 0.0, 10.0);
        sim_reset_run_state();
        motion_kind = 1;
        length_check_mode = c.mode;
        step(15.0, 15.0, 20.0 - c.depth, kUp);
        EXPECT_NEAR(measured_height, c.height, 1e-9);
        EXPECT_EQ(length_exceeded_hit, c.hit);
    }
}

TEST_F(CutTest, VerticalToolTipWidth)
{
    // A VERTICAL tool with edge width v = 1 on radius 5 plunged 2 mm: material was removed down to
    // the axis, so the width reaches the whole radius; in alarm mode the cut inside the inner
    // radius 4 raises the flag.
    make_block(0, 0, 0, 30, 30, 20, 1.0);
    set_tool(VERTICAL, 10.0, 0.0, 30.0);
    current_tool.vertical_value = 1.0f;
    tool_derive_current_geometry(-1);
    bottom_check_mode = 1;
    step(15.0, 15.0, 18.0, kUp);
    EXPECT_NEAR(measured_tip_width, 5.0, 1e-9);
    // The new ends near the axis are painted (inner radius 4), those outside are not.
    CellData c = read_line(2, 15, 15);
    ASSERT_EQ(c.p.size(), 2u);
    EXPECT_EQ(c.a[1], 49);
    c = read_line(2, 19, 15);  // 4 from the axis: on the inner radius, not inside it
    EXPECT_EQ(c.a[1], 48);
    bottom_check_mode = 2;
    bottom_cut_hit = 0;
    step(15.0, 15.0, 17.0, kUp);
    EXPECT_EQ(bottom_cut_hit, 1);
}

// ---------------------------------------------------------------------------------------------
// Display blocks
// ---------------------------------------------------------------------------------------------

namespace {
std::vector<int32_t> flagged_blocks(const WorkModel& w)
{
    std::vector<int32_t> out;
    for (int32_t b = 0; b < w.block_count; ++b)
        if (w.block_changed[b]) out.push_back(b);
    return out;
}
}  // namespace

TEST_F(CutTest, MarksTheTouchedDisplayBlocks)
{
    // 21 lines per axis, block edge 5: four blocks per axis, lines 5, 10, 15 on borders.
    make_block(0, 0, 0, 20, 20, 20, 1.0);
    ASSERT_EQ(test_work.blocks_x, 4);
    set_tool(FLAT, 2.0, 0.0, 30.0);
    std::memset(test_work.block_changed, 0, test_work.block_count);
    step(7.5, 7.5, 17.5, kUp);  // lines 7 and 8 across, 18 to 20 along: block (1, 1, 3)
    EXPECT_EQ(flagged_blocks(test_work), (std::vector<int32_t>{1 + 4 * (1 + 4 * 3)}));
    std::memset(test_work.block_changed, 0, test_work.block_count);
    step(10.0, 7.5, 17.5, kUp);  // line x 10 lies on the border of blocks 1 and 2
    EXPECT_EQ(flagged_blocks(test_work), (std::vector<int32_t>{1 + 4 * (1 + 4 * 3), 2 + 4 * (1 + 4 * 3)}));
}

TEST_F(CutTest, MarkingClampsEndsOutsideTheGrid)
{
    make_block(0, 0, 0, 20, 20, 20, 1.0);
    std::memset(test_work.block_changed, 0, test_work.block_count);
    // Material of a loaded work may reach beyond the nodes; a NaN must not index the tables.
    const double removed[] = {-50.0, 1e300};
    work_mark_changed_cells_z(test_work, 0, 0, 0, 0, removed, 2);
    std::vector<int32_t> expect;
    for (int bz = 0; bz < 4; ++bz) expect.push_back(16 * bz);
    EXPECT_EQ(flagged_blocks(test_work), expect);
    std::memset(test_work.block_changed, 0, test_work.block_count);
    const double odd[] = {std::nan(""), 30.0};
    work_mark_changed_cells_x(test_work, 3, 3, 3, 3, odd, 2);
    expect.clear();
    for (int bx = 0; bx < 4; ++bx) expect.push_back(bx + 4 * (3 + 4 * 3));
    EXPECT_EQ(flagged_blocks(test_work), expect);
}

// ---------------------------------------------------------------------------------------------
// Guards and mended faults
// ---------------------------------------------------------------------------------------------

TEST_F(CutTest, StepDoesNothingWhenSwitchedOffOrDegenerate)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    const double full = grid_volume(2);
    const double nan = std::nan("");
    const double zero[3] = {0, 0, 0};
    const double nan_axis[3] = {nan, 0, 1};
    struct Case {
        const char* what;
        int32_t cut_on, defined, ignored, tool_defined;
        double tip_x;
        const double* axis;
        double diameter;
    } cases[] = {
        {"cutting off", 0, 1, 0, 1, 10, kUp, 6},
        {"no work", 1, 0, 0, 1, 10, kUp, 6},
        {"work ignored", 1, 1, 1, 1, 10, kUp, 6},
        {"no tool", 1, 1, 0, 0, 10, kUp, 6},
        {"zero axis", 1, 1, 0, 1, 10, zero, 6},
        {"NaN axis", 1, 1, 0, 1, 10, nan_axis, 6},
        {"NaN tip", 1, 1, 0, 1, nan, kUp, 6},
        {"NaN diameter", 1, 1, 0, 1, 10, kUp, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_tool(FLAT, c.diameter, 0.0, 30.0);
        current_tool.defined = c.tool_defined;
        cut_enabled = c.cut_on;
        work_defined = c.defined;
        work_ignored = c.ignored;
        step_removed_volume = 123.0;
        material_removed = 0;
        step(c.tip_x, 10.0, 5.0, c.axis);
        EXPECT_EQ(step_removed_volume, 123.0);
        EXPECT_EQ(material_removed, 0);
        EXPECT_EQ(grid_volume(2), full);
    }
}

TEST_F(CutTest, ToolBesideTheWorkRemovesNothing)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    const double full = grid_volume(2);
    set_tool(BALL, 6.0, 3.0, 30.0);
    step(-20.0, 10.0, 5.0, kUp);
    EXPECT_EQ(material_removed, 0);
    EXPECT_EQ(grid_volume(2), full);
}

TEST_F(CutTest, ProcessFlagOnlyWithinTheTable)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    set_tool(FLAT, 6.0, 0.0, 30.0);
    for (int32_t bad : {-1, PROCESS_MAX, 100000}) {
        process_index = bad;
        step(10.0, 10.0, 8.0, kUp);
        EXPECT_EQ(material_removed, 1);
        for (int32_t i = 0; i < PROCESS_MAX; ++i) EXPECT_EQ(process_cut_flags[i], 0);
        EXPECT_EQ(sim_set_process_cut_flag(), 0);
        EXPECT_EQ(sim_process_cut_flag(bad), 0);
    }
    process_index = 7;
    step(10.0, 10.0, 7.0, kUp);
    EXPECT_EQ(process_cut_flags[7], 1);
    EXPECT_EQ(sim_process_cut_flag(7), 1);
}

TEST_F(CutTest, UpperPartWiderThanTheCutterIsCutInFull)
{
    // A FLAT tool of radius 5 and edge length 10 whose part above the edge has radius 7 (a wider
    // shank, or the height check's enlarged upper part), plunged along Z with its tip at z = 2 into
    // a block 20 high: the lines between radius 5 and 7 keep material only below the top of the
    // edge (z = 12), on every side of the axis.
    make_block(0, 0, 0, 40, 40, 20, 0.5);
    set_tool(FLAT, 10.0, 0.0, 10.0);
    tool_upper_radius = 7.0;
    tool_has_upper_radius = 1;
    tool_upper_end_height = 100.0;
    step(20.0, 20.0, 2.0, kUp);
    // Z lines at distance 6.5 from the axis in +X, -X, +Y and -Y.
    const int32_t lines[4][2] = {{53, 40}, {27, 40}, {40, 53}, {40, 27}};
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << " " << l[1]);
        const CellData c = read_line(2, l[0], l[1]);
        ASSERT_EQ(c.p.size(), 2u);
        EXPECT_DOUBLE_EQ(c.p[0], 0.0);
        EXPECT_NEAR(c.p[1], 12.0, 1e-9);
    }
    // The X line at y = 26.5, z = 15 loses the chord of the radius-7 circle: |x - 20| < sqrt(49 - 42.25).
    const CellData x = read_line(0, 53, 30);
    const double half = std::sqrt(49.0 - 6.5 * 6.5);
    ASSERT_EQ(x.p.size(), 4u);
    EXPECT_NEAR(x.p[1], 20.0 - half, 1e-9);
    EXPECT_NEAR(x.p[2], 20.0 + half, 1e-9);
    // Beyond radius 7 nothing is touched.
    const CellData outside = read_line(2, 55, 40);
    ASSERT_EQ(outside.p.size(), 2u);
    EXPECT_DOUBLE_EQ(outside.p[1], 20.0);
}

TEST_F(CutTest, TwoSplitsOfAnInlineCellStayInTheCell)
{
    // A FLAT tool of radius 5 and edge length 10 with a narrow upper part (radius 1) tilted 45
    // degrees in XZ: the Z line x = 9, y = 0 crosses the body for z in (1.929, 5.142) and the upper
    // part for z in (7.586, 10.414), two separate intervals. The line holds three segments (six
    // entries, below the eight inline slots); each interval splits one of them, so the line ends
    // with ten entries and must move to the heap instead of overrunning into the next line.
    make_block(0, -5, -2, 20, 5, 40, 1.0);
    set_tool(FLAT, 10.0, 0.0, 10.0);
    tool_upper_radius = 1.0;
    tool_has_upper_radius = 1;
    tool_upper_end_height = 1000.0;
    // Only two Z lines hold material: the one cut and its neighbour in memory.
    for (int k = 0; k < 3; ++k) {
        const GridView& g = grid_views[k];
        for (int32_t j = 0; j < g.count_b; ++j)
            for (int32_t i = 0; i < g.count_a; ++i) write_line(k, i, j, {});
    }
    const int32_t yi = 5;  // y = 0
    write_line(2, 9, yi, {1.0, 5.5, 7.0, 11.0, 12.0, 13.0});
    write_line(2, 10, yi, {30.0, 35.0});
    const double s = std::sqrt(0.5);
    const double axis[3] = {s, 0.0, s};
    step(0.0, 0.0, 0.0, axis);
    const CellData c = read_line(2, 9, yi);
    const double body_lo = 9.0 - 5.0 / s;   // rho = |9 - z| s < 5
    const double body_hi = 10.0 / s - 9.0;  // tau = (9 + z) s <= 10
    const double upper_lo = 9.0 - 1.0 / s;
    const double upper_hi = 9.0 + 1.0 / s;
    const std::vector<double> expect = {1.0, body_lo, body_hi, 5.5, 7.0, upper_lo, upper_hi, 11.0, 12.0, 13.0};
    ASSERT_EQ(c.p.size(), expect.size());
    for (size_t k = 0; k < expect.size(); ++k) EXPECT_NEAR(c.p[k], expect[k], 1e-9) << k;
    const CellData next = read_line(2, 10, yi);
    ASSERT_EQ(next.p.size(), 2u);
    EXPECT_DOUBLE_EQ(next.p[0], 30.0);
    EXPECT_DOUBLE_EQ(next.p[1], 35.0);
}

// ---------------------------------------------------------------------------------------------
// Every tool type: a plunge cuts the centre line to the expected height, nothing beyond the
// tool's largest radius, no more than the enclosing cylinder, and leaves no NaN
// ---------------------------------------------------------------------------------------------

namespace {

struct ToolCase {
    const char* name;
    int32_t type;
    float d, r, e, f, alpha, beta, v, a, s, h;
    double centre_top_above_tip;  // where the axis line's material ends after a plunge
    double outer;                 // largest radius of the tool up to the depth, by hand
};

const ToolCase kToolCases[] = {
    {"drill", DRILL, 10, 0, 0, 0, 59, 0, 0, 0, 0, 30, 0.0, 5.0},
    {"ball", BALL, 10, 5, 0, 0, 0, 0, 0, 0, 0, 30, 0.0, 5.0},
    {"flat", FLAT, 10, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0.0, 5.0},
    {"bull", BULL, 10, 2, 3, 2, 0, 0, 0, 0, 0, 30, 0.0, 5.0},
    {"taper ball", TAPERBALL, 4, 2, 0, 0, 0, 5, 0, 0, 0, 30, 0.0, 4.7},
    {"vertical", VERTICAL, 10, 0, 0, 0, 0, 0, 1, 0, 0, 30, 0.0, 5.0},
    {"oval", OVAL, 10, 0, 5, 2, 0, 0, 0, 0, 0, 30, 0.0, 5.0},
    {"t-slot", T_THROW, 20, 0, 0, 0, 0, 0, 0, 4, 8, 30, 0.0, 10.0},
    {"t-slot with corners", T_THROW, 20, 1, 0, 0, 0, 0, 0, 4, 8, 30, 0.0, 10.0},
    {"sphere", SPHERE, 10, 5, 0, 0, 0, 0, 0, 0, 4, 30, 0.0, 5.0},
    // Corner radius 2 with f 2: inner radius e = 5 - 2 - 2 = 1; the hollow keeps the axis line
    // up to the corner centre height.
    {"radius", RADIUS, 10, 2, 1, 2, 0, 0, 0, 0, 0, 30, 2.0, 5.0},
    {"scriber", KEGAKI, 6, 0, 0, 0, 45, 0, 0, 0, 0, 30, 0.0, 3.0},
    {"profile tool", IMPORT_TOOL, 8, 1, 3, 1, 0, 0, 0, 0, 0, 30, 0.0, 4.0},
    {"negative corner", BULL, 10, -2, 3, 3, 0, 0, 0, 0, 0, 30, 0.0, 5.0},
};

void apply_tool_case(const ToolCase& c)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = c.type;
    current_tool.diameter = c.d;
    current_tool.corner_radius = c.r;
    current_tool.corner_offset = c.e;
    current_tool.corner_height = c.f;
    current_tool.bottom_angle = c.alpha;
    current_tool.side_angle = c.beta;
    current_tool.vertical_value = c.v;
    current_tool.t_throw_height = c.a;
    current_tool.shank_diameter = c.s;
    current_tool.length = c.h;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 5 * 16;
}

}  // namespace

TEST_F(CutTest, PlungeOfEveryToolType)
{
    const double pitch = 0.5;
    const double depth = 4.0;
    for (const ToolCase& c : kToolCases) {
        SCOPED_TRACE(c.name);
        make_block(0, 0, 0, 40, 40, 10, pitch);
        apply_tool_case(c);
        const double before = grid_volume(2);
        material_removed = 0;
        step(20.0, 20.0, 10.0 - depth, kUp);
        const double removed = before - grid_volume(2);
        EXPECT_EQ(material_removed, 1);
        EXPECT_GT(removed, 0.0);
        EXPECT_LE(removed, kPi * c.outer * c.outer * depth * 1.05 + 1e-9);
        const CellData centre = read_line(2, 40, 40);
        ASSERT_EQ(centre.p.size(), 2u);
        EXPECT_NEAR(centre.p[1], 10.0 - depth + c.centre_top_above_tip, 1e-9);
        const int32_t beyond = static_cast<int32_t>(std::ceil((20.0 + c.outer + 0.25) / pitch));
        const CellData outside = read_line(2, beyond, 40);
        ASSERT_EQ(outside.p.size(), 2u);
        EXPECT_DOUBLE_EQ(outside.p[1], 10.0);
        for (int k = 0; k < 3; ++k) {
            const GridView& g = grid_views[k];
            for (int32_t j = 0; j < g.count_b; ++j)
                for (int32_t i = 0; i < g.count_a; ++i)
                    for (double p : read_line(k, i, j).p) ASSERT_TRUE(std::isfinite(p));
        }
    }
}

TEST_F(CutTest, MeshToolCutsNothingYet)
{
    make_block(0, 0, 0, 20, 20, 10, 1.0);
    const double full = grid_volume(2);
    set_tool(IMPORT, 6.0, 0.0, 30.0);
    step_removed_volume = 5.0;
    step(10.0, 10.0, 5.0, kUp);
    EXPECT_EQ(grid_volume(2), full);
    EXPECT_EQ(material_removed, 0);
    EXPECT_EQ(step_removed_volume, 5.0);  // the mesh path does not write the step volume
}

TEST_F(CutTest, ShortcutsChangeNoResult)
{
    // The cut leaves lines outside the tool's reach and answers axis-parallel cylinders itself;
    // with those shortcuts off, every tool type along several axes must leave the same entries,
    // attributes, values, volumes and measurements.
    const double pitch = 0.5;
    double axes[4][3] = {{0, 0, 1}, {0.3, 0, 0.95}, {-0.4, 0.5, 0.768}, {1, 0, 0}};
    for (double* a : axes) {
        const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        for (int k = 0; k < 3; ++k) a[k] /= len;
    }
    WorkModel second;
    std::vector<double> cmp_p[2] = {std::vector<double>(DEXEL_CELL_MAX), std::vector<double>(DEXEL_CELL_MAX)};
    std::vector<uint8_t> cmp_a[2] = {std::vector<uint8_t>(DEXEL_CELL_MAX), std::vector<uint8_t>(DEXEL_CELL_MAX)};
    std::vector<int32_t> cmp_v[2] = {std::vector<int32_t>(DEXEL_CELL_MAX), std::vector<int32_t>(DEXEL_CELL_MAX)};
    for (const ToolCase& c : kToolCases) {
        for (const double* axis : axes) {
            SCOPED_TRACE(testing::Message() << c.name << " axis " << axis[0] << " " << axis[1] << " " << axis[2]);
            double volumes[2] = {0.0, 0.0};
            double heights[2] = {0.0, 0.0};
            for (int run = 0; run < 2; ++run) {
                WorkModel& w = run == 0 ? test_work : second;
                if (w.nx != 0) work_free(w);
                w = WorkModel{};
                w.level_count = 1;
                const double box[6] = {0, 0, 0, 24, 20, 12};
                ASSERT_GE(work_create_box(w, box, pitch), 0);
                work_bind_grid_views(w);
                apply_tool_case(c);
                cut_shortcuts_enabled = run == 0 ? 2 : 0;
                length_check_mode = 1;
                measured_height = 0.0;
                for (int k = 0; k <= 12; ++k) {
                    const double tip[3] = {6.1 + k * 0.9, 9.7 + k * 0.1, 8.3 - k * 0.05};
                    work_cut_step(w, tip, axis);
                    volumes[run] += step_removed_volume;
                }
                heights[run] = measured_height;
            }
            cut_shortcuts_enabled = 2;
            EXPECT_EQ(volumes[0], volumes[1]);
            EXPECT_EQ(heights[0], heights[1]);
            EXPECT_GT(volumes[0], 0.0);
            int differing = 0;
            for (int k = 0; k < 3; ++k) {
                work_bind_grid_views(test_work);
                const GridView g = grid_views[k];
                work_bind_grid_views(second);
                const GridView h = grid_views[k];
                for (int64_t cell = 0; cell < static_cast<int64_t>(g.count_a) * g.count_b; ++cell) {
                    int32_t n[2] = {0, 0};
                    for (int r = 0; r < 2; ++r) {
                        const GridView& v = r == 0 ? g : h;
                        work_load_cell(cell, v.inline_capacity, v.counts, v.positions, v.attributes, v.values,
                                       cmp_p[r].data(), cmp_a[r].data(), cmp_v[r].data(), n[r]);
                    }
                    const auto same = [&](const auto& a, const auto& b) {
                        return std::equal(a.begin(), a.begin() + n[0], b.begin());
                    };
                    if (n[0] != n[1] || !same(cmp_p[0], cmp_p[1]) || !same(cmp_a[0], cmp_a[1]) ||
                        !same(cmp_v[0], cmp_v[1]))
                        ++differing;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
    work_free(second);
}

TEST_F(CutTest, PlacedWorkIsCutInItsOwnFrame)
{
    // A work turned 90 degrees about Z and moved: a tool given in the machine frame cuts it exactly
    // as the same tool given in work coordinates cuts an unplaced work.
    const double pitch = 0.5;
    const double box[6] = {0, 0, 0, 20, 16, 10};
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 50, -5};  // X -> Y, Y -> -X
    double axis_work[3] = {0.3, -0.2, 0.9};
    const double len = std::sqrt(0.09 + 0.04 + 0.81);
    for (double& c : axis_work) c /= len;
    const double tip_work[3] = {7.3, 8.1, 6.2};
    // Machine frame: R p + t.
    const double tip_machine[3] = {-tip_work[1] + 100, tip_work[0] + 50, tip_work[2] - 5};
    const double axis_machine[3] = {-axis_work[1], axis_work[0], axis_work[2]};
    WorkModel placed;
    placed.level_count = 1;
    ASSERT_GE(work_create_box_placed(placed, box, placement, pitch), 0);
    ASSERT_EQ(placed.transformed, 1);
    make_block(box[0], box[1], box[2], box[3], box[4], box[5], pitch);
    set_tool(BULL, 6.0, 1.0, 30.0);
    work_cut_step(test_work, tip_work, axis_work);
    const double plain_volume = step_removed_volume;
    work_cut_step(placed, tip_machine, axis_machine);
    EXPECT_NEAR(step_removed_volume, plain_volume, 1e-9 * plain_volume);
    EXPECT_GT(plain_volume, 0.0);
    int differing = 0;
    for (int k = 0; k < 3; ++k) {
        work_bind_grid_views(test_work);
        const GridView g = grid_views[k];
        work_bind_grid_views(placed);
        const GridView h = grid_views[k];
        for (int64_t cell = 0; cell < static_cast<int64_t>(g.count_a) * g.count_b; ++cell) {
            constexpr int32_t compared = 32;  // leading entries compared per line
            double p[2][compared];
            int32_t n[2] = {g.counts[cell], h.counts[cell]};
            if (n[0] != n[1]) {
                ++differing;
                continue;
            }
            for (int r = 0; r < 2; ++r) {
                const GridView& v = r == 0 ? g : h;
                const double* src = work_cell_positions(v.positions, v.counts, cell, v.inline_capacity);
                for (int32_t e = 0; e < n[r] && e < compared; ++e) p[r][e] = src[e];
            }
            for (int32_t e = 0; e < n[0] && e < compared; ++e)
                if (std::fabs(p[0][e] - p[1][e]) > 1e-9) {
                    ++differing;
                    break;
                }
        }
    }
    EXPECT_EQ(differing, 0);
    work_free(placed);
}

}  // namespace work_cut_test
