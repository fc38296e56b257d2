// Machine records: the rotary configuration of the machine (the MachineKinematics values), its pivots,
// angle head and stroke ranges. The machine definition reader fills them; the kinematics, the
// overtravel check, the interference tests and the view read them without locks.
#pragma once

#include <cstdint>

#include "run/axis_position.h"

// Rotary configuration of the machine.
enum RotaryType : int32_t {
    ROTARY_NONE = 0,
    ROTARY_HEAD = 1,
    ROTARY_TABLE = 2,
    ROTARY_MIX = 3,
};

// ---- MachineKinematics ------------------------------------------------------------------------------
// Pairs written as cos_sin hold the cosine first, then the sine.

extern int32_t rotary_type;                 // RotaryType
extern int32_t machine_axis_count;          // 3, 4 or 5 controlled axes; only 4 and 5 select rotary formulas
extern int32_t rotary_axis1_index;          // 0 A (about X), 1 B (about Y), 2 C (about Z)
extern int32_t rotary_axis2_index;
extern int32_t rotary_axis1_plane[2];       // the two coordinates the axis turns: A (1, 2), B (2, 0), C (0, 1)
extern int32_t rotary_axis2_plane[2];
extern double rotary_axis1_direction[3];    // unit direction of the axis (after inclination or tilt)
extern double rotary_axis2_direction[3];
extern int32_t axis_inclined_flags[2];      // the axis is inclined by AXIS1 / AXIS2 ANGLE
extern double axis_inclination_cos_sin[2][2];  // inclined: the fixed angle; tilted: the elevation
extern int32_t axis_tilted_flags[2];        // the axis direction is given by AXIS1 / AXIS2 VECTOR
extern double axis1_vector[3];              // the vectors as read, divided by their squared length
extern double axis2_vector[3];
extern double axis_azimuth_cos_sin[2][2];   // azimuth of a tilted axis; (1, 0) otherwise
extern double table_position[3];            // pivot of the (first) table axis, machine coordinates
extern double table_offset[3];              // first table pivot to the second table axis
extern double table_position_plus_offset[3];
extern double table_second_axis_pivot[3];   // centre of the second table axis, machine coordinates
extern double head_position[3];             // head pivot nearest the tool, from the spindle gauge point
extern double head_offset[3];               // second-axis pivot to first-axis pivot on HEAD machines
extern double head_position_plus_offset[3]; // first-axis pivot on HEAD machines
extern double tool_holder_offset;
extern double base_tool_direction[3];       // tool tip toward spindle at zero rotary angles
extern double angle_head_angles[3];         // A, B, C of the angle head, degrees
extern int32_t angle_head_active;
extern int8_t table_moved_axes[3];          // X, Y, Z moved by the table instead of the head
extern uint8_t table_moved_axis_count;
extern int32_t view_code;                   // ViewCode of the AXIS DIRECTION key
extern double machine_view_center[3];
extern int32_t machine_view_center_set;
extern int32_t overtravel_axis;             // axis that left its stroke, -1 none
// Cosine and sine of the current first and second rotary angle, each with its axis sign:
// { cos1, sin1, cos2, sin2 }. Refreshed by the position update after every move.
extern double rotary_angle_cos_sin[4];

// ---- StrokeRange -------------------------------------------------------------------------------------
enum {
    STROKE_CONFIG_MAX = 6,   // configurations 0-5
    STROKE_AXIS_COUNT = 5,   // X, Y, Z, first rotary, second rotary
};
// Per configuration and axis: the axis has a range in this configuration.
extern int32_t stroke_config_flags[STROKE_CONFIG_MAX][STROKE_AXIS_COUNT];
// Per configuration and axis: minimum and maximum (millimetres or degrees).
extern double stroke_ranges[STROKE_CONFIG_MAX][STROKE_AXIS_COUNT][2];
// Configurations in use; 0 turns the overtravel check off.
extern int32_t stroke_config_count;

// Restores what the machine file reader restores before it reads the lines, so that nothing of a
// machine read before stays with the next: every MachineKinematics value of the rotary
// configuration, pivots and angle head, the axis directions of the default axes (A and C), the axis
// vectors, the second table pivot, the view centre, the stroke flags, limits and count. Keeps the
// axis count and the current rotary angles, which belong to the run, not to the file.
void mtl_restore_kinematics_defaults();

// Returns every machine record to its start-up state (for tests and a fresh start): the above plus
// five controlled axes and zero current rotary angles.
void mtl_reset_machine_records();
