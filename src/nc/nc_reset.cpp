#include "nc/nc_reset.h"

#include "definitions/definitions.h"
#include "nc/modal_state.h"
#include "nc/move_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/program_index.h"
#include "nc/tool_offsets.h"
#include "simulation/current_position.h"

// The start values of the controller come with the interpreter reset; for now those the parser uses.
void nc_reset_state() {
    const int32_t keep_tool = keep_comment_tool;
    const int32_t comment_tool = tool_from_comment;
    const int32_t memory = run_type_memory;
    const int32_t lathe = lathe_mode;
    nc_reset_modal_state();
    nc_reset_move_state();
    nc_reset_program_file();
    nc_reset_call_levels();
    nc_reset_errors();
    nc_control_point_offset_calls = 0;
    nc_tilted_tool_offset_calls = 0;

    run_type_memory = memory;
    keep_comment_tool = keep_tool;
    if (keep_tool) tool_from_comment = comment_tool;
    active_plane = initial_plane;
    nc_select_plane_axes();
    tcp_mode = tcp_mode_default;
    cut_enabled = cut_enabled_default;
    lathe_mode = lathe_type ? 1 : lathe;
    decimal_mode = decimal_point_default;
    tool_change_step_count = 0;
    tool_change_step_index = 0;
    tool_length_axis = length_offset_type == 1 ? plane_normal_axis : length_offset_type == 2 ? 2 : xy_plane_normal_axis;
    ctl_select_work_offset();
    work_offset_index_at_start = work_offset_index;
    move_end = axis_position = block_program_position = previous_axis_position = program_position;
    move_start = move_end;
}
