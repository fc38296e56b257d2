// The NC word readers: scaling by the decimal-point rule, where each number text ends, where the
// scan position is left, and bad number text.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "run/modal_state.h"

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
        {"P2147483647\n", 2147483647, 11},
        {"P-2147483648\n", -2147483647 - 1, 12},
        {"P2147483648\n", 2147483647, 11},     // beyond the range: held at the limit, with an alarm
        {"P99999999999999999999\n", 2147483647, 21},
        {"P-99999999999\n", -2147483647 - 1, 13},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t pos = 1, v = -99;
        nc_read_int_word(pos, c.line, v);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(pos, c.end);
    }
    EXPECT_EQ(nc_alarm_count, 3);
}

TEST(NcWordReaders, NumberTextOver79CharactersReadsAsZeroWithAnAlarm)
{
    reset_everything();
    decimal_mode = 3;
    const std::string ok = "X" + std::string(76, ' ') + "1.5\n";   // 79 characters of number text
    const std::string bad = "X" + std::string(77, ' ') + "1.5Y2\n";  // 80 characters
    int32_t pos = 1;
    double v = 0.0;
    nc_read_word_value(pos, ok.c_str(), v);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(nc_alarm_count, 0);
    pos = 1;
    nc_read_word_value(pos, bad.c_str(), v);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(bad[size_t(pos)], 'Y');  // the scan still moves past the text
    EXPECT_EQ(nc_alarm_count, 1);
    int32_t n = 5;
    pos = 1;
    nc_read_int_word(pos, bad.c_str(), n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(nc_alarm_count, 2);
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
