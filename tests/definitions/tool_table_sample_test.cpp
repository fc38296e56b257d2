// The sample tool table samples/atc.ttl: every tool loads with its type and sizes.
#include <cstring>

#include "tool_table_test_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace tool_table_sample_test {

namespace {

class SampleTableTest : public ttltest::TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        allocate(200);
        tool_table_path = std::string(ZORVEK_SAMPLES_DIR) + "/atc.ttl";
        ttl_read_tool_table();
        ASSERT_EQ(tool_table_loaded, 1);
    }
};

struct Expected {
    int32_t n;
    int32_t type;
    float d, r, e, f, h;
    int32_t length_kind;
};

// Sizes worked out from the numbers of each line by the rules of its tool word.
const Expected kTools[] = {
    {1, FLAT, 10, 0, 0, 0, 30, TOOL_LENGTH_1},
    {2, BALL, 6, 3, 0, 3, 12, TOOL_LENGTH_2},
    {3, BULL, 12, 2, 4, 2, 25, TOOL_LENGTH_1},
    // 2 r (cos 5 + sin 5 tan 5 - tan 5) with r = 1
    {4, TAPERBALL, 1.8326623f, 1, 0, 0, 25, TOOL_LENGTH_3},
    {5, DRILL, 8.5f, 0, 4.25f, 0, 60, TOOL_LENGTH_1},
    {6, KEGAKI, 3, 0, 0, 0, 20, TOOL_LENGTH_NONE},
    {7, VERTICAL, 20, 0, 0, 0, 10, TOOL_LENGTH_1},
    {8, OVAL, 16, 1, 7, 3, 20, TOOL_LENGTH_1},
    {9, T_THROW, 20, 0.5f, 0, 0, 5, TOOL_LENGTH_1},
    // h = 5 D; LENGTH2A asks for 30 + 5, less than 50. LENGTH2A on a SPHERE is a plain LENGTH2.
    {10, SPHERE, 10, 0, 0, 0, 50, TOOL_LENGTH_2},
    // f >= r: e = D/2 - 2 r; h = r
    {11, RADIUS, 12, 2, 2, 3, 2, TOOL_LENGTH_1},
    // the DXF cutting edge: widest X 2, top 8, first arc 0.5
    {12, IMPORT_TOOL, 4, 0.5f, 0, 0, 8, TOOL_LENGTH_NONE},
    // the 6 x 6 x 20 probe mesh
    {13, IMPORT, 6, 0, 0, 0, 20, TOOL_LENGTH_NONE},
    // CUTTER 10, 2, 3, 2, 0, 0, 50: corner radius without angles is a bull nose
    {14, BULL, 10, 2, 3, 2, 50, TOOL_LENGTH_1},
    {15, FLAT, 50, 0, 0, 0, 8, TOOL_LENGTH_1},
};

TEST_F(SampleTableTest, EveryToolHasItsTypeAndSizes) {
    for (const Expected& x : kTools) {
        SCOPED_TRACE("magazine " + std::to_string(x.n));
        const ToolEntry& t = tool(x.n);
        EXPECT_EQ(t.defined, 1);
        EXPECT_EQ(t.type, x.type);
        EXPECT_NEAR(t.diameter, x.d, 1e-5);
        EXPECT_NEAR(t.corner_radius, x.r, 1e-6);
        EXPECT_NEAR(t.corner_offset, x.e, 1e-6);
        EXPECT_NEAR(t.corner_height, x.f, 1e-6);
        EXPECT_NEAR(t.length, x.h, 1e-5);
        EXPECT_EQ(lengths(x.n).kind, x.length_kind);
        EXPECT_EQ(tool_pen[x.n], x.n);
    }
    EXPECT_EQ(tool(16).defined, 0);
    EXPECT_EQ(highest_magazine_number, 15);
    EXPECT_EQ(plat_message_count(), 0) << plat_last_message();
}

TEST_F(SampleTableTest, TypeSpecificValues) {
    EXPECT_FLOAT_EQ(tool(5).bottom_angle, 31);
    EXPECT_FLOAT_EQ(tool(7).vertical_value, 3);
    EXPECT_FLOAT_EQ(tool(9).max_diameter, 16);
    EXPECT_FLOAT_EQ(tool(9).t_throw_height, 5);
    EXPECT_FLOAT_EQ(tool(9).upper_corner_radius, 0.5f);
    EXPECT_FLOAT_EQ(tool(9).shank_diameter, 8);
    EXPECT_FLOAT_EQ(tool(10).shank_diameter, 6);
    // Dmax 12 limited to 2 ((25 - 0) tan 5 + D/2) where the side ends at the top of the edge.
    EXPECT_NEAR(tool(4).max_diameter, 6.2070955, 1e-5);
    EXPECT_FLOAT_EQ(tool(4).side_angle, 5);
    ASSERT_NE(tool(1).name, nullptr);
    EXPECT_STREQ(tool(1).name, "Flat end mill D10");
    ASSERT_NE(tool(12).name, nullptr);
    EXPECT_STREQ(tool(12).name, "endmill_neck.dxf");
    EXPECT_EQ(tool(12).segment_count, 9);
    EXPECT_EQ(tool(12).used_segment_count, 9);
    ASSERT_NE(tool(13).name, nullptr);
    EXPECT_NE(std::strstr(tool(13).name, "tool_probe.stl"), nullptr);
    EXPECT_FLOAT_EQ(tool(13).shank_diameter, 6);
    EXPECT_FLOAT_EQ(tool_shift[15], 0.5f);
}

TEST_F(SampleTableTest, HoldersLimitsFeedsAndLayout) {
    // The BT40 default holder on every tool with a length line.
    const HolderProfile& bt40 = holder_profiles[1];
    EXPECT_EQ(holder_file_loaded, 1);
    EXPECT_EQ(bt40.defined, 1);
    EXPECT_EQ(bt40.kind, HOLDER_ARBOR3);
    EXPECT_EQ(bt40.point_count, 4);
    EXPECT_FLOAT_EQ(bt40.diameters[0], 32);
    EXPECT_FLOAT_EQ(bt40.diameters[4], 63);
    EXPECT_EQ(holder_profiles[6].defined, 0);   // KEGAKI
    EXPECT_EQ(holder_profiles[12].defined, 0);  // no length line
    // Its own holder.
    const HolderProfile& own = holder_profiles[15];
    EXPECT_EQ(own.defined, 1);
    EXPECT_EQ(own.kind, HOLDER_ARBOR);
    EXPECT_EQ(own.point_count, 2);
    EXPECT_FLOAT_EQ(own.diameters[1], 63);
    EXPECT_FLOAT_EQ(own.lengths[1], 20);
    // LIMIT 50%, 60%, 70%, 80% of a D12 cross-section (113.097 mm^2).
    const ToolLimitEntry& lim = tool_load_limits[3];
    EXPECT_EQ(lim.kind, 1);
    const double section = 36.0 * M_PI;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(lim.limits[i], section * (50 + 10 * i) / 100.0, 1e-4);
    const ToolOptFeedTable& feed = opt_feed_tables[3];
    EXPECT_EQ(feed.present[1], 1);
    EXPECT_EQ(feed.pair_count[1], 2);
    EXPECT_FLOAT_EQ(feed.values[1][0], 100);
    EXPECT_FLOAT_EQ(feed.firsts[1][1], 2);
    EXPECT_FLOAT_EQ(feed.values[1][2], 300);
    // The sample machine is a plain machining centre: one tool in the spindle, none mounted beside it.
    EXPECT_EQ(tool_layout_count, 0);
    for (int32_t n = 0; n <= 15; ++n) EXPECT_EQ(tool_layout_flags[n], 0) << n;
}

TEST_F(SampleTableTest, InitialToolIsCurrentAndEveryToolSelects) {
    EXPECT_EQ(current_tool_number, 1);
    EXPECT_EQ(current_tool.type, FLAT);
    EXPECT_EQ(current_pen, 1);
    for (const Expected& x : kTools) {
        SCOPED_TRACE("magazine " + std::to_string(x.n));
        tool_select_current(x.n, 1.0);
        EXPECT_EQ(current_tool.type, x.type);
        EXPECT_TRUE(ttltest::derived_geometry_finite());
        EXPECT_GT(tool_ring_count, 0);
    }
    tool_select_current(13, 1.0);
    EXPECT_EQ(tool_mesh_triangle_count, 12);
}

// A table whose initial tool is a mesh, read while a work exists, gives the mesh its crossing lists
// for that work's grids; without a work nothing is allocated.
TEST_F(SampleTableTest, MeshToolReadWithAWorkAllocatesItsLineLists) {
    command_line_tool_number = 13;
    work_free_tool_dexels();
    ttl_read_tool_table();
    EXPECT_EQ(tool_dexel_lists.nx, 0);

    WorkModel& work = work_models[current_work_index];
    work.level_count = 1;
    const double box[6] = {0, 0, 0, 10, 8, 5};
    ASSERT_EQ(work_create_box(work, box, 1.0), 1);
    work_defined = 1;
    ttl_read_tool_table();
    EXPECT_EQ(current_tool.type, IMPORT);
    EXPECT_EQ(tool_dexel_lists.nx, work.nx);
    EXPECT_EQ(tool_dexel_lists.ny, work.ny);
    EXPECT_EQ(tool_dexel_lists.nz, work.nz);

    work_free_tool_dexels();
    work_free(work);
    work_defined = 0;
    command_line_tool_number = 0;
}

}  // namespace

}  // namespace tool_table_sample_test
