/*
 * Adds the selected work offset to the external one and marks the coordinate axes dirty.
 */
#include "machine/machine.h"
#include "definitions/definitions.h"
#include "view/view_state.h"

void kin_build_setup_frame()
{
    coordinate_axes_dirty = 1;
}

void kin_activate_work_offset()
{
    const AxisPosition& ext = work_offsets[0];
    for (int i = 0; i < 5; ++i) {
        active_work_offset.v[i] = ext.v[i];
        // Index 0 or one out of range leaves the external offset alone.
        if (work_offset_index > 0 && work_offset_index < CTL_WORK_OFFSET_COUNT)
            active_work_offset.v[i] += work_offsets[work_offset_index].v[i];
    }
    coordinate_axes_dirty = 1;
}
