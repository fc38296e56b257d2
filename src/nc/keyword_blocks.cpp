// HEIDENHAIN and SIEMENS keyword blocks: the HEIDENHAIN lines L and LP, the pole CC, the circles
// C and CP with their direction DR, the polar words PA, PR, IPA, IPR, the incremental words IX,
// IY, IZ, the compensation words RL, RR, R0 and BLK FORM; the SIEMENS orientation words A2= to C5=
// and ORIEULER / ORIRPY. The frame and cycle keywords (CYCL DEF, CYCL CALL, PLANE, CYCLE800) lead
// into the dialect sub-parsers; program calls are in subprogram_calls.cpp.
//
// Called by the block parser on the interpreter's thread; nothing allocates.
#include <cstring>

#include "nc/codes_not_read.h"
#include "nc/keyword_state.h"
#include "run/move_state.h"
#include "nc/position_routines.h"
#include "nc/word_readers.h"

#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/cycle800.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"

void nc_heidenhain_cycle_call();

int32_t nc_parse_heidenhain_motion_keyword(int32_t& pos, const char* line);
void nc_g_compensation(int32_t g);  // G40 to G42 (tool_offsets.cpp)
int32_t nc_parse_siemens_orientation_keyword(int32_t& pos, const char* line);

namespace {

// Two-word keyword, with or without the blank; returns its length or 0.
int32_t keyword_length(const char* t, const char* with_blank)
{
    const int32_t n = int32_t(std::strlen(with_blank));
    if (nc_text_equals_nocase(t, with_blank, n)) return n;
    char without[32];
    int32_t k = 0;
    for (int32_t i = 0; i < n && k < 31; ++i)
        if (with_blank[i] != ' ') without[k++] = with_blank[i];
    without[k] = 0;
    return nc_text_equals_nocase(t, without, k) ? k : 0;
}

}  // namespace

int32_t nc_parse_heidenhain_keyword(int32_t& pos, const char* line)
{
    const char* t = line + pos;
    if (int32_t n = keyword_length(t, "CYCL DEF")) {
        pos += n;
        nc_parse_heidenhain_cycle_definition(pos, line);
        pos = nc_scan_end;
        return 1;
    }
    if (int32_t n = keyword_length(t, "CYCL CALL")) {
        // CYCL CALL PAT drills at the points of a PATTERN DEF, which is not read: the call makes
        // no hole (rather than one more at the tool's position) and is listed.
        int32_t p = pos + n;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        if (nc_text_equals_nocase(line + p, "PAT", 3) && !((line[p + 3] >= 'A' && line[p + 3] <= 'Z') ||
                                                           (line[p + 3] >= 'a' && line[p + 3] <= 'z'))) {
            nc_note_code_not_read("CYCL CALL PAT");
            pos = p + 3;
            return 1;
        }
        // CYCL CALL POS X.. Y.. Z..: the call at that point; its tool-axis coordinate is no move
        // but a shift of the cycle's surface (read as the cycle's Z word, from 0).
        const bool at_point = nc_text_equals_nocase(line + p, "POS", 3) &&
                              !((line[p + 3] >= 'A' && line[p + 3] <= 'Z') || (line[p + 3] >= 'a' && line[p + 3] <= 'z'));
        pos = at_point ? p + 3 : pos + n + 1;
        nc_heidenhain_cycle_call();
        heidenhain_call_pos = at_point && canned_cycle_code != NC_NO_CYCLE ? 1 : 0;
        if (heidenhain_call_pos) cycle_words[CYCLE_Z] = 0.0;
        if (pos > nc_scan_end) pos = nc_scan_end;
        return 1;
    }
    if (nc_text_equals_nocase(t, "PLANE ", 6)) {
        pos += 6;
        nc_parse_heidenhain_plane(pos, line);
        pos = nc_scan_end;
        return 1;
    }
    return nc_parse_heidenhain_motion_keyword(pos, line);
}

int32_t nc_parse_siemens_keyword(int32_t& pos, const char* line)
{
    if (!nc_text_equals_nocase(line + pos, "CYCLE800", 8)) return nc_parse_siemens_orientation_keyword(pos, line);
    pos += 8;
    if (line[pos] != 0 && line[pos] != '\n') ++pos;
    if (nc_parse_cycle800(pos, line)) {
        tilted_plane_mode = 4;
        block_command = 682;
        tilted_plane_state = 1;
        tilted_plane_changed = 1;
        coordinate_axes_dirty = 1;
    } else {
        block_command = 69;
        tool_length_comp_active = 0;
        tilted_plane_state = -1;
        tilted_plane_mode = 0;
    }
    if (pos > nc_scan_end) pos = nc_scan_end;
    return 1;
}

namespace {

constexpr double DEGREES = 180.0 / 3.14159265358979323846;

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

void skip_blanks(int32_t& pos, const char* line)
{
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
}

int32_t axis_of_letter(char c)
{
    for (int32_t a = 0; a < 3; ++a)
        if (upper(c) == machine_axis_letters[a]) return a;
    return -1;
}

// The plane code of a pair of axes in their order (X Y 17, Z X 18, Y Z 19).
int32_t plane_code_of(int32_t first, int32_t second)
{
    if (first == 0 && second == 1) return 17;
    if (first == 2 && second == 0) return 18;
    return 19;
}

// LP, CP and C: when the pole lies in another plane than the working plane (CC X.. Z.. under TOOL
// CALL Z), the block runs in the pole's plane, whose axes keep their order (Z before X, Y before Z)
// so that the angles PA and the direction DR read as in the working plane; the next block takes
// the working plane back. Under radius compensation, which works in the working plane, the block
// stays in the working plane.
void enter_pole_plane()
{
    const int32_t p = heidenhain_pole_plane_first, q = heidenhain_pole_plane_second;
    if (p < 0 || q < 0 || heidenhain_working_plane.held || comp_state != 0) return;
    if (p == plane_axis_first && q == plane_axis_second) return;
    heidenhain_working_plane = {1, plane_axis_first, plane_axis_second, plane_normal_axis, active_plane};
    plane_axis_first = p;
    plane_axis_second = q;
    plane_normal_axis = 3 - p - q;
    const int32_t code = plane_code_of(p, q);
    active_plane = active_plane < 0 ? -code : code;
}

// End of a CC block: two axis words give the pole's plane; fewer keep the plane of the pole before.
void take_pole_plane()
{
    int32_t p = -1, q = -1;
    if (heidenhain_pole_axes_given == 3) p = 0, q = 1;       // X Y
    else if (heidenhain_pole_axes_given == 5) p = 2, q = 0;  // Z X
    else if (heidenhain_pole_axes_given == 6) p = 1, q = 2;  // Y Z
    else return;
    const bool working = p == plane_axis_first && q == plane_axis_second;
    heidenhain_pole_plane_first = working ? -1 : p;
    heidenhain_pole_plane_second = working ? -1 : q;
}

// LP and CP: the current end point seen from the pole gives the start radius and angle.
void start_polar_block()
{
    enter_pole_plane();
    const int32_t p = plane_axis_first, q = plane_axis_second;
    polar_block = 1;
    arc_start_unit[p] = move_end[p] - arc_center[p];
    arc_start_unit[q] = move_end[q] - arc_center[q];
    nc_polar_from_xy(arc_start_unit[p], arc_start_unit[q], arc_radius, polar_start_angle);
    arc_end_radius = polar_radius = arc_radius;
    polar_angle = polar_start_angle;  // an LP without PA keeps the angle
    block_has_motion = 1;
}

void cancel_cycle()
{
    canned_cycle_code = NC_NO_CYCLE;
    cycle_words[CYCLE_R] = 0.0;
}

// What every straight line (L, LP) sets: the linear motion, the tool length and no canned cycle.
void begin_line()
{
    block_command = 1;
    motion_kind = programmed_motion_kind = 1;
    tool_length_comp_active = 1;
    cancel_cycle();
}

// RL (+1) and RR (-1): radius of the current tool with its DR.
void start_compensation(int32_t side)
{
    if (active_plane < 0) side = -side;
    comp_side = side;
    const int32_t t = current_tool_number;
    const double radius = double(current_tool.diameter) / 2.0;
    if (t >= 0 && t < CTL_OFFSET_CODE_COUNT) {
        radius_wear_offsets[t] = float(tool_radius_delta);
        radius_offsets[t] = float(radius);
    }
    comp_radius = (tool_radius_delta + radius) * side;
    if (comp_state == 0) comp_state = 1;
}

double read_value(int32_t& pos, const char* line)
{
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    return v;
}

}  // namespace

void nc_start_heidenhain_line(int32_t pos, const char* line)
{
    begin_line();
    const char* m9 = std::strstr(line + pos, "M9");
    if (m9 && m9 - line < nc_scan_end && (m9[2] == '1' || m9[2] == '2') && !(m9[3] >= '0' && m9[3] <= '9')) {
        block_command = 53;
        machine_coordinate_block = 1;
        machine_reference_code = 90 + (m9[2] - '0');
    }
}

void nc_heidenhain_pole_word(int32_t a, double v)
{
    if (a < 0 || a > 2) return;
    if (axis_code_negated[a]) v = -v;
    if (scaling_active) nc_scale_coordinate(a, v);
    arc_center[a] = v;
    heidenhain_pole_axes_given |= 1 << a;
}

int32_t nc_parse_heidenhain_motion_keyword(int32_t& pos, const char* line)
{
    const char c = upper(line[pos]), d = upper(line[pos + 1]);
    if (c == 'B' && d == 'L' && upper(line[pos + 2]) == 'K') {
        pos = nc_scan_end;  // BLK FORM: the stock comes from the stock settings
        return 1;
    }
    if (c == 'L') {
        if (d == 'P') {
            begin_line();
            pos += 2;
            start_polar_block();
            skip_blanks(pos, line);
            return 1;
        }
        ++pos;
        nc_start_heidenhain_line(pos, line);
        return 1;
    }
    if (c == 'C' && d == 'C') {
        arc_center[0] = move_end[0];
        arc_center[1] = move_end[1];
        arc_center[2] = move_end[2];
        pole_block = 1;
        polar_start_angle = 0.0;
        heidenhain_pole_axes_given = 0;
        pos += 2;
        return 1;
    }
    if (c == 'C' && d == 'P') {
        pos += 2;
        start_polar_block();
        tool_length_comp_active = 1;
        canned_cycle_code = NC_NO_CYCLE;
        arc_centre_form = 1;
        motion_kind = programmed_motion_kind = 2;
        skip_blanks(pos, line);
        return 1;
    }
    if (c == 'C' && (d == ' ' || d == '\t' || axis_of_letter(d) >= 0)) {
        ++pos;
        if (line[pos] == ' ' || line[pos] == '\t') ++pos;
        enter_pole_plane();
        tool_length_comp_active = 1;
        canned_cycle_code = NC_NO_CYCLE;
        arc_centre_form = 1;
        motion_kind = programmed_motion_kind = 2;
        return 1;
    }
    if (c == 'D' && d == 'R' && motion_kind == 2) {
        const char sign = line[pos + 2];
        const bool reversed = active_plane < 0;
        if (sign == '+')
            motion_kind = reversed ? 2 : 3;
        else if (sign == '-')
            motion_kind = reversed ? 3 : 2;
        else
            motion_kind = reversed ? 3 : 2;
        pos += 3;
        programmed_motion_kind = motion_kind;
        arc_direction_given = 1;
        return 1;
    }
    if (polar_block && c == 'P' && (d == 'A' || d == 'R')) {
        pos += 2;
        const double v = read_value(pos, line);
        if (d == 'A') {
            polar_angle = v;
        } else {
            polar_radius = arc_end_radius = v;
        }
        return 1;
    }
    if (c == 'I' && d == 'P' && polar_block && (upper(line[pos + 2]) == 'A' || upper(line[pos + 2]) == 'R')) {
        const char e = upper(line[pos + 2]);
        pos += 3;
        const double v = read_value(pos, line);
        if (e == 'A') {
            polar_angle = polar_start_angle + v;
        } else {
            polar_radius += v;
            arc_end_radius = polar_radius;
        }
        return 1;
    }
    if (c == 'I' && axis_of_letter(d) >= 0) {
        const int32_t a = axis_of_letter(d);
        pos += 2;
        double v = read_value(pos, line);
        if (axis_code_negated[a]) v = -v;
        if (pole_block) {
            arc_center[a] += v;  // incremental pole from the last position
            heidenhain_pole_axes_given |= 1 << a;
            return 1;
        }
        // Measured from the last programmed position, which moves on with it: repeated
        // incremental blocks step on.
        block_program_position[a] += v;
        move_end[a] = block_program_position[a];
        if (scaling_active) nc_scale_coordinate(a, move_end[a]);
        machine_move_axes[a] = 1;
        block_has_motion = 1;
        cycle_positioning = 1;
        return 1;
    }
    if (c == 'I' && rotary_type != ROTARY_NONE && (d == rotary_axis_letters[0] || d == rotary_axis_letters[1]) && d != ' ') {
        // An incremental rotary word (L IC+90): the axis turns on by the value from where the
        // program last put it.
        const int32_t r = d == rotary_axis_letters[0] ? 3 : 4;
        pos += 2;
        double v = read_value(pos, line);
        if (rotary_axis_negated[r - 3]) v = -v;
        block_program_position[r] += v;
        move_end[r] = block_program_position[r];
        rotary_word_in_block = 1;
        rotary_incremental_in_block |= 1 << (r - 3);
        machine_move_axes[r] = 1;
        block_has_motion = 1;
        return 1;
    }
    if (c == 'R' && (d == 'L' || d == 'R')) {
        start_compensation(d == 'L' ? 1 : -1);
        pos += 2;
        return 1;
    }
    if (c == 'R' && d == '0' && !(line[pos + 2] >= '0' && line[pos + 2] <= '9') && line[pos + 2] != '.') {
        nc_g_compensation(40);
        pos += 2;
        return 1;
    }
    return 0;
}

int32_t nc_parse_siemens_orientation_keyword(int32_t& pos, const char* line)
{
    const char c = upper(line[pos]), d = line[pos + 1];
    if ((c == 'A' || c == 'B' || c == 'C') && d >= '0' && d <= '9' && line[pos + 2] == '=') {
        const int32_t i = c - 'A';
        pos += 3;
        if (d == '2') {
            orientation_angles_in_block = 1;
            if (!(orientation_by_angles && tcp_mode == 2)) {
                orientation_by_angles = 1;
                tcp_mode = 2;
            }
            orientation_angles[i] = read_value(pos, line);  // solved at the end of the block
        } else if (d == '3') {
            if (!(!orientation_by_angles && tcp_mode == 2)) {
                orientation_by_angles = 0;
                tcp_mode = 2;
            }
            const double v = read_value(pos, line);
            tool_vector_words[i] = axis_code_negated[i] ? -v : v;
        } else if (d == '4' || d == '5') {
            siemens_a45_value = read_value(pos, line);
        }
        return 1;
    }
    if (nc_text_equals_nocase(line + pos, "ORIEULER", 8)) {
        orientation_angle_mode = 0;
        pos += 8;
        return 1;
    }
    if (nc_text_equals_nocase(line + pos, "ORIRPY", 6)) {
        const bool two = line[pos + 6] == '2';
        orientation_angle_mode = two ? 2 : 1;
        pos += two ? 7 : 6;
        return 1;
    }
    return 0;
}

void nc_finish_heidenhain_block()
{
    if (pole_block) take_pole_plane();
    if (ijk_in_block != 1) return;
    // A pole from centre words lies in the working plane.
    heidenhain_pole_plane_first = heidenhain_pole_plane_second = -1;
    for (int32_t a : {plane_axis_first, plane_axis_second})
        arc_center[a] = block_ijk_values[a] + (incremental_mode ? move_start[a] : 0.0);
    ijk_in_block = 2;
    if (motion_kind == 0 || motion_kind == 1) arc_length = 0.0;
}

void nc_restore_heidenhain_working_plane()
{
    HeidenhainWorkingPlane& w = heidenhain_working_plane;
    if (!w.held) return;
    plane_axis_first = w.first;
    plane_axis_second = w.second;
    plane_normal_axis = w.normal;
    active_plane = w.active;
    w.held = 0;
}
