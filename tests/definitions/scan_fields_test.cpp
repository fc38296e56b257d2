#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/settings.h"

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
      {"1e999", 0, {{'f', 3.4028234663852886e38, 0}}},  // limited to the float range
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
  EXPECT_EQ(cfg_scan_int_after_comma(pos, "T 42, 99999999999", out), INT32_MAX);  // no overflow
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
