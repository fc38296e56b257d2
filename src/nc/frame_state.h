// Modal values of the arc, tool offset, coordinate system, tilted-plane and canned-cycle words:
// the arc record of the block, the length and radius offsets in force, the work offset pieces,
// scaling, mirror image, the stacked coordinate rotations, the tilted working plane with its
// defining words (G68.2, G254, PLANE SPATIAL, CYCLE800), the captured cycle words and the values
// the dialect sub-parsers fill.
//
// Plain process-wide values without locks, written by whichever thread runs the interpreter (the
// worker, or the UI thread for the data check and the path preview; never two at once).
// nc_reset_frame_state sets their start values; nothing here allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "run/axis_position.h"

enum {
    NC_ROTATION_MAX = 2,               // stacked coordinate rotations
    NC_CYCLE800_NAME_MAX = 31,         // characters of a CYCLE800 frame name
    NC_Q_PARAMETER_COUNT = 2000,       // HEIDENHAIN Q0 to Q1999
};

// ---- Motion, planes and arcs ------------------------------------------------------------------
extern int32_t programmed_plane;
extern double ijk_accumulated[3];
extern double wire_ijk[3];
extern int32_t arc_centre_form;           // 1 centre given, 2 radius given
extern double arc_radius;                 // R word; after the arc geometry the start radius
extern int32_t arc_radius_in_block;       // 1 when the block gave an R word of its own (R is not modal)
extern double arc_start_unit[3];
extern double arc_end_unit[3];
extern double arc_end_radius;
extern double arc_sweep_angle;            // radians
extern double arc_length;
extern double arc_plane_normal[3];
extern double arc_helix_rise;
extern double arc_frame_vector[3];        // arc_plane_normal x arc_start_unit after a rotation
extern int32_t arc_mirror_pending;
extern int32_t cylindrical_mode_kind;     // 1 radius set, 2 cancelled
extern int32_t cylindrical_axis;
extern double cylinder_mm_per_degree;
extern int32_t polar_interpolation_state; // 1 switched on, 2 switched off
extern char nurbs_knot_letter;
extern double polar_radius;               // HEIDENHAIN polar block
extern double polar_angle;

// ---- Tool offsets -------------------------------------------------------------------------------
extern double tool_length_offset_copy;
// Work-offset setting state for the run: 1 while the positions are to be re-derived from the
// machine after a work-offset setting (the block that ends it is named by the run), 2 for one
// block after it; the run clears it. It is the block parser's g49_keep_state: G49 under G49MODE
// KEEP cancels the length offset without moving the machine, so until the next axis word the
// program position follows from where the machine stands.
extern int32_t& offset_recompute_state;
// The block's move runs in machine axes: the five axes go straight from the machine start to the
// machine target (as for G53.1 and G53.6) rather than along the programmed path. Cleared at the
// reset and at the start of a run.
extern int32_t machine_axis_interpolation;
extern int32_t active_h_code;
extern int32_t active_d_code;
extern int32_t comp_side;
extern double comp_radius;
extern int32_t comp_corner_arc;
extern int32_t tcp_transition;            // 1 switched on in the block, 2 off
extern double saved_tool_axis[3];
extern int32_t tilted_tool_offset_state;  // OSP G353: 1 on, 2 held, 3 being switched off
extern int32_t tilted_tool_angle_mode;    // MAZAK tilt-angle form
extern int32_t orientation_deferral;
extern double wire_taper_angle_default;  // radians; the taper a G40 returns to
// Tool direction words of the SIEMENS dialect (set by its orientation keywords) and the tool-axis
// interpolation of the move (start, end and change of the tool vector).
extern double tool_vector_words[3];
extern int32_t orientation_by_angles;
extern double orientation_angles[3];
extern double tool_axis_start[3];
extern double tool_axis_end[3];
extern double tool_axis_change[3];
// Tool centre point type 2: the move turns the tool vector by tcp_rotation_vector over its steps
// (tcp_rotation_mode), and tcp_frame_flag asks for the tool frame even without interpolation angles.
// The block finish sets them from the tool-direction values below (nc_publish_tool_axis_interpolation).
extern int32_t tcp_rotation_mode;
extern double tcp_rotation_vector[3];
extern int32_t tcp_frame_flag;
extern double tool_length_delta;          // DL of the last TOOL CALL
extern double tool_radius_delta;          // DR of the last TOOL CALL

// ---- Coordinate systems -------------------------------------------------------------------------
extern AxisPosition g92_shift;
extern AxisPosition lookahead_work_offset;
extern AxisPosition new_work_offset;
extern int32_t g92_start_point_set;
extern AxisPosition start_point;
extern int32_t osp_g16_entry;             // entry of an OSP G16 block (-1 none)
extern int32_t mirror_active;
extern int32_t mirror_axes[3];
extern double mirror_centre[3];
extern int32_t mirror_word_in_block;      // a G50.1 block named an axis (per block)
extern int32_t mirror_cancel_in_block;    // the block holds G50.1, wherever it stands (per block)
extern int32_t mirror_code_in_block;      // the block holds G50.1 or G51.1, wherever it stands (per block)
extern int32_t rotation3d_count;
extern double rotation3d_centres[NC_ROTATION_MAX][3];
extern double rotation3d_angles[NC_ROTATION_MAX];
extern int32_t rotation3d_modes[NC_ROTATION_MAX];   // rotation_centre_mode per rotation
extern int32_t rotation3d_axes[NC_ROTATION_MAX][3];
extern double rotation3d_sin[NC_ROTATION_MAX];
extern double rotation3d_cos[NC_ROTATION_MAX];
extern int32_t plane_rotation_axes[3];
extern double rotation_cos, rotation_sin;
extern int32_t tilted_plane_state;        // 1 on, -1 cancelled, 0 none
extern int32_t tilted_plane_changed;
extern double tilted_plane_euler_angles[3];
extern int32_t tilted_plane_m_word;
extern int32_t tilted_plane_q_word;
extern int32_t osp_tilt_code;
extern int32_t osp_tilt_code_default;
// The tilted-plane rotation and its inverse: entry (row r, column c) of the rows-first matrix is
// index 3r + c, which is the column layout of the geometry routines and the kinematics. They are
// the arrays of tilted_plane_frame, as is the origin.
extern double (&tilted_plane_matrix)[9];
extern double (&tilted_plane_inverse)[9];
extern double (&tilted_plane_origin)[3];

// ---- CYCLE800 -----------------------------------------------------------------------------------
extern int32_t cycle800_retract;
extern char cycle800_frame_name[NC_CYCLE800_NAME_MAX + 1];
extern int32_t cycle800_state_digits[6];
extern int32_t cycle800_mode;
extern double cycle800_values[9];         // X0 Y0 Z0 A B C X1 Y1 Z1
extern int32_t cycle800_direction;
extern int32_t cycle800_last;

// ---- Canned-cycle words -------------------------------------------------------------------------
extern int32_t cycle_incremental;
// The mode each level word is read in: the mode of the block that last gave it (the cycle code's
// mode until a block restates it), and whether the block being read gives it.
extern int32_t cycle_r_incremental;
extern int32_t cycle_z_incremental;
extern int32_t cycle_r_in_block;
extern int32_t cycle_z_in_block;
extern int32_t cycle_code_in_block;       // the block gives a cycle code (its mode is the block's)
extern double cycle_words[5];             // Z, R, Q, P and the HEIDENHAIN fifth value
enum { CYCLE_Z = 0, CYCLE_R = 1, CYCLE_Q = 2, CYCLE_P = 3, CYCLE_FIFTH = 4 };
extern double cycle_initial_level;
extern int32_t cycle_repeat_count;
extern int32_t return_level_mode;         // 0 R level, 1 initial level, 2 explicit level
extern int32_t heidenhain_cycle_code;
extern double heidenhain_cycle_feed;
extern double heidenhain_q_parameters[NC_Q_PARAMETER_COUNT];
extern int32_t cycle_osp_peck_on;
extern int32_t cycle_osp_q_seen;
extern double cycle_osp_peck[3];

// Start values of everything above (called by the interpreter reset).
void nc_reset_frame_state();
