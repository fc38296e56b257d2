// Formatting into strings of their own length (see text_format.h).
#include "platform/text_format.h"

#include <cstdio>

// Formats into a stack buffer first and, when the text does not fit, again into a string sized
// from the length the first pass reported.
std::string plat_format_list(const char* format, va_list args)
{
    char small[256];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    std::string out;
    // The terminator needs a byte too: 255 characters fit, 256 take the second pass.
    if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
        out.assign(small, static_cast<size_t>(length));
    } else if (length >= 0) {
        out.resize(static_cast<size_t>(length) + 1);
        // The first pass used up args, so this one reads the copy.
        const int written = std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(written == length ? static_cast<size_t>(length) : 0);
    }
    va_end(again);
    return out;
}

std::string plat_format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = plat_format_list(format, args);
    va_end(args);
    return out;
}
