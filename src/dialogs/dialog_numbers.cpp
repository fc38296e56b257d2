// Number fields of the dialogs (see dialog_numbers.h).
#include "dialogs/dialog_numbers.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first DIALOG_FIELD_MAX_CHARS characters of text, zero-terminated.
struct FieldText {
  char chars[DIALOG_TEXT_BUFFER_SIZE] = {};
  explicit FieldText(const char* text) {
    if (text == nullptr) return;
    size_t n = 0;
    while (n < static_cast<size_t>(DIALOG_FIELD_MAX_CHARS) && text[n] != '\0') ++n;
    std::memcpy(chars, text, n);
    chars[n] = '\0';
  }
};

// True when format holds exactly one printf conversion (no '*', no length modifier other than a
// harmless 'l' before a floating conversion) whose letter is one of `letters`; "%%" is plain text.
bool one_conversion(const char* format, const char* letters) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
    while (is_digit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (is_digit(*p)) ++p;
    }
    if (*p == 'l' && std::strchr("fFeEgG", p[1]) != nullptr && p[1] != '\0') ++p;
    if (*p == '\0' || std::strchr(letters, *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

// The locale's decimal point in the text becomes "." (the toolkit may have set the user's locale).
std::string with_full_stop(const char* text) {
  std::string s = text;
  const char* point = std::localeconv()->decimal_point;
  if (point == nullptr || point[0] == '\0' || std::strcmp(point, ".") == 0) return s;
  const size_t at = s.find(point);
  if (at != std::string::npos) s.replace(at, std::strlen(point), ".");
  return s;
}

// A printf of one conversion into the field's bounded buffer; the text, or nothing when it would
// not fit.
template <typename T>
bool format_bounded(const char* format, T value, std::string& out) {
  char dialog_text_buffer[DIALOG_TEXT_BUFFER_SIZE];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(dialog_text_buffer, sizeof dialog_text_buffer, format, value);
#pragma GCC diagnostic pop
  if (n < 0 || n > DIALOG_FIELD_MAX_CHARS) return false;
  out = with_full_stop(dialog_text_buffer);
  return true;
}

}  // namespace

std::string dlg_format_number(const char* format, double value) {
  if (!one_conversion(format, "fFeEgG")) return {};
  std::string text;
  if (format_bounded(format, value, text)) return text;
  format_bounded(DIALOG_SHORT_NUMBER_FORMAT, value, text);  // at most 13 characters
  return text;
}

std::string dlg_format_integer(const char* format, int32_t value) {
  if (!one_conversion(format, "di")) return {};
  std::string text;
  if (format_bounded(format, value, text)) return text;
  format_bounded("%d", value, text);  // at most 11 characters
  return text;
}

int32_t dlg_scan_number(const char* text, double* value) {
  const FieldText field(text);
  const char* s = field.chars;
  int32_t i = 0;
  while (is_blank(s[i])) ++i;
  const int32_t start = i;
  if (s[i] == '+' || s[i] == '-') ++i;
  int32_t digits = 0;
  while (is_digit(s[i])) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return -1;
  // An exponent counts only with at least one digit ("1e" is 1 followed by text).
  if (s[i] == 'e' || s[i] == 'E') {
    int32_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (is_digit(s[j])) {
      while (is_digit(s[j])) ++j;
      i = j;
    }
  }
  if (value != nullptr) {
    // strtod reads the locale's decimal point: the checked text is handed over in that form.
    std::string number(s + start, static_cast<size_t>(i - start));
    const char* point = std::localeconv()->decimal_point;
    const size_t dot = number.find('.');
    if (dot != std::string::npos && point != nullptr && point[0] != '\0') number.replace(dot, 1, point);
    *value = std::strtod(number.c_str(), nullptr);
  }
  return i;
}

double dlg_read_number(const char* text) {
  double value = 0.0;
  if (dlg_scan_number(text, &value) < 0) return 0.0;
  return value;
}

int32_t dlg_read_integer(const char* text) {
  const FieldText field(text);
  const char* s = field.chars;
  int32_t i = 0;
  while (is_blank(s[i])) ++i;
  const bool negative = s[i] == '-';
  if (s[i] == '+' || s[i] == '-') ++i;
  int64_t magnitude = 0;
  constexpr int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; is_digit(s[i]); ++i) {
    magnitude = magnitude * 10 + (s[i] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  const int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t dlg_parse_value_expression(const char* text, double* value) {
  const FieldText field(text);
  double a = 0.0;
  const int32_t end = dlg_scan_number(field.chars, &a);
  if (value != nullptr) *value = end < 0 ? 0.0 : a;
  if (end < 0) return 0;
  const char* op = std::strpbrk(field.chars + end, "-+*/");
  if (op == nullptr) return 0;
  double b = 0.0;
  if (dlg_scan_number(op + 1, &b) < 0) return 0;  // no second operand: a stays
  double result = a;
  switch (*op) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    default: result = b != 0.0 ? a / b : a; break;
  }
  if (value != nullptr) *value = result;
  return 1;
}
