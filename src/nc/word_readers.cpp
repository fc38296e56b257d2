// NC word readers (see word_readers.h).
#include "nc/word_readers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "definitions/controller.h"
#include "run/modal_state.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"

const uint8_t nc_word_stop_table[256] = {
#define S1(c) (((c) >= 'A' && (c) <= 'Z') || ((c) >= 'a' && (c) <= 'z') || (c) == '(' || (c) == '\n')
#define R4(b) S1(b), S1(b + 1), S1(b + 2), S1(b + 3)
#define R16(b) R4(b), R4(b + 4), R4(b + 8), R4(b + 12)
#define R64(b) R16(b), R16(b + 16), R16(b + 32), R16(b + 48)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R16
#undef R4
#undef S1
};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// End of the number text from pos: the first stop character or the terminating NUL. Letters
// inside square brackets (a macro expression such as [#1*COS[30]]) belong to the text. In the
// HEIDENHAIN dialect a Q parameter written as the value (Z-Q1) belongs to it as well.
int32_t stop_index(const char* line, int32_t pos)
{
    int32_t i = pos, depth = 0;
    for (; line[i] && line[i] != '\n'; ++i) {
        const char c = line[i];
        // A ";" starts a comment to the line end in every dialect: its text is no part of the value
        // (an unbalanced "[" in it would otherwise carry the number on into the comment).
        if (c == ';') break;
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        else if (depth == 0 && nc_word_stop_table[uint8_t(c)]) break;
        // A corner word (,R ,C) or a word of other controllers (^ a polar angle) starts after the
        // number: it is not part of it.
        else if (depth == 0 && std::strchr(",^@$&!?~`|{}\\", c) && !dialect_siemens && !dialect_heidenhain && !dialect_osp)
            break;
        // So does a quote outside the SIEMENS and HEIDENHAIN dialects (refused by the block parser).
        else if (depth == 0 && c == '"' && !dialect_siemens && !dialect_heidenhain)
            break;
    }
    if (dialect_heidenhain && line[i] == 'Q' && is_digit(line[i + 1])) {
        bool number = false;
        for (int32_t k = pos; k < i; ++k) number = number || is_digit(line[k]) || line[k] == '.';
        if (!number)
            for (++i; is_digit(line[i]);) ++i;
    }
    return i;
}

// A value that is no number but a macro variable (#1, #[#2+1]), an expression ([#1+2.]) or a
// HEIDENHAIN Q parameter (Q1): it is read as 0, so it is listed among the codes not read, named
// as written. Returns 1 for such a value.
int32_t note_value_not_read(const char* line, int32_t pos, int32_t end)
{
    int32_t i = pos;
    while (i < end && (line[i] == ' ' || line[i] == '\t' || line[i] == '+' || line[i] == '-')) ++i;
    const bool macro = !dialect_siemens && !dialect_heidenhain && (line[i] == '#' || line[i] == '[');
    if (i >= end || !(macro || (dialect_heidenhain && line[i] == 'Q'))) return 0;
    int32_t k = i + 1;
    if (line[i] == 'Q' || (line[i] == '#' && line[k] != '[')) {
        while (k < end && is_digit(line[k])) ++k;
    } else {
        int32_t depth = 0;
        for (k = line[i] == '#' ? i + 1 : i; k < end; ++k) {
            if (line[k] == '[') ++depth;
            if (line[k] == ']' && --depth <= 0) {
                ++k;
                break;
            }
        }
    }
    const int32_t n = k - i > 24 ? 24 : k - i;
    nc_note_code_not_read(std::string(line + i, size_t(n)));
    return 1;
}

bool has_point(const char* text, int32_t n) { return std::memchr(text, '.', size_t(n)) != nullptr; }

// The end of the number text [pos, end) without the blanks and tabs after its last character:
// editors and fixed-width posts pad lines so, and those blanks are no part of the number.
int32_t text_end(const char* line, int32_t pos, int32_t end)
{
    while (end > pos && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    return end;
}

// A number that no word holds: its text is longer than NC_NUMBER_TEXT_MAX characters, or it has
// more than NC_WORD_DIGITS_MAX digits before its point (leading zeros not counted). No controller
// takes such a word, and read as 0 or held at a limit it would run a move the program does not
// say: the pass ends at the line, naming the word's letter (the last letter before the number).
void refuse_number(const char* line, int32_t pos)
{
    if (nc_error_code > 0) return;
    int32_t at = pos - 1;
    while (at > 0 && !((line[at] >= 'A' && line[at] <= 'Z') || (line[at] >= 'a' && line[at] <= 'z'))) --at;
    if (at < 0) at = 0;
    invalid_character = line[at];
    error_column = at + 1;
    nc_error_code = NC_ERROR_NUMBER_RANGE;
}

// The number of digits before the point of the number text [pos, end), leading zeros not counted.
int32_t whole_digits(const char* line, int32_t pos, int32_t end)
{
    int32_t i = pos;
    while (i < end && (line[i] == ' ' || line[i] == '\t' || line[i] == '+' || line[i] == '-')) ++i;
    int32_t digits = 0;
    for (; i < end && line[i] != '.'; ++i) {
        if (line[i] >= '0' && line[i] <= '9') {
            if (digits > 0 || line[i] != '0') ++digits;
        } else if (line[i] != ' ' && line[i] != '\t') {
            break;
        }
    }
    return digits;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The SIEMENS dialect also writes a value after "=" (X=60): the number starts after it. A value
// after "=" that is not a plain number (X=AC(60), X=R1+5, X=(R1)) cannot be read here; instead of
// a move to 0 the pass ends there, as at an invalid character.
int32_t value_after_equals(const char* line, int32_t pos, int32_t end)
{
    if (!dialect_siemens) return pos;
    int32_t i = pos;
    while (i < end && is_blank(line[i])) ++i;
    if (i >= end || line[i] != '=') return pos;
    const int32_t equals = i++;
    int32_t k = i;
    while (k < end && is_blank(line[k])) ++k;
    if (k < end && (line[k] == '+' || line[k] == '-')) ++k;
    int32_t digits = 0, points = 0;
    for (; k < end; ++k) {
        if (line[k] >= '0' && line[k] <= '9')
            ++digits;
        else if (line[k] == '.')
            ++points;
        else
            break;
    }
    while (k < end && is_blank(line[k])) ++k;
    if (digits == 0 || points > 1 || k < end) {
        if (nc_error_code <= 0) {
            invalid_character = '=';
            error_column = equals + 1;
            nc_error_code = NC_ERROR_INVALID_CHARACTER;
        }
    }
    return i;
}

// The invalid-character error at line[at], unless an earlier error stands.
void refuse_character(const char* line, int32_t at)
{
    if (nc_error_code > 0) return;
    invalid_character = line[at];
    error_column = at + 1;
    nc_error_code = NC_ERROR_INVALID_CHARACTER;
}

// A number text that goes on past its number in a form no controller writes: a run of signs
// ("X+-+-5.", read as its first sign alone it gave X0) or a decimal comma ("X1,5", read as X1 with
// ",5" passed over). No word holds it: refused with the invalid-character error at the second sign
// or at the comma, as the HEIDENHAIN reader refuses its decimal comma. A comma before a word (",R"
// ",C"), a second point and any other text after the number stay as they were read (the longest
// valid prefix).
bool refuse_malformed_number(const char* line, int32_t pos, int32_t end)
{
    int32_t i = pos;
    while (i < end && is_blank(line[i])) ++i;
    if (i < end && (line[i] == '+' || line[i] == '-')) {
        int32_t k = i + 1;
        while (k < end && is_blank(line[k])) ++k;
        if (k < end && (line[k] == '+' || line[k] == '-')) {
            refuse_character(line, k);
            return true;
        }
        i = k;
    }
    bool digits = false;
    for (; i < end && (is_digit(line[i]) || line[i] == '.' || is_blank(line[i])); ++i)
        if (is_digit(line[i])) digits = true;
    // The comma may stand inside the text (dialects where it ends no number) or right after it.
    if (digits && line[i] == ',' && is_digit(line[i + 1])) {
        refuse_character(line, i);
        return true;
    }
    return false;
}

// Converts text[pos, end) with the member's scaling; divisor 0 means as written.
double convert(const char* line, int32_t pos, int32_t end, int32_t divisor)
{
    pos = value_after_equals(line, pos, end);
    if (note_value_not_read(line, pos, end)) return 0.0;
    if (refuse_malformed_number(line, pos, end)) return 0.0;
    double v = nc_convert_decimal(line, pos, end);
    if (divisor != 0 && !has_point(line + pos, end - pos)) v /= double(divisor);
    return v;
}

constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace


int32_t nc_refuse_number_out_of_range(const char* line, int32_t pos, int32_t end)
{
    end = text_end(line, pos, end);
    if (end - pos <= NC_NUMBER_TEXT_MAX && whole_digits(line, pos, end) <= NC_WORD_DIGITS_MAX) return 0;
    refuse_number(line, pos);
    return 1;
}

double nc_convert_decimal(const char* line, int32_t pos, int32_t end)
{
    // Every caller's number passes this bound before a character of it is copied: the buffer for
    // strtod below holds the longest text a word may have.
    if (nc_refuse_number_out_of_range(line, pos, end)) return 0.0;
    end = text_end(line, pos, end);
    const char* text = line + pos;
    const int32_t n = end - pos;
    int32_t i = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    const int32_t start = i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t mantissa = 0;
    int32_t digits = 0, fraction = 0;
    bool point = false, any = false;
    // Blanks and tabs inside a number (after its sign, between its digits: "Y - 1 0.") are no
    // part of it, as the controllers of these styles skip them: stopping there read "Y- 10." as
    // Y0 and "Y1 0." as Y1, unsaid.
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (c >= '0' && c <= '9') {
            any = true;
            if (mantissa == 0 && c == '0') {
                if (point) ++fraction;
                continue;
            }
            if (digits >= 15) break;
            mantissa = mantissa * 10 + uint64_t(c - '0');
            ++digits;
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool exponent = i < n && (text[i] == 'e' || text[i] == 'E');
    if (!any) return 0.0;
    // Up to 15 significant digits and no exponent: one exact division, correctly rounded.
    if (!exponent && (i >= n || !(text[i] >= '0' && text[i] <= '9')) && fraction <= 22) {
        const double v = double(mantissa) / exact_powers[fraction];
        return negative ? -v : v;
    }
    char buffer[NC_NUMBER_TEXT_MAX + 1];
    // Only the characters of a decimal number go to strtod, which would also read hexadecimal
    // and named values.
    int32_t m = 0;
    for (int32_t k = start; k < n && m < NC_NUMBER_TEXT_MAX && text[k]; ++k) {
        if (text[k] == ' ' || text[k] == '\t') continue;
        if (!std::strchr("0123456789+-.eE", text[k])) break;
        buffer[m++] = text[k];
    }
    buffer[m] = 0;
    const double v = std::strtod(buffer, nullptr);
    // An exponent (read by the dialects' own lists: SPA+1e300) may give a value of more whole
    // digits than its text shows: refused as its written-out form is.
    if (!(std::fabs(v) < 1e9) && std::strpbrk(buffer, "eE")) {
        refuse_number(line, pos);
        return 0.0;
    }
    return v;
}

void nc_read_word_value(int32_t& pos, const char* line, double& out)
{
    const int32_t end = stop_index(line, pos);
    out = convert(line, pos, end, decimal_mode == 3 ? 0 : length_unit_divisor);
    pos = end;
}

void nc_read_plain_value(int32_t& pos, const char* line, double& out)
{
    const int32_t end = stop_index(line, pos);
    out = convert(line, pos, end, 0);
    pos = end;
}

void nc_read_value_to_blank(int32_t& pos, const char* line, double& out)
{
    const char* rest = line + pos;
    const char* e = std::strpbrk(rest, " \t");
    if (!e) e = std::strchr(rest, ';');
    int32_t end = e ? int32_t(e - line) : stop_index(line, pos);
    out = convert(line, pos, end, 0);
    pos = end;
}

void nc_read_int_word(int32_t& pos, const char* line, int32_t& out)
{
    if (nc_word_stop_table[uint8_t(line[pos])]) {
        out = 0;
        pos += int32_t(std::strlen(line + pos));
        return;
    }
    const int32_t end = stop_index(line, pos);
    if (note_value_not_read(line, pos, end) || nc_refuse_number_out_of_range(line, pos, end) ||
        refuse_malformed_number(line, pos, end)) {
        out = 0;
        pos = end;
        return;
    }
    int32_t i = pos;
    while (i < end && (line[i] == ' ' || line[i] == '\t')) ++i;
    bool negative = false;
    if (i < end && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    // At most NC_WORD_DIGITS_MAX significant digits (checked above): the value fits.
    int64_t v = 0;
    for (; i < end && line[i] >= '0' && line[i] <= '9'; ++i) v = v * 10 + (line[i] - '0');
    if (negative) v = -v;
    out = int32_t(v);
    pos = end;
}

void nc_peek_value_scaled(int32_t& pos, const char* line, double& out, int32_t divisor)
{
    out = convert(line, pos, stop_index(line, pos), divisor == 0 ? 1 : divisor);
}

void nc_peek_value_thousandths(int32_t& pos, const char* line, double& out)
{
    out = convert(line, pos, stop_index(line, pos), 1000);
}

void nc_peek_value_by_mode(int32_t& pos, const char* line, double& out)
{
    out = convert(line, pos, stop_index(line, pos), decimal_mode == 3 ? 0 : 1000);
}
