// Current tool selection: copies, pen encodings, undefined and empty-spindle entries, holder
// clearance, offsets and the IMPORT mesh.
#include "tool_table_test_support.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/nc_reset.h"
#include "nc/tool_offsets.h"
#include "platform/platform.h"
#include "run/modal_state.h"
#include "run/run_state.h"

namespace tool_select_current_test {

namespace {

using ToolSelectTest = ttltest::TableTest;

TEST_F(ToolSelectTest, EmptySpindleAfterResetKeepsThePen) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30 PEN 5\n");
    ASSERT_EQ(current_pen, 5);
    // What the interpreter reset leaves in entry 0.
    tool_entries[0].type = -1;
    // Pen -1 means that the entry brings no pen, so selection leaves current_pen at 5 from the
    // earlier tool.
    tool_pen[0] = -1;
    // The marker stands for a missing shift and must not be taken as a length; current_tool_length
    // becomes 0 instead.
    tool_shift[0] = no_tool_shift_marker;
    tool_holder_offset = 80.0;
    tool_select_current(0, 1.0);
    EXPECT_EQ(current_tool.defined, 0);
    EXPECT_EQ(current_tool.type, -1);
    EXPECT_FLOAT_EQ(current_tool_length, 0);
    EXPECT_EQ(current_pen, 5);
    // The kept pen is still encoded: 5 * 16 = 80. The gauge length below is also 80, but comes
    // from tool_holder_offset alone, as an empty spindle adds no height.
    EXPECT_EQ(tool_pen_attribute, 80);
    EXPECT_DOUBLE_EQ(tool_gauge_length, 80);
    EXPECT_EQ(tool_lists_dirty, 1);
}

TEST_F(ToolSelectTest, UndefinedMagazine) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30\n");
    tool_from_comment = 1;
    tool_holder_offset = 123.5;
    auto_length_offset = 1;
    // A nonzero start value, so that the 0 checked below can only come from the selection.
    tool_length_offset = 77.0;
    tool_lists_dirty = 0;
    // Pocket 7 lies inside the tables but was never defined. It is selected like an empty one: the
    // gauge length falls back to the holder offset of 123.5 and the assembly height to 0.
    tool_select_current(7, 1.0);
    EXPECT_EQ(tool_from_comment, 0);
    EXPECT_DOUBLE_EQ(tool_gauge_length, 123.5);
    EXPECT_DOUBLE_EQ(tool_assembly_height, 0);
    EXPECT_DOUBLE_EQ(tool_length_offset, 0);
    EXPECT_EQ(tool_lists_dirty, 1);
    // Entry 0 keeps the comment tool flag.
    tool_from_comment = 1;
    tool_select_current(0, 1.0);
    EXPECT_EQ(tool_from_comment, 1);
}

// The attribute is the pen times 16. The code bits hold the pen's low three bits moved up by one,
// plus 64 when the pen is 8 or more: 9 = 8 + 1 gives 64 + 2 = 66, and 15 = 8 + 7 gives 64 + 14 =
// 78.
TEST_F(ToolSelectTest, PenEncodings) {
    const struct {
        int pen, attribute, bits;
    } cases[] = {{3, 48, 6}, {9, 144, 66}, {0, 0, 0}, {8, 128, 64}, {15, 240, 78}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pen);
        read_table("MAGAZINE 1 = FLAT 10, 20 PEN " + std::to_string(c.pen) + "\n");
        tool_select_current(1, 1.0);
        EXPECT_EQ(current_pen, c.pen);
        EXPECT_EQ(tool_pen_attribute, c.attribute);
        EXPECT_EQ(cut_end_attributes[0], c.attribute);
        EXPECT_EQ(cut_end_attributes[1], c.attribute);
        EXPECT_EQ(tool_pen_code_bits, c.bits);
    }
}

TEST_F(ToolSelectTest, ArborClearanceYesUsesThePitch) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH2 30, 10, 5, 12 ARBOR 40, 20, 50, 10\n");
    arbor_clearance_mode = 1;
    work_pitch = 1.0;
    tool_select_current(1, 1.0);
    // 2 sqrt(0.5^2 + (20 + 1)^2)
    EXPECT_NEAR(current_holder.diameters[0], 42.0119, 1e-4);
    EXPECT_NEAR(current_holder.diameters[1], 2 * std::sqrt(0.25 + 26.0 * 26.0), 1e-4);
    // The shank diameter in values[5] is widened like the holder: 12 / 2 + 1 = 7 takes the place
    // of 20 + 1 = 21.
    EXPECT_NEAR(tool_current_lengths.values[5], 2 * std::sqrt(0.25 + 7.0 * 7.0), 1e-4);
    // Only the current copies are widened. The table keeps the written sizes, so selecting a
    // pocket again does not add the clearance twice.
    EXPECT_FLOAT_EQ(holder_profiles[1].diameters[0], 40);
    EXPECT_FLOAT_EQ(tool_length_entries[1].values[5], 12);
    // Pitch 0 (tool display, base points): no clearance.
    tool_select_current(1, 0.0);
    EXPECT_FLOAT_EQ(current_holder.diameters[0], 40);
}

TEST_F(ToolSelectTest, ArborClearanceLength) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30 ARBOR3 40, 10, 0, 50, 0, 0, 0\n");
    arbor_clearance_mode = 2;
    arbor_clearance_length = 0.5;
    tool_select_current(1, 1.0);
    // Mode 2 adds the fixed length on each side, whatever the pitch: 40 + 2 * 0.5 = 41.
    EXPECT_FLOAT_EQ(current_holder.diameters[0], 41);
    EXPECT_FLOAT_EQ(current_holder.diameters[1], 51);  // ARBOR3: d0 to dn
    EXPECT_FLOAT_EQ(tool_current_lengths.values[5], 0);  // LENGTH is kind 1: not widened
    arbor_clearance_mode = 0;
    tool_select_current(1, 1.0);
    EXPECT_FLOAT_EQ(current_holder.diameters[0], 40);
    // The helper does not look at the mode: even with clearance switched off it returns 2
    // sqrt(0.5^2 + 21^2). Whether to apply the result is decided by the selection.
    EXPECT_FLOAT_EQ(tool_arbor_clearance_diameter(40), 42.011906f);
}

TEST_F(ToolSelectTest, CopiesShiftAndDerivedValues) {
    tool_holder_offset = 100.0;
    read_table("MAGAZINE 2 = BULL 10, 2, 20 \"b\" LENGTH 30 SHIFT 1.5 ARBOR 40, 25\n"
               " OPT-F 50, 1, 2\n");
    tool_from_comment = 1;
    tool_select_current(2, 1.0);
    EXPECT_EQ(current_tool.type, BULL);
    EXPECT_STREQ(current_tool.name, "b");
    // The current tool length is the SHIFT value, not the 30 of the LENGTH word, which goes into
    // the assembly height instead.
    EXPECT_FLOAT_EQ(current_tool_length, 1.5f);
    EXPECT_EQ(current_tool_opt_feed_table.present[0], 1);
    EXPECT_EQ(tool_from_comment, 0);
    EXPECT_DOUBLE_EQ(tool_corner_radius, 2);
    EXPECT_DOUBLE_EQ(tool_centre_height, 2);
    // Tip to the holder's top: projection 30 plus 25, plus the machine's holder offset.
    EXPECT_NEAR(tool_assembly_height, 55, 1e-9);
    // The gauge length is the assembly height plus the holder offset, 55 + 100 = 155. The holder
    // length leaves out the projection: 25 + 100 = 125.
    EXPECT_NEAR(tool_gauge_length, 155, 1e-9);
    EXPECT_NEAR(holder_length, 125, 1e-9);
}

TEST_F(ToolSelectTest, OffsetsFollowTheTool) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30\n");
    // Reset after the read, so that the counters below start from 0 and count only the selections
    // made here.
    nc_reset_state();
    tool_select_current(1, 1.0);
    EXPECT_EQ(nc_control_point_offset_calls, 0);
    automatic_tool_offset = 1;
    tool_select_current(1, 1.0);
    // The counters add up over selections: the first one, with automatic_tool_offset off, left
    // this at 0.
    EXPECT_EQ(nc_control_point_offset_calls, 1);
    EXPECT_EQ(nc_tilted_tool_offset_calls, 0);
    lathe_type = 1;
    rotary_axis_letters[0] = 'B';
    tool_select_current(1, 1.0);
    // With lathe_type 1 and a B axis the selection also applies the tilted offset, which the
    // previous one did not.
    EXPECT_EQ(nc_tilted_tool_offset_calls, 1);
    // The axis letters are global and outlive the test, so the changed one is put back.
    rotary_axis_letters[0] = ' ';
}

TEST_F(ToolSelectTest, ImportToolLoadsItsMeshAlongTheToolAxis) {
    tool_table_path = std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl";
    allocate(200);
    ttl_read_tool_table();
    tool_select_current(13, 1.0);
    // Two triangles for each of the six faces of a box, 6 by 6 across and 20 long, with its lower
    // end at z = 0.
    ASSERT_EQ(tool_mesh_triangle_count, 12);
    ASSERT_NE(import_tool_triangles, nullptr);
    const double lo[3] = {-3, -3, 0}, hi[3] = {3, 3, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tool_mesh_min[i], lo[i], 1e-9);
        EXPECT_NEAR(tool_mesh_max[i], hi[i], 1e-9);
    }
    // Box corners span the mesh extent.
    for (const auto& c : tool_mesh_box_corners)
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(c[i] == lo[i] || c[i] == hi[i]);
    // A later selection of another tool keeps the mesh until the next IMPORT tool or read.
    tool_select_current(1, 1.0);
    EXPECT_EQ(tool_mesh_triangle_count, 12);
}

TEST_F(ToolSelectTest, NumbersOutsideTheTablesAreReportedAndIgnored) {
    read_table("I2\nMAGAZINE 2 = BALL 6, 20 PEN 2\n");
    // Clears the message count, so that the totals below cover only the selections that follow.
    plat_reset();
    // The tables hold 0 to 20, so 21 is the first number past the end. INT32_MIN checks that the
    // range test copes with the lowest value.
    for (int32_t n : {-1, 21, 100000, INT32_MIN}) {
        SCOPED_TRACE(n);
        tool_select_current(n, 1.0);
        EXPECT_EQ(current_tool.type, BALL);
        EXPECT_EQ(current_pen, 2);
    }
    // One message for each of the four refused numbers, while the tool and pen chosen by the I2
    // line stay current.
    EXPECT_EQ(plat_message_count(), 4);
    // Without tables nothing can be selected either.
    tool_free_tables();
    tool_select_current(1, 1.0);
    EXPECT_EQ(plat_message_count(), 5);
}

TEST_F(ToolSelectTest, TableChangesReachTheCurrentToolOnlyBySelection) {
    read_table("MAGAZINE 1 = FLAT 10, 20 LENGTH 30\n");
    // current_tool is a copy of the entry, not a reference to it, so a write to the table stays
    // unseen until the pocket is selected again.
    tool_entries[1].diameter = 12.0f;
    EXPECT_FLOAT_EQ(current_tool.diameter, 10);
    tool_select_current(1, 1.0);
    EXPECT_FLOAT_EQ(current_tool.diameter, 12);
}

}  // namespace

}  // namespace tool_select_current_test
