// The lollipop (SPHERE) tool against closed-form geometry: a ball of the tool's diameter on a thinner
// shank, beside a flat end mill of the same diameter. Every figure below is worked out by hand from
// the two shapes, never from the cut.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cut_test_support.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_sphere_test {

namespace {

using cuttest::CellData;
using cuttest::grid_volume;
using cuttest::read_line;

constexpr double kPi = 3.14159265358979323846;
const double kUp[3] = {0.0, 0.0, 1.0};

WorkModel sphere_work;

// D 10 on a 6 mm shank, as "SPHERE 10, 6" reads (edge length 5 D), or the flat end mill D10.
void set_tool(int32_t type, double shank_diameter)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = type;
    current_tool.diameter = 10.0f;
    current_tool.shank_diameter = static_cast<float>(shank_diameter);
    current_tool.length = type == SPHERE ? 50.0f : 30.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
    tool_pen_attribute = 2 * 16;
}

class SphereCutTest : public CutWorkFixture {
protected:
    SphereCutTest() : CutWorkFixture(sphere_work) {}
    void SetUp() override
    {
        CutWorkFixture::SetUp();
        motion_kind = 1;
    }
    void make_block(double top, double pitch)
    {
        if (sphere_work.nx != 0) work_free(sphere_work);
        sphere_work = WorkModel{};
        sphere_work.level_count = 1;
        const double box[6] = {0.0, 0.0, 0.0, 40.0, 40.0, top};
        ASSERT_GE(work_create_box(sphere_work, box, pitch), 0);
        work_bind_grid_views(sphere_work);
    }
    // Straight move of the tip from a to b in steps of a pitch, both ends included.
    void move(const double a[3], const double b[3], double pitch)
    {
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / pitch - 1e-9)));
        for (int k = 0; k <= n; ++k) {
            const double f = static_cast<double>(k) / n;
            const double tip[3] = {a[0] + f * d[0], a[1] + f * d[1], a[2] + f * d[2]};
            work_cut_step(sphere_work, tip, kUp);
        }
    }
};

// The entries of the line of view k through the point p (its coordinate along the line ignored).
CellData line_through(int k, const double p[3], double pitch)
{
    const GridView& g = grid_views[k];
    return read_line(k, static_cast<int32_t>(std::lround(p[g.axis_a] / pitch)),
                     static_cast<int32_t>(std::lround(p[g.axis_b] / pitch)));
}

// Lowest material left on the Z line through (x, y): the top of the line's lowest segment.
double floor_at(double x, double y, double pitch)
{
    const double p[3] = {x, y, 0.0};
    const CellData c = line_through(2, p, pitch);
    return c.p.size() < 2 ? -1.0 : c.p[1];
}

// Area of the disc x^2 + z^2 <= R^2 between z = 0 and z = h (h <= R).
double disc_band(double R, double h)
{
    return h * std::sqrt(R * R - h * h) + R * R * std::asin(h / R);
}

}  // namespace

// A slot 20 long along X at y = 20 in a block 40 x 40 x 20, by the lollipop D10 on a 6 mm neck and
// by a flat end mill D10, in two ways:
// - "plunge": down to depth 5 at x = 10, then along X. The ball's centre runs along the top face,
//   so the cut is half a capsule, (pi R^2 L + 4/3 pi R^3) / 2; the flat leaves a stadium prism
//   5 deep, (2 R L + pi R^2) 5.
// - "side entry": in from outside the block at depth 12, ending at x = 20. The cut is the tool's
//   section times the length inside the block plus half the tool's solid at the end. The ball's
//   centre lies 7 below the top: its section is a half disc below the centre, the sphere's band
//   up to 4 above it (where the neck leaves the ball: sqrt(25 - 9) = 4) and the neck's 6 mm band
//   over the last 3; its solid the ball and the neck's cylinder over those 3. The flat's section is
//   10 x 12, its solid a cylinder.
// Three millimetres off the centre line the ball's floor stands 5 - sqrt(25 - 9) = 1 above the
// tip, the flat's on the tip. On the Y line at x = 10 one millimetre below the top the lollipop's
// neck leaves y in [17, 23] open, the flat the whole [15, 25].
TEST_F(SphereCutTest, SlotMatchesTheToolsShape)
{
    const double pitch = 0.25;
    const double top = 20.0, R = 5.0, n = 3.0, y0 = 20.0;
    const double ball = 4.0 / 3.0 * kPi * R * R * R;
    const double neck_from = std::sqrt(R * R - n * n);  // 4 above the centre
    const double deep_centre = top - 12.0 + R;        // 13
    const double deep_neck = top - deep_centre - neck_from;  // 3
    const double deep_section = 0.5 * kPi * R * R + disc_band(R, neck_from) + 2.0 * n * deep_neck;
    const double deep_solid = ball + kPi * n * n * deep_neck;
    struct Case {
        const char* name;
        int32_t type;
        double depth;
        bool plunge;
        double volume;
        double perimeter;  // of the cut seen from above: the volume's error is about pitch / 2 of it
        double floor_off;  // floor 3 mm off the centre line above the tip
        double gap_lo, gap_hi;  // the Y line at x = 10, z = top - 1
    } cases[] = {
        {"lollipop, plunge", SPHERE, 5.0, true, 0.5 * (kPi * R * R * 20.0 + ball), 40.0 + 2.0 * kPi * R, 1.0, -1, -1},
        {"flat, plunge", FLAT, 5.0, true, (2.0 * R * 20.0 + kPi * R * R) * 5.0, 40.0 + 2.0 * kPi * R, 0.0, 15.0, 25.0},
        {"lollipop, side entry", SPHERE, 12.0, false, deep_section * 20.0 + 0.5 * deep_solid, 40.0 + kPi * R, 1.0,
         y0 - n, y0 + n},
        {"flat, side entry", FLAT, 12.0, false, 2.0 * R * 12.0 * 20.0 + 0.5 * kPi * R * R * 12.0, 40.0 + kPi * R, 0.0,
         15.0, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_block(top, pitch);
        set_tool(c.type, c.type == SPHERE ? 2.0 * n : 0.0);
        double before[3];
        for (int k = 0; k < 3; ++k) before[k] = grid_volume(k);
        const double tip = top - c.depth;
        const double end[3] = {c.plunge ? 30.0 : 20.0, y0, tip};
        if (c.plunge) {
            const double a[3] = {10.0, y0, top + 5.0}, b[3] = {10.0, y0, tip};
            move(a, b, pitch);
            move(b, end, pitch);
        } else {
            const double a[3] = {-10.0, y0, tip};
            move(a, end, pitch);
        }
        // Every grid measures the cut on its own lines.
        const double tolerance = c.perimeter * 0.5 * pitch * c.depth;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(before[k] - grid_volume(k), c.volume, tolerance) << "grid " << k;
        for (double x : {12.0, 16.0, 19.0}) {
            EXPECT_NEAR(floor_at(x, y0, pitch), tip, 1e-9) << x;
            EXPECT_NEAR(floor_at(x, y0 + 3.0, pitch), tip + c.floor_off, 1e-9) << x;
            EXPECT_NEAR(floor_at(x, y0 - 3.0, pitch), tip + c.floor_off, 1e-9) << x;
        }
        const double p[3] = {10.0, 0.0, top - 1.0};
        const CellData across = line_through(1, p, pitch);
        if (c.gap_lo < 0.0) {
            // The slot's ball runs with its centre on the top face; the plunge brought it down
            // through the line, which lost the ball's width 1 below its centre.
            const double w = std::sqrt(R * R - 1.0);
            ASSERT_EQ(across.p.size(), 4u);
            EXPECT_NEAR(across.p[1], y0 - w, 1e-6);
            EXPECT_NEAR(across.p[2], y0 + w, 1e-6);
        } else {
            ASSERT_EQ(across.p.size(), 4u);
            EXPECT_NEAR(across.p[1], c.gap_lo, 1e-6);
            EXPECT_NEAR(across.p[2], c.gap_hi, 1e-6);
        }
    }
}

}  // namespace work_cut_sphere_test
