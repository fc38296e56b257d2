// The upward calls of the core's lower layers, each starting at its routine (see run/core_hooks.h).
#include "run/core_hooks.h"

#include "machine/kinematics.h"
#include "nc/cycle800.h"
#include "nc/tool_offsets.h"
#include "simulation/plugin_manager.h"
#include "simulation/position_update.h"
#include "simulation/report_warning.h"
#include "simulation/run_control.h"
#include "simulation/status_texts.h"
#include "workmodel/geometry.h"
#include "workmodel/work_cut_mesh.h"
#include "run/axis_position.h"

// The address of a function is a constant, so these pointers are set before any dynamic
// initialiser runs, and code that runs during start-up can already call through them. C++ does not
// implicitly convert a function pointer to one with other parameters or another result, so a
// changed routine needs its hook's type changed in step.
int32_t (*plugin_open_nc_program_hook)() = plugin_open_nc_program;
void (*plugin_close_nc_program_hook)() = plugin_close_nc_program;
int32_t (*pump_messages_hook)() = sim_pump_messages;
void (*update_main_title_hook)() = sim_update_main_title;
void (*update_current_position_hook)() = sim_update_current_position;
void (*warn_long_rotary_move_hook)(double, double, double, double) = report_warn_long_rotary_move;
void (*warn_no_rotary_solution_hook)(double, double, double) = report_warn_no_rotary_solution;
void (*activate_work_offset_hook)() = kin_activate_work_offset;
void (*build_setup_frame_hook)() = kin_build_setup_frame;
void (*axis_sin_cos_hook)(double, int32_t, double*, double*) = kin_axis_sin_cos;
// The result is a float, unlike the double of the cycle800 hook, so a caller computing in double
// gets about seven significant digits from it.
float (*control_point_offset_hook)() = nc_compute_control_point_offset;
void (*tilted_tool_offset_hook)(double) = nc_compute_tilted_tool_offset;
// The bounds in double[4] and double[8] are not checked: array parameters decay to double*, so the
// caller has to bring an output buffer of the full length.
int (*solve_quadratic_hook)(double, double, double, double[4]) = geom_solve_quadratic;
int (*solve_quartic_hook)(double, double, double, double, double, double[8]) = geom_solve_quartic;
void (*prepare_mesh_tool_lists_hook)() = work_prepare_mesh_tool_lists;
double (*cycle800_axis_angle_hook)(double) = nc_cycle800_axis_angle;
void (*apply_model_placement_hook)(int32_t, const double[3], const double[9], double[3]) = kin_apply_model_placement;
void (*place_point_turned_by_axis1_hook)(const AxisPosition&, const double[3], double[3]) =
    kin_place_point_turned_by_axis1;
void (*place_point_turned_by_axis2_hook)(const AxisPosition&, const double[3], double[3]) =
    kin_place_point_turned_by_axis2;
void (*place_point_turned_by_table_axis1_hook)(const AxisPosition&, const double[3], double[3]) =
    kin_place_point_turned_by_table_axis1;
void (*rotate_xy_degrees_hook)(const double[3], double[3]) = kin_rotate_xy_degrees;
