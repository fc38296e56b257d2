// NC text line reader (see text_line_reader.h).
#include "nc/text_line_reader.h"

#include "definitions/controller.h"

namespace {

inline int next_byte(std::FILE* f)
{
#if defined(__unix__) || defined(__APPLE__)
    return getc_unlocked(f);
#else
    return std::getc(f);
#endif
}

// Tells the characters of one line apart as it is read: comment text, which may be shortened,
// and everything else, which is kept.
class CommentScan {
public:
    explicit CommentScan(const NcCommentForms& forms) : forms_(forms) {}

    // 1 when c is comment text.
    int32_t is_text(char c)
    {
        int32_t text = 0;
        if (state_ == TAIL) {
            text = 1;
        } else if (state_ == PAREN) {
            if (c == ')') state_ = WORDS;
            else if (c == ';' && forms_.semicolon_in_parens) state_ = TAIL;
            else text = 1;
        } else if (c == ';') {
            state_ = TAIL;
        } else if (c == '*' && forms_.star_remarks && opener_ < 3) {
            state_ = TAIL;
        } else if (c == '(' && forms_.parens &&
                   (!forms_.parens_after_blank_only || previous_ == 0 || previous_ == ' ' || previous_ == '\t')) {
            state_ = PAREN;
        }
        // A remark's "*" comes first, after a block-skip "/" and a block number.
        if (opener_ < 3) {
            const bool blank = c == ' ' || c == '\t';
            const bool digit = c >= '0' && c <= '9';
            if (opener_ == 0 && digit) opener_ = 1;
            else if (opener_ == 1 && blank) opener_ = 2;
            else if (!((opener_ == 0 && (blank || c == '/')) || (opener_ == 1 && digit) || (opener_ == 2 && blank)))
                opener_ = 3;
        }
        previous_ = c;
        return text;
    }

private:
    enum State { WORDS, PAREN, TAIL };
    NcCommentForms forms_;
    State state_ = WORDS;
    int32_t opener_ = 0;
    char previous_ = 0;
};

// Leaves out the last `need` characters of comment text among the n stored; returns the new count,
// or -1 (nothing changed) when there is not that much comment text. Leaving out comment text does
// not change how the other characters read, so the scan over the shortened text agrees.
int32_t drop_comment_text(char* buffer, int32_t n, int32_t need, const NcCommentForms& forms)
{
    CommentScan count_scan(forms);
    int32_t text = 0;
    for (int32_t i = 0; i < n; ++i) text += count_scan.is_text(buffer[i]);
    if (text < need) return -1;
    CommentScan scan(forms);
    int32_t kept_text = 0, w = 0;
    for (int32_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (scan.is_text(c) && ++kept_text > text - need) continue;
        buffer[w++] = c;
    }
    return w;
}

// Room for `need` more characters: 1 when there is (comment text left out for it if need be).
bool make_room(char* buffer, int32_t& stored, int32_t max_chars, int32_t need, const NcCommentForms& forms)
{
    if (stored + need <= max_chars) return true;
    const int32_t n = drop_comment_text(buffer, stored, stored + need - max_chars, forms);
    if (n < 0) return false;
    stored = n;
    return true;
}

}  // namespace

NcCommentForms nc_dialect_comment_forms()
{
    NcCommentForms forms;
    if (dialect_heidenhain) {
        forms.parens = 0;
        forms.semicolon_in_parens = 1;
        forms.star_remarks = 1;
    } else if (dialect_siemens) {
        forms.parens_after_blank_only = 1;
        forms.semicolon_in_parens = 1;
    }
    return forms;
}

int32_t nc_read_text_line_fitted(std::FILE* f, char* buffer, int32_t max_chars, const NcCommentForms& forms,
                                 int32_t& taken, int32_t& too_long)
{
    taken = 0;
    too_long = 0;
    if (f == nullptr || buffer == nullptr || max_chars <= 0) return -1;
    CommentScan scan(forms);
    int32_t stored = 0;
    for (;;) {
        const int c = next_byte(f);
        if (c == EOF) break;
        ++taken;
        if (c == 0) continue;
        if (c == '\n' || c == '\r') {
            bool crlf = false;
            if (c == '\r') {
                const int after = next_byte(f);
                if (after == '\n') {
                    ++taken;
                    crlf = true;
                } else if (after != EOF) {
                    std::ungetc(after, f);
                }
            }
            if (too_long) break;
            if (crlf && make_room(buffer, stored, max_chars, 2, forms)) {
                buffer[stored++] = '\r';
                buffer[stored++] = '\n';
            } else if (make_room(buffer, stored, max_chars, 1, forms)) {
                buffer[stored++] = '\n';
            } else {
                too_long = 1;
            }
            break;
        }
        if (too_long) continue;  // the rest of a refused line is passed over
        const char ch = char(c);
        if (scan.is_text(ch)) {
            if (stored < max_chars) buffer[stored++] = ch;
        } else if (make_room(buffer, stored, max_chars, 1, forms)) {
            buffer[stored++] = ch;
        } else {
            too_long = 1;
        }
    }
    buffer[stored] = 0;
    return taken == 0 ? -1 : stored;
}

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
