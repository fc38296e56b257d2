// Derivation of every position value from the programmed one after each change: machine axes,
// tool tip in work coordinates, tool axis and the rotary cosines and sines, by the interpolation
// mode in force; the polar form of a position, one point of a three-dimensional arc step and the
// alarm position snapshot. Called by the thread that moves the machine (the worker during a run,
// the UI thread otherwise). Allocates nothing.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

// Derives machine_position, tool_tip_work_position, current_tool_axis and rotary_angle_cos_sin
// from program_position (or program_position from the machine axes for machine-coordinate moves).
void sim_update_current_position();
// The polar form of p (radius in X, angle + polar_angle_offset in the second rotary value, Y 0);
// with_tool_offset adds the automatic tool offset. Returns the angle written.
double sim_polar_position(const AxisPosition& p, int32_t with_tool_offset, AxisPosition& out);
// out = centre + r w / |w| + rise normal with w = c u + s v; out is left unchanged when w is zero.
void sim_offset_point_along_blend(const double centre[3], const double u[3], const double v[3],
                                  const double normal[3], double r, double c, double s, double rise,
                                  double out[3]);
// Records the current tool and positions in interference_position_snapshot.
void sim_save_position_snapshot();
