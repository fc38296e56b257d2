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

#include "definitions/definitions.h"
#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/program_file.h"
#include "nc/program_index.h"
#include "nc/nc_errors.h"
#include "nc/word_readers.h"
#include "simulation/current_position.h"
#include "definitions/display_flags.h"
#include "workmodel/geometry.h"

namespace {

constexpr double PI = 3.14159265358979323846;

int32_t skip_blanks(int32_t p, const char* line)
{
    while (line[p] == ' ' || line[p] == '\t') ++p;
    return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal integer at p (sign allowed); p moves past it. Values beyond the int32 range are held.
int32_t read_int_at(int32_t& p, const char* line)
{
    bool negative = false;
    if (line[p] == '-' || line[p] == '+') negative = line[p++] == '-';
    int64_t v = 0;
    while (is_digit(line[p])) {
        if (v < 4000000000LL) v = v * 10 + (line[p] - '0');
        ++p;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return int32_t(v);
}

// Double at p as written (blanks, sign, digits, point); p moves past it. 0 when there is none.
double read_double_at(int32_t& p, const char* line)
{
    p = skip_blanks(p, line);
    const int32_t start = p;
    if (line[p] == '+' || line[p] == '-') ++p;
    while (is_digit(line[p]) || line[p] == '.') ++p;
    if (line[p] == 'e' || line[p] == 'E') {
        int32_t q = p + 1;
        if (line[q] == '+' || line[q] == '-') ++q;
        if (is_digit(line[q])) {
            p = q;
            while (is_digit(line[p])) ++p;
        }
    }
    return nc_convert_decimal(line + start, p - start);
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

// M = M R(axis, angle) with the rows-first layout (index 3r + c).
void multiply_by_rotation(double m[9], int32_t axis, double s, double c)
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

void store_inverse()
{
    if (geom_mat3_inverse(tilted_plane_matrix, tilted_plane_inverse) != 1) {
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(tilted_plane_inverse, identity, sizeof identity);
    }
}

// Moves p past the next comma before the line end (stays at the end when there is none).
bool next_comma(int32_t& p, const char* line)
{
    while (line[p] != 0 && line[p] != '\n' && line[p] != ',' && line[p] != ')') ++p;
    if (line[p] != ',') return false;
    ++p;
    return true;
}

}  // namespace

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
            work_offset_index = n;
            for (int32_t k = 0; k < 5; ++k) active_work_offset[k] = work_offsets[0][k] + work_offsets[n][k];
            coordinate_axes_dirty = 1;
            kin_activate_work_offset();
            return;
        }
        if (line[pos] == 0 || line[pos] == '\n') return;
        ++pos;  // the axis letter
        double v = 0.0;
        nc_read_word_value(pos, line, v);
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
        work_offset_index = n;
        for (int32_t k = 0; k < 5; ++k) active_work_offset[k] = work_offsets[0][k] + work_offsets[n][k];
        coordinate_axes_dirty = 1;
        kin_activate_work_offset();
        return;
    }
    if (t[0] == '2' && t[1] == '0' && is_digit(t[2])) {
        heidenhain_cycle_code = 200 + (t[2] - '0');
        pos += 3;
    }
}

void nc_parse_heidenhain_plane(int32_t& pos, const char* line)
{
    if (nc_text_equals_nocase(line + pos, "SPATIAL", 7)) {
        pos += 7;
        static const char* words[3] = {"SPA", "SPB", "SPC"};
        for (int32_t k = 0; k < 3; ++k) {
            const char* at = std::strstr(line + pos, words[k]);
            if (!at) continue;  // a missing word is not reported; the angle keeps its value
            pos = int32_t(at - line) + 3;
            tilted_plane_angles[k] = read_double_at(pos, line);
        }
        plane_rotary_direction = 0;
        const char* seq = std::strstr(line + pos, "SEQ");
        if (seq) {
            pos = int32_t(seq - line) + 3;
            plane_rotary_direction = line[pos] == '+' ? 1 : line[pos] == '-' ? -1 : 0;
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
        multiply_by_rotation(m, axis, s, c);
    }
    std::memcpy(tilted_plane_matrix, m, sizeof m);
    store_inverse();
    tilted_plane_origin[0] = tilted_plane_origin[1] = tilted_plane_origin[2] = 0.0;
}

void nc_parse_tool_call_options(const char* text)
{
    tool_length_delta = 0.0;
    tool_radius_delta = 0.0;
    const char* d = std::strchr(text, 'D');
    for (int32_t k = 0; k < 2 && d; ++k) {
        int32_t p = 2;
        if (d[1] == 'L') tool_length_delta = read_double_at(p, d);
        else if (d[1] == 'R') tool_radius_delta = read_double_at(p, d);
        d = std::strchr(d + 1, 'D');
    }
    const char* s = std::strchr(text, 'S');
    if (s) {
        int32_t p = 1;
        p = skip_blanks(p, s);
        const int32_t n = read_int_at(p, s);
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
    const char* p = std::strchr(line + pos, 'P');
    while (p && p < end) {
        const char letter = p[1];
        const char third = letter ? p[2] : 0;
        const char* number = std::strpbrk(p + 1, "1234567890-.");
        if (!number) break;
        int32_t q = int32_t(number - line);
        const bool is_correction = letter == 'C' && (third == 'A' || third == 'B' || third == 'C');
        if (is_correction) {
            correction[third - 'A'] = read_double_at(q, line);
            p = std::strchr(p + 3, 'P');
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
        p = std::strchr(p + 2, 'P');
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

int32_t nc_parse_cycle800(int32_t& pos, const char* line)
{
    std::memset(cycle800_frame_name, 0, sizeof cycle800_frame_name);
    auto at_end = [&](int32_t p) { return line[p] == 0 || line[p] == '\n'; };
    if (line[pos] == ',' && line[pos + 1] == '"' && line[pos + 2] == '0' && line[pos + 3] == '"') {
        pos += 4;
        return 0;
    }
    if (at_end(pos)) return 0;
    if (line[pos] == ')') {
        ++pos;
        return 0;
    }
    // First argument: the retract mode.
    pos = skip_blanks(pos, line);
    if (line[pos] == ',') {
        cycle800_retract = 0;
        ++pos;
    } else {
        cycle800_retract = read_int_at(pos, line);
    }
    // Second argument: the quoted frame name.
    while (!at_end(pos) && line[pos] != '"') ++pos;
    if (at_end(pos)) return 0;
    ++pos;
    if (line[pos] == '"') {
        ++pos;
        if (line[pos] == '"' && line[pos + 1] == '"') pos += 2;
    } else {
        int32_t n = 0;
        while (!at_end(pos) && line[pos] != '"') {
            if (n < NC_CYCLE800_NAME_MAX) cycle800_frame_name[n++] = line[pos];
            ++pos;
        }
        cycle800_frame_name[n] = 0;
        if (at_end(pos)) return 0;
        ++pos;
    }
    // Third argument: the state digits.
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    int32_t state = read_int_at(pos, line);
    if (state < 0) state = -state;
    for (int32_t k = 0; k < 6; ++k) {
        cycle800_state_digits[k] = state % 10;
        state /= 10;
    }
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_mode = read_int_at(pos, line);
    if (cycle800_mode == 0) return 0;
    for (double& v : cycle800_values) {
        if (!next_comma(pos, line)) return 0;
        v = read_double_at(pos, line);
    }
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_direction = read_int_at(pos, line);
    if (!next_comma(pos, line)) return 0;
    pos = skip_blanks(pos, line);
    cycle800_last = read_int_at(pos, line);
    return 1;
}

void nc_build_cycle800_frame()
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (cycle800_state_digits[0] == 1) std::memcpy(m, tilted_plane_matrix, sizeof m);
    // Axis (0 X, 1 Y, 2 Z) that A, B and C turn about, by mode.
    int32_t about[3] = {-1, -1, -1};
    switch (cycle800_mode) {
    case 27: case 155: case 125: about[0] = 2; about[1] = 1; about[2] = 0; break;
    case 39: case 167: about[0] = 2; about[1] = 0; about[2] = 1; break;
    case 57: case 185: about[0] = 0; about[1] = 1; about[2] = 2; break;
    case 45: case 173: about[0] = 0; about[1] = 2; about[2] = 1; break;
    case 30: case 158: about[0] = 1; about[1] = 2; about[2] = 0; break;
    case 54: case 182: about[0] = 1; about[1] = 0; about[2] = 2; break;
    default:
        nc_alarm("CYCLE800 axis sequence not supported: the frame is left unchanged",
                 "CYCLE800 の軸順序に対応していません: フレームは変更しません");
        return;
    }
    const double* angles = cycle800_values + 3;  // A, B, C
    if (cycle800_mode < 155) {
        for (int32_t k = 2; k >= 0; --k) {
            if (k == 2 && cycle800_mode == 125) continue;
            double s, c;
            nc_exact_sin_cos(angles[k], s, c);
            multiply_by_rotation(m, about[k], s, c);
        }
    } else {
        for (int32_t k = 0; k < 2; ++k) {
            const double a = angles[k];
            double s, c;
            if (a == 90.0) {
                s = 1.0;
                c = 0.0;
            } else if (a == 180.0 || a == -180.0) {
                s = 0.0;
                c = -1.0;
            } else {
                s = std::sin(a * PI / 180.0);
                c = std::cos(a * PI / 180.0);
            }
            if (k == 1) s = -s;
            multiply_by_rotation(m, about[k], s, c);
        }
    }
    std::memcpy(tilted_plane_matrix, m, sizeof m);
    store_inverse();
    if (cycle800_retract == 1) block_has_motion = 1;
    for (int32_t j = 0; j < 3; ++j)
        tilted_plane_origin[j] = cycle800_values[j] + cycle800_values[6] * m[0 + j] + cycle800_values[7] * m[3 + j] +
                                 cycle800_values[8] * m[6 + j];
}

double nc_cycle800_axis_angle(double angle)
{
    switch (cycle800_mode) {
    case 27: case 155: case 125: case 39: case 167: return cycle800_values[3];
    case 57: case 185: case 45: case 173: return cycle800_values[5];
    case 30: case 158: case 54: case 182: return cycle800_values[4];
    default: return angle;
    }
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
