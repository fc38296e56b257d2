// NC-comment tools through a fake NC-comment plug-in table, and the program directive.
#include <cstring>

#include "nc_test_support.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/block_parser.h"
#include "nc/comment_tools.h"
#include "nc/nc_reset.h"
#include "nc/process_table.h"
#include "nc/program_file.h"
#include "run/modal_state.h"
#include "run/plugin_exports.h"
#include "run/run_state.h"

namespace comment_tools_test {

using nctest::NcFiles;

namespace {

// What the fake tool export answers.
int32_t answer_code = 103, answer_status = 1, answer_pen = 3, tool_calls = 0;
float answer_shift = 2.0f;

// Serves as both the per-line and the whole-file tool export, since both slots take this
// signature. It ignores the comment text and answers the same D10 tool each time; only type code,
// shift, pen and status vary, through the globals above.
void fake_tool(const char*, int32_t* type, float* diameter, float* radius, float*, float*, float* angle, float* side,
               float* vertical, float* length, char* name, float* shift, int32_t* pen, int32_t* status)
{
    // Counted before anything else, so a test can tell whether the export was reached at all,
    // apart from what it answered.
    ++tool_calls;
    *type = answer_code;
    *diameter = 10.0f;
    radius[0] = 1.0f;
    radius[1] = 0.5f;
    angle[0] = 0.0f;
    angle[1] = 118.0f;
    side[0] = 0.0f;
    // Differs from the diameter of 10, so a maximum diameter of 12 can only have come from this
    // value.
    side[1] = 12.0f;
    vertical[0] = 3.0f;
    vertical[1] = 8.0f;
    *length = 30.0f;
    std::snprintf(name, 256, "D10R1");
    *shift = answer_shift;
    *pen = answer_pen;
    *status = answer_status;
}

// Leaves the other value outputs unwritten. The 40 and the 6 are distinct, so a test can trace
// each to where it ends up.
void fake_length(const char*, int32_t* kind, float* v1, float*, float*, float* lengths, int32_t* status)
{
    *kind = 1;
    *v1 = 40.0f;
    lengths[0] = 6.0f;
    *status = 1;
}

// Gives every test a plug-in table holding only the per-line tool export. Tests that need the
// length or whole-file export add it themselves.
class CommentTools : public NcFiles {
protected:
    void SetUp() override
    {
        NcFiles::SetUp();
        // A fatal failure here ends SetUp early, and GoogleTest then skips the test body, so no
        // test runs without its tool tables.
        ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
        plugin_exports.nc_comment = NcCommentExports{};
        plugin_exports.nc_comment.tool = fake_tool;
        // The answers are globals that tests overwrite, so they are put back before each test;
        // otherwise the result would depend on test order.
        answer_code = 103;
        answer_status = 1;
        answer_pen = 3;
        answer_shift = 2.0f;
        tool_calls = 0;
        nccom_plugin_enabled = 1;
        // A status of 2 from an earlier test would otherwise keep the export from being called.
        nc_reset_comment_tool_status();
    }
    void TearDown() override
    {
        plugin_exports.nc_comment = NcCommentExports{};
        // The length test sets this to 4, which would change the tool length in later tests.
        tool_base_point = 0;
        NcFiles::TearDown();
    }
};

}  // namespace

TEST_F(CommentTools, TypeCodesResolveIntoEntryZero)
{
    struct Row {
        int32_t code, type;
        float extra, max_diameter;
    } rows[] = {
        {103, BULL, 0.0f, 12.0f},    // 100 and above: code - 100, maximum diameter = side [1]
        {1000, DRILL, 118.0f, 0.0f}, // drill with the extra bottom angle
        // The maximum diameter goes through the taper extent: without a side angle it is D.
        {1100, DRILL, 118.0f, 10.0f},
        {2, FLAT, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        // Each row starts with the comment-tool status cleared, so the row before it cannot affect
        // whether the export is called.
        nc_reset_comment_tool_status();
        answer_code = r.code;
        std::snprintf(nc_line_buffer, NC_LINE_BUFFER_SIZE, "(TOOL)\n");
        nc_plugin_define_tool_from_line();
        const ToolEntry& t = tool_entries[0];
        EXPECT_EQ(t.type, r.type) << r.code;
        EXPECT_EQ(t.defined, 1);
        // The 118 is the fake's angle[1]; it is expected for the two drill codes only, and the
        // other rows must leave 0.
        EXPECT_FLOAT_EQ(t.bottom_angle_extra, r.extra) << r.code;
        EXPECT_FLOAT_EQ(t.max_diameter, r.max_diameter) << r.code;
        EXPECT_FLOAT_EQ(t.corner_radius, 1.0f);
        EXPECT_FLOAT_EQ(t.upper_corner_radius, 0.0f);  // T_THROW only
        ASSERT_NE(t.name, nullptr);
        EXPECT_STREQ(t.name, "D10R1");
        EXPECT_EQ(tool_from_comment, 1);
        EXPECT_EQ(current_tool_number, 0);
        // With no length export installed, the length is just the answered shift of 2.
        EXPECT_FLOAT_EQ(current_tool_length, 2.0f);
    }
}

TEST_F(CommentTools, StatusTwoSilencesTheExportAndPenIsClamped)
{
    answer_status = 2;
    answer_pen = 99;
    std::snprintf(nc_line_buffer, NC_LINE_BUFFER_SIZE, "(T)\n");
    nc_plugin_define_tool_from_line();
    // The first call stored status 2, so this one must return without reaching the export and the
    // count stays at 1.
    nc_plugin_define_tool_from_line();
    EXPECT_EQ(tool_calls, 1);
    EXPECT_EQ(tool_pen[0], 15);
    EXPECT_EQ(tool_entries[0].type, BULL);  // the tool stays defined
    // A full reset lifts the silence too, so the next call raises the count to 2.
    nc_reset_state();
    nc_plugin_define_tool_from_line();
    EXPECT_EQ(tool_calls, 2);
    answer_pen = -4;
    answer_status = 1;
    // The call after the full reset answered 2 again, so the status has to be cleared once more
    // before the new pen can be read.
    nc_reset_comment_tool_status();
    nc_plugin_define_tool_from_line();
    EXPECT_EQ(tool_pen[0], 0);
    // No library switch: nothing is called.
    nccom_plugin_enabled = 0;
    nc_plugin_define_tool_from_line();
    EXPECT_EQ(tool_calls, 3);
}

TEST_F(CommentTools, LengthTopBasePointAddsValueOneToTheShift)
{
    plugin_exports.nc_comment.length = fake_length;
    tool_base_point = 4;  // LENGTH-TOP
    std::snprintf(nc_line_buffer, NC_LINE_BUFFER_SIZE, "(T)\n");
    nc_plugin_define_tool_from_line();
    // 40 from the length export plus the shift of 2 gives 42, and the current tool length follows
    // it.
    EXPECT_FLOAT_EQ(tool_shift[0], 42.0f);
    EXPECT_FLOAT_EQ(current_tool_length, 42.0f);
    EXPECT_FLOAT_EQ(tool_length_entries[0].values[5], 6.0f);
}

TEST_F(CommentTools, WholeFileExportsKeepTheToolOverTheReset)
{
    plugin_exports.nc_comment.tool_file = fake_tool;
    // The starting state the next call relies on: no whole-file answer has been recorded yet.
    EXPECT_EQ(whole_file_status, 0);
    nc_plugin_define_tool_from_file();
    EXPECT_EQ(file_tool_defined, 1);
    EXPECT_EQ(keep_comment_tool, 1);
    // The keep flag set above is what should carry the comment tool through this reset.
    nc_reset_state();
    EXPECT_EQ(tool_from_comment, 1);
}

TEST_F(CommentTools, DirectiveTurnsOnTheProcessSaveDuringARunOnly)
{
    struct Row {
        int32_t run;
        const char* path;
        const char* text;
        int32_t enabled;
        const char* base;
    } rows[] = {
        {1, "C:\\NC\\PART1.NC", "ZORVEK:SAVE WORK AT EACH PROCESS)", 1, "C:\\NC\\PART1"},
        {1, "/nc/part1.nc", " ZORVEK:save dme at each process", 1, "/nc/part1"},
        // A name without an extension is kept whole, beside a dot in a folder's name too.
        {1, "/nc.d/part1", "ZORVEK:SAVE WORK AT EACH PROCESS", 1, "/nc.d/part1"},
        {1, "./O1234", "ZORVEK:SAVE WORK AT EACH PROCESS", 1, "./O1234"},
        {1, "jobs\\O1234", "ZORVEK:SAVE WORK AT EACH PROCESS", 1, "jobs\\O1234"},
        {1, "/nc/part1.nc", "zorvek:SAVE WORK AT EACH PROCESS", 0, ""},
        {1, "/nc/part1.nc", "ZORVEK: SAVE WORK AT EACH PROCESS", 0, ""},
        {1, "/nc/part1.nc", "ZORVEK:SAVE EVERYTHING", 0, ""},
        {0, "/nc/part1.nc", "ZORVEK:SAVE WORK AT EACH PROCESS", 0, ""},
    };
    for (const Row& r : rows) {
        // Clears the switch a previous row turned on, so the rows expecting 0 cannot pass or fail
        // on leftovers.
        nc_reset_state();
        run_mode = r.run;
        nctest::set_program_path(r.path);
        nc_read_comment_directive(r.text);
        EXPECT_EQ(process_save_enabled, r.enabled) << r.text;
        EXPECT_STREQ(process_save_base, r.base) << r.text;
    }
    run_mode = 0;
    // A path longer than the base is cut to fit.
    run_mode = 1;
    // Without its extension the path is still 601 characters, so it is the cut that sets the
    // length, not the removal of ".nc".
    const std::string long_path = "/" + std::string(600, 'a') + ".nc";
    nctest::set_program_path(long_path);
    nc_read_comment_directive("ZORVEK:SAVE WORK AT EACH PROCESS");
    // One byte less than the buffer, which leaves room for the terminating null.
    EXPECT_EQ(std::strlen(process_save_base), size_t(NC_PROCESS_SAVE_BASE_SIZE - 1));
    run_mode = 0;
    nc_reset_state();
    EXPECT_EQ(process_save_enabled, 0);
}

}  // namespace comment_tools_test
