// HEIDENHAIN: which text of a line is read (see heidenhain_words.h).
#include "nc/heidenhain_words.h"

#include <cstdint>
#include <string>

#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/keyword_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

bool is_cap(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

int32_t skip_blanks(int32_t pos, const char* line, int32_t end)
{
    while (pos < end && is_blank(line[pos])) ++pos;
    return pos;
}

// The run of letters at pos in capitals (keywords are read in either case); pos moves past it.
std::string take_run(int32_t& pos, const char* line, int32_t end)
{
    std::string run;
    for (; pos < end && (is_cap(line[pos]) || (line[pos] >= 'a' && line[pos] <= 'z')); ++pos)
        run += is_cap(line[pos]) ? line[pos] : char(line[pos] - 32);
    return run;
}

bool one_of(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// How the keyword that opens a line is read.
enum class Opener {
    read,         // by the block's readers (or no keyword: an address word, a remark)
    straight,     // a contour element listed and run as a straight line to its end point
    free_contour, // an FK element: listed; it moves nothing, its feed, RL, RR and M functions are read
    not_scanned,  // listed; the words of its line are not read
    tcp_on,       // FUNCTION TCPM: tool centre point control on, as M128
    tcp_off,      // FUNCTION RESET TCPM: off, as M129
};

struct OpenerText {
    Opener kind = Opener::read;
    int32_t after = 0;   // the position after the keyword (for APPR and DEP, after its form: LT, LCT ...)
    std::string code;    // as listed
    bool spatial = false;  // FUNCTION TCPM AXIS SPAT or AXIS VECT: rotary words as spatial angles
    int32_t cycle = -1;  // the number of a CYCL DEF
    bool names = false;  // BEGIN, END or CALL PGM: the rest of the line is a program's name
};

// The position of the line's first word: after blanks, a block skip "/", the block number and blanks.
int32_t opener_position(const char* line, int32_t end)
{
    int32_t p = skip_blanks(0, line, end);
    if (p < end && line[p] == '/') p = skip_blanks(p + 1, line, end);
    while (p < end && is_digit(line[p])) ++p;
    return skip_blanks(p, line, end);
}

OpenerText opener_of(const char* line, int32_t end)
{
    OpenerText o;
    int32_t pos = opener_position(line, end);
    const std::string word = take_run(pos, line, end);
    o.after = pos;
    if (word.size() < 2) return o;
    o.names = one_of(word, {"BEGINPGM", "ENDPGM", "CALLPGM"});
    if (o.names || one_of(word, {"LP", "CC", "CP", "BLK", "TOOLCALL", "CYCLCALL"})) return o;
    int32_t q = skip_blanks(pos, line, end);
    const std::string second = take_run(q, line, end);
    o.names = one_of(word, {"BEGIN", "END", "CALL"}) && second == "PGM";
    if (word == "CYCLDEF" || (word == "CYCL" && second == "DEF")) {
        int32_t p = skip_blanks(word == "CYCLDEF" ? pos : q, line, end);
        // The whole number, leading zeros passed over (CYCL DEF 0200 is cycle 200, as the cycle
        // reader takes it): a run cut after six digits read 0000200 as 20 and 2000000 as 200000.
        // A number of more than nine digits names no cycle and is listed as written (cut to 24).
        int32_t digits = 0;
        while (p < end && line[p] == '0' && p + 1 < end && is_digit(line[p + 1])) ++p;
        const int32_t first = p;
        int64_t n = 0;
        for (; p < end && is_digit(line[p]); ++p, ++digits)
            if (n <= INT32_MAX) n = n * 10 + (line[p] - '0');
        if (digits == 0) return o;
        o.cycle = digits <= 9 ? int32_t(n) : INT32_MAX;
        if (nc_heidenhain_cycle_read(o.cycle)) return o;
        o.kind = Opener::not_scanned;
        o.code = "CYCL DEF " + std::string(line + first, size_t(digits > 24 ? 24 : digits));
        return o;
    }
    // Tool centre point control as current controls write it (CAM posts since M128 and M129 were
    // superseded): FUNCTION TCPM [F TCP|CONT] [AXIS POS|SPAT|VECT] [PATHCTRL AXIS|VECTOR] and
    // FUNCTION RESET TCPM.
    if (word == "FUNCTION" && second == "TCPM") {
        o.kind = Opener::tcp_on;
        o.code = "FUNCTION TCPM";
        for (int32_t p = q; p < end;) {
            p = skip_blanks(p, line, end);
            const std::string option = take_run(p, line, end);
            if (option.empty()) break;
            if (option == "AXIS") {
                int32_t r = skip_blanks(p, line, end);
                const std::string how = take_run(r, line, end);
                o.spatial = how == "SPAT" || how == "VECT";
            }
        }
        return o;
    }
    if (word == "FUNCTION" && second == "RESET") {
        int32_t r = skip_blanks(q, line, end);
        if (take_run(r, line, end) == "TCPM") {
            o.kind = Opener::tcp_off;
            o.code = "FUNCTION RESET TCPM";
            return o;
        }
    }
    // Keywords of two words: the second names what is meant.
    if (one_of(word, {"BEGIN", "END", "CALL", "CYCL", "TOOL", "PLANE", "TCH", "SEL", "FUNCTION", "PATTERN"})) {
        if (o.names || (word == "CYCL" && second == "CALL") ||
            (word == "TOOL" && second == "CALL") || (word == "PLANE" && (second == "SPATIAL" || second == "RESET")))
            return o;
        o.kind = Opener::not_scanned;
        o.code = second.empty() ? word : word + " " + second;
        return o;
    }
    o.code = word;
    if (one_of(word, {"APPR", "DEP", "CT", "CR", "LN"})) {
        o.kind = Opener::straight;
        if ((word == "APPR" || word == "DEP") && second.size() >= 2) o.after = q;
        return o;
    }
    o.kind = one_of(word, {"FL", "FLT", "FC", "FCT", "FPOL"}) ? Opener::free_contour : Opener::not_scanned;
    return o;
}

// The opening keyword of the block being read, and the position after it (set at its start).
OpenerText block_opener;

// The position of a decimal comma (a comma right after a digit) before end and outside quotes, or
// -1: the words that the sub-parsers read themselves (TOOL CALL S and DL, CYCL DEF 7.1 X, BLK FORM)
// would lose their decimals as the scanned words would.
int32_t decimal_comma(const char* line, int32_t end)
{
    char quote = 0;
    for (int32_t i = 1; i < end && line[i] != 0; ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',' && is_digit(line[i - 1])) {
            return i;
        }
    }
    return -1;
}

void refuse_comma(int32_t at)
{
    if (nc_error_code > 0) return;
    invalid_character = ',';
    error_column = at + 1;
    nc_error_code = NC_ERROR_INVALID_CHARACTER;
}

// Whether the line ends with "~": its block goes on in the next line.
bool continues(const char* line)
{
    int32_t last = -1;
    for (int32_t i = 0; line[i] != 0 && line[i] != '\n'; ++i)
        if (!is_blank(line[i]) && line[i] != '\r') last = i;
    return last >= 0 && line[last] == '~';
}

}  // namespace

int32_t nc_heidenhain_cycle_read(int32_t n)
{
    // Back boring (204) and bore milling (208) make no hole by a move along the tool axis at its
    // centre: they are listed, and their calls too, rather than drilled as such a move.
    return n == 7 || n == 247 || (n >= 200 && n <= 209 && n != 204 && n != 208);
}

int32_t nc_heidenhain_line_start(const char* line, int32_t end)
{
    if (heidenhain_unread_block_continues) {
        // A parameter line of a cycle or probe definition that is not read: part of what is listed.
        heidenhain_unread_block_continues = continues(line) ? 1 : 0;
        return 1;
    }
    block_opener = OpenerText();
    if (end < 0) return 0;
    // A remark: a line whose first text (after its block number) is "*" or ";" is text to its
    // end, a decimal comma or a letter in it included; wrapped with "~", its next lines are too.
    const int32_t first = opener_position(line, end);
    if ((first < end && line[first] == '*') || (first == end && line[end] == ';')) {
        heidenhain_unread_block_continues = continues(line) ? 1 : 0;
        return 1;
    }
    if (end == 0) return 0;
    const OpenerText o = opener_of(line, end);
    block_opener = o;
    if (o.kind == Opener::tcp_on || o.kind == Opener::tcp_off) {
        // Read as M128 and M129, which the line stands for; its options beyond that are not read.
        if (o.kind == Opener::tcp_off) {
            nc_tcp_off_by_keyword();
        } else {
            nc_heidenhain_tcp_on();
            const std::string reading =
                o.spatial ? (ui_english ? "read as M128: the rotary words of the blocks after it are taken as the axes' "
                                          "positions (AXIS POS), not as spatial angles"
                                        : "M128 として読む: 以降の回転軸の値は空間角ではなく軸の位置 (AXIS POS) とする")
                          : (ui_english ? "read as M128: the tool tip follows the programmed point, the rotary words "
                                          "are the axes' positions"
                                        : "M128 として読む: 工具先端が指令点をたどり、回転軸の値は軸の位置とする");
            nc_note_guess(o.code, reading);
        }
        heidenhain_unread_block_continues = continues(line) ? 1 : 0;
        return 1;
    }
    if (o.kind == Opener::read) {
        const int32_t comma = o.names ? -1 : decimal_comma(line, end);
        if (comma >= 0) {
            refuse_comma(comma);
            return 1;
        }
        if (o.cycle >= 200) heidenhain_unread_cycle = -1;  // the CYCL DEF reader holds the drilling cycle
        return 0;
    }
    nc_note_code_not_read(o.code);
    if (o.kind == Opener::straight || o.kind == Opener::free_contour) return 0;
    if (o.cycle >= 0) {
        // The cycle defined replaces the one held: a later call runs nothing (and is listed), not the
        // drilling cycle defined before it.
        heidenhain_cycle_code = NC_NO_CYCLE;
        heidenhain_unread_cycle = o.cycle;
    }
    heidenhain_unread_block_continues = continues(line) ? 1 : 0;
    return 1;
}

int32_t nc_parse_heidenhain_letter_run(int32_t& pos, const char* line)
{
    if (!is_cap(line[pos]) || (pos > 0 && is_cap(line[pos - 1]))) return 0;
    int32_t value = pos;
    while (value < nc_scan_end && is_cap(line[value])) ++value;
    // The value of the word: up to the next letter, as the word readers take it.
    int32_t value_end = value;
    while (value_end < nc_scan_end && !nc_is_word_stop(line[value_end])) ++value_end;
    for (int32_t i = value; i < value_end; ++i) {
        if (line[i] != ',') continue;
        // A decimal comma (X1,5): read up to the comma the value would lose its decimals.
        refuse_comma(i);
        pos = nc_scan_end;
        return 1;
    }
    const Opener kind = block_opener.kind;
    if (value - pos == 1) {
        // An address letter; of an FK element only the feed, the M functions and R0 are read.
        const char c = line[pos];
        if (kind != Opener::free_contour || c == 'F' || c == 'M' || (c == 'R' && line[pos + 1] == '0')) return 0;
        pos = value_end;
        return 1;
    }
    if (pos == opener_position(line, nc_scan_end)) {
        if (kind == Opener::read) return 0;
        if (kind == Opener::not_scanned) {
            pos = nc_scan_end;  // listed at the start of the block
            return 1;
        }
        pos = block_opener.after;
        if (kind == Opener::straight) nc_start_heidenhain_line(pos, line);
        return 1;
    }
    // Within the block: the words of more than one letter that the readers take.
    const std::string run(line + pos, size_t(value - pos));
    if (one_of(run, {"FMAX", "FAUTO", "RL", "RR"})) return 0;
    if (kind == Opener::free_contour) {
        pos = value_end;  // a word of the FK element (IX, PDX, AN, CCX ...)
        return 1;
    }
    if (one_of(run, {"LP", "CC", "CP"})) return 0;
    if (run == "DR" && motion_kind == 2) return 0;
    if (one_of(run, {"PA", "PR", "IPA", "IPR"}) && polar_block) return 0;
    if (run.size() == 2 && run[0] == 'I') {
        for (int32_t a = 0; a < 3; ++a)
            if (run[1] == machine_axis_letters[a]) return 0;
        // An incremental rotary word (IA, IB, IC) of an axis the machine has.
        if (rotary_type != ROTARY_NONE && (run[1] == rotary_axis_letters[0] || run[1] == rotary_axis_letters[1]))
            return 0;
    }
    // Not read: listed, unless it is a word of a contour element listed with its line (LEN, CCA, DR).
    if (kind == Opener::read) nc_note_code_not_read(run);
    pos = value_end;
    return 1;
}
