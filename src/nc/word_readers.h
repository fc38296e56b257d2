// NC word readers: convert the number text that starts at a scan position of the current line.
// A number text ends at the next letter, "(" or line feed (blanks, signs and points belong to
// it, but the blanks and tabs after its last character are no part of it); without a decimal point a length is in controller units unless decimal_mode is 3.
//
// Called by the block parser and the dialect sub-parsers on the interpreter's thread. No reader
// allocates or reports an error to its caller: text that is not a number gives 0. A number that
// no word holds (a text longer than NC_NUMBER_TEXT_MAX characters, or more than NC_WORD_DIGITS_MAX
// digits before the point) is refused: it reads as 0, nc_error_code becomes NC_ERROR_NUMBER_RANGE
// (the word's letter and column kept for the message), and the scan position still moves past it.
#pragma once

#include <cstdint>

enum { NC_NUMBER_TEXT_MAX = 79, NC_WORD_DIGITS_MAX = 9 };

// 1 for the characters that end a number text: ASCII letters, "(" and line feed.
extern const uint8_t nc_word_stop_table[256];
inline bool nc_is_word_stop(char c) { return nc_word_stop_table[uint8_t(c)] != 0; }

// Axis, arc-centre, radius and most cycle words: divided by length_unit_divisor when written
// without a point and decimal_mode is not 3. pos ends on the stop character.
void nc_read_word_value(int32_t& pos, const char* line, double& out);
// F word, taper and polar words: as written. pos ends on the stop character.
void nc_read_plain_value(int32_t& pos, const char* line, double& out);
// HEIDENHAIN Q assignments: the text ends at the first blank or tab, else the first ";", else the
// first stop character, else the end of the line. As written; pos ends there.
void nc_read_value_to_blank(int32_t& pos, const char* line, double& out);
// G, M, T, O, N, S, D, H, L, W and selecting P numbers: digits before a point (at most
// NC_WORD_DIGITS_MAX of them, as for every word). When the letter is followed at
// once by a stop character the value is 0 and pos jumps to the end of the line.
void nc_read_int_word(int32_t& pos, const char* line, int32_t& out);
// Scaling factors and rotation angles: divided by divisor without a point; pos unchanged.
void nc_peek_value_scaled(int32_t& pos, const char* line, double& out, int32_t divisor);
// Dwell time and the cycle P word: divided by 1000 without a point; pos unchanged.
void nc_peek_value_thousandths(int32_t& pos, const char* line, double& out);
// HEIDENHAIN cycle parameters: as written when decimal_mode is 3, else divided by 1000 without a
// point; pos unchanged.
void nc_peek_value_by_mode(int32_t& pos, const char* line, double& out);

// 1 when the number text line[pos, end) is one no word holds (longer than NC_NUMBER_TEXT_MAX
// characters without the blanks after it, or more than NC_WORD_DIGITS_MAX digits before its
// point): it is then refused (NC error 11 at the last letter before pos, unless an earlier error
// stands). 0 otherwise.
int32_t nc_refuse_number_out_of_range(const char* line, int32_t pos, int32_t end);
// Decimal conversion of the longest valid prefix of line[pos, end) (blanks and tabs skipped, sign,
// digits with at most one point, exponent); 0 when there are no digits. Exact (correctly rounded).
// Every number any reader converts comes through here: a text no word holds is refused as above
// and gives 0, so no text of any length reaches past the conversion's own buffer.
double nc_convert_decimal(const char* line, int32_t pos, int32_t end);
