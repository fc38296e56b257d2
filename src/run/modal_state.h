// Modal state of the NC interpreter: distance mode, motion kind, plane, tool length offset, cut
// switch, tool centre point and lathe modes, the tilted working plane, the tool-comment flags, the
// per-block flags of the block parser and the modal values of axis, feed, spindle, reference-point
// and tool words, and the values of the later topics (cycles, offsets, frames, dialect modes) that
// the parser already tests.
// The controller reader gives the defaults, tool selection and the kinematics read them, and the
// block parser and the interpreter reset own their full use. Written by one thread at a time (the
// worker during a run, the UI otherwise). Allocates nothing. Reset by nc_reset_state.
#pragma once

#include <cstdint>

#include "run/axis_position.h"

enum {
    NC_CODES_USED_MAX = 200,  // G and M numbers below this are marked by the data check
    NC_NO_CYCLE = 80,         // canned_cycle_code when no cycle is modal
};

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

// ---- Per-block flags (cleared at the start of every block) ------------------------------------
extern int32_t dwell_block;
extern int32_t cycle_positioning;
extern int32_t machine_coordinate_block;  // G53, HEIDENHAIN M91/M92, SIEMENS SUPA
extern int32_t machine_reference_code;    // 91 or 92 for the HEIDENHAIN forms
extern int32_t length_comp_in_block;
extern int32_t t_word_in_block;
extern int32_t reference_return_kind;     // 0 none, 1 G28/G30, 2 G29, 3 G27
extern int32_t work_offset_changed;
extern int32_t ijk_in_block;
extern int32_t arc_direction_given;       // HEIDENHAIN
extern int32_t polar_block;               // HEIDENHAIN
extern int32_t pole_block;                // HEIDENHAIN
extern int32_t orientation_angles_in_block;
extern int32_t rotary_word_in_block;      // HEIDENHAIN
// Bit k set: the block wrote rotary axis k as an increment (G91, an INC letter, HEIDENHAIN IA, IB,
// IC). Such an axis turns by the amount written, never the short way to the angle it ends at.
extern int32_t rotary_incremental_in_block;
extern int32_t g10_in_block;              // the block has a G10 word
extern int32_t g10_active;                // G10 data setting in this block (G10MODE set)
extern int32_t g10_l_number;              // its L number (2 also for L20)
extern int32_t g10_p_number;              // its P word (-1 none)
extern int32_t g10_extended;              // L20: the entry is P + 6

// ---- Modal values of the parser ---------------------------------------------------------------
extern int32_t decimal_mode;              // 3: numbers are taken as written
extern int32_t data_check_mode;           // the data check marks the codes it meets
extern uint8_t g_codes_used[NC_CODES_USED_MAX];
extern uint8_t m_codes_used[NC_CODES_USED_MAX];
extern int32_t sequence_number;           // N
extern int32_t block_program_number;      // O
extern int32_t w_word;                    // W

// ---- Reference points -------------------------------------------------------------------------
extern int32_t reference_point_index;     // 0 G28, P - 1 for G30 (1 without P)
extern AxisPosition intermediate_point;
extern int32_t intermediate_point_flags[5];
extern AxisPosition return_target;
extern int32_t return_target_flags[5];

// ---- Feed and spindle -------------------------------------------------------------------------
extern double programmed_feed;            // F in force
extern int32_t feed_memory_index;
extern int32_t spindle_speed_word;        // last S number
extern double spindle_speed;
extern int32_t spindle_direction;         // 1 M3, -1 M4, 0 M5
extern double spindle_axis_value;         // axis of the SPINDLE CONTROL letter
extern double spindle_axis_reached;       // the value reached so far
extern double spindle_axis_block_start;   // its value at the start of the block
extern int32_t rigid_tap_mode;
extern double rigid_tap_speed;
extern double rigid_tap_pitch;

// ---- Tools ------------------------------------------------------------------------------------
extern int32_t requested_tool_number;     // the block's T word (negative: none)
extern int32_t block_tool_number;         // last T word that named a tool (-1 none)
extern int32_t tool_length_comp_active;
extern double active_holder_offset;       // holder gauge offset of the current tool
extern double tool_tip_offset[3];         // automatic tool offset of the current tool
extern int32_t g49_keep_state;
extern int32_t lathe1_mode;
extern int32_t lathe2_mode;

// ---- Values of the cycle, offset, compensation, frame and dialect topics the parser tests ----
extern int32_t canned_cycle_code;         // NC_NO_CYCLE when none is modal
extern double cycle_return_level;
extern int32_t scaling_active;
extern int32_t scaling_uniform;
extern double scale_factor_uniform;
extern double rotation_angle;
extern int32_t rotation_centre_mode;
extern int32_t tilted_plane_mode;
extern int32_t plane_rotation_state;      // OSP plane rotation: 1 being defined, 2 after a block
extern int32_t cylindrical_interpolation;
extern int32_t osp_coordinate_mode;       // OSP polar interpolation
extern int32_t osp_y_axis_mode;
extern int32_t osp_g71_pending;
extern double taper_angle_first, taper_angle_second;
extern int32_t comp_state;                // cutter radius compensation: 0 off
extern int32_t taper_kind_first, taper_kind_second;


// Restores the values above to their start-up state (part of nc_reset_state).
void nc_reset_modal_state();
