// The values the work operation dialogs edit and the work commands read, which the settings file
// does not hold: the shift of a move and the direction of a surface offset (the axis and angle of a
// rotation are shared with the rotation on load: workfiles/work_load_settings.h). The automation
// stores its values here before it runs a command silently.
//
// UI thread only (the dialogs and commands run there). Allocates nothing. Reset by
// cfg_reset_work_operation_values.
#pragma once

#include <cstdint>

extern double work_move_shift[3];    // mm, in the coordinates the move dialog chose
extern int32_t work_offset_direction;  // 1 normal, 2 Z only, 3 horizontal; initially 1

void cfg_reset_work_operation_values();
