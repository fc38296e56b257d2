// Number fields of the dialogs: writing a value into a field's text with the field's format,
// reading a field's text back as a number (the number reading), and the one-operator arithmetic
// entry of the expression fields ("12.5*2").
//
// A field's text is bounded: it is written through a 25-character buffer (24 characters and the
// terminating zero) and at most its first 24 characters are read back. Nothing here writes past
// that buffer; a value whose text in the field's format would be longer is shown in a short form
// instead (see dlg_format_number).
//
// Plain C++, no toolkit. Any thread (no shared state); the dialogs call it on the UI thread.
// Allocates only the returned strings.
#pragma once

#include <cstdint>
#include <string>

// Size of the text buffer of a number field, the terminating zero included.
constexpr int32_t DIALOG_TEXT_BUFFER_SIZE = 25;
// Longest text a number field holds or is read from.
constexpr int32_t DIALOG_FIELD_MAX_CHARS = DIALOG_TEXT_BUFFER_SIZE - 1;
// A number typed into a field must be finite and below this in magnitude: nine whole digits at
// most, as the settings and definition files read numbers back (a value the dialogs store may be
// written to those files, and 1e400, 99999999999 or a sum past it would not read back).
constexpr double DIALOG_TYPED_NUMBER_LIMIT = 1e9;
// Short form of a value whose text in its field's format would not fit the buffer.
constexpr const char* DIALOG_SHORT_NUMBER_FORMAT = "%.6g";

// The text of value in format: one printf conversion of a double ("%8.3f", "%5.3f", "%10.3f",
// "%.6g", ...: flags, width and precision, then f, F, e, E, g or G), with any plain text around it.
// The decimal point is always ".". A text longer than DIALOG_FIELD_MAX_CHARS is replaced by the
// value in DIALOG_SHORT_NUMBER_FORMAT (1e30 in "%8.3f" shows "1e+30"). A format that is not one
// double conversion gives "" (a fault of the calling dialog, never of the user's input).
std::string dlg_format_number(const char* format, double value);
// The same for an integer field: one conversion d or i ("%d", "%10d"); too long a text is shown
// as "%d".
std::string dlg_format_integer(const char* format, int32_t value);

// The number reading: the leading decimal number of the first DIALOG_FIELD_MAX_CHARS characters of
// text, after optional blanks: an optional sign, digits with an optional decimal point, and an
// optional exponent ("2e-3"). Trailing characters are ignored; 0 when there is no number ("12abc"
// reads 12, "" and "abc" read 0). Hexadecimal, "inf" and "nan" are not numbers here. A number too
// large for a double reads as an infinity, one too small as 0.
double dlg_read_number(const char* text);
// The number reading of an integer field: the leading decimal integer after optional blanks
// ("12.7" reads 12), 0 when there is none, held to the int32 range.
int32_t dlg_read_integer(const char* text);

// Where the number reading of text ends: the offset of the first character after the leading
// number (after its blanks, sign, digits and exponent), or -1 when text holds no number within
// its first DIALOG_FIELD_MAX_CHARS characters. The value goes to *value when value is not null.
int32_t dlg_scan_number(const char* text, double* value);

// The expression entry: a number a, optionally followed by one operator (+ - * /) and a number b.
// Always stores a (the number reading, 0 when there is none) in *value first. The operator is
// searched after the whole of a, so a sign or an exponent's sign belongs to its number ("-5-3"
// gives -8, "2e-3" gives 0.002). With an operator and b: a+b, a-b, a*b or a/b is stored and 1 is
// returned; a division by 0 leaves a and still returns 1. Without an operator, or without a number
// after it ("5*"), a stays and 0 is returned. A second operator and anything after b are ignored.
// Like the number reading it reads at most DIALOG_FIELD_MAX_CHARS characters. The caller shows
// the stored value in the field again.
int32_t dlg_parse_value_expression(const char* text, double* value);
