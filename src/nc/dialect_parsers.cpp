// Dialect sub-parsers: the HEIDENHAIN cycle parameter words, CYCL DEF (datum shift 7.x, datum
// setting 247, cycles 200-209), PLANE SPATIAL / RESET with the spatial plane matrix, the TOOL CALL
// options and tool names, the OSP "OO88" work offset by table rotation, and the SIEMENS CYCLE800
// arguments with their frame; plus two small routines of the parser (polar form of a vector,
// trailing blanks).
//
// Every parser reads from a NUL-terminated line and stops at its end; every index taken from the
// program (work offset numbers, Q parameters) is checked and refused with an alarm when it names
// no entry. The CYCLE800 name is copied with its length bounded. Runs on the interpreter's thread;
// nothing allocates.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/dialect_text.h"
#include "nc/frame_words.h"
#include "nc/program_file.h"
#include "nc/nc_errors.h"
#include "nc/word_readers.h"
#include "run/current_position.h"
#include "definitions/display_flags.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

using namespace nc_text;

namespace {

constexpr double PI = 3.14159265358979323846;

// The first place of `word` in the block from line[from] on, passing over "(...)" comments and
// ending at a remark's ";" or the line end: a remark's or a comment's text is never a word of the
// block. -1: none.
int32_t find_in_block(const char* line, int32_t from, const char* word)
{
    const size_t n = std::strlen(word);
    for (int32_t i = from; line[i] != 0 && line[i] != '\n' && line[i] != ';'; ++i) {
        if (line[i] == '(') {
            const int32_t close = nc_comment_close(line, i);
            if (close < 0) return -1;
            i = close;
            continue;
        }
        if (std::strncmp(line + i, word, n) == 0) return i;
    }
    return -1;
}

bool work_entry_ok(int64_t n, const char* what_en, const char* what_ja)
{
    if (n >= 0 && n < CTL_WORK_OFFSET_COUNT) return true;
    char en[160], ja[160];
    std::snprintf(en, sizeof en, "%s %lld names no work offset (0-200): ignored", what_en, (long long)n);
    std::snprintf(ja, sizeof ja, "%s %lld はワーク座標の範囲外です (0-200): 無視しました", what_ja, (long long)n);
    nc_alarm(en, ja);
    return false;
}

}  // namespace

void nc_multiply_by_rotation(double m[9], int32_t axis, double s, double c)
{
    static const int32_t planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const int32_t p = planes[axis][0], q = planes[axis][1];
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    r[3 * p + p] = c;
    r[3 * p + q] = s;
    r[3 * q + p] = -s;
    r[3 * q + q] = c;
    double out[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            out[3 * i + j] = m[3 * i + 0] * r[0 + j] + m[3 * i + 1] * r[3 + j] + m[3 * i + 2] * r[6 + j];
    std::memcpy(m, out, sizeof out);
}

void nc_store_plane_inverse()
{
    if (geom_mat3_inverse(tilted_plane_matrix, tilted_plane_inverse) != 1) {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(tilted_plane_inverse, identity, sizeof identity);
    }
}


void nc_parse_heidenhain_cycle_params(int32_t& pos, const char* line)
{
    if (line[pos] == '0') ++pos;
    const char d = line[pos];
    if (d < '1' || d > '5') return;
    ++pos;
    const bool drill = heidenhain_cycle_code == 73 || heidenhain_cycle_code == 83;
    double v = 0.0;
    int32_t p = pos;
    switch (d) {
    case '1':
        nc_peek_value_by_mode(p, line, v);
        cycle_words[CYCLE_R] = v;
        break;
    case '2':
        nc_read_word_value(p, line, v);
        cycle_words[CYCLE_Z] = v;
        cycle_positioning = 1;
        break;
    case '3':
        if (drill) {
            nc_read_word_value(p, line, v);
            cycle_words[CYCLE_Q] = v;
        } else {
            nc_peek_value_thousandths(p, line, v);
            cycle_words[CYCLE_P] = v;
        }
        break;
    case '4':
        if (drill) {
            nc_peek_value_thousandths(p, line, v);
            cycle_words[CYCLE_P] = v;
        } else {
            nc_read_plain_value(p, line, v);
            cycle_words[CYCLE_FIFTH] = v;
        }
        break;
    default:
        if (drill) {
            nc_read_plain_value(p, line, v);
            cycle_words[CYCLE_FIFTH] = v;
        }
        break;
    }
    while (line[pos] != 0 && pos < nc_scan_end && !nc_is_word_stop(line[pos])) ++pos;
}

void nc_parse_heidenhain_cycle_definition(int32_t& pos, const char* line)
{
    pos = skip_blanks(pos, line);
    // Leading zeros are no part of the cycle's number (0200 is 200, as the line's opener reads it).
    while (line[pos] == '0' && is_digit(line[pos + 1])) ++pos;
    const char* t = line + pos;
    if (nc_text_equals_nocase(t, "7.0", 3)) {
        pos += 3;
        return;
    }
    if (nc_text_equals_nocase(t, "7.1", 3) || nc_text_equals_nocase(t, "7.2", 3) || nc_text_equals_nocase(t, "7.3", 3)) {
        const int32_t axis = t[2] - '1';
        pos = skip_blanks(pos + 3, line);
        if (axis == 0 && line[pos] == '#') {
            ++pos;
            const int32_t n = read_int_at(pos, line);
            if (!work_entry_ok(n, "CYCL DEF 7.1 #", "CYCL DEF 7.1 #")) return;
            nc_note_offset_angles_not_read(n);
            work_offset_index = n;
            for (int32_t k = 0; k < 5; ++k) active_work_offset[k] = work_offsets[0][k] + work_offsets[n][k];
            coordinate_axes_dirty = 1;
            kin_activate_work_offset();
            return;
        }
        if (line[pos] == 0 || line[pos] == '\n') return;
        // IX+5: a shift from the datum shift in force, as an incremental word steps on.
        const bool incremental = (line[pos] == 'I' || line[pos] == 'i') && line[pos + 1] != 0 && line[pos + 1] != '\n';
        if (incremental) ++pos;
        ++pos;  // the axis letter
        double v = 0.0;
        nc_read_word_value(pos, line, v);
        if (incremental) v += work_offsets[1][axis];
        work_offsets[1][axis] = v;
        active_work_offset[axis] = work_offsets[0][axis] + v;
        coordinate_axes_dirty = 1;
        return;
    }
    if (nc_text_equals_nocase(t, "247", 3)) {
        // The words of the cycle's title are passed over by their lengths.
        const int32_t steps[3] = {3, 5, 7};
        for (int32_t s : steps) {
            for (int32_t k = 0; k < s && line[pos] != 0 && line[pos] != '\n'; ++k) ++pos;
            pos = skip_blanks(pos, line);
        }
        if (!nc_text_equals_nocase(line + pos, "Q339", 4)) return;
        pos = skip_blanks(pos + 4, line);
        if (line[pos] != 0 && line[pos] != '\n') ++pos;  // "="
        const int32_t n = read_int_at(pos, line);
        if (!work_entry_ok(n, "CYCL DEF 247 Q339", "CYCL DEF 247 Q339")) return;
        nc_note_offset_angles_not_read(n);
        work_offset_index = n;
        for (int32_t k = 0; k < 5; ++k) active_work_offset[k] = work_offsets[0][k] + work_offsets[n][k];
        coordinate_axes_dirty = 1;
        kin_activate_work_offset();
        return;
    }
    if (t[0] == '2' && t[1] == '0' && is_digit(t[2])) {
        heidenhain_cycle_code = 200 + (t[2] - '0');
        // A new definition ends the call of the cycle before it (the block of its M99 or CYCL CALL
        // left it in force until the next L block): the Q n = value lines wrapped under it are its
        // parameters, where they were taken for the called cycle's peck word and the tool drilled
        // to the old depth at the old feed.
        canned_cycle_code = NC_NO_CYCLE;
        pos += 3;
        nc_heidenhain_cycle_definition_words(pos, line);
    }
}

void nc_parse_heidenhain_plane(int32_t& pos, const char* line)
{
    if (nc_text_equals_nocase(line + pos, "SPATIAL", 7)) {
        pos += 7;
        static const char* words[3] = {"SPA", "SPB", "SPC"};
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t at = find_in_block(line, pos, words[k]);
            if (at < 0) continue;  // a missing word is not reported; the angle keeps its value
            pos = at + 3;
            tilted_plane_angles[k] = read_double_at(pos, line);
        }
        rotary_direction_restriction = 0;
        const int32_t seq = find_in_block(line, pos, "SEQ");
        if (seq >= 0) {
            pos = seq + 3;
            rotary_direction_restriction = line[pos] == '+' ? 1 : line[pos] == '-' ? -1 : 0;
        }
        block_command = 682;
        tilted_plane_mode = 5;
        return;
    }
    if (nc_text_equals_nocase(line + pos, "RESET", 5)) {
        pos += 5;
        block_command = 69;
        tilted_plane_angles[0] = tilted_plane_angles[1] = tilted_plane_angles[2] = 0.0;
        for (int32_t k = 0; k < 3; ++k) active_work_offset[k] = work_offsets[0][k];
        block_program_position[3] = block_program_position[4] = 0.0;
        move_end[3] = move_end[4] = 0.0;
        tilted_plane_mode = 0;
        tilted_plane_state = 0;
    }
}

void nc_build_spatial_plane_matrix()
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int32_t axis = 0; axis < 3; ++axis) {
        double s, c;
        nc_exact_sin_cos(tilted_plane_angles[axis], s, c);
        nc_multiply_by_rotation(m, axis, s, c);
    }
    std::memcpy(tilted_plane_matrix, m, sizeof m);
    nc_store_plane_inverse();
    tilted_plane_origin[0] = tilted_plane_origin[1] = tilted_plane_origin[2] = 0.0;
}

void nc_parse_tool_call_options(const char* line, int32_t pos)
{
    tool_length_delta = 0.0;
    tool_radius_delta = 0.0;
    int32_t d = find_in_block(line, pos, "D");
    for (int32_t k = 0; k < 2 && d >= 0; ++k) {
        int32_t p = d + 2;
        if (line[d + 1] == 'L') tool_length_delta = read_double_at(p, line);
        else if (line[d + 1] == 'R') tool_radius_delta = read_double_at(p, line);
        d = find_in_block(line, d + 1, "D");
    }
    const int32_t s = find_in_block(line, pos, "S");
    if (s >= 0) {
        int32_t p = skip_blanks(s + 1, line);
        const int32_t n = read_int_at(p, line);
        spindle_speed_word = n;
        spindle_speed = double(n);
    }
}

int32_t nc_find_tool_by_name(const char* name, int32_t length)
{
    if (!tool_entries || length <= 0) return 0;
    const int32_t last = max_magazine < tool_table_entry_count - 1 ? max_magazine : tool_table_entry_count - 1;
    for (int32_t t = 1; t <= last; ++t) {
        const ToolEntry& e = tool_entries[t];
        if (!e.defined || !e.name) continue;
        if (int32_t(std::strlen(e.name)) != length) continue;
        if (nc_text_equals_nocase(e.name, name, length)) return t;
    }
    return 0;
}

void nc_osp_compute_work_offset(int32_t& pos, const char* line)
{
    int64_t source = 0, target = work_offset_index;
    double angle[3] = {}, correction[3] = {}, shift[3] = {};
    const char* end = line + std::strlen(line);
    // The P words of the block (a comment's text is none).
    for (int32_t at = find_in_block(line, pos, "P"); at >= 0;) {
        const char* p = line + at;
        const char letter = p[1];
        const char third = letter ? p[2] : 0;
        const char* number = std::strpbrk(p + 1, "1234567890-.");
        if (!number) break;
        int32_t q = int32_t(number - line);
        const bool is_correction = letter == 'C' && (third == 'A' || third == 'B' || third == 'C');
        if (is_correction) {
            correction[third - 'A'] = read_double_at(q, line);
            at = find_in_block(line, at + 3, "P");
            continue;
        }
        switch (letter) {
        case 'H': source = read_int_at(q, line); break;
        case 'P': target = read_int_at(q, line); break;
        case 'A': case 'B': case 'C':
            angle[letter - 'A'] = read_double_at(q, line);
            break;
        case 'X': case 'Y': case 'Z':
            shift[letter - 'X'] = read_double_at(q, line);
            break;
        default: break;
        }
        at = find_in_block(line, at + 2, "P");
    }
    pos = int32_t(end - line) - 1;
    if (pos < 0) pos = 0;
    if (!work_entry_ok(source, "OO88 PH", "OO88 PH") || !work_entry_ok(target, "OO88 PP", "OO88 PP")) return;
    const AxisPosition& H = work_offsets[source];
    double Q[3] = {H[0] + shift[0], H[1] + shift[1], H[2] + shift[2]};
    double s[2] = {0.0, 0.0}, c[2] = {1.0, 1.0};
    for (int32_t r = 0; r < 2; ++r) {
        const char letter = rotary_axis_letters[r];
        if (letter < 'A' || letter > 'C') continue;
        kin_axis_sin_cos(angle[letter - 'A'] + correction[letter - 'A'], rotary_axis_signs[r], &s[r], &c[r]);
    }
    const int32_t a1 = rotary_axis1_plane[0], b1 = rotary_axis1_plane[1];
    const int32_t a2 = rotary_axis2_plane[0], b2 = rotary_axis2_plane[1];
    Q[a1] -= table_position[a1];
    Q[b1] -= table_position[b1];
    Q[a2] -= table_offset[a2];
    Q[b2] -= table_offset[b2];
    double a = Q[a2], b = Q[b2];
    Q[a2] = c[1] * a + s[1] * b + table_offset[a2];
    Q[b2] = c[1] * b - s[1] * a + table_offset[b2];
    a = Q[a1];
    b = Q[b1];
    Q[a1] = c[0] * a + s[0] * b + table_position[a1];
    Q[b1] = c[0] * b - s[0] * a + table_position[b1];
    AxisPosition& P = work_offsets[target];
    P[0] = Q[0];
    P[1] = Q[1];
    P[2] = Q[2];
    P[3] = H[3];
    P[4] = H[4];
    work_offset_index = int32_t(target);
    coordinate_axes_dirty = 1;
    AxisPosition D;
    for (int32_t k = 0; k < 5; ++k) D[k] = active_work_offset[k] - P[k];
    active_work_offset = P;
    for (int32_t k = 0; k < 5; ++k) {
        axis_position[k] += D[k];
        move_end[k] += D[k];
    }
    program_position = move_end;
    kin_activate_work_offset();
}

void nc_polar_from_xy(double a, double b, double& length, double& angle)
{
    length = std::sqrt(a * a + b * b);
    if (length == 0.0) {
        angle = 0.0;
        return;
    }
    double q = a / length;
    q = q < -1.0 ? -1.0 : q > 1.0 ? 1.0 : q;
    angle = std::acos(q) * 180.0 / PI;
    if (b < 0.0) angle = 360.0 - angle;
}

int32_t nc_trim_trailing_blanks(int32_t n, const char* text)
{
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    return n;
}
