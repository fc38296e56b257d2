// Number fields: the number reading, the expression entry, and the bounded writing of a value.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include <unistd.h>

#include "dialogs/dialog_numbers.h"

namespace dialog_numbers_test {

namespace {

TEST(DialogNumberReading, LeadingNumberAfterBlanksTrailingTextIgnored) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"12abc", 12},     {"", 0},          {"abc", 0},        {"  -3.5e2x", -350}, {"+7", 7},
      {".5", 0.5},       {"5.", 5},        {".", 0},          {"-", 0},            {"1e", 1},
      {"1e+", 1},        {"2e-3", 0.002},  {"0x10", 0},       {"inf", 0},          {"nan", 0},
      {"\t 8 9", 8},     {"1e999", inf},   {"-1e999", -inf},  {"1e-999", 0},       {"12,5", 12},
      // Only the first 24 characters count: a number starting after them is not seen.
      {"                        5", 0},   {"                       5", 5},
      {"123456789012345678901234567", 123456789012345678901234.0},
  };
  for (const Case& c : cases) EXPECT_EQ(dlg_read_number(c.text), c.want) << '"' << c.text << '"';
  EXPECT_EQ(dlg_read_number(nullptr), 0.0);
}

TEST(DialogNumberReading, IntegerFieldsTakeTheLeadingIntegerHeldToRange) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"12abc", 12}, {"", 0}, {"12.7", 12}, {" -4", -4}, {"+9", 9}, {"1e3", 1}, {"x1", 0},
      {"2147483647", 2147483647}, {"99999999999", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(dlg_read_integer(c.text), c.want) << '"' << c.text << '"';
}

TEST(DialogExpressionEntry, OneOperatorAfterTheWholeFirstNumber) {
  struct Case {
    const char* text;
    double want;
    int32_t returned;
  } cases[] = {
      {"3+4", 7, 1},
      {" 12.5 * 2", 25, 1},
      {"-5-3", -8, 1},
      {"7/0", 7, 1},
      {"+5", 5, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"12", 12, 0},
      {"3+4+5", 7, 1},      // a second operator is ignored
      {"6/4 and more", 1.5, 1},
      {"5- -3", 8, 1},
      {"5 x * 3", 15, 1},
      // An exponent's sign belongs to its number: the operator is searched after it.
      {"2e-3", 0.002, 0},
      {"2e-3*2", 0.004, 1},
      {"1e+2-1", 99, 1},
      // Without a second operand the first one stays.
      {"5*", 5, 0},
      {"5-", 5, 0},
      {"5/abc", 5, 0},
      {"1e+", 1, 0},
  };
  for (const Case& c : cases) {
    double v = -123.0;
    EXPECT_EQ(dlg_parse_value_expression(c.text, &v), c.returned) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(v, c.want) << '"' << c.text << '"';
  }
}

TEST(DialogExpressionEntry, ReadsNoFurtherThanTheFieldHolds) {
  double v = 0;
  // Nineteen blanks, 1, blanks and +5: the 5 as the 24th character is read, as the 25th it is not.
  EXPECT_EQ(dlg_parse_value_expression("                   1  +5", &v), 1);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(dlg_parse_value_expression("                   1   +5", &v), 0);
  EXPECT_EQ(v, 1);
}

TEST(DialogNumberWriting, FieldFormats) {
  EXPECT_EQ(dlg_format_number("%8.3f", 12.5), "  12.500");
  EXPECT_EQ(dlg_format_number("%5.3f", 0.25), "0.250");
  EXPECT_EQ(dlg_format_number("%10.3f", -1.0), "    -1.000");
  EXPECT_EQ(dlg_format_number("%4.2f", 1.0), "1.00");
  EXPECT_EQ(dlg_format_number("X=%8.4f%%", 1.0), "X=  1.0000%");
  EXPECT_EQ(dlg_format_number("%lf", 2.0), "2.000000");
  EXPECT_EQ(dlg_format_integer("%d", 42), "42");
  EXPECT_EQ(dlg_format_integer("%10d", -7), "        -7");
}

TEST(DialogNumberWriting, AFormatThatIsNotOneConversionOfItsTypeGivesNothing) {
  for (const char* format : {"%s", "%d", "%8.3f%8.3f", "abc", "%*f", "%8.3", "%", "%Lf", "%hf"})
    EXPECT_EQ(dlg_format_number(format, 1.0), "") << format;
  for (const char* format : {"%f", "%s", "%ld", "%lld", "%d%d", "%x"}) EXPECT_EQ(dlg_format_integer(format, 1), "") << format;
  EXPECT_EQ(dlg_format_number(nullptr, 1.0), "");
}

// A value whose text would not fit the 25-character buffer is shown short, never cut or overrun.
TEST(DialogNumberWriting, TooLongATextIsShownInTheShortForm) {
  EXPECT_EQ(dlg_format_number("%8.3f", 1e30), "1e+30");
  EXPECT_EQ(dlg_format_number("%8.3f", -1e30), "-1e+30");
  EXPECT_EQ(dlg_format_number("%10.3f", 123456789012345678901.0), "1.23457e+20");
  EXPECT_EQ(dlg_format_number("%30.3f", 1.0), "1");
  EXPECT_EQ(dlg_format_number("%8.3f", 12345678901234567.0), "12345678901234568.000");  // 21: fits
  EXPECT_EQ(dlg_format_integer("%30d", 5), "5");
  const double values[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_TRUE_MIN, 1e22, -1e21, std::nan(""),
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const char* format : {"%8.3f", "%5.3f", "%9.3f", "%10.3f", "%4.2f", "%8.4f", "%.20f", "%-24.3f", "%+#024.3f", "%e", "%G"})
    for (double v : values) {
      const std::string text = dlg_format_number(format, v);
      EXPECT_FALSE(text.empty()) << format << ' ' << v;
      EXPECT_LE(text.size(), static_cast<size_t>(DIALOG_FIELD_MAX_CHARS)) << format << ' ' << v;
      // What is shown reads back as the value, to the short form's six digits.
      if (std::isfinite(v) && std::fabs(v) > 1.0) {
        EXPECT_NEAR(dlg_read_number(text.c_str()) / v, 1.0, 1e-5) << format << ' ' << text;
      }
    }
  for (int32_t v : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    for (const char* format : {"%d", "%10d", "%24d", "%25d", "%-40d"}) {
      const std::string text = dlg_format_integer(format, v);
      EXPECT_LE(text.size(), static_cast<size_t>(DIALOG_FIELD_MAX_CHARS)) << format;
      EXPECT_EQ(dlg_read_integer(text.c_str()), v) << format;
    }
}

// The toolkit sets the user's locale: fields still show and read a full stop.
TEST(DialogNumberWriting, DecimalPointIsAFullStopInAnyLocale) {
  const std::string kept = std::setlocale(LC_NUMERIC, nullptr);
  bool found = false;
  // The environment's own (a comma locale there), else one of the usual comma locales.
  for (const char* name : {"", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
    if (std::setlocale(LC_NUMERIC, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ".") != 0) {
      found = true;
      break;
    }
  // A fresh machine has none of them: one made here from its numeric part alone (localedef of the C
  // library, with the character maps of the package locales) in a scratch folder.
  const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("zorvek_dialog_comma_" + std::to_string(::getpid()));
  if (!found) {
    std::filesystem::create_directories(made);
    std::ofstream(made / "comma.def") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                         "grouping 3;3\nEND LC_NUMERIC\n";
    // It warns of the categories the definition leaves out, and says so in its exit code.
    [[maybe_unused]] const int status = std::system(("localedef -c -i '" + (made / "comma.def").string() + "' '" +
                                                     (made / "zorvek_comma").string() + "' > /dev/null 2>&1")
                                                        .c_str());
    setenv("LOCPATH", made.c_str(), 1);
    found = std::setlocale(LC_NUMERIC, "zorvek_comma") != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    unsetenv("LOCPATH");
  }
  std::error_code ignored;
  std::filesystem::remove_all(made, ignored);
  if (!found) {
    std::setlocale(LC_NUMERIC, kept.c_str());
    GTEST_SKIP() << "no locale with a decimal comma installed, and none could be made (localedef, package locales)";
  }
  const std::string text = dlg_format_number("%8.3f", 12.5);
  const double read = dlg_read_number("1.25");
  double expression = 0;
  dlg_parse_value_expression("2.5*2.5", &expression);
  std::setlocale(LC_NUMERIC, kept.c_str());
  EXPECT_EQ(text, "  12.500");
  EXPECT_EQ(read, 1.25);
  EXPECT_EQ(expression, 6.25);
}

}  // namespace

}  // namespace dialog_numbers_test
