// Text-field scanners: numbers, quoted names and separators of the definition-file lines.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "definitions/settings.h"
#include "definitions/refused_numbers.h"


namespace {

// A position the scanners may read from: inside the text or on its terminator.
bool valid_position(const char* line, int32_t pos) {
  return line != nullptr && pos >= 0 && std::strlen(line) >= static_cast<size_t>(pos);
}

bool is_number_start(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '\n';
}

// Offset of the first number-start character at or after pos, or -1.
int32_t find_number_start(const char* line, int32_t pos) {
  for (int32_t i = pos; line[i] != '\0'; ++i)
    if (is_number_start(line[i])) return i;
  return -1;
}

int32_t find_char(const char* line, int32_t pos, char wanted) {
  for (int32_t i = pos; line[i] != '\0'; ++i)
    if (line[i] == wanted) return i;
  return -1;
}

// Numbers a definition file may hold: at most nine whole digits and fewer than 80 characters.
// A longer or larger one (400 digits, 1e400) is refused: it reads as 0 and is counted, so the
// reader can say which line held it instead of using a value no one wrote.
constexpr size_t kNumberTextMax = 79;
constexpr double kNumberMagnitudeLimit = 1e9;  // ten whole digits
thread_local int32_t refused_numbers = 0;

double refuse_number() {
  ++refused_numbers;
  return 0.0;
}

// Decimal floating conversion: optional sign, digits, optional point with digits, optional
// exponent. Only this form is converted (no hexadecimal, infinity or NaN words); no number gives 0.
double to_double(const char* text) {
  size_t n = 0;
  if (text[n] == '+' || text[n] == '-') ++n;
  size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(text[n]))) ++n, ++digits;
  if (text[n] == '.') {
    ++n;
    while (std::isdigit(static_cast<unsigned char>(text[n]))) ++n, ++digits;
  }
  if (digits == 0) return 0.0;
  if (text[n] == 'e' || text[n] == 'E') {
    size_t e = n + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(text[e]))) {
      while (std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
      n = e;
    }
  }
  if (n > kNumberTextMax) return refuse_number();
  std::string number(text, n);
  const double v = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) >= kNumberMagnitudeLimit) return refuse_number();
  return v;
}

// Integer conversion: optional sign and decimal digits, fewer than 80 characters, inside int32 (a
// reader's own range then applies, such as the nearest allowed value with a message).
int32_t to_int(const char* text) {
  size_t n = 0;
  if (text[n] == '+' || text[n] == '-') ++n;
  const size_t first_digit = n;
  while (std::isdigit(static_cast<unsigned char>(text[n]))) ++n;
  if (n == first_digit) return 0;
  if (n > kNumberTextMax) return static_cast<int32_t>(refuse_number());
  const long long v = std::strtoll(std::string(text, n).c_str(), nullptr, 10);
  if (v > INT32_MAX || v < INT32_MIN)
    return static_cast<int32_t>(refuse_number());
  return static_cast<int32_t>(v);
}

// Number scan from pos: the position moves to the number's first character.
template <typename Convert>
auto scan_plain(int32_t& pos, const char* line, Convert convert) -> decltype(convert("")) {
  if (!valid_position(line, pos)) return 0;
  int32_t p = find_number_start(line, pos);
  if (p < 0) return 0;
  pos = p;
  return convert(line + p);
}

template <typename Convert>
auto scan_after_comma(int32_t& pos, const char* line, Convert convert) -> decltype(convert("")) {
  if (!valid_position(line, pos)) return 0;
  int32_t comma = find_char(line, pos, ',');
  if (comma < 0) return 0;
  pos = comma;
  return scan_plain(pos, line, convert);
}

// Single precision; values beyond its range are limited to the largest float.
float to_float(const char* text) {
  double d = to_double(text);
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

}  // namespace

double cfg_scan_double(int32_t& pos, const char* line, double& result) {
  result = scan_plain(pos, line, to_double);
  return result;
}

double cfg_scan_double_after_comma(int32_t& pos, const char* line, double& result) {
  result = scan_after_comma(pos, line, to_double);
  return result;
}

int32_t cfg_scan_int(int32_t& pos, const char* line, int32_t& result) {
  result = scan_plain(pos, line, to_int);
  return result;
}

int32_t cfg_scan_int_after_comma(int32_t& pos, const char* line, int32_t& result) {
  result = scan_after_comma(pos, line, to_int);
  return result;
}

float cfg_scan_float(int32_t& pos, const char* line, float& result) {
  result = scan_plain(pos, line, to_float);
  return result;
}

float cfg_scan_float_after_comma(int32_t& pos, const char* line, float& result) {
  result = scan_after_comma(pos, line, to_float);
  return result;
}

float cfg_scan_optional_float(int32_t& pos, const char* line, float& result) {
  result = -1.0f;
  if (!valid_position(line, pos)) return result;
  int32_t semicolon = find_char(line, pos, ';');
  if (semicolon < 0) return result;
  int32_t number = find_number_start(line, semicolon);
  if (number < 0) return result;
  int32_t comma = find_char(line, pos, ',');
  if (comma >= 0 && comma < number) return result;  // the ';' belongs to a later field
  pos = number;
  result = to_float(line + number);
  return result;
}

int32_t cfg_take_refused_numbers() {
  const int32_t n = refused_numbers;
  refused_numbers = 0;
  return n;
}

void CfgRefusedLines::after_line(const char* line, int32_t number) {
  if (cfg_take_refused_numbers() == 0) return;
  if (count++ > 0) return;
  first_number = number;
  first.assign(line != nullptr ? line : "");
  while (!first.empty() && (first.back() == '\n' || first.back() == '\r')) first.pop_back();
  if (first.size() > 200) first = first.substr(0, 200) + "...";
}

void CfgRefusedLines::after_cut_line(int32_t number, int32_t kept) {
  if (cut_count++ > 0) return;
  first_cut_number = number;
  cut_length = kept;
}

std::string CfgRefusedLines::message(const std::string& file, bool japanese) const {
  std::string out;
  if (count > 0) {
    const std::string n = std::to_string(count);
    const std::string at = std::to_string(first_number);
    if (japanese)
      out = file + ": " + n + " 行に 9 桁を超える整数部または 80 文字以上の数値があり、0 として読みました。最初は " + at +
            " 行目:\n" + first;
    else
      out = file + ": " + n + (count == 1 ? " line holds" : " lines hold") +
            " a number of more than nine whole digits or 80 characters; it reads as 0. The first, line " + at + ":\n" +
            first;
  }
  if (cut_count > 0) {
    const std::string n = std::to_string(cut_count);
    const std::string at = std::to_string(first_cut_number);
    const std::string kept = std::to_string(cut_length);
    if (!out.empty()) out += "\n";
    if (japanese)
      out += file + ": " + n + " 行が " + kept + " 文字を超えています。超えた部分は読まず、そこで切れた数値も読みません。最初は " +
             at + " 行目です。";
    else
      out += file + ": " + n + (cut_count == 1 ? " line is" : " lines are") + " longer than " + kept +
             " characters; the rest of the line is ignored, and a number the cut splits is not read. The first, line " +
             at + ".";
  }
  return out;
}

size_t cfg_drop_cut_number(char* line, size_t length, int next) {
  if (line == nullptr || length == 0) return length;
  const auto mantissa = [](int c) { return (c >= '0' && c <= '9') || c == '.'; };
  const auto exponent = [](int c) { return c == 'e' || c == 'E'; };
  const auto sign = [](int c) { return c == '+' || c == '-'; };
  const auto at = [line](size_t i) { return static_cast<int>(static_cast<unsigned char>(line[i])); };
  const int last = at(length - 1);
  const bool after_mantissa = length >= 2 && mantissa(at(length - 2));
  // Does the text cut off go on with the number the kept text ends in?
  const bool continues = (mantissa(next) && (mantissa(last) || sign(last) || (exponent(last) && after_mantissa) ||
                                             (sign(last) && length >= 2 && exponent(at(length - 2))))) ||
                         (exponent(next) && mantissa(last)) || (sign(next) && exponent(last) && after_mantissa);
  if (!continues) return length;
  size_t n = length;
  while (n > 0 && mantissa(at(n - 1))) --n;
  if (n >= 3 && sign(at(n - 1)) && exponent(at(n - 2)) && mantissa(at(n - 3))) n -= 2;
  else if (n >= 2 && exponent(at(n - 1)) && mantissa(at(n - 2))) n -= 1;
  while (n > 0 && mantissa(at(n - 1))) --n;
  if (n > 0 && sign(at(n - 1))) --n;
  line[n] = '\0';
  return n;
}

void cfg_release_string(char*& handle) {
  delete[] handle;
  handle = nullptr;
}

namespace {

// Offset of the first blank or tab at or after pos, or the end of the text.
int32_t blank_or_end(const char* line, int32_t pos) {
  int32_t i = pos;
  while (line[i] != '\0' && line[i] != ' ' && line[i] != '\t') ++i;
  return i;
}

// Finds the quoted text from pos: 1 with its start and length, 0 with the position to move to.
int32_t find_quoted(const char* line, int32_t& pos, int32_t& start, int32_t& length) {
  int32_t open = find_char(line, pos, '"');
  if (open < 0) {
    pos = blank_or_end(line, pos);
    return 0;
  }
  int32_t close = find_char(line, open + 1, '"');
  if (close < 0) {
    pos = blank_or_end(line, open + 1);
    return 0;
  }
  start = open + 1;
  length = close - start;
  pos = close;
  return 1;
}

}  // namespace

void cfg_scan_quoted_string(int32_t& pos, const char* line, char*& handle) {
  cfg_release_string(handle);
  if (!valid_position(line, pos)) return;
  int32_t start = 0, length = 0;
  if (!find_quoted(line, pos, start, length)) return;
  handle = new char[static_cast<size_t>(length) + 1];
  std::memcpy(handle, line + start, static_cast<size_t>(length));
  handle[length] = '\0';
}

int32_t cfg_scan_quoted_text(int32_t& pos, const char* line, std::string& text) {
  text.clear();
  if (!valid_position(line, pos)) return 0;
  int32_t start = 0, length = 0;
  if (!find_quoted(line, pos, start, length)) return 0;
  text.assign(line + start, static_cast<size_t>(length));
  return 1;
}

void cfg_skip_blanks_and_equals(int32_t& pos, const char* line) {
  if (!valid_position(line, pos)) return;
  while (line[pos] == ' ' || line[pos] == '=') ++pos;
}

int32_t cfg_value_is(const char* value, const char* keyword) {
  if (value == nullptr || keyword == nullptr) return 0;
  for (size_t i = 0; keyword[i] != '\0'; ++i) {
    if (value[i] == '\0') return 0;
    if (std::toupper(static_cast<unsigned char>(value[i])) !=
        std::toupper(static_cast<unsigned char>(keyword[i])))
      return 0;
  }
  return 1;
}

double cfg_text_to_double(const char* text) {
  if (text == nullptr) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  return to_double(text);
}

int32_t cfg_text_to_int(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  return to_int(text);
}
