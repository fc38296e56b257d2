// Stand-ins for kinematics operations the controller reader calls, until the kinematics are merged.
#pragma once

// Builds the rotary-offset frame of the external work offset and sets coordinate_axes_dirty.
void kin_build_setup_frame();
// Makes the selected work offset active (active_work_offset) and sets coordinate_axes_dirty.
void kin_activate_work_offset();
