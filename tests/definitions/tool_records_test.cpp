/*
 * Exercises the lifetime of the tool tables: allocation sized by max_magazine, the range check
 * that guards indexing, release of the buffers that entries own, and release of the tables
 * themselves. The range check follows the size at allocation, not the present value of
 * max_magazine, so the two may differ until the tables are made again. The last test covers the
 * one write that runs backwards, from the current tool's derived geometry into its table entry.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tool_test_util.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tools.h"

namespace tool_records_test {

namespace {

class ToolRecords : public ::testing::Test {
protected:
    void SetUp() override { tooltest::reset_tools(); }
    void TearDown() override { tool_reset_state(); }
};

TEST_F(ToolRecords, TablesHoldOneEntryPerMagazineNumberFromZero) {
    max_magazine = 7;
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    // Numbers run from 0 to max_magazine inclusive, so 7 gives 8 entries.
    EXPECT_EQ(tool_table_entry_count, 8);
    ASSERT_NE(tool_entries, nullptr);
    ASSERT_NE(tools_used, nullptr);
    ASSERT_NE(tool_pen, nullptr);
    for (int n = 0; n <= 7; ++n) {
        EXPECT_EQ(tool_entries[n].defined, 0);
        EXPECT_EQ(tool_length_entries[n].semicolon_value, -1.0f);
        EXPECT_EQ(tool_entries[n].group_start[1], -1);
    }
    // Entry 0 (the empty spindle) exists; 8 is past the end; negative numbers never index.
    EXPECT_EQ(tool_magazine_in_range(0), 1);
    EXPECT_EQ(tool_magazine_in_range(7), 1);
    EXPECT_EQ(tool_magazine_in_range(8), 0);
    EXPECT_EQ(tool_magazine_in_range(-1), 0);
    EXPECT_EQ(tool_magazine_in_range(1 << 30), 0);
}

TEST_F(ToolRecords, LaterChangeOfMaxMagazineDoesNotWidenTheTables) {
    max_magazine = 3;
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    max_magazine = 500;  // a reread settings file does not resize the arrays
    EXPECT_EQ(tool_magazine_in_range(4), 0);
    tool_reset_entry(400);  // ignored, no write past the tables
    // The entry owns its name, so it must be a heap array that the release call can delete.
    tool_entries[3].name = new char[4]{'a', 'b', 'c', 0};
    tool_free_entry_buffers();  // walks the allocated entries only
    EXPECT_EQ(tool_entries[3].name, nullptr);
}

TEST_F(ToolRecords, FreeEntryBuffersReleasesNamesPathsSegmentsAndMesh) {
    ToolEntry& e = tool_entries[2];
    e.name = new char[2]{'x', 0};
    e.source_path = new char[2]{'y', 0};
    e.segments = new ToolProfileSegment[3]();
    e.segment_count = 3;
    e.used_segment_count = 2;
    ToolEntry& m = tool_entries[5];
    m.type = IMPORT;
    // The triangles sit in one global array rather than in the entry, yet they go with the entry
    // buffers.
    import_tool_triangles = new StlTriangle[4]();
    tool_mesh_triangle_count = 4;

    tool_free_entry_buffers();
    EXPECT_EQ(e.name, nullptr);
    EXPECT_EQ(e.source_path, nullptr);
    EXPECT_EQ(e.segments, nullptr);
    EXPECT_EQ(e.segment_count, 0);
    EXPECT_EQ(e.used_segment_count, 0);
    EXPECT_EQ(import_tool_triangles, nullptr);
    // Releasing twice is harmless.
    tool_free_entry_buffers();
    // e and m refer into the tables and dangle after this call, so the checks below read globals
    // only.
    tool_free_tables();
    EXPECT_EQ(tool_entries, nullptr);
    EXPECT_EQ(tool_table_entry_count, 0);
    EXPECT_EQ(tool_magazine_in_range(0), 0);
}

TEST_F(ToolRecords, NegativeMaxMagazineAllocatesNothing) {
    max_magazine = -5;
    EXPECT_EQ(tool_alloc_tables(), TOOL_ERR_BAD_MAGAZINE);
    // The fixture starts with tables in place, so null here means that a refused size also drops
    // the old ones.
    EXPECT_EQ(tool_entries, nullptr);
    EXPECT_EQ(tool_magazine_in_range(0), 0);
}

TEST_F(ToolRecords, DerivationRaisesLengthOnlyOfAnEntryInRange) {
    // A LENGTH2A tool raises h in the table entry it came from; an out-of-range number is ignored.
    tooltest::set_current(FLAT, 10, 0, 20);
    tool_current_lengths.kind = TOOL_LENGTH_2A;
    tool_current_lengths.values[0] = 60;
    tool_current_lengths.values[1] = 25;
    tool_current_lengths.values[2] = 10;
    tool_current_lengths.values[5] = 16;
    tool_entries[4].length = 20;
    tool_derive_current_geometry(4);
    // The length must reach values[1] + values[2] = 25 + 10 = 35, so the 20 is raised in the
    // current tool and in entry 4 alike.
    EXPECT_FLOAT_EQ(current_tool.length, 35.0f);
    EXPECT_FLOAT_EQ(tool_entries[4].length, 35.0f);

    tooltest::set_current(FLAT, 10, 0, 20);
    tool_current_lengths.kind = TOOL_LENGTH_2A;
    tool_current_lengths.values[1] = 25;
    tool_current_lengths.values[2] = 10;
    tool_derive_current_geometry(99999);
    tool_derive_current_geometry(-3);
    // The current tool is still raised when the number has no entry; only the write back to the
    // table is skipped.
    EXPECT_FLOAT_EQ(current_tool.length, 35.0f);
}

}  // namespace

}  // namespace tool_records_test
