// Line fetch: line ends, REPLACE rules in both modes and their bounds, optional block skip, the
// character check, call levels (file and in-memory), the jump-target search and reader plug-in
// records.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/line_fetch.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/replace_rules.h"
#include "nc/subprogram_levels.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/plugin_exports.h"
#include "run/program_index.h"
#include "run/progress.h"
#include "simulation/sim_reset.h"

#include <cstring>

namespace line_fetch_test {

using namespace nctest;

namespace {

class NcLineFetch : public NcFiles {
protected:
    // Fetches every line of the main program; each entry is the delivered text (or "!" and the
    // error code for a refused line).
    std::vector<std::string> fetch_all()
    {
        std::vector<std::string> lines;
        for (int32_t n = 0; n < 10000; ++n) {
            if (nc_read_line() == 1) {
                lines.emplace_back(nc_line_buffer);
                continue;
            }
            if (nc_error_code > 0) {
                lines.push_back("!" + std::to_string(nc_error_code));
                break;
            }
            if (program_state >= 2) break;
        }
        return lines;
    }
    // Adds one rule to the controller's table (the table owns the copies), as a read of it would.
    void add_rule(const std::string& pattern, const std::string& replacement)
    {
        ReplaceRule& r = replace_rules[replace_rule_count++];
        r.pattern_length = int32_t(pattern.size());
        r.replacement_length = int32_t(replacement.size());
        r.pattern = new char[pattern.size()];
        std::memcpy(r.pattern, pattern.data(), pattern.size());
        r.replacement = new char[replacement.size() + 1];
        std::memcpy(r.replacement, replacement.data(), replacement.size());
        ++replace_rules_version;  // as the controller reader does
    }
    std::string replaced(const std::string& text)
    {
        char line[NC_LINE_BUFFER_SIZE] = {};
        std::memcpy(line, text.data(), text.size());
        int32_t length = int32_t(text.size());
        const int32_t r = nc_apply_replace_rules(length, line);
        EXPECT_EQ(length, int32_t(std::strlen(line)));
        return r == NC_OK ? std::string(line) : "refused";
    }
};

}  // namespace

TEST_F(NcLineFetch, LineEndsAreNormalisedAndCounted)
{
    open_program("G0 X1\r\nG1 Y2\n\nX\nZ3\nZ");
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"G0 X1\n", "G1 Y2\n", "\n", "X\n", "Z3\n", "Z\n"}));
    EXPECT_EQ(nc_line_number, 6);
    EXPECT_EQ(executed_line_number, 6);
    EXPECT_EQ(program_state, 2);
    EXPECT_EQ(progress_main_count, 7 + 6 + 1 + 2 + 3 + 1);
}

TEST_F(NcLineFetch, CarriageReturnsAloneEndLinesAndNulBytesArePassedOver)
{
    // Old Mac files end their lines with CR only; a stray NUL neither cuts its line nor the file.
    open_program(std::string("G0 X1\rG1 Y2\r\nX3\0Y4\n\rZ5\r", 23));
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"G0 X1\n", "G1 Y2\n", "X3Y4\n", "\n", "Z5\n"}));
    EXPECT_EQ(nc_line_number, 5);
    EXPECT_EQ(program_state, 2);
}

TEST_F(NcLineFetch, LinesLongerThanTheBufferStopThePassAtTheirNumber)
{
    // No piece of a long line runs as a block of its own: the pass ends at the line.
    open_program("G0 X1\nG1" + std::string(2000, ' ') + " G0 X77.\nY1\n");
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"G0 X1\n", "!" + std::to_string(NC_ERROR_LINE_TOO_LONG)}));
    EXPECT_EQ(nc_line_number, 2);
    EXPECT_NE(nc_error_message(NC_ERROR_LINE_TOO_LONG).find("Line 2 is too long"), std::string::npos);
    EXPECT_EQ(nc_error_message(NC_ERROR_LINE_TOO_LONG).find("replacement"), std::string::npos);
    // The longest line that fits, with either line end or none at the end of the file, is whole.
    const std::string longest(NC_LINE_TEXT_MAX - 1, 'X');
    for (const std::string& end : {std::string("\n"), std::string("\r\n")}) {
        nc_reset_errors();
        open_program(longest + end + "Y1\n");
        EXPECT_EQ(fetch_all(), (std::vector<std::string>{longest + "\n", "Y1\n"}));
    }
    nc_reset_errors();
    open_program(longest + "X");
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{longest + "X\n"}));
}

TEST_F(NcLineFetch, ReplacementModes)
{
    add_rule("A", "B");
    EXPECT_EQ(replaced("AAA"), "BAB");  // the character after a match never starts one
    replace_type = 1;
    EXPECT_EQ(replaced("AAA"), "BAA");  // first occurrence of each rule
    replace_type = 0;
    add_rule("xy", "#1=");
    EXPECT_EQ(replaced("G1 XY5 xy6\n"), "G1 #1=5 #1=6\n");  // case-insensitive
    replace_type = 1;
    add_rule("B", "CC");
    EXPECT_EQ(replaced("AXY"), "CC#1=");  // later rules see earlier results
    add_rule("Q", "A");
    EXPECT_EQ(replaced("Q"), "A");        // an earlier rule is not applied again
    EXPECT_EQ(replaced("xAxyXY"), "xCC#1=XY");  // each rule once, at its first occurrence
}

TEST_F(NcLineFetch, ControllerReadAgainReplacesWithItsOwnRules)
{
    // Each read of a controller file frees the rules of the one before, and the new rules' texts
    // may come back at the addresses the old ones had (the allocator reuses what was freed, most
    // often for a text of the same length). Every read is applied with its own rules, in both
    // modes, whatever the addresses.
    const char letters[] = "ABCDEFHK";
    for (int32_t k = 0; k < 32; ++k) {
        const char from = letters[k % 8];
        const std::string to(40, letters[(k + 3) % 8]);
        SCOPED_TRACE(std::string(1, from) + " -> " + to);
        replace_type = (k / 8) % 2;
        ctl_free_replace_table();
        ctl_read_controller_file_at(write("rules.ctl", std::string("REPLACE \"") + from + "\" \"" + to + "\"\n"));
        ASSERT_EQ(replace_rule_count, 1);
        EXPECT_EQ(replaced(std::string("N1 ") + from + "1\n"), "N1 " + to + "1\n");
    }
    replace_type = 0;
}

TEST_F(NcLineFetch, ReplacementsBeyondTheBufferAreRefusedAndManyMatchesAllReplaced)
{
    add_rule("#", "[]");
    // 100 matches in one line: every one is replaced.
    std::string many;
    for (int i = 0; i < 100; ++i) many += "#.";
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "[].";
    EXPECT_EQ(replaced(many), expected);
    // Growing past the line text limit is refused, in both modes, and leaves the line as it was.
    const std::string full(NC_LINE_TEXT_MAX, '#');
    EXPECT_EQ(replaced(full), "refused");
    replace_type = 1;
    add_rule("Q", std::string(30, 'W'));
    EXPECT_EQ(replaced(std::string(1000, 'Q')), "refused");
    EXPECT_EQ(replaced(std::string(990, 'Q')).size(), size_t(990 - 1 + 30));
    // Lines of zero and one character.
    EXPECT_EQ(replaced(""), "");
    EXPECT_EQ(replaced("#"), "[]");
}

TEST_F(NcLineFetch, OverlongReplacedLineStopsTheFetchWithAClearError)
{
    add_rule("#", "XXXXXXXX");
    open_program("G0\n" + std::string(300, '#') + "\nG1\n");
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"G0\n", "!10"}));
    EXPECT_NE(nc_error_message(NC_ERROR_LINE_TOO_LONG).find("2"), std::string::npos);
}

TEST_F(NcLineFetch, OptionalBlockSkipSwitches)
{
    const std::string program = "/X1\n/1X2\n/2X3\nX4\n/\n";
    optional_block_skip_active = 1;
    optional_block_skip_switches[1] = 1;
    open_program(program);
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"/2X3\n", "X4\n"}));
    EXPECT_EQ(nc_line_number, 5);  // skipped lines are counted
    std::fclose(nc_file_stream);
    nc_reset_state();
    optional_block_skip_switches[1] = 0;
    optional_block_skip_switches[2] = 1;
    open_program(program);
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"/X1\n", "/1X2\n", "X4\n", "/\n"}));
}

TEST_F(NcLineFetch, CharacterCheck)
{
    struct CheckCase {
        const char* chars;   // CHECK CHAR, "" for none
        const char* line;
        int32_t error;
        int32_t column;
    } cases[] = {
        {"", "G01 X1.2.3\n", 5, 9},
        {"", "X1.2Y3.4\n", 0, 0},
        {"", "x1.2y3.4\n", 5, 7},      // lower-case letters start no new word
        {"", "X1.2(a.b.c)\n", 0, 0},   // a comment is not checked
        {"", "(A (B) X1.2.3\n", 5, 12},  // ... up to its first ")"
        {"GXYZ.-()", "G1X-1.(abc)\n", 0, 0},
        {"GXYZ.-", "G1X-1.(abc)\n", 4, 7},
        {"GXYZ.-()", "G1X1F2\n", 4, 5},
        {"", "\r\n", 0, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.line);
        nc_error_code = 0;
        cfg_release_string(check_chars);
        check_chars = nullptr;
        check_char_count = int32_t(std::strlen(c.chars));
        if (check_char_count) {
            check_chars = new char[std::strlen(c.chars) + 1];
            std::strcpy(check_chars, c.chars);
        }
        int32_t column = 0;
        EXPECT_EQ(nc_check_line_characters(c.line, column), c.error ? 1 : 0);
        EXPECT_EQ(nc_error_code, c.error);
        EXPECT_EQ(column, c.column);
    }
    // In the fetch the refused line ends the pass with its error code.
    nc_error_code = 0;
    code_check_enabled = 1;
    cfg_release_string(check_chars);
    check_chars = nullptr;
    check_char_count = 0;
    open_program("G0\nX1..2\nG1\n");
    EXPECT_EQ(fetch_all(), (std::vector<std::string>{"G0\n", "!5"}));
    EXPECT_EQ(error_column, 4);
}

TEST_F(NcLineFetch, FileLevelEndsOnceThenTheCallerContinues)
{
    open_program("M98 P100\nG0 X2\n");
    ASSERT_EQ(nc_read_line(), 1);
    FILE* sub = std::fopen(write("O0100", "G1 X5\r\nM99").c_str(), "rb");
    ASSERT_EQ(nc_push_subprogram_file(sub, "O0100"), NC_OK);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "G1 X5\n");
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "M99\n");
    EXPECT_EQ(nesting_line_counters[0], 2);
    EXPECT_EQ(nc_read_line(), 0);  // end of the file: the level closes
    EXPECT_EQ(subprogram_depth, 0);
    EXPECT_EQ(program_state, 0);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "G0 X2\n");
    EXPECT_EQ(nc_line_number, 2);
    EXPECT_EQ(executed_line_number, 4);
}

TEST_F(NcLineFetch, CallLevelsStopAtTheNestingLimit)
{
    for (int i = 0; i < NC_NESTING_LEVELS; ++i)
        EXPECT_EQ(nc_push_subprogram_file(std::fopen(write("s", "X1\n").c_str(), "rb"), "s"), NC_OK);
    EXPECT_EQ(nc_push_subprogram_file(std::fopen(write("s", "X1\n").c_str(), "rb"), "s"), NC_ERR_NESTING);
    EXPECT_EQ(subprogram_depth, NC_NESTING_LEVELS);
    while (subprogram_depth > 0) nc_pop_subprogram_level();
}

TEST_F(NcLineFetch, InMemoryLinesContinueTheFileLineNumbers)
{
    ctl_read_controller_file_at(write("m.ctl", "RUN TYPE=MEMORY\n"));
    set_program_path(write("prog.nc", "M30\n\nO12\nG1 X5\nM99\n"));
    ASSERT_EQ(nc_load_and_index_program(), NC_OK);
    ASSERT_EQ(nc_push_subprogram_memory(nc_lookup_subprogram_number(12)), NC_OK);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "O12\n");
    EXPECT_EQ(subprogram_line_number, 3);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "G1 X5\n");
    EXPECT_EQ(subprogram_line_number, 4);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "M99\n");
    // The text has run out: the level ends instead of reading past it.
    EXPECT_EQ(nc_read_line(), 0);
    EXPECT_EQ(subprogram_depth, 0);
    EXPECT_EQ(nc_push_subprogram_memory(5), NC_ERR_NO_FILE);
}

TEST_F(NcLineFetch, InMemoryLineLongerThanTheBufferIsRefused)
{
    ctl_read_controller_file_at(write("m.ctl", "RUN TYPE=MEMORY\n"));
    // A 1500-character line is read in pieces by the loader and stored without a break.
    set_program_path(write("prog.nc", "M30\nO12\n" + std::string(1500, 'X') + "\nM99\n"));
    ASSERT_EQ(nc_load_and_index_program(), NC_OK);
    ASSERT_EQ(nc_push_subprogram_memory(0), NC_OK);
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_EQ(nc_read_line(), 0);
    EXPECT_EQ(nc_error_code, NC_ERROR_LINE_TOO_LONG);
}

TEST_F(NcLineFetch, JumpTargetSearchPassesOverLinesUntilTheTarget)
{
    open_program("N10 X1\n(N20) X2\nN20 X3\nN30 X4\n");
    goto_target_number = 20;
    EXPECT_EQ(nc_read_line(), 0);
    EXPECT_EQ(nc_read_line(), 0);  // the N20 in the comment does not count
    EXPECT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "N20 X3\n");
    EXPECT_EQ(goto_target_number, -1);
    EXPECT_EQ(nc_read_line(), 1);
}

namespace {

int32_t fake_records_left = 0;
void fake_path(int32_t* block_number, int32_t* kind, double*, double* end_point, double* centre, int32_t* plane,
               double* feed, void*, void*, int32_t* status)
{
    if (fake_records_left <= 0) {
        *status = 0;
        return;
    }
    --fake_records_left;
    *block_number = 0;
    *kind = fake_records_left == 1 ? 1003 : 1;
    end_point[0] = 10.0 * fake_records_left;
    end_point[1] = 2.0;
    end_point[2] = -1.0;
    end_point[5] = 1.0;  // tool along +Z
    centre[0] = 0.0;
    *plane = 18;
    *feed = 250.0;
    *status = 1;
}

}  // namespace

TEST_F(NcLineFetch, ReaderPlugInRecordsBecomeBlocks)
{
    plugin_exports.reader[0].path = fake_path;
    plugin_exports.reader_count = 1;
    reader_plugin_index = 0;
    nc_reset_state();
    fake_records_left = 2;
    ASSERT_EQ(nc_read_line(), 1);
    nc_execute_block(nc_line_buffer);
    EXPECT_EQ(block_tool_number, 3);  // kind 1003: a tool change to tool 3
    ASSERT_EQ(nc_read_line(), 1);
    nc_execute_block(nc_line_buffer);
    EXPECT_EQ(move_end[0], 0.0);
    EXPECT_EQ(move_end[1], 2.0);
    EXPECT_EQ(move_end[2], -1.0);
    EXPECT_EQ(move_end[3], 0.0);
    EXPECT_EQ(move_end[4], 0.0);
    EXPECT_EQ(motion_kind, 1);
    EXPECT_EQ(active_plane, 18);
    EXPECT_EQ(block_feed, 250.0);
    EXPECT_EQ(nc_line_number, 2);
    EXPECT_EQ(nc_read_line(), 0);
    EXPECT_EQ(program_state, 2);
    sim_reset_state();
}

TEST_F(NcLineFetch, HeldBlockIsDeliveredAgain)
{
    open_program("X1\nX2\n");
    ASSERT_EQ(nc_read_line(), 1);
    pause_held_block = 1;
    ASSERT_EQ(nc_read_line(), 1);
    EXPECT_STREQ(nc_line_buffer, "X1\n");
    EXPECT_EQ(nc_line_number, 1);
}

namespace {

void fake_path_ijk(int32_t* block_number, int32_t* kind, double* end_point, double* ijk, double* feed, void*, void*,
                   int32_t* status)
{
    *block_number = 40;
    *kind = 1;
    end_point[0] = 1.0;
    end_point[1] = 2.0;
    end_point[2] = 3.0;
    ijk[0] = 0.0;
    ijk[1] = 0.0;
    ijk[2] = 1.0;
    *feed = 100.0;
    *status = 1;
}

}  // namespace

TEST_F(NcLineFetch, ReaderPlugInWithOnlyTheIjkExportDrivesTheToolAxis)
{
    plugin_exports.reader[1].path_ijk = fake_path_ijk;
    plugin_exports.reader_count = 2;
    reader_plugin_index = 1;
    nc_reset_state();
    active_holder_offset = 150.0;
    ASSERT_EQ(nc_read_line(), 1);
    EXPECT_EQ(nc_line_number, 40);  // the record's own block number
    nc_execute_block(nc_line_buffer);
    EXPECT_EQ(move_end[2], 3.0);
    EXPECT_EQ(active_plane, 17);
    EXPECT_EQ(current_tool_axis[2], 1.0);
    EXPECT_EQ(tcp_mode, 2);
    EXPECT_EQ(tool_length_comp_active, 1);
    EXPECT_EQ(tool_length_offset, 150.0);
    EXPECT_EQ(current_tool_length, 150.0f);
    sim_reset_state();
}

}  // namespace line_fetch_test
