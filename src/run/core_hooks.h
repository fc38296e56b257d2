// Calls from the lower layers of the core into upper ones. A definition-file reader, the
// interpreter or a work-file routine that must make an upper layer act (pump the window's
// messages, rebuild the machine's setup frame, warn in the report, ...) calls through one of these
// pointers and never includes the upper folder. Each pointer is defined in simulation/core_hooks.cpp
// and starts pointing at its upper-layer routine, so every program and test that links the core
// gets the same behaviour; a test may point one elsewhere and must put it back. Read from any
// thread, written only while no run is on.
#pragma once

#include <cstdint>

#include "run/axis_position.h"

// Opens and closes the NC program in the selected reader plug-in (open: 1 when one was opened).
extern int32_t (*plugin_open_nc_program_hook)();
extern void (*plugin_close_nc_program_hook)();
// The window's message pump during long work (1 when the user asked to stop).
extern int32_t (*pump_messages_hook)();
// Rewrites the main window title from the run state.
extern void (*update_main_title_hook)();
// Derives the machine position and the tool axis from the program position.
extern void (*update_current_position_hook)();
// The report warnings of the rotary solution.
extern void (*warn_long_rotary_move_hook)(double a1, double b1, double a2, double b2);
extern void (*warn_no_rotary_solution_hook)(double i, double j, double k);
// The machine's work offset and setup frame, rebuilt after a controller or machine file is read.
extern void (*activate_work_offset_hook)();
extern void (*build_setup_frame_hook)();
// Sine and cosine of a rotary angle with the axis sign, exact at the quarter turns.
extern void (*axis_sin_cos_hook)(double angle, int32_t sign, double* sine, double* cosine);
// The tool's control-point offset and its offset on a tilted head, at tool selection.
extern float (*control_point_offset_hook)();
extern void (*tilted_tool_offset_hook)(double b_angle);
// The polynomial solvers of the tool's derived shape values.
extern int (*solve_quadratic_hook)(double a, double b, double c, double roots[4]);
extern int (*solve_quartic_hook)(double a, double b, double c, double d, double e, double roots[8]);
// Builds the mesh tool's line lists for the current work when a mesh tool is defined and they are
// missing (after a tool table read).
extern void (*prepare_mesh_tool_lists_hook)();
// The rotary angle of a swivel cycle's axis.
extern double (*cycle800_axis_angle_hook)(double angle);
// Placement of the mesh tool's points by the machine's rotary axes and the table placement.
extern void (*apply_model_placement_hook)(int32_t placed, const double translation[3], const double matrix[9],
                                          double p[3]);
extern void (*place_point_turned_by_axis1_hook)(const AxisPosition& m, const double p[3], double out[3]);
extern void (*place_point_turned_by_axis2_hook)(const AxisPosition& m, const double p[3], double out[3]);
extern void (*place_point_turned_by_table_axis1_hook)(const AxisPosition& m, const double p[3], double out[3]);
extern void (*rotate_xy_degrees_hook)(const double src[3], double dst[3]);
