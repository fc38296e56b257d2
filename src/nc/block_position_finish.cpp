// Block position finish: after each delivered move the block's end point (move_end, program
// coordinates of the programmed point) becomes the axis position: the tool length or the active
// tool offsets are added, the stacked coordinate rotations, the OSP plane rotation and the
// programmable mirror image are applied, and moves below a micron of zero are rounded to zero.
// Also the offsets it adds: the control-point offset of the current tool and the tilted tool
// offset under a tilted head.
//
// Called by the worker, the path display and the data check on the interpreter's thread. The
// current tool number indexes the H memories only when it is within 1-999. Nothing allocates.
#include <cmath>

#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "nc/position_routines.h"
#include "nc/tool_offsets.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

int32_t nc_control_point_offset_calls = 0;
int32_t nc_tilted_tool_offset_calls = 0;

namespace {

bool is_arc() { return motion_kind == 2 || motion_kind == 3; }

void add_length_on_axis(double p[], bool check_machine_move)
{
    if (automatic_tool_offset) return;
    if (check_machine_move && machine_coordinate_block) return;
    if (!tool_length_comp_active || tcp_mode != 0) return;
    const int32_t a = tool_length_axis;
    if (a >= 0 && a < 3) p[a] += tool_length_offset;
}

void turn_in_plane(double v[3], int32_t a, int32_t b, double c, double s)
{
    const double va = v[a], vb = v[b];
    v[a] = c * va - s * vb;
    v[b] = c * vb + s * va;
}

void arc_frame_from_vectors() { geom_vec3_cross(arc_plane_normal, arc_start_unit, arc_frame_vector); }

// A block that sets, moves or ends the programmable mirror moves nothing: the tool stays where it
// stands, and the program's point becomes that position seen through the mirror now in force, so
// that an axis the next block does not name stays put and an increment steps on from the tool.
// Without this the block's point jumped to its image (G51.1 X50. at X10: to X90) with no move to
// get there, and the next block started from that image. Only where nothing else maps the program
// (no rotation, scaling, tilted or OSP frames, no offsets beyond the tool length, no diameters).
void keep_tool_at_mirror_change()
{
    if (!mirror_code_in_block || block_has_motion) return;
    if (tilted_plane_active != 0 || rotation3d_count != 0 || scaling_active || plane_rotation_state != 0 ||
        tilted_tool_offset_state != 0 || automatic_tool_offset || lathe_mode)
        return;
    for (int32_t i = 0; i < 3; ++i) {
        double p = axis_position[i];
        if (tool_length_comp_active && tcp_mode == 0 && tool_length_axis == i) p -= tool_length_offset;
        if (mirror_active && mirror_axes[i]) p = 2.0 * mirror_centre[i] - p;
        move_end[i] = block_program_position[i] = p;
    }
}

void finish_position()
{
    keep_tool_at_mirror_change();
    previous_axis_position = axis_position;

    if (tilted_plane_active == 3) {
        // The axes taken over from the axis position lose the offsets it carries; an axis kept
        // from the block never had them.
        bool taken[3] = {true, true, true};
        if (rotation_centre_mode == 0) {
            const int32_t* t = rotation3d_axes[0];
            for (int32_t k = 0; k < 3; ++k) taken[k] = k == t[0] || k == t[1];
        }
        for (int32_t k = 0; k < 3; ++k)
            if (taken[k]) move_end[k] = axis_position[k];
        if (dialect_osp && tilted_tool_offset_state == 2)
            for (int32_t k = 0; k < 3; ++k)
                if (taken[k]) move_end[k] -= tool_tip_offset[k];
        if (tool_length_comp_active && tcp_mode == 0 && tool_length_axis >= 0 && tool_length_axis < 3 &&
            taken[tool_length_axis])
            move_end[tool_length_axis] -= tool_length_offset;
        rotation3d_count = 0;
        tilted_plane_active = 0;
        rotation_centre_mode = 0;
        return;
    }

    for (double& v : move_end.v)
        if (std::fabs(v) < 1e-6) v = 0.0;
    axis_position = move_end;

    if (tilted_tool_offset_state == 0) {
        if (automatic_tool_offset) nc_add_tool_offsets(axis_position);
        else add_length_on_axis(axis_position.v, true);
    }
    if (is_arc()) {
        for (int32_t k = 0; k < 3; ++k) arc_centre_axis[k] = arc_center[k];
        if (tilted_tool_offset_state == 0) {
            if (automatic_tool_offset) {
                AxisPosition c = {{arc_centre_axis[0], arc_centre_axis[1], arc_centre_axis[2], 0.0, 0.0}};
                nc_add_tool_offsets(c);
                for (int32_t k = 0; k < 3; ++k) arc_centre_axis[k] = c[k];
            } else {
                add_length_on_axis(arc_centre_axis, false);
            }
        }
    }

    if (dialect_osp && plane_rotation_state > 0) {
        const int32_t i = work_offset_index >= 0 && work_offset_index < CTL_WORK_OFFSET_COUNT ? work_offset_index : 0;
        const double centre[3] = {work_offset_adjustments[i][0], work_offset_adjustments[i][1],
                                  work_offset_adjustments[i][2]};
        const int32_t* t = plane_rotation_axes;
        if (plane_rotation_state == 1) {
            nc_rotation_to_local(move_end.v, t, rotation_cos, rotation_sin, centre);
            plane_rotation_state = 2;
        } else if (plane_rotation_state == 2) {
            nc_rotation_to_program(axis_position.v, t, rotation_cos, rotation_sin, centre);
            if (is_arc()) {
                nc_rotation_to_program(arc_center, t, rotation_cos, rotation_sin, centre);
                nc_rotation_to_program(arc_centre_axis, t, rotation_cos, rotation_sin, centre);
                if (rotation_angle != 0.0) {
                    turn_in_plane(arc_start_unit, t[0], t[1], rotation_cos, rotation_sin);
                    turn_in_plane(arc_plane_normal, t[0], t[1], rotation_cos, rotation_sin);
                    arc_frame_from_vectors();
                }
            }
        } else if (plane_rotation_state == 3) {
            nc_rotation_to_program(move_end.v, t, rotation_cos, rotation_sin, centre);
            rotation_angle = 0.0;
            rotation_cos = 1.0;
            rotation_sin = 0.0;
            work_offset_adjustments[i] = AxisPosition{};
            plane_rotation_state = 0;
        }
    }

    if (tilted_plane_active == 2 && block_command != 68) {
        for (int32_t r = rotation3d_count - 1; r >= 0; --r) {
            const int32_t* t = rotation3d_axes[r];
            const double in[3] = {rotation3d_centres[r][t[0]], rotation3d_centres[r][t[1]], rotation3d_centres[r][t[2]]};
            double centre[3];
            nc_scale_plane_point(t, in, centre);
            const double c = rotation3d_cos[r], s = rotation3d_sin[r];
            rotation_centre_mode = rotation3d_modes[r];
            nc_rotate_point(axis_position.v, t, c, s, centre);
            if (is_arc()) {
                nc_rotate_point(arc_center, t, c, s, centre);
                nc_rotate_point(arc_centre_axis, t, c, s, centre);
                turn_in_plane(arc_start_unit, t[0], t[1], c, s);
                turn_in_plane(arc_plane_normal, t[0], t[1], c, s);
                arc_frame_from_vectors();
            }
        }
        rotation_centre_mode = rotation3d_count > 0 ? rotation3d_modes[0] : 0;
    }

    if (dialect_osp) {
        if (tilted_tool_offset_state == 1) {
            for (int32_t k = 0; k < 3; ++k) move_end[k] -= tool_tip_offset[k];
            tilted_tool_offset_state = 2;
        } else if (tilted_tool_offset_state == 2) {
            nc_add_tool_offsets(axis_position);
            if (is_arc()) {
                AxisPosition c = {{arc_centre_axis[0], arc_centre_axis[1], arc_centre_axis[2], 0.0, 0.0}};
                nc_add_tool_offsets(c);
                for (int32_t k = 0; k < 3; ++k) arc_centre_axis[k] = c[k];
            }
        } else if (tilted_tool_offset_state == 3) {
            nc_add_tool_offsets(move_end);
            for (int32_t k = 0; k < 3; ++k) {
                axis_position[k] = move_end[k];
                tool_tip_offset[k] = 0.0;
            }
            tilted_tool_offset_state = 0;
        }
    }

    if (mirror_active) {
        for (int32_t i = 0; i < 3; ++i) {
            if (!mirror_axes[i]) continue;
            axis_position[i] = 2.0 * mirror_centre[i] - axis_position[i];
            if (is_arc()) {
                arc_start_unit[i] = -arc_start_unit[i];
                block_ijk_values[i] = -block_ijk_values[i];
                arc_center[i] = 2.0 * mirror_centre[i] - arc_center[i];
                arc_centre_axis[i] = 2.0 * mirror_centre[i] - arc_centre_axis[i];
            }
        }
        if (is_arc() && arc_mirror_pending) {
            const int32_t plane = programmed_plane;
            const int32_t a = plane == 18 ? 2 : plane == 19 ? 1 : 0;
            const int32_t b = plane == 18 ? 0 : plane == 19 ? 2 : 1;
            if ((mirror_axes[a] != 0) != (mirror_axes[b] != 0)) {
                arc_mirror_pending = 0;
                motion_kind = 5 - motion_kind;
                comp_side = -comp_side;
            }
        }
    }
}

}  // namespace

void nc_finish_block_position()
{
    finish_position();
    // The tool-axis interpolation of the move goes out with its finished position.
    nc_publish_tool_axis_interpolation();
}

float nc_compute_control_point_offset()
{
    ++nc_control_point_offset_calls;
    const int32_t n = current_tool_number;
    if (n < 1 || n >= CTL_OFFSET_CODE_COUNT) {
        // Tool numbers beyond the offset memory have no H entry to hold the offset: compute it
        // without storing it.
        if (n != 0) nc_alarm("Tool number beyond H999: its control-point offset is not stored",
                             "工具番号が H999 を超えています: 制御点オフセットを記憶しません");
    }
    const bool stored = n >= 1 && n < CTL_OFFSET_CODE_COUNT;
    if (stored) active_h_code = n;
    const int32_t type = current_tool.type;
    const double r = current_tool.corner_radius;
    const bool ball = type == 1 || type == 4;
    double length = 0.0, wear = 0.0;
    switch (tool_base_point) {
    case 1: if (ball) length = r; break;
    case 2: length = tool_centre_height; break;
    case 3: if (r > 0.0 && current_tool.bottom_angle == 0.0f) length = r; break;
    case 4: length = tool_current_lengths.values[0]; break;
    case 5: length = tool_assembly_height; break;
    default: break;
    }
    if (tool_base_point >= 4) {
        switch (auto_length_position) {
        case 1: if (ball) length -= r; break;
        case 2: length -= tool_centre_height; break;
        case 3: if (r > 0.0 && current_tool.bottom_angle == 0.0f) length -= r; break;
        case 0: wear = tool_length_delta; break;
        default: break;
        }
    }
    if (stored) {
        length_offsets[n] = float(length);
        length_wear_offsets[n] = float(wear);
        length = length_offsets[n];
        wear = length_wear_offsets[n];
    }
    double l = wear + length;
    if (tool_base_point == 5) l += tool_holder_offset;
    tool_length_offset = tool_length_offset_copy = l;
    return float(l);
}

void nc_compute_tilted_tool_offset(double theta)
{
    ++nc_tilted_tool_offset_calls;
    if (dialect_osp && rotary_type == ROTARY_HEAD && block_command == 353) {
        double s1, c1, s2, c2;
        kin_axis_sin_cos(move_end[3], rotary_axis_signs[0], &s1, &c1);
        kin_axis_sin_cos(move_end[4], rotary_axis_signs[1], &s2, &c2);
        double L, Z;
        if (tool_base_point == 5) {
            L = tool_gauge_length;
            Z = (c2 - 1.0) * L + tool_length_offset;
        } else {
            L = tool_gauge_length - double(current_tool_length);
            Z = (c2 - 1.0) * L;
        }
        tool_tip_offset[0] = L * s2 * c1;
        tool_tip_offset[1] = L * s2 * s1;
        tool_tip_offset[2] = Z;
        return;
    }
    if (dialect_mazak && !lathe_type && tilted_tool_angle_mode == 0) {
        tool_tip_offset[0] = tool_tip_offset[1] = 0.0;
        tool_tip_offset[2] = tool_length_offset;
        return;
    }
    const double a = theta * 3.14159265358979323846 / 180.0;
    tool_tip_offset[0] = std::sin(a) * tool_length_offset;
    tool_tip_offset[1] = 0.0;
    tool_tip_offset[2] = std::cos(a) * tool_length_offset;
}
