// The cut and check at the current position: the current tool and the tools of its group (tools
// at the same position record cut with it; tools at other positions are attachments whose removal
// is an alarm), each with the check of its holder taper. Called by the worker's steps for grouped
// tools and by the UI thread when it moves the machine outside a run; the group cut and the view's
// drawing of the group tools exclude each other through group_tool_lock. Allocates nothing.
#pragma once

#include <cstdint>
#include <mutex>

#include "definitions/machine_records.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"

// Last attachment check of one tool.
struct ToolGroupHit {
    int32_t kind;            // 0 none, 5 removed material, 6 TOOL-VICE, 7 TOOL-TABLE, 8 TOOL-TABLE1, 9 TOOL-TABLE2
    int32_t arbor_hit, taper_hit, length_exceeded_hit, bottom_cut_hit;
    int32_t vice_hit, table_hit, table1_hit, table2_hit;
    int32_t group_tool_shift;
    int32_t line_number;
    AxisPosition machine_position;
};
constexpr int32_t TOOL_GROUP_HIT_COUNT = 201;
extern ToolGroupHit tool_group_hits[TOOL_GROUP_HIT_COUNT];
extern int32_t group_alarm_kind;
extern int32_t shared_position_tool_found;
extern AxisPosition group_machine_position;
extern double group_tool_tip[3];
extern double group_tool_axis[3];
// Held for the whole group cut, and by the view while it draws the group tools: the two both
// switch the current tool.
extern std::mutex group_tool_lock;

// Cuts at program_position / tool_tip_work_position with the current tool and its group.
void sim_cut_at_current_position();

// The TAPER range check of the current tool at tip (when a TOOL pair is enabled).
void sim_check_taper_range(const double tip[3]);
// 1 when any pair of the group is enabled: 0 TOOL, 1 ARBOR, 2 HEAD2, 3 HEAD1, 4 HEAD.
int32_t sim_pair_group_enabled(int32_t group);
