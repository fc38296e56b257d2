#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "definitions/settings.h"
#include "definitions/refused_numbers.h"

namespace scan_fields_test {


namespace {

// A scan step: 'd' plain double, 'D' double after comma, 'i' plain int, 'I' int after comma,
// 'f' plain float, 'F' float after comma, 'o' optional float.
struct Step {
  char kind;
  double expected;
  int32_t expected_pos;
};

struct ScanCase {
  const char* line;
  int32_t start;
  std::vector<Step> steps;
};

double run(char kind, int32_t& pos, const char* line) {
  double d = 0;
  int32_t i = 0;
  float f = 0;
  switch (kind) {
    case 'd': return cfg_scan_double(pos, line, d);
    case 'D': return cfg_scan_double_after_comma(pos, line, d);
    case 'i': return cfg_scan_int(pos, line, i);
    case 'I': return cfg_scan_int_after_comma(pos, line, i);
    case 'f': cfg_scan_float(pos, line, f); return f;
    case 'F': cfg_scan_float_after_comma(pos, line, f); return f;
    default: cfg_scan_optional_float(pos, line, f); return f;
  }
}

TEST(ScanFields, NumbersAndSeparators) {
  const std::vector<ScanCase> cases = {
      {"(1.5, 2, -3)", 0, {{'d', 1.5, 1}, {'D', 2, 6}, {'D', -3, 9}, {'D', 0, 9}}},
      {"(1,,3)", 0, {{'d', 1, 1}, {'D', 3, 4}, {'D', 0, 4}}},
      {"7 7", 0, {{'d', 7, 0}, {'d', 7, 0}}},
      {"+5", 0, {{'d', 5, 1}}},
      {"X-axis 5", 0, {{'d', 0, 1}}},
      {"none here", 2, {{'d', 0, 2}, {'i', 0, 2}}},
      {"12 34", 0, {{'D', 0, 0}}},
      {"1,\n", 0, {{'d', 1, 0}, {'D', 0, 2}, {'D', 0, 2}}},
      {"7.9", 0, {{'i', 7, 0}}},
      {"-0.5", 0, {{'i', 0, 0}}},
      {".5", 0, {{'i', 0, 0}}},
      {"12.7,8", 0, {{'i', 12, 0}, {'I', 8, 5}}},
      {"a=2.5e2,1e-1", 0, {{'f', 250, 2}, {'F', 0.1f, 8}}},
      {"-x", 0, {{'d', 0, 0}}},
      {"0x10", 0, {{'d', 0, 0}}},            // decimal only
      {"-inf", 0, {{'d', 0, 0}}},
      {"1e999", 0, {{'f', 0, 0}}},  // refused (counted), see RefusedNumbers
      {"100;12.5", 0, {{'o', 12.5, 4}}},
      {"100,20;12.5", 0, {{'o', -1, 0}}},
      {"100;", 0, {{'o', -1, 0}}},
      {"100;\n", 0, {{'o', 0, 4}}},
      {"100", 0, {{'o', -1, 0}}},
  };
  for (const ScanCase& c : cases) {
    int32_t pos = c.start;
    int n = 0;
    for (const Step& s : c.steps) {
      double got = run(s.kind, pos, c.line);
      EXPECT_DOUBLE_EQ(got, s.expected) << '"' << c.line << "\" step " << n;
      EXPECT_EQ(pos, s.expected_pos) << '"' << c.line << "\" step " << n;
      ++n;
    }
  }
}

TEST(ScanFields, PositionsOutsideTheTextReadNothing) {
  double d = 5;
  char* handle = nullptr;
  for (int32_t start : {-1, 4, 1000}) {
    int32_t pos = start;
    EXPECT_DOUBLE_EQ(cfg_scan_double(pos, "1,2", d), 0);
    EXPECT_DOUBLE_EQ(cfg_scan_double_after_comma(pos, "1,2", d), 0);
    cfg_scan_quoted_string(pos, "\"a\"", handle);
    cfg_skip_blanks_and_equals(pos, "= =");
    EXPECT_EQ(pos, start);
    EXPECT_EQ(handle, nullptr);
  }
  int32_t pos = 0;
  EXPECT_DOUBLE_EQ(cfg_scan_double(pos, nullptr, d), 0);
}

TEST(ScanFields, IntegerFormsReturnTheValue) {
  int32_t pos = 0, out = 0;
  EXPECT_EQ(cfg_scan_int(pos, "T 42", out), 42);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(cfg_scan_int_after_comma(pos, "T 42, 99999999999", out), 0);  // refused, not clamped
  cfg_take_refused_numbers();
}

// Numbers of more than nine whole digits or 80 characters, and values out of the double range, read
// as 0 in the floating forms and are counted once each; the integer forms refuse what lies outside
// int32 or has 80 characters (their readers apply their own ranges) and stop at a point or exponent.
TEST(ScanFields, RefusedNumbers) {
  const std::string digits400(400, '9');
  const std::string long_fraction = "0." + std::string(90, '1');
  struct Case {
    std::string text;
    double value;      // of the floating forms
    bool refused;      // by the floating forms
    int32_t integer;   // of the integer form
    bool int_refused;  // by the integer form
  };
  const std::vector<Case> cases = {
      {"999999999", 999999999, false, 999999999, false},
      {"-999999999.5", -999999999.5, false, -999999999, false},
      {"1000000000", 0, true, 1000000000, false},
      {"2147483647", 0, true, INT32_MAX, false},
      {"-2147483649", 0, true, 0, true},
      {"4294967306", 0, true, 0, true},
      {digits400, 0, true, 0, true},
      {"1e400", 0, true, 1, false},
      {"-1e400", 0, true, -1, false},
      {"1e9", 0, true, 1, false},
      {"1e-400", 0, false, 1, false},
      {long_fraction, 0, true, 0, false},
      {"0000000000001", 1, false, 1, false},
      {"nan", 0, false, 0, false},
      {"inf", 0, false, 0, false},
  };
  cfg_take_refused_numbers();
  for (const Case& c : cases) {
    const std::string shown = c.text.substr(0, 20);
    const std::string line = "KEY " + c.text + ", " + c.text;
    double d = -1;
    float f = -1;
    int32_t i = -1;
    int32_t pos = 3;
    cfg_scan_double(pos, line.c_str(), d);
    cfg_scan_double_after_comma(pos, line.c_str(), d);
    pos = 3;
    cfg_scan_float(pos, line.c_str(), f);
    EXPECT_DOUBLE_EQ(d, c.value) << shown;
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << shown;
    EXPECT_DOUBLE_EQ(cfg_text_to_double(c.text.c_str()), c.value) << shown;
    EXPECT_EQ(cfg_take_refused_numbers(), c.refused ? 4 : 0) << shown;
    pos = 3;
    cfg_scan_int(pos, line.c_str(), i);
    EXPECT_EQ(i, c.integer) << shown;
    EXPECT_EQ(cfg_text_to_int(c.text.c_str()), c.integer) << shown;
    EXPECT_EQ(cfg_take_refused_numbers(), c.int_refused ? 2 : 0) << shown;
  }
  EXPECT_EQ(cfg_take_refused_numbers(), 0);
}

// The collector of a file read names the first line that held a refused number and counts lines.
TEST(ScanFields, RefusedLinesNameTheFirst) {
  CfgRefusedLines refused;
  cfg_take_refused_numbers();
  const char* lines[] = {"A 1\n", "B 1e400\n", "C 2\n", "D 99999999999, 99999999999\n"};
  int32_t number = 0;
  for (const char* l : lines) {
    int32_t pos = 1;
    double d = 0;
    cfg_scan_double(pos, l, d);
    cfg_scan_double_after_comma(pos, l, d);
    refused.after_line(l, ++number);
  }
  EXPECT_EQ(refused.count, 2);
  EXPECT_EQ(refused.first_number, 2);
  EXPECT_EQ(refused.first, "B 1e400");
  EXPECT_NE(refused.message("t.ttl", false).find("line 2:\nB 1e400"), std::string::npos);
  EXPECT_TRUE(CfgRefusedLines{}.message("t.ttl", false).empty());
}

// A line cut by its reader's buffer: a number the cut splits is removed whole (sign, mantissa and
// exponent), one that ends at the cut or before it stays, and the words before it stay.
TEST(ScanFields, CutLinesLoseTheNumberTheCutSplits) {
  struct Case {
    const char* kept;
    int next;  // the first character cut off
    const char* left;
  };
  const std::vector<Case> cases = {
      {"D=123", '4', "D="},
      {"D=-12.5", '7', "D="},
      {"X 1.", '5', "X "},
      {"X 1.5e", '3', "X "},
      {"X 1.5E-", '3', "X "},
      {"X 2e1", '0', "X "},
      {"X 1.5", 'e', "X "},       // the exponent is cut off
      {"X 1.5e", '-', "X "},
      {"LINE", '5', "LINE"},      // a word's last letter is no exponent
      {"X +7", '.', "X "},
      {"12345", '6', ""},
      {"D=123", ',', "D=123"},    // the number ends at the cut
      {"D=123", '\n', "D=123"},  // the line ends at the cut
      {"D=123", EOF, "D=123"},
      {"FLAT ", '1', "FLAT "},    // the number starts after the cut: nothing kept of it
      {"PEN", '5', "PEN"},        // a word, not a number, ends at the cut
      {"", '5', ""},
  };
  for (const Case& c : cases) {
    std::string text = c.kept;
    text.push_back('\0');
    const size_t n = cfg_drop_cut_number(text.data(), std::strlen(c.kept), c.next);
    EXPECT_EQ(n, std::strlen(c.left)) << c.kept;
    EXPECT_STREQ(text.c_str(), c.left) << c.kept;
  }
  CfgRefusedLines refused;
  refused.after_cut_line(7, 1024);
  refused.after_cut_line(9, 1024);
  EXPECT_TRUE(refused.any());
  EXPECT_EQ(refused.count, 0);
  const std::string m = refused.message("t.ttl", false);
  EXPECT_NE(m.find("2 lines are longer than 1024 characters"), std::string::npos) << m;
  EXPECT_NE(m.find("line 7."), std::string::npos) << m;
  EXPECT_FALSE(refused.message("t.ttl", true).empty());
}

TEST(ScanFields, QuotedStrings) {
  struct Case {
    const char* line;
    int32_t start;
    bool found;
    const char* text;
    int32_t pos;
  };
  const std::vector<Case> cases = {
      {"T1 \"End mill 6\" D6", 0, true, "End mill 6", 14},
      {"\"\" rest", 0, true, "", 1},
      {"N \"open ended", 0, false, "", 7},
      {"N \"open", 0, false, "", 7},
      {"NAME x\ty", 1, false, "", 4},
      {"plain", 0, false, "", 5},
  };
  for (const Case& c : cases) {
    int32_t pos = c.start;
    char* handle = new char[4]{'o', 'l', 'd', '\0'};
    cfg_scan_quoted_string(pos, c.line, handle);
    EXPECT_EQ(handle != nullptr, c.found) << c.line;
    if (handle != nullptr) {
      EXPECT_STREQ(handle, c.text) << c.line;
    }
    EXPECT_EQ(pos, c.pos) << c.line;
    cfg_release_string(handle);
    EXPECT_EQ(handle, nullptr);

    std::string text = "old";
    pos = c.start;
    EXPECT_EQ(cfg_scan_quoted_text(pos, c.line, text), c.found ? 1 : 0) << c.line;
    EXPECT_EQ(text, c.text) << c.line;
    EXPECT_EQ(pos, c.pos) << c.line;
  }
}

TEST(ScanFields, SkipBlanksAndEquals) {
  struct Case {
    const char* line;
    int32_t start;
    int32_t pos;
  };
  const std::vector<Case> cases = {{"KEY  12", 3, 5}, {"KEY= 12", 3, 5}, {"KEY\t12", 3, 3}, {"KEY = ", 3, 6}};
  for (const Case& c : cases) {
    int32_t pos = c.start;
    cfg_skip_blanks_and_equals(pos, c.line);
    EXPECT_EQ(pos, c.pos) << c.line;
  }
  // After a tab the number scan still finds the number.
  int32_t pos = 3;
  double v = 0;
  cfg_skip_blanks_and_equals(pos, "KEY\t12");
  EXPECT_DOUBLE_EQ(cfg_scan_double(pos, "KEY\t12", v), 12);
}

TEST(ScanFields, KeywordPrefixIgnoresCase) {
  EXPECT_EQ(cfg_value_is("ONLINE", "ON"), 1);
  EXPECT_EQ(cfg_value_is("nothing", "NO"), 1);
  EXPECT_EQ(cfg_value_is("N", "NO"), 0);
  EXPECT_EQ(cfg_value_is("", "NO"), 0);
  EXPECT_EQ(cfg_value_is("appendix", "APPEN"), 1);
  EXPECT_EQ(cfg_value_is(nullptr, "NO"), 0);
}

TEST(ScanFields, WholeValueConversions) {
  EXPECT_DOUBLE_EQ(cfg_text_to_double("  +2.5mm"), 2.5);
  EXPECT_DOUBLE_EQ(cfg_text_to_double("abc"), 0);
  EXPECT_EQ(cfg_text_to_int(" -12.9"), -12);
  EXPECT_EQ(cfg_text_to_int("AUTO"), 0);
}

}  // namespace

}  // namespace scan_fields_test
