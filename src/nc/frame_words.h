// Entry points of the arc, offset, coordinate-system, tilted-plane and cycle topics that the block
// parser calls: G codes of those topics, the values of axis words that belong to them, and the
// routines of the dialect sub-parsers, the arc geometry and the block position finish.
//
// All run on the interpreter's thread (the worker, or the UI thread for the data check and the path
// preview; never two at once). Nothing here allocates.
#pragma once

#include <cstdint>

#include "nc/cycle800.h"
#include "nc/frame_state.h"
#include "nc/tool_offsets.h"

// ---- Block parser hooks -------------------------------------------------------------------------
// G code g (decimal digit or 0) of the motion, offset, frame and cycle topics. pos stands after the
// number. Returns 1 when the code was handled here (the parser then does nothing more for it).
int32_t nc_g_code_of_topics(int32_t g, char digit, int32_t& pos, const char* line);

// What an axis word means in a block of another topic.
enum NcAxisValueUse : int32_t {
    NC_AXIS_CYCLE_BOTTOM = 1,  // hole bottom of the modal cycle
    NC_AXIS_LOCAL_SHIFT,       // G52 (or OSP G11) local shift of the selected entry
    NC_AXIS_LOCAL_SHIFT_ADD,   // the same, always added (INC letters)
    NC_AXIS_SCALING_CENTRE,    // G51
    NC_AXIS_ROTATION_CENTRE,   // centre of the next coordinate rotation
    NC_AXIS_MIRROR_OR_ORIGIN,  // G50.1 / G51.1 mirror centre, G68.2 origin
    NC_AXIS_CYLINDER_LINEAR,   // X under cylindrical interpolation
    NC_AXIS_TILT_ANGLE,        // rotary word of a G68.2 block
    NC_AXIS_CYLINDER_ANGLE,    // C word under cylindrical interpolation (absolute)
    NC_AXIS_CYLINDER_ANGLE_ADD,// the same from the incremental letter
    NC_AXIS_IJK_ADD,           // INC-I, INC-J, INC-K
    NC_AXIS_CYLINDER_RADIUS,   // C word of a G7.1 block
};
// Takes the value v of axis (or I/J/K index) a for the given use.
void nc_axis_value_of_topics(int32_t use, int32_t a, double v);
// P word after the reference-point and G10 uses; pos stands after the P.
void nc_p_word_of_topics(int32_t& pos, const char* line);
// L word outside G10 blocks: the repeat count of the cycle (or the OSP lathe arc radius).
void nc_l_word_of_topics(int32_t l);

// ---- Motion words -------------------------------------------------------------------------------
void nc_g_motion(int32_t kind);
void nc_g_plane(int32_t plane);
// Cancels the modal canned cycle (G0-G3 and their dialect forms).
void nc_cancel_canned_cycle();

// ---- Arc geometry -------------------------------------------------------------------------------
// Arc record of a clockwise or counter-clockwise block from move_start, move_end and the centre
// words (end of block).
void nc_compute_arc_geometry();
// The swept angle (radians, in (0, 2pi]) of an arc of motion kind 2 (clockwise) or 3 from the
// start unit vector (sp, sq) to the end unit vector (ep, eq) in the plane; chord_angle (the chord
// over the radius) is taken when the two directions agree to the last bit though the points
// differ, 0 for a full circle.
double nc_arc_sweep(int32_t kind, double sp, double sq, double ep, double eq, double chord_angle);
// Arc length of a wire-taper arc (updates length when the upper radii are larger).
void nc_taper_arc_length(double& length, double sweep, double r1, double r2);

// ---- Tool offsets ---------------------------------------------------------------------------------
// L(h): length geometry + wear of H number h (plus the holder offset under ARBOR-TOP). h must be a
// valid index (nc_offset_index_valid).
double nc_length_offset_of(int32_t h);
// 1 when n indexes the D and H memories (1-999); otherwise records an alarm naming what (once per
// call) and returns 0.
int32_t nc_offset_index_valid(int32_t n, const char* what_en, const char* what_ja);
// Tool-direction programming at the end of the block when tcp_mode is 2.
void nc_finish_tool_direction();
// Hands the tool-axis interpolation of the finished move to the stepping: under tool centre point
// control TYPE2 with vector interpolation or a taper angle, the base vector (tool_axis_start, into
// arc_center 0-2), the change over the move (tcp_rotation_vector), the taper angles and kind as
// the interpolation start angle, second value and mode, and the frame flag; otherwise clears
// them. Called at the end of nc_finish_block_position.
void nc_publish_tool_axis_interpolation();
// G43.4 / G43.5 / G43 / G44 / G49 and the dialect codes (code as block_command).
void nc_g_tool_length(int32_t code);
// Switches tool centre point control on (TRAORI, M128) or off (TRAFOOF, M129).
void nc_tcp_on_by_keyword();
void nc_tcp_off_by_keyword();
// HEIDENHAIN M128 (and FUNCTION TCPM): tool centre point control on, the rotary axes kept at the
// program's positions, block command 43.
void nc_heidenhain_tcp_on();
// Split T word: tool number and length offset number (machine file ATC TYPE DIRECT T n,m).
void nc_split_tool_word(int32_t t);

// ---- Coordinate systems ---------------------------------------------------------------------------
// Selects work offset entry i (G54-G59, G54.1): re-expresses the position in the new system.
void nc_select_work_offset_entry(int32_t i);
// On a machine without rotary axes, lists the angles that work offset entry i (with the external
// offset) holds as not read ("C of G55"): they turn nothing there.
void nc_note_offset_angles_not_read(int32_t i);
// The work offset a pass starts in (entry i, from the controller file or the settings; -1: none):
// its angles are listed as nc_note_offset_angles_not_read lists them, at the first block the pass
// executes, in force from there as an entry the program selects is from its own block.
void nc_hold_start_offset_angles(int32_t i);
void nc_note_start_offset_angles();
// Sine and cosine of an angle in degrees, exact at the quarter turns.
void nc_exact_sin_cos(double degrees, double& s, double& c);
// The scale factor of a G51 word (P, I, J or K) that starts at pos, the letter: without a point in
// scaling units (UNIT(SCALE)) in the default and MAZAK dialects, where the MAZAK reading is noted
// as a guess, and as written in the OSP dialect. pos ends past the number.
double nc_read_scale_factor(int32_t& pos, const char* line);

// ---- Dialect sub-parsers and frames ----------------------------------------------------------------
void nc_parse_heidenhain_cycle_params(int32_t& pos, const char* line);
void nc_parse_heidenhain_cycle_definition(int32_t& pos, const char* line);
// The Q n = value words written on a CYCL DEF 200-209 line after the cycle's number (cycle_words.cpp).
void nc_heidenhain_cycle_definition_words(int32_t pos, const char* line);
void nc_parse_heidenhain_plane(int32_t& pos, const char* line);
void nc_build_spatial_plane_matrix();
// The DL, DR and S of a HEIDENHAIN TOOL CALL, from line[pos] (after the tool number) on.
void nc_parse_tool_call_options(const char* line, int32_t pos);
int32_t nc_find_tool_by_name(const char* name, int32_t length);
void nc_osp_compute_work_offset(int32_t& pos, const char* line);
// M = M R(axis, angle) in the rows-first layout (index 3r + c): R applies after M.
void nc_multiply_by_rotation(double m[9], int32_t axis, double s, double c);
// tilted_plane_inverse from tilted_plane_matrix (identity when singular).
void nc_store_plane_inverse();
void nc_polar_from_xy(double a, double b, double& length, double& angle);
int32_t nc_trim_trailing_blanks(int32_t n, const char* text);

// ---- Block position finish --------------------------------------------------------------------------
// Turns the block's end point into the axis position (tool length, rotation, mirror image).
void nc_finish_block_position();
