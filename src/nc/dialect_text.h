// Text helpers of the dialect sub-parsers: blanks, integers and decimals read as written from a
// NUL-terminated line, and the comma search of argument lists. Each stops at the end of the text.
// Pure functions; nothing allocates.
#pragma once

#include <cstdint>

#include "nc/word_readers.h"

namespace nc_text {

inline int32_t skip_blanks(int32_t p, const char* line)
{
    while (line[p] == ' ' || line[p] == '\t') ++p;
    return p;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal integer at p (sign allowed); p moves past it. A number no word holds (more than
// NC_WORD_DIGITS_MAX digits) is refused (NC error 11) and gives 0.
inline int32_t read_int_at(int32_t& p, const char* line)
{
    const int32_t start = p;
    bool negative = false;
    if (line[p] == '-' || line[p] == '+') negative = line[p++] == '-';
    int64_t v = 0;
    while (is_digit(line[p])) {
        if (v < 4000000000LL) v = v * 10 + (line[p] - '0');
        ++p;
    }
    if (nc_refuse_number_out_of_range(line, start, p)) return 0;
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return int32_t(v);
}

// Double at p as written (blanks, sign, digits, point); p moves past it. 0 when there is none; a
// number no word holds is refused (NC error 11) and gives 0.
inline double read_double_at(int32_t& p, const char* line)
{
    p = skip_blanks(p, line);
    const int32_t start = p;
    if (line[p] == '+' || line[p] == '-') ++p;
    while (is_digit(line[p]) || line[p] == '.') ++p;
    if (line[p] == 'e' || line[p] == 'E') {
        int32_t q = p + 1;
        if (line[q] == '+' || line[q] == '-') ++q;
        if (is_digit(line[q])) {
            p = q;
            while (is_digit(line[p])) ++p;
        }
    }
    return nc_convert_decimal(line, start, p);
}

// Moves p past the next comma before the line end or ")"; false when there is none.
inline bool next_comma(int32_t& p, const char* line)
{
    while (line[p] != 0 && line[p] != '\n' && line[p] != ',' && line[p] != ')') ++p;
    if (line[p] != ',') return false;
    ++p;
    return true;
}

}  // namespace nc_text
