// The tool pictures: outlines probed pixel by pixel in images drawn without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tool_picture_test_support.h"
#include "definitions/tool_profile_values.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "dialogs/tool_shape_drawing.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"

namespace tool_shape_drawing_test {

namespace {

using pictest::Tool;

// Draws single tools into off-screen images and checks the result by the colour of chosen pixels,
// by pixel counts or by comparing whole images. Two tests leave the image out and check the arc
// point generators directly, and some also check the computed picture extent. The drawing reads
// global state such as silent_mode, tool_picture_mode and the interference snapshot, so the
// fixture resets it before and after each test. A test that changes such a global must draw its
// reference image first.
class ToolPicture : public ::testing::Test {
protected:
    void SetUp() override { pictest::reset_picture_state(); }
    void TearDown() override { pictest::reset_picture_state(); }
};

// In a 310 x 310 rectangle the axis is x = 155 and the tip y = 305; a tool 10 wide and 30 high is
// drawn at 10 pixels per mm.
constexpr int kAxis = 155;
// The picture keeps 5 pixels free at each edge: 310 - 5 = 305 for the tip, and the 300 pixels left
// over for 30 mm give the 10 pixels per mm.
constexpr int kBase = 305;

// A radius of 5 mm is 50 pixels here, so both tools have their flank at kAxis + 50 and differ only
// in how they reach it from the tip.
TEST_F(ToolPicture, BallStartsWithItsArcAtTheTipAndAFlatEndMillWithItsBottomLine) {
    // The last argument puts the control point 10 mm up, away from the tip pixel probed next.
    const QImage ball = pictest::draw(Tool(BALL, 10, 5, 20), 310, 310, 1, 10.0);
    EXPECT_TRUE(pictest::is_white(ball, kAxis, kBase));       // the arc starts at the tip
    // At 20 pixels from the axis the arc has already risen by 50 - sqrt(2500 - 400), about 4
    // pixels, so the base row is empty there.
    EXPECT_TRUE(pictest::is_black(ball, kAxis + 20, kBase));  // no bottom line
    EXPECT_TRUE(pictest::is_white(ball, kAxis + 50, kBase - 100));  // flank above the arc

    const QImage flat = pictest::draw(Tool(FLAT, 10, 0, 20));
    for (int x = kAxis + 5; x <= kAxis + 50; x += 5) EXPECT_TRUE(pictest::is_white(flat, x, kBase)) << x;
    // 200 pixels are the 20 mm given as the tool's length.
    for (int y = kBase - 5; y >= kBase - 200; y -= 15) {
        EXPECT_TRUE(pictest::is_white(flat, kAxis + 50, y)) << y;  // a vertical flank
        EXPECT_TRUE(pictest::is_white(flat, kAxis - 50, y)) << y;
    }
    // Two pixels in and two up from the corner lies between the lines of a square corner, which
    // leave it black.
    EXPECT_TRUE(pictest::is_black(flat, kAxis + 48, kBase - 2));  // no arc in the corner
}

// The lengths of this tool stay zero-initialised, which counts as no length record. The height
// then comes from the width, 3 x 10 = 30 mm, and not from the 20 mm in the entry.
TEST_F(ToolPicture, AToolWithoutLengthRecordIsThreeTimesAsHighAsWideWithAnOpenShank) {
    const Tool flat(FLAT, 10, 0, 20);
    double V, H;
    dlg_tool_picture_extent(flat.entry, flat.lengths, flat.holder, flat.values(), V, H);
    EXPECT_DOUBLE_EQ(V, 10.0);
    EXPECT_DOUBLE_EQ(H, 30.0);
    const QImage image = pictest::draw(flat);
    // 6 x the flank radius (30 mm) reaches the top of the picture, y = 5, on both sides ...
    EXPECT_TRUE(pictest::is_white(image, kAxis + 50, 5));
    EXPECT_TRUE(pictest::is_white(image, kAxis - 50, 5));
    // y = 3 lies in the free margin above the picture, so a flank running past its end would show
    // here.
    EXPECT_TRUE(pictest::is_black(image, kAxis + 50, 3));
    // ... and stays open there.
    // (The diameter is written at the top centre.)
    for (int x : {kAxis - 45, kAxis - 30, kAxis + 30, kAxis + 45}) EXPECT_TRUE(pictest::is_black(image, x, 5)) << x;
}

// In this mode the height equals the width, so 300 pixels cover 10 mm and the scale triples from
// 10 to 30 pixels per mm.
TEST_F(ToolPicture, PictureModeTwoShowsTheToolsWidthSquareAtTheTip) {
    const Tool flat(FLAT, 10, 0, 20);
    // Drawn before the mode changes, because the drawing reads the mode from a global at each
    // call.
    const QImage whole = pictest::draw(flat);
    tool_picture_mode = 2;
    double V, H;
    dlg_tool_picture_extent(flat.entry, flat.lengths, flat.holder, flat.values(), V, H);
    EXPECT_DOUBLE_EQ(H, V);
    const QImage tip = pictest::draw(flat);
    // 30 pixels per mm: the flank runs along the rectangle's inner margin.
    EXPECT_TRUE(pictest::is_white(tip, kAxis + 150, kBase - 100));
    EXPECT_TRUE(pictest::is_white(tip, kAxis - 150, kBase - 100));
    EXPECT_TRUE(pictest::is_white(tip, kAxis + 100, kBase));
    // At 10 pixels per mm the same flank stands at kAxis + 50, which leaves this pixel black in
    // the whole picture.
    EXPECT_TRUE(pictest::is_black(whole, kAxis + 150, kBase - 100));
}

TEST_F(ToolPicture, AnImportToolIsOutlinedDottedGrey) {
    Tool mesh(IMPORT, 10, 0, 20);
    const QImage image = pictest::draw(mesh);
    // A dotted line must show both pen pixels and gaps. The exact phase of the dots is left open:
    // of the 41 pixels probed, more than 5 must be grey and more than 5 black.
    int grey = 0, black = 0;
    for (int x = kAxis + 5; x <= kAxis + 45; ++x) {
        EXPECT_FALSE(pictest::is_white(image, x, kBase)) << x;
        grey += pictest::is_rgb(image, x, kBase, 127, 127, 127) ? 1 : 0;
        black += pictest::is_black(image, x, kBase) ? 1 : 0;
    }
    EXPECT_GT(grey, 5);
    EXPECT_GT(black, 5);
}

// A custom profile: an edge from the tip out to radius 5, a shank up to 20 and a holder from there.
Tool profile_tool(std::vector<ToolProfileSegment>& segments, int32_t drawn) {
    // Points are given as radius from the axis and height above the tip, both in mm.
    auto line = [](double r0, double z0, double r1, double z1) {
        ToolProfileSegment s{};
        s.kind = SEGMENT_LINE;
        s.start[0] = r0;
        s.start[1] = z0;
        s.end[0] = r1;
        s.end[1] = z1;
        return s;
    };
    // The caller owns the vector because the entry keeps only a raw pointer into it. It must
    // outlive every drawing of the returned tool, and a second call with the same vector replaces
    // what an earlier tool points to.
    segments = {line(0, 0, 5, 0), line(5, 0, 5, 20), line(5, 20, 8, 20), line(8, 20, 8, 30)};
    Tool t(IMPORT_TOOL, 10, 0, 20);
    t.entry.segments = segments.data();
    t.entry.segment_count = 4;
    // Kept apart from segment_count so that a test can claim more segments than the array holds.
    t.entry.used_segment_count = drawn;
    // Indices of the first edge, shank and holder segment; the pen changes when the drawing
    // reaches them.
    t.entry.group_start[0] = 0;
    t.entry.group_start[1] = 1;
    t.entry.group_start[2] = 2;
    // Largest radius and height of the profile. With 30 mm of height the scale is again 10 pixels
    // per mm, which the probes rely on.
    t.entry.profile_extent[0] = 8;
    t.entry.profile_extent[1] = 30;
    return t;
}

TEST_F(ToolPicture, ACustomProfileSwitchesPensAtItsShankAndHolderSegments) {
    std::vector<ToolProfileSegment> segments;
    const QImage image = pictest::draw(profile_tool(segments, 4));
    for (int side : {1, -1}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(pictest::is_white(image, kAxis + side * 25, kBase));                         // edge
        EXPECT_TRUE(pictest::is_rgb(image, kAxis + side * 50, kBase - 100, 127, 127, 127));      // shank
        EXPECT_TRUE(pictest::is_rgb(image, kAxis + side * 80, kBase - 250, 191, 191, 191));      // holder
        // Segment 2 runs only from radius 5 to 8, yet the probe sits at radius 2: the holder's
        // bottom line is expected to reach in to the axis.
        EXPECT_TRUE(pictest::is_rgb(image, kAxis + side * 20, kBase - 200, 191, 191, 191));      // its bottom
    }
}

TEST_F(ToolPicture, ACustomProfileDrawsNoMoreSegmentsThanItHas) {
    std::vector<ToolProfileSegment> segments;
    const QImage all = pictest::draw(profile_tool(segments, 4));
    // segment_count is still 4, so it has to limit the 1000 claimed here; reading on would leave
    // the array. The first image is finished by now, so refilling the vector does no harm.
    const QImage overstated = pictest::draw(profile_tool(segments, 1000));
    EXPECT_EQ(all, overstated);
}

// The flag is compared with 1 and not just tested for non-zero: 2 must leave out both greys, 128
// and 191.
TEST_F(ToolPicture, AHolderIsDrawnOnlyWhenItsDefinedFlagIsOne) {
    Tool t(FLAT, 10, 0, 20);
    t.lengths.kind = TOOL_LENGTH_1;
    t.lengths.values[0] = 30;
    t.holder.kind = HOLDER_ARBOR;
    t.holder.point_count = 1;
    t.holder.diameters[0] = 20;
    t.holder.lengths[0] = 10;
    t.holder.defined = 1;
    EXPECT_GT(pictest::count_rgb(pictest::draw(t), 128, 128, 128), 100);
    t.holder.defined = 2;
    EXPECT_EQ(pictest::count_rgb(pictest::draw(t), 128, 128, 128), 0);
    EXPECT_EQ(pictest::count_rgb(pictest::draw(t), 191, 191, 191), 0);
}

TEST_F(ToolPicture, NothingIsDrawnWithoutExtentOrRoom) {
    // pictest::draw fills the image with black first, so a pixel of another colour was drawn.
    const auto drawn_pixels = [](const QImage& image) {
        return image.width() * image.height() - pictest::count_rgb(image, 0, 0, 0);
    };
    EXPECT_GT(drawn_pixels(pictest::draw(Tool(FLAT, 10, 0, 20))), 0);
    EXPECT_EQ(drawn_pixels(pictest::draw(Tool(FLAT, 0, 0, 20))), 0);    // V = 0
    EXPECT_EQ(drawn_pixels(pictest::draw(Tool(FLAT, -4, 0, 20))), 0);   // V < 0
    // A width of 10 less the two margins of 5 leaves no room at all, and a height of 8 in the next
    // case leaves less than none.
    EXPECT_EQ(drawn_pixels(pictest::draw(Tool(FLAT, 10, 0, 20), 10, 300)), 0);
    EXPECT_EQ(drawn_pixels(pictest::draw(Tool(FLAT, 10, 0, 20), 300, 8)), 0);
    Tool empty(FLAT, 10, 0, 20);
    empty.entry.defined = 0;
    EXPECT_EQ(drawn_pixels(pictest::draw(empty)), 0);
    // Set last, since it suppresses every later drawing until TearDown resets it.
    silent_mode = 1;
    EXPECT_EQ(drawn_pixels(pictest::draw(Tool(FLAT, 10, 0, 20))), 0);
}

// The start angle is the arcsine of (start radius - centre radius) / corner radius. Outside -1 to
// 1 that has no value, so the ratio must be limited first.
TEST_F(ToolPicture, ArcArgumentsOutsideTheUnitRangeGiveFiniteArcs) {
    ToolEntry t{};
    t.type = OVAL;
    ToolProfileValues v;
    v.tool_corner_radius = 1.0;
    v.tool_corner_centre_radius = 4.0;
    v.tool_corner_centre_height = 2.0;
    v.tool_corner_start_radius = 1.0;  // (1 - 4) / 1 = -3
    ToolArcPoints arc;
    dlg_tool_corner_arc_points(OVAL, t, v, 10.0, arc);
    ASSERT_GT(arc.count, 1);
    // asin(-1): a half circle from its inner point through its lowest to its outer point.
    EXPECT_EQ(arc.count, 11);
    // Points are pixels outward from the axis and up from the tip. The centre (4, 2) at scale 10
    // is (40, 20), and a radius of 10 pixels gives 30 to 50 across.
    EXPECT_EQ(arc.points[0], QPoint(30, 20));
    EXPECT_EQ(arc.points[5], QPoint(40, 10));
    EXPECT_EQ(arc.points[arc.count - 1], QPoint(50, 20));
    // (9 - 4) / 1 = 5 is limited to 1, so the arc would start where it ends.
    v.tool_corner_start_radius = 9.0;  // +5: nothing left to draw
    dlg_tool_corner_arc_points(OVAL, t, v, 10.0, arc);
    EXPECT_EQ(arc.count, 0);

    // 6 / 3 = 2 is limited as well, and the arc runs from the tip to radius 3 and height 2, which
    // is (30, 20) in pixels.
    v.tool_corner_start_radius = 6.0;  // beyond the B radius of 3
    dlg_oval_tool_arc_points(4.0, 3.0, 2.0, v, 10.0, arc);
    ASSERT_EQ(arc.count, 11);
    EXPECT_EQ(arc.points[0], QPoint(0, 0));
    EXPECT_EQ(arc.points[10], QPoint(30, 20));
}

TEST_F(ToolPicture, ArcGeneratorsDropRepeatedPoints) {
    ToolEntry t{};
    ToolProfileValues v;
    // The whole arc is smaller than a pixel, so neighbouring steps round to the same point.
    v.tool_corner_radius = 0.1;  // a tenth of a pixel per step at scale 1
    v.tool_corner_centre_height = 0.1;
    ToolArcPoints arc;
    dlg_tool_corner_arc_points(BULL, t, v, 1.0, arc);
    ASSERT_GE(arc.count, 1);
    for (int i = 1; i < arc.count; ++i) EXPECT_NE(arc.points[i], arc.points[i - 1]);
    v.tool_corner_radius = 5.0;
    dlg_tool_corner_arc_points(RADIUS, t, v, 10.0, arc);
    EXPECT_LE(arc.count, TOOL_ARC_POINT_MAX);
    EXPECT_GT(arc.count, 30);
}

// The rows below fill these fields by position, so a new field needs a value in every row. The
// loop copies them to the entry: e and f to the corner offset and height, alpha and beta to the
// bottom and side angle.
struct TypeCase {
    const char* name;
    int32_t type;
    float d, r, h;
    float e, f, alpha, beta, dmax, v, a, s, r2;
    // 0 leaves the tool without a length record; the other kinds share one set of six values.
    int32_t length_kind;
};

// Every outline is the same on both sides of the axis: each white pixel has its mirror image (within a
// pixel).
TEST_F(ToolPicture, EveryTypeIsDrawnMirroredAboutItsAxis) {
    const TypeCase cases[] = {
        {"drill", DRILL, 10, 0, 30, 0, 0, 59, 0, 0, 0, 0, 0, 0, 0},
        {"ball", BALL, 10, 5, 20, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1},
        {"flat", FLAT, 10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {"bull", BULL, 10, 2, 20, 3, 2, 0, 0, 0, 0, 0, 0, 0, 3},
        {"taper ball", TAPERBALL, 4, 1, 20, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0},
        {"vertical", VERTICAL, 10, 0, 20, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0},
        {"oval", OVAL, 10, 0, 20, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0},
        {"oval-r", OVAL, 10, 1, 20, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0},
        {"t-throw", T_THROW, 20, 1, 4, 0, 0, 0, 0, 0, 0, 4, 8, 1, 1},
        {"radius mill", RADIUS, 10, 2, 20, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0},
        {"negative corner", DRILL, 10, -2, 20, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tool t(c.type, c.d, c.r, c.h);
        t.entry.corner_offset = c.e;
        t.entry.corner_height = c.f;
        t.entry.bottom_angle = c.alpha;
        t.entry.side_angle = c.beta;
        t.entry.max_diameter = c.dmax;
        t.entry.vertical_value = c.v;
        t.entry.t_throw_height = c.a;
        t.entry.shank_diameter = c.s;
        t.entry.upper_corner_radius = c.r2;
        t.lengths.kind = c.length_kind;
        if (c.length_kind != 0) {
            t.lengths.values[0] = 40;
            t.lengths.values[1] = 25;
            t.lengths.values[2] = 5;
            t.lengths.values[3] = 2;
            t.lengths.values[4] = 30;
            t.lengths.values[5] = 12;
        }
        const QImage image = pictest::draw(t);
        int white = 0, unmatched = 0;
        // Columns start at 1 because column x has its mirror at 310 - x: column 1 pairs with 309,
        // the last one, while 0 would pair with 310, outside the image.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width(); ++x) {
                if (!pictest::is_white(image, x, y)) continue;
                ++white;
                // A slanted line drawn in the other direction may step a pixel earlier or later.
                const int m = 2 * kAxis - x;
                bool mirrored = false;
                for (int dx = -1; dx <= 1; ++dx)
                    if (m + dx >= 0 && m + dx < image.width() && pictest::is_white(image, m + dx, y)) mirrored = true;
                if (!mirrored) ++unmatched;
            }
        EXPECT_GT(white, 100);
        // One white pixel in fifty may lack a partner; 500 white pixels allow 10.
        EXPECT_LE(unmatched, white / 50) << white;
    }
}

TEST_F(ToolPicture, TheInterferingToolIsMarkedRedAtItsTip) {
    const Tool t(FLAT, 10, 0, 20);
    // The snapshot still holds -1 from SetUp, which does not match magazine 3.
    EXPECT_EQ(pictest::count_rgb(pictest::draw(t, 310, 310, 3), 255, 0, 0), 0);
    interference_position_snapshot.tool_number = 3;
    const QImage marked = pictest::draw(t, 310, 310, 3);
    EXPECT_TRUE(pictest::is_rgb(marked, kAxis, kBase - 1, 255, 0, 0));
    EXPECT_TRUE(pictest::is_rgb(marked, kAxis + 1, kBase, 255, 0, 0));
}

}  // namespace

}  // namespace tool_shape_drawing_test
