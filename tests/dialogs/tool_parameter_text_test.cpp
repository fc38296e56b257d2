// The parameter text of the tool display: names, field lists per type, the room the length fields
// get, label cutting and the caption line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tool_type_names.h"
#include "dialogs/tool_parameter_text.h"
#include "platform/shell_values.h"
#include "simulation/plugin_slots.h"
#include "tool_picture_test_support.h"
#include "definitions/tools.h"
#include "run/modal_state.h"

namespace tool_parameter_text_test {

namespace {

using pictest::Tool;

// The position in the array is the label's id, so the order must match the LABEL_ constants. Each
// label is exactly four columns wide, counting a full-width character as two, and so comes through
// the cutting unchanged.
const std::string kLabels[TOOL_LABEL_COUNT] = {
    "直径", "角Ｒ", "Ｅ幅", "Ｆ高", "底角", "側角", "有効", "突出", "TopR", "Cp-w", "首下", "Tp-L", "Ｓ径",
    "ARad", "BRad", "Aang", "Bang", "内高", "下径", "上径", "厚み", "下Ｒ", "上Ｒ", "軸径", "MaxD"};

class ToolParameterText : public ::testing::Test {
protected:
    void SetUp() override {
        pictest::reset_picture_state();
        ui_english = 0;
        nc_tool_plugin_loaded = 0;
        tool_table_path.clear();
        move_pitch_length = 1.0;
    }
    // Runs SetUp again so that the language, plugin flag, table path and pitch changed by a test
    // do not reach the next one.
    void TearDown() override { SetUp(); }
};

// Formats a tool's parameters and returns the texts of one column: 0 holds the tool's own and
// length fields, 1 the holder points. On the way it checks that the rows of that column strictly
// increase.
std::vector<std::string> column(const Tool& t, int32_t which) {
    ToolParameterFields fields;
    dlg_tool_parameter_fields(t.entry, t.lengths, t.holder, t.values(), kLabels, fields);
    std::vector<std::string> out;
    // Starts at -1 so that row 0 is accepted for the first field.
    int32_t row = -1;
    for (int32_t i = 0; i < fields.count; ++i) {
        if (fields.fields[i].column != which) continue;
        EXPECT_GT(fields.fields[i].row, row) << fields.fields[i].text;  // rows run downward
        row = fields.fields[i].row;
        out.push_back(fields.fields[i].text);
    }
    return out;
}

TEST_F(ToolParameterText, TypeNamesInBothLanguages) {
    struct Case {
        int32_t type;
        float e;  // OVAL: B radius against the diameter 10
        const char* english;
        const char* japanese;
    };
    // The two OVAL rows differ only in the B radius, compared with half the diameter, 10 / 2 = 5:
    // 6 is larger and gives the Oval-R name, 5 is equal and gives the plain one.
    const Case cases[] = {
        {BALL, 0, "Ball End mill", "ボールエンドミル"},
        {FLAT, 0, "Flat End mill", "フラットエンドミル"},
        {BULL, 0, "Bull End mill", "ブルエンドミル"},
        {TAPERBALL, 0, "Taper Ball End mill", "テーパーボールエンドミル"},
        {VERTICAL, 0, "Vertical Mill", "バーティカルミル"},
        {OVAL, 6, "Oval-R Mill", "複合楕円ミル"},
        {OVAL, 5, "Oval Mill", "オーバルミル"},
        {T_THROW, 0, "T-Throw", "Tスロー"},
        {RADIUS, 0, "Radius Mill", "ラジアスミル"},
        {KEGAKI, 0, "Kegaki Tool", "ケガキ工具"},
        {IMPORT_TOOL, 0, "Import Dxf", "Import Dxf"},
        {IMPORT, 0, "Import Tool", "Import Tool"},
        {DRILL, 0, "Other Tool", "その他の工具"},
        {SPHERE, 0, "Other Tool", "その他の工具"},
        {42, 0, "Other Tool", "その他の工具"},
    };
    for (const Case& c : cases) {
        Tool t(c.type, 10, 0, 20);
        t.entry.corner_offset = c.e;
        ui_english = 1;
        EXPECT_EQ(dlg_tool_type_name(t.entry), c.english);
        ui_english = 0;
        EXPECT_EQ(dlg_tool_type_name(t.entry), c.japanese);
    }
    Tool named(FLAT, 10, 0, 20);
    char name[] = "ROUGHER";
    named.entry.name = name;
    // The names have a precedence: a tool's own name replaces its type name, and an entry that is
    // not defined reads as "No Tool" even though it still has a name.
    EXPECT_EQ(dlg_tool_type_name(named.entry), "ROUGHER");
    named.entry.defined = 0;
    EXPECT_EQ(dlg_tool_type_name(named.entry), "工具無し");
    ui_english = 1;
    EXPECT_EQ(dlg_tool_type_name(named.entry), "No Tool");
    // The tool report keeps the table's keywords.
    EXPECT_STREQ(tool_type_keyword(T_THROW), "T-THROW");
    EXPECT_STREQ(tool_type_keyword(IMPORT_TOOL), "IMPORT-TOOL");
    // An unknown type has an empty keyword, while the display name for the same type 42 is "Other
    // Tool".
    EXPECT_STREQ(tool_type_keyword(42), "");
}

TEST_F(ToolParameterText, FieldsByType) {
    struct Case {
        const char* name;
        int32_t type;
        float r, e, f, alpha, beta, dmax, v, a, s, r2;
        std::vector<std::string> expected;
    };
    // Numbers take six places with two decimals, hence "= 10.00" but "=  3.00". For a drill a zero
    // angle or corner leaves its field out, while T_THROW prints its lower corner even at 0.00.
    // The oval rows follow the same limit of 5 as the names: a B radius of 8 adds the corner
    // field, 4 does not.
    const Case cases[] = {
        {"flat", FLAT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"直径= 10.00", "有効= 20.00"}},
        {"drill with a bottom angle", DRILL, 0, 0, 0, 59, 0, 0, 0, 0, 0, 0,
         {"直径= 10.00", "底角= 59.00", "有効= 20.00"}},
        {"drill with a negative corner", DRILL, -2, 0, 3, 0, 0, 0, 0, 0, 0, 0,
         {"直径= 10.00", "角Ｒ= -2.00", "Ｆ高=  3.00", "有効= 20.00"}},
        {"drill with a side angle", DRILL, 0, 0, 0, 0, 10, 14, 0, 0, 0, 0,
         {"直径= 10.00", "側角= 10.00", "下径= 14.00", "有効= 20.00"}},
        {"bull", BULL, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, {"直径= 10.00", "角Ｒ=  2.00", "有効= 20.00"}},
        {"taper ball", TAPERBALL, 1, 0, 0, 0, 5, 12, 0, 0, 0, 0,
         {"TopR=  1.00", "側角=  5.00", "下径= 12.00", "有効= 20.00"}},
        {"vertical", VERTICAL, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, {"直径= 10.00", "Cp-w=  2.00", "有効= 20.00"}},
        {"oval", OVAL, 1, 4, 2, 0, 0, 0, 0, 0, 0, 0, {"直径= 10.00", "ARad=  2.00", "BRad=  4.00", "有効= 20.00"}},
        {"oval-r", OVAL, 1, 8, 2, 0, 0, 0, 0, 0, 0, 0,
         {"直径= 10.00", "ARad=  2.00", "BRad=  8.00", "角Ｒ=  1.00", "有効= 20.00"}},
        {"radius mill", RADIUS, 2, 2, 3, 0, 0, 0, 0, 0, 0, 0, {"直径= 10.00", "角Ｒ=  2.00", "内高=  3.00"}},
        {"t-throw", T_THROW, 1, 0, 0, 0, 0, 0, 0, 4, 6, 0.5f,
         {"直径= 10.00", "MaxD= 10.00", "厚み=  4.00", "下Ｒ=  1.00", "上Ｒ=  0.50", "軸径=  6.00"}},
        {"t-throw with an upper diameter", T_THROW, 0, 0, 0, 0, 0, 12, 0, 4, 6, 1,
         {"下径= 10.00", "上径= 12.00", "MaxD= 11.44", "厚み=  4.00", "下Ｒ=  0.00", "上Ｒ=  1.00", "軸径=  6.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tool t(c.type, 10, c.r, 20);
        t.entry.corner_offset = c.e;
        t.entry.corner_height = c.f;
        t.entry.bottom_angle = c.alpha;
        t.entry.side_angle = c.beta;
        // One value with two labels: for a drill or taper ball it is printed as 下径, for T_THROW as
        // 上径. In that second case the tool's plain diameter moves from 直径 to 下径.
        t.entry.max_diameter = c.dmax;
        t.entry.vertical_value = c.v;
        t.entry.t_throw_height = c.a;
        t.entry.shank_diameter = c.s;
        // This radius lowers MaxD in the last case. The side slopes from radius 5 to 6 over height
        // 4, and a rounding of radius 1 touching both side and top has its centre at height 3 and
        // radius 4.72. The widest point is then 5.72, so MaxD is 11.44 and not 12.
        t.entry.upper_corner_radius = c.r2;
        EXPECT_EQ(column(t, 0), c.expected);
        EXPECT_TRUE(column(t, 1).empty());
    }
}

TEST_F(ToolParameterText, LengthFieldsTakeTheRoomLeft) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t kind;
        std::vector<std::string> length_fields;
    };
    // A tool's own fields come first and the length fields share what is left of eight rows: BULL
    // has three and gets five, T_THROW has seven and gets one. Bang is the first to go and 突出 the
    // last to stay. LENGTH3A leaves out both angles even where there is room.
    const Case cases[] = {
        {"one field, LENGTH3", FLAT, TOOL_LENGTH_3,
         {"首下= 25.00", "Tp-L=  5.00", "Aang=  2.00", "Bang= 30.00", "Ｓ径= 12.00", "突出= 40.00"}},
        {"one field, LENGTH3A (no angles)", FLAT, TOOL_LENGTH_3A, {"首下= 25.00", "Tp-L=  5.00", "Ｓ径= 12.00", "突出= 40.00"}},
        {"two fields, LENGTH3", BULL, TOOL_LENGTH_3,
         {"首下= 25.00", "Tp-L=  5.00", "Aang=  2.00", "Ｓ径= 12.00", "突出= 40.00"}},
        {"LENGTH", FLAT, TOOL_LENGTH_1, {"突出= 40.00"}},
        {"six fields after the first", T_THROW, TOOL_LENGTH_3, {"突出= 40.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tool t(c.type, 10, 1, 20);
        t.entry.t_throw_height = 4;
        t.entry.shank_diameter = 6;
        t.entry.upper_corner_radius = 0.5f;
        if (c.type == T_THROW) t.entry.max_diameter = 12;  // upper diameter and largest diameter too
        // Copied before the length record is filled, so this tool yields only its own fields and
        // tells how many to strip from the front of the full list.
        Tool bare = t;
        t.lengths.kind = c.kind;
        // Stored in another order than printed: the first value, 40, is 突出 and comes out last, and
        // the sixth, 12, is Ｓ径 and comes just before it.
        const float values[6] = {40, 25, 5, 2, 30, 12};
        for (int i = 0; i < 6; ++i) t.lengths.values[i] = values[i];
        std::vector<std::string> all = column(t, 0);
        const std::vector<std::string> own = column(bare, 0);
        // Fatal, because erasing more entries than the list holds would run past its end.
        ASSERT_GE(all.size(), own.size());
        all.erase(all.begin(), all.begin() + static_cast<long>(own.size()));
        EXPECT_EQ(all, c.length_fields);
    }
}

TEST_F(ToolParameterText, DxfToolTakesItsLengthsFromTheRecordItHas) {
    Tool dxf(IMPORT_TOOL, 8, 0, 15);
    dxf.lengths.values[0] = 50;
    dxf.lengths.values[5] = 10;
    dxf.holder.diameters[0] = 30;
    dxf.holder.lengths[0] = 20;
    EXPECT_EQ(column(dxf, 0), (std::vector<std::string>{"Import Dxf", "直径=  8.00", "有効= 15.00", "Ｓ径= 10.00",
                                                         "突出= 50.00", "D= 30.00", "H= 20.00"}));
    // The holder values stay filled, yet with this kind of length record the D and H fields
    // disappear, and 首下 and Tp-L appear from values[1] and values[2].
    dxf.lengths.kind = TOOL_LENGTH_2;
    dxf.lengths.values[1] = 25;
    dxf.lengths.values[2] = 5;
    EXPECT_EQ(column(dxf, 0), (std::vector<std::string>{"Import Dxf", "直径=  8.00", "有効= 15.00", "首下= 25.00",
                                                         "Tp-L=  5.00", "Ｓ径= 10.00", "突出= 50.00"}));
}

TEST_F(ToolParameterText, HolderPointsFillASecondColumn) {
    Tool t(FLAT, 10, 0, 20);
    t.holder.defined = 1;
    t.holder.point_count = 3;
    // The middle point has diameter 0, so both its fields are dropped, even though its length is
    // 5. The third point keeps its own number: the column goes from D1 and H1 to D3 and H3.
    const float d[3] = {20, 0, 40}, l[3] = {10, 5, 30};
    for (int i = 0; i < 3; ++i) {
        t.holder.diameters[i] = d[i];
        t.holder.lengths[i] = l[i];
    }
    EXPECT_EQ(column(t, 1), (std::vector<std::string>{"D1= 20.00", "H1= 10.00", "D3= 40.00", "H3= 30.00"}));
}

TEST_F(ToolParameterText, LabelsAreCutToFourColumnsOnCharacterBoundaries) {
    // The width is counted in display columns and not bytes: a half-width ｱ takes one column
    // although it is three bytes in UTF-8. "ABC直" would need 3 + 2 = 5 columns, so the last
    // character goes entirely and "ABC" remains.
    const struct {
        const char* label;
        const char* cut;
    } cases[] = {
        {"Dia", "Dia"},       {"Length", "Leng"},   {"直径", "直径"},     {"直径長さ", "直径"},
        {"A直径", "A直"},     {"ｱｲｳｴｵ", "ｱｲｳｴ"}, {"AB直", "AB直"},     {"ABC直", "ABC"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[TOOL_FIELD_TEXT_MAX];
        dlg_cut_label(c.label, out);
        EXPECT_STREQ(out, c.cut) << c.label;
    }
    std::string labels[TOOL_LABEL_COUNT];
    for (int i = 0; i < TOOL_LABEL_COUNT; ++i) labels[i] = kLabels[i];
    // Shows that the field builder cuts labels itself: the eight letters come out as "Diam" in
    // front of the number.
    labels[LABEL_DIAMETER] = "Diameter";
    ToolParameterFields fields;
    const Tool t(FLAT, 10, 0, 20);
    dlg_tool_parameter_fields(t.entry, t.lengths, t.holder, t.values(), labels, fields);
    ASSERT_GE(fields.count, 1);
    EXPECT_STREQ(fields.fields[0].text, "Diam= 10.00");
}

TEST_F(ToolParameterText, CaptionLine) {
    Tool t(FLAT, 10, 0, 20);
    tool_table_path = "/tables/atc.ttl";
    move_pitch_length = 1.5;
    ui_english = 1;
    EXPECT_EQ(dlg_tool_display_caption(t.entry, t.holder), "Flat End mill(None Arbor) in /tables/atc.ttl Move Pitch=1.50");
    t.holder.defined = 1;
    nc_tool_plugin_loaded = 1;
    EXPECT_EQ(dlg_tool_display_caption(t.entry, t.holder),
              "Flat End mill(Arbor Exists) in /tables/atc.ttl Move Pitch=1.50 *");
    ui_english = 0;
    nc_tool_plugin_loaded = 0;
    // The table path is still set at this point, but the line expected for a comment tool in
    // Japanese names no table.
    tool_from_comment = 1;
    t.holder.defined = 0;
    EXPECT_EQ(dlg_tool_display_caption(t.entry, t.holder), "フラットエンドミル(保持具定義無し) 移動ピッチ=1.50");
}

TEST_F(ToolParameterText, FieldsAreDrawnBesideThePicture) {
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    const Tool t(FLAT, 10, 0, 20);
    ToolParameterFields fields;
    dlg_tool_parameter_fields(t.entry, t.lengths, t.holder, t.values(), kLabels, fields);
    QPainter painter(&image);
    dlg_draw_tool_parameters(painter, QRect(5, 5, 150, 190), fields);
    // Ends the painting before the pixels are read.
    painter.end();
    // The text column is cleared, the picture left alone.
    EXPECT_TRUE(pictest::is_black(image, 100, 100));
    EXPECT_FALSE(pictest::is_black(image, 170, 150));
    // Two fields of 15 pixels: dark text inside the first two rows only.
    auto dark_in_row = [&](int top) {
        // The scan leaves out two pixels at the top and bottom of a 15 pixel row, so it does not
        // pick up text from its neighbours: for top 5 it reads y from 7 to 17.
        int n = 0;
        for (int y = top + 2; y < top + 13; ++y)
            for (int x = 163; x < 240; ++x) n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    EXPECT_GT(dark_in_row(5), 0);
    EXPECT_GT(dark_in_row(20), 0);
    // The image began black, which would count as dark, so a zero here also proves that the column
    // was cleared below the last field.
    EXPECT_EQ(dark_in_row(35), 0);
}

}  // namespace

}  // namespace tool_parameter_text_test
