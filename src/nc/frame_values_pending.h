// Values of the arc, offset, coordinate-system and canned-cycle topics that the move producer, the
// cycle expansion and the keyword blocks read and write, declared here until those topics bring
// their own state file (the names are theirs).
//
// Plain process-wide values written by whichever thread runs the interpreter. Nothing allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"

enum { NC_Q_PARAMETER_COUNT = 2000 };  // HEIDENHAIN Q0 to Q1999

// Arc record of the move.
extern double arc_radius;
extern double arc_start_unit[3];
extern double arc_end_unit[3];
extern double arc_end_radius;
extern double arc_sweep_angle;            // radians
extern double arc_length;
extern int32_t arc_mirror_pending;
extern int32_t arc_centre_form;           // 1 centre given, 2 radius given
extern double polar_radius;               // HEIDENHAIN polar block
extern double polar_angle;

// Offsets and coordinate systems.
extern int32_t comp_side;
extern double comp_radius;
extern double tool_radius_delta;          // DR of the last TOOL CALL
extern AxisPosition start_point;          // G28 return point
extern AxisPosition lookahead_work_offset;
extern AxisPosition new_work_offset;
extern int32_t tilted_plane_state;

// Canned-cycle words.
extern int32_t cycle_incremental;
extern double cycle_words[5];             // Z, R, Q, P and the HEIDENHAIN fifth value
enum { CYCLE_Z = 0, CYCLE_R = 1, CYCLE_Q = 2, CYCLE_P = 3, CYCLE_FIFTH = 4 };
extern double cycle_initial_level;
extern int32_t cycle_repeat_count;
extern int32_t return_level_mode;         // 0 R level, 1 initial level, 2 explicit level
extern int32_t heidenhain_cycle_code;
extern double heidenhain_q_parameters[NC_Q_PARAMETER_COUNT];
extern int32_t cycle_osp_peck_on;
extern double cycle_osp_peck[3];          // peck step, depth between full retracts, spare

// Start values of the above. Real reset comes with the frame topics.
void nc_reset_pending_frame_values();
