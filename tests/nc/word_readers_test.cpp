// The NC word readers: scaling by the decimal-point rule, where each number text ends, where the
// scan position is left, and bad number text.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "run/modal_state.h"

#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "nc/dialect_text.h"

namespace word_readers_test {

using namespace nctest;

namespace {

enum Reader { WORD, PLAIN, TO_BLANK, PEEK_THOUSANDTHS, PEEK_BY_MODE, PEEK_SCALED_100 };

struct ValueCase {
    Reader reader;
    int32_t mode;        // decimal_mode
    const char* line;
    int32_t start;       // scan position before the call
    double value;
    int32_t end;         // scan position after the call
};

const ValueCase value_cases[] = {
    {WORD, 0, "X1000\n", 1, 1.0, 5},
    {WORD, 0, "X1000.\n", 1, 1000.0, 6},
    {WORD, 0, "X1.5\n", 1, 1.5, 4},
    {WORD, 0, "X-500\n", 1, -0.5, 5},
    {WORD, 3, "X1000\n", 1, 1000.0, 5},
    {WORD, 0, "X 12.5 Y3\n", 1, 12.5, 7},          // blanks belong to the number text
    {WORD, 0, "X- 10. Y3\n", 1, -10.0, 7},         // and are no part of the number: after its sign,
    {WORD, 0, "X - 1 0 . 5\n", 1, -10.5, 11},      // between its digits and about its point
    {WORD, 0, "X- 12345.678 90123456789\n", 1, -12345.67890123456789, 24},  // (more digits than a double holds)
    {WORD, 0, "X+1.5.2Y0\n", 1, 1.5, 7},           // the longest valid prefix
    {WORD, 0, "X-.5\n", 1, -0.5, 4},
    {WORD, 0, "X(1)\n", 1, 0.0, 1},                // no digits: 0
    {WORD, 0, "X0.1\n", 1, 0.1, 4},
    {WORD, 0, "X123456.7890123456789\n", 1, 123456.7890123456789, 21},
    {PLAIN, 0, "F500\n", 1, 500.0, 4},             // F is never scaled
    {TO_BLANK, 3, "Q1=5 Q2=1\n", 3, 5.0, 4},
    {TO_BLANK, 3, "Q1=7;rest\n", 3, 7.0, 4},
    {PEEK_THOUSANDTHS, 0, "P2500\n", 1, 2.5, 1},
    {PEEK_THOUSANDTHS, 0, "P2.5\n", 1, 2.5, 1},
    {PEEK_BY_MODE, 0, "Q200\n", 1, 0.2, 1},
    {PEEK_BY_MODE, 3, "Q200\n", 1, 200.0, 1},
    {PEEK_SCALED_100, 0, "R1500\n", 1, 15.0, 1},
};

}  // namespace

TEST(NcWordReaders, ValueTable)
{
    reset_everything();
    length_unit_divisor = 1000;
    for (const ValueCase& c : value_cases) {
        SCOPED_TRACE(c.line);
        decimal_mode = c.mode;
        int32_t pos = c.start;
        double v = -99.0;
        switch (c.reader) {
        case WORD: nc_read_word_value(pos, c.line, v); break;
        case PLAIN: nc_read_plain_value(pos, c.line, v); break;
        case TO_BLANK: nc_read_value_to_blank(pos, c.line, v); break;
        case PEEK_THOUSANDTHS: nc_peek_value_thousandths(pos, c.line, v); break;
        case PEEK_BY_MODE: nc_peek_value_by_mode(pos, c.line, v); break;
        case PEEK_SCALED_100: nc_peek_value_scaled(pos, c.line, v, 100); break;
        }
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(pos, c.end);
    }
}

TEST(NcWordReaders, IntegerWords)
{
    reset_everything();
    struct IntCase {
        const char* line;
        int32_t value;
        int32_t end;
    } cases[] = {
        {"G68.2X0\n", 68, 5},        // the parser looks at the decimal part itself
        {"G1 X10\n", 1, 3},
        {"M-3\n", -3, 3},
        {"S12.5\n", 12, 5},
        {"GX10\n", 0, 5},            // a letter right after G: 0 and the rest of the line is skipped
        {"P999999999\n", 999999999, 10},      // nine digits: the most a word holds
        {"P-999999999\n", -999999999, 11},
        {"P0000000001234\n", 1234, 14},      // leading zeros do not count
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t pos = 1, v = -99;
        nc_read_int_word(pos, c.line, v);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(pos, c.end);
        EXPECT_EQ(nc_error_code, 0);
    }
    EXPECT_EQ(nc_alarm_count, 0);
}

// A number that no word holds (more than nine digits before its point, or a text longer than 79
// characters) is refused: it reads as 0, the pass ends with the number error naming the word's
// letter, and the scan still moves past it. Never held at a limit or read as 0 to run on.
TEST(NcWordReaders, NumbersNoWordHoldsAreRefused)
{
    decimal_mode = 3;
    const std::string long_text = "X" + std::string(77, ' ') + "1.5Y2\n";  // 80 characters
    const std::string thousand = "X" + std::string(1000, '9') + ".Y2\n";
    struct Case {
        std::string line;
        bool integer;
        int32_t column;  // of the letter
        int32_t end;     // scan position after the call
    } cases[] = {
        {"P2147483648\n", true, 1, 11},
        {"P-99999999999\n", true, 1, 13},
        {"X1234567890.Y2\n", false, 1, 12},
        {"X -1234567890.5Y2\n", false, 1, 15},
        {"X999999999999999999999999999999999999999999999999999999999999999999999999999999.\n", false, 1, 80},
        {long_text, false, 1, 81},
        {long_text, true, 1, 81},
        {thousand, false, 1, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 30));
        reset_everything();
        decimal_mode = 3;
        int32_t pos = 1;
        if (c.integer) {
            int32_t n = 5;
            nc_read_int_word(pos, c.line.c_str(), n);
            EXPECT_EQ(n, 0);
        } else {
            double v = 7.0;
            nc_read_word_value(pos, c.line.c_str(), v);
            EXPECT_EQ(v, 0.0);
        }
        EXPECT_EQ(pos, c.end);
        EXPECT_EQ(nc_error_code, NC_ERROR_NUMBER_RANGE);
        EXPECT_EQ(error_column, c.column);
        EXPECT_EQ(invalid_character, c.line[0]);
        EXPECT_EQ(nc_alarm_count, 0);
    }
    // Nine digits, a long fraction and 79 characters of text are read.
    reset_everything();
    decimal_mode = 3;
    const std::string ok = "X" + std::string(76, ' ') + "1.5\n";
    for (const auto& [line, value] : {std::pair<std::string, double>{ok, 1.5}, {"X999999999.\n", 999999999.0},
                                      {"X0.12345678901234567\n", 0.12345678901234567}}) {
        int32_t pos = 1;
        double v = 0.0;
        nc_read_word_value(pos, line.c_str(), v);
        EXPECT_EQ(v, value);
    }
    EXPECT_EQ(nc_error_code, 0);
    reset_everything();
}

// A run of signs and a decimal comma are no number of any word: read as the longest valid prefix
// they gave a value the program does not hold (X+-+-5. as X0, X1,5 as X1 with ",5" passed over).
// Refused with the invalid-character error at the second sign or the comma by the value and the
// integer readers, in every dialect; a corner word after a number (",R") and the forms the readers
// take stay as read.
TEST(NcWordReaders, SignRunsAndDecimalCommasAreRefused)
{
    struct Case {
        const char* line;
        bool integer;
        int32_t column;  // of the refused character (0: read)
        double value;
    } cases[] = {
        {"X+-+-5.\n", false, 3, 0},
        {"X--5.\n", false, 3, 0},
        {"X- +5.\n", false, 4, 0},
        {"X1,5\n", false, 3, 0},
        {"X-12.25,75Y1\n", false, 8, 0},
        {"T+-3\n", true, 3, 0},
        {"H1,5\n", true, 3, 0},
        {"X10.,R2.\n", false, 0, 10},      // a corner word after the number
        {"X10. ,C1.\n", false, 0, 10},
        {"X-5.\n", false, 0, -5},
        {"X+5.\n", false, 0, 5},
        {"X-0\n", false, 0, 0},
        {"X,5\n", false, 0, 0},             // no digits before the comma: no number, as before
        {"T12,\n", true, 0, 12},
    };
    for (int32_t dialect : {0, 1, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + " dialect " + std::to_string(dialect));
            reset_everything();
            decimal_mode = 3;
            dialect_osp = dialect == 1;
            dialect_siemens = dialect == 2;
            dialect_heidenhain = dialect == 3;
            int32_t pos = 1;
            double v = 7.0;
            if (c.integer) {
                int32_t n = 7;
                nc_read_int_word(pos, c.line, n);
                v = n;
            } else {
                nc_read_word_value(pos, c.line, v);
            }
            EXPECT_EQ(nc_error_code, c.column > 0 ? NC_ERROR_INVALID_CHARACTER : 0);
            if (c.column > 0) {
                EXPECT_EQ(error_column, c.column);
                EXPECT_EQ(invalid_character, c.line[c.column - 1]);
            }
            EXPECT_EQ(v, c.value);
        }
    }
    reset_everything();
}

// A number's text ends where its characters end: blanks and tabs after it, however many (editors
// and fixed-width posts pad lines so), are blanks between words, in every dialect and for every
// reader. Drawn from a seed: a number of up to 79 characters, then up to 400 blanks and tabs, then
// the next word or the line end.
TEST(NcWordReaders, BlanksAfterANumberAreNoPartOfIt)
{
    std::mt19937 rng(20261215);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int32_t round = 0; round < 400; ++round) {
        reset_everything();
        decimal_mode = 3;
        const int32_t dialect = pick(0, 3);
        dialect_siemens = dialect == 1;
        dialect_heidenhain = dialect == 2;
        dialect_osp = dialect == 3;
        // Up to nine whole digits, a point and a fraction long enough to reach 79 characters.
        std::string number = (pick(0, 1) ? "-" : "") + std::to_string(pick(0, 999999999)) + ".";
        const int32_t fraction = pick(0, 79 - int32_t(number.size()));
        for (int32_t k = 0; k < fraction; ++k) number += char('0' + pick(0, 9));
        std::string pad;
        for (int32_t k = pick(0, 400); k > 0; --k) pad += pick(0, 1) ? ' ' : '\t';
        const std::string after = pick(0, 1) ? "Y7.\n" : (pick(0, 1) ? "(NOTE)\n" : "\n");
        const std::string line = "X" + number + pad + after;
        SCOPED_TRACE(line.substr(0, 100));
        const double expected = std::strtod(number.c_str(), nullptr);
        int32_t pos = 1;
        double v = 0.0;
        nc_read_word_value(pos, line.c_str(), v);
        EXPECT_DOUBLE_EQ(v, expected);
        EXPECT_EQ(pos, int32_t(1 + number.size() + pad.size()));  // on the next word
        pos = 1;
        nc_read_plain_value(pos, line.c_str(), v);
        EXPECT_DOUBLE_EQ(v, expected);
        pos = 1;
        EXPECT_DOUBLE_EQ(nc_text::read_double_at(pos, line.c_str()), expected);
        const std::string whole = "P" + std::to_string(pick(0, 999999999)) + pad + after;
        int32_t n = -1;
        pos = 1;
        nc_read_int_word(pos, whole.c_str(), n);
        EXPECT_EQ(n, std::atoi(whole.c_str() + 1));
        pos = 1;
        EXPECT_EQ(nc_text::read_int_at(pos, whole.c_str()), n);
        EXPECT_EQ(nc_error_code, 0);
    }
    reset_everything();
}

// Every conversion is bounded by its word: a number of 80 characters or more, or of ten or more
// whole digits, is refused by each reader of words and of the dialects' own lists (PLANE SPATIAL,
// TOOL CALL, CYCLE800, OO88 read their values with read_double_at and read_int_at), whatever its
// length, at the letter before it; never read past the conversion's buffer (the sanitizer pass
// runs this).
TEST(NcWordReaders, NumbersTooLongForAnyWordAreRefusedByEveryReader)
{
    std::mt19937 rng(107);
    for (int32_t round = 0; round < 60; ++round) {
        const int32_t length = std::uniform_int_distribution<int32_t>(80, 5000)(rng);
        const bool fraction = round % 2 == 1;  // 0.000...1: short in digits, long in text
        const std::string number = fraction ? "0." + std::string(size_t(length), '0') + "1"
                                            : std::string(size_t(length), char('1' + round % 9));
        for (int32_t reader = 0; reader < 5; ++reader) {
            SCOPED_TRACE(std::to_string(length) + " characters, reader " + std::to_string(reader));
            reset_everything();
            decimal_mode = 3;
            const std::string line = "SPC+" + number + " SEQ-\n";
            int32_t pos = 3, n = 5;
            double v = 7.0;
            switch (reader) {
            case 0: v = nc_text::read_double_at(pos, line.c_str()); break;
            case 1: n = nc_text::read_int_at(++pos, line.c_str()); v = n; break;
            case 2: nc_read_word_value(pos, line.c_str(), v); break;
            case 3: nc_read_plain_value(pos, line.c_str(), v); break;
            case 4: v = nc_convert_decimal(line.c_str(), 3, int32_t(line.size()) - 1); break;
            }
            if (reader == 1 && fraction) {  // an integer reader stops at the point: 0, in range
                EXPECT_EQ(nc_error_code, 0);
                continue;
            }
            EXPECT_EQ(v, 0.0);
            EXPECT_EQ(nc_error_code, NC_ERROR_NUMBER_RANGE);
            EXPECT_EQ(invalid_character, 'C');
            EXPECT_EQ(error_column, 3);
        }
    }
    // A short text whose exponent makes more whole digits than a word holds is refused the same way;
    // one that stays within them is read.
    for (const auto& [text, value] : {std::pair<const char*, double>{"SPC+1e9 \n", -1.0}, {"SPC-1.5E300\n", -1.0},
                                      {"SPC+0.12345678901234567e400\n", -1.0}, {"SPC+2.5e2\n", 250.0},
                                      {"SPC-1e-400\n", 0.0}}) {
        SCOPED_TRACE(text);
        reset_everything();
        int32_t pos = 3;
        const double v = nc_text::read_double_at(pos, text);
        EXPECT_EQ(nc_error_code, value < 0.0 ? NC_ERROR_NUMBER_RANGE : 0);
        EXPECT_EQ(v, value < 0.0 ? 0.0 : value);
    }
    reset_everything();
}

// Whole programs: a value too long for any word, in any dialect's own list of values, ends the
// pass with the number error at its line, where reading it once ran past the conversion's buffer.
TEST_F(NcFiles, TooLongValuesEndThePassAtTheirLineInEveryDialect)
{
    const std::string digits(113, '9');
    const std::string hh = "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000\n";
    struct Case {
        const char* controller;
        std::string program;
        int32_t line;
    } cases[] = {
        {"heidenhain.ctl", hh + "2 PLANE SPATIAL SPA+" + digits + " SPB+0 SPC+0 TURN FMAX\n3 END PGM T MM\n", 3},
        {"heidenhain.ctl", hh + "2 PLANE SPATIAL SPA+0 SPB-" + digits + " SPC+0 TURN FMAX\n3 END PGM T MM\n", 3},
        {"heidenhain.ctl", hh + "2 PLANE SPATIAL SPA+0 SPB+0 SPC+0" + digits + " TURN FMAX\n3 END PGM T MM\n", 3},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 DL+" + digits + "\n2 END PGM T MM\n", 2},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 DR-0." + digits + "\n2 END PGM T MM\n", 2},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S1000 F" + digits + "\n2 END PGM T MM\n", 2},
        {"heidenhain.ctl", "0 BEGIN PGM T MM\n1 TOOL CALL 1 Z S" + digits + "\n2 END PGM T MM\n", 2},
        {"siemens.ctl", "N10 G0 X0\nN20 CYCLE800(1,\"TABLE\",200000,57,0,0,0," + digits + ",0,90,0,0,0,1,0)\nN30 M30\n",
         2},
        {"siemens.ctl", "N10 G0 X0\nN20 CYCLE800(1,\"TABLE\"," + digits + ",57,0,0,0,0,0,90,0,0,0,1,0)\nN30 M30\n", 2},
        {"osp.ctl", "G0 X0\nCALL OO88 PH1 PP2 PA" + digits + " PCA1 PX5\nM02\n", 2},
        {"osp.ctl", "G0 X0\nCALL OO88 PH1 PP2 PA10 PCA-" + digits + " PX5\nM02\n", 2},
        {"osp.ctl", "G0 X0\nCALL OO88 PH1 PP2 PA10 PCA1 PX" + digits + "\nM02\n", 2},
        {"osp.ctl", "G0 X0\nCALL OO88 PH" + digits + " PP2 PA10\nM02\n", 2},
        {"hanuc.ctl", "G0 X0\nG1 X" + digits + ". F100.\nM30\n", 2},
    };
    const std::string samples = ZORVEK_SAMPLES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.substr(0, 60));
        reset_everything();
        ctl_read_controller_file_at(samples + "/" + c.controller);
        const std::string trace = trace_program(write("prog.nc", c.program));
        EXPECT_EQ(nc_error_code, NC_ERROR_NUMBER_RANGE) << trace;
        EXPECT_EQ(nc_line_number, c.line) << trace;
    }
}

// SIEMENS writes X=60 as well as X60. A value after "=" that is not a plain number (AC(...), an
// R parameter, an expression) cannot be read: the pass ends at the "=" as at an invalid character,
// never with a move to 0. Other dialects keep reading "=" as no number.
TEST(NcWordReaders, SiemensValueAfterEqualsIsReadOrEndsThePass)
{
    struct Case {
        const char* line;
        double value;
        int32_t end;
        int32_t error_column;  // 0: no error
    } cases[] = {
        {"X=60\n", 60.0, 4, 0},
        {"X = -12.5 Y1\n", -12.5, 10, 0},
        {"I=-10\n", -10.0, 5, 0},
        {"X=AC(40)\n", 0.0, 2, 2},
        {"X=R1\n", 0.0, 2, 2},
        {"X=60+R1\n", 60.0, 5, 2},
        {"X=(R1+5)\n", 0.0, 2, 2},
        {"X=\n", 0.0, 2, 2},
        {"X=1.2.3\n", 1.2, 7, 2},
    };
    for (int32_t siemens : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.line) + (siemens ? " SIEMENS" : " default"));
            reset_everything();
            dialect_siemens = siemens;
            decimal_mode = 3;
            int32_t pos = 1;
            double v = -99.0;
            nc_read_word_value(pos, c.line, v);
            EXPECT_EQ(pos, c.end);
            if (!siemens) {
                EXPECT_EQ(v, 0.0);
                EXPECT_EQ(nc_error_code, 0);
                continue;
            }
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(nc_error_code, c.error_column ? NC_ERROR_INVALID_CHARACTER : 0);
            if (c.error_column) {
                EXPECT_EQ(error_column, c.error_column);
            }
        }
    }
    reset_everything();
}

}  // namespace word_readers_test
