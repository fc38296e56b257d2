// Program loading and the sub-program index: what is indexed, where its text and line numbers
// point, OSP names, the text buffer size, reloading, and the limits of the index.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/nc_errors.h"
#include "nc/program_load.h"
#include "platform/platform.h"
#include "run/program_index.h"

#include <cstring>

namespace program_load_test {

using namespace nctest;

namespace {

class NcProgramLoad : public NcFiles {
protected:
    void controller(const std::string& extra = "")
    {
        ctl_read_controller_file_at(write("memory.ctl", "RUN TYPE=MEMORY\n" + extra));
        ASSERT_NE(subprogram_index.numbers, nullptr);
    }
    void load(const std::string& text, int32_t expected = NC_OK)
    {
        set_program_path(write("prog.nc", text));
        nc_program_file_time = 0;
        EXPECT_EQ(nc_load_and_index_program(), expected);
    }
    std::string stored_line(int32_t offset) { return std::string(nc_program_text + offset); }
};

}  // namespace

TEST_F(NcProgramLoad, SubProgramAfterTheEndIsIndexed)
{
    controller();
    const std::string text = "O1000\nG0 X0\nO1100\nM30\nN5 O20 (SUB)\nG1 X5\nM99\nO21\nM300\n";
    load(text);
    // Lines 1-4 are the main program (the O1100 before M30 is not indexed); M300 counts as M30.
    EXPECT_EQ(main_program_size, int32_t(std::strlen("O1000\nG0 X0\nO1100\nM30\n")));
    ASSERT_EQ(subprogram_index.count, 1);
    EXPECT_EQ(subprogram_index.numbers[0], 20);
    const int32_t offset = int32_t(std::strlen("O1000\nG0 X0\nO1100\nM30\n"));
    EXPECT_EQ(subprogram_index.offsets[0], offset);
    EXPECT_EQ(subprogram_index.lines[0], 4);  // the O20 line is line 5
    EXPECT_EQ(subprogram_index.sizes[0], int32_t(std::strlen("N5 O20 (SUB)\nG1 X5\nM99\n")));
    EXPECT_EQ(stored_line(offset), "N5 O20 (SUB)");
    // Every line end became one NUL; the text ends with one more.
    EXPECT_EQ(nc_program_text_size, int64_t(text.size()) + 1);
    EXPECT_EQ(nc_program_text[text.size()], 0);
    EXPECT_EQ(nc_lookup_subprogram_number(20), 0);
    EXPECT_EQ(nc_lookup_subprogram_number(21), -1);  // O21 has no M99
}

TEST_F(NcProgramLoad, ProgramWithoutEndIndexesNothing)
{
    controller();
    const std::string text = "G0 X0\nO20\nM99\n";
    load(text);
    EXPECT_EQ(subprogram_index.count, 0);
    EXPECT_EQ(main_program_size, int32_t(text.size()));
}

TEST_F(NcProgramLoad, CrLfLinesAreStoredWithOneNulAndLowerCaseM30DoesNotEnd)
{
    controller();
    load("m30\r\nM30\r\nO7\r\nX1\r\nM99\r\nO8\r\nM99");
    ASSERT_EQ(subprogram_index.count, 2);
    EXPECT_EQ(subprogram_index.offsets[0], 8);  // "m30\r" "M30\r": four bytes each
    EXPECT_EQ(subprogram_index.sizes[0], 3 + 3 + 4);
    EXPECT_EQ(stored_line(8), "O7");
    EXPECT_EQ(subprogram_index.numbers[1], 8);
    EXPECT_EQ(subprogram_index.sizes[1], 3 + 3);  // the last line has no end byte
    EXPECT_EQ(subprogram_index.lines[1], 5);
}

TEST_F(NcProgramLoad, OspNamesArePrefixesAndCutAtTheFirstOtherCharacter)
{
    controller("PRODUCT=OSP\n");
    load("M02\nOSUB1\nRTS\nOAB-1\nG0\nRTS\nO1\nM99\n");
    ASSERT_EQ(subprogram_index.count, 3);
    EXPECT_STREQ(subprogram_index.osp_names + 0, "SUB1");
    EXPECT_STREQ(subprogram_index.osp_names + 5, "AB");
    EXPECT_EQ(nc_lookup_subprogram_name("AB12"), 1);
    EXPECT_EQ(nc_lookup_subprogram_name("sub1x"), 0);
    EXPECT_EQ(nc_lookup_subprogram_name("ZZ"), -1);
    char name[8] = "A_BC";
    nc_truncate_name(name, 4);
    EXPECT_STREQ(name, "A");
}

TEST_F(NcProgramLoad, UnchangedFileIsReadOnceAndSameNumbersFindTheFirst)
{
    controller();
    load("M30\nO5\nM99\nO5\nX1\nM99\n");
    EXPECT_EQ(subprogram_index.count, 2);
    EXPECT_EQ(nc_lookup_subprogram_number(5), 0);
    const char* text = nc_program_text;
    EXPECT_EQ(nc_load_and_index_program(), NC_OK);
    EXPECT_EQ(nc_program_text, text);  // not read again
}

TEST_F(NcProgramLoad, MoreThanAThousandSubProgramsFillTheIndexAndStop)
{
    controller();
    std::string text = "M30\n";
    for (int i = 1; i <= 1005; ++i) text += "O" + std::to_string(i) + "\nG0 X1\nM99\n";
    load(text, NC_ERR_INDEX_FULL);
    EXPECT_EQ(subprogram_index.count, NC_SUBPROGRAM_MAX);
    EXPECT_EQ(subprogram_index.numbers[999], 1000);
    EXPECT_EQ(nc_lookup_subprogram_number(1001), -1);
    EXPECT_EQ(plat_message_count(), 1);
}

TEST_F(NcProgramLoad, ReplacementsAreStoredAndSizeTheText)
{
    controller("REPLACE=\"#\",\"XY\"\n");
    ASSERT_EQ(replace_rule_count, 1);
    const std::string text = "M30\nO9\n####\nM99\n";
    load(text);
    ASSERT_EQ(subprogram_index.count, 1);
    EXPECT_EQ(stored_line(subprogram_index.offsets[0] + 3), "XY#XY#");  // mode 1: every other one
    EXPECT_EQ(nc_program_text_size, int64_t(text.size()) + 2 + 1);
}

TEST_F(NcProgramLoad, ReplacementBeyondTheLineBufferIsRefused)
{
    controller("REPLACE=\"#\",\"XXXXXXXXXX\"\n");
    const std::string text = "M30\nO9\n" + std::string(300, '#') + "\nM99\n";
    load(text, NC_ERR_LINE_TOO_LONG);
    EXPECT_EQ(subprogram_index.count, 0);
    EXPECT_EQ(plat_message_count(), 1);
}

}  // namespace program_load_test
