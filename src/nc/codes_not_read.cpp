// Codes the interpreter does not read (see codes_not_read.h).
#include "nc/codes_not_read.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "platform/shell_values.h"

std::vector<NcCodeNotRead> nc_codes_not_read;
int32_t nc_codes_not_read_more = 0;

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The word of letters (and, with digits set, the digits that follow them) at pos; pos moves past it.
std::string take_word(int32_t& pos, const char* line, int32_t end, bool digits)
{
    const int32_t from = pos;
    while (pos < end && is_letter(line[pos])) ++pos;
    while (digits && pos < end && is_digit(line[pos])) ++pos;
    return upper(std::string(line + from, size_t(pos - from)));
}

void skip_blanks(int32_t& pos, const char* line, int32_t end)
{
    while (pos < end && is_blank(line[pos])) ++pos;
}

// SIEMENS: the keywords of the line that start a word (at the line's start or after a blank). An
// address word (one letter and its value), an assignment or a label ("R1=", "T=", "LOOP1:"), a
// name in quotes and a system variable are not keywords. After the first keyword not read the rest
// of the line is its arguments (a condition, a label, a cycle's values) and is not looked at; after
// MCALL, the cycle it calls is listed as well.
void note_siemens_line(const char* line, int32_t end)
{
    static const char* const read[] = {"CYCLE800", "TRAORI", "TRAFOOF", "ORIEULER", "ORIRPY", "ORIRPY2", "SUPA"};
    bool quoted = false;
    for (int32_t pos = 0; pos < end;) {
        const char c = line[pos];
        if (c == '"') quoted = !quoted;
        const bool starts = !quoted && (is_letter(c) || c == '$') && (pos == 0 || is_blank(line[pos - 1]));
        if (!starts) {
            ++pos;
            continue;
        }
        if (c == '$') {
            // A system variable (a frame such as $P_UIFR[1]=CTRANS(...), a machine value).
            int32_t at = pos + 1;
            while (at < end && (is_letter(line[at]) || is_digit(line[at]))) ++at;
            nc_note_code_not_read(upper(std::string(line + pos, size_t(at - pos))));
            return;
        }
        int32_t at = pos;
        while (at < end && is_letter(line[at])) ++at;
        const int32_t letters = at - pos;
        std::string word = take_word(pos, line, end, true);
        int32_t after = pos;
        skip_blanks(after, line, end);
        const bool assigned = after < end && line[after] == '=';
        // L100: a sub-program call, which is not made. R1=5: an R parameter, which is not kept.
        if (letters == 1 && word.size() > 1 && (word[0] == 'L' || (word[0] == 'R' && assigned))) {
            nc_note_code_not_read(word);
            if (word[0] == 'L') return;
            continue;
        }
        // Contour elements written as assignments: a rounding, chamfer, angle or polar word (CR=,
        // the arc radius, is read as the R word).
        static const char* const contour[] = {"RND", "RNDM", "CHF", "CHR", "ANG", "AR", "AP", "RP"};
        if (assigned)
            for (const char* k : contour)
                if (word == k) nc_note_code_not_read(word);
        if (letters < 2 || (after < end && (line[after] == '=' || line[after] == ':'))) continue;
        bool known = false;
        for (const char* k : read) known = known || word == k;
        if (known) continue;
        nc_note_code_not_read(word);
        // MCALL names the cycle it makes modal (MCALL CYCLE83(...)): that cycle is what the holes
        // of the next blocks do not get, so it is listed too.
        if (word == "MCALL") continue;
        return;
    }
}

}  // namespace

void nc_note_code_not_read(const std::string& code)
{
    for (const NcCodeNotRead& e : nc_codes_not_read)
        if (e.code == code) return;
    if (int32_t(nc_codes_not_read.size()) >= NC_CODES_NOT_READ_MAX) {
        ++nc_codes_not_read_more;
        return;
    }
    NcCodeNotRead entry{code, nc_line_number, std::string(), std::string()};
    if (subprogram_depth > 0 && subprogram_depth <= NC_NESTING_LEVELS) {
        entry.line = nesting_line_counters[subprogram_depth - 1];
        entry.program = nesting_names[subprogram_depth - 1];
    }
    nc_codes_not_read.push_back(entry);
}

void nc_note_guess(const std::string& code, const std::string& reading)
{
    const size_t before = nc_codes_not_read.size();
    nc_note_code_not_read(code);
    if (nc_codes_not_read.size() > before) nc_codes_not_read.back().reading = reading;
}

int32_t nc_g_code_is_read(int32_t g, char digit)
{
    const bool def = nc_dialect_default();
    const bool osp = dialect_osp != 0;
    if (digit) {
        const int32_t code = g * 10 + (digit - '0');
        if (code == 62 || code == 71 || code == 541) return 1;  // NURBS, cylindrical, G54.1
        if (def && (code == 121 || code == 131 || code == 434 || code == 435 || code == 501 || code == 511 ||
                    code == 531 || code == 536 || code == 682))
            return 1;
        if (dialect_mazak && (code == 109 || code == 1221 || code == 1231)) return 1;
        // G91.1: arc centres relative to the start point, as they are always read here.
        if (code == 911) return 1;
        // Any other decimal variant is not read; it does not act as its whole number either.
        return 0;
    }
    switch (g) {
    // Motion, dwell, planes, reference points, compensation, scaling, machine coordinates, work
    // offsets, cycles, absolute and incremental input, the preset, return levels, NURBS, tilted
    // planes from the rotaries and the table-rotation offset: read in every dialect.
    case 0: case 1: case 2: case 3: case 4: case 17: case 18: case 19:
    case 20:  // an alarm of its own (inch input)
    case 27: case 28: case 29: case 30: case 39: case 40: case 41: case 42: case 50: case 51: case 53:
    case 54: case 55: case 56: case 57: case 58: case 59: case 73: case 74: case 76:
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89:
    case 90: case 91: case 92: case 98: case 99: case 132: case 254: case 255: case 8110:
        return 1;
    // Millimetre input and feed per minute are the only ones this system knows; G15 (polar
    // coordinates off, OSP: work offset), G67 (modal macro off) and G69 (rotation off) cancel modes
    // that a program of these dialects cannot enter here.
    case 21: case 94: case 15: case 67: case 69:
        return 1;
    case 10:
        return def || osp;
    case 43: case 44: case 49:
        return !osp && !dialect_heidenhain;
    case 52:
        return def;
    case 68:
        return def || osp;
    // SIEMENS G71 and G710: metric input.
    case 71:
        return osp || dialect_siemens;
    case 710:
        return dialect_siemens;
    // SIEMENS G153: machine coordinates for the block, read as SUPA.
    case 153:
        return dialect_siemens;
    case 11: case 16: case 100: case 101: case 102: case 103: case 119: case 126: case 127: case 133:
    case 136: case 137: case 138: case 169: case 170: case 274: case 283: case 284: case 353: case 354:
    case 468: case 469:
        return osp;
    default:
        // G5, G12, G13, G16, G61, G64, G65, G66, G70, G72, G75, G77 to G79, G93, G95 and every
        // code not named above: nothing acts on them (G70 to G79 only cancel a drilling cycle).
        return 0;
    }
}

void nc_note_g_code(int32_t g, char digit)
{
    if (nc_g_code_is_read(g, digit)) return;
    char text[32];
    if (digit)
        std::snprintf(text, sizeof text, "G%d.%c", g, digit);
    else
        std::snprintf(text, sizeof text, "G%d", g);
    nc_note_code_not_read(text);
}

void nc_note_keywords_of_line(const char* line, int32_t end)
{
    if (line == nullptr || end <= 0) return;
    if (dialect_siemens) note_siemens_line(line, end);
}

std::string nc_code_not_read_where(const NcCodeNotRead& entry, int32_t english)
{
    const bool en = english < 0 ? ui_english != 0 : english != 0;
    const std::string program = entry.program.empty() ? std::string() : entry.program + " ";
    return program + (en ? "line " + std::to_string(entry.line) : std::to_string(entry.line) + "行目");
}

std::string nc_code_not_read_text(const NcCodeNotRead& entry)
{
    const std::string where = " (" + nc_code_not_read_where(entry) + ")";
    if (!entry.reading.empty()) return (ui_english ? "guessed: " : "推定: ") + entry.code + " " + entry.reading + where;
    // The code whole, however long (a run of capitals), and its line after it.
    return (ui_english ? "not read: " : "読み取らないコード: ") + entry.code + where;
}

std::string nc_codes_not_read_more_text()
{
    if (nc_codes_not_read_more <= 0) return "";
    char text[96];
    std::snprintf(text, sizeof text, ui_english ? "and %d more codes not read" : "ほか %d 件の読み取らないコード",
                  nc_codes_not_read_more);
    return text;
}

void nc_reset_codes_not_read()
{
    nc_codes_not_read.clear();
    nc_codes_not_read_more = 0;
}
