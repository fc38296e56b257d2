// Tool table reader: line kinds, tool words, per-tool keywords, the end of a read and the guards
// against numbers outside the tables.
#include <cstring>

#include "tool_table_test_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"

namespace tool_table_read_test {

namespace {

using ttltest::TableTest;
using ToolTableReadTest = TableTest;

// The tools after a MAGAZINE line whose number is no magazine are not read, and one message names
// that line and its number as written, so that the lost tools are no surprise at the first T word.
TEST_F(ToolTableReadTest, MagazineOutOfRangeEndsTheRead) {
    struct Case {
        std::string number;
        std::string shown;
    };
    const Case cases[] = {{"0", "MAGAZINE 0 "},
                          {"21", "MAGAZINE 21 "},
                          {"-3", "MAGAZINE -3 "},
                          {"99999999999999999999", "MAGAZINE 99999999999999999999 "},
                          {std::string(400, '9'), "MAGAZINE " + std::string(24, '9') + "... "}};
    for (const Case& c : cases) {
        const std::string stop = "MAGAZINE " + c.number + " = BALL 4, 10";
        SCOPED_TRACE(stop.substr(0, 40));
        const int before = plat_message_count();
        read_table("MAGAZINE 1 = FLAT 10, 30\n" + stop + "\nMAGAZINE 2 = FLAT 8, 20\n");
        EXPECT_EQ(tool_table_loaded, 1);
        EXPECT_EQ(tool(1).defined, 1);
        EXPECT_EQ(tool(2).defined, 0);
        EXPECT_EQ(plat_message_count(), before + 1);
        const std::string m = plat_last_message();
        EXPECT_NE(m.find("line 2: "), std::string::npos) << m;
        EXPECT_NE(m.find(c.shown), std::string::npos) << m;
        EXPECT_NE(m.find("from 1 to 20"), std::string::npos) << m;
    }
}

TEST_F(ToolTableReadTest, InitialToolLineAndCommandLineTool) {
    read_table("I3\nMAGAZINE 3 = BALL 6, 20\n");
    EXPECT_EQ(current_tool_number, 3);
    EXPECT_EQ(standby_tool_number, 3);
    EXPECT_EQ(current_tool.type, BALL);
    command_line_tool_number = 2;
    read_table("I3\nMAGAZINE 2 = FLAT 6, 20\nMAGAZINE 3 = BALL 6, 20\n");
    EXPECT_EQ(current_tool_number, 2);
    EXPECT_EQ(current_tool.type, FLAT);
    // Only an upper-case I at the very start is an initial-tool line.
    command_line_tool_number = 0;
    read_table("i3\n I3\nMAGAZINE 2 = FLAT 6, 20\n");
    EXPECT_EQ(current_tool_number, 1);
}

TEST_F(ToolTableReadTest, ContinuationLinesAndOneTypeWordPerLine) {
    read_table("MAGAZINE 1 = BALL 6, 20 \"b\"\n"
               " FLAT 8, 30 \"f\" BULL 4, 1, 10\n"
               " PEN 4\n"
               "MAGAZINE 2 = FLAT 5, 15\n");
    EXPECT_EQ(tool(1).type, FLAT);
    EXPECT_FLOAT_EQ(tool(1).diameter, 8);
    EXPECT_FLOAT_EQ(tool(1).length, 30);
    EXPECT_STREQ(tool(1).name, "f");
    EXPECT_EQ(tool_pen[1], 4);
    EXPECT_EQ(tool(2).type, FLAT);
}

TEST_F(ToolTableReadTest, BullLinesByTheSignOfTheRadius) {
    read_table("MAGAZINE 1 = BULL 10, -2, 50\nMAGAZINE 2 = BULL 10, 0, 50\nMAGAZINE 3 = BULL 10, 2, 50\n");
    EXPECT_EQ(tool(1).type, DRILL);
    EXPECT_FLOAT_EQ(tool(1).corner_height, 2);
    EXPECT_FLOAT_EQ(tool(1).corner_offset, 0);
    EXPECT_EQ(tool(2).type, FLAT);
    EXPECT_FLOAT_EQ(tool(2).corner_offset, 0);
    EXPECT_FLOAT_EQ(tool(2).corner_height, 0);
    EXPECT_EQ(tool(3).type, BULL);
    EXPECT_FLOAT_EQ(tool(3).corner_offset, 3);
}

TEST_F(ToolTableReadTest, KegakiDropsLengthAndHolder) {
    read_table("ARBOR 30, 40\n"
               "MAGAZINE 1 = FLAT 3, 20 \"kegaki-3\" LENGTH 40 ARBOR 20, 10\n"
               "MAGAZINE 2 = FLAT 3, 20 \"Flat\" LENGTH 40\n");
    EXPECT_EQ(tool(1).type, KEGAKI);
    EXPECT_EQ(lengths(1).kind, TOOL_LENGTH_NONE);
    EXPECT_EQ(holder_profiles[1].defined, 0);
    EXPECT_EQ(tool(2).type, FLAT);
    EXPECT_EQ(lengths(2).kind, TOOL_LENGTH_1);
    EXPECT_EQ(holder_profiles[2].defined, 1);  // the default holder written on the ARBOR line
    EXPECT_FLOAT_EQ(holder_profiles[2].diameters[0], 30);
}

TEST_F(ToolTableReadTest, CutterClassification) {
    read_table("MAGAZINE 1 = CUTTER 10, 5, 0, 5, 0, 0, 50\n"
               "MAGAZINE 2 = CUTTER 10, 2, 3, 2, 0, 0, 50\n"
               "MAGAZINE 3 = CUTTER 10, 0, 0, 0, 0, 0, 50\n"
               // 2 (cos 5 + sin 5 tan 5 - tan 5) = 1.83266235
               "MAGAZINE 4 = CUTTER 1.8326623, 1, 0, 1, 0, 5, 50\n"
               "MAGAZINE 5 = CUTTER 1.9, 1, 0, 1, 0, 5, 50\n"
               "MAGAZINE 6 = CUTTER 6, 0, 0, 0, 30;1.5, 0, 40\n");
    EXPECT_EQ(tool(1).type, BALL);
    EXPECT_EQ(tool(2).type, BULL);
    EXPECT_EQ(tool(3).type, FLAT);
    EXPECT_EQ(tool(4).type, TAPERBALL);
    EXPECT_EQ(tool(5).type, DRILL);
    EXPECT_EQ(tool(6).type, DRILL);
    EXPECT_FLOAT_EQ(tool(6).bottom_angle_extra, 1.5f);
}

TEST_F(ToolTableReadTest, PenIsLimitedToItsRange) {
    read_table("MAGAZINE 1 = FLAT 6, 20 PEN 20\nMAGAZINE 2 = FLAT 6, 20 PEN 0\n"
               "MAGAZINE 3 = FLAT 6, 20 PEN -3\nMAGAZINE 4 = FLAT 6, 20 PEN 7.9\n");
    EXPECT_EQ(tool_pen[1], 15);
    EXPECT_EQ(tool_pen[2], 0);
    EXPECT_EQ(tool_pen[3], 0);
    EXPECT_EQ(tool_pen[4], 7);
}

TEST_F(ToolTableReadTest, LimitPercentagesBecomeAreas) {
    // D = 10: 1% of the cross-section is 25 pi / 100 = 0.785398 mm^2.
    const double one = 0.25 * M_PI;
    read_table("MAGAZINE 1 = FLAT 10, 20 LIMIT 50%, 60%, 70%, 80%\n"
               "MAGAZINE 2 = FLAT 10, 20 LIMIT 50%\n"
               "MAGAZINE 3 = FLAT 10, 20 LIMITSP 5, 6, 7, 8\n"
               "MAGAZINE 4 = FLAT 10, 20 LIMIT 50, 60%, 70, 80%\n");
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(tool_load_limits[1].limits[i], one * (50 + 10 * i), 1e-4);
    EXPECT_NEAR(tool_load_limits[1].limits[0], 39.27, 0.005);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(tool_load_limits[2].limits[i], 39.2699, 1e-3);
    EXPECT_EQ(tool_load_limits[1].kind, 1);
    EXPECT_EQ(tool_load_limits[3].kind, 12);
    EXPECT_FLOAT_EQ(tool_load_limits[3].limits[2], 7);
    // A "%" belongs to its own value only.
    EXPECT_FLOAT_EQ(tool_load_limits[4].limits[0], 50);
    EXPECT_NEAR(tool_load_limits[4].limits[1], one * 60, 1e-4);
    EXPECT_FLOAT_EQ(tool_load_limits[4].limits[2], 70);
    EXPECT_NEAR(tool_load_limits[4].limits[3], one * 80, 1e-4);
}

TEST_F(ToolTableReadTest, PercentBeforeComma) {
    const char* line = "LIMIT 50%, 60, 70";
    EXPECT_EQ(tool_percent_before_comma(6, line), 1);
    EXPECT_EQ(tool_percent_before_comma(11, line), 0);
    EXPECT_EQ(tool_percent_before_comma(6, "LIMIT 50%"), 0);  // no "," after the "%"
    EXPECT_EQ(tool_percent_before_comma(99, line), 0);
}

TEST_F(ToolTableReadTest, OptFeedVariantsAndPairs) {
    read_table("MAGAZINE 1 = FLAT 10, 20\n"
               " OPT-F V 100, 1, 200, 2, 300, 0, 400\n"
               " OPT-F   50, 1, 10\n"
               " OPT-F D 70, 3, 0\n"
               " OPT-F");
    const ToolOptFeedTable& t = opt_feed_tables[1];
    EXPECT_EQ(t.present[1], 1);
    EXPECT_FLOAT_EQ(t.values[1][0], 100);
    ASSERT_EQ(t.pair_count[1], 2);
    EXPECT_FLOAT_EQ(t.firsts[1][0], 1);
    EXPECT_FLOAT_EQ(t.values[1][1], 200);
    EXPECT_FLOAT_EQ(t.firsts[1][1], 2);
    EXPECT_FLOAT_EQ(t.values[1][2], 300);
    EXPECT_EQ(t.present[3], 1);
    EXPECT_EQ(t.pair_count[3], 0);
    EXPECT_EQ(t.present[0], 1);  // the bare OPT-F at the end of the file
    EXPECT_EQ(t.present[2], 0);
}

TEST_F(ToolTableReadTest, LayoutNeedsTwoTools) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LAYOUT1 1, 2, 3\nMAGAZINE 2 = FLAT 10, 20\n");
    EXPECT_EQ(tool_layout_count, 0);
    EXPECT_EQ(tool_layout_flags[1], 0);
    read_table("MAGAZINE 1 = FLAT 10, 20 LAYOUT1 1, 2, 3\nMAGAZINE 2 = FLAT 10, 20 LAYOUT1 4, 5, 6\n");
    EXPECT_EQ(tool_layout_count, 2);
    EXPECT_DOUBLE_EQ(tool_layout_positions[2][2], 6);
}

TEST_F(ToolTableReadTest, LayoutTablesHoldMagazinesUpTo200) {
    allocate(300);
    std::string text;
    for (int n = 1; n <= 260; ++n)
        text += "MAGAZINE " + std::to_string(n) + " = FLAT 10, 20 LAYOUT1 " + std::to_string(n) + ", 0, 0\n";
    read_table(text);
    EXPECT_EQ(tool(260).defined, 1);
    EXPECT_EQ(tool_layout_count, 200);
    EXPECT_EQ(tool_layout_list[200], 200);
    EXPECT_DOUBLE_EQ(tool_layout_positions[200][0], 200);
}

TEST_F(ToolTableReadTest, ToolBasePointLengthTop) {
    tool_base_point = TOOL_BASE_LENGTH_TOP;
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 40 SHIFT 2\nMAGAZINE 2 = FLAT 10, 20 SHIFT 2\n");
    EXPECT_FLOAT_EQ(tool_shift[1], 42);
    EXPECT_FLOAT_EQ(tool_shift[2], 2);  // no length line: unchanged
    EXPECT_FLOAT_EQ(current_tool_length, 42);
}

TEST_F(ToolTableReadTest, ToolBasePointCentres) {
    tool_base_point = TOOL_BASE_BALL_CENTER;
    read_table("MAGAZINE 1 = BALL 10, 20 LENGTH 40\nMAGAZINE 2 = BULL 10, 2, 20 LENGTH 40\n");
    EXPECT_FLOAT_EQ(tool_shift[1], 5);
    EXPECT_FLOAT_EQ(tool_shift[2], 0);
    tool_base_point = TOOL_BASE_R_HEIGHT;
    read_table("MAGAZINE 1 = BALL 10, 20 LENGTH 40\nMAGAZINE 2 = BULL 10, 2, 20 LENGTH 40\n");
    EXPECT_FLOAT_EQ(tool_shift[2], 2);
    tool_base_point = TOOL_BASE_F_CENTER;
    read_table("MAGAZINE 1 = BALL 10, 20 LENGTH 40\nMAGAZINE 2 = BULL 10, 2, 20 LENGTH 40\n");
    EXPECT_NEAR(tool_shift[1], 5, 1e-6);
    EXPECT_NEAR(tool_shift[2], 2, 1e-6);
    // ARBOR-TOP: tip to the top of a 20 mm holder above a 40 mm projection.
    tool_base_point = TOOL_BASE_ARBOR_TOP;
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 40 ARBOR 30, 20\n");
    EXPECT_NEAR(tool_shift[1], 60, 1e-4);
}

TEST_F(ToolTableReadTest, LengthLines) {
    read_table("MAGAZINE 1 = FLAT 6, 20 LENGTH2 40;8, 20, 5, 10\n"
               "MAGAZINE 2 = FLAT 6, 20 LENGTH2 40, 20;7, 5, 10\n"
               "MAGAZINE 3 = FLAT 6, 20 LENGTH 30;9\n"
               "MAGAZINE 4 = FLAT 6, 20 LENGTH2A 40, 25, 5, 10\n"
               "MAGAZINE 5 = SPHERE 6, 4 LENGTH2A 40, 25, 5, 10\n"
               "MAGAZINE 6 = FLAT 6, 20 LENGTH3 40, 20;7, 5, 3, 10, 12\n"
               "MAGAZINE 7 = FLAT 6, 20 LENGTH3A 40, 20, 5, 3, 10, 12\n"
               "MAGAZINE 8 = T-THROW 20, 5, 0, 0, 8 LENGTH3A 40, 20, 5, 3, 10, 12\n");
    EXPECT_EQ(lengths(1).kind, TOOL_LENGTH_2);
    EXPECT_FLOAT_EQ(lengths(1).semicolon_value, -1);
    EXPECT_FLOAT_EQ(lengths(1).values[5], 10);
    EXPECT_FLOAT_EQ(lengths(2).semicolon_value, 7);
    EXPECT_FLOAT_EQ(lengths(2).values[2], 5);
    EXPECT_EQ(lengths(3).kind, TOOL_LENGTH_1);
    EXPECT_FLOAT_EQ(lengths(3).semicolon_value, 9);
    EXPECT_FLOAT_EQ(lengths(3).values[5], 6);  // the tool's diameter
    EXPECT_EQ(lengths(4).kind, TOOL_LENGTH_2A);
    EXPECT_FLOAT_EQ(tool(4).length, 30);  // raised to 25 + 5
    EXPECT_EQ(lengths(5).kind, TOOL_LENGTH_2);
    EXPECT_FLOAT_EQ(tool(5).length, 30);  // 5 D
    EXPECT_EQ(lengths(6).kind, TOOL_LENGTH_3);
    EXPECT_FLOAT_EQ(lengths(6).semicolon_value, 7);
    EXPECT_FLOAT_EQ(lengths(6).values[4], 10);
    EXPECT_EQ(lengths(7).kind, TOOL_LENGTH_3A);
    EXPECT_EQ(lengths(8).kind, TOOL_LENGTH_3);
}

TEST_F(ToolTableReadTest, TypeWordValues) {
    read_table("MAGAZINE 1 = RADIUS 12, 3, 1\n"
               "MAGAZINE 2 = TAPERBALL 2, 10, 30\n"
               "MAGAZINE 3 = OVAL 16, 3, 7, 20\n"
               "MAGAZINE 4 = DRILL 8, 31, 50\n"
               // a flank too short for both corner radii: they are dropped
               "MAGAZINE 5 = T-THROW 20;16, 1, 2, 2, 8\n");
    // f < r: e = D/2 - r - sqrt(r^2 - (r - f)^2) = 6 - 3 - sqrt(9 - 4)
    EXPECT_NEAR(tool(1).corner_offset, 3 - std::sqrt(5.0), 1e-6);
    EXPECT_FLOAT_EQ(tool(1).length, 3);
    // 2 r (cos 10 + sin 10 tan 10 - tan 10), r = 2
    EXPECT_NEAR(tool(2).diameter, 4 * (0.98480775 + 0.17364818 * 0.17632698 - 0.17632698), 1e-6);
    EXPECT_FLOAT_EQ(tool(3).corner_radius, 0);
    EXPECT_FLOAT_EQ(tool(3).corner_offset, 7);
    EXPECT_STREQ(tool(4).name, "Drill");
    EXPECT_FLOAT_EQ(tool(5).corner_radius, 0);
    EXPECT_FLOAT_EQ(tool(5).upper_corner_radius, 0);
    ui_english = 0;
    read_table("MAGAZINE 4 = DRILL 8, 31, 50\n");
    EXPECT_STREQ(tool(4).name, "ドリル");
}

// Corner radii wider than a quarter of the diameter meet at the axis: no inner radius is left
// (D/2 - 2r = 5 - 6 would be -1; f < r gives 5 - 4 - sqrt(16 - 9) < 0 likewise).
TEST_F(ToolTableReadTest, RadiusCornersMeetingAtTheAxisLeaveNoInnerRadius) {
    read_table("MAGAZINE 1 = RADIUS 10, 3, 3\n"
               "MAGAZINE 2 = RADIUS 10, 4, 1\n"
               "MAGAZINE 3 = RADIUS 10, 2, 2\n");
    EXPECT_FLOAT_EQ(tool(1).corner_offset, 0);
    EXPECT_FLOAT_EQ(tool(2).corner_offset, 0);
    EXPECT_FLOAT_EQ(tool(3).corner_offset, 1);
}

TEST_F(ToolTableReadTest, TaperExtentBounds) {
    // D 10, r 1, alpha 0, beta 10, h 30: lower 2 (5 + sin 10 / tan 50), upper 2 (30 tan 10 + 5).
    const double lower = 2 * (5 + std::sin(10 * M_PI / 180) / std::tan(50 * M_PI / 180));
    const double upper = 2 * (30 * std::tan(10 * M_PI / 180) + 5);
    float m = 1.0f;
    tool_taper_extent(10, 1, 0, 10, 30, m);
    EXPECT_NEAR(m, lower, 1e-5);
    m = 100.0f;
    tool_taper_extent(10, 1, 0, 10, 30, m);
    EXPECT_NEAR(m, upper, 1e-4);
    m = 12.0f;
    tool_taper_extent(10, 1, 0, 10, 30, m);
    EXPECT_FLOAT_EQ(m, 12);
    // alpha + beta = -90 leaves no tangent point: that bound is not applied, no NaN.
    m = 12.0f;
    tool_taper_extent(10, 0, -90, 0, 30, m);
    EXPECT_FALSE(std::isnan(m));
}

TEST_F(ToolTableReadTest, HolderFilesDefaultAndPerTool) {
    write("default.atl", "# default\nARBOR 40, 50\n");
    write("own.atl", "ARBOR2 20, 10, 30, 15, 0, 0\n");
    read_table("ATL = default.atl\n"
               "MAGAZINE 1 = FLAT 10, 20 LENGTH 30\n"
               "MAGAZINE 2 = FLAT 10, 20 LENGTH 30 ATL own.atl\n"
               "MAGAZINE 3 = FLAT 10, 20 LENGTH 30 ATL missing.atl\n");
    EXPECT_EQ(holder_file_loaded, 1);
    EXPECT_EQ(holder_profiles[1].defined, 1);
    EXPECT_FLOAT_EQ(holder_profiles[1].diameters[0], 40);
    EXPECT_EQ(holder_profiles[2].defined, 1);
    EXPECT_EQ(holder_profiles[2].kind, HOLDER_ARBOR2);
    EXPECT_EQ(holder_profiles[2].point_count, 2);
    EXPECT_EQ(holder_profiles[3].defined, 0);
}

TEST_F(ToolTableReadTest, MissingFileLeavesEveryEntryReset) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30\n");
    ASSERT_EQ(tool(1).defined, 1);
    tool_table_path = (dir_ / "none.ttl").string();
    ttl_read_tool_table();
    EXPECT_EQ(tool_table_loaded, -1);
    EXPECT_EQ(tool(1).defined, 0);
    EXPECT_EQ(tool_table_file_time, 0);
}

TEST_F(ToolTableReadTest, MissingFileAfterAnImportedToolLeavesNoDanglingProfile) {
    read_table(std::string("I1\nMAGAZINE 1 = IMPORT-TOOL \"") + ZORVEK_SAMPLES_DIR + "/endmill_neck.dxf\"\n");
    ASSERT_EQ(current_tool.type, IMPORT_TOOL);
    ASSERT_GT(current_tool.segment_count, 0);
    tool_table_path = (dir_ / "none.ttl").string();
    ttl_read_tool_table();
    // The entry's profile was released; the current tool no longer refers to it.
    EXPECT_EQ(current_tool.segments, nullptr);
    EXPECT_EQ(current_tool.segment_count, 0);
    EXPECT_EQ(current_tool.name, nullptr);
    tool_build_profile();  // reads no released memory (checked by the sanitizer build)
}

TEST_F(ToolTableReadTest, MagazineBeyondTheAllocatedTablesIsReportedAndSkipped) {
    max_magazine = 50;  // changed after the tables were made for 20
    read_table("MAGAZINE 1 = FLAT 10, 20\n"
               "MAGAZINE 30 = BALL 6, 20\n"
               " PEN 3 LAYOUT1 1, 2, 3\n"
               "MAGAZINE 2 = FLAT 8, 20\n");
    EXPECT_EQ(plat_message_count(), 1);
    EXPECT_NE(plat_last_message().find("30"), std::string::npos);
    EXPECT_EQ(tool(1).defined, 1);
    EXPECT_EQ(tool(2).defined, 1);
    EXPECT_EQ(tool_layout_flags[30], 0);
    EXPECT_EQ(highest_magazine_number, 11);
}

TEST_F(ToolTableReadTest, InitialToolOutsideTheTablesIsReported) {
    read_table("I999999999999\nMAGAZINE 1 = FLAT 10, 20\n");
    EXPECT_EQ(plat_message_count(), 1);
    EXPECT_EQ(current_tool.defined, 0);
}

TEST_F(ToolTableReadTest, OverlongLinesAreCutAndTheirRestSkipped) {
    const std::string pad(1100, ' ');
    read_table("MAGAZINE 1 = FLAT 10, 20" + pad + "PEN 5\n PEN 6\nMAGAZINE 2 = FLAT 10, 20\r\n PEN 7\r\n");
    EXPECT_EQ(tool_pen[1], 6);
    EXPECT_EQ(tool_pen[2], 7);
}

// A number split by the cut of an over-long line is not read as the digits before the cut: swept
// across the cut, the diameter is the one written while the number fits, else none, and one message
// names the line as cut.
TEST_F(ToolTableReadTest, ANumberTheCutOfALongLineSplitsIsNotRead) {
    const std::string head = "MAGAZINE 1 = FLAT ";
    const std::string number = "123.4567e-1";
    for (size_t start = 1024 - number.size() - 2; start <= 1025; ++start) {
        SCOPED_TRACE(start);
        const std::string line = head + std::string(start - head.size(), ' ') + number + ", 20";
        const int before = plat_message_count();
        read_table(line + "\nMAGAZINE 2 = FLAT 8, 20\n");
        const bool fits = start + number.size() <= 1024;
        EXPECT_FLOAT_EQ(tool(1).diameter, fits ? 12.34567f : 0.0f);
        EXPECT_FLOAT_EQ(tool(2).diameter, 8);
        EXPECT_EQ(plat_message_count(), before + 1);
        EXPECT_NE(plat_last_message().find("1 line is longer than 1024 characters"), std::string::npos)
            << plat_last_message();
        EXPECT_NE(plat_last_message().find("line 1."), std::string::npos) << plat_last_message();
    }
}

TEST_F(ToolTableReadTest, OverlongDefaultHolderNameIsRefused) {
    read_table("ATL " + std::string(300, 'a') + ".atl\nMAGAZINE 1 = FLAT 10, 20 LENGTH 30\n");
    EXPECT_EQ(plat_message_count(), 1);
    EXPECT_EQ(holder_file_loaded, 0);
    EXPECT_EQ(holder_profiles[1].defined, 0);
}

TEST_F(ToolTableReadTest, UnreadableImportsKeepTheirDefaults) {
    read_table("MAGAZINE 1 = IMPORT-TOOL \"none.dxf\"\nMAGAZINE 2 = IMPORT \"none.stl\", 1, 2, 3, 4\n");
    EXPECT_NE(tool(1).type, IMPORT_TOOL);
    EXPECT_FLOAT_EQ(tool(1).diameter, 10);
    EXPECT_FLOAT_EQ(tool(1).length, 10);
    EXPECT_EQ(tool(2).type, IMPORT);
    EXPECT_EQ(tool_mesh_triangle_count, 0);
    EXPECT_DOUBLE_EQ(tool(2).placement_offset[2], 3);
}

TEST_F(ToolTableReadTest, ImportMeshWithOffsetAndLengthLineOnAProfile) {
    write("probe.stl", [] {
        std::string s = "solid p\n";
        s += "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 2 6\nendloop\nendfacet\n";
        s += "endsolid p\n";
        return s;
    }());
    read_table(std::string("MAGAZINE 1 = IMPORT \"probe.stl\", 10, 0, 1, 3\n") +
               "MAGAZINE 2 = IMPORT-TOOL \"" + ZORVEK_SAMPLES_DIR + "/endmill_neck.dxf\" LENGTH 35\n");
    // x 10..14, y 0..2, z 1..7: D = (4 + 2) / 2, h = 6
    EXPECT_FLOAT_EQ(tool(1).diameter, 3);
    EXPECT_FLOAT_EQ(tool(1).length, 6);
    EXPECT_EQ(tool_mesh_triangle_count, 1);
    EXPECT_DOUBLE_EQ(tool_mesh_min[0], 10);
    EXPECT_DOUBLE_EQ(tool_mesh_max[2], 7);
    // A length line on a profile keeps only the segments below the neck.
    EXPECT_EQ(tool(2).used_segment_count, 3);
    EXPECT_EQ(tool(2).segment_count, 9);
}

TEST_F(ToolTableReadTest, NameEndsTheLineAndNamesHideKeywords) {
    read_table("MAGAZINE 1 = FLAT 10, 20 \"PEN 9 LENGTH 5\" PEN 3 NAME= PEN 4\n");
    EXPECT_EQ(tool_pen[1], 3);
    EXPECT_EQ(lengths(1).kind, TOOL_LENGTH_NONE);
}

TEST_F(ToolTableReadTest, RereadReplacesTheTable) {
    read_table("MAGAZINE 3 = FLAT 10, 20 PEN 3\n");
    read_table("MAGAZINE 4 = FLAT 10, 20\n");
    EXPECT_EQ(tool(3).defined, 0);
    EXPECT_EQ(tool_pen[3], 0);
    EXPECT_EQ(tool(4).defined, 1);
    EXPECT_EQ(interference_position_snapshot.tool_number, -1);
    EXPECT_GT(tool_table_file_time, 0);
}

// Degenerate sizes give finite derived geometry for every tool type.
TEST_F(ToolTableReadTest, DegenerateValuesGiveNoNaN) {
    const char* lines[] = {
        "DRILL 0, 90, 0",          "DRILL 10, -90, 0",      "TAPERBALL 0, 90, 0",    "TAPERBALL 1e38, 89.99, 1e38",
        "RADIUS 0, 5, 1",          "RADIUS 10, -5, 0",      "T-THROW 0;0, 0, 5, 5, 0", "T-THROW 10;1e38, 1e-30, 1, 1, 0",
        "OVALR 0, 0, 0, 5, 0",     "OVALR -10, 0, 0, 2, 5", "OVAL 10, 0, 5, 5",      "SPHERE 1e39, 0",
        "CUTTER -10, 5, 0, 0, -90, 0, 0", "CUTTER 10, 0, 0, 0, 45, 45;1e38, 1e38", "BULL -10, 20, 0",
        "VERTICAL 10, 20, 5",      "FLAT 0, 0",             "BALL -4, -4",           "CUTTER 10, 2, 3, 2, 90, 90, 50",
    };
    const char* length_lines[] = {"", " LENGTH 0", " LENGTH3 45, 30, 5, 0, 0, 0 ARBOR3 0, 0, 0, 0",
                                  " LENGTH2 0, 0, 0, 0 ARBOR2 0, 0", " LENGTH3 10, 5, 1, 90, 90, 1e38",
                                  " LENGTH 1e38;1e38 ARBOR 1e38, 1e38"};
    for (const char* l : lines)
        for (const char* len : length_lines) {
            SCOPED_TRACE(std::string(l) + len);
            read_table(std::string("MAGAZINE 1 = ") + l + len + "\n");
            for (double pitch : {0.0, 1.0}) {
                arbor_clearance_mode = 1;
                tool_select_current(1, pitch);
                EXPECT_TRUE(ttltest::derived_geometry_finite());
            }
        }
}

}  // namespace

TEST_F(ToolTableReadTest, CutterCornerCircleTouchesBottomAndSide) {
    // General cutters with a corner radius between a bottom cone and a side taper. Checked against
    // the plain geometry, not the formulas: the corner centre lies one corner radius from the
    // bottom line and from the side line, and the bottom and side tangent points lie on the circle.
    struct Case {
        const char* line;
        double D, r, alpha, a2, beta;
    };
    const Case cases[] = {
        {"CUTTER 10, 1, 0, 0, 10, 0, 40", 10, 1, 10, 0, 0},
        {"CUTTER 12, 2, 0, 0, 0, 8, 40", 12, 2, 0, 0, 8},
        {"CUTTER 10, 1.5, 0, 0, 20;2, 6, 40", 10, 1.5, 20, 2, 6},
        {"CUTTER 8, 0.5, 0, 0, 45, 45, 30", 8, 0.5, 45, 0, 45},
    };
    const double deg = M_PI / 180.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        read_table(std::string("MAGAZINE 1 ") + c.line + "\nI 1\n");
        ASSERT_EQ(tool(1).type, DRILL);
        const double R = c.D / 2, ta = std::tan(c.alpha * deg);
        const double t0 = c.a2 / 2;
        // Bottom line: y = ta (x - t0); side line through the bottom's outer end (R, ta (R - t0)),
        // leaning out by beta.
        const double corner_y = ta * (R - t0);
        auto distance_to_bottom = [&](double x, double y) { return std::fabs(ta * (x - t0) - y) / std::hypot(ta, 1.0); };
        auto distance_to_side = [&](double x, double y) {
            // direction of the side (sin beta, cos beta) from the corner point
            const double sb = std::sin(c.beta * deg), cb = std::cos(c.beta * deg);
            return std::fabs((x - R) * cb - (y - corner_y) * sb);
        };
        const double cx = tool_bottom_radius, cy = tool_centre_height;
        EXPECT_NEAR(tool_corner_radius, c.r, 1e-9);
        EXPECT_NEAR(distance_to_bottom(cx, cy), c.r, 1e-6);
        EXPECT_NEAR(distance_to_side(cx, cy), c.r, 1e-6);
        // The bottom ends at the corner's tangent point, the side starts at the other one.
        const double bx = tool_corner_offset, by = tool_point_length;
        EXPECT_NEAR(std::hypot(bx - cx, by - cy), c.r, 1e-6);
        EXPECT_NEAR(distance_to_bottom(bx, by), 0.0, 1e-6);
        const double sx = tool_taper_start_radius, sy = tool_taper_start_height;
        EXPECT_NEAR(std::hypot(sx - cx, sy - cy), c.r, 1e-6);
        EXPECT_NEAR(distance_to_side(sx, sy), 0.0, 1e-6);
    }
}

TEST_F(ToolTableReadTest, TaperedCutterMaximumDiameter) {
    // A side angle above 0 lets a ";" value after it give the widest diameter of the taper. A given
    // value is kept between the diameter where the side leaves the corner radius and the diameter
    // the side reaches at the top of the edge; without one the side runs to the top (0 stays 0:
    // raising it to the lower bound would cut the taper off at its start).
    const double deg = M_PI / 180.0;
    auto top_of_side = [&](double D, double alpha, double beta, double h) {
        return 2.0 * ((h - D / 2 * std::tan(alpha * deg)) * std::tan(beta * deg) + D / 2);
    };
    // D is taken where the flat bottom meets the side; the corner circle rounds that corner, so the
    // side starts one tangent length r / tan(theta / 2) up the side from it, theta = 90 + beta
    // being the angle between bottom and side.
    auto side_start = [&](double D, double r, double beta) {
        const double tangent_length = r / std::tan((90.0 + beta) / 2 * deg);
        return 2.0 * (D / 2 + tangent_length * std::sin(beta * deg));
    };
    struct Case {
        const char* line;
        double max_diameter;  // as stored
        double bound_radius;  // radius at the top of the cutting part
    };
    const double top = top_of_side(10, 0, 10, 50);
    const Case cases[] = {
        {"CUTTER 10, 0, 5, 0, 0, 10, 50", 0.0, top / 2},
        {"CUTTER 10, 0, 5, 0, 0, 10;20, 50", 20.0, 10.0},
        {"CUTTER 10, 0, 5, 0, 0, 10;40, 50", top, top / 2},
        {"CUTTER 10, 0, 5, 0, 0, 10;8, 50", 10.0, 5.0},
        {"CUTTER 10, 2, 3, 2, 0, 10;10.2, 50", side_start(10, 2, 10), side_start(10, 2, 10) / 2},
        {"CUTTER 10, 0, 5, 0, 30, 10;40, 50", top_of_side(10, 30, 10, 50), top_of_side(10, 30, 10, 50) / 2},
        // No side angle: the ";" value is not read.
        {"CUTTER 10, 0, 5, 0, 0, 0;30, 50", 0.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        read_table(std::string("I1\nMAGAZINE 1 = ") + c.line + "\n");
        EXPECT_NEAR(tool(1).max_diameter, c.max_diameter, 1e-4);
        EXPECT_NEAR(tool_bound_radius, c.bound_radius, 1e-4);
    }
}

TEST_F(ToolTableReadTest, LimitPercentBelongsToItsValue) {
    // LIMIT reads four values; a "%" turns the value it stands after into that share of the
    // cross-section. A "%" on a fifth number, which LIMIT does not read, converts nothing.
    const double one = 0.25 * M_PI;  // 1% of the cross-section of D = 10
    struct Case {
        const char* words;
        double limits[4];
    };
    const Case cases[] = {
        {"LIMIT 50,60,70,80,90%", {50, 60, 70, 80}},
        {"LIMIT 50,60,70,80%,90", {50, 60, 70, 80 * one}},
        {"LIMIT 50,60,70,80%", {50, 60, 70, 80 * one}},
        {"LIMIT 50%,60,70,80", {50 * one, 60, 70, 80}},
        {"LIMITS 50,60%,70,80", {50, 60 * one, 70, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        read_table(std::string("MAGAZINE 1 = FLAT 10, 20 ") + c.words + "\n");
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(tool_load_limits[1].limits[i], c.limits[i], 1e-4) << "value " << i + 1;
    }
}

// A size of 400 digits, 1e400 or ten whole digits is no size: it reads as 0 and one message names
// the lines, where the value was once clamped to the largest float and cut as a giant tool.
TEST_F(ToolTableReadTest, HostileNumbersAreNamedNotClamped) {
    read_table("MAGAZINE 1 = FLAT 1e400, 20\n"
               "MAGAZINE 2 = FLAT 10, " + std::string(400, '9') + "\n"
               "MAGAZINE 3 = FLAT 8, 20\n"
               "MAGAZINE 4 = FLAT 9999999999, 20\n");
    EXPECT_FLOAT_EQ(tool(1).diameter, 0);
    EXPECT_FLOAT_EQ(tool(2).length, 0);
    EXPECT_FLOAT_EQ(tool(3).diameter, 8);
    EXPECT_FLOAT_EQ(tool(4).diameter, 0);
    EXPECT_EQ(plat_message_count(), 1);
    EXPECT_NE(plat_last_message().find("3 lines"), std::string::npos) << plat_last_message();
    EXPECT_NE(plat_last_message().find("line 1:\nMAGAZINE 1 = FLAT 1e400"), std::string::npos) << plat_last_message();
}

// CR-only and CR LF line ends read as LF ones.
TEST_F(ToolTableReadTest, EveryLineEndReadsTheSame) {
    for (const std::string end : {"\r", "\r\n"}) {
        SCOPED_TRACE(end == "\r" ? "CR" : "CR LF");
        ttltest::reset_all();
        allocate(20);
        read_table("I3" + end + "MAGAZINE 1 = FLAT 10, 20" + end + " PEN 3" + end + "MAGAZINE 3 = BALL 6, 12" + end);
        EXPECT_EQ(plat_message_count(), 0);
        EXPECT_FLOAT_EQ(tool(1).diameter, 10);
        EXPECT_EQ(tool_pen[1], 3);
        EXPECT_FLOAT_EQ(tool(3).diameter, 6);
        EXPECT_EQ(current_tool_number, 3);
    }
}

}  // namespace tool_table_read_test
