// Display flags that the readers, tool selection and the kinematics set and the view reads: the
// rebuild flags of the display lists (machine parts, axis triad, coordinate axes, work levels,
// tools and holders), the display offsets of reversed view axes, and the hook that sets the view's
// rotation centre. Written by one thread at a time (the UI thread, or the worker during a run);
// the view clears a rebuild flag when it rebuilds. Allocates only work_list_dirty (one byte per undo
// level). Reset by def_reset_state.
#pragma once

#include <cstdint>
#include <vector>

// Machine-part display lists with a rebuild flag in list_dirty_flags. (The tool and holder lists
// have their flags in tool_list_dirty_flags.)
enum ViewListId : int32_t {
    VIEW_LIST_TABLE = 0,
    VIEW_LIST_TABLE1,
    VIEW_LIST_TABLE2,
    VIEW_LIST_VICES,
    VIEW_LIST_BASIC,
    VIEW_LIST_HEAD,
    VIEW_LIST_HEAD1,
    VIEW_LIST_HEAD2,
    VIEW_LIST_CARRIAGES,
    VIEW_LIST_MACHINE_PART_COUNT
};
extern uint8_t list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT];
extern uint8_t axis_triad_dirty;
extern uint8_t coordinate_axes_dirty;      // 1: rebuild the coordinate-axes list

// Rebuild flags of the work display lists, one byte per undo level.
extern std::vector<uint8_t> work_list_dirty;

// Set to 1 after every tool selection; the view rebuilds its tool lists and clears it.
extern uint8_t tool_lists_dirty;
// Rebuild flags that the tool profile builder sets.
enum ToolListDirtyIndex { LIST_DIRTY_TOOL = 0, LIST_DIRTY_HOLDER = 1, LIST_DIRTY_HEAD_ROTARY = 2, LIST_DIRTY_TOOL_COUNT = 3 };
extern uint8_t tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT];

// Display of reversed view axes, set by the kinematics.
extern double view_reversal_offsets[3];    // display offsets for reversed view axes
extern uint8_t view_no_reversal_offsets;   // leave the offsets out
extern int32_t view_table_not_turned;      // draw the table unturned

// Marks the machine-part lists, the axis triad, the coordinate axes and every work list for rebuilding.
void view_mark_machine_lists_dirty();

// Sets the view's rotation centre. The view installs the routine that does it; without a view the
// call only counts (unattended runs and tests).
using ViewRotationCentreHandler = void (*)();
extern ViewRotationCentreHandler view_rotation_centre_handler;
extern int32_t view_rotation_centre_requests;
void view_set_rotation_centre();

// Restores the values above to their start-up state (part of def_reset_state).
void cfg_reset_display_flags();
