// Block parser: the order in which one NC line is inspected, the per-block reset and the work at
// the end of every block. The words themselves are handled in the files of their topics.
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/compensation_lookahead.h"
#include "nc/heidenhain_words.h"
#include "nc/keyword_state.h"
#include "nc/siemens_names.h"

#include <cctype>
#include <cstring>
#include <string>

#include "run/move_state.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/nc_errors.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/tool_change_route.h"
#include "nc/word_readers.h"
#include "run/plugin_exports.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "run/modal_state.h"
#include "run/move_state.h"

int32_t nc_scan_end = 0;
int32_t decimal_code_void_in_block = 0;
int32_t motion_code_in_block = 0;

namespace {

constexpr uint8_t lower_table(int c) { return uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c); }

bool has_rotary_letter(int32_t i) { return rotary_axis_letters[i] != ' ' && rotary_axis_letters[i] != 0; }

// Step 4 of the block: values that hold for one block only.
void clear_block_values()
{
    if (dialect_heidenhain) {
        nc_restore_heidenhain_working_plane();
        arc_direction_given = 0;
        polar_block = 0;
        pole_block = 0;
    } else {
        block_ijk_values[0] = block_ijk_values[1] = block_ijk_values[2] = 0.0;
        ijk_in_block = 0;
        arc_radius_in_block = 0;
    }
    block_feed = programmed_feed;
    if (plane_rotation_state == 1) plane_rotation_state = 2;
    t_word_in_block = 0;
    radius_offset_alarm = 0;
    length_comp_in_block = 0;
    reference_return_kind = 0;
    tool_change_waits_for_block = 0;
    dwell_block = 0;
    cycle_positioning = 0;
    machine_reference_code = 0;
    machine_coordinate_block = 0;
    work_offset_changed = 0;
    rotary_word_in_block = 0;
    rotary_incremental_in_block = 0;
    decimal_code_void_in_block = 0;
    motion_code_in_block = 0;
    mirror_word_in_block = mirror_cancel_in_block = mirror_code_in_block = 0;
    comp_skip_expansion = 0;  // OSP NCYL holds for its own block only
}

// The axis words of a block whose G code does nothing here (G92.1 X0., G51.2 P1 Q2 X5.): the block
// moves no axis, as the code's own axis words would not on the machine.
void drop_axis_words()
{
    move_end = move_start;
    block_program_position = block_start_program_position;
    for (int32_t& moved : machine_move_axes) moved = 0;
    block_has_motion = 0;
    cycle_positioning = 0;
    ijk_in_block = 0;
}

// A word written with a lower-case address letter (g1, x10., z-5, i10.): the letter starts a word
// (no letter before it). The SIEMENS dialect keeps lower case for its names, labels and variables
// (names of two letters or more, passed over before this is reached), so there only a single letter
// before a value or "=" (x10, f=200) is such a word. A HEIDENHAIN line's names, labels, remarks and
// quoted tool names are read by their keywords (or not scanned) before this is reached: a lower-case
// letter left over is an address (l x+70 f300, tool call 2 z) that the line would otherwise run
// without.
bool is_value_start(char c);
bool lower_case_word(int32_t pos, const char* line)
{
    const char c = line[pos];
    if (c < 'a' || c > 'z') return false;
    if (dialect_siemens && !(is_value_start(line[pos + 1]) || line[pos + 1] == '=')) return false;
    // Any lower-case letter that starts a word: before a value (i10., x 5.), before free text
    // (M22 at X50.) or alone. Quoted text is refused at its quote before this is reached.
    return !(pos > 0 && (std::isalpha(static_cast<unsigned char>(line[pos - 1])) || line[pos - 1] == '#' ||
                         line[pos - 1] == '_'));
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_value_start(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == '#' || c == '['; }
// The controllers that write G-code words (all but SIEMENS, HEIDENHAIN and OSP, which have their
// own keywords and variables).
bool word_dialect() { return nc_dialect_default() || dialect_mazak; }

int32_t letters_at(int32_t pos, const char* line)
{
    int32_t n = 0;
    while (is_upper(line[pos + n])) ++n;
    return n;
}

// The position of the first word of the line: after blanks, tabs, the block-skip "/" and comments
// ("(CHECK) IF [VC1 EQ 1] NL1": the IF is the block's first word).
int32_t first_word_at(const char* line)
{
    int32_t p = 0;
    for (;;) {
        while (line[p] == ' ' || line[p] == '\t' || line[p] == '/') ++p;
        if (line[p] != '(' || p >= nc_scan_end) return p;
        const int32_t close = nc_comment_close(line, p, nc_scan_end);
        if (close < 0) return p;
        p = close + 1;
    }
}

// Refuses the program at the character at `at` (NC error 4, unless an earlier error stands); the
// rest of the line is not scanned.
void refuse_at(int32_t at, int32_t& pos, const char* line)
{
    if (nc_error_code <= 0) {
        invalid_character = line[at];
        error_column = at + 1;
        nc_error_code = NC_ERROR_INVALID_CHARACTER;
    }
    pos = nc_scan_end;
}

// A macro statement of the word dialects: a variable assignment (#1=5.), a condition (IF [...])
// or a loop (WHILE [...] DO1, or WH [...] DO1 as the controllers take the keyword's first two
// letters for it). None is evaluated: the statement is listed among the codes not read and its line
// is not scanned further (an IF ... GOTO never jumps, a loop body runs once).
bool macro_statement(const char* line)
{
    int32_t p = first_word_at(line);
    if (line[p] == 'N') {
        ++p;
        while (line[p] >= '0' && line[p] <= '9') ++p;
        while (line[p] == ' ' || line[p] == '\t') ++p;
    }
    if (p >= nc_scan_end) return false;
    if (line[p] == '#') {
        int32_t k = p + 1;
        while (line[k] >= '0' && line[k] <= '9' && k - p < 12) ++k;
        nc_note_code_not_read(k > p + 1 ? std::string(line + p, size_t(k - p)) : std::string("#"));
        return true;
    }
    const int32_t n = letters_at(p, line);
    const char after = line[p + n];
    if (!(after == ' ' || after == '\t' || after == '[')) return false;
    if ((n == 2 && line[p] == 'I' && line[p + 1] == 'F') || (n == 2 && line[p] == 'W' && line[p + 1] == 'H') ||
        (n == 5 && std::strncmp(line + p, "WHILE", 5) == 0)) {
        nc_note_code_not_read(std::string(line + p, size_t(n)));
        return true;
    }
    return false;
}

// A run of capital letters in the word dialects (default and MAZAK) that is no word: the macro
// keywords of a loop and of data output, and GOTO, pass; any other (free text such as "M22 AT X50.",
// or NX10.) refuses the program at its first letter, as a lower-case letter does. Read as a word, its
// first letter would have no value, which ends the block there: the rest of the line would vanish.
// Returns 1 when pos was handled.
int32_t text_word(int32_t& pos, const char* line)
{
    if (!word_dialect() || !is_upper(line[pos]) || !is_upper(line[pos + 1])) return 0;
    if (line[0] == '%') return 0;  // the tape mark's line may name the program
    if (pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '<' || line[pos - 1] == '_')) return 0;
    const int32_t n = letters_at(pos, line);
    const std::string word(line + pos, size_t(n));
    if (word == "GOTO") return 0;
    if (word == "DO" || word == "END" || word == "EN") {
        pos += n;  // the ends of a WHILE loop (EN for END), which is listed
        return 1;
    }
    if (word == "POPEN" || word == "PCLOS" || word == "DPRNT" || word == "BPRNT" || word == "SETVN") {
        nc_note_code_not_read(word);
        pos = nc_scan_end;
        return 1;
    }
    refuse_at(pos, pos, line);
    return 1;
}

// Free text that starts with a capital followed by lower case ("X50. Now to X80.", "Tool 1"): the
// capital would be read as an address whose value is missing, which ends the block there, so the
// rest of the line would vanish without a word. As lower case, it is refused at its first lower-case
// letter (the SIEMENS and HEIDENHAIN dialects keep mixed case for their names).
bool capital_then_lower_case(int32_t pos, const char* line)
{
    if (dialect_siemens || dialect_heidenhain || line[0] == '%') return false;
    if (!is_upper(line[pos]) || !(line[pos + 1] >= 'a' && line[pos + 1] <= 'z')) return false;
    if (pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '#' || line[pos - 1] == '_' || line[pos - 1] == '<'))
        return false;
    int32_t quotes = 0;
    for (int32_t i = 0; i < pos; ++i)
        if (line[i] == '"') ++quotes;
    return quotes % 2 == 0;
}

// OSP: the length of the variable name at p followed by "=" (VC1=-2., a system variable
// VZOFZ[1]=..., a local variable LX=5), or 0.
int32_t osp_assigned_name(int32_t p, const char* line)
{
    if (!is_upper(line[p])) return 0;
    int32_t k = p;
    while (k < nc_scan_end && (is_upper(line[k]) || (line[k] >= '0' && line[k] <= '9') || line[k] == '_')) ++k;
    if (k < nc_scan_end && line[k] == '[') {
        int32_t depth = 0;
        for (; k < nc_scan_end; ++k) {
            if (line[k] == '[') ++depth;
            if (line[k] == ']' && --depth == 0) {
                ++k;
                break;
            }
        }
    }
    int32_t e = k;
    while (e < nc_scan_end && (line[e] == ' ' || line[e] == '\t')) ++e;
    return e < nc_scan_end && line[e] == '=' ? k - p : 0;
}

// OSP: a block that assigns a variable, or an IF block (after its sequence name, if any). Nothing
// here evaluates it, and its letters would be read as words (VC1= as a C word): the assignment is
// listed ("VC1=") and its line is not scanned. The "=" words of a call or a G353 block (PAC=30.) are arguments.
bool osp_assignment(const char* line)
{
    int32_t p = first_word_at(line);
    int32_t n = osp_assigned_name(p, line);
    if (n == 0 && line[p] == 'N') {
        while (is_upper(line[p]) || (line[p] >= '0' && line[p] <= '9')) ++p;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        n = osp_assigned_name(p, line);
    }
    if (n == 0) {
        // A conditional jump (IF [VC1 EQ 1] NL1): nothing here evaluates it, and read as words its
        // I and F would set an arc centre and the feed. Listed ("IF"), as the word dialects list theirs.
        // An IF alone on its line, or with its condition written after it, is the same.
        const char after = line[p + 1] == 'F' ? line[p + 2] : 'F';
        if (line[p] == 'I' && !is_upper(after) && !(after >= '0' && after <= '9') && after != '_' && after != '=') {
            nc_note_code_not_read("IF");
            return true;
        }
        return false;
    }
    nc_note_code_not_read(std::string(line + p, size_t(n > 24 ? 24 : n)) + "=");
    return true;
}

// OSP: the end of the value of a "=" word whose "=" is at e (SB=100, X=VC1+10.): the value runs
// to the next blank, tab or comment outside square brackets.
int32_t osp_value_end(int32_t e, const char* line)
{
    ++e;
    while (e < nc_scan_end && (line[e] == ' ' || line[e] == '\t')) ++e;
    int32_t depth = 0;
    for (; e < nc_scan_end; ++e) {
        const char c = line[e];
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        else if (depth == 0 && (c == ' ' || c == '\t' || c == '(' || c == '\n')) break;
    }
    return e;
}

// OSP: an address whose value is an expression (X=VC1+10., Z=-PL): nothing here evaluates it, and
// read as a number it would be a move to 0. Listed ("X="); its value is passed over and the rest
// of the block read.
int32_t osp_expression_word(int32_t& pos, const char* line)
{
    if (!dialect_osp || !is_upper(line[pos]) || (pos > 0 && is_alpha(line[pos - 1]))) return 0;
    int32_t e = pos + 1;
    while (e < nc_scan_end && (line[e] == ' ' || line[e] == '\t')) ++e;
    if (e >= nc_scan_end || line[e] != '=') return 0;
    nc_note_code_not_read(std::string(1, line[pos]) + "=");
    pos = osp_value_end(e, line);
    return 1;
}

// OSP: an N or O followed by a capital. As the first word of the block it names the sequence (the
// label of a jump, NLP1) or the program (OSUB1) rather than giving a number. Read as a number it
// would have no value, which ends the block there, and the words after the name would vanish. So the
// name is passed over and the block read on when a blank, "(" or the end follows it; a program name
// runs to the first of those. A sequence name with text right after it (NX10.) is no name: it is
// refused at the N, as in the default dialect. Anywhere else such a run of capitals is one of the
// capital runs of the block (osp_capital_run). Returns 1 when pos was handled.
int32_t osp_name_word(int32_t& pos, const char* line)
{
    const char c = line[pos];
    if (!dialect_osp || (c != 'N' && c != 'O') || !is_upper(line[pos + 1])) return 0;
    if (pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '_')) return 0;
    if (c == 'N' && std::strncmp(line + pos + 1, "CYL", 3) == 0) return 0;
    if (pos != first_word_at(line)) return 0;
    const auto ends_name = [&](int32_t i) {
        return i >= nc_scan_end || line[i] == ' ' || line[i] == '\t' || line[i] == '(' || line[i] == '\n';
    };
    int32_t k = pos + 1;
    if (c == 'O' && pos == first_word_at(line)) {
        while (!ends_name(k)) ++k;
        pos = k;
        return 1;
    }
    while (k < nc_scan_end && (is_upper(line[k]) || (line[k] >= '0' && line[k] <= '9'))) ++k;
    const std::string name(line + pos, size_t(k - pos > 24 ? 24 : k - pos));
    if (osp_assigned_name(pos, line) > 0) {
        nc_note_code_not_read(name + "=");
        pos = nc_scan_end;
        return 1;
    }
    if (c == 'N' && ends_name(k)) {
        pos = k;
        return 1;
    }
    refuse_at(pos, pos, line);
    return 1;
}

// OSP: a run of capitals within a block (at a word's start) that no reader here takes: a keyword
// of the controller not read here (MODIN, CLEAR), a variable (VC1, VZOFZ[1]), a word with "=" (SB=100,
// TG=1) or free text (SLOT, ZERO). Read letter by letter, its first letter would be a word without
// a value, which ends the block there (SLOT: S) or moves to 0 (ZERO: Z0). It is listed by its name
// ("not read: SLOT", "not read: SB=", "not read: VZOFZ[1]") and passed over with its bracket and
// "=" value, and the rest of the block is read; one that opens its block (no "=" after it) takes
// the rest of the line. A bracket that is not closed (VZOFZ[1=5.) is refused at its "[". The runs
// read here: CALL, RTS, GOTO, NCYL, DA, HA after G56 or G353, and the rotary targets PAB=, PAC=, PAT=
// of G353 and G354; an IF within a block is listed and the rest of its line (its condition and
// jump) not scanned. Returns 1 when pos was handled.
int32_t osp_capital_run(int32_t& pos, const char* line)
{
    if (!dialect_osp || !is_upper(line[pos]) || !is_upper(line[pos + 1])) return 0;
    if (pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '_')) return 0;
    const char* at = line + pos;
    const int32_t letters = letters_at(pos, line);
    // A keyword only as a whole word: CALLBACK, RTSX and GOTOS are capital runs like any other.
    const auto keyword = [&](const char* word, int32_t n) {
        const char next = at[n];
        return letters == n && std::strncmp(at, word, size_t(n)) == 0 && !(next >= '0' && next <= '9') && next != '_';
    };
    if (keyword("CALL", 4) || keyword("RTS", 3) || keyword("GOTO", 4) || keyword("NCYL", 4)) return 0;
    if (letters == 2 && at[1] == 'A' && (at[0] == 'D' || (at[0] == 'H' && (block_command == 56 || block_command == 353))))
        return 0;
    if (at[0] == 'P' && letters == 3 && (at[2] == 'B' || at[2] == 'C' || at[2] == 'T') && at[1] == 'A' &&
        line[pos + 3] == '=' && (block_command == 353 || block_command == 354))
        return 0;
    if (letters == 2 && at[0] == 'I' && at[1] == 'F' && !(at[2] >= '0' && at[2] <= '9') && at[2] != '_') {
        nc_note_code_not_read("IF");
        pos = nc_scan_end;
        return 1;
    }
    int32_t k = pos;
    while (k < nc_scan_end && (is_upper(line[k]) || (line[k] >= '0' && line[k] <= '9') || line[k] == '_')) ++k;
    if (k < nc_scan_end && line[k] == '[') {
        int32_t depth = 0, e = k;
        for (; e < nc_scan_end; ++e) {
            if (line[e] == '[') ++depth;
            if (line[e] == ']' && --depth == 0) break;
        }
        if (e >= nc_scan_end) {
            refuse_at(k, pos, line);
            return 1;
        }
        k = e + 1;
    }
    // Named as an assignment at the start of a line is ("VZOFZ[1]=").
    const std::string name(line + pos, size_t(k - pos > 24 ? 24 : k - pos));
    int32_t e = k;
    while (e < nc_scan_end && (line[e] == ' ' || line[e] == '\t')) ++e;
    if (e < nc_scan_end && line[e] == '=') {
        nc_note_code_not_read(name + "=");
        pos = osp_value_end(e, line);
        return 1;
    }
    nc_note_code_not_read(name);
    // A keyword that opens its block (after the block's N word) takes the rest of the line as its
    // arguments (PMILR X15. Y15. Z-12. I70. J50. ..., a pocket cycle; MODIN O100): read as words
    // they would move the tool as a positioning block does.
    int32_t first = first_word_at(line);
    if (line[first] == 'N' && first < pos) {
        ++first;
        while (first < pos && (is_upper(line[first]) || (line[first] >= '0' && line[first] <= '9'))) ++first;
        while (first < pos && (line[first] == ' ' || line[first] == '\t')) ++first;
    }
    pos = first == pos ? nc_scan_end : k;
    return 1;
}

// Quoted text ("Text") in the default, OSP and MAZAK dialects, whose controllers have none: its
// letters would be read as words (T of "Text" without a value ends the block there). Refused at
// the quote. The SIEMENS and HEIDENHAIN dialects keep quotes for names.
int32_t quoted_text(int32_t& pos, const char* line)
{
    if (line[pos] != '"' || dialect_siemens || dialect_heidenhain) return 0;
    refuse_at(pos, pos, line);
    return 1;
}

// An address letter whose word has no value: a letter, "(", a quote or the block's end follows it
// (after blanks), as in T(NAME) M6 or X Y10. Read as a word, its value would be 0 and, for the
// whole-number words (T, M, S, H ...), the rest of the line would be passed over without a word; a
// controller alarms. Refused at the letter in every dialect when "(" follows the letter directly;
// in the default, OSP and MAZAK dialects whenever no value follows (a run of capitals is handled
// before this). Returns 1 when pos was handled.
int32_t address_without_value(int32_t& pos, const char* line)
{
    const char c = line[pos];
    if (!is_upper(c) || line[0] == '%') return 0;
    if (pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '_' || line[pos - 1] == '#' || line[pos - 1] == '$'))
        return 0;
    if (line[pos + 1] == '(') {
        refuse_at(pos, pos, line);
        return 1;
    }
    if (dialect_siemens || dialect_heidenhain || is_upper(line[pos + 1])) return 0;
    int32_t e = pos + 1;
    while (e < nc_scan_end && (line[e] == ' ' || line[e] == '\t')) ++e;
    if (e < nc_scan_end && (is_value_start(line[e]) || (dialect_osp && line[e] == '='))) return 0;
    // G28 X (G30 X), as hobby controllers write it: the axis returns straight (axis words topic).
    if (reference_return_kind == 1)
        for (int32_t a = 0; a < 3; ++a)
            if (c == machine_axis_letters[a]) return 0;
    refuse_at(pos, pos, line);
    return 1;
}

// A rotary letter of the controller on a machine without rotary axes (the 3-axis sample machine
// with a controller that names A and C) would tilt or turn the cut. The words that move no axis keep
// their readers: the cylinder radius and angles of G7.1 and the angles of a G68.2 block. A G10 work
// offset entry's angle is no such word: the offset in force would turn the cut as the axis would.
bool rotary_axis_missing()
{
    return rotary_type == ROTARY_NONE && block_command != 107 && block_command != 682 && !cylindrical_interpolation;
}

// A word of such a letter (the letter before a value) is listed by its letter and its value passed
// over; it moves nothing. The letter of a keyword (OSP CLEAR) is passed over.
void rotary_word_without_axis(int32_t& pos, const char* line)
{
    if (!is_value_start(line[pos + 1]) && line[pos + 1] != ' ' && line[pos + 1] != '=') {
        ++pos;
        return;
    }
    nc_note_code_not_read(std::string(1, line[pos]));
    ++pos;
    double ignored = 0.0;
    if (pos < nc_scan_end && !nc_is_word_stop(line[pos])) nc_read_plain_value(pos, line, ignored);
}

// A word of the word dialects that nothing here reads: a letter no reader takes (E, U, V, a rotary
// letter the machine lacks), a corner rounding or chamfer of a move (,R ,C ,A) and a word of other
// controllers (^ the polar angle, @, $, & ...). Listed by its address and its value passed over.
// In the SIEMENS and OSP dialects such a letter too (U2, C=3 or A180. on a machine without that
// axis), its value written after "=" or not. Returns 1 when pos was handled.
int32_t word_not_read(int32_t& pos, const char* line)
{
    const char c = line[pos];
    if ((dialect_siemens || dialect_osp) && is_upper(c) && !(pos > 0 && (is_alpha(line[pos - 1]) || line[pos - 1] == '_')) &&
        (is_value_start(line[pos + 1]) || line[pos + 1] == '=')) {
        nc_note_code_not_read(std::string(1, c));
        ++pos;
        if (line[pos] == '=') ++pos;
        double ignored = 0.0;
        if (pos < nc_scan_end && !nc_is_word_stop(line[pos])) nc_read_plain_value(pos, line, ignored);
        return 1;
    }
    if (!word_dialect()) return 0;
    std::string address;
    if (c == ',' && (line[pos + 1] == 'R' || line[pos + 1] == 'C' || line[pos + 1] == 'A'))
        address = std::string(line + pos, 2);
    else if (is_upper(c) && !(pos > 0 && is_alpha(line[pos - 1])) && is_value_start(line[pos + 1]))
        address = std::string(1, c);
    else if (c != 0 && std::strchr("^@$&!?~`|{}\\", c))
        address = std::string(1, c);
    if (address.empty()) return 0;
    nc_note_code_not_read(address);
    pos += int32_t(address.size());
    double ignored = 0.0;
    if (pos < nc_scan_end && !nc_is_word_stop(line[pos])) nc_read_plain_value(pos, line, ignored);
    return 1;
}

// One inspection of the text at pos (the first match handles it).
void inspect(int32_t& pos, const char* line)
{
    const char c = line[pos];
    if (nc_parse_code_string(pos, line)) return;
    if (quoted_text(pos, line)) return;
    if (dialect_siemens && nc_parse_siemens_name(pos, line)) return;
    if (dialect_heidenhain && nc_parse_heidenhain_letter_run(pos, line)) return;
    if (text_word(pos, line)) return;
    if (osp_expression_word(pos, line)) return;
    if (capital_then_lower_case(pos, line)) return refuse_at(pos + 1, pos, line);
    if (osp_name_word(pos, line)) return;
    if (osp_capital_run(pos, line)) return;
    if (address_without_value(pos, line)) return;
    switch (c) {
    case 'G': nc_parse_g_word(pos, line); return;
    case 'T': nc_parse_t_word(pos, line); return;
    case 'M': nc_parse_m_word(pos, line); return;
    default: break;
    }
    for (int32_t a = 0; a < 3; ++a)
        if (c == machine_axis_letters[a]) return nc_parse_axis_word(a, pos, line);
    if (spindle_control_enabled && c == spindle_control_letter) return nc_parse_spindle_axis_word(pos, line);
    if (c == 'K' && canned_cycle_code != NC_NO_CYCLE && tcp_mode == 0) return nc_parse_cycle_k_word(pos, line);
    if (dialect_heidenhain && c == 'I' && nc_parse_heidenhain_keyword(pos, line)) return;  // IX, IPA, IPR
    for (int32_t a = 0; a < 3; ++a)
        if (c == arc_centre_letters[a]) return nc_parse_arc_centre_word(a, pos, line);
    if (dialect_heidenhain && nc_parse_heidenhain_keyword(pos, line)) return;
    if (dialect_siemens && nc_parse_siemens_keyword(pos, line)) return;
    if (dialect_osp && nc_parse_osp_call(pos, line)) return;
    if (dialect_heidenhain && nc_parse_heidenhain_program_keyword(pos, line)) return;
    // INC-X, INC-Y, INC-Z, INC-ROTARY2, INC-ROTARY1, INC-I, INC-J, INC-K.
    static constexpr int32_t inc_order[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    for (int32_t k : inc_order)
        if (incremental_axis_letters[k] != 0 && c == incremental_axis_letters[k]) {
            if ((k == 3 || k == 4) && rotary_axis_missing()) return rotary_word_without_axis(pos, line);
            return nc_parse_incremental_word(k, pos, line);
        }
    switch (c) {
    case 'R': return nc_parse_r_word(pos, line);
    case 'P': return nc_parse_p_word(pos, line);
    case 'Q': return nc_parse_q_word(pos, line);
    case 'L': return nc_parse_l_word(pos, line);
    case 'D': return nc_parse_d_word(pos, line);
    case 'H': return nc_parse_h_word(pos, line);
    case 'F': return nc_parse_f_word(pos, line);
    case 'O': return nc_parse_o_word(pos, line);
    case 'S': return nc_parse_s_word(pos, line);
    case 'N': return nc_parse_n_word(pos, line);
    case 'W': return nc_parse_w_word(pos, line);
    case '(': return nc_parse_comment(pos, line);
    case '/': ++pos; return;
    case 'A':
        if (wire_type) return nc_parse_wire_a_word(pos, line);
        break;
    case 'B':
        if (dialect_osp && block_command == 127) return nc_parse_osp_b_word(pos, line);
        break;
    case '$':
        if (dialect_siemens) {
            pos = nc_scan_end;  // a system variable's assignment (listed): its words are no moves
            return;
        }
        break;
    case '*':
        if (dialect_heidenhain) {
            pos = nc_scan_end;
            return;
        }
        break;
    default: break;
    }
    for (int32_t r = 0; r < 2; ++r)
        if (has_rotary_letter(r) && c == rotary_axis_letters[r]) {
            if (rotary_axis_missing()) return rotary_word_without_axis(pos, line);
            return nc_parse_rotary_word(r + 3, pos, line);
        }
    // Address letters are read in capitals only: the word would be passed over and the block run
    // without it. The program is refused at the letter instead.
    if (lower_case_word(pos, line)) return refuse_at(pos, pos, line);
    if (word_not_read(pos, line)) return;
    ++pos;
}

// G90 and G91 act on the whole block wherever they stand in it, as the controls read them: in
// "X1. Y0 R0 G91 L3" X1. is an increment, not a point with G91 left for the next blocks (read in
// order, X went to 1 and the repeats stepped on from there). So do G53 (not in the OSP dialect,
// where it cancels the length offset; SIEMENS G153 as well) and the reference-point commands G27
// to G30: "G0 Z0 G53" is the retract to machine Z0, not a plunge to the program's Z0, and in
// "G91 Z0 G28" Z0 is the intermediate point of the return, which read in order was a move that
// returned nowhere. The distance mode, the machine-coordinate block and the reference-point
// command are therefore taken before the words are read: the last G90 or G91 of the block, any
// G53, the last of G27 to G30, outside comments and quoted text, written with digits only (G90.1,
// G91.1, G53.1 are other codes; the words after G65 or G66
// are the arguments of a macro call). The scan meets the codes again in their places and sets the
// same. HEIDENHAIN blocks have no such codes (I before a coordinate makes it incremental).
void take_distance_mode_first(int32_t pos, const char* line)
{
    if (dialect_heidenhain) return;
    int32_t mode = -1, reference = 0;
    for (int32_t i = pos; i < nc_scan_end; ++i) {
        const char c = line[i];
        if (c == '(') {
            const int32_t close = nc_comment_close(line, i);
            if (close < 0) break;
            i = close;
            continue;
        }
        if (c == '"') {
            const char* q = std::strchr(line + i + 1, '"');
            if (!q) break;
            i = int32_t(q - line);
            continue;
        }
        if (c != 'G' || (i > 0 && (is_alpha(line[i - 1]) || line[i - 1] == '_' || line[i - 1] == '#' || line[i - 1] == '$')))
            continue;
        int32_t k = i + 1, digits = 0, g = 0;
        while (k < nc_scan_end && line[k] >= '0' && line[k] <= '9' && digits < 6) {
            g = g * 10 + (line[k] - '0');
            ++k;
            ++digits;
        }
        if (digits == 0 || (k < nc_scan_end && (line[k] == '.' || (line[k] >= '0' && line[k] <= '9')))) continue;
        if (g == 65 || g == 66) break;
        if (g == 90) mode = 0;
        else if (g == 91) mode = 1;
        else if ((g == 53 && !dialect_osp) || (g == 153 && dialect_siemens)) machine_coordinate_block = 1;
        else if (g >= 27 && g <= 30) reference = g;
        i = k - 1;
    }
    if (mode >= 0) incremental_mode = mode;
    // The reference-point commands as their G words set them (G30 reads its P later).
    if (reference == 27) reference_return_kind = 3;
    else if (reference == 29) reference_return_kind = 2;
    else if (reference == 28 || reference == 30) {
        reference_return_kind = 1;
        reference_point_index = reference == 28 ? 0 : 1;
    }
}

}  // namespace

int32_t nc_text_equals_nocase(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (lower_table(uint8_t(a[i])) != lower_table(uint8_t(b[i]))) return 0;
        if (a[i] == 0) return 0;
    }
    return 1;
}

int32_t nc_comment_semicolon(const char* line)
{
    for (int32_t i = 0; line[i] != 0 && line[i] != '\n'; ++i) {
        const char c = line[i];
        if (c == '(') {
            const int32_t close = nc_comment_close(line, i);
            if (close < 0) return -1;
            i = close;
        } else if (c == ';') {
            return i;
        }
    }
    return -1;
}

void nc_execute_block(const char* line)
{
    nc_note_start_offset_angles();
    move_start = move_end;
    block_start_program_position = block_program_position;
    if (reader_plugin_index >= 0) {
        nc_take_plugin_record();
        return;
    }
    spindle_axis_block_start = spindle_axis_value;
    taper_angle_first = taper_angle_second;
    taper_kind_first = taper_kind_second;
    clear_block_values();

    const int32_t length = int32_t(std::strlen(line));
    nc_scan_end = length - 1;
    if (nc_scan_end < 0) nc_scan_end = 0;
    if (dialect_siemens || dialect_heidenhain) {
        const char* semicolon = std::strchr(line, ';');
        if (semicolon) nc_scan_end = int32_t(semicolon - line);
        if (length > 1) nc_read_comment_directive(line + 1);
        orientation_angles_in_block = 0;
    } else {
        // The other dialects read ";" as most controllers and CAM programs write it: the start of
        // a comment that runs to the end of the line (one inside a "(...)" comment is text).
        const int32_t semicolon = nc_comment_semicolon(line);
        if (semicolon >= 0 && semicolon < nc_scan_end) nc_scan_end = semicolon;
    }

    if (dialect_siemens) nc_note_keywords_of_line(line, nc_scan_end);
    int32_t pos = 0;
    if ((word_dialect() && macro_statement(line)) || (dialect_osp && osp_assignment(line)) ||
        (dialect_heidenhain && nc_heidenhain_line_start(line, nc_scan_end)))
        pos = nc_scan_end;
    if (pos < nc_scan_end) take_distance_mode_first(pos, line);
    while (pos < nc_scan_end) inspect(pos, line);
    if (decimal_code_void_in_block && !motion_code_in_block) drop_axis_words();

    // End of block.
    nc_finish_cycle_words();
    if (dialect_heidenhain) nc_finish_heidenhain_block();
    const int32_t ended = nc_finish_block_frames();
    g10_in_block = g10_active = g10_l_number = g10_extended = 0;
    g10_p_number = -1;
    if (ended) return;
    if (check_f0 && motion_kind > 0 && block_feed == 0.0) {
        // A whole circle ends where it starts but still moves.
        bool moves = (motion_kind == 2 || motion_kind == 3) && block_has_motion && arc_length > 0.0;
        for (int32_t a = 0; a < 5 && !moves; ++a) moves = move_start[a] != move_end[a];
        if (moves && nc_error_code <= 0) nc_error_code = NC_ERROR_ZERO_FEED;
    }
}
