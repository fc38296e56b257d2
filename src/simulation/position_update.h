// Derivation of every position value from the programmed one after each change: machine axes,
// tool tip in work coordinates, tool axis and the rotary cosines and sines, by the interpolation
// mode in force (machine-coordinate move, tool centre point control, G53.1 / G53.6 machine-axis
// moves, tilted working plane, polar and cylindrical interpolation, plain), with the path display's
// variants that store less; the tilted plane's tool axis and rotary values; the polar form of a
// position, one point of a three-dimensional arc step and the alarm position snapshot. Called by
// the thread that moves the machine (the worker during a run, the UI thread otherwise, the path
// replay on the UI thread). Allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"

// Derives machine_position, tool_tip_work_position, current_tool_axis and rotary_angle_cos_sin
// from program_position (or program_position from the machine axes for machine-coordinate moves).
void sim_update_current_position();
// The same derivation for the tool-path display from a given program position (and, for machine
// moves, a given machine position): tip and axis into the given arrays; machine_position is written
// as the run's update writes it, except under tool centre point control.
void sim_update_positions_for_path(const AxisPosition& program, const AxisPosition& machine, double tip[3],
                                   double axis[3]);
// The tip and axis of one path point; writes no position.
void sim_update_positions_for_path_point(const AxisPosition& program, const AxisPosition& machine, double tip[3],
                                         double axis[3]);
// The machine axes that the program position would give in the mode in force (nothing stored;
// for machine-coordinate and machine-axis moves the present machine axes).
void sim_machine_axes_of(const AxisPosition& program, AxisPosition& machine);
// The tool axis of the tilted working plane in work coordinates (turned by the table placement).
void sim_tilted_plane_tool_axis(double axis[3]);
// The machine rotary values that the tilted plane needs for tool axis axis: the plane's own angles
// for a plane set from the machine's rotary positions, else solved after machine_move_start.
void sim_plane_rotary_values(const double axis[3], double out[2]);
// The polar form of p (radius in X, angle + polar_angle_offset in the second rotary value, Y 0);
// with_tool_offset adds the automatic tool offset. Returns the angle written.
double sim_polar_position(const AxisPosition& p, int32_t with_tool_offset, AxisPosition& out);
// out = centre + r w / |w| + rise normal with w = c u + s v; out is left unchanged when w is zero.
void sim_offset_point_along_blend(const double centre[3], const double u[3], const double v[3],
                                  const double normal[3], double r, double c, double s, double rise,
                                  double out[3]);
// Records the current tool and positions in interference_position_snapshot.
void sim_save_position_snapshot();
