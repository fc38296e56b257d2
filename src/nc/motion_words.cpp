// Motion words and planes: G0 to G3 and their OSP forms set the motion kind, G17 to G19 the working
// plane, G4 the dwell, G7.1 and the OSP cylindrical codes the cylindrical interpolation, G12.1 and
// G13.1 (OSP G136 to G138) the polar coordinate interpolation; the arc-centre letters and the
// INC-I/J/K letters collect the block's I, J, K. The arc geometry itself is in arc_geometry.cpp.
//
// Runs on the interpreter's thread; nothing allocates.
#include <cctype>
#include <cmath>

#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "definitions/controller.h"
#include "definitions/plane_axes.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace {

constexpr double PI = 3.14159265358979323846;

double scaled_ijk(int32_t n, double v)
{
    if (scaling_active && block_command != 51 && scale_axis_flags[n])
        v *= scaling_uniform ? scale_factor_uniform : scale_factors[n];
    return v;
}

}  // namespace

void nc_cancel_canned_cycle()
{
    canned_cycle_code = NC_NO_CYCLE;
    cycle_words[CYCLE_R] = 0.0;
}

void nc_g_motion(int32_t kind)
{
    int32_t k = kind;
    if ((k == 2 || k == 3) && active_plane < 0) k = 5 - k;
    if (k == 2 || k == 3) arc_mirror_pending = 1;
    motion_kind = k;
    programmed_motion_kind = k;
    nc_cancel_canned_cycle();
}

void nc_g_plane(int32_t plane)
{
    programmed_plane = plane;
    active_plane = plane;
    nc_select_plane_axes();
    if (length_offset_type == 0) tool_length_axis = xy_plane_normal_axis;
    else if (length_offset_type == 1) tool_length_axis = plane_normal_axis;
}

// G4: the dwell time of the block (the first P word, X in the default and MAZAK dialects, F in the
// OSP dialect; F in seconds or S in spindle revolutions in the SIEMENS dialect).
void nc_g_dwell(int32_t& pos, const char* line)
{
    dwell_block = 1;
    if (dialect_siemens) {
        // SIEMENS G4 F2 (seconds) or G4 S30 (revolutions of the spindle): the words are the dwell's
        // alone; the feed and the speed programmed before stay in force. Read as the block's F and
        // S, G4 F2 made every feed move after it crawl at 2 mm/min.
        for (int32_t p = pos; p < nc_scan_end; ++p) {
            const char c = line[p];
            if ((c != 'F' && c != 'S') || (p > 0 && std::isalpha(static_cast<unsigned char>(line[p - 1])))) continue;
            int32_t q = p + 1;
            if (q < nc_scan_end && line[q] == '=') ++q;
            double v = 0.0;
            nc_read_plain_value(q, line, v);
            if (c == 'F') cycle_words[CYCLE_P] = v;
            else cycle_words[CYCLE_P] = spindle_speed > 0.0 ? v * 60.0 / spindle_speed : 0.0;
            while (q < nc_scan_end && !nc_is_word_stop(line[q])) ++q;
            pos = q;
            return;
        }
        return;
    }
    // MAZAK programs dwell as the default dialect's do (G4 X2. or G4 P2000): read in order, X2. was
    // a move to X2 in the dwell block and the dwell no time.
    if (!nc_dialect_default() && !dialect_osp && !dialect_mazak) return;
    const char second = dialect_osp ? 'F' : 'X';
    for (int32_t p = pos; p < nc_scan_end; ++p) {
        if (line[p] == '(') {
            // A comment is no word: the P of "(PAUSE)" took the dwell and left X2. a move.
            const int32_t close = nc_comment_close(line, p);
            if (close < 0) return;
            p = close;
            continue;
        }
        if (p > 0 && std::isalpha(static_cast<unsigned char>(line[p - 1]))) continue;
        if (line[p] == 'P' || line[p] == second) {
            int32_t q = p + 1;
            nc_peek_value_thousandths(q, line, cycle_words[CYCLE_P]);
            // Skip the number so that the word is not read again as an axis or feed.
            while (q < nc_scan_end && !nc_is_word_stop(line[q])) ++q;
            pos = q;
            return;
        }
    }
}

// G7.1: cylindrical interpolation on; the C word of the block gives the radius.
void nc_g_cylindrical()
{
    block_command = 107;
    cylindrical_interpolation = 1;
    const int32_t plane = active_plane < 0 ? -active_plane : active_plane;
    if (plane == 18) cylindrical_axis = 0;
    if (plane == 19) cylindrical_axis = 1;
    nc_select_plane_axes();
}

// C word of a G7.1 block: the cylinder radius (0 cancels).
void nc_cylinder_radius_word(double r)
{
    if (r == 0.0) {
        if (cylindrical_interpolation) cylindrical_mode_kind = 2;
        return;
    }
    const int32_t plane = active_plane < 0 ? -active_plane : active_plane;
    cylindrical_mode_kind = 1;
    cylinder_mm_per_degree = r * PI / 180.0;
    cylindrical_axis = plane == 18 ? 0 : 1;
}

// OSP M109, G136: cylindrical interpolation cancel.
void nc_cancel_cylindrical()
{
    if (!cylindrical_interpolation) return;
    active_plane = 18;
    cylindrical_mode_kind = 2;
    nc_select_plane_axes();
}

// G12.1 / OSP G137 (on) and G13.1 (off).
void nc_g_polar(int32_t on)
{
    if (on) {
        polar_interpolation_state = 1;
        osp_coordinate_mode = 1;
    } else {
        if (osp_coordinate_mode) polar_interpolation_state = 2;
        osp_coordinate_mode = 0;
    }
}

// OSP G119, G132, G133, G136, G137, G138.
void nc_osp_motion_code(int32_t g)
{
    switch (g) {
    case 119:
        cylindrical_mode_kind = 1;
        cylindrical_interpolation = 1;
        active_plane = zce_coordinate ? 18 : 19;
        cylindrical_axis = zce_coordinate ? 0 : 1;
        nc_select_plane_axes();
        return;
    case 132: case 133:
        arc_mirror_pending = 1;
        motion_kind = programmed_motion_kind = g - 130;
        nc_cancel_canned_cycle();
        return;
    case 136:
        if (osp_y_axis_mode) {
            osp_y_axis_mode = 0;
            if (move_end[1] != 0.0) machine_move_axes[1] = 1;
            move_end[1] = block_program_position[1] = 0.0;
        }
        nc_g_polar(0);
        nc_cancel_cylindrical();
        return;
    case 137:
        nc_g_polar(1);
        return;
    case 138:
        osp_y_axis_mode = 1;
        nc_cancel_cylindrical();
        return;
    default:
        return;
    }
}

void nc_parse_arc_centre_word(int32_t n, int32_t& pos, const char* line)
{
    if (block_command == 51) {
        scale_factors[n] = nc_read_scale_factor(pos, line);  // per-axis factor
        return;
    }
    ++pos;
    double v = 0.0;
    nc_read_word_value(pos, line, v);
    if (block_command == 682) {
        tilted_plane_euler_angles[n] = v;
        return;
    }
    const bool arc = motion_kind == 2 || motion_kind == 3;
    if (wire_type && arc && tcp_mode == 2) {
        wire_ijk[n] = axis_code_negated[n] ? -v : v;
        ijk_in_block = 1;
        arc_centre_form = 1;
        return;
    }
    if (dialect_osp && n < 2 && (canned_cycle_code == 76 || canned_cycle_code == 83 || canned_cycle_code == 87)) {
        cycle_osp_peck[n] = v;
        if (!cycle_osp_q_seen) cycle_osp_peck_on = 1;
        return;
    }
    if (axis_code_negated[n]) v = -v;
    block_ijk_values[n] = v;
    if ((n < 2 && incremental_axis_letters[5 + n] != 0) || (n == 2 && wire_type)) ijk_accumulated[n] = v;
    if (nc_dialect_default() && tilted_plane_active == 1) {
        // A nonzero I, J or K picks the axis of the rotation being defined.
        if (v != 0.0 && rotation3d_count < NC_ROTATION_MAX) rotation3d_modes[rotation3d_count] = n + 1;
        return;
    }
    block_ijk_values[n] = scaled_ijk(n, v);
    ijk_in_block = 1;
    arc_centre_form = 1;
}

// INC-I, INC-J, INC-K: the value accumulates into the running I, J, K.
void nc_add_incremental_ijk(int32_t n, double v)
{
    if (wire_type && n < 2) orientation_deferral = 1;
    if (axis_code_negated[n]) v = -v;
    ijk_accumulated[n] += v;
    block_ijk_values[n] = scaled_ijk(n, ijk_accumulated[n]);
    if (wire_type && comp_state == 2 && n < 2) {
        ijk_accumulated[n] = 0.0;
        block_ijk_values[n] = 0.0;
    }
    ijk_in_block = 1;
    arc_centre_form = 1;
}
