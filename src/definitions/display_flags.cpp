#include "definitions/display_flags.h"

uint8_t list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT] = {};
uint8_t axis_triad_dirty = 0;
uint8_t coordinate_axes_dirty = 0;
std::vector<uint8_t> work_list_dirty(2, 0);
uint8_t tool_lists_dirty = 0;
uint8_t tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT] = {0, 0, 0};
double view_reversal_offsets[3] = {0.0, 0.0, 0.0};
uint8_t view_no_reversal_offsets = 0;
int32_t view_table_not_turned = 0;
ViewRotationCentreHandler view_rotation_centre_handler = nullptr;
int32_t view_rotation_centre_requests = 0;

void view_mark_machine_lists_dirty() {
    coordinate_axes_dirty = 1;
    axis_triad_dirty = 1;
    for (uint8_t& f : list_dirty_flags) f = 1;
    for (uint8_t& f : work_list_dirty) f = 1;
}

// Only the hook and its count for now: the real body comes with the view control.
void view_set_rotation_centre() {
    ++view_rotation_centre_requests;
    if (view_rotation_centre_handler != nullptr) view_rotation_centre_handler();
}

void cfg_reset_display_flags() {
    for (uint8_t& f : list_dirty_flags) f = 0;
    axis_triad_dirty = 0;
    coordinate_axes_dirty = 0;
    work_list_dirty.assign(2, 0);
    tool_lists_dirty = 0;
    for (uint8_t& f : tool_list_dirty_flags) f = 0;
    view_reversal_offsets[0] = view_reversal_offsets[1] = view_reversal_offsets[2] = 0.0;
    view_no_reversal_offsets = 0;
    view_table_not_turned = 0;
    view_rotation_centre_handler = nullptr;
    view_rotation_centre_requests = 0;
}
