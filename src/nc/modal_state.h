// Modal state of the NC interpreter: distance mode, motion kind, plane, tool length offset, cut
// switch, tool centre point and lathe modes, the tilted working plane and the tool-comment flags.
// The controller reader gives the defaults, tool selection and the kinematics read them, and the
// block parser and the interpreter reset own their full use. Written by one thread at a time (the
// worker during a run, the UI otherwise). Allocates nothing. Reset by nc_reset_state.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

extern int32_t incremental_mode;         // 1 under G91
extern int32_t motion_kind;              // 0 rapid, 1 linear, 2 clockwise arc, 3 counter-clockwise arc, 132 NURBS
extern double tool_length_offset;        // tool tip to the programmed control point

// Plane of the current move: machine axes of its first and second axis and its normal.
extern int32_t plane_axis_first;
extern int32_t plane_axis_second;
extern int32_t plane_normal_axis;
extern int32_t active_plane;  // 17, 18, 19 as programmed; negative when seen reversed

// Modal values the controller file gives defaults for.
extern int32_t tool_length_axis;
extern int32_t cut_enabled;   // material removal on (nonzero) or off (0), switched by the cut codes
extern int32_t tcp_mode;
extern int32_t lathe_mode;
extern int32_t run_type_memory;
extern int32_t rotary_axis_locked[2];
extern int32_t radius_offset_alarm;
extern AxisPosition work_offset_adjustments[201];
extern double scaling_centre[3];
// The three interpolation-mode flags of the block parser that a controller read clears.
extern int32_t nc_interpolation_flags[3];

// Tilted working plane: origin, rotation (column layout) and its inverse; identity when none.
struct TiltedPlaneFrame {
    double origin[3];
    double rotation[9];
    double inverse[9];
};
extern TiltedPlaneFrame tilted_plane_frame;
// Nonzero while a tilted working plane is in force.
extern int32_t tilted_plane_active;
// The three angles of the tilted plane command, degrees.
extern double tilted_plane_angles[3];
// Sign of the HEIDENHAIN PLANE rotation-direction word: 1 positive angles of A and B axes only,
// -1 negative only, 0 free. Set to 0 at the start of a run.
extern int32_t rotary_direction_restriction;

// 1 while the current tool came from an NC comment; a table tool selection clears it.
extern int32_t tool_from_comment;
// 1 while the comment tool is to be kept over a table read; every read clears it.
extern int32_t keep_comment_tool;

// Maps active_plane (17, 18 or 19 as programmed) onto the machine plane by the controller's plane
// codes: sets active_plane (signed) and the three plane axis indices.
void nc_select_plane_axes();

// Restores the values above to their start-up state (part of nc_reset_state).
void nc_reset_modal_state();
