// Tool-change routes (see tool_change_route.h).
#include "nc/tool_change_route.h"

#include "run/modal_state.h"
#include "run/move_state.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"

namespace {

void clear_route()
{
    tool_change_step_count = 0;
    tool_change_step_index = 0;
}

}  // namespace

void nc_start_tool_change_route()
{
    int32_t t = block_tool_number;
    if (atc_type == ATC_WAIT2) {
        if (block_m_code != 6) {
            clear_route();
            return;
        }
        if (requested_tool_number >= 0) t = standby_tool_number;
    }
    if (atc_type != ATC_DIRECT && block_m_code != 6) {
        clear_route();
        return;
    }
    if (t != current_tool_number && tool_change_position_set) {
        tool_change_step_count = tool_change_route_length;
        if (tool_change_step_count > TOOL_CHANGE_STEP_MAX) tool_change_step_count = TOOL_CHANGE_STEP_MAX;
        if (tool_change_step_count < 0) tool_change_step_count = 0;
        tool_change_step_index = 0;
        tool_length_comp_active = 0;
        move_end[2] = move_start[2] = previous_axis_position[2] = axis_position[2];
        return;
    }
    clear_route();
}

void nc_next_tool_change_step()
{
    motion_kind = 0;
    move_start = move_end;
    block_has_motion = 0;
    if (tool_change_step_index >= 0 && tool_change_step_index < tool_change_step_count) {
        const ToolChangeStep& step = tool_change_steps[tool_change_step_index];
        for (int32_t a = 0; a < 5; ++a) {
            if (!step.move[a]) continue;
            const double target = tool_change_position[a] - active_work_offset[a];
            if (target != move_end[a]) block_has_motion = 1;
            move_end[a] = target;
        }
        ++tool_change_step_index;
        return;
    }
    clear_route();
}
