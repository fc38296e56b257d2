// Blocks without motion and mode changes; see mode_blocks.h.
#include "simulation/mode_blocks.h"

#include <cmath>

#include "machine/kinematics.h"
#include "run/current_position.h"
#include "simulation/position_update.h"
#include "run/status_display.h"
#include "simulation/status_texts.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/position_routines.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "simulation/move_source.h"

namespace {

double tool_length_term() { return tool_gauge_length - static_cast<double>(current_tool_length); }

bool cancel_block(int32_t command)
{
    return command == 69 || command == 255 || (command == 126 && controller_dialect == 1);
}

// The axis cells follow the position: the worker publishes it for the UI to paint.
void publish_axes(int32_t for_path)
{
    if (!for_path && !title_progress_mode_active) sim_publish_snapshot(0);
}

void refresh_move(SimMove& move)
{
    move.start = previous_axis_position;
    move.end = axis_position;
}

// Every position set agrees with axis_position after a switch.
void agree(SimMove& move, int32_t for_path)
{
    previous_axis_position = axis_position;
    program_position = axis_position;
    refresh_move(move);
    publish_axes(for_path);
}

// G69, G255, OSP G126: the program position is taken from the machine, the tool taken off.
void cancel_coordinates(int32_t for_path)
{
    for (int i = 0; i < 5; ++i) previous_axis_position[i] = machine_position[i] - active_work_offset[i];
    machine_move_target = machine_position;
    axis_position = previous_axis_position;
    const double d = tool_length_term();
    if (angle_head_active) {
        for (int i = 0; i < 3; ++i) axis_position[i] -= d * base_tool_direction[i];
    } else {
        axis_position[2] -= d;
    }
    move_end = axis_position;
    if (automatic_tool_offset) {
        move_end[0] -= tool_tip_offset[0];
        move_end[2] -= tool_tip_offset[2];
    } else if (tool_length_comp_active && tool_length_axis >= 0 && tool_length_axis < 3) {
        move_end[tool_length_axis] -= tool_length_offset;
    }
    // The plane is no longer in force.
    tilted_plane_changed = 0;
    tilted_plane_active = 0;
    coordinate_axes_dirty = 1;
    publish_axes(for_path);
}

// Tool centre point switched on: the table angles in force and the program position of the tip.
void tcp_switched_on(SimMove& move, int32_t for_path)
{
    tcp_rotary_reference[0] = tcp_rotary_reference[1] = 0.0;
    const AxisPosition& w = active_work_offset;
    double s = 0.0, c = 1.0;
    if (rotary_type > ROTARY_HEAD && !tcl_coordinate_mode) {
        const double kept2 = program_position[4];
        tcp_rotary_reference[1] = kept2;
        // The program's rotary value goes to 0 with the others before the tip is taken back into
        // program coordinates, so that the turn of the table is taken out of them.
        previous_axis_position[4] = axis_position[4] = move_start[4] = move_end[4] = block_program_position[4] = 0.0;
        program_position[4] = 0.0;
        kin_axis_sin_cos(kept2 + w[4], rotary_axis_signs[1], &s, &c);
        tcp_table_angle_cos_sin[2] = c;
        tcp_table_angle_cos_sin[3] = s;
        if (rotary_type == ROTARY_TABLE) {
            const double kept1 = program_position[3];
            tcp_rotary_reference[0] = kept1;
            previous_axis_position[3] = axis_position[3] = move_start[3] = move_end[3] = block_program_position[3] =
                0.0;
            program_position[3] = 0.0;
            kin_axis_sin_cos(kept1 + w[3], rotary_axis_signs[0], &s, &c);
            tcp_table_angle_cos_sin[0] = c;
            tcp_table_angle_cos_sin[1] = s;
        }
    } else if (w[3] != 0.0 || w[4] != 0.0) {
        kin_axis_sin_cos(w[4], rotary_axis_signs[1], &s, &c);
        tcp_table_angle_cos_sin[2] = c;
        tcp_table_angle_cos_sin[3] = s;
        if (rotary_type == ROTARY_TABLE) {
            kin_axis_sin_cos(w[3], rotary_axis_signs[0], &s, &c);
            tcp_table_angle_cos_sin[0] = c;
            tcp_table_angle_cos_sin[1] = s;
        }
    }
    kin_shift_along_tool_axis(tool_tip_work_position, current_tool_axis);
    for (int i = 0; i < 3; ++i) previous_axis_position[i] = program_position[i];
    publish_axes(for_path);
    tcp_transition = 0;
    refresh_move(move);
}

// Polar interpolation switched on: the radius in X turned to the point at the polar angle.
void polar_on(AxisPosition& p)
{
    const double a = (p[4] - polar_angle_offset) * (3.14159265358979323846 / 180.0);
    const double x = p[0];
    p[0] = x * std::cos(a);
    p[1] = x * std::sin(a);
}

}  // namespace

void sim_rederive_from_machine()
{
    nc_rederive_from_machine();
    machine_move_start = machine_position;
}

int32_t sim_handle_block_modes(SimMove& move, int32_t for_path)
{
    const int32_t command = move.block_command;
    // Position preset: the current program position starts the next move.
    if (command == 92) {
        if (for_path) {
            axis_position = program_position;
            sim_update_positions_for_path_point(program_position, machine_position, tool_tip_work_position,
                                                current_tool_axis);
        } else {
            previous_axis_position = program_position;
            sim_update_current_position();
        }
        return BLOCK_MODE_NEXT;
    }
    if (command == 68 || (command == 127 && controller_dialect == 1)) return BLOCK_MODE_NEXT;
    // Under an active coordinate rotation a block that goes nowhere is passed over.
    if (move.arc_3d_mode == 2) {
        const bool arc = move.kind == 2 || move.kind == 3;
        if ((!arc && move.kind != 132 && !move.has_motion) || (arc && move.arc_length == 0.0)) return BLOCK_MODE_NEXT;
    }
    // The work-offset setting state.
    if (offset_recompute_state == 1) {
        if (tilted_plane_state == 1) {
            tool_length_offset_copy = 0.0;
            return BLOCK_MODE_NEXT;
        }
        if (command == 354) {
            if (!for_path || tool_length_offset_copy != 0.0) sim_rederive_from_machine();
            offset_recompute_state = 0;
            return BLOCK_MODE_NEXT;
        }
        if (!cancel_block(command)) {
            if (tool_length_offset_copy != 0.0) sim_rederive_from_machine();
            return BLOCK_MODE_NEXT;
        }
        offset_recompute_state = 0;
    } else if (offset_recompute_state == 2) {
        offset_recompute_state = 0;
    }
    // A cancel while a coordinate rotation is in force (or being cancelled) lets the block finish
    // take the rotation off (its end point becomes the tool's place in plain program coordinates)
    // and the block goes on; otherwise the program position is taken from the machine.
    const bool rotation_cancel = cancel_block(command) && move.arc_3d_mode != 0;
    if (cancel_block(command) && !rotation_cancel) {
        cancel_coordinates(for_path);
        return BLOCK_MODE_NEXT;
    }
    // Every other block: its position is finished (NURBS points are finished point by point).
    if (move.kind != 132 && sim_move_source.finish) sim_move_source.finish(move);
    if (rotation_cancel) {
        coordinate_axes_dirty = 1;
        publish_axes(for_path);
    }
    if (group_tool_shift_active) {
        // A tool of the group moved in: the way there is a rapid from the old tool's place.
        move.kind = 0;
        const int32_t t = current_tool_number, f = group_tool_change_from;
        for (int i = 0; i < 3; ++i) {
            const double to = t >= 0 && t < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[t][i] : 0.0;
            const double from = f >= 0 && f < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[f][i] : 0.0;
            previous_axis_position[i] += to - from;
            move.start[i] += to - from;
        }
        group_tool_shift_active = 0;
    }
    if (tcp_transition == 1) {
        tcp_switched_on(move, for_path);
        if (!move.has_motion) {
            axis_position = move_end = previous_axis_position;
            refresh_move(move);
            return BLOCK_MODE_NEXT;
        }
        return BLOCK_MODE_MOVE;
    }
    if (tcp_transition == 2) {
        publish_axes(for_path);
        tcp_transition = 0;
    } else if (polar_interpolation_state == 1) {
        polar_interpolation_state = 0;
        polar_on(move_end);
        move_start = move_end;
        polar_on(axis_position);
        agree(move, for_path);
        return BLOCK_MODE_NEXT;
    } else if (polar_interpolation_state == 2) {
        polar_interpolation_state = 0;
        AxisPosition polar;
        sim_polar_position(move_end, 0, polar);
        move_start = move_end = polar;
        axis_position = polar;
        axis_position[0] += tool_tip_offset[0];
        axis_position[2] += tool_tip_offset[2];
        agree(move, for_path);
        return BLOCK_MODE_NEXT;
    } else if (nc_apply_cylindrical_switch()) {
        move_start = move_end;
        agree(move, for_path);
        return BLOCK_MODE_NEXT;
    }
    // Without motion a block changes nothing more while polar or cylindrical interpolation is on,
    // nor as a plane selection.
    if (!move.has_motion && (osp_coordinate_mode || cylindrical_interpolation || command == 17 || command == 18 ||
                             command == 19))
        return BLOCK_MODE_NEXT;
    return BLOCK_MODE_MOVE;
}
