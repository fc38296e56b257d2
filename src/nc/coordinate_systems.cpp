// Coordinate systems: work offset selection (G54-G59, G54.1, OSP G15/G16), data setting (G10 R),
// the local shift (G52), the position preset (G92), scaling (G50/G51), the programmable mirror
// image (G50.1/G51.1), the stacked coordinate rotations (G68/G69 and the OSP forms, OSP G11) and
// the tilted working plane (G68.2, G53.1, G53.6, G254/G255, OSP G468/G469/G353/G354), with their
// work at the end of the block.
//
// Every index into the work offset table and the rotation stack is checked: a number that names
// no entry raises an alarm and changes nothing. Runs on the interpreter's thread; nothing
// allocates.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_words.h"
#include "nc/program_file.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/word_readers.h"
#include "run/current_position.h"
#include "definitions/display_flags.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "nc/cycle800.h"
#include "nc/frame_state.h"
#include "nc/tool_offsets.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

// A factor or an angle written without a decimal point is read in its fine units (R90 of G68 is
// 0.09 degrees with UNIT(DEG)=1/1000), as such controls read it. Where the controller file takes the
// other numbers as written (DECIMAL POINT=NORMAL), and in the MAZAK dialect's G51 (its controllers
// leave the factor to a parameter), a program may well mean the number as written: the reading is
// said, with the word and the value read, so that a rotation of 0.09 degrees is not taken for 90.
// Each word as written is said once (G68 R90 and G68 R45 both), at the first line that holds it:
// word_start..word_end is the word's letter and number in line.
void note_fine_unit_reading(const char* code, const char* line, int32_t word_start, int32_t word_end, bool always,
                            double read, double as_written, int32_t divisor, const char* unit_en,
                            const char* unit_ja)
{
    if (read == as_written || !(always || decimal_mode == 3)) return;
    while (word_end > word_start && (line[word_end - 1] == ' ' || line[word_end - 1] == '\t')) --word_end;
    const std::string word = std::string(code) + " " + std::string(line + word_start, size_t(word_end - word_start));
    char reading[200];
    if (ui_english)
        std::snprintf(reading, sizeof reading, "without a decimal point: read in %s of 1/%d, as %g",
                      unit_en, int(divisor), read);
    else
        std::snprintf(reading, sizeof reading, "小数点なし: %s 1/%d で %g として読む", unit_ja, int(divisor),
                      read);
    nc_note_guess(word, reading);
}

bool work_offset_entry_valid(int64_t i, const char* what)
{
    if (i >= 0 && i < CTL_WORK_OFFSET_COUNT) return true;
    char en[160], ja[160];
    std::snprintf(en, sizeof en, "%s: work offset %lld does not exist (0-200): ignored", what, (long long)i);
    std::snprintf(ja, sizeof ja, "%s: ワーク座標 %lld はありません (0-200): 無視しました", what, (long long)i);
    nc_alarm(en, ja);
    return false;
}

// The offset o in force on this machine: on a machine without rotary axes its angles turn nothing
// (the kinematics would turn the cut by them as by the axes the machine lacks).
AxisPosition on_this_machine(AxisPosition o)
{
    if (rotary_type == ROTARY_NONE) o[3] = o[4] = 0.0;
    return o;
}

// Offset in force for entry i: G92 shift + external + entry + local shift.
AxisPosition offset_sum(int32_t i)
{
    AxisPosition s;
    for (int32_t k = 0; k < 5; ++k) {
        s[k] = g92_shift[k] + work_offsets[0][k];
        if (i > 0) s[k] += work_offsets[i][k] + work_offset_adjustments[i][k];
    }
    return on_this_machine(s);
}

// Activates the work offset in the kinematics and keeps the offset in force (with the G92 shift and
// the local shift, which the kinematics' table placement does not carry).
void activate_keeping(const AxisPosition& in_force)
{
    kin_activate_work_offset();
    active_work_offset = on_this_machine(in_force);
}

int32_t g54_1_entry(int32_t& pos, const char* line)
{
    if (line[pos] == 'P') {
        int32_t q = pos + 1;
        int32_t n = 0;
        nc_read_int_word(q, line, n);
        pos = q;
        return n >= 1 && n <= INT32_MAX - 6 ? n + 6 : -1;
    }
    return 7;
}

void begin_rotation(int32_t& pos, const char* line, bool osp)
{
    tilted_plane_active = 1;
    if (!osp) {
        if (rotation3d_count > 0 && rotation3d_modes[0] == 0) rotation3d_count = 0;
    } else {
        if (rotation3d_count > 0 && rotation3d_modes[0] == 0) rotation3d_count = 0;
    }
    if (rotation3d_count >= NC_ROTATION_MAX) return;
    const int32_t r = rotation3d_count;
    rotation3d_modes[r] = 0;
    rotation3d_angles[r] = 0.0;
    bool has_ijk = false;
    if (!osp) {
        for (int32_t p = pos; p < nc_scan_end && !has_ijk; ++p)
            for (int32_t k = 0; k < 3; ++k)
                if (line[p] == arc_centre_letters[k]) has_ijk = true;
    }
    if (!osp && !has_ijk) {
        for (int32_t k = 0; k < 3; ++k) rotation3d_centres[r][k] = move_end[k];
    } else {
        for (int32_t k = 0; k < 3; ++k) rotation3d_centres[r][k] = move_end[k] = 0.0;
    }
}

void rotation_axes_of_mode(int32_t mode, int32_t axes[3])
{
    static const int32_t by_mode[4][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
    if (mode <= 0 || mode > 3) {
        axes[0] = plane_axis_first;
        axes[1] = plane_axis_second;
        axes[2] = plane_normal_axis;
    } else {
        for (int32_t k = 0; k < 3; ++k) axes[k] = by_mode[mode][k];
    }
}

// End of a rotation block: store the rotation just defined.
void store_rotation()
{
    if (tilted_plane_active != 1) return;
    if (rotation3d_count >= NC_ROTATION_MAX) {
        nc_alarm("A third coordinate rotation is not possible: ignored", "3 つ目の座標回転はできません: 無視しました");
        tilted_plane_active = 2;
        return;
    }
    const int32_t r = rotation3d_count;
    if (rotation3d_angles[r] == 0.0 && rotation3d_modes[r] == 0) rotation3d_angles[r] = rotation_angle_default;
    rotation_axes_of_mode(rotation3d_modes[r], rotation3d_axes[r]);
    nc_exact_sin_cos(rotation3d_angles[r], rotation3d_sin[r], rotation3d_cos[r]);
    rotation3d_count = r + 1;
    tilted_plane_active = 2;
    if (rotation3d_count == 2 && rotation3d_modes[0] > 0 && rotation3d_modes[1] == 0) {
        std::memcpy(rotation3d_axes[0], rotation3d_axes[1], sizeof rotation3d_axes[0]);
        std::memcpy(rotation3d_centres[0], rotation3d_centres[1], sizeof rotation3d_centres[0]);
        rotation3d_angles[0] = rotation3d_angles[1];
        rotation3d_sin[0] = rotation3d_sin[1];
        rotation3d_cos[0] = rotation3d_cos[1];
        rotation3d_modes[0] = 0;
        rotation3d_count = 1;
    }
    if (rotation3d_count == 1 && rotation3d_modes[0] == 0 && rotation3d_angles[0] == 0.0) {
        rotation3d_count = 0;
        tilted_plane_active = 0;
    }
    rotation_centre_mode = rotation3d_count > 0 ? rotation3d_modes[0] : 0;
    if (no60_bit2 && rotation3d_count > 0) {
        // The programmed point becomes the current tool tip seen in the rotated system.
        double p[3] = {axis_position[0], axis_position[1], axis_position[2]};
        if (tool_length_comp_active && tcp_mode == 0 && tool_length_axis >= 0 && tool_length_axis < 3)
            p[tool_length_axis] -= tool_length_offset;
        for (int32_t k = 0; k < rotation3d_count; ++k) {
            const int32_t* t = rotation3d_axes[k];
            const double in[3] = {rotation3d_centres[k][t[0]], rotation3d_centres[k][t[1]], rotation3d_centres[k][t[2]]};
            double c[3];
            nc_scale_plane_point(t, in, c);
            rotation_centre_mode = rotation3d_modes[k];
            nc_rotate_point_inverse(p, t, rotation3d_cos[k], rotation3d_sin[k], c);
        }
        rotation_centre_mode = rotation3d_modes[0];
        for (int32_t k = 0; k < 3; ++k) move_end[k] = block_program_position[k] = p[k];
    }
}

void cancel_rotation_default()
{
    tilted_plane_state = -1;
    tilted_plane_mode = 0;
    if (tilted_plane_active == 1 || tilted_plane_active == 2) tilted_plane_active = 3;
}

void set_identity(double m[9])
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
}

void euler_matrix()
{
    double si, ci, sj, cj, sk, ck;
    nc_exact_sin_cos(tilted_plane_euler_angles[0], si, ci);
    nc_exact_sin_cos(tilted_plane_euler_angles[1], sj, cj);
    nc_exact_sin_cos(tilted_plane_euler_angles[2], sk, ck);
    double rows[3][3] = {{ck, sk, 0.0}, {-sk, ck, 0.0}, {0.0, 0.0, 1.0}};
    const bool zyz = dialect_osp && osp_tilt_code == 323;
    for (auto& r : rows) {
        const double r0 = r[0], r1 = r[1], r2 = r[2];
        if (zyz) {
            r[0] = r0 * cj + r2 * sj;
            r[2] = r2 * cj - r0 * sj;
        } else {
            r[1] = r1 * cj - r2 * sj;
            r[2] = r2 * cj + r1 * sj;
        }
    }
    for (auto& r : rows) {
        const double r0 = r[0], r1 = r[1];
        r[0] = r0 * ci - r1 * si;
        r[1] = r1 * ci + r0 * si;
    }
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) tilted_plane_matrix[3 * r + c] = rows[r][c];
}

void store_inverse()
{
    if (geom_mat3_inverse(tilted_plane_matrix, tilted_plane_inverse) != 1) set_identity(tilted_plane_inverse);
}

// End of a tilted-plane block: the plane matrix.
void finish_tilted_plane()
{
    const bool default_form = !dialect_osp && !dialect_heidenhain && !dialect_siemens &&
                              (block_command == 682 || block_command == 254);
    const bool osp_form = dialect_osp && block_command == 682 && (osp_tilt_code == 313 || osp_tilt_code == 323);
    const bool siemens_form = dialect_siemens && block_command == 682 && tilted_plane_mode == 4;
    if (dialect_heidenhain && block_command == 682 && tilted_plane_mode == 5) {
        nc_build_spatial_plane_matrix();
        move_end[3] = program_position[3];
        move_end[4] = program_position[4];
        coordinate_axes_dirty = 1;
        tilted_plane_state = 1;
        tilted_plane_changed = 1;
        tool_length_comp_active = 1;
        nc_compute_control_point_offset();
        return;
    }
    if (!default_form && !osp_form && !siemens_form) return;
    switch (tilted_plane_mode) {
    case 2: {
        block_command = 65;
        tilted_plane_state = 0;
        if (!nc_transfer_work_offset_with_table(tilted_plane_m_word, tilted_plane_origin[0], tilted_plane_origin[1],
                                                tilted_plane_origin[2], tilted_plane_angles[0], tilted_plane_angles[1],
                                                tilted_plane_q_word))
            nc_alarm("G68.2 work offset transfer: M and Q must name G54 to G59; ignored",
                     "G68.2 ワーク座標の移し替え: M と Q は G54-G59 を指定してください; 無視しました");
        return;
    }
    case 3: {
        static const double units[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int32_t r = 0; r < 3; ++r) {
            double out[3];
            kin_rotate_point_by_rotaries(tilted_plane_angles[0], tilted_plane_angles[1], units[r], out);
            for (int32_t c = 0; c < 3; ++c) tilted_plane_matrix[3 * r + c] = out[c];
        }
        store_inverse();
        return;
    }
    case 4:
        nc_build_cycle800_frame();
        tool_length_comp_active = 1;
        nc_compute_control_point_offset();
        return;
    case 0: case 1:
        euler_matrix();
        store_inverse();
        return;
    default:
        return;
    }
}

void finish_g92()
{
    if (block_command != 92) return;
    if (g92_mode == 1 && !g92_start_point_set) {
        start_point = move_end;
        g92_start_point_set = 1;
    } else {
        for (int32_t k = 0; k < 5; ++k) {
            double d = program_position[k] - move_end[k];
            if (k == 2 && tool_length_comp_active && tcp_mode == 0) d -= tool_length_offset;
            if (nc_dialect_default()) g92_shift[k] += d;
            active_work_offset[k] += d;
        }
    }
    block_program_position = program_position = axis_position = previous_axis_position = move_start = move_end;
}

void finish_g52()
{
    if (!nc_dialect_default() || block_command != 52) return;
    lookahead_work_offset = active_work_offset;
    active_work_offset = offset_sum(work_offset_index);
    new_work_offset = active_work_offset;
}

// OSP G16 H n: the block's axis words are coordinates of work offset n (H0: of the machine); the
// end point is said in the coordinates of the offset in force, as every position of the program
// is (a program point is the machine point less the offset in force): G15 H1 with Z -200, then
// G16 H0 Z0 retracts to the machine's Z 0, program Z 200.
void finish_osp_g16()
{
    if (osp_g16_entry < 0) return;
    const int32_t n = osp_g16_entry;
    for (int32_t k = 0; k < 5; ++k)
        if (machine_move_axes[k]) move_end[k] += work_offsets[n][k] - active_work_offset[k];
    program_position = move_end;
    work_offset_index = 0;
    osp_g16_entry = -1;
}

// An arc direction that the programmable mirror turned is turned back before the mirror changes,
// so that the block finish turns it again only when the new mirror turns the plane.
void restore_mirrored_arc_direction()
{
    if (!mirror_active || arc_mirror_pending || (motion_kind != 2 && motion_kind != 3)) return;
    const int32_t plane = programmed_plane;
    const int32_t a = plane == 18 ? 2 : plane == 19 ? 1 : 0;
    const int32_t b = plane == 18 ? 0 : plane == 19 ? 2 : 1;
    if ((mirror_axes[a] != 0) == (mirror_axes[b] != 0)) return;
    motion_kind = 5 - motion_kind;
    comp_side = -comp_side;
    arc_mirror_pending = 1;
}

// G50.1 without an axis word ends the mirror of every axis, wherever it stands in the block: a G
// code after it (G50.1 G90, G50.1 G0 X0. Y0.) leaves the block another command, and its axis words
// are then that command's.
void finish_mirror_cancel()
{
    if (mirror_cancel_in_block && !mirror_word_in_block) {
        restore_mirrored_arc_direction();
        mirror_axes[0] = mirror_axes[1] = mirror_axes[2] = 0;
        mirror_active = 0;
    }
    mirror_word_in_block = 0;
    mirror_cancel_in_block = 0;
}

}  // namespace

void nc_exact_sin_cos(double a, double& s, double& c)
{
    if (a == 0.0 || a == 360.0 || a == -360.0) { s = 0.0; c = 1.0; return; }
    if (a == 90.0 || a == -270.0) { s = 1.0; c = 0.0; return; }
    if (a == -90.0 || a == 270.0) { s = -1.0; c = 0.0; return; }
    if (a == 180.0 || a == -180.0) { s = 0.0; c = -1.0; return; }
    s = std::sin(a * DEG);
    c = std::cos(a * DEG);
}

void nc_note_offset_angles_not_read(int32_t i)
{
    if (rotary_type != ROTARY_NONE || i < 0 || i >= CTL_WORK_OFFSET_COUNT) return;
    const std::string name = i == 0        ? "the external offset"
                             : dialect_osp ? "H" + std::to_string(i)
                             : dialect_heidenhain ? "#" + std::to_string(i)
                             : i <= 6      ? "G" + std::to_string(53 + i)
                                           : "G54.1 P" + std::to_string(i - 6);
    for (int32_t r = 0; r < 2; ++r) {
        const double angle = work_offsets[0][3 + r] + (i > 0 ? work_offsets[i][3 + r] : 0.0);
        if (angle == 0.0) continue;
        const char letter = rotary_axis_letters[r] > ' ' ? rotary_axis_letters[r] : (r == 0 ? 'A' : 'C');
        nc_note_code_not_read(std::string(1, letter) + " of " + name);
    }
}

namespace {
int32_t start_offset_pending = -1;  // the entry whose angles the first block lists
}  // namespace

void nc_hold_start_offset_angles(int32_t i) { start_offset_pending = i; }

void nc_note_start_offset_angles()
{
    if (start_offset_pending < 0) return;
    const int32_t i = start_offset_pending;
    start_offset_pending = -1;
    nc_note_offset_angles_not_read(i);
}

void nc_select_work_offset_entry(int32_t i)
{
    if (!work_offset_entry_valid(i, "G54.1 P")) return;
    nc_note_offset_angles_not_read(i);
    work_offset_index = i;
    coordinate_axes_dirty = 1;
    const AxisPosition now = offset_sum(i);
    for (int32_t k = 0; k < 5; ++k) {
        const double d = active_work_offset[k] - now[k];
        move_end[k] += d;
        axis_position[k] += d;
        block_program_position[k] += d;
    }
    active_work_offset = now;
    program_position = move_end;
    activate_keeping(now);
}

// OSP G15 H n (permanent) and G16 H n (this block only).
void nc_osp_offset_h_word(int32_t& pos, const char* line)
{
    ++pos;
    int32_t n = 0;
    nc_read_int_word(pos, line, n);
    if (!work_offset_entry_valid(n, block_command == 15 ? "G15 H" : "G16 H")) return;
    if (block_command == 16) {
        work_offset_index = n;
        osp_g16_entry = n;
        return;
    }
    nc_note_offset_angles_not_read(n);
    work_offset_index = n;
    coordinate_axes_dirty = 1;
    const AxisPosition entry = on_this_machine(work_offsets[n]);
    AxisPosition d;
    for (int32_t k = 0; k < 5; ++k) d[k] = active_work_offset[k] - entry[k];
    active_work_offset = entry;
    for (int32_t k = 0; k < 5; ++k) {
        axis_position[k] += d[k];
        program_position[k] = move_end[k] + d[k];
    }
    move_end = program_position;
    activate_keeping(entry);
}

// R word of a G10 block: tool offset memories.
void nc_g10_r_word(double v)
{
    const int32_t p = g10_p_number;
    if (!nc_offset_index_valid(p, "G10 P", "G10 P")) return;
    auto set = [v](float& m) { m = float(incremental_mode ? double(m) + v : v); };
    switch (g10_mode) {
    case 1:
        set(length_offsets[p]);
        set(radius_offsets[p]);
        return;
    case 2:
        if (g10_l_number == 10) {
            set(length_offsets[p]);
            set(radius_offsets[p]);
        } else {
            set(length_wear_offsets[p]);
            set(radius_wear_offsets[p]);
        }
        return;
    default:
        if (g10_l_number == 10) set(length_offsets[p]);
        else if (g10_l_number == 11 || g10_l_number == 1) set(length_wear_offsets[p]);
        else if (g10_l_number == 12) set(radius_offsets[p]);
        else set(radius_wear_offsets[p]);
        return;
    }
}

// R of a G68 block (default) and R, Q, P of an OSP G69 block: the angle of the next rotation.
int32_t nc_rotation_angle_word(int32_t& pos, const char* line)
{
    if (tilted_plane_active != 1) return 0;
    const char c = line[pos];
    const bool full = rotation3d_count >= NC_ROTATION_MAX;
    int32_t mode = -1;
    if (!dialect_osp && c == 'R' && block_command == 68) mode = full ? 0 : rotation3d_modes[rotation3d_count];
    if (dialect_osp && block_command == 68) mode = c == 'R' ? 1 : c == 'Q' ? 2 : c == 'P' ? 3 : -1;
    if (mode < 0) return 0;
    const int32_t word_start = pos;
    ++pos;
    double v = 0.0, as_written = 0.0;
    nc_peek_value_scaled(pos, line, v, angle_unit_divisor);
    nc_peek_value_scaled(pos, line, as_written, 1);
    while (pos < nc_scan_end && !nc_is_word_stop(line[pos])) ++pos;
    note_fine_unit_reading(dialect_osp ? "G69" : "G68", line, word_start, pos, false, v, as_written,
                           angle_unit_divisor, "angle units (degrees)", "角度の単位 (度)");
    if (full) return 1;  // no room for a third rotation (the end of the block reports it)
    rotation3d_modes[rotation3d_count] = mode;
    rotation3d_angles[rotation3d_count] = v;
    return 1;
}

// OSP G127 B word: the angle of the rotation about Y.
void nc_parse_osp_b_word(int32_t& pos, const char* line)
{
    ++pos;
    double v = 0.0;
    nc_read_plain_value(pos, line, v);
    if (tilted_plane_active == 1 && rotation3d_count == 0) rotation3d_angles[0] = v;
}

double nc_read_scale_factor(int32_t& pos, const char* line)
{
    const int32_t word_start = pos;
    ++pos;
    double v = 0.0, as_written = 0.0;
    const bool units = nc_dialect_default() || dialect_mazak;
    nc_peek_value_scaled(pos, line, v, units ? scale_unit_divisor : 1);
    nc_peek_value_scaled(pos, line, as_written, 1);
    while (pos < nc_scan_end && !nc_is_word_stop(line[pos])) ++pos;
    // The MAZAK controllers' own manuals leave a factor without a point to a parameter; the
    // default dialect's reading (P2000 is twice in 1/1000) is the one their programs assume.
    note_fine_unit_reading("G51", line, word_start, pos, dialect_mazak, v, as_written, scale_unit_divisor,
                           "scaling units", "倍率の単位");
    return v;
}

// P word of G51 (uniform factor), OSP G11 (rotation angle) and OSP G353/G354 (rotary targets).
int32_t nc_frame_p_word(int32_t& pos, const char* line)
{
    if (block_command == 51) {
        scale_factor_uniform = nc_read_scale_factor(pos, line);
        scaling_uniform = 1;
        return 1;
    }
    if (dialect_osp && block_command == 11) {
        ++pos;
        double v = 0.0;
        nc_read_plain_value(pos, line, v);
        rotation_angle = v;
        nc_exact_sin_cos(v, rotation_sin, rotation_cos);
        return 1;
    }
    if (dialect_osp && (block_command == 353 || block_command == 354)) {
        const char* t = line + pos + 1;
        int32_t target = -1;
        if (nc_text_equals_nocase(t, "AB=", 3)) target = 4;
        else if (nc_text_equals_nocase(t, "AC=", 3)) target = 3;
        else if (!nc_text_equals_nocase(t, "AT=", 3)) return 0;
        pos += 4;
        double v = 0.0;
        nc_read_plain_value(pos, line, v);
        if (target >= 0) move_end[target] = v > 0.0 ? 360.0 - v : v < 0.0 ? v + 360.0 : v;
        return 1;
    }
    return 0;
}

// G codes of this topic; returns 1 when handled.
int32_t nc_g_coordinate_code(int32_t g, char digit, int32_t& pos, const char* line)
{
    const bool def = nc_dialect_default();
    if (g == 54 && (digit == '1' || line[pos] == 'P')) {
        const int32_t i = g54_1_entry(pos, line);
        if (i < 0) {
            work_offset_entry_valid(-1, "G54.1 P");
            return 1;
        }
        nc_select_work_offset_entry(i);
        return 1;
    }
    if (def && digit) {
        const int32_t code = g * 10 + (digit - '0');
        switch (code) {
        case 501:
            block_command = code;
            mirror_cancel_in_block = 1;
            mirror_code_in_block = 1;
            return 1;
        case 511:
            block_command = code;
            mirror_code_in_block = 1;
            return 1;
        case 531: case 536:
            block_command = code;
            // A machine without rotary axes cannot turn the tool to the tilted plane: the code
            // does nothing there (the plane's frame still moves the points), so it is listed.
            if (rotary_type == ROTARY_NONE) nc_note_code_not_read(code == 531 ? "G53.1" : "G53.6");
            if (tilted_plane_state == 1) {
                tilted_plane_changed = 1;
                coordinate_axes_dirty = 1;
            }
            return 1;
        case 682:
            block_command = 682;
            tilted_plane_state = 1;
            tilted_plane_mode = 0;
            tilted_plane_euler_angles[0] = tilted_plane_euler_angles[1] = tilted_plane_euler_angles[2] = 0.0;
            tilted_plane_origin[0] = tilted_plane_origin[1] = tilted_plane_origin[2] = 0.0;
            return 1;
        default:
            break;
        }
    }
    switch (g) {
    case 54: case 55: case 56: case 57: case 58: case 59:
        if (dialect_osp && g == 56) return 0;  // OSP G56: length offset
        nc_select_work_offset_entry(g - 53);
        return 1;
    case 15: case 16:
        return dialect_osp ? 1 : 0;  // the H word selects the entry
    case 10:
        if (dialect_osp && plane_rotation_state > 0) plane_rotation_state = 3;
        return 0;
    case 11:
        if (!dialect_osp) return 0;
        plane_rotation_axes[0] = plane_axis_first;
        plane_rotation_axes[1] = plane_axis_second;
        plane_rotation_axes[2] = plane_normal_axis;
        plane_rotation_state = 1;
        return 1;
    case 50:
        scaling_active = 0;
        return 1;
    case 51:
        if (def) {
            scaling_uniform = 0;
        } else {
            scale_factor_uniform = 1.0;
            scaling_uniform = 1;
        }
        for (int32_t k = 0; k < 3; ++k) scaling_centre[k] = move_end[k];
        scaling_active = 1;
        return 1;
    case 52:
        if (def) work_offset_changed = 1;
        return 1;
    case 68:
        if (dialect_osp) {
            // OSP G68: the last rotation is dropped.
            block_command = 69;
            if (rotation3d_count == 2) {
                rotation3d_count = 1;
                rotation3d_modes[1] = 0;
            } else if (rotation3d_count == 1) {
                cancel_rotation_default();
            }
            return 1;
        }
        if (digit || !def) return 0;
        begin_rotation(pos, line, false);
        return 1;
    case 69:
        if (dialect_osp) {
            block_command = 68;
            begin_rotation(pos, line, true);
            return 1;
        }
        if (!def) return 0;
        cancel_rotation_default();
        return 1;
    case 92:
        return 1;
    case 126:
        if (!dialect_osp) return 0;
        if (tilted_plane_active > 0) tilted_plane_active = 3;
        return 1;
    case 127:
        if (!dialect_osp) return 0;
        if (tilted_plane_active == 0 && !osp_coordinate_mode && osp_y_axis_mode) {
            block_ijk_values[0] = block_ijk_values[1] = block_ijk_values[2] = 0.0;
            for (int32_t k = 0; k < 3; ++k) rotation3d_centres[0][k] = move_end[k] = 0.0;
            tilted_plane_active = 1;
            rotation3d_count = 0;
            rotation3d_modes[0] = 2;
            rotation3d_angles[0] = 0.0;
        }
        return 1;
    case 254:
        tilted_plane_angles[0] = machine_position[3];
        tilted_plane_angles[1] = machine_position[4];
        tilted_plane_origin[0] = tilted_plane_origin[1] = tilted_plane_origin[2] = 0.0;
        tilted_plane_state = 1;
        tilted_plane_changed = 1;
        tilted_plane_mode = 3;
        coordinate_axes_dirty = 1;
        return 1;
    case 255:
        tilted_plane_state = 0;
        tilted_plane_changed = 0;
        tilted_plane_mode = 0;
        coordinate_axes_dirty = 1;
        return 1;
    case 353:
        return dialect_osp ? 1 : 0;
    case 354:
        if (!dialect_osp) return 0;
        if (tilted_tool_offset_state > 0) tilted_tool_offset_state = 3;
        return 1;
    case 468:
        if (!dialect_osp) return 0;
        osp_tilt_code = osp_tilt_code_default;
        block_command = 69;
        tilted_plane_state = -1;
        tilted_plane_changed = 0;
        tilted_plane_mode = 0;
        coordinate_axes_dirty = 1;
        return 1;
    case 469: {
        if (!dialect_osp) return 0;
        tilted_plane_state = 1;
        tilted_plane_changed = 1;
        coordinate_axes_dirty = 1;
        int32_t p = pos;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        if (line[p] == 'P' && line[p + 1] == '1' && (nc_is_word_stop(line[p + 2]) || line[p + 2] == ' ' || line[p + 2] == '\n')) {
            osp_tilt_code = osp_tilt_code_default;
            block_command = 682;
            tilted_plane_mode = 0;
            tilted_plane_euler_angles[0] = tilted_plane_euler_angles[1] = tilted_plane_euler_angles[2] = 0.0;
            pos = p + 2;
        }
        return 1;
    }
    case 8110:
        return 1;
    default:
        return 0;
    }
}

// Axis word values of the frame topics.
void nc_coordinate_axis_value(int32_t use, int32_t a, double v)
{
    switch (use) {
    case NC_AXIS_LOCAL_SHIFT:
    case NC_AXIS_LOCAL_SHIFT_ADD: {
        const int32_t i = work_offset_index;
        if (i < 0 || i >= CTL_WORK_OFFSET_COUNT) return;
        double& e = work_offset_adjustments[i][a];
        e = (use == NC_AXIS_LOCAL_SHIFT_ADD || incremental_mode) ? e + v : v;
        return;
    }
    case NC_AXIS_SCALING_CENTRE:
        scaling_centre[a] = v;
        return;
    case NC_AXIS_ROTATION_CENTRE:
        if (rotation3d_count >= NC_ROTATION_MAX) return;
        rotation3d_centres[rotation3d_count][a] = (a == 0 && lathe_mode) ? v / 2.0 : v;
        return;
    case NC_AXIS_MIRROR_OR_ORIGIN:
        if (block_command == 682) {
            tilted_plane_origin[a] = v;
        } else if (block_command == 511) {
            restore_mirrored_arc_direction();
            mirror_centre[a] = v;
            mirror_axes[a] = 1;
            mirror_active = 1;
        } else if (block_command == 501) {
            mirror_word_in_block = 1;
            restore_mirrored_arc_direction();
            mirror_centre[a] = v;
            mirror_axes[a] = 0;
            // The mirror stays on while another axis is still mirrored.
            if (!(mirror_axes[(a + 1) % 3] || mirror_axes[(a + 2) % 3])) mirror_active = 0;
        }
        return;
    case NC_AXIS_TILT_ANGLE:
        tilted_plane_mode += 1;
        tilted_plane_angles[a - 3] = v;
        return;
    default:
        return;
    }
}

// Steps 1, 2, 5 and 6 of the end of a block (arcs and tool direction: frame_words dispatcher).
int32_t nc_finish_coordinate_systems_early()
{
    if (block_command == 8110) {
        AxisPosition p = move_end;
        for (int32_t k = 0; k < 5; ++k) p[k] = block_program_position[k];
        if (!nc_rotate_work_offset_with_table(p, w_word))
            nc_alarm("G8110 W names no work offset: ignored", "G8110 の W がワーク座標を指していません: 無視しました");
        move_end = block_program_position = move_start;
        return 1;
    }
    if (block_command == 68 || (dialect_osp && block_command == 127)) store_rotation();
    return 0;
}

void nc_finish_coordinate_systems_late()
{
    finish_osp_g16();
    finish_g92();
    finish_g52();
    finish_mirror_cancel();
    finish_tilted_plane();
}
