// HEIDENHAIN text that holds no word, and words that name: a remark ("*", ";") is text to its end
// and, wrapped with "~", on its continuation lines too, whatever it holds; an address in lower case
// is refused at its letter, never passed over; a TOOL CALL by name takes the table's tool of that
// name, and a name that no tool has is said. The default dialect's bare G28 X is read by a guess
// that the notes name.
#include "nc_test_support.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/tool_table.h"
#include "nc/codes_not_read.h"
#include "nc/keyword_state.h"
#include "nc/nc_errors.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"

namespace heidenhain_text_test {

using namespace nctest;

namespace {

std::string listed()
{
    std::string text;
    for (const NcCodeNotRead& e : nc_codes_not_read) text += e.code + "@" + std::to_string(e.line) + " ";
    return text;
}

// The targets and feeds a trace's blocks reach, in order, each once: a block that moves nothing
// repeats the one before it and is left out.
std::vector<std::string> reached(const std::string& trace)
{
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t x = line.find(" X");
        if (x == std::string::npos) continue;
        const std::string r = line.substr(x);
        if (out.empty() || out.back() != r) out.push_back(r);
    }
    return out;
}

// A slot of tool 1 2 mm deep; the remarks go between its lines.
const std::vector<std::string> kSlot = {
    "0 BEGIN PGM T MM",  "1 TOOL CALL 1 Z S3000", "2 L X-10 Y+30 Z+5 R0 FMAX M3", "3 L Z-2 F150",
    "4 L X+50 F300",     "5 L Y+10",              "6 L Z+50 R0 FMAX",             "7 END PGM T MM",
};

// Text a remark may hold: words of every kind, a decimal comma, lower case, a keyword that would end
// the program, brackets and quotes.
const char* const kRemarkWords[] = {"X+90", "Y-40", "Z-5", "F500", "1,5",  "TOOL CALL 2 Z", "l x+70 f300", "M30",
                                    "END PGM T MM", "CYCL DEF 200", "Q1=5", "-", "POCKET", "deep", "FMAX", "(A)",
                                    "\"MILL_D10\"", "DL+0,1", "R0", "L Z-5", "G28 X", "~ X+1"};

std::string remark_words(std::mt19937& rng)
{
    std::string text;
    const int n = int(rng() % 5) + 1;
    const size_t words = sizeof kRemarkWords / sizeof *kRemarkWords;
    for (int i = 0; i < n; ++i) text += std::string(" ") + kRemarkWords[rng() % words];
    return text;
}

// A remark of one line or wrapped onto up to three more, with or without a block number.
std::string remark(std::mt19937& rng, int number)
{
    std::string text;
    switch (rng() % 3) {
    case 0: text = std::to_string(number) + " "; break;
    case 1: text = "  "; break;
    default: break;
    }
    text += rng() % 2 ? "*" : ";";
    text += remark_words(rng);
    const int wrapped = int(rng() % 4);
    for (int i = 0; i < wrapped; ++i) text += std::string(rng() % 2 ? "~" : " ~  ") + "\n " + remark_words(rng);
    return text + "\n";
}

}  // namespace

// Seeded: remarks put anywhere into a program change nothing it reaches, refuse nothing and list
// nothing.
TEST_F(NcFiles, HeidenhainRemarksAreTextToTheirEnd)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    std::string plain;
    for (const std::string& line : kSlot) plain += line + "\n";
    reset_everything();
    ctl_read_controller_file_at(samples + "/heidenhain.ctl");
    const std::vector<std::string> expected = reached(trace_program(write("plain.h", plain)));
    ASSERT_EQ(nc_error_code, 0);
    ASSERT_GE(expected.size(), 5u);
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        std::string program = kSlot.front() + "\n";
        for (size_t i = 1; i < kSlot.size(); ++i) {
            while (rng() % 3 == 0) program += remark(rng, int(i));
            program += kSlot[i] + "\n";
        }
        SCOPED_TRACE(program);
        reset_everything();
        ctl_read_controller_file_at(samples + "/heidenhain.ctl");
        const std::string trace = trace_program(write("remarks.h", program));
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(listed(), "");
        EXPECT_EQ(reached(trace), expected) << trace;
    }
}

// A remark's wrap ends with the first line that does not end in "~": the words after it are read.
TEST_F(NcFiles, HeidenhainWrappedRemarkEndsWithItsLastLine)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    reset_everything();
    ctl_read_controller_file_at(samples + "/heidenhain.ctl");
    trace_program(write("wrap.h", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z\n2 L X+0 Y+0 Z+10 R0 FMAX\n3 ;at depth~\n"
                                  " Z-5 F500 ~\n then X+90\n4 L X+20 F300\n5 END PGM T MM\n"));
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_DOUBLE_EQ(move_end[0], 20.0);
    EXPECT_DOUBLE_EQ(move_end[2], 10.0);
}

// An address letter in lower case is refused at its letter (a keyword, L, RL or TOOL CALL, is read in
// either case where it is read); lower case in a remark, a quoted tool name or a program name is no
// address.
TEST_F(NcFiles, HeidenhainLowerCaseAddressesAreRefused)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    const std::string head = "0 BEGIN PGM t MM\n1 TOOL CALL 1 Z S1000\n2 L X+0 Y+0 Z+5 R0 FMAX\n";
    struct Case {
        const char* line;
        int32_t column;  // of the refused letter; 0: read without an error
    } cases[] = {
        {"3 l x+70 f300", 5},       {"3 tool call 2 z", 3},     {"3 L X+70 f300", 10}, {"3 L X+70 F300 m3", 15},
        {"3 L x+70 F300", 5},       {"3 L X+70 F300 rl", 0},   {"3 * x+70 f300", 0},  {"3 ; tool call 2 z", 0},
        {"3 TOOL CALL \"mill_d10\" Z", 0}, {"3 L X+70 F300 ; back to x+0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_everything();
        ctl_read_controller_file_at(samples + "/heidenhain.ctl");
        trace_program(write("lower.h", head + c.line + "\n4 END PGM t MM\n"));
        if (c.column == 0) {
            EXPECT_EQ(nc_error_code, 0);
            continue;
        }
        EXPECT_EQ(nc_error_code, NC_ERROR_INVALID_CHARACTER);
        EXPECT_EQ(error_column, c.column);
        EXPECT_EQ(nc_line_number, 4);
    }
}

// TOOL CALL "name": the first tool of the table with that name (in either case); a name that no
// tool has leaves the spindle empty and is said once. The words after the name are read. The
// SIEMENS T="name" says such a name too.
TEST_F(NcFiles, HeidenhainToolCallByName)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    struct Case {
        const char* call;
        int32_t tool;
        const char* unknown;  // the name said, "" none
    } cases[] = {
        {"TOOL CALL \"MILL_D10\" Z S3000 F200", 2, ""}, {"TOOL CALL \"mill_d10\" Z S3000 F200", 2, ""},
        {"TOOL CALL \"MILL_D10X\" Z S3000 F200", 3, ""}, {"TOOLCALL \"Flat D10\" Z S3000 F200", 1, ""},
        {"TOOL CALL \"MILL_D1\" Z S3000 F200", 0, "MILL_D1"}, {"TOOL CALL 3 Z S3000 F200", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        reset_everything();
        max_magazine = 20;
        tool_alloc_tables();
        tool_alloc_rings();
        tool_table_path = write("named.ttl", "I1\nMAGAZINE 1 = FLAT 10, 30 \"Flat D10\"\n"
                                             "MAGAZINE 2 = BALL 6, 12 \"MILL_D10\"\n"
                                             "MAGAZINE 3 = FLAT 8, 20 \"MILL_D10X\"\n"
                                             "MAGAZINE 4 = FLAT 8, 20 \"MILL_D10\"\n");
        ttl_read_tool_table();
        ctl_read_controller_file_at(samples + "/heidenhain.ctl");
        data_check_running = 1;  // a check or a run says what it met
        trace_program(write("named.h", std::string("0 BEGIN PGM T MM\n1 ") + c.call +
                                           "\n2 L X+0 Y+0 Z+5 R0 FMAX\n3 END PGM T MM\n"));
        data_check_running = 0;
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(block_tool_number, c.tool);
        EXPECT_EQ(spindle_speed_word, 3000);
        EXPECT_DOUBLE_EQ(heidenhain_tool_call_feed, 200.0);
        const std::vector<std::string> said = tool_undefined_names_warned;
        EXPECT_EQ(said, c.unknown[0] ? std::vector<std::string>{c.unknown} : std::vector<std::string>{});
    }
    // The SIEMENS T="name" says a name no tool has as well.
    for (const Case& c : {Case{"T=\"mill_d10\"", 2, ""}, Case{"T=\"MILL_D1\"", 0, "MILL_D1"}}) {
        SCOPED_TRACE(c.call);
        tool_forget_range_warnings();
        ctl_read_controller_file_at(samples + "/siemens.ctl");
        data_check_running = 1;
        trace_program(write("named.mpf", std::string("N10 ") + c.call + "\nN20 M30\n"));
        data_check_running = 0;
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(block_tool_number, c.tool);
        const std::vector<std::string> said = tool_undefined_names_warned;
        EXPECT_EQ(said, c.unknown[0] ? std::vector<std::string>{c.unknown} : std::vector<std::string>{});
    }
    tool_forget_range_warnings();
}

// A G28 or G30 whose axis word has no value returns that axis straight from where it stands, as
// G91 G28 X0 does: the notes name it as a guess, once per word, and a word with a value is no guess.
TEST_F(NcFiles, BareReferenceReturnIsAGuessTheNotesName)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    reset_everything();
    ui_english = 1;
    ctl_read_controller_file_at(samples + "/hanuc.ctl");
    trace_program(write("g28.nc", "G90 G0 X5. Y7. Z50.\nG28 X\nG28 X\nG30 Z\nG91 G28 Y0.\nM30\n"));
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_EQ(listed(), "G28 X@2 G30 Z@4 ");
    ASSERT_EQ(nc_codes_not_read.size(), 2u);
    const std::string said = nc_code_not_read_text(nc_codes_not_read[0]);
    EXPECT_NE(said.find("guessed: G28 X"), std::string::npos) << said;
    EXPECT_NE(said.find("G91 G28 X0"), std::string::npos) << said;
    EXPECT_NE(said.find("(line 2)"), std::string::npos) << said;
}

}  // namespace heidenhain_text_test
