/*
 * Holds the interpreter's modal values as plain globals and puts them back to their start-up state
 * on request. nc_select_plane_axes turns the plane code in active_plane into three machine axis
 * indices, so a caller sets active_plane first and calls it afterwards. The reset writes the axes
 * of plane 17 directly, without consulting the controller's plane codes. Initialisers and reset
 * repeat the same values, so a changed default belongs in both.
 */
#include "nc/modal_state.h"

#include "definitions/controller.h"

int32_t incremental_mode = 0;
int32_t motion_kind = 0;
double tool_length_offset = 0.0;
int32_t plane_axis_first = 0;
int32_t plane_axis_second = 1;
int32_t plane_normal_axis = 2;
int32_t active_plane = 17;
int32_t tool_length_axis = 2;
int32_t cut_enabled = 1;
int32_t tcp_mode = 0;
int32_t lathe_mode = 0;
int32_t run_type_memory = 0;
int32_t rotary_axis_locked[2] = {};
int32_t radius_offset_alarm = 0;
AxisPosition work_offset_adjustments[201] = {};
double scaling_centre[3] = {0.1, 0.1, 0.1};
int32_t nc_interpolation_flags[3] = {};
TiltedPlaneFrame tilted_plane_frame = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
int32_t tilted_plane_active = 0;
double tilted_plane_angles[3] = {0.0, 0.0, 0.0};
int32_t rotary_direction_restriction = 0;
int32_t tool_from_comment = 0;
int32_t keep_comment_tool = 0;

void nc_select_plane_axes()
{
    // The sign only marks a reversed plane, so matching uses the magnitude. With plane_code_zx =
    // -18, a programmed 18 matches through -p and leaves active_plane at -18 with axes 2, 0 and
    // normal 1.
    const int32_t p = active_plane < 0 ? -active_plane : active_plane;
    if (plane_code_xy == p || plane_code_xy == -p) {
        active_plane = plane_code_xy == p ? 17 : -17;
        plane_axis_first = 0;
        plane_axis_second = 1;
        plane_normal_axis = 2;
    } else if (plane_code_zx == p || plane_code_zx == -p) {
        active_plane = plane_code_zx == p ? 18 : -18;
        plane_axis_first = 2;
        plane_axis_second = 0;
        plane_normal_axis = 1;
    } else {
        // No match is required here: any code the first two tests leave over takes the YZ axes,
        // and active_plane is +19 only if plane_code_yz equals p.
        plane_axis_first = 1;
        plane_axis_second = 2;
        plane_normal_axis = 0;
        active_plane = plane_code_yz == p ? 19 : -19;
    }
}

void nc_reset_modal_state()
{
    incremental_mode = 0;
    motion_kind = 0;
    tool_length_offset = 0.0;
    plane_axis_first = 0;
    plane_axis_second = 1;
    plane_normal_axis = 2;
    active_plane = 17;
    tool_length_axis = 2;
    cut_enabled = 1;
    tcp_mode = 0;
    lathe_mode = 0;
    run_type_memory = 0;
    rotary_axis_locked[0] = rotary_axis_locked[1] = 0;
    radius_offset_alarm = 0;
    for (AxisPosition& a : work_offset_adjustments) a = AxisPosition{};
    scaling_centre[0] = scaling_centre[1] = scaling_centre[2] = 0.1;
    for (int32_t& f : nc_interpolation_flags) f = 0;
    // Rotation and inverse are replaced together, both by the identity, so that they stay a
    // matching pair.
    tilted_plane_frame = TiltedPlaneFrame{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    tilted_plane_active = 0;
    tilted_plane_angles[0] = tilted_plane_angles[1] = tilted_plane_angles[2] = 0.0;
    rotary_direction_restriction = 0;
    tool_from_comment = 0;
    keep_comment_tool = 0;
}
