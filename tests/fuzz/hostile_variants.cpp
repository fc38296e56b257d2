// Hostile variants of a seed input (see hostile_variants.h).
#include "hostile_variants.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <random>

namespace {

struct Token {
  size_t start;
  size_t length;
  bool number;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Numbers: an optional minus, digits with an optional point (or a point and digits), an optional
// exponent. Words: a letter followed by at least one more letter, digit or '_'; the digits that end
// a word are a number too. A single letter is an NC address and stays, so that the number after it
// is what changes.
std::vector<Token> tokens_of(const std::string& text) {
  std::vector<Token> out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    const bool starts_number = is_digit(c) || (c == '.' && i + 1 < n && is_digit(text[i + 1])) ||
                               (c == '-' && i + 1 < n && (is_digit(text[i + 1]) || text[i + 1] == '.'));
    if (starts_number) {
      size_t j = i + (c == '-' ? 1 : 0);
      while (j < n && (is_digit(text[j]) || text[j] == '.')) ++j;
      if (j < n && (text[j] == 'e' || text[j] == 'E') && j + 1 < n && is_digit(text[j + 1])) {
        j += 1;
        while (j < n && is_digit(text[j])) ++j;
      }
      out.push_back({i, j - i, true});
      i = j;
    } else if (is_letter(c)) {
      size_t j = i + 1;
      while (j < n && (is_letter(text[j]) || is_digit(text[j]))) ++j;
      if (j - i >= 2) {
        out.push_back({i, j - i, false});
        // A word that ends in digits names a variable or a cycle by number (VC1, CYCLE800, OO88):
        // its digits are a number token of their own, so the index becomes hostile too.
        size_t d = j;
        while (d > i + 1 && is_digit(text[d - 1])) --d;
        if (d < j) out.push_back({d, j - d, true});
      }
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

const std::vector<std::string>& hostile_numbers() {
  static const std::vector<std::string> list = {
      std::string(400, '9'),
      "1" + std::string(81, '0'),
      "0." + std::string(398, '1'),
      "1e400",
      "-1e400",
      "1e-400",
      "nan",
      "-nan",
      "inf",
      "-inf",
      "infinity",
      "0x7fffffff",
      "0x1p9999",
      "2147483648",
      "-2147483649",
      "4294967296",
      "9223372036854775808",
      "-9223372036854775809",
      "99999999999",
      "1.7976931348623157e308",
      "-99999999999.999",
      "1e10",
      "-0",
      "-",
      ".",
      // Values a reader takes whole, whose sums, products and quotients leave every range: the
      // largest and smallest doubles, a denormal, and the largest numbers of nine whole digits.
      "1e308",
      "-1e308",
      "1e-320",
      "-1.7976931348623157e308",
      "999999999",
      "-999999999.999",
      "0.000001",
      // The edges of the integer types and of the tables a number indexes (an entry before the
      // first, one past a table of 1,000 or 65,536), and forms no dialect writes: two points, a
      // decimal comma and an exponent.
      "2147483647",
      "-2147483648",
      "-1",
      "1000",
      "65536",
      "1.2.3",
      "1,5",
      "1e5",
      // Spellings a careless conversion takes: a run of signs, leading zeros past any width, a
      // point with 400 digits after it, the words of NaN and infinity in other cases, a signed
      // exponent beyond the double range, a point at either end, an explicit plus and an upper-case
      // hexadecimal.
      "+-+-5",
      "--5",
      std::string(400, '0') + "12.5",
      "1." + std::string(400, '3'),
      "NaN",
      "NAN",
      "Infinity",
      "-INF",
      "1e+400",
      "1E-400",
      "5.",
      "+5",
      "0X1F",
  };
  return list;
}

std::string replaced(const std::string& text, const Token& t, const std::string& by) {
  return text.substr(0, t.start) + by + text.substr(t.start + t.length);
}

// Whole-input forms that need no token.
std::vector<HostileVariant> whole_input_forms(const std::string& text, std::mt19937_64& rng) {
  std::vector<HostileVariant> out;
  std::string no_final = text;
  while (!no_final.empty() && (no_final.back() == '\n' || no_final.back() == '\r')) no_final.pop_back();
  out.push_back({"no final new line", no_final});
  std::string cr_only;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    cr_only += text[i] == '\n' ? '\r' : text[i];
  }
  out.push_back({"CR-only line ends", cr_only});
  if (!text.empty()) {
    std::string nul = text;
    nul.insert(nul.begin() + static_cast<std::ptrdiff_t>(rng() % text.size()), '\0');
    out.push_back({"a NUL byte inside", nul});
  }
  // A line of 100,000 characters: the first line repeated, and one long run of digits.
  const size_t first_end = std::min(text.find('\n'), text.size());
  std::string line = text.substr(0, first_end);
  if (line.empty()) line = "X";
  std::string long_line;
  while (long_line.size() < 100000) long_line += line;
  out.push_back({"a first line of 100,000 characters", long_line + "\n" + text});
  out.push_back({"a line of 100,000 digits", text + std::string(100000, '7') + "\n"});
  // Every number at once: the largest a reader takes (sums, scaled and rotated positions, offsets
  // and counts grow past any range by arithmetic), the smallest (radii, pitches and tolerances that
  // make step counts huge), and the lines repeated, so that incremental moves add up.
  const std::vector<Token> tokens = tokens_of(text);
  for (const char* by : {"999999999", "-999999999.999", "0.000001"}) {
    std::string all;
    size_t at = 0;
    for (const Token& t : tokens) {
      if (!t.number) continue;
      all += text.substr(at, t.start - at);
      all += by;
      at = t.start + t.length;
    }
    all += text.substr(at);
    out.push_back({std::string("every number ") + by, all});
  }
  std::string repeated;
  while (repeated.size() < 20 * text.size() && repeated.size() < 200000) repeated += text + "\n";
  out.push_back({"the input 20 times", repeated});
  // A number across the edge of a line reader's buffer: blanks before one number of the input move
  // it so that the edge falls inside it (the readers keep 255, 257, 1023, 1024 or 1027 characters).
  std::vector<size_t> numbers;
  for (size_t k = 0; k < tokens.size(); ++k)
    if (tokens[k].number) numbers.push_back(k);
  if (!numbers.empty()) {
    static const size_t edges[] = {255, 257, 1023, 1024, 1027, 4095, 4096};
    for (int round = 0; round < 2; ++round) {
      const Token& t = tokens[numbers[rng() % numbers.size()]];
      const size_t edge = edges[rng() % (sizeof edges / sizeof edges[0])];
      const size_t line_start = text.rfind('\n', t.start) == std::string::npos ? 0 : text.rfind('\n', t.start) + 1;
      const size_t column = t.start - line_start;
      const size_t target = edge - std::min<size_t>(edge, std::max<size_t>(t.length / 2, 1));
      if (column >= target) continue;
      std::string moved = text;
      moved.insert(t.start, target - column, ' ');
      out.push_back({"a number across column " + std::to_string(edge) + " at offset " + std::to_string(t.start),
                     moved});
    }
  }
  return out;
}

}  // namespace

std::vector<HostileVariant> hostile_variants(const std::string& seed_input, uint64_t seed, size_t per_input) {
  std::mt19937_64 rng(seed ^ (std::hash<std::string>{}(seed_input) * 0x9E3779B97F4A7C15ULL));
  std::vector<HostileVariant> out = whole_input_forms(seed_input, rng);
  std::vector<Token> tokens = tokens_of(seed_input);
  if (per_input != 0 && tokens.size() > per_input) {
    std::shuffle(tokens.begin(), tokens.end(), rng);
    tokens.resize(per_input);
    std::sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) { return a.start < b.start; });
  }
  const std::vector<std::string>& numbers = hostile_numbers();
  for (const Token& t : tokens) {
    const std::string original = seed_input.substr(t.start, t.length);
    std::string by;
    if (t.number) {
      by = numbers[rng() % numbers.size()];
    } else {
      by.assign(5000, original[0]);
      for (size_t k = 1; k < by.size(); ++k) by[k] = original[k % original.size()];
    }
    std::string shown = by.size() > 24 ? by.substr(0, 12) + "...(" + std::to_string(by.size()) + ")" : by;
    std::string was = original.size() > 24 ? original.substr(0, 24) + "..." : original;
    out.push_back({"offset " + std::to_string(t.start) + ": " + was + " -> " + shown, replaced(seed_input, t, by)});
  }
  return out;
}
