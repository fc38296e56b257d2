// Tool offsets: tool length offset codes (G43, G43.4, G43.5, G44, G49 and the OSP G56, G53, G169,
// G170), the H and D words with their offset memories, the split T word's length offset, cutter
// radius compensation codes (G39 to G42), tool centre point control by keyword, tool-direction
// vectors at the end of the block and the wire taper words (A, Q).
//
// Every index into the D and H memories is checked: a number outside 1-999 (a negative number, a
// tool number above 999 used as an offset number) raises an alarm and leaves the memories alone.
// Runs on the interpreter's thread; nothing allocates.
#include <cmath>
#include <cstdio>

#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/program_file.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/word_readers.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/tool_offsets.h"

void nc_osp_offset_h_word(int32_t& pos, const char* line);

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

bool has_rotary_axes() { return rotary_type != ROTARY_NONE; }

void set_length_axis_by_type()
{
    if (length_offset_type == 0) tool_length_axis = xy_plane_normal_axis;
    else if (length_offset_type == 1) tool_length_axis = plane_normal_axis;
    else tool_length_axis = 2;
}

// The tool axis along v (not zero) and the rotary targets that point the tool that way.
void point_tool_along(const double v[3])
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(l > 0.0) || !std::isfinite(l)) return;
    for (int32_t k = 0; k < 3; ++k) current_tool_axis[k] = v[k] / l;
    const double previous[2] = {move_start[3], move_start[4]};
    double rotary[2] = {0.0, 0.0};
    kin_solve_rotary_angles(current_tool_axis, previous, rotary_range_set, rotary_ranges[0], rotary_ranges[1],
                            rotary);
    move_end[3] = rotary_axis_negated[0] ? -rotary[0] : rotary[0];
    move_end[4] = rotary_axis_negated[1] ? -rotary[1] : rotary[1];
}

void cancel_length_unless_auto()
{
    if (auto_length_offset) return;
    tool_length_offset = 0.0;
    tool_length_comp_active = 0;
}

// The length offset of H number h when h is a valid index, else 0 (alarm raised).
double length_offset_or_zero(int32_t h)
{
    if (h == 0) return 0.0;
    if (!nc_offset_index_valid(h, "H number", "H 番号")) return 0.0;
    return nc_length_offset_of(h);
}

void length_offset_on(bool tcp, int32_t tcp_kind)
{
    tool_length_comp_active = 1;
    if (tcp && has_rotary_axes()) {
        // The code chooses the kind whatever the controller starts in (its TOOL CENTER CONTROL).
        tcp_mode = tcp_kind;
        tcp_transition = 1;
        if (tcp_kind == 2) {
            rotary_solution_count = 0;
            for (int32_t k = 0; k < 3; ++k) saved_tool_axis[k] = current_tool_axis[k];
        }
        tool_length_offset = tool_length_offset_copy = length_offset_or_zero(active_h_code);
        return;
    }
    tool_length_offset_copy = length_offset_or_zero(active_h_code);
    set_length_axis_by_type();
    length_comp_in_block = 1;
    tool_length_offset = tool_length_offset_copy;
    if (dialect_mazak) {
        tilted_tool_angle_mode = 0;
        if (automatic_tool_offset && rotary_axis_letters[0] == 'B') nc_compute_tilted_tool_offset(move_end[3]);
    }
}

void length_offset_off(bool mazak_rule)
{
    if (tool_length_comp_active && g49_mode == 1) g49_keep_state = 1;
    tool_length_comp_active = 0;
    if (tcp_mode != 0) {
        tcp_transition = 2;
        nc_reset_after_length_change();
    }
    tcp_mode = 0;
    if (mazak_rule && dialect_mazak) {
        tilted_tool_angle_mode = 0;
        if (automatic_tool_offset && rotary_axis_letters[0] == 'B') nc_compute_tilted_tool_offset(move_end[3]);
    }
    tool_length_offset = 0.0;
}

// An H or D number past the offset memory acts as 0 (no offset), as the controller's own
// reading does; the verifier says so, since the machine may alarm or read another offset.
int32_t past_offset_memory(int32_t n, const char* letter)
{
    char en[128], ja[128];
    std::snprintf(en, sizeof en, "%s %d is outside the offset memory (1-999): taken as %s0, no offset", letter, n,
                  letter);
    std::snprintf(ja, sizeof ja, "%s %d は補正メモリの範囲外です (1-999): %s0 (補正なし) とします", letter, n, letter);
    nc_alarm(en, ja);
    return 0;
}

}  // namespace

int32_t nc_offset_index_valid(int32_t n, const char* what_en, const char* what_ja)
{
    if (n >= 1 && n < CTL_OFFSET_CODE_COUNT) return 1;
    char en[128], ja[128];
    std::snprintf(en, sizeof en, "%s %d is outside the offset memory (1-999): ignored", what_en, n);
    std::snprintf(ja, sizeof ja, "%s %d は補正メモリの範囲外です (1-999): 無視しました", what_ja, n);
    nc_alarm(en, ja);
    return 0;
}

double nc_length_offset_of(int32_t h)
{
    double l = double(length_offsets[h]) + double(length_wear_offsets[h]);
    if (tool_base_point == 5) l += tool_holder_offset;
    return l;
}

void nc_g_tool_length(int32_t code)
{
    const bool osp = dialect_osp != 0;
    if (dialect_heidenhain) return;
    switch (code) {
    case 434:
        if (!osp) length_offset_on(true, 1);
        return;
    case 435:
        if (!osp) length_offset_on(true, 2);
        return;
    case 43:
        if (!osp) length_offset_on(false, 0);
        return;
    case 44: {
        if (osp) return;
        tool_length_comp_active = -1;
        double l = 0.0;
        const int32_t h = active_h_code;
        if (h != 0 && nc_offset_index_valid(h, "H number", "H 番号"))
            l = double(length_offsets[h]) + double(length_wear_offsets[h]);
        tool_length_offset_copy = tool_base_point == 5 ? tool_holder_offset - l : -l;
        set_length_axis_by_type();
        length_comp_in_block = 1;
        tool_length_offset = tool_length_offset_copy;
        if (dialect_mazak) tilted_tool_angle_mode = 0;
        return;
    }
    case 49:
        if (!osp) length_offset_off(true);
        return;
    case 56:
        if (osp) {
            tool_length_comp_active = 1;
            tool_length_offset = tool_length_offset_copy = length_offset_or_zero(active_h_code);
        }
        return;
    case 53:
        if (osp && !auto_length_offset) {
            tool_length_offset = 0.0;
            tool_length_comp_active = 0;
        }
        return;
    case 169:
        if (osp) length_offset_on(true, 1);
        return;
    case 170:
        if (osp) length_offset_off(false);
        return;
    default:
        return;
    }
}

void nc_tcp_on_by_keyword()
{
    tool_length_comp_active = 1;
    tcp_mode = 1;
    tcp_transition = 1;
    nc_compute_control_point_offset();
}

void nc_heidenhain_tcp_on()
{
    nc_tcp_on_by_keyword();
    axis_position[3] = move_end[3] = block_program_position[3];
    axis_position[4] = move_end[4] = block_program_position[4];
    block_command = 43;
}

void nc_tcp_off_by_keyword()
{
    block_command = 49;
    length_offset_off(false);
}

void nc_split_tool_word(int32_t t)
{
    int32_t m = tool_word_offset_digits;
    if (m < 0) m = 0;
    if (m > 9) m = 9;
    int32_t power = 1;
    for (int32_t k = 0; k < m; ++k) power *= 10;
    const int32_t tool = t / power, h = t % power;
    // The tool asked for is the tool part, whatever the offset part holds (T1200 asks for tool 12):
    // the data check lists it among the tools used.
    requested_tool_number = tool;
    block_tool_number = tool;
    t_word_in_block = 1;
    if (h == 0) {
        active_h_code = 0;
        if (tool_length_comp_active && g49_mode == 1) g49_keep_state = 1;
        cancel_length_unless_auto();
        return;
    }
    if (!nc_offset_index_valid(h, "H number of the T word", "T 指令の H 番号")) return;
    active_h_code = h;
    tool_length_comp_active = 1;
    tool_length_offset = tool_length_offset_copy = nc_length_offset_of(h);
    if (length_offset_type == 0) tool_length_axis = xy_plane_normal_axis;
    else if (length_offset_type == 1) tool_length_axis = plane_normal_axis;
}

void nc_parse_h_word(int32_t& pos, const char* line)
{
    if (dialect_osp && (block_command == 15 || block_command == 16)) {
        nc_osp_offset_h_word(pos, line);  // work offset entry (coordinate_systems.cpp)
        return;
    }
    const bool osp_ha = dialect_osp && line[pos + 1] == 'A' && (block_command == 353 || block_command == 56);
    ++pos;
    int32_t h = 0;
    if (osp_ha) {
        ++pos;
        h = current_tool_number;
        if (!nc_offset_index_valid(h, "Tool number used as H number", "H 番号として使う工具番号")) return;
    } else {
        nc_read_int_word(pos, line, h);
        if (h < 0) {
            nc_offset_index_valid(h, "H number", "H 番号");
            return;
        }
        if (h >= CTL_OFFSET_CODE_COUNT) h = past_offset_memory(h, "H");
        active_h_code = h;
        if (h == 0) {
            cancel_length_unless_auto();
            return;
        }
    }
    if (h_code_value_auto) length_offsets[h] = float(tool_assembly_height);
    if (block_command == 353) {
        tilted_tool_offset_state = 1;
        tool_length_offset = tool_base_point == 5 ? nc_length_offset_of(h) : 0.0;
        nc_compute_tilted_tool_offset(move_end[4]);
        return;
    }
    if (osp_ha) {
        if (block_command == 56) tool_length_offset = tool_length_offset_copy = nc_length_offset_of(h);
        return;
    }
    if (h_code_value_auto) return;
    double l = double(length_offsets[h]) + double(length_wear_offsets[h]);
    l *= double(tool_length_comp_active);
    if (tool_base_point == 5 && tool_length_comp_active) l += tool_holder_offset;
    tool_length_offset = tool_length_offset_copy = l;
}

void nc_parse_d_word(int32_t& pos, const char* line)
{
    const bool osp_da = dialect_osp && line[pos + 1] == 'A';
    ++pos;
    int32_t d = 0;
    if (osp_da) {
        ++pos;
        d = current_tool_number;
        if (!nc_offset_index_valid(d, "Tool number used as D number", "D 番号として使う工具番号")) return;
    } else {
        nc_read_int_word(pos, line, d);
        if (d < 0) {
            nc_offset_index_valid(d, "D number", "D 番号");
            return;
        }
        if (d >= CTL_OFFSET_CODE_COUNT) d = past_offset_memory(d, "D");
        active_d_code = d;
    }
    if (d_code_value_auto && d > 0) radius_offsets[d] = float(double(current_tool.diameter) / 2.0);
    comp_radius = (double(radius_wear_offsets[d]) + double(radius_offsets[d])) * double(comp_side);
}

// G39 to G42.
void nc_g_compensation(int32_t g)
{
    if (g == 39) {
        comp_corner_arc = 1;
        return;
    }
    if (g == 40) {
        if (wire_type) {
            taper_kind_second = comp_side == 1 ? 2 : 0;
            taper_angle_first = wire_taper_angle_default;
            taper_angle_second = 0.0;
            ijk_accumulated[0] = ijk_accumulated[1] = 0.0;
            taper_kind_first = taper_kind_second;
        }
        comp_side = 0;
        if (comp_state == 1) comp_state = 2;
        return;
    }
    int32_t side = g == 41 ? 1 : -1;
    if (active_plane < 0) side = -side;
    comp_side = side;
    if (dialect_heidenhain || cylindrical_interpolation) {
        const int32_t t = current_tool_number;
        if (t == 0) {
            comp_radius = side * double(current_tool.diameter) * 0.5;
        } else if (nc_offset_index_valid(t, "Tool number used as D number", "D 番号として使う工具番号")) {
            const double r = radius_offsets[t];
            comp_radius = r != 0.0 ? (r + double(radius_wear_offsets[t])) * side
                                   : side * double(current_tool.diameter) * 0.5;
        }
    } else {
        const int32_t d = active_d_code;
        comp_radius = (double(radius_offsets[d]) + double(radius_wear_offsets[d])) * side;
    }
    if (comp_state == 0) comp_state = 1;
}

void nc_finish_tool_direction()
{
    if (tcp_mode != 2) return;
    const bool line_move = motion_kind == 0 || motion_kind == 1;
    const auto nonzero = [](const double v[3]) { return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0; };
    if (dialect_siemens) {
        if (nonzero(tool_vector_words) || orientation_by_angles) {
            if (orientation_angles_in_block)
                nc_tool_axis_from_angles(orientation_angles[0], orientation_angles[1], orientation_angles[2],
                                         tool_vector_words);
            if (tcl_vector_interpolation)
                for (int32_t k = 0; k < 3; ++k) block_ijk_values[k] = tool_vector_words[k];
            point_tool_along(tool_vector_words);
        } else if (tcl_vector_interpolation) {
            for (int32_t k = 0; k < 3; ++k) tool_vector_words[k] = block_ijk_values[k] = saved_tool_axis[k];
        }
    } else if (line_move && nonzero(block_ijk_values)) {
        point_tool_along(block_ijk_values);
    }
    if (!tcl_vector_interpolation && taper_angle_first == 0.0 && taper_angle_second == 0.0) return;
    if (block_has_motion) {
        const double* end = saved_tool_axis;
        if (line_move && nonzero(block_ijk_values)) end = block_ijk_values;
        else if (orientation_deferral == 1 && nonzero(ijk_accumulated)) end = ijk_accumulated;
        for (int32_t k = 0; k < 3; ++k) {
            tool_axis_start[k] = tool_axis_end[k];
            tool_axis_change[k] = end[k] - tool_axis_end[k];
        }
        for (int32_t k = 0; k < 3; ++k) tool_axis_end[k] = end[k];
    } else if (orientation_deferral == 1) {
        for (int32_t k = 0; k < 3; ++k) block_ijk_values[k] = ijk_accumulated[k];
    }
}

void nc_parse_wire_a_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_plain_value(pos, line, v);
    orientation_deferral = 2;
    taper_angle_second = v * DEG;
    taper_kind_second = 1;
}

// Q word while tcp_mode is 2: taper kind letter and angle.
void nc_parse_taper_q_word(int32_t& pos, const char* line)
{
    ++pos;
    switch (line[pos]) {
    case 'R': taper_kind_second = 1; ++pos; break;
    case 'L': taper_kind_second = -1; ++pos; break;
    case 'B': taper_kind_second = 2; ++pos; break;
    case 'F': taper_kind_second = 0; ++pos; break;
    default: taper_kind_second = 0; break;
    }
    double v = 0.0;
    nc_read_plain_value(pos, line, v);
    taper_angle_second = v * DEG;
}

void nc_publish_tool_axis_interpolation()
{
    const bool on = tcp_mode == 2 && (tcl_vector_interpolation || taper_angle_first != 0.0 || taper_angle_second != 0.0);
    tcp_rotation_mode = on ? 1 : 0;
    tcp_frame_flag = on && tcl_vector_interpolation ? 1 : 0;
    tool_axis_interp_start = on ? taper_angle_first : 0.0;
    tool_axis_interp_second = on ? taper_angle_second : 0.0;
    tool_axis_interp_mode = 0;
    if (on) {
        // The taper kind of the block (R 1, L -1, B 2, F 0) is the turning mode of the frame.
        tool_axis_interp_mode = taper_kind_second;
        for (int32_t k = 0; k < 3; ++k) {
            tcp_rotation_vector[k] = tool_axis_change[k];
            arc_center[k] = tool_axis_start[k];
        }
    } else {
        for (int32_t k = 0; k < 3; ++k) tcp_rotation_vector[k] = 0.0;
    }
}
