// The NC word readers: scaling by the decimal-point rule, where each number text ends, where the
// scan position is left, and bad number text.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "run/modal_state.h"

#include <string>
#include <utility>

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
