// Tool-change routes (see tool_change_route.h).
#include "nc/tool_change_route.h"

#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/tool_table.h"

int32_t tool_change_waits_for_block = 0;
int32_t tool_change_held = 0;

namespace {

// What the first start of a route in a block changed, for nc_withdraw_tool_change_route.
struct RouteStartSnapshot {
    AxisPosition start, end, previous;
    int32_t length_comp = 0;
    int32_t kind = 0;
    int32_t has_motion = 0;
};
RouteStartSnapshot route_start_snapshot;

// The tool words a block holds back while its own moves run.
struct HeldToolWords {
    int32_t tool = -1;
    int32_t m_code = -1;
    int32_t requested = 0;
};
HeldToolWords held_words;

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
        if (tool_change_step_count == 0) {
            RouteStartSnapshot& s = route_start_snapshot;
            s.start = move_start;
            s.end = move_end;
            s.previous = previous_axis_position;
            s.length_comp = tool_length_comp_active;
            s.kind = motion_kind;
            s.has_motion = block_has_motion;
        }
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

int32_t nc_block_moves_before_change()
{
    if (comp_state != 0) return 0;
    return reference_return_kind == 1 || reference_return_kind == 2 || machine_coordinate_block != 0;
}

int32_t nc_tool_change_waits_for_block()
{
    if (!nc_block_moves_before_change()) return 0;
    tool_change_waits_for_block = 1;
    return 1;
}

void nc_withdraw_tool_change_route()
{
    if (!nc_block_moves_before_change() || !(t_word_in_block || block_m_code == 6)) return;
    tool_change_waits_for_block = 1;
    if (tool_change_step_count <= 0) return;
    const RouteStartSnapshot& s = route_start_snapshot;
    move_start = s.start;
    move_end = s.end;
    previous_axis_position = s.previous;
    tool_length_comp_active = s.length_comp;
    motion_kind = s.kind;
    block_has_motion = s.has_motion;
    clear_route();
}

void nc_hold_tool_change()
{
    if (!tool_change_waits_for_block) return;
    tool_change_waits_for_block = 0;
    held_words = HeldToolWords{block_tool_number, block_m_code, requested_tool_number};
    block_tool_number = -1;
    tool_change_held = 1;
}

void nc_release_held_tool_change()
{
    if (!tool_change_held) return;
    tool_change_held = 0;
    block_tool_number = held_words.tool;
    block_m_code = held_words.m_code;
    requested_tool_number = held_words.requested;
    if (!tool_change_position_set) return;
    nc_start_tool_change_route();
    if (tool_change_step_count > 0) nc_next_tool_change_step();
}

void nc_clear_held_tool_change()
{
    tool_change_waits_for_block = 0;
    tool_change_held = 0;
    held_words = HeldToolWords{};
}
