// SIEMENS names within a block (see siemens_names.h).
#include "nc/siemens_names.h"

#include <cctype>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_words.h"

namespace {

bool is_name_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string upper(const char* from, int32_t n)
{
    std::string s(from, size_t(n));
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// 1 when only a block number ("N10", ":10"), a block skip and labels stand before pos.
bool at_block_start(const char* line, int32_t pos)
{
    int32_t p = 0;
    for (;;) {
        while (p < pos && (is_blank(line[p]) || line[p] == '/')) ++p;
        if (p >= pos) return true;
        if ((line[p] == 'N' || line[p] == ':') && is_digit(line[p + 1])) {
            ++p;
            while (p < pos && is_digit(line[p])) ++p;
            continue;
        }
        if (!is_name_letter(line[p])) return false;
        while (p < pos && (is_name_letter(line[p]) || is_digit(line[p]))) ++p;
        if (p >= pos || line[p] != ':') return false;
        ++p;
    }
}

// The end of the text that starts at pos up to the next blank outside parentheses and quotes (a
// value or an argument list such as ("X9 (Y9")), at most nc_scan_end.
int32_t end_of_argument(const char* line, int32_t pos)
{
    int32_t depth = 0;
    bool quoted = false;
    while (pos < nc_scan_end) {
        const char c = line[pos];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')' && depth > 0) --depth;
        if (!quoted && depth == 0 && is_blank(c)) break;
        ++pos;
    }
    return pos;
}

}  // namespace

int32_t nc_parse_siemens_name(int32_t& pos, const char* line)
{
    if (!is_name_letter(line[pos]) || !is_name_letter(line[pos + 1])) return 0;
    if (pos > 0 && !is_blank(line[pos - 1])) return 0;
    int32_t letters_end = pos;
    while (letters_end < nc_scan_end && is_name_letter(line[letters_end])) ++letters_end;
    int32_t end = letters_end;
    while (end < nc_scan_end && (is_name_letter(line[end]) || is_digit(line[end]))) ++end;
    // Listed as the notes of the line list it: its letters and the digits right after them (CUT2D
    // as CUT2, CYCLE81 as CYCLE81).
    int32_t listed_end = letters_end;
    while (listed_end < end && is_digit(line[listed_end])) ++listed_end;
    const std::string name = upper(line + pos, end - pos);
    const std::string listed = upper(line + pos, listed_end - pos);
    if (end < nc_scan_end && line[end] == ':') {
        pos = end + 1;  // a jump label: the block's words follow it
        return 1;
    }
    int32_t after = end;
    while (after < nc_scan_end && is_blank(line[after])) ++after;
    const bool assigned = after < nc_scan_end && line[after] == '=';
    if (assigned) {
        if (name == "CR") return 0;  // the arc radius, read as the R word
        nc_note_code_not_read(listed);
        ++after;
        while (after < nc_scan_end && is_blank(line[after])) ++after;
        pos = end_of_argument(line, after);
        return 1;
    }
    static const char* const read[] = {"CYCLE800", "TRAORI", "TRAFOOF", "ORIEULER", "ORIRPY", "ORIRPY2", "SUPA"};
    for (const char* k : read)
        if (name == k) return 0;
    nc_note_code_not_read(listed);
    if (name == "CIP" || name == "CT") {
        // A circle through a point or tangent to the path: not solved; the block moves in a
        // straight feed line to its end point (listed), as the HEIDENHAIN CR and CT are read, so
        // that the blocks after it go on from where the program puts the tool.
        nc_g_motion(1);
        pos = end;
        return 1;
    }
    if (at_block_start(line, pos)) {
        pos = nc_scan_end;  // its arguments: a condition, a label, a frame's axis words, a cycle's values
        return 1;
    }
    pos = end;
    if (pos < nc_scan_end && line[pos] == '(') pos = end_of_argument(line, pos);
    return 1;
}
