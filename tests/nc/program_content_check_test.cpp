// A file chosen as the NC program is accepted only when it holds a block the interpreter reads.
#include <gtest/gtest.h>

#include <string>

#include "nc/program_content_check.h"

namespace program_content_check_test {

TEST(ProgramContentCheck, AcceptsProgramsRefusesTextBinaryAndMeshes)
{
    struct Case {
        const char* name;
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"default dialect", "%\nO0100 (JOB)\nN10 G90 G17\n", 1},
        {"HEIDENHAIN", "0 BEGIN PGM P MM\n1 L X+10 Y+5 R0 FMAX\n", 1},
        {"words only after blanks", "\n\n   G0X1.\n", 1},
        {"comments only", "%\n(G01 X10 IN A COMMENT)\n; G00 X5\n%\n", 0},
        {"plain prose", "This is a note about the job.\nNothing to run here.\n", 0},
        {"empty", "", 0},
        {"ASCII STL", "solid part1\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n", 0},
        {"binary", std::string("G01 X10\n") + std::string(40, '\0') + "\x01\x02\x1f\x7f", 0},
        {"a stray NUL byte", std::string("G01 X10\0\0\0", 10), 1},
        {"CR line ends, a comment first", "; note\rG0 X1.\r", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nc_text_has_blocks(c.text.data(), c.text.size()), c.expected) << c.name;
    EXPECT_EQ(nc_file_has_blocks("/nonexistent/zorvek/program.nc"), -1);
}

}  // namespace program_content_check_test
