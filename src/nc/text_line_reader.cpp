// NC text line reader (see text_line_reader.h).
#include "nc/text_line_reader.h"

namespace {

inline int next_byte(std::FILE* f)
{
#if defined(__unix__) || defined(__APPLE__)
    return getc_unlocked(f);
#else
    return std::getc(f);
#endif
}

}  // namespace

int32_t nc_read_text_piece(std::FILE* f, char* buffer, int32_t max_chars)
{
    int32_t stored = 0, taken = 0;
    if (f == nullptr || buffer == nullptr || max_chars <= 0) return -1;
    while (stored < max_chars) {
        const int c = next_byte(f);
        if (c == EOF) break;
        ++taken;
        if (c == 0) continue;
        if (c == '\n') {
            buffer[stored++] = '\n';
            break;
        }
        if (c == '\r') {
            const int after = next_byte(f);
            if (after == '\n' && stored + 2 <= max_chars) {
                ++taken;
                buffer[stored++] = '\r';
                buffer[stored++] = '\n';
                break;
            }
            if (after != EOF) std::ungetc(after, f);
            // A carriage return alone ends the line; one whose line feed does not fit this piece
            // stays a carriage return, and the line feed comes as the next piece (an empty line).
            buffer[stored++] = after == '\n' ? '\r' : '\n';
            break;
        }
        buffer[stored++] = char(c);
    }
    buffer[stored] = 0;
    return taken == 0 ? -1 : stored;
}
