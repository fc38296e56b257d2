// Dispatch of the block parser into the arc, offset, coordinate-system, tilted-plane and cycle
// topics: their G codes, the axis, P and L words that mean something of theirs in a block, and
// their work at the end of the block (the arc record, tool directions, G92, G52, frames).
//
// Runs on the interpreter's thread; nothing allocates.
#include <cmath>

#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "nc/frame_state.h"
#include "run/modal_state.h"
#include "run/move_state.h"

// Topic routines (motion_words.cpp, tool_offsets.cpp, coordinate_systems.cpp, cycle_words.cpp).
void nc_g_dwell(int32_t& pos, const char* line);
void nc_g_cylindrical();
void nc_cylinder_radius_word(double r);
void nc_g_polar(int32_t on);
void nc_osp_motion_code(int32_t g);
void nc_add_incremental_ijk(int32_t n, double v);
void nc_g_compensation(int32_t g);
int32_t nc_g_coordinate_code(int32_t g, char digit, int32_t& pos, const char* line);
void nc_coordinate_axis_value(int32_t use, int32_t a, double v);
int32_t nc_frame_p_word(int32_t& pos, const char* line);
int32_t nc_rotation_angle_word(int32_t& pos, const char* line);
int32_t nc_finish_coordinate_systems_early();
void nc_finish_coordinate_systems_late();
int32_t nc_g_cycle_code(int32_t g);
int32_t nc_cycle_p_word(int32_t& pos, const char* line);
void nc_plain_cycle_p_word(int32_t& pos, const char* line);
void nc_cycle_repeat_word(int32_t l);

namespace {

constexpr double PI = 3.14159265358979323846;

}  // namespace

int32_t nc_g_code_of_topics(int32_t g, char digit, int32_t& pos, const char* line)
{
    const bool def = nc_dialect_default();
    if (digit) {
        if (g == 7 && digit == '1') {
            nc_g_cylindrical();
            return 1;
        }
        if (def && (g == 12 || g == 13) && digit == '1') {
            nc_g_polar(g == 12);
            return 1;
        }
        if (def && g == 43 && (digit == '4' || digit == '5')) {
            nc_g_tool_length(rotary_type != ROTARY_NONE ? 430 + (digit - '0') : 43);
            return 1;
        }
    }
    if (nc_g_coordinate_code(g, digit, pos, line)) return 1;
    switch (g) {
    case 4:
        nc_g_dwell(pos, line);
        return 1;
    case 39: case 40: case 41: case 42:
        nc_g_compensation(g);
        return 1;
    case 43: case 44: case 49:
        if (!dialect_osp && !dialect_heidenhain) nc_g_tool_length(g);
        return 1;
    case 53:
        if (dialect_osp) {
            nc_g_tool_length(53);
            return 1;
        }
        return 0;
    case 56: case 169: case 170:
        if (dialect_osp) nc_g_tool_length(g);
        return dialect_osp ? 1 : 0;
    case 119: case 136: case 137: case 138:
        if (dialect_osp) nc_osp_motion_code(g);
        return dialect_osp ? 1 : 0;
    case 132: case 133:
        if (dialect_osp) {
            nc_osp_motion_code(g);
            return 1;
        }
        if (g == 132) {
            nurbs_knot_letter = 'Q';
            motion_kind = 132;  // NURBS block: its lines come with the NURBS reader
            return 1;
        }
        return 0;
    default:
        break;
    }
    if (g == 6) {
        if (digit == '2') nurbs_knot_letter = 'K';
        return 0;
    }
    if (dialect_osp && (g == 274 || g == 283 || g == 284)) {
        block_command = g - 200;
        nc_g_cycle_code(g - 200);
        return 1;
    }
    return nc_g_cycle_code(g);
}

void nc_axis_value_of_topics(int32_t use, int32_t a, double v)
{
    switch (use) {
    case NC_AXIS_CYCLE_BOTTOM:
        cycle_words[CYCLE_Z] = v;
        cycle_z_in_block = 1;
        return;
    case NC_AXIS_IJK_ADD:
        nc_add_incremental_ijk(a, v);
        return;
    case NC_AXIS_CYLINDER_LINEAR: {
        const int32_t n = plane_normal_axis;
        double e = axis_code_negated[2] ? -v : v;
        if (incremental_mode) e += block_program_position[n];
        block_program_position[n] = e;
        move_end[n] = lathe_mode ? e / 2.0 : e;
        machine_move_axes[0] = 1;
        block_has_motion = 1;
        return;
    }
    case NC_AXIS_CYLINDER_RADIUS:
        nc_cylinder_radius_word(v);
        return;
    case NC_AXIS_CYLINDER_ANGLE:
    case NC_AXIS_CYLINDER_ANGLE_ADD: {
        const int32_t c = cylindrical_axis;
        double e = v * cylinder_mm_per_degree;
        if (use == NC_AXIS_CYLINDER_ANGLE && axis_code_negated[2]) e = -e;
        if (use == NC_AXIS_CYLINDER_ANGLE_ADD && rotary_axis_negated[1]) e = -e;
        if (use == NC_AXIS_CYLINDER_ANGLE_ADD || incremental_mode) e += block_program_position[c];
        block_program_position[c] = e;
        move_end[c] = e;
        if (use == NC_AXIS_CYLINDER_ANGLE || v != 0.0) {
            machine_move_axes[4] = 1;
            block_has_motion = 1;
        }
        return;
    }
    default:
        nc_coordinate_axis_value(use, a, v);
        return;
    }
}

void nc_p_word_of_topics(int32_t& pos, const char* line)
{
    int32_t at = pos - 1;
    if (nc_rotation_angle_word(at, line) || nc_frame_p_word(at, line) || nc_cycle_p_word(at, line)) {
        pos = at;
        return;
    }
    // Sub-program numbers (M98, M198, G65) and HEIDENHAIN PLANE words are not cycle values.
    const bool call = block_m_code == 98 || block_m_code == 198 || block_command == 65 || block_command == 66;
    if (call || (dialect_heidenhain && nc_text_equals_nocase(line + pos, "LANE", 4))) {
        int32_t p = 0;
        nc_read_int_word(pos, line, p);
        return;
    }
    nc_plain_cycle_p_word(at, line);
    pos = at;
}

void nc_l_word_of_topics(int32_t l) { nc_cycle_repeat_word(l); }

int32_t nc_finish_block_frames()
{
    if (nc_finish_coordinate_systems_early()) return 1;
    nc_finish_tool_direction();
    // HEIDENHAIN circles are blocks of their own: a block after one that moves nothing (a pole CC,
    // CC alone at the current point, M9) is no arc, so it is not measured as one (a pole on the
    // tool's point is no arc without a radius).
    const bool heidenhain_still = dialect_heidenhain && !block_has_motion && !polar_block;
    if ((motion_kind == 2 || motion_kind == 3) && !heidenhain_still) {
        nc_compute_arc_geometry();
        // Centre words without an end point ("G2 I-10."): the end is the start, a whole circle,
        // which moves although no axis word was given.
        if (!block_has_motion && ijk_in_block && !dialect_heidenhain && arc_length > 0.0 && nc_error_code <= 0)
            block_has_motion = 1;
    } else if (dialect_heidenhain && polar_block && (motion_kind == 0 || motion_kind == 1)) {
        const int32_t p = plane_axis_first, q = plane_axis_second;
        arc_end_unit[p] = polar_radius * std::cos(polar_angle * PI / 180.0);
        arc_end_unit[q] = polar_radius * std::sin(polar_angle * PI / 180.0);
        move_end[p] = arc_center[p] + arc_end_unit[p];
        move_end[q] = arc_center[q] + arc_end_unit[q];
        // Incremental words of the next blocks step on from the polar line's end.
        block_program_position[p] = move_end[p];
        block_program_position[q] = move_end[q];
    }
    nc_finish_coordinate_systems_late();
    return 0;
}
