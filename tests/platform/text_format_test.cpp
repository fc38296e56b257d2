// Texts formatted to their own length: a number of any size is written whole.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/text_format.h"

namespace text_format_test {

TEST(TextFormat, NumbersOfAnySizeAreWrittenWhole) {
  EXPECT_EQ(plat_format("%9.3f", 12.5), "   12.500");
  EXPECT_EQ(plat_format("%s-%d", "T", 7), "T-7");
  EXPECT_EQ(plat_format("%s", ""), "");
  // The largest doubles: 309 whole digits, sign, point and decimals, around a text.
  const std::string most = plat_format("(%f)", -DBL_MAX);
  EXPECT_EQ(most.size(), 2u + 317u);
  EXPECT_EQ(most.substr(0, 12), "(-1797693134");
  EXPECT_EQ(most.substr(most.size() - 8), ".000000)");
  // Seeded values of every magnitude: the text is what printf writes into a buffer large enough.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-320.0, 308.0);
  for (int i = 0; i < 200; ++i) {
    const double v = (rng() % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(rng));
    char big[1024];
    std::snprintf(big, sizeof big, "X%9.3f Y%e", v, v);
    EXPECT_EQ(plat_format("X%9.3f Y%e", v, v), big);
  }
}

}  // namespace text_format_test
