// Text-field scanners: numbers, quoted names and separators of the definition-file lines.
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "definitions/settings.h"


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
  std::string number(text, n);
  return std::strtod(number.c_str(), nullptr);
}

int32_t to_int(const char* text) {
  long v = std::strtol(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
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
