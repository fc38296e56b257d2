// The choice between machine and workpiece coordinates that several dialogs carry (0 machine,
// 1 workpiece): when it is offered, and how a value moves between the two systems. Workpiece values
// are machine values minus the active work offset in X, Y and Z; the rotary axes are the same in
// both.
//
// Plain C++, no toolkit. UI thread (it reads the active work offset and the table placement, which
// change only while no run is in progress). Allocates nothing.
#pragma once

#include <cstdint>

// 0 when both systems coincide (the X, Y and Z values of the active work offset all exactly 0 and
// the table placement unrotated): the dialogs then grey the choice. 1 otherwise.
int32_t dlg_coordinate_choice_enabled();

// The value of axis (0 X, 1 Y, 2 Z; other axes unchanged) as shown in the chosen system
// (work_coordinates 1: workpiece, 0: machine), from a machine value; and a typed value back to the
// machine system.
double dlg_shown_coordinate(double machine_value, int32_t axis, int32_t work_coordinates);
double dlg_machine_coordinate(double shown_value, int32_t axis, int32_t work_coordinates);
