// HEIDENHAIN polar blocks about a pole given in two axes other than those of the working plane:
// CC X.. Z.. under TOOL CALL Z puts the CP, LP and C blocks after it in the ZX plane, as CAM posts
// write their lead-in and lead-out arcs across the working plane; the next block is back in the
// working plane.
#include <cmath>
#include <random>

#include "nc_test_support.h"
#include "nc/block_parser.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/keyword_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace heidenhain_pole_plane_test {

using namespace nctest;

namespace {

constexpr double PI = 3.14159265358979323846;

class PolePlane : public NcFiles {
protected:
    void SetUp() override
    {
        NcFiles::SetUp();
        use_controller("heidenhain.ctl");
        nc_reset_state();
    }
    void run(const std::string& block)
    {
        nc_execute_block(block.c_str());
        nc_finish_block_position();
    }
    void expect_at(double x, double y, double z, double tolerance = 1e-9)
    {
        EXPECT_NEAR(move_end[0], x, tolerance);
        EXPECT_NEAR(move_end[1], y, tolerance);
        EXPECT_NEAR(move_end[2], z, tolerance);
    }
    void expect_working_plane()
    {
        EXPECT_EQ(plane_axis_first, 0);
        EXPECT_EQ(plane_axis_second, 1);
        EXPECT_EQ(plane_normal_axis, 2);
        EXPECT_EQ(active_plane, 17);
    }
};

std::string number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%+.6f", v);
    return text;
}

}  // namespace

// The lead arcs of a face pass and of a contour as a CAM post writes them: each ends where the next
// straight line goes on from, the second arc about a pole in the ZX plane no longer stops the run
// (its start lies on the pole seen in the XY plane), and the lines after them are in the XY plane.
TEST_F(PolePlane, LeadArcsAcrossTheWorkingPlaneEndWhereTheProgramGoesOn)
{
    run("L X+221 Y-25 Z+131 R0 FMAX\n");
    run("CC X+213 Z+131\n");
    run("CP IPA+90 DR+ F1000\n");
    expect_at(213, -25, 123);
    EXPECT_EQ(motion_kind, 3);
    EXPECT_EQ(plane_axis_first, 2);  // Z X, in that order
    EXPECT_EQ(plane_axis_second, 0);
    EXPECT_NEAR(arc_radius, 8.0, 1e-9);
    run("L X+209.01 Z+123\n");
    expect_working_plane();
    run("L X-40.01\n");
    run("CC X-40.01 Z+131\n");
    run("CP IPA+90 DR+\n");
    expect_at(-48.01, -25, 131);
    run("L X-48.01 Z+140 FMAX\n");
    expect_working_plane();

    // Y Z, down into a contour, then a pole of the working plane: an arc in the XY plane again.
    run("L X-1.3 Y+10.4 Z-28.2 F1069\n");
    run("CC Y+9.1 Z-28.2\n");
    run("CP IPA-90 DR- F3206\n");
    expect_at(-1.3, 9.1, -29.5);
    EXPECT_EQ(motion_kind, 2);
    run("L Y+7.8 Z-29.5\n");
    run("CC X+0 Y+7.8\n");
    run("CP IPA+90 DR+\n");
    expect_at(0, 6.5, -29.5);
    expect_working_plane();

    // A circle to an end point about a ZX pole, and a polar line from it.
    run("L X+10 Y+0 Z+0\n");
    run("CC X+0 Z+0\n");
    run("C X-10 Z+0 DR+\n");
    expect_at(-10, 0, 0);
    EXPECT_EQ(plane_normal_axis, 1);
    run("LP PR+5 PA+90\n");
    expect_at(5, 0, 0);  // angle 90 of the Z X plane lies on X
    // A pole of one axis keeps the plane of the pole before it.
    run("CC X+1\n");
    run("LP PR+2 PA+0\n");
    expect_at(1, 0, 2);
    EXPECT_EQ(nc_error_code, 0);
}

// Drawn poles, radii, start angles and turns in each plane: a CP by IPA ends on the circle about the
// pole at the start angle plus the turn, the third axis stays, and a CC with two axes of the
// working plane keeps the XY plane.
TEST_F(PolePlane, PolarArcsTurnAboutThePoleInThePlaneOfItsTwoAxes)
{
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> coordinate(-200.0, 200.0), radius(0.5, 50.0), angle(-180.0, 180.0),
        turn(-350.0, 350.0);
    const char letters[] = "XYZ";
    const int32_t planes[3][2] = {{0, 1}, {2, 0}, {1, 2}};
    for (int32_t n = 0; n < 60; ++n) {
        const int32_t* plane = planes[n % 3];
        const int32_t p = plane[0], q = plane[1], normal = 3 - p - q;
        double pole[3] = {coordinate(rng), coordinate(rng), coordinate(rng)};
        const double r = radius(rng), start = angle(rng), delta = turn(rng);
        double from[3] = {pole[0], pole[1], pole[2]};
        from[normal] = coordinate(rng);
        from[p] += r * std::cos(start * PI / 180.0);
        from[q] += r * std::sin(start * PI / 180.0);
        SCOPED_TRACE("case " + std::to_string(n));
        run("L X" + number(from[0]) + " Y" + number(from[1]) + " Z" + number(from[2]) + " F500\n");
        run(std::string("CC ") + letters[p] + number(pole[p]) + " " + letters[q] + number(pole[q]) + "\n");
        run("CP IPA" + number(delta) + (delta >= 0.0 ? " DR+\n" : " DR-\n"));
        double to[3] = {from[0], from[1], from[2]};
        to[p] = pole[p] + r * std::cos((start + delta) * PI / 180.0);
        to[q] = pole[q] + r * std::sin((start + delta) * PI / 180.0);
        expect_at(to[0], to[1], to[2], 1e-5);
        EXPECT_NEAR(arc_radius, r, 1e-5);
        EXPECT_EQ(plane_normal_axis, normal);
        run("L X" + number(to[0]) + "\n");
        expect_working_plane();
    }
    EXPECT_EQ(nc_error_code, 0);
}

// A circle is a block of its own: a pole set on the tool's point after it (CC alone, or CC at the
// current position) moves nothing and is no arc without a radius, and the polar blocks after it
// turn about it.
TEST_F(PolePlane, PoleOnTheToolsPointAfterACircleIsNoArc)
{
    for (const char* pole : {"7 CC", "7 CC X+10 Y+0"}) {
        SCOPED_TRACE(pole);
        reset_everything();
        use_controller("heidenhain.ctl");
        r_tolerance = 0.01f;
        nc_reset_state();
        for (const char* b : {"3 TOOL CALL 1 Z S1000", "4 L X+10 Y+0 Z-1 R0 F100", "5 CC X+0 Y+0",
                              "6 C X+10 Y+0 DR+", pole, "8 LP PR+5 PA+90"})
        {
            block_has_motion = 0;  // as the move producer clears it before each block
            run(std::string(b) + "\n");
        }
        EXPECT_EQ(nc_error_code, 0);
        expect_at(10.0, 5.0, -1.0);
    }
}

}  // namespace heidenhain_pole_plane_test
