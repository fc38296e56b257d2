// Current position of the run: program and machine positions and the tool centre point
// references that the kinematics read and write. Written by one thread at a time (the worker
// during a run, the UI otherwise); the UI shows them through the worker's snapshot. Allocates
// nothing. Reset by sim_reset_state.
#pragma once

#include <cstdint>

#include "run/axis_position.h"

extern AxisPosition program_position;     // current position in program coordinates
extern AxisPosition machine_position;     // current position of the machine axes
extern double tool_tip_work_position[3];  // tool tip in work coordinates
extern double polar_angle_offset;         // degrees added to the polar angle
extern double spindle_orientation_angle;  // degrees, the spindle angle of the current step
extern double tcp_rotary_reference[2];    // degrees, subtracted under tool centre point control
extern double tcp_table_angle_cos_sin[4]; // cos, sin of the first and second programmed table angle

// Restores the values above to their start-up state (part of sim_reset_state).
void sim_reset_current_position();
