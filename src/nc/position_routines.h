// Coordinate transforms and position routines of the interpreter: scaling about a centre,
// rotation of plane coordinates about a centre, the work offsets that follow a rotary table, the
// re-basing of positions after a tool length change, the shortest-path flags of full-turn rotary
// axes, the tool axis from orientation angles, lengths in controller units, and the addition of the
// active tool offsets.
//
// Plain functions on AxisPosition values or three-coordinate points, in place unless stated. Called
// on the interpreter's thread; nothing allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"

// Scaling (G51). Axis triple (first, second, normal).
void nc_scale_plane_point(const int32_t triple[3], const double in[3], double out[3]);
void nc_scale_coordinate(int32_t axis, double& value);

// Rotation about a centre (indexed by axis); cos and sin of the angle are given.
void nc_rotation_to_program(double p[3], const int32_t triple[3], double c, double s, const double centre[3]);
void nc_rotation_to_local(double p[3], const int32_t triple[3], double c, double s, const double centre[3]);
// Coordinate rotation about the plane centre (centre[0], centre[1]) with third value centre[2].
void nc_rotate_point(double p[3], const int32_t triple[3], double c, double s, const double centre[3]);
void nc_rotate_point_inverse(double p[3], const int32_t triple[3], double c, double s, const double centre[3]);

// Work offset that follows the rotary table (G8110): writes the entry of target_code (1-48:
// G54.1 P1-P48, 55-59: G55-G59). Returns 1, or 0 for a code that selects no entry.
int32_t nc_rotate_work_offset_with_table(const AxisPosition& p, int32_t target_code);
// Work offset transferred between table positions: source and target codes 54-59. Returns 1, or 0
// for a code outside 54-59 (nothing written).
int32_t nc_transfer_work_offset_with_table(int32_t source_code, double sx, double sy, double sz, double d1,
                                           double d2, int32_t target_code);

// Re-bases every position after a tool length change.
void nc_reset_after_length_change();
// Sets the shortest-path flag of each full-turn rotary axis without ROUTE SHORTEST to value.
void nc_set_rotary_shortest_path(int32_t value);
// Tool axis from three orientation angles (degrees) by orientation_angle_mode; v is not written
// for an unknown mode.
void nc_tool_axis_from_angles(double a0, double a1, double a2, double v[3]);
extern int32_t orientation_angle_mode;
// A length as controller units, rounded half away from zero (held at the int32 range).
int32_t nc_to_units(double length);
// Adds the active tool offset to a position.
void nc_add_tool_offsets(AxisPosition& p);
// The switch of cylindrical interpolation a block made (cylindrical_mode_kind 1 on, 2 off), once
// the block's position is finished: move_end and axis_position are turned between the plain layout
// (X, rotary angle) and the cylinder's (the plane's normal axis, the length along the cylinder),
// the switch is spent, and an off switch ends the interpolation, so that the words of the next
// block are read plainly. The run and the data check both use it. Returns 1 when the block made a
// switch.
int32_t nc_apply_cylindrical_switch();
// The program positions taken from where the machine stands, after a tool length change kept in
// machine coordinates: previous_axis_position becomes the machine position less the active work
// offset and the tool's length term, and the axis position, the move start and end follow it; the
// machine target stays at the machine and the pending length copy is spent. The run and the data
// check both use it, so that both go on from the same place.
void nc_rederive_from_machine();

// Coordinate rotation state the routines read.
extern double rotation_centre[3];
