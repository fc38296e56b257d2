// Interpreter reset (see interpreter_reset.h).
#include "nc/interpreter_reset.h"

#include "definitions/definitions.h"
#include "nc/frame_state.h"
#include "nc/line_state.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "simulation/kinematics_positions.h"

// Real body comes with the interpreter reset.
void nc_reset_state()
{
    nc_reset_modal_state();
    nc_reset_frame_state();
    nc_reset_line_state();
    nc_reset_errors();
    // The plane is set before its axes are selected, and both come before tool_length_axis below,
    // which may take plane_normal_axis.
    active_plane = initial_plane;
    nc_select_plane_axes();
    incremental_mode = 0;
    motion_kind = 0;
    tcp_mode = tcp_mode_default;
    cut_enabled = cut_enabled_default;
    if (lathe_type) lathe_mode = 1;
    decimal_mode = decimal_point_default;
    tool_change_step_count = 0;
    tool_change_step_index = 0;
    if (!keep_comment_tool) tool_from_comment = 0;
    // Type 1 takes the normal of the plane selected above, type 2 is fixed to axis index 2, and
    // any other value uses xy_plane_normal_axis.
    tool_length_axis = length_offset_type == 1 ? plane_normal_axis : length_offset_type == 2 ? 2 : xy_plane_normal_axis;
    for (AxisPosition& w : work_offset_adjustments) w = AxisPosition{};
    ctl_select_work_offset();
    work_offset_index_at_start = work_offset_index;
    // Assigned right to left, so all four copies and then move_start equal program_position: the
    // first move starts where the program position stands.
    move_end = axis_position = block_program_position = previous_axis_position = program_position;
    move_start = move_end;
}
