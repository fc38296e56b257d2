// Cutter radius compensation look-ahead: while compensation is on the next-move producer holds
// each block, reads ahead to the next block that moves in the plane, computes both offset paths
// and settles the corner between them before it hands the held block over.
//
// Called on the interpreter's thread from nc_next_move. The snapshots are plain process-wide
// copies; nothing allocates.
#pragma once

#include <cstdint>

#include "definitions/machine_records.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"
#include "run/modal_state.h"

extern int32_t comp_skip_expansion;  // the look-ahead already holds a cycle's points: skip its expansion
extern int32_t comp_outside_corner;  // result of the last outside-corner test

// One block's move as the look-ahead keeps it. An offset snapshot uses only start, end, the two
// radii, the arc length, the feed and the cut switch.
struct MoveSnapshot {
    int32_t line_number;
    int32_t motion_kind;
    AxisPosition start;
    AxisPosition end;
    double centre[3];
    double start_unit[3];
    double end_unit[3];
    double start_radius, end_radius, sweep_angle, arc_length;
    double feed;
    double plane_normal[3];
    double frame_vector[3];
    double tool_axis_start[3];
    double tool_axis_change[3];
    int32_t cut_enabled;
    int32_t taper_kind_first;
    double taper_angle_first;
    int32_t taper_kind_second;
    double taper_angle_second;
};
extern MoveSnapshot comp_move_prev, comp_move_curr;
extern MoveSnapshot comp_offset_prev, comp_offset_curr, comp_offset_work;

// Block read while compensation is on (comp_state 1).
void nc_comp_lookahead_block();
// Cancelling block (comp_state 2).
void nc_comp_cancel_block();
// Start-up after the block that switched compensation on.
void nc_comp_start();
// Moves the look-ahead's block snapshots on by one and captures the move record.
void nc_comp_shift_snapshots();
// Offset path of the move in the move record into comp_offset_work; phase 0 start-up block,
// 1 block inside compensation, 2 cancel block.
void nc_comp_offset_path(int32_t phase);
// Sets comp_outside_corner for the corner from comp_move_prev to comp_move_curr.
void nc_comp_check_outside_corner();
// Copies a snapshot (with the offset values of the second, when given) into the move record.
void nc_comp_restore_current();
void nc_comp_restore_current_offset();
void nc_comp_restore_previous_offset();
// The program ended (end_line: at its end line) while a block was held: hands the held block over
// on its offset path and lets the next call end the program.
void nc_comp_program_end(bool end_line);
// Start values of the look-ahead.
void nc_reset_compensation();
