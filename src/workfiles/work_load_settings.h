// What a work load asks before it reads: the kind of the file being loaded (which the read-settings,
// rotation and reverse dialogs look at), the requests for turning or reversing the file while it
// is loaded and the values of those two dialogs. The axis and angle are shared with the rotate
// command, so each of its dialogs opens with what the other stored last.
// UI thread only (the load command and its dialogs). Allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/stl_load_rotation.h"

// Kind of the work file being loaded, decided by the load command from the path's ending.
enum WorkLoadKind : int32_t {
  WORK_LOAD_KIND_NONE = 0,
  WORK_LOAD_KIND_DMF = 1,       // ".DMF", ".DMFZ"
  WORK_LOAD_KIND_STL = 2,       // any other ending
  WORK_LOAD_KIND_LOADER_0 = 6,  // claimed by work-loader plug-in 0, 1, 2 (6, 7, 8)
  WORK_LOAD_KIND_DME = 101,     // ".DME", ".DMEZ"
};
extern int32_t work_file_kind;

// Ask the rotation-on-load and the reverse-on-load dialog before the next read (cleared at the end
// of every load).
extern int32_t rotation_load_request;
extern int32_t reverse_load_request;

// Rotation on load (and the rotate command): axis 0 X, 1 Y, 2 Z; angle in degrees (initially 90).
// The centre of the rotation on load and the sine and cosine of the confirmed angle are kept with
// the STL reading that applies them (definitions/stl_load_rotation.h).
extern int32_t work_rotation_axis;
extern double work_rotation_angle;

// Reverse on load: direction 1 X, 2 Y; keep the paint, the pen colours, the cut-direction colours.
extern int32_t load_reverse_direction;
extern int32_t load_reverse_keep_paint;
extern int32_t load_reverse_keep_pen_colour;
extern int32_t load_reverse_keep_cut_direction;

// The start-up values of everything above.
void workfile_reset_load_settings();
