// Machine kinematics: angle primitives and rotations about plain, inclined and tilted rotary axes,
// forward and inverse kinematics of HEAD, TABLE and MIX machines, work offsets with their rotary
// offset frames, part-model placement at the machine position, the tool-axis interpolation frame and
// the stroke-range (overtravel) test.
//
// Angles are degrees at every interface and radians only inside trigonometry. Every rotation by a
// machine rotary angle takes its sine and cosine through kin_axis_sin_cos with the axis sign.
// Vectors are double[3]; 3x3 matrices double[9] in column layout. Unless stated otherwise a
// destination may be the same array as a source. Nothing here allocates.
#pragma once

#include "run/axis_position.h"

#include <cstdint>


// ---- Process-wide kinematics results ----------------------------------------------------------------

// Tool axis direction in work coordinates (written during a run and by the block parser).
extern double current_tool_axis[3];
// Letter of the axis reported by the last overtravel test.
extern char overtravel_axis_letter;

// Table placement of the active work offset.
extern AxisPosition table_placement_position;       // external offset plus the selected entry
extern double table_placement_offset[3];            // the offset origin in work coordinates
extern double table_placement_rotation[9];          // program axes in work coordinates
extern double table_placement_inverse_rotation[9];
extern int32_t table_placement_rotated;
extern int32_t table_placement_shifted;
extern double table_placement_axes[9];              // rotation columns times 0.2 (view triad)

// The same frame built for the external offset alone (triad scale 0.05).
struct SetupFrame {
    double origin[3];
    double rotation[9];
    double inverse[9];
    double triad[9];
};
extern SetupFrame setup_frame;

// Restores the results above, the interference results and rotary_solution_count to their start-up
// state.
void kin_reset();

// ---- Angle primitives and rotations ------------------------------------------------------------------

// Sine and cosine of sign * angle (degrees); exact at multiples of 90 degrees up to one turn.
void kin_axis_sin_cos(double angle, int32_t sign, double* sine, double* cosine);
// Signed change of a rotary axis from a to b in degrees, within [-180, 180] (b - a in incremental mode).
double kin_rotary_delta(double a, double b);
// Moves the angle by whole turns until it is at least low, or else at most high; stores and returns
// it. A non-finite angle or bound leaves the angle unchanged.
double kin_wrap_angle_into_range(double* angle, double low, double high);
// dst[k] = src[k]; dst[i] = c src[i] - s src[j]; dst[j] = c src[j] + s src[i].
void kin_rotate_in_plane(const double src[3], double dst[3], double c, double s, int32_t k, int32_t i,
                         int32_t j);
// Rotation by theta about the axis cos(alpha) e_k + sin(alpha) e_plane[0].
void kin_rotate_about_inclined_axis(const double src[3], double dst[3], double sin_alpha, double cos_alpha,
                                    double sin_theta, double cos_theta, int32_t k, const int32_t plane[2]);
// Rotation by theta about the axis with elevation el above XY and azimuth az in the pair (k, 1 - k);
// k is 0 or 1.
void kin_rotate_about_tilted_axis(const double src[3], double dst[3], double sin_el, double cos_el,
                                  double sin_az, double cos_az, double sin_theta, double cos_theta, int32_t k,
                                  const int32_t plane[2]);
// First-axis rotation by (c, s) in the first axis's form (plain, inclined or tilted).
void kin_rotate_about_axis1(const double point[3], double c, double s, double dst[3]);
// Plain rotation of the second axis by (c, s).
void kin_rotate_about_axis2(const double point[3], double c, double s, double dst[3]);
// Second-axis rotation by (c, s) in the second axis's own form.
void kin_rotate_about_axis2_in_form(const double point[3], double c, double s, double dst[3]);
// The first-axis rotation by the current first angle (rotary_angle_cos_sin).
void kin_rotate_axis1_by_current_angle(const double src[3], double dst[3]);
// The rotary chain by the current angles: HEAD R1 R2 v, other types R2plain R1 v.
void kin_rotate_by_current_angles(const double src[3], double dst[3]);
// X and Y turned by spindle_angle degrees about Z; Z copied; no axis sign.
void kin_rotate_xy_degrees(const double src[3], double dst[3]);

// ---- Forward kinematics and coordinate systems -------------------------------------------------------

// Tool tip in work coordinates and unit tool direction for a machine position.
void kin_tool_tip_from_machine_axes(const AxisPosition& m, double tip[3], double axis[3]);
// Tool direction for two rotary angles (degrees).
void kin_tool_axis_from_rotaries(double theta1, double theta2, double axis[3]);
// The rotary chain of a vector by the given angles (no clean-up, no axis-count test).
void kin_rotate_point_by_rotaries(double theta1, double theta2, const double src[3], double dst[3]);
// Distance of the tool point from the first and the second rotary axis.
void kin_rotary_radii(const AxisPosition& m, double radii[2]);
// Writes program_position from a tool point under tool centre point control.
void kin_shift_along_tool_axis(const double point[3], const double axis[3]);
void kin_work_to_program_coords(const double work[3], double program[3]);
void kin_program_to_work_coords(const double program[3], double work[3]);
void kin_subtract_work_offset(const AxisPosition& in, AxisPosition& out);
void kin_add_work_offset(const AxisPosition& in, AxisPosition& out);
// Work point to the machine frame for drawing and picking.
void kin_apply_rotary_view_transform(const double work[3], double display[3]);

// ---- Inverse kinematics -----------------------------------------------------------------------------

// Linear machine axes for a tool tip in work coordinates and two rotary angles (five-axis machines).
void kin_machine_axes_from_tool_tip(const double tip[3], double theta1, double theta2, double xyz[3]);
// The same for a programmed point with the programmed tool length offset.
void kin_machine_axes_from_program_point(const double point[3], double theta1, double theta2, double xyz[3]);
// Turns a point about the table pivots by the programmed table angles (tcp_table_angle_cos_sin).
void kin_unrotate_table_pivots(double p[3]);
// Undoes kin_unrotate_table_pivots.
void kin_rotate_table_pivots(double p[3]);

// ---- Stroke ranges and overtravel --------------------------------------------------------------------

// First enabled axis of configuration 0 outside its range (0-4), or -1; writes its letter.
int32_t kin_find_overtravel_axis(const AxisPosition& p);
// The overtravel axis over all configurations, or -1; writes its letter.
int32_t kin_check_overtravel(const AxisPosition& p);

// ---- Work offsets and rotary offset frames -----------------------------------------------------------

void kin_build_rotary_offset_frame(const AxisPosition& o, double origin[3], double rot[9], double scale,
                                   double triad[9]);
void kin_activate_work_offset();
void kin_build_setup_frame();
// Point relative to the active offset, turned back into program axes.
void kin_to_work_system(const double p[3], double out[3]);

// ---- Part-model placement at the machine position ----------------------------------------------------
// m is the machine position (its linear part is used), p a model point; results use the current angles.

// When placed is nonzero: p = matrix (p + translation); otherwise p is left. Serves the machine-part
// meshes (their model placement) and the work model (inverse rotation and inverse offset).
void kin_apply_model_placement(int32_t placed, const double translation[3], const double matrix[9], double p[3]);
// Turns with the head axis of a MIX machine, seen in the table frame.
void kin_place_point_turned_by_axis1(const AxisPosition& m, const double p[3], double out[3]);
// Turns with the first (outer) head axis, in machine coordinates.
void kin_place_point_mixed(const AxisPosition& m, const double p[3], double out[3]);
// Turns with both head axes of a HEAD machine, in machine coordinates.
void kin_place_point_turned_by_axis2(const AxisPosition& m, const double p[3], double out[3]);
// Carried by the machine, seen in the frame of the first table part (TABLE, MIX; others: untouched).
void kin_place_point_by_rotary_type(const AxisPosition& m, const double p[3], double out[3]);
// Carried by the machine, seen in the work frame of a TABLE machine.
void kin_place_point_turned_by_table_axes(const AxisPosition& m, const double p[3], double out[3]);
// Turned by the first rotary axis about the table pivot: tp + R1 (m + p - tp).
void kin_place_point_turned_by_table_axis1(const AxisPosition& m, const double p[3], double out[3]);

// ---- Tool-axis interpolation frame -------------------------------------------------------------------

// The tool-axis vector at step j of the current move; writes tool_axis_interp_angle.
void kin_step_tool_frame(const double p[3], double step_angle, int32_t j, double u[3], double o[3]);
// The vector turned by the current interpolation angle in the frame of u and n.
void kin_rotate_direction_spherical(const double u[3], const double n[3], double v[3]);

// ---- Rotary angle solving ----------------------------------------------------------------------------
// Solves the two rotary angles that point the tool along a tool axis vector. Candidates are worked out
// in radians; previous angles, limits and results are degrees. Called on the thread that runs the
// program (worker, path preview, interpreter); the solves share rotary_solution_count, so two callers
// must not overlap. Nothing here allocates; a warning may write to the warning file.

// Admissible candidates of the last kin_solve_rotary_angles call (0, 1 or 2); read by the next one.
extern int32_t rotary_solution_count;

// The rotary angles for tool axis v (need not be unit) after the previous angles, with the stroke
// limits of each rotary axis applied when its flag is set; chooses between two mirror solutions.
// No candidate gives (0, 0) and a warning entry. Sets rotary_solution_count.
void kin_solve_rotary_angles(const double v[3], const double previous[2], const int32_t stroke_flags[2],
                             const double limits1[2], const double limits2[2], double out[2]);
// The same for machines with an inclined or tilted rotary axis (kin_solve_rotary_angles hands them on).
void kin_solve_rotary_angles_tilted(const double v[3], const double previous[2], const int32_t stroke_flags[2],
                                    const double limits1[2], const double limits2[2], double out[2]);
// The rotary values of a block end for tool axis v: of the candidates inside the strokes of stroke
// configuration 0 the one with the least total angle. No candidate gives (0, 0) and a warning entry.
void kin_solve_rotary_angles_for_program(const double v[3], double out[2]);
// Moves candidate (radians) by whole turns to within half a turn of current (degrees), then, with
// use_limits, by whole turns into [min, max] (degrees; a range more than 1000 turns away leaves it
// there). 1 and the stored candidate, or 0 when the range cannot be reached or an angle is not
// finite (candidate unchanged).
int32_t kin_choose_rotary_turn(double current, int32_t use_limits, double min, double max, double* candidate);
// 1 when the two angles (radians) respect rotary_direction_restriction (A and B axes only), else 0.
int32_t kin_rotary_direction_allowed(double theta1, double theta2);
// Moves each angle (radians) whose axis has a stroke in configuration 0 and lies outside it by one
// turn into it; 1 when both pass, 0 otherwise.
int32_t kin_wrap_into_stroke(double* theta1, double* theta2);
