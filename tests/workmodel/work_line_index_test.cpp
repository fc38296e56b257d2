// The line index of a work: its spans cover every solid segment of their block of lines, a cut
// flagged through the display blocks tightens them, and undo or a stored cell starts them over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

namespace work_line_index_test {

namespace {

class WorkLineIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_model_reset();
        plat_reset();
        sim_reset_run_state();
        work_cut_reset();
        length_check_mode = 0;
        bottom_check_mode = 0;
        work_defined = 1;
        motion_kind = 1;
    }
    void TearDown() override
    {
        work_cut_reset();
        sim_reset_run_state();
        work_model_reset();
        work_defined = 0;
    }

    static WorkModel& block(int32_t levels)
    {
        WorkModel& w = work_models[0];
        w.level_count = levels;
        const double box[6] = {0, 0, 0, 40, 40, 20};
        EXPECT_EQ(work_create_box(w, box, 1.0), 1);
        return w;
    }
};

// Spans of the Z-grid block holding line (x, y).
std::vector<double> z_spans(const WorkLineIndex& index, int32_t x, int32_t y)
{
    const LineIndexGrid& g = index.grids[GRID_Z];
    const int64_t b = int64_t{y >> LINE_INDEX_EDGE_SHIFT} * g.blocks_inner + (x >> LINE_INDEX_EDGE_SHIFT);
    return std::vector<double>(g.spans + b * 2 * LINE_INDEX_SPANS, g.spans + b * 2 * LINE_INDEX_SPANS + 2 * g.span_counts[b]);
}

int64_t z_block(const WorkLineIndex& index, int32_t x, int32_t y)
{
    return int64_t{y >> LINE_INDEX_EDGE_SHIFT} * index.grids[GRID_Z].blocks_inner + (x >> LINE_INDEX_EDGE_SHIFT);
}

bool z_block_meets(const WorkLineIndex& index, int32_t x, int32_t y, double lo, double hi)
{
    return line_index_block_meets(index.grids[GRID_Z], z_block(index, x, y), lo, hi);
}

void store_z(WorkModel& w, int32_t x, int32_t y, const std::vector<double>& p)
{
    const std::vector<uint8_t> a(p.size() + 1, 0);
    const std::vector<int32_t> v(p.size() + 1, 0);
    ASSERT_EQ(work_store_grid_cell(w, GRID_Z, x, y, p.data(), a.data(), v.data(), static_cast<int32_t>(p.size())), 1);
}

void set_flat_tool(double diameter)
{
    current_tool = ToolEntry{};
    current_tool.defined = 1;
    current_tool.type = FLAT;
    current_tool.diameter = static_cast<float>(diameter);
    current_tool.length = 40.0f;
    tool_current_lengths = ToolLengthEntry{};
    tool_current_lengths.semicolon_value = -1.0f;
    current_holder = HolderProfile{};
    tool_derive_current_geometry(-1);
}

}  // namespace

// Lines of one block with more separate segments than a block keeps spans: every segment stays
// covered, the spans ascend without overlapping, and the widest gaps stay open. Reversed segments
// and segments that are not numbers meet nothing in the cell test and are left out.
TEST_F(WorkLineIndexTest, SpansCoverEverySegmentOfTheirBlock)
{
    WorkModel& w = block(1);
    for (int32_t y = 0; y < LINE_INDEX_EDGE; ++y)
        for (int32_t x = 0; x < LINE_INDEX_EDGE; ++x) store_z(w, x, y, {});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> lines = {
        {0, 1, 2, 3},    {10, 11},         {20, 21, 30, 31}, {50, 51},
        {2.5, 3.5},      {0.5, 0.75},      {45, 44},         {nan, 60},
        {}, {20.5, 30.5},
    };
    for (size_t k = 0; k < lines.size(); ++k) store_z(w, static_cast<int32_t>(k % 8), static_cast<int32_t>(k / 8), lines[k]);
    const WorkLineIndex* index = work_line_index_refresh(w);
    ASSERT_NE(index, nullptr);
    const std::vector<double> s = z_spans(*index, 0, 0);
    ASSERT_GE(s.size(), 2u);
    ASSERT_LE(s.size(), size_t{2 * LINE_INDEX_SPANS});
    for (size_t k = 0; k + 1 < s.size(); ++k) EXPECT_LE(s[k], s[k + 1]) << k;
    for (size_t k = 1; k + 1 < s.size(); k += 2) EXPECT_LT(s[k], s[k + 1]) << k;
    for (const std::vector<double>& line : lines)
        for (size_t j = 0; j + 1 < line.size(); j += 2) {
            if (!(line[j] <= line[j + 1])) continue;
            bool covered = false;
            for (size_t k = 0; k + 1 < s.size(); k += 2) covered = covered || (s[k] <= line[j] && line[j + 1] <= s[k + 1]);
            EXPECT_TRUE(covered) << line[j] << " " << line[j + 1];
        }
    EXPECT_FALSE(z_block_meets(*index, 0, 0, 36, 49));   // the widest gap, touching neither end
    EXPECT_TRUE(z_block_meets(*index, 0, 0, 31, 40));    // touching a segment's end counts
    EXPECT_FALSE(z_block_meets(*index, 0, 0, 52, 100));  // above everything
    // The next block along X is the untouched full block: one span, the full height.
    EXPECT_EQ(z_spans(*index, 8, 0), (std::vector<double>{0, 20}));
}

// A plunge of a flat end mill (D 14 to z 10 at x, y 20) empties the lines of the block under its
// centre (lines 16..23, all within 5.7 of the axis) down to z 10: the refresh after the flagged
// cut marks the block stale and a test asking for it sees the hole; other blocks stay as they were.
// Undo brings the material back, and so does a stored cell.
TEST_F(WorkLineIndexTest, FollowsCutsUndoAndStoredCells)
{
    WorkModel& w = block(3);
    ASSERT_EQ(work_undo_push(w), 1);
    work_bind_grid_views(w);
    const WorkLineIndex* index = work_line_index_refresh(w);
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(z_block_meets(*index, 17, 17, 12, 18));
    set_flat_tool(14.0);
    const double up[3] = {0, 0, 1};
    for (double z = 21.0; z >= 10.0; z -= 0.5) {
        const double tip[3] = {20.0, 20.0, z};
        work_cut_step(w, tip, up);
    }
    ASSERT_EQ(w.line_index, index);
    index = work_line_index_refresh(w);
    // Marked stale, with the old spans still covering what is left; worked out when asked.
    EXPECT_EQ(index->grids[GRID_Z].stale[z_block(*index, 17, 17)], 1);
    EXPECT_EQ(index->grids[GRID_Z].stale[z_block(*index, 0, 0)], 0);
    EXPECT_TRUE(z_block_meets(*index, 17, 17, 10.5, 25));
    EXPECT_FALSE(line_index_block_meets_now(w, GRID_Z, z_block(*index, 17, 17), 10.5, 25));
    EXPECT_EQ(index->grids[GRID_Z].stale[z_block(*index, 17, 17)], 0);
    EXPECT_TRUE(z_block_meets(*index, 17, 17, 9, 10));
    EXPECT_EQ(z_spans(*index, 0, 0), (std::vector<double>{0, 20}));

    work_undo_back(w);
    index = work_line_index_refresh(w);
    EXPECT_TRUE(z_block_meets(*index, 17, 17, 12, 18));

    // A cell stored with material above the work in a block that had none along that range.
    EXPECT_FALSE(z_block_meets(*index, 0, 0, 30, 31));
    store_z(w, 3, 3, {0, 20, 30, 31});
    index = work_line_index_refresh(w);
    EXPECT_TRUE(z_block_meets(*index, 0, 0, 30, 31));
}

// A work released and made again over arrays that may lie where the old ones were starts over.
TEST_F(WorkLineIndexTest, ANewWorkStartsOver)
{
    WorkModel& w = block(1);
    const WorkLineIndex* index = work_line_index_refresh(w);
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(z_block_meets(*index, 0, 0, 25, 30));
    work_free(w);
    w = WorkModel{};
    w.level_count = 1;
    // The same line counts, 10 higher.
    const double higher[6] = {0, 0, 10, 40, 40, 30};
    ASSERT_EQ(work_create_box(w, higher, 1.0), 1);
    index = work_line_index_refresh(w);
    ASSERT_NE(index, nullptr);
    EXPECT_TRUE(z_block_meets(*index, 0, 0, 25, 30));
}

}  // namespace work_line_index_test
