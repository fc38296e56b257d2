// Move state of the NC interpreter that the kinematics read (and, for the interpolation angle, write).
#pragma once

#include <cstdint>

extern int32_t incremental_mode;         // 1 under G91
extern int32_t motion_kind;              // 0 rapid, 1 linear, 2 clockwise arc, 3 counter-clockwise arc, 132 NURBS
extern double tool_length_offset;        // tool tip to the programmed control point

// Plane of the current move: machine axes of its first and second axis and its normal.
extern int32_t plane_axis_first;
extern int32_t plane_axis_second;
extern int32_t plane_normal_axis;

// Tilted working plane: origin, rotation (column layout) and its inverse; identity when none.
struct TiltedPlaneFrame {
    double origin[3];
    double rotation[9];
    double inverse[9];
};
extern TiltedPlaneFrame tilted_plane_frame;

// Tool-axis interpolation of the current move. arc_center holds the base vector (0-2) and the step
// that the worker or the path preview stores beside it (3-5).
extern double arc_center[6];
extern double arc_centre_axis[3];        // arc centre in axis coordinates
extern int32_t tool_axis_interp_mode;    // 0, 1, 2 or -1
extern double tool_axis_interp_start;    // start angle, radians
extern double tool_axis_interp_second;   // second value, radians
extern double tool_axis_interp_angle;    // current interpolation angle, radians

// Restores the values above to their start-up state.
void nc_reset_kinematics_move_state();
