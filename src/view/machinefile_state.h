// Rebuild flags of the view's display lists that the machine file reader sets, and the hook that
// sets the view's rotation centre.
#pragma once

#include <cstdint>
#include <vector>

#include "view/kinematics_state.h"
#include "view/settings_state.h"

// Machine-part display lists with a rebuild flag in list_dirty_flags. (The tool and holder lists
// have their flags with the tool profile builder.)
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

extern uint8_t axis_triad_dirty;
extern uint8_t list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT];

// Sets the view's rotation centre. The view installs the routine that does it; without a view the
// call only counts (unattended runs and tests).
using ViewRotationCentreHandler = void (*)();
extern ViewRotationCentreHandler view_rotation_centre_handler;
extern int32_t view_rotation_centre_requests;
void view_set_rotation_centre();

// Marks the machine-part lists, the axis triad, the coordinate axes and every work list for rebuilding.
void view_mark_machine_lists_dirty();

void view_reset_machinefile_state();
