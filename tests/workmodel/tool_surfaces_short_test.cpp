// The short forms of the intersections against the general routines: random tools, tool points,
// axes along the line, along one cross axis, across it in a general direction and tilted, and
// lines on grids of random pitch. Wherever a short form answers, it must give the routine's
// intervals (same count, positions within 1e-9); on a tilted axis it must leave the case to the
// routine. The sphere is checked against the ellipsoid routine with equal semi-axes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "workmodel/tool_surfaces.h"

namespace tool_surfaces_short_test {


namespace {

struct Case {
    double t[3];
    double axis[3];
    double u, v;
    int kind;  // 0 along the line, 1 along a, 2 along b, 3 across in a general direction, 4 tilted
};

Case random_case(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 4);
    Case c{};
    c.kind = pick(rng);
    const double sign = unit(rng) < 0.0 ? -1.0 : 1.0;
    // Components below the routines' zero (1e-12) now and then, as a caller's rounding leaves them.
    const double crumb = unit(rng) < -0.5 ? 1e-13 * unit(rng) : 0.0;
    switch (c.kind) {
    case 0: c.axis[0] = crumb; c.axis[2] = sign; break;
    case 1: c.axis[0] = sign; c.axis[2] = crumb; break;
    case 2: c.axis[1] = sign; c.axis[2] = crumb; break;
    case 3: {
        const double w = 6.28318530718 * unit(rng);
        c.axis[0] = std::cos(w);
        c.axis[1] = std::sin(w);
        c.axis[2] = crumb;
        break;
    }
    default: {
        c.axis[0] = unit(rng);
        c.axis[1] = unit(rng);
        c.axis[2] = unit(rng) < 0.0 ? -0.2 - 0.8 * std::fabs(unit(rng)) : 0.2 + 0.8 * std::fabs(unit(rng));
        const double len = std::sqrt(c.axis[0] * c.axis[0] + c.axis[1] * c.axis[1] + c.axis[2] * c.axis[2]);
        for (double& a : c.axis) a /= len;
    }
    }
    // The tool point off the grid, the line on a node of a grid of random pitch near it.
    for (double& x : c.t) x = 30.0 * unit(rng);
    const double pitch = std::pow(10.0, -1.5 + 1.5 * (unit(rng) + 1.0) / 2.0);  // 0.03 ... 1
    const double reach = 12.0;
    c.u = pitch * std::round((c.t[0] + reach * unit(rng)) / pitch);
    c.v = pitch * std::round((c.t[1] + reach * unit(rng)) / pitch);
    return c;
}

// The short form's answer against the routine's, counted as the cut counts whole intervals.
void expect_same(int32_t short_n, const double* short_p, int32_t general_n, const double* general_p,
                 int& answered, const Case& c)
{
    if (short_n < 0) return;
    ++answered;
    ASSERT_EQ(short_n, general_n) << "kind " << c.kind << " u " << c.u << " v " << c.v;
    for (int32_t k = 0; k < short_n; ++k) EXPECT_NEAR(short_p[k], general_p[k], 1e-9) << "kind " << c.kind;
}

constexpr int kCases = 40000;

TEST(ToolSurfacesShort, CylindersMatchTheRoutines)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int answered = 0;
    int hits = 0;
    for (int n = 0; n < kCases; ++n) {
        const Case c = random_case(rng);
        const double radius = 0.2 + 10.0 * u01(rng);
        const double length = 0.5 + 30.0 * u01(rng);
        for (bool open : {false, true}) {
            double s[2];
            double g[2];
            double par[2];
            int32_t gn = 0;
            const int32_t sn = work_hit_line_cylinder_axial(radius, length, open, c.t, c.axis, c.u, c.v, s);
            if (open)
                work_hit_line_cylinder_open(radius, length, c.t, c.axis, c.u, c.v, g, par, &gn);
            else
                work_hit_line_cylinder(radius, length, c.t, c.axis, c.u, c.v, g, par, &gn);
            if (c.kind >= 3) {
                EXPECT_EQ(sn, -1);
            }
            expect_same(sn, s, gn == 2 ? 2 : 0, g, answered, c);
            if (sn == 2) ++hits;
        }
    }
    EXPECT_GT(answered, kCases);
    EXPECT_GT(hits, kCases / 10);
}

TEST(ToolSurfacesShort, ConesMatchTheRoutines)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int answered = 0;
    int hits = 0;
    for (int n = 0; n < kCases; ++n) {
        const Case c = random_case(rng);
        const double a = 10.0 * u01(rng);
        const double b = (u01(rng) < 0.5 ? -1.0 : 1.0) * (0.05 + 3.0 * u01(rng));
        const double length = 0.5 + 20.0 * u01(rng);
        double s[2];
        double g[2];
        double par[2];
        int32_t gn = 0;
        const int32_t sn = work_hit_line_cone_axial(a, b, length, c.t, c.axis, c.u, c.v, s);
        work_hit_line_cone(a, b, length, c.t, c.axis, c.u, c.v, g, par, &gn);
        if (c.kind == 4) {
            EXPECT_EQ(sn, -1);
        }
        expect_same(sn, s, gn == 2 ? 2 : 0, g, answered, c);
        if (sn == 2) ++hits;
    }
    EXPECT_GT(answered, kCases / 2);
    EXPECT_GT(hits, kCases / 20);
}

TEST(ToolSurfacesShort, ToriMatchTheRoutines)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int answered = 0;
    int rings = 0;
    for (int n = 0; n < kCases; ++n) {
        const Case c = random_case(rng);
        const double b = 0.1 + 4.0 * u01(rng);
        const double a = u01(rng) < 0.1 ? 0.0 : 8.0 * u01(rng);  // some without a hole, some spheres
        double s[4];
        double g[4];
        double par[4];
        int32_t gn = 0;
        const int32_t sn = work_hit_line_torus_axial(a, b, c.t, c.axis, c.u, c.v, s);
        work_hit_line_torus(a, b, c.t, c.axis, c.u, c.v, g, par, &gn);
        if (c.kind == 4 || a == 0.0) {
            EXPECT_EQ(sn, -1);
        }
        expect_same(sn, s, gn >= 2 ? (gn & ~1) : 0, g, answered, c);
        if (sn == 4) ++rings;
    }
    EXPECT_GT(answered, kCases / 2);
    EXPECT_GT(rings, 100);
}

TEST(ToolSurfacesShort, SphereMatchesTheEllipsoidRoutine)
{
    std::mt19937 rng(10);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int hits = 0;
    for (int n = 0; n < kCases; ++n) {
        const Case c = random_case(rng);
        const double r = 0.1 + 8.0 * u01(rng);
        // The sphere about the centre is the ellipsoid a = b = r, c = 2r touching T = centre - r A.
        double tool_point[3];
        for (int k = 0; k < 3; ++k) tool_point[k] = c.t[k] - r * c.axis[k];
        double s[2];
        double g[2];
        double par[2];
        int32_t gn = 0;
        const int32_t sn = work_hit_line_sphere(c.t, r, c.u, c.v, s);
        work_hit_line_ellipsoid(r, r, 2.0 * r, tool_point, c.axis, c.u, c.v, g, par, &gn);
        if (sn != gn) {
            // Only a line touching the sphere may be answered apart: its chord is a rounding error.
            const double du = c.t[0] - c.u, dv = c.t[1] - c.v;
            EXPECT_NEAR(du * du + dv * dv, r * r, 1e-9 * r * r);
            continue;
        }
        for (int32_t k = 0; k < sn; ++k) EXPECT_NEAR(s[k], g[k], 1e-9 * (1.0 + r));
        if (sn == 2) ++hits;
    }
    EXPECT_GT(hits, kCases / 10);
}

}  // namespace

// The cut asks once per step whether its axis can take a short form at all: where the answer is
// no, every short form must leave the case to the routine, or the cut would differ.
TEST(ToolSurfacesShort, AxesWithoutShortFormsAreLeftToTheRoutines)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int refused = 0;
    int taken = 0;
    for (int n = 0; n < kCases; ++n) {
        Case c = random_case(rng);
        // Now and then a cross component just above or below the routines' zero on a near-axial axis.
        const bool nudged = u01(rng) < 0.2;
        if (nudged) c.axis[u01(rng) < 0.5 ? 0 : 1] = (u01(rng) < 0.5 ? 0.5 : 2.0) * 1e-12;
        const bool takes = work_axis_takes_short_forms(c.axis);
        (takes ? taken : refused) += 1;
        const double r = 0.1 + 8.0 * u01(rng);
        const double len = 0.5 + 20.0 * u01(rng);
        double s[4];
        const int32_t answers[] = {
            work_hit_line_cylinder_axial(r, len, false, c.t, c.axis, c.u, c.v, s),
            work_hit_line_cylinder_axial(r, len, true, c.t, c.axis, c.u, c.v, s),
            work_hit_line_cone_axial(r, 0.3 - u01(rng), len, c.t, c.axis, c.u, c.v, s),
            work_hit_line_torus_axial(0.5 + 8.0 * u01(rng), r, c.t, c.axis, c.u, c.v, s),
        };
        if (!takes) {
            for (int32_t k : answers) EXPECT_EQ(k, -1) << "kind " << c.kind;
        }
        if (c.kind != 4 && !nudged) {
            EXPECT_TRUE(takes) << "kind " << c.kind;
        }
    }
    EXPECT_GT(refused, kCases / 10);
    EXPECT_GT(taken, kCases / 2);
}

// The cut stops testing a cylinder on a row once its short form says the miss holds for the whole
// row: every other line of that row (any u) must miss it too, in the short form and the routine.
TEST(ToolSurfacesShort, CylinderRowMissesHoldForTheWholeRow)
{
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    int row_misses = 0;
    for (int n = 0; n < kCases; ++n) {
        const Case c = random_case(rng);
        const double r = 0.1 + 8.0 * u01(rng);
        const double len = 0.5 + 20.0 * u01(rng);
        const bool open = u01(rng) < 0.5;
        double s[2];
        bool missed = false;
        const int32_t sn = work_hit_line_cylinder_axial_row(r, len, open, c.t, c.axis, c.u, c.v, s, missed);
        double plain[2];
        EXPECT_EQ(sn, work_hit_line_cylinder_axial(r, len, open, c.t, c.axis, c.u, c.v, plain));
        if (!missed) continue;
        ++row_misses;
        EXPECT_EQ(sn, 0);
        for (int k = 0; k < 20; ++k) {
            const double u = c.t[0] + (k == 0 ? 0.0 : 2.0 * r * (u01(rng) - 0.5));
            double g[2];
            double par[2];
            int32_t gn = 0;
            bool again = false;
            EXPECT_EQ(work_hit_line_cylinder_axial_row(r, len, open, c.t, c.axis, u, c.v, s, again), 0);
            if (open)
                work_hit_line_cylinder_open(r, len, c.t, c.axis, u, c.v, g, par, &gn);
            else
                work_hit_line_cylinder(r, len, c.t, c.axis, u, c.v, g, par, &gn);
            EXPECT_NE(gn, 2) << "kind " << c.kind << " u " << u;
        }
    }
    EXPECT_GT(row_misses, kCases / 20);
}

}  // namespace tool_surfaces_short_test
