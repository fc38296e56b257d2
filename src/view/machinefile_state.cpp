/*
 * Raises the flags that ask for display lists to be rebuilt, and passes rotation-centre requests
 * to an installable handler, counting them even when none is installed.
 */
#include "view/machinefile_state.h"

uint8_t axis_triad_dirty = 0;
uint8_t list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT] = {};
ViewRotationCentreHandler view_rotation_centre_handler = nullptr;
int32_t view_rotation_centre_requests = 0;

void view_set_rotation_centre() {
    ++view_rotation_centre_requests;
    if (view_rotation_centre_handler != nullptr) view_rotation_centre_handler();
}

void view_mark_machine_lists_dirty() {
    coordinate_axes_dirty = 1;
    axis_triad_dirty = 1;
    for (int i = 0; i < VIEW_LIST_MACHINE_PART_COUNT; ++i) list_dirty_flags[i] = 1;
    for (uint8_t& f : work_list_dirty) f = 1;
}

// Leaves work_list_dirty alone, and coordinate_axes_dirty to view_reset_kinematics_state.
void view_reset_machinefile_state() {
    axis_triad_dirty = 0;
    for (uint8_t& f : list_dirty_flags) f = 0;
    view_rotation_centre_handler = nullptr;
    view_rotation_centre_requests = 0;
}
