/*
 * Holds the shared display flags and offsets and the routines that raise, resize and reset them.
 * Raising only stores a 1, so several raises before a rebuild cost one rebuild. The rotation
 * centre is passed on through a handler pointer, which may be null.
 */
#include "definitions/display_flags.h"
#include "definitions/settings.h"

DirtyFlag list_dirty_flags[VIEW_LIST_MACHINE_PART_COUNT] = {};
DirtyFlag axis_triad_dirty{1};
DirtyFlag coordinate_axes_dirty{1};
WorkListDirtyFlags work_list_dirty;
DirtyFlag tool_lists_dirty{0};
DirtyFlag tool_list_dirty_flags[LIST_DIRTY_TOOL_COUNT] = {};
double view_reversal_offsets[3] = {0.0, 0.0, 0.0};
uint8_t view_no_reversal_offsets = 0;
int32_t view_table_not_turned = 0;
ViewRotationCentreHandler view_rotation_centre_handler = nullptr;
int32_t view_rotation_centre_requests = 0;

void WorkListDirtyFlags::assign(size_t levels, uint8_t value) {
    if (levels < 1) levels = 1;
    if (levels > static_cast<size_t>(CFG_UNDO_MAX) + 1) levels = static_cast<size_t>(CFG_UNDO_MAX) + 1;
    // Every slot is written, not just the first levels, and the count is published last. A thread
    // that reads the new count therefore finds the flags of the added levels already set.
    for (DirtyFlag& f : level) f.store(value, std::memory_order_release);
    count.store(static_cast<int32_t>(levels), std::memory_order_release);
}

void view_mark_machine_lists_dirty() {
    view_raise_dirty(coordinate_axes_dirty);
    view_raise_dirty(axis_triad_dirty);
    for (DirtyFlag& f : list_dirty_flags) view_raise_dirty(f);
    for (DirtyFlag& f : work_list_dirty) view_raise_dirty(f);
}

// Counts the request and has the view window's handler (installed with the view) compute the
// centre; without a view only the count moves.
void view_set_rotation_centre() {
    ++view_rotation_centre_requests;
    if (view_rotation_centre_handler != nullptr) view_rotation_centre_handler();
}

void cfg_reset_display_flags() {
    for (DirtyFlag& f : list_dirty_flags) f = 0;
    axis_triad_dirty = 1;
    coordinate_axes_dirty = 1;
    work_list_dirty.assign(2, 0);
    tool_lists_dirty = 0;
    for (DirtyFlag& f : tool_list_dirty_flags) f = 0;
    view_reversal_offsets[0] = view_reversal_offsets[1] = view_reversal_offsets[2] = 0.0;
    view_no_reversal_offsets = 0;
    view_table_not_turned = 0;
    // The reset also removes the handler, so a view has to install it again afterwards.
    view_rotation_centre_handler = nullptr;
    view_rotation_centre_requests = 0;
}
