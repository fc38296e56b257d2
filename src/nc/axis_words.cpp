// Axis, feed and spindle words: linear and rotary axis words with absolute and incremental input,
// the controller's incremental-axis letters, machine-coordinate words, the intermediate and return
// points of reference-point commands, G10 L2/L20 work offset axis words, the SPINDLE CONTROL axis,
// and the F, S, N, O, W, P and L words.
#include <cmath>
#include <cstring>
#include <string>

#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/compensation_lookahead.h"
#include "nc/keyword_state.h"
#include "nc/frame_words.h"
#include "nc/tool_change_route.h"
#include "nc/tool_offsets.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/word_readers.h"
#include "run/current_position.h"
#include "definitions/display_flags.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

void note_g49_keep()
{
    if (g49_keep_state == 1 && block_command != 49 && block_command != 354) g49_keep_state = 2;
}

void mark_moved(int32_t a)
{
    machine_move_axes[a] = 1;
    block_has_motion = 1;
}

// Work offset entry written by a G10 L2/L20 axis word, or -1 (alarm) when P names no entry.
int32_t g10_work_offset_entry()
{
    const int64_t entry = int64_t(g10_p_number < 0 ? 0 : g10_p_number) + (g10_extended ? 6 : 0);
    if (g10_p_number < 0 || entry >= CTL_WORK_OFFSET_COUNT) {
        nc_alarm("G10 work offset number out of range: the axis word is ignored",
                 "G10 のワーク座標番号が範囲外です: 軸指令を無視しました");
        return -1;
    }
    return int32_t(entry);
}

void set_work_offset_axis(int32_t a, double v, bool always_add)
{
    const int32_t entry = g10_work_offset_entry();
    if (entry < 0) return;
    double& e = work_offsets[entry][a];
    const double before = e;
    e = (always_add || incremental_mode) ? e + v : v;
    // The offset in force follows the entry only when that entry is in force: the selected one, or
    // the external offset that every entry adds. Setting G55 while G54 cuts leaves G54's moves where
    // they were.
    if (entry == 0 || entry == work_offset_index) active_work_offset[a] += e - before;
    coordinate_axes_dirty = 1;
}

// 1 when a value follows the letter's position (after blanks): a digit, sign, point, "#" or "[".
bool word_has_value(int32_t pos, const char* line)
{
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    const char c = line[pos];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == '#' || c == '[';
}

void set_reference_point_axis(int32_t a, double v, bool always_add)
{
    const double single = double(float(v));
    if (reference_return_kind == 1) {
        intermediate_point[a] = single + ((always_add || incremental_mode) ? axis_position[a] : 0.0);
        intermediate_point_flags[a] = 1;
    } else {
        return_target[a] = single + ((always_add || incremental_mode) ? intermediate_point[a] : 0.0);
        return_target_flags[a] = 1;
    }
}

bool halves_diameter()
{
    if (lathe_mode != 1) return false;
    if (lathe_type == 0) return dialect_mazak != 0;
    return !dialect_osp || (osp_coordinate_mode == 0 && osp_y_axis_mode == 0);
}

void apply_tilted_tool_offset_rule(int32_t r)
{
    if (r == 3 && (lathe_type || dialect_mazak) && automatic_tool_offset && rotary_axis_letters[0] == 'B')
        nc_compute_tilted_tool_offset(active_work_offset[3] + move_end[3]);
}

// Machine coordinate of axis a (G53, HEIDENHAIN M91/M92, SIEMENS SUPA).
void set_machine_coordinate(int32_t a, double v)
{
    machine_move_target[a] = v;
    if (machine_reference_code == 92 && reference_point_set[0]) machine_move_target[a] += reference_points[0][a];
    program_position[a] = machine_move_target[a] - active_work_offset[a];
    move_end[a] = block_program_position[a] = program_position[a];
    if (a < 3 && automatic_tool_offset) {
        move_end[a] = block_program_position[a] = program_position[a] - tool_tip_offset[a];
        axis_position[a] = program_position[a];
    }
    if (a == 2) {
        const double d = active_holder_offset - double(current_tool_length);
        if (angle_head_active) {
            for (int32_t k = 0; k < 3; ++k) machine_move_target[k] += d * base_tool_direction[k];
        } else {
            machine_move_target[2] += d;
        }
    }
    if (a >= 3) apply_tilted_tool_offset_rule(a);
    machine_move_axes[a] = 1;
    block_has_motion = 1;
}

// Branch 8 of a linear axis word: a normal programmed coordinate.
void set_normal_coordinate(int32_t a, double v, bool osp_g71_rule, bool fanuc_c_rule)
{
    if (osp_g71_rule && a == 2 && dialect_osp && osp_g71_pending) {
        if (scaling_active && block_command != 92) nc_scale_coordinate(a, v);
        cycle_return_level = v;
        osp_g71_pending = 0;
        machine_move_axes[2] = 1;
        return;
    }
    double e = axis_code_negated[a] ? -v : v;
    if (incremental_mode && block_command != 92) e += block_program_position[a];
    move_end[a] = e;
    block_program_position[a] = e;
    if (a == 0 && halves_diameter()) move_end[0] = e / 2.0;
    if (scaling_active && block_command != 92) nc_scale_coordinate(a, move_end[a]);
    if (fanuc_c_rule && length_comp_in_block && length_offset_type == 2) tool_length_axis = a;
    mark_moved(a);
}

}  // namespace

void nc_parse_axis_word(int32_t a, int32_t& pos, const char* line)
{
    note_g49_keep();
    ++pos;
    cycle_positioning = 1;
    double v = 0.0;
    // Words of other topics: read here, taken over by their topics as they come.
    if (canned_cycle_code != NC_NO_CYCLE && a == plane_normal_axis) {
        nc_read_word_value(pos, line, v);  // hole bottom of the canned cycle
        nc_axis_value_of_topics(NC_AXIS_CYCLE_BOTTOM, a, v);
        return;
    }
    if (block_command == 52 && nc_dialect_default()) {
        nc_read_word_value(pos, line, v);  // local shift
        nc_axis_value_of_topics(NC_AXIS_LOCAL_SHIFT, a, v);
        return;
    }
    if (plane_rotation_state == 1) {
        nc_read_word_value(pos, line, v);  // OSP plane rotation shift
        nc_axis_value_of_topics(NC_AXIS_LOCAL_SHIFT, a, v);
        return;
    }
    if (machine_coordinate_block) {
        nc_read_word_value(pos, line, v);
        set_machine_coordinate(a, v);
        return;
    }
    if (block_command == 51) {
        nc_read_word_value(pos, line, v);  // scaling centre
        nc_axis_value_of_topics(NC_AXIS_SCALING_CENTRE, a, v);
        return;
    }
    if (block_command < 501) {
        const int32_t pos_before = pos;
        nc_read_word_value(pos, line, v);
        if (tilted_plane_active == 1) {
            nc_axis_value_of_topics(NC_AXIS_ROTATION_CENTRE, a, v);  // centre of the next coordinate rotation
            return;
        }
        if (reference_return_kind == 0 && g10_l_number == 2) {
            set_work_offset_axis(a, v, false);
            return;
        }
        if (reference_return_kind == 0 && pole_block) {
            nc_heidenhain_pole_word(a, v);  // HEIDENHAIN pole
            return;
        }
        if (reference_return_kind == 0 && cylindrical_interpolation) {
            if (a == 0) {
                nc_axis_value_of_topics(NC_AXIS_CYLINDER_LINEAR, a, v);
                return;
            }
            if (a == 2) {
                set_normal_coordinate(a, v, false, false);
                return;
            }
        }
        if (reference_return_kind == 1 || reference_return_kind == 2) {
            // G28 X without a value (as hobby controllers write it): X returns straight from where
            // it stands, as G91 G28 X0 does.
            const bool bare = reference_return_kind == 1 && !word_has_value(pos_before, line);
            set_reference_point_axis(a, v, bare);
            if (bare) {
                // Controllers differ here (some alarm, some take the missing value as 0 in the
                // input mode in force): the run's notes say how it was read.
                const std::string axis(1, machine_axis_letters[a]);
                const std::string g = reference_point_index == 0 ? "G28" : "G30";
                nc_note_guess(g + " " + axis,
                              ui_english ? "without a value: read as G91 " + g + " " + axis + "0, " + axis +
                                               " returns straight from where it stands"
                                         : "値なし: G91 " + g + " " + axis + "0 として読み、" + axis + " はその位置からまっすぐ戻る");
            }
            return;
        }
        set_normal_coordinate(a, v, true, true);
        return;
    }
    if (block_command == 501 || block_command == 511 || block_command == 682) {
        nc_read_word_value(pos, line, v);  // mirror centre or tilted-plane origin
        nc_axis_value_of_topics(NC_AXIS_MIRROR_OR_ORIGIN, a, v);
        return;
    }
    // Any other command of 501 or more: the word is not read.
}

// HEIDENHAIN: after a PLANE ... STAY the control leaves the rotary angles that turn the tool to the
// plane in Q120 (A), Q121 (B) and Q122 (C), and CAM posts turn the axes with L A+Q120 C+Q122. A
// rotary word whose value is the Q parameter of its own letter while a spatial plane is in force
// (pos at the value) is taken as the plane's angle: the block turns that axis to the plane as a
// motion block inside the plane does, instead of to 0. Returns 1 with pos moved past the value.
namespace {
int32_t heidenhain_plane_angle_word(int32_t r, int32_t& pos, const char* line)
{
    if (!dialect_heidenhain || tilted_plane_mode != 5 || tilted_plane_state != 1) return 0;
    const char letter = rotary_axis_letters[r - 3];
    if (letter < 'A' || letter > 'C') return 0;
    int32_t p = pos;
    while (line[p] == ' ' || line[p] == '\t') ++p;
    if (line[p] == '+') ++p;
    const char q[5] = {'Q', '1', '2', char('0' + (letter - 'A')), 0};
    if (std::strncmp(line + p, q, 4) != 0 || (line[p + 4] >= '0' && line[p + 4] <= '9')) return 0;
    pos = p + 4;
    mark_moved(r);
    const std::string word = std::string(1, letter) + "+" + q;
    nc_note_guess(word, ui_english ? "read as the angle of " + std::string(1, letter) +
                                         " that turns the tool to the spatial plane (PLANE ... STAY leaves it there)"
                                   : "空間平面へ工具を向ける " + std::string(1, letter) +
                                         " の角度として読む (PLANE ... STAY がそこに置く値)");
    return 1;
}
}  // namespace

void nc_parse_rotary_word(int32_t r, int32_t& pos, const char* line)
{
    note_g49_keep();
    ++pos;
    if (heidenhain_plane_angle_word(r, pos, line)) return;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (block_command == 682) {
        nc_axis_value_of_topics(NC_AXIS_TILT_ANGLE, r, v);  // tilted-plane angle
        return;
    }
    if (g10_l_number == 2) {
        set_work_offset_axis(r, v, false);
        return;
    }
    if (r == 4 && rotary_axis_letters[1] == 'C' && (block_command == 107 || cylindrical_interpolation)) {
        nc_axis_value_of_topics(block_command == 107 ? NC_AXIS_CYLINDER_RADIUS : NC_AXIS_CYLINDER_ANGLE, r, v);
        return;
    }
    if (machine_coordinate_block) {
        set_machine_coordinate(r, v);
        return;
    }
    if (reference_return_kind == 1 || reference_return_kind == 2) {
        set_reference_point_axis(r, v, false);
        return;
    }
    double e = rotary_axis_negated[r - 3] ? -v : v;
    if (incremental_mode && block_command != 92) {
        e += block_program_position[r];
        rotary_incremental_in_block |= 1 << (r - 3);
    }
    move_end[r] = block_program_position[r] = e;
    if (dialect_heidenhain) rotary_word_in_block = 1;
    mark_moved(r);
    apply_tilted_tool_offset_rule(r);
    if (dialect_siemens && tcp_mode == 2) tcp_mode = 1;
}

void nc_parse_incremental_word(int32_t k, int32_t& pos, const char* line)
{
    note_g49_keep();
    if (k < 3) cycle_positioning = 1;
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (k >= 5) {
        nc_axis_value_of_topics(NC_AXIS_IJK_ADD, k - 5, v);  // arc centre or tool direction component
        return;
    }
    if (k < 3 && canned_cycle_code != NC_NO_CYCLE && k == plane_normal_axis) {
        nc_axis_value_of_topics(NC_AXIS_CYCLE_BOTTOM, k, v);  // hole bottom
        return;
    }
    if (k < 3 && block_command == 52 && nc_dialect_default()) {
        nc_axis_value_of_topics(NC_AXIS_LOCAL_SHIFT_ADD, k, v);  // local shift
        return;
    }
    const int32_t a = k;  // 0-2 linear, 3 first rotary, 4 second rotary
    if (g10_l_number == 2) {
        set_work_offset_axis(a, v, true);
        return;
    }
    if (reference_return_kind == 1 || reference_return_kind == 2) {
        set_reference_point_axis(a, v, true);
        return;
    }
    if (a == 4 && cylindrical_interpolation) {
        nc_axis_value_of_topics(NC_AXIS_CYLINDER_ANGLE_ADD, a, v);  // angle on the cylinder
        return;
    }
    if (v == 0.0) return;
    const bool negated = a < 3 ? axis_code_negated[a] != 0 : rotary_axis_negated[a - 3] != 0;
    block_program_position[a] += negated ? -v : v;
    move_end[a] = block_program_position[a];
    if (a < 3) {
        if (scaling_active && block_command != 92) nc_scale_coordinate(a, move_end[a]);
        if (length_comp_in_block && length_offset_type == 2) tool_length_axis = a;
    } else {
        rotary_incremental_in_block |= 1 << (a - 3);
    }
    mark_moved(a);
}

void nc_parse_spindle_axis_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (incremental_mode && block_command != 92) v += spindle_axis_reached;
    spindle_axis_value = v;
    spindle_axis_reached = v;
}

void nc_parse_f_word(int32_t& pos, const char* line)
{
    ++pos;
    if (dialect_heidenhain) {
        // FMAX and FAUTO, however many blanks stand between the F and its word.
        int32_t word = pos;
        while (line[word] == ' ' || line[word] == '\t') ++word;
        if (nc_text_equals_nocase(line + word, "MAX", 3)) {
            motion_kind = programmed_motion_kind = 0;
            pos = word + 3;
            return;
        }
        // FAUTO: the feed of the last TOOL CALL; when no TOOL CALL gave one, the feed in force
        // stays and FAUTO is listed.
        if (nc_text_equals_nocase(line + word, "AUTO", 4)) {
            pos = word + 4;
            if (motion_kind == 0) motion_kind = programmed_motion_kind = 1;
            if (heidenhain_tool_call_feed > 0.0)
                block_feed = programmed_feed = heidenhain_tool_call_feed;
            else
                nc_note_code_not_read("FAUTO");
            return;
        }
    }
    double v = 0.0;
    if (rigid_tap_mode && (canned_cycle_code == 74 || canned_cycle_code == 84)) {
        // The F of a rigid tap (M29 S500, G84 ... F625) is kept as its pitch word and, feeds being
        // read per minute, is the tap's feed: without it the tap ran at the feed before it, or at 0.
        nc_read_plain_value(pos, line, v);
        rigid_tap_pitch = v;
        block_feed = programmed_feed = v;
        return;
    }
    const int32_t start = pos;
    nc_read_plain_value(pos, line, v);
    // Length of the number text for the AUTO rules, without the blanks around it.
    int32_t text_length = 0;
    for (int32_t i = start; i < pos; ++i)
        if (line[i] != ' ' && line[i] != '\t') ++text_length;
    if (dialect_heidenhain && motion_kind == 0) motion_kind = programmed_motion_kind = 1;
    const bool from_memory = feedrate_mode == 1 || (feedrate_mode == 2 && text_length == 1) ||
                             (feedrate_mode == 3 && text_length <= 2);
    if (from_memory) {
        const double index = std::trunc(v);
        if (!(index >= 0.0 && index < double(CTL_FEED_MEMORY_COUNT))) {
            nc_alarm("F memory number out of range: the F word is ignored",
                     "F メモリ番号が範囲外です: F 指令を無視しました");
            return;
        }
        feed_memory_index = int32_t(index);
        block_feed = feed_memory[feed_memory_index];
    } else {
        block_feed = v;
    }
    programmed_feed = block_feed;
}

void nc_parse_s_word(int32_t& pos, const char* line)
{
    if (dialect_siemens && nc_text_equals_nocase(line + pos + 1, "UPA", 3)) {
        machine_coordinate_block = 1;
        block_command = 53;
        nc_withdraw_tool_change_route();
        pos += 4;
        return;
    }
    ++pos;
    if (block_m_code == 29) {
        double v = 0.0;
        nc_read_plain_value(pos, line, v);
        rigid_tap_speed = v;
        rigid_tap_mode = 1;
        return;
    }
    int32_t s = 0;
    nc_read_int_word(pos, line, s);
    spindle_speed_word = s;
    spindle_speed = double(s);
}

void nc_parse_n_word(int32_t& pos, const char* line)
{
    if (dialect_osp && std::strncmp(line + pos + 1, "CYL", 3) == 0) {
        // NCYL: the block positions only; the canned cycle in force makes no hole there.
        pos += 4;
        comp_skip_expansion = 1;
        return;
    }
    ++pos;
    nc_read_int_word(pos, line, sequence_number);
}

void nc_parse_o_word(int32_t& pos, const char* line)
{
    if (dialect_siemens && (nc_text_equals_nocase(line + pos, "ORIEULER", 8) || nc_text_equals_nocase(line + pos, "ORIRPY", 6))) {
        pos += line[pos + 3] == 'E' || line[pos + 3] == 'e' ? 8 : 6;  // orientation keywords
        return;
    }
    ++pos;
    nc_read_int_word(pos, line, block_program_number);
}

void nc_parse_w_word(int32_t& pos, const char* line)
{
    ++pos;
    nc_read_int_word(pos, line, w_word);
}

void nc_parse_p_word(int32_t& pos, const char* line)
{
    ++pos;
    int32_t p = 0;
    if (block_command == 30 && reference_return_kind == 1) {
        nc_read_int_word(pos, line, p);
        if (p >= 1 && p <= CTL_REFERENCE_POINT_COUNT) {
            reference_point_index = p - 1;
        } else {
            nc_alarm("G30 P names no reference point: the second reference point is used",
                     "G30 の P が原点番号の範囲外です: 第2原点を使います");
        }
        return;
    }
    if (g10_in_block || g10_active) {
        nc_read_int_word(pos, line, p);
        g10_p_number = p;
        return;
    }
    nc_p_word_of_topics(pos, line);  // dwell, cycle, scaling and rotation P words
}

void nc_parse_l_word(int32_t& pos, const char* line)
{
    ++pos;
    int32_t l = 0;
    nc_read_int_word(pos, line, l);
    if (g10_in_block || g10_active) {
        if (l == 2 || l == 20) {
            g10_l_number = 2;
            g10_extended = l == 20;
        } else if (g10_active) {
            g10_l_number = l;
        }
    }
    if (!g10_in_block && !g10_active) nc_l_word_of_topics(l);  // repeat count
}
