// Values of the HEIDENHAIN and SIEMENS keyword blocks that no other topic keeps: the start angle of
// a polar block, and the SIEMENS A4= to C5= value.
//
// Plain process-wide values written by whichever thread runs the interpreter; reset with the
// interpreter (nc_reset_state). Nothing allocates.
#pragma once

#include <cstdint>

extern double polar_start_angle;         // degrees: the start point seen from the pole
// orientation_by_angles, orientation_angles and tool_vector_words are kept with the tool
// direction (frame_state.h).
extern double siemens_a45_value;         // the last A4= ... C5= value
// HEIDENHAIN: the number of the CYCL DEF held for the next cycle call when the interpreter does not
// read that cycle (CYCL DEF 251), -1 otherwise; the F of the last TOOL CALL (the feed of FAUTO), 0
// when none gave one; 1 while the lines that follow continue ("~") a block that is not read.
extern int32_t heidenhain_unread_cycle;
extern double heidenhain_tool_call_feed;
extern int32_t heidenhain_unread_block_continues;
// HEIDENHAIN: 1 when the last cycle call was CYCL CALL POS, whose tool-axis coordinate (read as the
// cycle's Z word) shifts the cycle's surface Q203 for that call.
extern int32_t heidenhain_call_pos;
// HEIDENHAIN: the plane of the pole, as the last CC with two axis words gave it (CC X.. Z.. puts
// the polar blocks LP, CP and C that follow in the ZX plane, as CAM posts write their lead arcs
// across the working plane): its first and second axis, -1 while the polar blocks use the working
// plane. heidenhain_pole_axes_given: the axes the current CC block gave (bit 0 X, 1 Y, 2 Z).
extern int32_t heidenhain_pole_plane_first;
extern int32_t heidenhain_pole_plane_second;
extern int32_t heidenhain_pole_axes_given;
// The working plane that a polar block in the pole's plane stands in for: held is 1 from that
// block until the next block starts, which takes the working plane back.
struct HeidenhainWorkingPlane {
    int32_t held;
    int32_t first, second, normal, active;
};
extern HeidenhainWorkingPlane heidenhain_working_plane;

// A HEIDENHAIN straight line (L, and the contour elements read as one) from the text at pos on:
// linear motion, no canned cycle, machine coordinates when the block holds M91 or M92.
void nc_start_heidenhain_line(int32_t pos, const char* line);

// Takes the value of axis word a of a HEIDENHAIN pole block (CC) as the pole coordinate.
void nc_heidenhain_pole_word(int32_t a, double v);

// End of a HEIDENHAIN block: centre words I, J, K (not IX, IY, IZ) given in the block set the pole
// in the plane (added to the start point under incremental input).
void nc_finish_heidenhain_block();

// Start of every HEIDENHAIN block: the working plane comes back after a polar block that ran in
// the pole's plane.
void nc_restore_heidenhain_working_plane();

void nc_reset_keyword_state();
