// The values the work operation dialogs edit and the work commands read, which the settings file
// does not hold: the axis and angle of a rotation (shared by the rotate command and the rotation on
// load, so each dialog opens with what the other stored last), the shift of a move and the direction
// of a surface offset. The automation stores its values here before it runs a command silently.
//
// UI thread only (the dialogs and commands run there). Allocates nothing. Reset by
// cfg_reset_work_operation_values.
#pragma once

#include <cstdint>

extern int32_t work_rotation_axis;   // 0 X, 1 Y, 2 Z
extern float work_rotation_angle;    // degrees, initially 90
extern double work_move_shift[3];    // mm, in the coordinates the move dialog chose
extern int32_t work_offset_direction;  // 1 normal, 2 Z only, 3 horizontal; initially 1

void cfg_reset_work_operation_values();
