// A tool that only touches the work (its end in the plane of a face, its side along a face, or
// back in its own cut) removes nothing and meets no material, whatever the grid's pitch and
// phase; a rapid that reaches into material by a small but real amount still meets it.
#include <gtest/gtest.h>

#include "cut_work_fixture.h"

#include <cmath>
#include <numbers>

#include "cut_test_support.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_bounds.h"
#include "workmodel/work_model.h"

namespace work_cut_faces_test {

namespace {

using cuttest::grid_volume;

WorkModel face_work;
const double kUp[3] = {0.0, 0.0, 1.0};

void set_tool(int32_t type, double diameter, double corner)
{
    set_cut_tool(type, diameter, corner, 20.0);
}

// The grids' phases and pitches: the block's corner (where line 0 lies) at a whole, a rounded and
// an awkward coordinate, and sizes that are whole multiples of the pitch, so that lines lie in
// every face plane (the top face at z = 0).
struct Grid {
    double pitch;
    double x0, y0;
};
const Grid kGrids[] = {{1.0, -50.0, -40.0}, {1.0, -43.868, -45.732}, {0.5, -44.132, -44.268},
                       {0.3, -12.3, -7.77}, {0.7, -21.07, -13.3}};

class CutFaces : public CutWorkFixture {
protected:
    CutFaces() : CutWorkFixture(face_work) {}
    // A block from the grid's corner, cells x cells x 20 pitches deep, its top at z = 0.
    void make_block(const Grid& g, int cells)
    {
        if (face_work.nx != 0) work_free(face_work);
        face_work = WorkModel{};
        face_work.level_count = 1;
        const double box[6] = {g.x0, g.y0, -20.0 * g.pitch, g.x0 + cells * g.pitch, g.y0 + cells * g.pitch, 0.0};
        ASSERT_GE(work_create_box(face_work, box, g.pitch), 0);
        work_bind_grid_views(face_work);
    }
    double total() { return grid_volume(0) + grid_volume(1) + grid_volume(2); }
    // One step; returns whether it met material (a rapid) or removed any (a feed).
    int32_t step(int32_t kind, double x, double y, double z)
    {
        motion_kind = kind;
        material_removed = 0;
        const double tip[3] = {x, y, z};
        work_cut_step(face_work, tip, kUp);
        return material_removed;
    }
};

}  // namespace

TEST_F(CutFaces, ToolTouchingAFaceRemovesNothing)
{
    struct Tool {
        int32_t type;
        double diameter, corner;
    } tools[] = {{FLAT, 10.0, 0.0}, {BALL, 10.0, 5.0}, {BULL, 10.0, 1.0}};
    for (const Grid& g : kGrids) {
        for (const Tool& t : tools) {
            SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0
                                              << " type " << t.type);
            make_block(g, static_cast<int>(std::lround(40.0 / g.pitch)));
            set_tool(t.type, t.diameter, t.corner);
            const double top = face_work.origin[2] + face_work.last_z * g.pitch;
            const double x_max = face_work.origin[0] + face_work.last_x * g.pitch;
            const double cx = g.x0 + 20.0;
            const double cy = g.y0 + 17.3;
            const double full = total();
            for (int32_t kind : {0, 1}) {
                // The end on the top face: a rapid down to it, then a contour along it.
                EXPECT_EQ(step(kind, cx, cy, top), 0) << "end on the top face, motion " << kind;
                for (int k = 0; k <= 12; ++k) EXPECT_EQ(step(kind, cx + 0.61 * k, cy - 0.37 * k, top), 0);
                // The side along the face x = x_max, from above the top down to the middle.
                for (int k = 0; k <= 8; ++k)
                    EXPECT_EQ(step(kind, x_max + 0.5 * t.diameter, cy + 0.83 * k, top - 1.1 * k), 0)
                        << "side on the face, motion " << kind << ", step " << k;
            }
            EXPECT_EQ(total(), full);
            // A hundredth below the top face does cut.
            EXPECT_EQ(step(1, cx, cy, top - 0.01), 1);
            EXPECT_LT(total(), full);
        }
    }
}

TEST_F(CutFaces, RapidBackIntoItsOwnSlotMeetsNoMaterialButOneIntoMaterialDoes)
{
    // A 10 mm flat end mill cuts a slot 2 deep along X at steps of the move pitch (1 mm); the lines
    // across the slot between two steps keep a few micrometres inside the tool's radius. A rapid
    // plunge back into the slot between two steps meets no material; rapids 0.05 mm, and a whole
    // pitch, into the floor or a wall do.
    move_pitch_length = 1.0;
    for (const Grid& g : kGrids) {
        SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0);
        make_block(g, static_cast<int>(std::lround(88.0 / g.pitch)));
        set_tool(FLAT, 10.0, 0.0);
        const double y = g.y0 + 75.0;
        const double depth = -2.0;
        // The steps fall between the lines across the slot.
        for (int k = 0; k <= 60; ++k) ASSERT_EQ(step(1, g.x0 + 20.37 + k, y, depth), 1) << k;
        for (double x : {g.x0 + 27.4, g.x0 + 45.868, g.x0 + 66.21}) {
            SCOPED_TRACE(x);
            int32_t met = 0;
            for (int k = 0; k <= 7; ++k) met |= step(0, x, y, 5.0 - k);
            EXPECT_EQ(met, 0) << "back into the slot";
            for (double into : {0.05, g.pitch}) {
                SCOPED_TRACE(into);
                EXPECT_EQ(step(0, x, y, depth - into), 1) << "into the floor";
                EXPECT_EQ(step(0, x, y + into, depth + 1.0), 1) << "into a wall";
            }
        }
    }
}

TEST_F(CutFaces, RapidBackOntoAnArcItCutMeetsNoMaterialButOnePastItsWallDoes)
{
    // A 10 mm flat end mill cuts a half circle of radius 10, 2 deep, at steps of 0.5 mm: its
    // sweep bulges past the chords between the steps by some 3 um. A rapid plunge back onto the
    // arc's path between two steps meets only what the steps left; one 0.05 mm outward of it, at
    // another place on the arc, meets the wall.
    move_pitch_length = 0.5;
    const double radius = 10.0;
    for (const Grid& g : kGrids) {
        SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0);
        make_block(g, static_cast<int>(std::lround(40.0 / g.pitch)));
        set_tool(FLAT, 10.0, 0.0);
        const double cx = g.x0 + 20.0;
        const double cy = g.y0 + 17.0;
        const int steps = static_cast<int>(std::ceil(std::numbers::pi * radius / move_pitch_length));
        const double turn = std::numbers::pi / steps;
        ASSERT_EQ(step(1, cx - radius, cy, -2.0), 1);
        for (int k = 1; k <= steps; ++k)
            step(2, cx - radius * std::cos(k * turn), cy + radius * std::sin(k * turn), -2.0);
        auto place = [&](double k, double out, double z) {
            const double a = k * turn;
            return step(0, cx - (radius + out) * std::cos(a), cy + (radius + out) * std::sin(a), z);
        };
        for (double k : {11.37, 33.5, 51.81}) {
            SCOPED_TRACE(k);
            int32_t met = 0;
            for (int h = 0; h <= 7; ++h) met |= place(k, 0.0, 5.0 - h);
            EXPECT_EQ(met, 0) << "back onto the arc";
            EXPECT_EQ(place(k - 6.0, 0.05, -1.0), 1) << "past its wall";
        }
    }
}

TEST_F(CutFaces, RapidBackOntoACoarselySteppedArcMeetsWhatItsStepsLeftButNotPastItsSweep)
{
    // A flat D3 cutter cuts a circle of radius 4, 2 deep, at steps of 1 mm: between two steps the
    // wall it sweeps bulges some 0.031 mm past their chord. A rapid straight down onto the path
    // meets only what the steps left, at a chord's middle as at a step; one 0.05 mm outward of
    // the path, or below the floor, meets material there too.
    move_pitch_length = 1.0;
    const Grid grids[] = {{0.2, -20.0, -20.0}, {0.3, -12.3, -7.77}};
    for (const Grid& g : grids) {
        SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0);
        make_block(g, static_cast<int>(std::lround(40.0 / g.pitch)));
        set_tool(FLAT, 3.0, 0.0);
        const double cx = g.x0 + 20.0, cy = g.y0 + 20.0, radius = 4.0;
        const int steps = static_cast<int>(std::ceil(2.0 * std::numbers::pi * radius / move_pitch_length));
        const double turn = 2.0 * std::numbers::pi / steps;
        ASSERT_EQ(step(1, cx + radius, cy, -2.0), 1);
        for (int k = 1; k <= steps; ++k)
            step(2, cx + radius * std::cos(k * turn), cy + radius * std::sin(k * turn), -2.0);
        auto place = [&](double k, double out, double z) {
            return step(0, cx + (radius + out) * std::cos(k * turn), cy + (radius + out) * std::sin(k * turn), z);
        };
        for (double k : {0.5, 6.5, 13.0, 17.5}) {
            SCOPED_TRACE(k);
            int32_t met = 0;
            for (double z : {5.0, 1.0, -1.0, -1.9}) met |= place(k, 0.0, z);
            EXPECT_EQ(met, 0) << "back onto the path";
            place(k, 0.0, 5.0);
            EXPECT_EQ(place(k + 2.0, 0.0, -2.05), 1) << "below the floor";
            place(k + 2.0, 0.0, 5.0);
            place(k + 4.0, 0.05, 5.0);
            EXPECT_EQ(place(k + 4.0, 0.05, -1.0), 1) << "past the wall";
            place(k + 4.0, 0.05, 5.0);
        }
    }
}

TEST_F(CutFaces, RapidBackIntoTheSlotOfATiltedToolMeetsNoMaterialFarUpItsAxis)
{
    // A 10 mm flat end mill along a tilted or a level axis cuts a slot along Y into a 60 x 60 x 20
    // block at steps of the move pitch (1 mm); the slot reaches far across the plan from the tip's
    // path: 16 mm at the top face for 45 degrees 16 deep, the whole block for a level tool whose
    // end lies outside it. Tilted along its way, its end moves at an angle to its own plane and
    // leaves ridges between the steps (some 0.3 mm deep at 30 degrees). A rapid back down the axis,
    // between two steps, meets only what the steps left; one 0.05 mm into a wall (across the axis)
    // does, and so does one 0.05 mm down the axis under the end.
    move_pitch_length = 1.0;
    const double r = std::numbers::sqrt2 / 2;
    struct Case {
        const char* what;
        double axis[3];
        double tip_x, tip_z;  // from the block's corner (x) and its top (z)
    } cases[] = {{"tilted 45 degrees", {r, 0.0, r}, 20.0, -16.0},
                 {"level", {1.0, 0.0, 0.0}, -2.0, -6.0},
                 {"tilted 30 degrees along its way", {0.0, 0.5, std::numbers::sqrt3 / 2}, 30.0, -1.5}};
    for (const Grid& g : kGrids) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0 << " "
                                              << c.what);
            if (face_work.nx != 0) work_free(face_work);
            face_work = WorkModel{};
            face_work.level_count = 1;
            const double box[6] = {g.x0, g.y0, -20.0, g.x0 + 60.0, g.y0 + 60.0, 0.0};
            ASSERT_GE(work_create_box(face_work, box, g.pitch), 0);
            work_bind_grid_views(face_work);
            set_tool(FLAT, 10.0, 0.0);
            auto at = [&](int32_t kind, double y, double up, double out) {
                motion_kind = kind;
                material_removed = 0;
                const double* a = c.axis;
                // Across the axis and the way (a unit vector), away from the block's inside.
                const double across[3] = {a[2] / std::hypot(a[0], a[2]), 0.0, -a[0] / std::hypot(a[0], a[2])};
                const double tip[3] = {g.x0 + c.tip_x + up * a[0] + out * across[0], y + up * a[1],
                                       c.tip_z + up * a[2] + out * across[2]};
                work_cut_step(face_work, tip, a);
                return material_removed;
            };
            int32_t cut = 0;
            for (int k = 0; k <= 40; ++k) cut |= at(1, g.y0 + 10.37 + k, 0.0, 0.0);
            ASSERT_EQ(cut, 1);
            for (double y : {g.y0 + 15.87, g.y0 + 33.87}) {
                SCOPED_TRACE(y);
                int32_t met = 0;
                for (int k = 25; k >= 0; --k) met |= at(0, y, k, 0.0);
                EXPECT_EQ(met, 0) << "back into the slot";
                EXPECT_EQ(at(0, y, 0.0, -0.05), 1) << "into a wall";
                // Down the axis under the end: the level tool's end lies outside the block, and a
                // grid of 1 mm has no line through the thin lens it reaches below the floor.
                if (c.axis[2] > 0.5 && g.pitch < 1.0) { EXPECT_EQ(at(0, y, -0.05, 0.0), 1) << "into the floor"; }
            }
        }
    }
}

TEST_F(CutFaces, RapidBackIntoTheSlotOfATurningAxisMeetsNoMaterialButOneIntoAWallDoes)
{
    // A 10 mm flat end mill cuts a slot along Y, 3 deep, at steps of the move pitch (1 mm) while
    // its axis turns along the way from 10 to 30 degrees off upright, half a degree a step
    // (simultaneous work): its end, at an angle to the way, leaves ridges between the steps and
    // the tool, as far up as it lies in the block, a little more at the walls. A rapid back down
    // the axis between two steps (tip and axis half way or a third of the way from one step to
    // the next) meets only what the steps left; one 0.05 mm into either wall (the planes its side
    // swept, whatever its tilt) does, and so does one 0.05 mm down the axis under the end.
    move_pitch_length = 1.0;
    constexpr double kDegree = std::numbers::pi / 180.0;
    for (const Grid& g : kGrids) {
        SCOPED_TRACE(::testing::Message() << "pitch " << g.pitch << " corner " << g.x0 << ", " << g.y0);
        if (face_work.nx != 0) work_free(face_work);
        face_work = WorkModel{};
        face_work.level_count = 1;
        const double box[6] = {g.x0, g.y0, -20.0, g.x0 + 60.0, g.y0 + 60.0, 0.0};
        ASSERT_GE(work_create_box(face_work, box, g.pitch), 0);
        work_bind_grid_views(face_work);
        set_tool(FLAT, 10.0, 0.0);
        // At k steps of the way (k need not be whole): the tip up the axis, and out across the slot.
        auto at = [&](int32_t kind, double k, double up, double out) {
            motion_kind = kind;
            material_removed = 0;
            const double tilt = (10.0 + 0.5 * k) * kDegree;
            const double a[3] = {0.0, std::sin(tilt), std::cos(tilt)};
            const double tip[3] = {g.x0 + 30.0 + out, g.y0 + 10.37 + k + up * a[1], -3.0 + up * a[2]};
            work_cut_step(face_work, tip, a);
            return material_removed;
        };
        int32_t cut = 0;
        for (int k = 0; k <= 40; ++k) cut |= at(1, k, 0.0, 0.0);
        ASSERT_EQ(cut, 1);
        for (double k : {5.5, 17.33, 29.5}) {
            SCOPED_TRACE(k);
            int32_t met = 0;
            for (int h = 25; h >= 0; --h) met |= at(0, k, h, 0.0);
            EXPECT_EQ(met, 0) << "back into the slot";
            for (double out : {-0.05, 0.05}) {
                at(0, k + 2.0, 25.0, 0.0);
                at(0, k + 2.0, 25.0, out);
                EXPECT_EQ(at(0, k + 2.0, 0.0, out), 1) << "into a wall " << out;
            }
            if (g.pitch < 1.0) {
                at(0, k + 4.0, 25.0, 0.0);
                EXPECT_EQ(at(0, k + 4.0, -0.05, 0.0), 1) << "into the floor";
            }
            at(0, k + 4.0, 25.0, 0.0);
        }
    }
}

TEST_F(CutFaces, MaterialThatUndoBroughtBackWasNeverCut)
{
    // A slot cut on a new undo level, then taken back: a rapid 0.02 mm into the top face over where
    // the slot was meets the material Undo brought back, as on a work never cut.
    move_pitch_length = 1.0;
    const Grid g = kGrids[1];
    if (face_work.nx != 0) work_free(face_work);
    face_work = WorkModel{};
    face_work.level_count = 3;
    const double box[6] = {g.x0, g.y0, -20.0 * g.pitch, g.x0 + 60.0, g.y0 + 60.0, 0.0};
    ASSERT_GE(work_create_box(face_work, box, g.pitch), 0);
    work_bind_grid_views(face_work);
    set_tool(FLAT, 10.0, 0.0);
    const double y = g.y0 + 30.0;
    ASSERT_EQ(work_undo_push(face_work), 1);
    for (int k = 0; k <= 40; ++k) step(1, g.x0 + 10.37 + k, y, -2.0);
    int32_t met = 0;
    for (int k = 0; k <= 7; ++k) met |= step(0, g.x0 + 30.5, y, 5.0 - k);
    EXPECT_EQ(met, 0) << "back into the slot";
    work_undo_back(face_work);
    work_bind_grid_views(face_work);
    EXPECT_EQ(step(0, g.x0 + 30.5, y, 5.0), 0);
    EXPECT_EQ(step(0, g.x0 + 30.5, y, -0.02), 1) << "into the top face the slot had taken";
}

TEST_F(CutFaces, AWorkThatCameWithCutsAllowsWhatTheyLeftNearThem)
{
    // A work whose entries carry the blocks that cut them but none of their sweeps (a loaded work
    // file): a rapid back into its slot passes, one 0.05 mm into the slot's floor or 0.02 mm into
    // the top face away from the slot is met.
    move_pitch_length = 1.0;
    const Grid g = kGrids[1];
    make_block(g, static_cast<int>(std::lround(88.0 / g.pitch)));
    set_tool(FLAT, 10.0, 0.0);
    const double y = g.y0 + 20.0;
    cut_end_values[0] = cut_end_values[1] = 12;
    for (int k = 0; k <= 30; ++k) step(1, g.x0 + 10.37 + k, y, -2.0);
    cut_end_values[0] = cut_end_values[1] = 0;
    // The same grid, another work: its sweeps are not known, nor the stock it was made as (a
    // loaded work's).
    face_work.generation += 1000;
    face_work.start = WorkStart{};
    work_bind_grid_views(face_work);
    EXPECT_EQ(work_cut_sweep_count(), 0);
    EXPECT_TRUE(work_cut_sweep_inherited());
    int32_t met = 0;
    for (int k = 0; k <= 7; ++k) met |= step(0, g.x0 + 25.5, y, 5.0 - k);
    EXPECT_EQ(met, 0) << "back into the slot";
    EXPECT_EQ(step(0, g.x0 + 25.5, y, -2.05), 1) << "into the floor";
    EXPECT_EQ(step(0, g.x0 + 30.0, g.y0 + 75.0, 5.0), 0);
    EXPECT_EQ(step(0, g.x0 + 30.0, g.y0 + 75.0, -0.02), 1) << "into the top face away from the slot";
}

TEST(RapidPieceDepth, IsMeasuredAgainstThePartOfTheToolAtItsPlace)
{
    using work_cut_tool::profile_depth_bound;
    using work_cut_tool::RadiusBand;
    using work_cut_tool::RadiusProfile;
    // A flat D3 cutter on a D6 shank from 8 mm up: a sliver 2 um inside the cutter's side lies
    // 2 um deep at any height below the shank (not as deep as the line's height, nor 1.5 mm inside
    // the shank's radius); one 0.1 mm inside it, 0.1 mm. Beside the cutter under the shank nothing
    // of the tool reaches; just above the shank's face a point lies no deeper than its height over
    // the face, inside the shank's radius as deep as that.
    RadiusProfile shank{};
    shank.count = 2;
    shank.band[0] = RadiusBand{8.0, HUGE_VAL, 3.0, 0.0, false, 0.0};
    shank.band[1] = RadiusBand{0.0, HUGE_VAL, 1.5, 0.0, false, 0.0};
    EXPECT_NEAR(profile_depth_bound(shank, 0.2, 1.498), 0.002, 1e-5);
    EXPECT_NEAR(profile_depth_bound(shank, 1.0, 1.498), 0.002, 1e-5);
    EXPECT_NEAR(profile_depth_bound(shank, 0.5, 1.4), 0.1, 1e-5);
    EXPECT_NEAR(profile_depth_bound(shank, 0.05, 0.5), 0.05, 1e-5);
    EXPECT_LT(profile_depth_bound(shank, 5.0, 2.0), 0.0);
    EXPECT_NEAR(profile_depth_bound(shank, 8.05, 2.0), 0.05, 1e-5);
    EXPECT_NEAR(profile_depth_bound(shank, 20.0, 2.9), 0.1, 1e-5);
    // A ball R3 (its sphere, its cylinder from the centre up) on a D10 shank from 12 mm up: a point
    // 0.05 above the tip and 0.54 from the axis lies 5 um inside the ball's section there and
    // 1 um above its surface below; at its equator a point 2.9 from the axis lies 0.1 deep.
    RadiusProfile ball{};
    ball.count = 3;
    ball.band[0] = RadiusBand{12.0, HUGE_VAL, 5.0, 0.0, false, 0.0};
    ball.band[1] = RadiusBand{0.0, 6.0, 3.0, 0.0, true, 3.0};
    ball.band[2] = RadiusBand{3.0, HUGE_VAL, 3.0, 0.0, false, 0.0};
    const double surface = 3.0 - std::sqrt(9.0 - 0.54 * 0.54);
    EXPECT_NEAR(profile_depth_bound(ball, 0.05, 0.54), 0.05 - surface, 1e-5);
    EXPECT_NEAR(profile_depth_bound(ball, 3.0, 2.9), 0.1, 1e-5);
    EXPECT_LT(profile_depth_bound(ball, 0.05, 1.0), 0.0);
    // A taper: radius 1 at 1 mm growing by 0.1 per mm; no profile: no bound of its own.
    RadiusProfile taper{};
    taper.count = 1;
    taper.band[0] = RadiusBand{1.0, 20.0, 1.0, 0.1, false, 0.0};
    EXPECT_NEAR(profile_depth_bound(taper, 11.0, 1.9), 0.1, 1e-5);
    EXPECT_NEAR(profile_depth_bound(taper, 11.0, 1.95), 0.05, 1e-5);
    EXPECT_EQ(profile_depth_bound(RadiusProfile{}, 1.0, 1.0), HUGE_VAL);
}

TEST_F(CutFaces, RapidBackIntoTheGrooveOfACutterOnAWiderShankMeetsNoMaterial)
{
    // A flat D3 cutter (edge 8 mm) on a D6 shank cuts a circle of radius 4, 2 deep, at steps of
    // 0.2 mm on a grid of 0.2: a rapid straight down onto the groove's path to 1 mm above its floor
    // meets only what the steps left at the wall; one 0.1 mm outward of the path meets the wall.
    move_pitch_length = 0.2;
    const Grid g = {0.2, -20.0, -20.0};
    make_block(g, 200);
    set_tool(FLAT, 3.0, 0.0);
    current_tool.length = 8.0f;
    tool_derive_current_geometry(-1);
    tool_upper_radius = 3.0;
    tool_has_upper_radius = 1;
    tool_upper_end_height = 100.0;
    const double cx = 0.0, cy = 0.0, radius = 4.0;
    ASSERT_EQ(step(1, cx + radius, cy, -2.0), 1);
    const int steps = static_cast<int>(std::ceil(2.0 * std::numbers::pi * radius / move_pitch_length));
    for (int k = 1; k <= steps; ++k) {
        const double a = 2.0 * std::numbers::pi * k / steps;
        step(2, cx + radius * std::cos(a), cy + radius * std::sin(a), -2.0);
    }
    for (double a : {std::numbers::pi / 2.0, 2.0, 4.1}) {
        SCOPED_TRACE(a);
        int32_t met = 0;
        for (double z : {5.0, 3.0, 1.0, -1.0}) met |= step(0, cx + radius * std::cos(a), cy + radius * std::sin(a), z);
        EXPECT_EQ(met, 0) << "back onto the groove";
        step(0, cx + radius * std::cos(a), cy + radius * std::sin(a), 5.0);
        const double out = radius + 0.1;
        step(0, cx + out * std::cos(a), cy + out * std::sin(a), 5.0);
        EXPECT_EQ(step(0, cx + out * std::cos(a), cy + out * std::sin(a), -1.0), 1) << "into its wall";
    }
}

}  // namespace work_cut_faces_test
