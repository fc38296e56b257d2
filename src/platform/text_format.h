// Formatting of numbers and texts into strings of their own length: printf's formats, but the
// result is never cut to a buffer, so a value of any size (a position of 309 digits in "%f") is
// written whole instead of as a shorter, different-looking number. Allocates the result only.
#pragma once

#include <cstdarg>
#include <string>

// The text printf would write for `format` and its arguments, whole; "" when the format fails.
std::string plat_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As plat_format, with the arguments of a variadic caller (`args` is left used, as vprintf leaves it).
std::string plat_format_list(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
