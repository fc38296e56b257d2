// Modal and per-block state of the block parser: the block's move record values, the per-block
// flags cleared at the start of every block, the modal values that axis, feed, spindle, reference
// point and tool words set, and the values of the later topics (cycles, offsets, frames, dialect
// modes) that the parser already tests. The interpreter reset sets their start values.
//
// Plain process-wide values without locks: written by whichever thread runs the interpreter (the
// worker during a run, the UI thread for the data check and the path preview, never two at once).
// Nothing here allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "nc/controller_interp.h"
#include "nc/kinematics_move_state.h"
#include "nc/tooltable_nc.h"

enum {
    NC_CODES_USED_MAX = 200,  // G and M numbers below this are marked by the data check
    NC_NO_CYCLE = 80,         // canned_cycle_code when no cycle is modal
};

// ---- Move record of the block (move_end is declared with the tool-selection values) ----------
extern AxisPosition move_start;
extern int32_t block_has_motion;          // an axis word moved an axis in this block
extern int32_t block_command;             // the last G number (decimal variants as G * 10 + digit)
extern int32_t block_m_code;              // the last M number (-1 before each block)
extern double block_feed;                 // feed of the block
extern int32_t programmed_motion_kind;    // motion kind as programmed (0-3)
extern int32_t machine_move_axes[5];      // per axis: programmed in this block
extern AxisPosition block_program_position;  // programmed point, diameters kept, increments resolved
extern AxisPosition axis_position;        // current axis position of the interpreter
extern AxisPosition previous_axis_position;
extern AxisPosition machine_move_target;  // machine coordinates of a machine-coordinate block
extern double block_ijk_values[3];        // the block's I, J, K
extern int32_t point_queue_count;         // points the move producer still has to hand over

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

// ---- Values of the cycle, offset, frame and dialect topics that the parser tests -------------
extern int32_t canned_cycle_code;         // NC_NO_CYCLE when none is modal
extern double cycle_return_level;
extern int32_t scaling_active;
extern int32_t scaling_uniform;
extern double scale_factor_uniform;
extern double rotation_angle;
extern int32_t rotation_centre_mode;
extern int32_t tilted_plane_active;
extern int32_t tilted_plane_mode;
extern int32_t plane_rotation_state;      // OSP plane rotation: 1 being defined, 2 after a block
extern int32_t cylindrical_interpolation;
extern int32_t osp_coordinate_mode;       // OSP polar interpolation
extern int32_t osp_y_axis_mode;
extern int32_t osp_g71_pending;
extern double taper_angle_first, taper_angle_second;
extern int32_t taper_kind_first, taper_kind_second;

// Sets every value above to its start-up value (the interpreter reset then applies the
// controller's defaults).
void nc_reset_modal_state();
