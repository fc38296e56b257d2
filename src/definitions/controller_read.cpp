// Reading the controller definition file: defaults, key tables, derived axis and offset state.
#include "run/core_hooks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "definitions/controller_internal.h"
#include "platform/platform.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/plane_axes.h"
#include "definitions/settings.h"
#include "definitions/refused_numbers.h"
#include "platform/shell_files.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/program_index.h"

// Loads a controller definition file into global settings. A read first puts the defaults in
// place, then passes the lines one by one to read_line, where the first matching key picks the
// handler that stores the value. Settings that depend on several keys, such as plane codes, axis
// labels and the active work offset, are worked out after the last line, because those keys can
// come in any order. Handlers that skip an entry usually add a text to controller_read_warnings,
// and one message at the end shows them. The replace rules and subprogram columns are heap arrays
// owned by globals, released at the start of the next read.
std::vector<std::string> controller_read_warnings;

namespace {

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Truncation of a read number to int32, bounded (no undefined conversion of huge values or NaN).
int32_t truncate_to_int32(double v)
{
    // NaN is the one value unequal to itself. It has to be caught first, since it fails both range
    // tests below and would reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// Reader state of one line.
struct Line {
    // Borrowed from the string that ctl_read_controller_file_at reuses for the next line, so a
    // handler must copy what it wants to keep.
    const char* text;
    int32_t number;  // 1-based line number, for warnings
};

void warn(const Line& l, const char* what)
{
    controller_read_warnings.push_back("line " + std::to_string(l.number) + ": " + what);
}

// Position just after blanks and "=" from pos.
int32_t skip_blanks_equals(const char* line, int32_t pos)
{
    cfg_skip_blanks_and_equals(pos, line);
    return pos;
}

// Word value at pos: blanks and "=" skipped, then compared with the word over its own length.
bool word_is(const char* line, int32_t pos, const char* word)
{
    return cfg_value_is(line + skip_blanks_equals(line, pos), word) != 0;
}

// First listed word that matches, as its index, or -1.
int word_index(const char* line, int32_t pos, std::initializer_list<const char*> words)
{
    const char* v = line + skip_blanks_equals(line, pos);
    int i = 0;
    for (const char* w : words) {
        // The comparison covers only the length of the listed word, so a word that begins another
        // must be listed after it: NORMAL before NO, ASYNC1 and ASYNC2 before ASYNC. Otherwise the
        // shorter word would match first and give the wrong index.
        if (cfg_value_is(v, w)) return i;
        ++i;
    }
    return -1;
}

double number_at(const char* line, int32_t pos)
{
    double v = 0.0;
    cfg_scan_double(pos, line, v);
    return v;
}

float float_at(const char* line, int32_t pos)
{
    float v = 0.0f;
    cfg_scan_float(pos, line, v);
    return v;
}

// Letter value: blanks and "=" skipped, the next character as written; 0 when the line ends
// there (the line end is no letter, and the setting keeps its value).
char letter_at(const char* line, int32_t pos)
{
    const char c = line[skip_blanks_equals(line, pos)];
    // A line without a line end stops at the terminating zero, which is returned as it is, so
    // callers need to test only for 0.
    return (c == '\n' || c == '\r') ? 0 : c;
}

// Code value: blanks, tabs and "=" skipped, then up to the next blank, tab or line end.
bool read_code(const Line& l, int32_t pos, ControllerCodeString& code)
{
    const char* s = l.text + pos;
    while (*s == ' ' || *s == '\t' || *s == '=') ++s;
    int32_t n = 0;
    while (s[n] && s[n] != ' ' && s[n] != '\t' && s[n] != '\n' && s[n] != '\r') ++n;
    // A code that is too long is refused whole and the earlier one stays, since a shortened code
    // could match something else in a program.
    if (n > CTL_CODE_STRING_MAX) {
        warn(l, "code longer than 20 characters skipped");
        return false;
    }
    // No terminating zero is written, so length alone says where the code ends. An empty value is
    // accepted, stores length 0 and returns true.
    std::memcpy(code.text, s, size_t(n));
    code.length = n;
    return true;
}

// Number list into out[count]: the first number plainly, each further one after the next comma.
void number_list(const char* line, int32_t pos, double* out, int count)
{
    // pos is a local copy that the scans move forward, so each number is searched for from where
    // the one before it ended.
    for (int i = 0; i < count; ++i) {
        if (i == 0) cfg_scan_double(pos, line, out[i]);
        else cfg_scan_double_after_comma(pos, line, out[i]);
    }
}

bool prefix_ci(const char* line, const char* key)
{
    return cfg_value_is(line, key) != 0;
}

// ----- value handlers ----------------------------------------------------------------------

void read_name(const Line& l, int32_t pos)
{
    const int32_t len = int32_t(std::strlen(l.text));
    // The key has 11 characters and the caller passes 12 to step over the "=". On a last line that
    // ends right after the key, 12 lies past the terminating zero, and this brings it back.
    if (pos > len) pos = len;
    int32_t n = 0;
    while (l.text[pos + n] && l.text[pos + n] != '\n' && l.text[pos + n] != '\r') ++n;
    if (n > CTL_NAME_MAX) {
        warn(l, "controller name cut to 256 characters");
        n = CTL_NAME_MAX;
    }
    std::memcpy(controller_name, l.text + pos, size_t(n));
    // The name is stored without a terminating zero; controller_name_length marks its end.
    controller_name_length = n;
}

// Adds one rule from two quoted texts. REPLACE "M98","M198" has its quotes at 8, 12, 14 and 19,
// which gives a pattern length of 12 - 8 - 1 = 3 and a replacement length of 19 - 14 - 1 = 4. A
// line without all four quotes adds nothing and gives no warning.
void read_replace(const Line& l)
{
    if (replace_rule_count >= CTL_REPLACE_RULE_MAX) {
        warn(l, "more than 1000 REPLACE rules; rule skipped");
        return;
    }
    const char* rest = l.text + 7;
    const char* dq = std::strchr(rest, '"');
    const char* sq = std::strchr(rest, '\'');
    char quote;
    const char* open;
    // The kind of quote that comes first delimits both texts, so the other kind can stand inside
    // them as an ordinary character.
    if (dq && (!sq || dq < sq)) {
        quote = '"';
        open = dq;
    } else if (sq) {
        quote = '\'';
        open = sq;
    } else {
        return;
    }
    const char* close = std::strchr(open + 1, quote);
    // An empty pattern is refused, while an empty replacement is allowed further down and deletes
    // the matched text's content from the rule's output.
    if (!close || close == open + 1) return;
    const char* r_open = std::strchr(close + 1, quote);
    if (!r_open) return;
    const char* r_close = std::strchr(r_open + 1, quote);
    if (!r_close) return;
    ReplaceRule& rule = replace_rules[replace_rule_count];
    rule.pattern_length = int32_t(close - open - 1);
    rule.replacement_length = int32_t(r_close - r_open - 1);
    rule.pattern = new char[size_t(rule.pattern_length)];
    std::memcpy(rule.pattern, open + 1, size_t(rule.pattern_length));
    // At least one byte is allocated, so the zero written to replacement[0] stays in bounds for an
    // empty replacement.
    const size_t rsize = rule.replacement_length > 0 ? size_t(rule.replacement_length) : 1;
    rule.replacement = new char[rsize];
    rule.replacement[0] = 0;
    std::memcpy(rule.replacement, r_open + 1, size_t(rule.replacement_length));
    // The count goes up only once both arrays are filled, so entries below it are complete.
    // ctl_free_replace_table relies on the count to release them.
    ++replace_rule_count;
    ++replace_rules_version;
}

// UNIT(SCALE) / UNIT(DEG): 100000 or 1000 by the text at the first number character.
void read_fine_unit(const char* line, int32_t pos, int32_t& divisor)
{
    // The line end is in the search set so that the search stops there when no number is given;
    // the text then matches none of the values and the divisor stays as it was.
    const char* v = std::strpbrk(line + pos, "1234567890-.\n");
    if (!v) return;
    // 1/100000 has to be tested before 1/1000, because the shorter text is the beginning of the
    // longer one and would match it too.
    if (cfg_value_is(v, "1/100000") || cfg_value_is(v, "0.00001") || cfg_value_is(v, ".00001"))
        divisor = 100000;
    else if (cfg_value_is(v, "1/1000") || cfg_value_is(v, "0.001") || cfg_value_is(v, ".001"))
        divisor = 1000;
}

void read_length_unit(const char* line)
{
    const char* v = std::strpbrk(line + 5, "1234567890-.\n");
    if (!v) return;
    // Tested from the longest fraction to the shortest: 1/100 begins 1/1000, which begins 1/10000.
    // For 1/10000 the divisor is 10000 and the minimum move is half of that unit, 0.00005.
    if (cfg_value_is(v, "1/10000") || cfg_value_is(v, "0.0001") || cfg_value_is(v, ".0001")) {
        length_unit_divisor = 10000;
        min_move_length = 0.00005;
    } else if (cfg_value_is(v, "1/1000") || cfg_value_is(v, "0.001") || cfg_value_is(v, ".001")) {
        length_unit_divisor = 1000;
        min_move_length = 0.0005;
    } else if (cfg_value_is(v, "1/100") || cfg_value_is(v, "0.01") || cfg_value_is(v, ".01")) {
        length_unit_divisor = 100;
        min_move_length = 0.0005;
    }
}

void read_product(const char* line, int32_t pos)
{
    switch (word_index(line, pos, {"OSP", "MAZAK", "SIEMENS", "HEIDENHAIN"})) {
    case 0:
        // Leaving dialect 0 also changes how offsets are saved: append_work_lines writes entries 1
        // to 6 as G54 to G59 for dialect 0 and as WK lines otherwise. MAZAK and SIEMENS set only
        // their own flag and keep the dialect number.
        controller_dialect = 1;
        dialect_osp = 1;
        // This replaces the value of a TCL COORDINATE line read earlier, so of the two lines the
        // later one wins.
        tcl_coordinate_mode = 1;
        // With index 0, ctl_select_work_offset takes entry 0 alone; the default index 1 would add
        // entry 1 to it.
        work_offset_index = 0;
        work_offset_index_at_start = 0;
        break;
    case 1:
        dialect_mazak = 1;
        break;
    case 2:
        dialect_siemens = 1;
        tcl_coordinate_mode = 1;
        break;
    case 3:
        controller_dialect = 11;
        dialect_heidenhain = 1;
        tcl_coordinate_mode = 1;
        break;
    default:
        break;
    }
}

// Sets the plane the controller starts in and the current one together, as 17, 18 or 19. The later
// of INITIAL PLANE and TYPE=LATHE wins, since both come through here.
void set_initial_plane(int32_t plane)
{
    initial_plane = plane;
    active_plane = plane;
}

// Reads words joined by "+". STOP+LIST sets radius_offset_stop to 1, then radius_offset_log_mode
// to 1. LIST and OPEN write the same setting, so the later one counts.
void read_check_radius_offset(const char* line, int32_t pos)
{
    const char* s = line + pos;
    bool any = false;
    for (;;) {
        while (*s && !((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) && *s != '+') ++s;
        if (!*s) break;
        if (*s != '+') {
            if (cfg_value_is(s, "STOP")) {
                radius_offset_stop = 1;
                any = true;
            } else if (cfg_value_is(s, "LIST")) {
                radius_offset_log_mode = 1;
                any = true;
            } else if (cfg_value_is(s, "OPEN")) {
                radius_offset_log_mode = 2;
                any = true;
            } else if (cfg_value_is(s, "PENKI")) {
                any = true;
            }
        }
        // When s already stands on a "+", because a word is missing, this finds that same sign and
        // steps past it, so the loop moves on.
        const char* plus = std::strchr(s, '+');
        if (!plus) break;
        s = plus + 1;
    }
    // The check is turned on only if at least one known word was found; PENKI has no other effect
    // than this.
    if (any) radius_offset_check = 1;
}

void read_optional_block_skip(const Line& l, int32_t pos)
{
    const char* line = l.text;
    float v = 0.0f;
    for (int i = 0;; ++i) {
        if (i == 0) {
            // The first number is always taken: a bare key reads 0 and turns on switch 1.
            cfg_scan_float(pos, line, v);
        } else {
            const char* comma = std::strchr(line + pos, ',');
            if (!comma) break;
            const int32_t at = int32_t(comma - line);
            cfg_scan_float_after_comma(pos, line, v);
            // A scan that did not get past the comma would find the same comma again on the next
            // turn, without end.
            if (pos <= at) break;
            // A trailing comma adds nothing.
            if (line[pos] == '\n' || line[pos] == 0) break;
        }
        // Written as a negated test so that 0, negative numbers and NaN all give switch 1. Larger
        // values are truncated, so 2.7 gives switch 2.
        const int32_t n = !(v >= 1.0f) ? 1 : truncate_to_int32(v);
        if (n > 9) {
            warn(l, "OPTIONAL BLOCK SKIP number above 9 skipped");
            continue;
        }
        optional_block_skip_switches[n] = 1;
    }
    // Worked out from the switches rather than set in the loop, because a line whose numbers are
    // all above 9 turns none on. Switches from earlier lines of the file still count; entry 0 is
    // left out.
    optional_block_skip_active = 0;
    for (int k = 1; k < CTL_BLOCK_SKIP_SWITCHES; ++k)
        if (optional_block_skip_switches[k]) optional_block_skip_active = 1;
}

void read_stop_characters(const Line& l)
{
    const char* eq = std::strchr(l.text, '=');
    if (!eq) {
        warn(l, "STOP CHARACTER line without \"=\" ignored");
        return;
    }
    const char* s = eq + 1;
    for (;;) {
        while (*s == ' ' || *s == '\t' || *s == ',') ++s;
        if (!*s || *s == '\n' || *s == '\r') break;
        int n = 0;
        while (s[n] && s[n] != ' ' && s[n] != '\t' && s[n] != ',' && s[n] != '\n' && s[n] != '\r') ++n;
        // The limit leaves room for the terminating zero written below.
        if (n >= CTL_STOP_STRING_SIZE) {
            warn(l, "stop word longer than 9 characters skipped");
        } else if (stop_string_count >= CTL_STOP_STRING_MAX) {
            warn(l, "more than 20 stop words; word skipped");
        } else {
            std::memcpy(stop_strings[stop_string_count], s, size_t(n));
            stop_strings[stop_string_count][n] = 0;
            ++stop_string_count;
        }
        // A skipped word is passed over as well, so the words after it are still read. n is at
        // least 1 here, since separators and line ends were dealt with above, so the loop moves
        // forward.
        s += n;
    }
}

// "ON CODE" / "OFF CODE" at pos: 1 on, 0 off, -1 neither; pos moves past it.
int on_off(const char* line, int32_t& pos)
{
    if (prefix_ci(line + pos, "ON CODE")) {
        pos += 7;
        return 1;
    }
    if (prefix_ci(line + pos, "OFF CODE")) {
        pos += 8;
        return 0;
    }
    return -1;
}

// "LATHE ON CODE" and "LATHE1 ON CODE" both fill entry 0, and "LATHE2 ON CODE" fills entry 1. The
// code key begins at 6 after a plain blank and at 7 after a digit and its separator.
void read_lathe(const Line& l)
{
    const char c = l.text[5];
    int entry;
    int32_t pos;
    if (c == ' ') {
        entry = 0;
        pos = 6;
    } else if (c == '1' || c == '2') {
        entry = c - '1';
        pos = 7;
        // Without this, pos 7 would lie beyond the end of a line that stops after the digit.
        if (l.text[6] == 0) return;
    } else {
        warn(l, "LATHE line without a blank, 1 or 2 ignored");
        return;
    }
    const int which = on_off(l.text, pos);
    if (which < 0) {
        warn(l, "LATHE line without ON CODE or OFF CODE ignored");
        return;
    }
    read_code(l, pos, which ? lathe_on_codes[entry] : lathe_off_codes[entry]);
}

void read_cut(const Line& l)
{
    int32_t pos = 4;
    const int which = on_off(l.text, pos);
    if (which < 0) {
        warn(l, "CUT line without ON CODE or OFF CODE ignored");
        return;
    }
    if (which == 1) {
        // Only an off code read so far is seen, so the order of the lines matters. An ON CODE line
        // with no OFF CODE line before it sets cut_enabled to 0, and an OFF CODE line that follows
        // does not set it back to 1.
        if (read_code(l, pos, cut_on_code) && cut_on_code.length > 0 && cut_off_code.length == 0) {
            cut_enabled = 0;
            cut_enabled_default = 0;
        }
    } else {
        read_code(l, pos, cut_off_code);
    }
}

// Reads a comma list in which a file name belongs to the M code before it. For WAIT
// M-CODE=100,w1.txt,101 entry 0 gets code 100 and name w1.txt, and entry 1 gets code 101 and keeps
// the name "waitfile". An item that starts with a digit, "-" or "." is taken as a code, so a file
// name cannot start that way.
void read_wait_m_codes(const Line& l)
{
    const char* s = l.text + 11;
    // Says whether the last entry in the table belongs to the last code on this line. Without it,
    // a name after a refused code would overwrite the name of an earlier entry, and a name at the
    // start of the list would use index -1.
    bool last_entry_taken = false;
    for (;;) {
        const char* item_end = std::strchr(s, ',');
        const char* end = item_end ? item_end : s + std::strlen(s);
        const char* p = s;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '=')) ++p;
        if (p < end) {
            const char c = *p;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                if (wait_m_code_count >= CTL_WAIT_ENTRY_MAX) {
                    warn(l, "more than 16 WAIT M-CODE entries; entry skipped");
                    last_entry_taken = false;
                } else {
                    // The line holds only these entries, and each refused one is said here.
                    cfg_take_refused_numbers();
                    const int32_t code = cfg_text_to_int(p);
                    last_entry_taken = cfg_take_refused_numbers() == 0;
                    if (!last_entry_taken) {
                        warn(l, "WAIT M-CODE of more than nine whole digits skipped");
                    } else {
                        wait_m_codes[wait_m_code_count] = code;
                        std::strcpy(wait_file_names[wait_m_code_count], "waitfile");
                        ++wait_m_code_count;
                    }
                }
            } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(') {
                // The last item runs up to the end of the line, so blanks and line end characters
                // are cut off before the length is checked.
                const char* q = end;
                while (q > p && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\n' || q[-1] == '\r')) --q;
                const size_t n = size_t(q - p);
                if (!last_entry_taken) {
                    warn(l, "WAIT M-CODE file name without its M code skipped");
                } else if (n >= CTL_WAIT_NAME_SIZE) {
                    warn(l, "WAIT M-CODE file name longer than 14 characters skipped");
                } else {
                    char* name = wait_file_names[wait_m_code_count - 1];
                    std::memcpy(name, p, n);
                    name[n] = 0;
                }
            }
        }
        if (!item_end) break;
        s = item_end + 1;
    }
}

void read_cycle_clearance(const Line& l)
{
    // For G83 CLEARANCE=2.5 the number after the G is 83, which gives index 13. The value is read
    // from 13, past the three characters of the code and the ten of " CLEARANCE".
    const int32_t n = cfg_text_to_int(l.text + 1);
    if (n < 70 || n > 89 || !(l.text[2] >= '0' && l.text[2] <= '9')) {
        warn(l, "cycle clearance outside G70-G89 skipped");
        return;
    }
    cycle_clearances[n - 70] = number_at(l.text, 13);
}

void read_scale_effect(const Line& l)
{
    const char c = upper(l.text[13]);
    if (c < 'X' || c > 'Z') {
        warn(l, "SCALE EFFECT axis other than X, Y or Z ignored");
        return;
    }
    // In SCALE EFFECT(X)=OFF the axis is at 13 and the bracket at 14. A line that ends after the
    // axis would put position 15 outside the text.
    if (l.text[14] == 0) return;
    if (word_is(l.text, 15, "OFF")) scale_axis_flags[c - 'X'] = 0;
}

void read_eor(const Line& l)
{
    const char* eq = std::strchr(l.text, '=');
    if (!eq) {
        warn(l, "EOR line without \"=\" ignored");
        return;
    }
    const char* s = eq + 1;
    while (*s == ' ') ++s;
    // Only blanks are skipped before this, so a tab can be the end-of-record character. A missing
    // value gives a blank, the same as the default.
    end_of_record_char = (*s == 0 || *s == '\n' || *s == '\r') ? ' ' : *s;
}

void allocate_subprogram_columns()
{
    int32_t** cols[4] = {&subprogram_index.numbers, &subprogram_index.offsets, &subprogram_index.lines,
                         &subprogram_index.sizes};
    // Allocating only where the pointer is null lets RUN TYPE appear twice without losing the
    // first arrays. The entries start at zero, and ctl_free_subprogram_index releases them.
    for (int32_t** c : cols)
        if (!*c) *c = new int32_t[NC_SUBPROGRAM_MAX]();
}

// ----- axis letter keys --------------------------------------------------------------------

void read_axis_code(const char* line, int program_axis, char axis_letter, char centre_letter)
{
    const int which = word_index(line, 6, {"X", "Y", "Z", "-X", "-Y", "-Z"});
    if (which < 0) return;
    // Cleared first so that a later line without a minus sign undoes an earlier one with it.
    axis_code_negated[program_axis] = 0;
    // Words 3 to 5 are the negated forms of 0 to 2. For X-CODE=-Y the index is 4, so machine axis
    // 1 gets the letters X and I, while the negation is kept under program axis 0. The letters go
    // by machine axis and the flag by program axis.
    const int machine_axis = which % 3;
    machine_axis_letters[machine_axis] = axis_letter;
    arc_centre_letters[machine_axis] = centre_letter;
    if (which >= 3) axis_code_negated[program_axis] = 1;
}

bool read_axis_keys_group1(const char* line)
{
    static const char* CHAR_KEYS[3] = {"CHAR(X)", "CHAR(Y)", "CHAR(Z)"};
    for (int i = 0; i < 3; ++i) {
        if (prefix_ci(line, CHAR_KEYS[i])) {
            const char c = letter_at(line, 7);
            if (!c) return true;
            axis_chars[i] = c;
            // The machine letter is set as well, so a CHAR line after an X-CODE, Y-CODE or Z-CODE
            // line replaces the letter which that line put on the same axis.
            machine_axis_letters[i] = c;
            return true;
        }
    }
    static const char* CODE_KEYS[3] = {"X-CODE", "Y-CODE", "Z-CODE"};
    static const char AXIS_LETTERS[3] = {'X', 'Y', 'Z'};
    static const char CENTRE_LETTERS[3] = {'I', 'J', 'K'};
    for (int i = 0; i < 3; ++i) {
        if (prefix_ci(line, CODE_KEYS[i])) {
            read_axis_code(line, i, AXIS_LETTERS[i], CENTRE_LETTERS[i]);
            return true;
        }
    }
    static const char* ROTARY_CODE_KEYS[3] = {"A-CODE", "B-CODE", "C-CODE"};
    static const char* NEGATED[3] = {"-A", "-B", "-C"};
    for (int i = 0; i < 3; ++i) {
        if (prefix_ci(line, ROTARY_CODE_KEYS[i])) {
            // A value without a minus sign changes nothing, because the flags start at 0.
            // derive_axis_and_offset_state later carries them over to the rotary axis that uses
            // the letter.
            if (word_is(line, 6, NEGATED[i])) rotary_code_negated[i] = 1;
            return true;
        }
    }
    return false;
}

bool read_rotary_char_keys(const char* line)
{
    for (int k = 0; k < 2; ++k) {
        if (prefix_ci(line, k == 0 ? "ROTARY1 CHAR" : "ROTARY2 CHAR")) {
            if (const char c = letter_at(line, 12)) rotary_axis_letters[k] = c;
            return true;
        }
    }
    return false;
}

bool read_axis_keys_group3(const char* line)
{
    static const char* INC_KEYS[8] = {"INC-X CHAR",       "INC-Y CHAR",       "INC-Z CHAR", "INC-ROTARY1 CHAR",
                                      "INC-ROTARY2 CHAR", "INC-I CHAR",       "INC-J CHAR", "INC-K CHAR"};
    for (int i = 0; i < 8; ++i) {
        if (prefix_ci(line, INC_KEYS[i])) {
            // The keys differ in length, so the value position comes from the key itself. The
            // order of the list fixes the index: X, Y, Z, the two rotary axes, then I, J, K.
            if (const char c = letter_at(line, int32_t(std::strlen(INC_KEYS[i])))) incremental_axis_letters[i] = c;
            return true;
        }
    }
    for (int k = 0; k < 2; ++k) {
        const std::string base = k == 0 ? "ROTARY1 " : "ROTARY2 ";
        if (prefix_ci(line, (base + "ROUTE").c_str())) {
            if (word_is(line, 13, "SHORTEST")) {
                rotary_route_shortest_default[k] = 1;
                rotary_stroke_flags[k] = 1;
            }
            return true;
        }
        if (prefix_ci(line, (base + "DIRECTION").c_str())) {
            if (word_is(line, 17, "REVERSE")) rotary_axis_signs[k] = -1;
            return true;
        }
        if (prefix_ci(line, (base + "RANGE").c_str())) {
            number_list(line, 13, rotary_ranges[k], 2);
            rotary_range_set[k] = 1;
            return true;
        }
    }
    if (prefix_ci(line, "ANGLE DECISION")) {
        if (word_is(line, 14, "FANUC-2")) angle_decision_fanuc2 = 1;
        return true;
    }
    return false;
}

// ----- one line ----------------------------------------------------------------------------

void read_line(const Line& l)
{
    const char* s = l.text;
    // Keys are tried from the top and compared over their own length, and the first match ends the
    // search. A key that begins another must therefore come later, as REPLACE does after REPLACE
    // TYPE and UNIT after UNIT(SCALE). A line that matches nothing is ignored without a warning.
    auto key = [&](const char* k) { return prefix_ci(s, k); };

    if (key("NAME(MAX20)")) return read_name(l, 12);
    if (key("REPLACE TYPE")) {
        const char* v = std::strpbrk(s + 12, "1234567890-.\n");
        if (v && *v == '2') replace_type = 1;
        return;
    }
    if (key("REPLACE")) return read_replace(l);
    if (key("NAME COLOR")) {
        double c[6];
        number_list(s, 10, c, 6);
        // The first three numbers are the name colour and the next three its background, so
        // 255,0,0,255,255,0 gives the same colours as the defaults.
        for (int i = 0; i < 3; ++i) {
            controller_name_colour[i] = truncate_to_int32(c[i]);
            controller_name_background[i] = truncate_to_int32(c[3 + i]);
        }
        return;
    }
    if (key("UNIT(SCALE)")) return read_fine_unit(s, 12, scale_unit_divisor);
    if (key("UNIT(DEG)")) return read_fine_unit(s, 10, angle_unit_divisor);
    // The test of s[4] keeps position 5, where read_length_unit starts, inside the text.
    if (key("UNIT") && s[4] && s[5] != '(') return read_length_unit(s);
    if (key("DECIMAL POINT")) {
        if (!s[13]) return;
        const int w = word_index(s, 14, {"NORMAL", "NO", "YES"});
        // NORMAL gives 3, NO gives 0 and YES gives 1. An unknown or missing word gives 2 instead
        // of keeping the earlier value.
        decimal_point_default = w == 0 ? 3 : w == 1 ? 0 : w == 2 ? 1 : 2;
        return;
    }
    if (key("PRODUCT")) return read_product(s, 7);
    if (key("ONLY G40")) {
        const int w = word_index(s, 8, {"OFFSET", "RESET"});
        if (w >= 0) only_g40_mode = w + 1;
        return;
    }
    if (key("INITIAL PLANE")) {
        const int w = word_index(s, 13, {"XY", "G17", "ZX", "G18", "YZ", "G19"});
        // The words come in pairs, so halving the index gives the plane: G18 has index 3, and 17 +
        // 3 / 2 is 18.
        if (w >= 0) set_initial_plane(17 + w / 2);
        return;
    }
    if (key("RETURN LEVEL")) {
        const int w = word_index(s, 12, {"R", "G99", "INITIAL", "G98"});
        // The pairs work as for the plane: R and G99 give 0, INITIAL and G98 give 1.
        if (w >= 0) return_level_default = w / 2;
        return;
    }
    if (key("CHECK F0")) {
        if (word_is(s, 8, "YES")) check_f0 = 1;
        return;
    }
    if (key("R-TOLERANCE")) {
        r_tolerance = float_at(s, 11);
        return;
    }
    if (key("CODE CHECK")) {
        if (word_is(s, 10, "YES")) code_check_enabled = 1;
        return;
    }
    if (key("CHECK CHAR")) {
        int32_t pos = 10;
        char* text = nullptr;
        cfg_scan_quoted_string(pos, s, text);
        if (!text) {
            warn(l, "CHECK CHAR line without two double quotes ignored");
            return;
        }
        // The old string is released only after a new one has been read, so a faulty line leaves
        // the earlier characters in force. check_chars owns the new string from here on.
        cfg_release_string(check_chars);
        check_chars = text;
        check_char_count = int32_t(std::strlen(text));
        return;
    }
    if (key("CHECK RADIUS OFFSET")) return read_check_radius_offset(s, 19);
    if (key("CHECK REVERSE ARC")) {
        if (word_is(s, 17, "YES")) reverse_arc_check = 1;
        return;
    }
    if (key("SMOOTH ANGLE")) {
        smooth_angle = float_at(s, 12);
        return;
    }
    if (key("WARNING LEVEL")) {
        int32_t pos = 13, v = 0;
        cfg_scan_int(pos, s, v);
        warnings_enabled = v;
        return;
    }
    if (key("FEEDRATE")) {
        const int w = word_index(s, 8, {"DIRECT", "INDIRECT", "AUTO1", "AUTO2"});
        if (w >= 0) feedrate_mode = w;
        return;
    }
    if (key("TOOL OFFSET MEMORY")) {
        const char c = letter_at(s, 18);
        // A, B and C give 1, 2 and 3, the same setting as G10MODE, so the later line wins.
        // format_tool_line writes wear values only from 2 upwards. The letter must be a capital,
        // because letter_at returns it as written.
        if (c >= 'A' && c <= 'C') g10_mode = c - 'A' + 1;
        return;
    }
    if (key("G10MODE")) {
        const int w = word_index(s, 7, {"FANUC-A", "FANUC-B", "FANUC-C"});
        if (w >= 0) g10_mode = w + 1;
        return;
    }
    if (key("G92MODE")) {
        const int w = word_index(s, 7, {"NORMAL", "MOVE"});
        if (w >= 0) g92_mode = w;
        return;
    }
    if (key("G49MODE")) {
        const int w = word_index(s, 7, {"NORMAL", "KEEP"});
        if (w >= 0) g49_mode = w;
        return;
    }
    if (key("G00MODE")) {
        // ASYNC1: dog-leg rapids; ASYNC2 and ASYNC: per-axis time profile; LINE and UNKNOWN: straight.
        const int w = word_index(s, 7, {"LINE", "ASYNC1", "ASYNC2", "ASYNC", "UNKNOWN"});
        rapid_traverse_mode = w == 1 ? 1 : (w == 2 || w == 3) ? 2 : 0;
        return;
    }
    if (key("G00PATH")) {
        if (word_is(s, 7, "LINE")) rapid_path_line = 1;
        return;
    }
    if (key("OPTIONAL BLOCK SKIP")) return read_optional_block_skip(l, 19);
    if (key("STOP CHARACTER")) return read_stop_characters(l);
    if (key("LATHE")) return read_lathe(l);
    if (key("CUT ")) return read_cut(l);
    if (key("CONCAVE-ARC FEED")) {
        if (word_is(s, 16, "KEEP")) concave_arc_feed_adjust = 0;
        return;
    }
    if (key("STOP OPTION")) {
        const int w = word_index(s, 11, {"NONE", "NORMAL", "M01", "SINGLE", "DEFINE"});
        if (w >= 0) block_stop_mode = w;
        return;
    }
    if (key("WAIT M-CODE")) return read_wait_m_codes(l);
    if (key("CYCLE(D)")) {
        g83_clearance_amount = number_at(s, 8);
        // One key sets both amounts; a G73_D or G83_D line after it changes just one of them,
        // while one before it is overwritten.
        g73_retract_amount = g83_clearance_amount;
        return;
    }
    if (key("G73_D")) {
        g73_retract_amount = number_at(s, 5);
        return;
    }
    if (key("G83_D")) {
        g83_clearance_amount = number_at(s, 5);
        return;
    }
    if (key("G83_OSP_D1")) {
        g83_clearance_amount = number_at(s, 10);
        return;
    }
    if (key("G83_OSP_D2")) {
        g73_retract_amount = number_at(s, 10);
        return;
    }
    // The test of s[2] makes sure that s + 3 is still within the text before it is compared.
    if ((key("G7") || key("G8")) && s[2] && prefix_ci(s + 3, " CLEARANCE")) return read_cycle_clearance(l);
    if (key("CYCLE(L0)")) {
        if (word_is(s, 9, "IGNORE")) cycle_l0_ignore = 1;
        return;
    }
    if (key("SPINDLE CONTROL")) {
        const char c = letter_at(s, 15);
        if (!c) return;
        spindle_control_enabled = 1;
        spindle_control_letter = c;
        return;
    }
    if (key("CYCLE(K0)")) {
        if (word_is(s, 9, "IGNORE")) cycle_k0_ignore = 1;
        return;
    }
    if (key("SCALE EFFECT(")) return read_scale_effect(l);
    if (key("SCALE(X)")) {
        scale_factors[0] = number_at(s, 8);
        return;
    }
    if (key("SCALE(Y)")) {
        scale_factors[1] = number_at(s, 8);
        return;
    }
    if (key("SCALE(Z)")) {
        scale_factors[2] = number_at(s, 8);
        return;
    }
    if (key("ROTATION ANGLE")) {
        rotation_angle_default = number_at(s, 14);
        return;
    }
    if (key("LENGTH OFFSET TYPE")) {
        const int w = word_index(s, 18, {"FANUC-A", "FANUC-B", "FANUC-C"});
        if (w >= 0) length_offset_type = w;
        return;
    }
    // The group readers return true once the key is theirs, even if its value was unusable, so the
    // line is not tried against the keys below.
    if (read_axis_keys_group1(s)) return;
    if (key("MEMORY")) return ctl_read_memory_line(l.text, 6, l.number);
    if (key("EOR")) return read_eor(l);
    if (key("TYPE")) {
        const int w = word_index(s, 4, {"WIRE", "LATHE"});
        if (w == 0) {
            tcl_vector_interpolation = 1;
            wire_type = 1;
        } else if (w == 1) {
            lathe_type = 1;
            lathe_mode = 1;
            // A lathe starts in plane 18. An INITIAL PLANE line further down the file can still
            // change this.
            set_initial_plane(18);
        }
        return;
    }
    if (key("Z-CE COORDINATE")) {
        if (word_is(s, 15, "Z-C")) zce_coordinate = 1;
        return;
    }
    if (key("AUTO LENGTH OFFSET")) {
        if (word_is(s, 18, "YES")) auto_length_offset = 1;
        return;
    }
    if (key("AUTO LENGTH POSITION")) {
        const int w = word_index(s, 20, {"BOTTOM", "BALL-CENTER", "F-CENTER", "R-HEIGHT"});
        if (w >= 0) auto_length_position = w;
        return;
    }
    if (key("D-CODE VALUE")) {
        if (word_is(s, 12, "AUTO")) d_code_value_auto = 1;
        return;
    }
    if (key("H-CODE VALUE")) {
        if (word_is(s, 12, "AUTO")) h_code_value_auto = 1;
        return;
    }
    if (key("AUTOMATIC TOOL OFFSET")) {
        if (word_is(s, 21, "YES")) automatic_tool_offset = 1;
        return;
    }
    if (key("TCL VECTOR INTERPOLATION")) {
        if (word_is(s, 24, "VECTOR")) tcl_vector_interpolation = 1;
        return;
    }
    if (key("TCL COORDINATE")) {
        if (word_is(s, 14, "TABLE")) tcl_coordinate_mode = 0;
        return;
    }
    if (key("TOOL CENTER CONTROL")) {
        const int w = word_index(s, 19, {"NO", "TYPE1", "TYPE2"});
        if (w >= 0) {
            tcp_mode = w;
            tcp_mode_default = w;
        }
        return;
    }
    if (read_rotary_char_keys(s)) return;
    if (key("ROTARY1 LOCK")) return (void)read_code(l, 12, rotary_lock_codes[0]);
    if (key("ROTARY1 UNLOCK")) return (void)read_code(l, 14, rotary_unlock_codes[0]);
    if (key("ROTARY2 LOCK")) return (void)read_code(l, 12, rotary_lock_codes[1]);
    if (key("ROTARY2 UNLOCK")) return (void)read_code(l, 14, rotary_unlock_codes[1]);
    if (read_axis_keys_group3(s)) return;
    if (key("RUN TYPE")) {
        if (word_is(s, 8, "MEMORY")) {
            run_type_memory = 1;
            allocate_subprogram_columns();
        }
        return;
    }
    if (key("VIEW CENTER")) {
        if (!s[11]) return;
        number_list(s, 12, view_center, 3);
        view_center_set = 1;
        return;
    }
    if (key("NO60_BIT2")) {
        if (float_at(s, 9) == 1.0f) no60_bit2 = 1;
        return;
    }
    const char c = upper(s[0]);
    // Bare lines such as D05= 2.5 are memories too. The digit is required because other lines can
    // start with these letters; rewrite_tool_line uses the same test for bare D and H lines, and
    // the two must agree.
    if ((c == 'D' || c == 'H' || c == 'F') && s[1] >= '0' && s[1] <= '9') ctl_read_memory_line(l.text, 0, l.number);
}

// Only a plain file name (no folder part, no "..") in the controller file's folder is deleted.
void delete_wait_files(const std::string& controller_path)
{
    // Names are joined to the folder without a separator, so the folder text has to end with one.
    const std::string folder = plat_path_folder(controller_path);
    for (int32_t i = 0; i < wait_m_code_count; ++i) {
        const std::string name = wait_file_names[i];
        // The colon is refused along with the slashes because on Windows it can name a drive. The
        // name goes into the warning list, which is shown at the end of the read.
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos) {
            controller_read_warnings.push_back("wait file \"" + name + "\" is not a plain file name; not deleted");
            continue;
        }
        const std::string path = folder + name;
        std::error_code ec;
        // Folders and missing files are left alone. The error code form is used so that a failed
        // check or removal throws nothing and the read continues.
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    }
}

// Runs before the first line, so that keys missing from the new file do not keep values of the
// previous one. A new setting read by read_line needs its default here. r_tolerance, smooth_angle,
// feed_memory, view_center, reference_points and rotary_ranges are not set here; ctl_reset sets
// them after its own read.
void restore_defaults()
{
    controller_name_length = 0;
    controller_name_colour[0] = 255;
    controller_name_colour[1] = 0;
    controller_name_colour[2] = 0;
    controller_name_background[0] = 255;
    controller_name_background[1] = 255;
    controller_name_background[2] = 0;
    replace_type = 0;
    length_unit_divisor = 1000;
    min_move_length = 0.0005;
    scale_unit_divisor = 1000;
    angle_unit_divisor = 1000;
    decimal_point_default = 0;
    controller_dialect = 0;
    dialect_osp = dialect_mazak = dialect_siemens = dialect_heidenhain = 0;
    tcl_coordinate_mode = 1;
    only_g40_mode = 1;
    set_initial_plane(17);
    return_level_default = 1;
    check_f0 = 0;
    code_check_enabled = 0;
    cfg_release_string(check_chars);
    check_char_count = 0;
    radius_offset_stop = radius_offset_log_mode = radius_offset_check = 0;
    reverse_arc_check = 0;
    warnings_enabled = 1;
    feedrate_mode = 0;
    g10_mode = 3;
    g92_mode = 0;
    g49_mode = 0;
    rapid_traverse_mode = 0;
    rapid_path_line = 0;
    std::memset(optional_block_skip_switches, 0, sizeof optional_block_skip_switches);
    optional_block_skip_active = 0;
    stop_string_count = 0;
    for (ControllerCodeString* c : {&lathe_on_codes[0], &lathe_on_codes[1], &lathe_off_codes[0], &lathe_off_codes[1],
                                    &cut_on_code, &cut_off_code, &rotary_lock_codes[0], &rotary_lock_codes[1],
                                    &rotary_unlock_codes[0], &rotary_unlock_codes[1]})
        c->length = 0;
    cut_enabled = 1;
    cut_enabled_default = 1;
    concave_arc_feed_adjust = 1;
    block_stop_mode = 0;
    wait_m_code_count = 0;
    g83_clearance_amount = 0.1;
    g73_retract_amount = 0.1;
    for (double& c : cycle_clearances) c = 0.0;
    cycle_l0_ignore = cycle_k0_ignore = 0;
    spindle_control_enabled = 0;
    spindle_control_letter = ' ';
    for (int i = 0; i < 3; ++i) {
        scale_axis_flags[i] = 1;
        scale_factors[i] = 1.0;
    }
    rotation_angle_default = 0.0;
    length_offset_type = 0;
    end_of_record_char = ' ';
    tcl_vector_interpolation = wire_type = lathe_type = zce_coordinate = 0;
    // Diameter programming left on by the previous controller (or its programs) does not carry over.
    lathe_mode = 0;
    auto_length_offset = auto_length_position = 0;
    d_code_value_auto = h_code_value_auto = automatic_tool_offset = 0;
    tcp_mode = tcp_mode_default = 0;
    view_center_set = 0;
    no60_bit2 = 0;

    // Axis letters and rotary flags.
    for (int i = 0; i < 3; ++i) {
        machine_axis_letters[i] = char('X' + i);
        axis_chars[i] = char('X' + i);
        arc_centre_letters[i] = char('I' + i);
        axis_code_negated[i] = 0;
        rotary_code_negated[i] = 0;
    }
    for (int k = 0; k < 2; ++k) {
        rotary_axis_negated[k] = 0;
        rotary_axis_letters[k] = ' ';
        rotary_letter_from_machine[k] = 0;
        rotary_axis_signs[k] = 1;
        rotary_stroke_flags[k] = 0;
        rotary_route_shortest_default[k] = 0;
        rotary_range_set[k] = 0;
        rotary_axis_locked[k] = 0;
    }
    std::memset(incremental_axis_letters, 0, sizeof incremental_axis_letters);
    angle_decision_fanuc2 = 0;

    // Offset memories and the interpreter values a controller read clears.
    ctl_clear_offset_memories();
    for (AxisPosition& a : work_offset_adjustments) a = AxisPosition{};
    for (int32_t& f : nc_interpolation_flags) f = 0;
    radius_offset_alarm = 0;
    run_type_memory = 0;
    // Entry 1 is G54, as ctl_read_memory_line stores G5 lines at their last digit minus 3.
    // PRODUCT=OSP changes the index to 0.
    work_offset_index = 1;
    work_offset_index_at_start = 1;
    for (AxisPosition& a : run_start_work_offsets) a = AxisPosition{};
    run_start_work_offset = AxisPosition{};
    for (double& c : scaling_centre) c = 0.1;
    // Must come before the lines are read: it sets the rule count back to 0, so that read_replace
    // fills the table from the start, and the call after it empties the columns that RUN TYPE may
    // allocate again.
    ctl_free_replace_table();
    ctl_free_subprogram_index();
}

// Steps after the lines: labels, rotary negation, plane codes, plane, tool length axis, frames.
void derive_axis_and_offset_state()
{
    // Builds short texts of a tab and the axis letter. The first three take the linear axis
    // letters, the ones after them the rotary letters.
    for (int i = 0; i < CTL_AXIS_LABEL_COUNT; ++i) {
        axis_label_table[i][0] = '\t';
        axis_label_table[i][1] = i < 3 ? axis_chars[i] : rotary_axis_letters[i - 3];
        axis_label_table[i][2] = 0;
    }
    for (int k = 0; k < 2; ++k) {
        const char c = rotary_axis_letters[k];
        // Joins two keys: with ROTARY1 CHAR=B and B-CODE=-B, letter B picks flag 1 and the first
        // rotary axis becomes negated. It is done after the lines because either key can come
        // first. Letters outside A to C, including the default blank, give 0.
        rotary_axis_negated[k] = (c >= 'A' && c <= 'C') ? rotary_code_negated[c - 'A'] : 0;
    }
    ctl_set_plane_codes();
    active_plane = initial_plane;
    nc_select_plane_axes();
    // The axis holds the XY plane normal while the setup frame and the work offset are built, and
    // gets its final value only after both. For length_offset_type 1 (FANUC-B) that is the normal
    // of the active plane, so the order of these steps has to stay.
    tool_length_axis = xy_plane_normal_axis;
    build_setup_frame_hook();
    ctl_select_work_offset();
    tool_length_axis = length_offset_type == 1 ? plane_normal_axis : xy_plane_normal_axis;
}

}  // namespace

void ctl_free_replace_table()
{
    for (int32_t i = 0; i < replace_rule_count && i < CTL_REPLACE_RULE_MAX; ++i) {
        delete[] replace_rules[i].pattern;
        delete[] replace_rules[i].replacement;
        // The entry is emptied after its arrays are released, so no pointer to freed memory is
        // left in the table.
        replace_rules[i] = ReplaceRule{};
    }
    replace_rule_count = 0;
    ++replace_rules_version;
}

void ctl_free_subprogram_index()
{
    delete[] nc_program_text;
    nc_program_text = nullptr;
    nc_program_text_size = 0;
    delete[] subprogram_index.numbers;
    delete[] subprogram_index.offsets;
    delete[] subprogram_index.lines;
    delete[] subprogram_index.sizes;
    delete[] subprogram_index.osp_names;
    // Resets the pointers just released, so that allocate_subprogram_columns finds null and
    // allocates again when the next file asks for it.
    subprogram_index = SubprogramIndex{};
    subprogram_depth = 0;
    for (int i = 0; i < NC_NESTING_LEVELS; ++i) {
        nesting_line_counters[i] = 0;
        nesting_in_memory[i] = 0;
        nesting_entries[i] = 0;
        nesting_delivered_offsets[i] = 0;
        nesting_names[i][0] = 0;
    }
    nc_program_folder[0] = 0;
    nc_program_file_time = 0;
}

// Works out which signed plane code each machine plane has after the letters were exchanged or
// negated, and which machine axes form the program's XY plane. It needs the final
// machine_axis_letters, axis_chars and axis_code_negated.
void ctl_set_plane_codes()
{
    const char l0 = machine_axis_letters[0], l1 = machine_axis_letters[1], l2 = machine_axis_letters[2];
    const char cx = axis_chars[0], cy = axis_chars[1], cz = axis_chars[2];
    // Gives the code for an ordered pair of letters, negative when the pair is reversed. With X
    // and Y exchanged, the machine letters are Y, X, Z: the pair Y,X gives -17, Z,Y gives -19 and
    // X,Z gives -18.
    auto base = [&](char a, char b) {
        if (a == cx && b == cy) return 17;
        if (a == cy && b == cx) return -17;
        if (a == cz && b == cx) return 18;
        if (a == cx && b == cz) return -18;
        if (a == cy && b == cz) return 19;
        return -19;
    };
    // Turns a flag of 0 or 1 into a factor of 1 or -1, so two negated axes in one plane cancel
    // out. With only X negated, the codes are -17, -18 and 19.
    auto sign = [](int32_t flag) { return 1 - 2 * flag; };
    const int b_xy = base(l0, l1);
    const int b_zx = base(l2, l0);
    const int b_yz = base(l1, l2);
    plane_code_xy = b_xy * sign(axis_code_negated[0]) * sign(axis_code_negated[1]);
    plane_code_zx = b_zx * sign(axis_code_negated[0]) * sign(axis_code_negated[2]);
    plane_code_yz = b_yz * sign(axis_code_negated[1]) * sign(axis_code_negated[2]);
    // Looks for the machine plane that carries code 17 in either direction. With machine letters
    // X, Z, Y it is the second plane, whose pair Y,X gives -17, so the axes become 2, 0 and normal
    // 1. The unsigned codes are used here because negation does not move the plane.
    if (b_xy == 17 || b_xy == -17) {
        xy_plane_first_axis = 0;
        xy_plane_second_axis = 1;
        xy_plane_normal_axis = 2;
    }
    if (b_zx == 17 || b_zx == -17) {
        xy_plane_first_axis = 2;
        xy_plane_second_axis = 0;
        xy_plane_normal_axis = 1;
    }
    if (b_yz == 17 || b_yz == -17) {
        xy_plane_first_axis = 1;
        xy_plane_second_axis = 2;
        xy_plane_normal_axis = 0;
    }
}

void ctl_read_controller_file()
{
    ctl_read_controller_file_at(controller_file_path);
}

// Replaces the current controller with the file at the given path. If the file cannot be opened,
// the defaults are still completed with their derived values, no wait file is deleted and
// controller_file_loaded becomes -1.
void ctl_read_controller_file_at(const std::string& given_path)
{
    controller_read_warnings.clear();
    restore_defaults();
    const std::string path = plat_resolve_path(given_path);
    const int64_t t = plat_file_time(path);
    // A time of 0 leaves the last known time in place.
    if (t != 0) controller_file_time = t;

    FILE* f = app_open_file(path, "r");
    if (!f) {
        controller_file_loaded = -1;
        // The defaults are in force: derive the plane codes and frames from them too, so that
        // nothing of a previous file stays in the derived values.
        derive_axis_and_offset_state();
        coordinate_axes_dirty = 1;
        return;
    }
    controller_file_loaded = 1;
    int32_t number = 0;
    std::string text;
    // Clears the count left by earlier number reading, so that it is not reported against the
    // first line.
    cfg_take_refused_numbers();
    while (ctl_next_line(f, text)) {
        ++number;
        // NUL bytes are passed over, as the NC reader does: they would cut the line's text short.
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        // Only the first 1023 characters of a line count; the rest of an over-long line is not a
        // line of its own, and a number the cut splits is not read.
        bool cut = false;
        if (text.size() > size_t(CTL_LINE_MAX - 1)) {
            const int next = static_cast<unsigned char>(text[size_t(CTL_LINE_MAX - 1)]);
            // Line end characters beyond the limit are not a loss, so a line of exactly 1023
            // characters plus its line end gives no warning.
            cut = text.find_first_not_of("\r\n", size_t(CTL_LINE_MAX - 1)) != std::string::npos;
            // The character after the limit is passed along because only it tells whether the cut
            // falls inside a number. A shortened line has no line end, so the handlers must also
            // stop at the terminating zero.
            text.resize(cfg_drop_cut_number(text.data(), size_t(CTL_LINE_MAX - 1), next));
        }
        const Line l{text.c_str(), number};
        if (cut) warn(l, "longer than 1023 characters: the rest of the line is ignored");
        read_line(l);
        // Asked after each line, so the count belongs to that line alone. Numbers refused in WAIT
        // M-CODE lists were already reported and cleared by their handler.
        if (cfg_take_refused_numbers() > 0)
            warn(l, "a number of more than nine whole digits or 80 characters reads as 0");
    }
    std::fclose(f);

    // Has to follow the last line, since the wait files and their names can come from several
    // lines, and precede the message, so that refused names are shown in it.
    delete_wait_files(path);
    derive_axis_and_offset_state();
    // Set after the lines on purpose: for this dialect the two values hold whatever EOR or DECIMAL
    // POINT lines say and wherever PRODUCT stands.
    if (dialect_heidenhain) {
        end_of_record_char = ' ';
        decimal_point_default = 3;
    }
    // Waits until the lines are done because RUN TYPE and PRODUCT can come in either order. The
    // block holds five zeroed characters for each subprogram entry.
    if (run_type_memory && dialect_osp && !subprogram_index.osp_names)
        subprogram_index.osp_names = new char[NC_SUBPROGRAM_MAX * 5]();
    coordinate_axes_dirty = 1;

    if (!controller_read_warnings.empty()) {
        std::string en = "Some entries of the controller file were skipped:";
        std::string ja = "コントローラファイルの一部の項目を読み飛ばしました:";
        // The message is limited to the first ten entries; the full list stays in
        // controller_read_warnings until the next read or reset.
        for (size_t i = 0; i < controller_read_warnings.size() && i < 10; ++i) {
            en += "\n" + controller_read_warnings[i];
            ja += "\n" + controller_read_warnings[i];
        }
        en += "\n" + path;
        ja += "\n" + path;
        plat_show_message(PLAT_MESSAGE_WARNING, "Controller file", "コントローラファイル", en.c_str(), ja.c_str());
    }
}
