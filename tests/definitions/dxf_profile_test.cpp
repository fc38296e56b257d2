#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "tool_test_util.h"
#include "definitions/tools.h"
#include "platform/platform.h"

namespace dxf_profile_test {

namespace {

// Builds DXF text: a linetype table and LINE and ARC entities.
struct Dxf {
    std::ostringstream s;
    void pair(int code, const std::string& v) { s << code << "\n" << v << "\n"; }
    void pair(int code, double v) {
        std::ostringstream t;
        t.precision(10);
        t << v;
        pair(code, t.str());
    }
    Dxf& ltype(const std::string& name, int elements) {
        pair(0, "LTYPE");
        pair(2, name);
        pair(73, std::to_string(elements));
        return *this;
    }
    Dxf& line(double x1, double y1, double x2, double y2, const std::string& lt = "", int colour = 7) {
        pair(0, "LINE");
        if (!lt.empty()) pair(6, lt);
        pair(62, std::to_string(colour));
        pair(10, x1);
        pair(20, y1);
        pair(11, x2);
        pair(21, y2);
        return *this;
    }
    Dxf& arc(double cx, double cy, double r, double a0, double a1, const std::string& lt = "", int colour = 7) {
        pair(0, "ARC");
        if (!lt.empty()) pair(6, lt);
        pair(62, std::to_string(colour));
        pair(10, cx);
        pair(20, cy);
        pair(40, r);
        pair(50, a0);
        pair(51, a1);
        return *this;
    }
    std::string text() { return s.str() + "0\nEOF\n"; }
};

class DxfProfile : public ::testing::Test {
protected:
    void SetUp() override {
        tooltest::reset_tools();
        dir = tooltest::make_temp_dir("dxf");
        segs.assign(TOOL_PROFILE_SEGMENT_MAX, ToolProfileSegment{});
    }
    void TearDown() override {
        tool_reset_state();
        std::filesystem::remove_all(dir);
    }
    int32_t read(Dxf& d) {
        std::string path = tooltest::write_file(dir / "p.dxf", d.text());
        int32_t count = -1;
        tool_import_dxf_profile(path, count, segs.data(), extent);
        return count;
    }
    std::filesystem::path dir;
    std::vector<ToolProfileSegment> segs;
    double extent[2] = {0, 0};
};

TEST_F(DxfProfile, AxisAwayFromZeroIsMovedToZeroAndRemoved) {
    // A flat 10 mm cutter drawn with its axis at X = 25 and its tip at Y = 100, side drawn first.
    Dxf d;
    d.line(30, 100, 30, 130).line(25, 100, 25, 140).line(25, 100, 30, 100);
    ASSERT_EQ(read(d), 2);
    EXPECT_DOUBLE_EQ(extent[0], 5);
    EXPECT_DOUBLE_EQ(extent[1], 30);
    // Chained from the tip: the bottom first, then the side.
    EXPECT_DOUBLE_EQ(segs[0].start[0], 0);
    EXPECT_DOUBLE_EQ(segs[0].start[1], 0);
    EXPECT_DOUBLE_EQ(segs[0].end[0], 5);
    EXPECT_DOUBLE_EQ(segs[1].start[0], 5);
    EXPECT_DOUBLE_EQ(segs[1].end[1], 30);
    EXPECT_EQ(segs[0].group, 0);
    EXPECT_EQ(segs[1].group, 1);
}

TEST_F(DxfProfile, ArcWhoseEndMeetsTheChainIsReversed) {
    Dxf d;
    // Bottom to x 3, a concave 2 mm arc centred (5, 0) from 90 to 180 degrees drawn the other way
    // round (its end (3, 0) meets the bottom), then the side.
    d.line(0, 0, 3, 0).arc(5, 0, 2, 90, 180).line(5, 2, 5, 10);
    ASSERT_EQ(read(d), 3);
    const ToolProfileSegment& a = segs[1];
    EXPECT_EQ(a.kind, SEGMENT_ARC_REVERSED);
    EXPECT_DOUBLE_EQ(a.start_angle, 180);
    EXPECT_DOUBLE_EQ(a.end_angle, 90);
    EXPECT_DOUBLE_EQ(a.start[0], 3);
    EXPECT_DOUBLE_EQ(a.start[1], 0);
    EXPECT_DOUBLE_EQ(a.end[0], 5);
    EXPECT_DOUBLE_EQ(a.end[1], 2);
    EXPECT_EQ(segs[2].kind, SEGMENT_LINE);

    int32_t groups[3];
    tool_classify_profile_segments(3, groups, segs.data());
    float D = 0, r = 0, h = 0, v6 = 0, v1 = 0, d0 = 0, l0 = 0;
    tool_import_profile_sizes(3, groups, segs.data(), D, r, h, v6, v1, d0, l0);
    EXPECT_FLOAT_EQ(D, 10);
    EXPECT_FLOAT_EQ(h, 10);
    EXPECT_FLOAT_EQ(r, -2);  // reversed arc: negative corner radius
}

TEST_F(DxfProfile, ArcAnglesNearZeroSnapAndRadiusIsCutToFourDecimals) {
    Dxf d;
    // A 10 mm ball: arc centred (0, 5) from 270 to 1e-6 degrees, radius written as 5.00007.
    d.arc(0, 5, 5.00007, 270, 1e-6).line(5, 5, 5, 20);
    ASSERT_EQ(read(d), 2);
    EXPECT_EQ(segs[0].end_angle, 0.0);
    EXPECT_DOUBLE_EQ(segs[0].radius, 5.0);
    EXPECT_EQ(segs[0].end[0], 5.0);  // exact cosine at 0 degrees
    EXPECT_EQ(segs[0].end[1], 5.0);
    double a = 1e-6;
    tool_snap_zero_angle(a);
    EXPECT_EQ(a, 0.0);
    a = 2e-5;
    tool_snap_zero_angle(a);
    EXPECT_EQ(a, 2e-5);
    double c, s;
    for (double ang : {90.0, -270.0}) {
        tool_angle_cos_sin(ang, c, s);
        EXPECT_EQ(c, 0.0);
        EXPECT_EQ(s, 1.0);
    }
    tool_angle_cos_sin(-90, c, s);
    EXPECT_EQ(s, -1.0);
    tool_angle_cos_sin(180, c, s);
    EXPECT_EQ(c, -1.0);
    EXPECT_EQ(s, 0.0);
}

TEST_F(DxfProfile, RadiusWrittenWithFewDecimalsIsKeptExactly) {
    // A 10 mm bull-nose cutter with a 0.57 mm corner: 0.57 * 10000 lies just below 5700 in binary,
    // yet the written radius has no more than four decimals and must stay 0.57.
    Dxf d;
    d.line(0, 0, 4.43, 0).arc(4.43, 0.57, 0.57, 270, 360).line(5, 0.57, 5, 20);
    ASSERT_EQ(read(d), 3);  // the side joins the corner arc
    EXPECT_NEAR(segs[1].radius, 0.57, 1e-12);
    EXPECT_NEAR(segs[1].end[0], 5.0, 1e-6);
    for (const char* text : {"0.043", "1.2345", "0.3", "2.5"}) {
        Dxf one;
        one.pair(0, "ARC");
        one.pair(10, "0");
        one.pair(20, "0");
        one.pair(40, text);
        one.pair(50, "0");
        one.pair(51, "90");
        ASSERT_EQ(read(one), 1) << text;
        EXPECT_NEAR(segs[0].radius, std::atof(text), 1e-12) << text;
    }
}

TEST_F(DxfProfile, OneElementTooManyKeepsTheFirst300) {
    Dxf d;
    for (int i = 0; i < 301; ++i) d.line(i, 0, i + 1, 0);
    ASSERT_EQ(read(d), 300);
    EXPECT_DOUBLE_EQ(extent[0], 300);
    EXPECT_DOUBLE_EQ(segs[299].end[0], 300);
}

TEST_F(DxfProfile, DashedFirstStyleStillMakesTheContinuousStyleTheEdge) {
    Dxf d;
    d.ltype("CONTINUOUS", 0).ltype("DASHED", 2);
    d.line(5, 20, 3, 25, "DASHED").line(3, 25, 3, 40, "DASHED");
    d.line(0, 0, 5, 0, "CONTINUOUS").line(5, 0, 5, 20, "CONTINUOUS");
    const int32_t n = read(d);
    ASSERT_EQ(n, 4);
    int32_t groups[3];
    tool_classify_profile_segments(n, groups, segs.data());
    EXPECT_EQ(segs[0].group, SEGMENT_GROUP_EDGE);
    EXPECT_EQ(segs[1].group, SEGMENT_GROUP_EDGE);
    EXPECT_EQ(segs[2].group, SEGMENT_GROUP_NECK);
    EXPECT_EQ(segs[3].group, SEGMENT_GROUP_NECK);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 2);
    EXPECT_EQ(groups[2], -1);
}

TEST_F(DxfProfile, ThreeStylesGiveEdgeNeckAndHolderWithTheirSizes) {
    Dxf d;
    d.ltype("CONTINUOUS", 0).ltype("DASHED", 2);
    d.line(0, 0, 5, 0).line(5, 0, 5, 20);
    d.line(5, 20, 3, 22, "DASHED").line(3, 22, 3, 40, "DASHED");
    d.line(3, 40, 20, 40, "", 1).line(20, 40, 20, 70, "", 1);
    const int32_t n = read(d);
    ASSERT_EQ(n, 6);
    int32_t groups[3];
    tool_classify_profile_segments(n, groups, segs.data());
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 2);
    EXPECT_EQ(groups[2], 4);
    float D = 0, r = 1, h = 0, v6 = 0, v1 = 0, d0 = 0, l0 = 0;
    tool_import_profile_sizes(n, groups, segs.data(), D, r, h, v6, v1, d0, l0);
    EXPECT_FLOAT_EQ(D, 10);
    EXPECT_FLOAT_EQ(h, 20);
    EXPECT_FLOAT_EQ(r, 0);
    EXPECT_FLOAT_EQ(v6, 6);   // 2 x start X of the first holder element
    EXPECT_FLOAT_EQ(v1, 40);
    EXPECT_FLOAT_EQ(d0, 40);  // 2 x largest end X of the holder elements
    EXPECT_FLOAT_EQ(l0, 30);  // 70 - 40
}

TEST_F(DxfProfile, SingleStyleIsAllEdgeAndHolderValuesComeFromTheLastElement) {
    Dxf d;
    d.line(0, 0, 4, 0).line(4, 0, 4, 12).line(4, 12, 2, 15);
    const int32_t n = read(d);
    ASSERT_EQ(n, 3);
    int32_t groups[3];
    tool_classify_profile_segments(n, groups, segs.data());
    for (int i = 0; i < n; ++i) EXPECT_EQ(segs[i].group, SEGMENT_GROUP_EDGE);
    EXPECT_EQ(groups[1], -1);
    float D = 0, r = 0, h = 0, v6 = 0, v1 = 0, d0 = 9, l0 = 9;
    tool_import_profile_sizes(n, groups, segs.data(), D, r, h, v6, v1, d0, l0);
    EXPECT_FLOAT_EQ(D, 8);
    EXPECT_FLOAT_EQ(h, 15);
    EXPECT_FLOAT_EQ(v6, 8);  // 2 x max(4, 2)
    EXPECT_FLOAT_EQ(v1, 15);
    EXPECT_FLOAT_EQ(d0, 0);
    EXPECT_FLOAT_EQ(l0, 0);
}

TEST_F(DxfProfile, TablesStayBoundedWithManyAndLongLinetypes) {
    Dxf d;
    const std::string long_name(100, 'L');
    d.ltype("CONTINUOUS", 0).ltype(long_name, 4);
    for (int i = 0; i < 250; ++i) d.ltype("T" + std::to_string(i), i % 3);
    d.line(0, 0, 5, 0).line(5, 0, 5, 20, long_name).line(5, 20, 5, 30, "T240");
    const int32_t n = read(d);
    ASSERT_EQ(n, 3);
    // The long name is kept shortened and still found; names past the table's 200 are unknown.
    EXPECT_EQ(segs[1].linetype_index, 1);
    EXPECT_EQ(segs[1].linetype_element_count, 4);
    EXPECT_EQ(segs[2].linetype_index, 0);
}

TEST_F(DxfProfile, MoreThanTwentyStylesAreBounded) {
    Dxf d;
    for (int i = 0; i < 30; ++i) d.line(i, 0, i + 1, 0, "", i + 1);
    const int32_t n = read(d);
    ASSERT_EQ(n, 30);
    int32_t groups[3];
    tool_classify_profile_segments(n, groups, segs.data());
    EXPECT_EQ(segs[0].group, SEGMENT_GROUP_EDGE);
    EXPECT_EQ(segs[25].group, 25);  // styles past the twentieth keep their chain position
}

TEST_F(DxfProfile, MissingFileOrNoElementsGivesNoProfile) {
    int32_t count = 7;
    tool_import_dxf_profile((dir / "none.dxf").string(), count, segs.data(), extent);
    EXPECT_EQ(count, 0);
    Dxf d;
    d.ltype("CONTINUOUS", 0);
    EXPECT_EQ(read(d), 0);
}

// A number that no field can hold gives no profile and a message, wherever it stands: a group code
// that wrapped modulo 2^32 once read as code 10, and a coordinate of 1e400 as the largest float.
// Names and handles may hold long digit runs.
TEST_F(DxfProfile, HostileNumbersGiveNoProfile) {
    const std::string n400(400, '9');
    struct Case {
        std::string code, value;
        bool refused;
    };
    const Case cases[] = {
        {"4294967306", "5", true},  {"10", "1e400", true},    {"20", n400, true}, {"40", "-1e400", true},
        {"62", "99999999999", true}, {"73", "4294967297", true}, {"5", n400, false}, {"999", n400, false},
        {"10", "999999999", false},
        // A number cut by the end of a line of more than 257 characters, and one that ends before it.
        {"10", std::string(255, ' ') + "12.5", true}, {std::string(256, ' ') + "10", "5", true},
        {"10", std::string(250, ' ') + "12.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + c.value.substr(0, 20));
        Dxf d;
        d.ltype("CONTINUOUS", 0);
        d.line(0, 0, 5, 0).line(5, 0, 5, 10);
        d.pair(0, "LINE");
        d.s << c.code << "\n" << c.value << "\n";
        d.pair(10, 5.0);
        d.pair(20, 10.0);
        d.pair(11, 0.0);
        d.pair(21, 10.0);
        const int before = plat_message_count();
        const int32_t count = read(d);
        EXPECT_EQ(count == 0, c.refused);
        EXPECT_EQ(plat_message_count() - before, c.refused ? 1 : 0);
    }
}

TEST_F(DxfProfile, SampleProfileReadsIntoEdgeNeckAndShank) {
    int32_t count = 0;
    tool_import_dxf_profile(std::string(ZORVEK_SAMPLES_DIR) + "/endmill_neck.dxf", count, segs.data(), extent);
    ASSERT_EQ(count, 9);
    EXPECT_DOUBLE_EQ(extent[0], 16);
    EXPECT_DOUBLE_EQ(extent[1], 90);
    int32_t groups[3];
    tool_classify_profile_segments(count, groups, segs.data());
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 3);
    EXPECT_EQ(groups[2], 6);
    float D = 0, r = 0, h = 0, v6 = 0, v1 = 0, d0 = 0, l0 = 0;
    tool_import_profile_sizes(count, groups, segs.data(), D, r, h, v6, v1, d0, l0);
    EXPECT_FLOAT_EQ(D, 4);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(h, 8);
    EXPECT_FLOAT_EQ(v6, 6);
    EXPECT_FLOAT_EQ(v1, 35);
    EXPECT_FLOAT_EQ(d0, 32);
    EXPECT_FLOAT_EQ(l0, 30);
}

}  // namespace

}  // namespace dxf_profile_test
