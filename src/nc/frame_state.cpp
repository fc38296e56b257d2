// Modal values of the arc, offset, coordinate-system, tilted-plane and cycle words (see
// frame_state.h).
#include "nc/frame_state.h"

#include <cstring>

#include "definitions/controller.h"
#include "run/modal_state.h"
#include "run/axis_position.h"

int32_t programmed_plane = 17;
double ijk_accumulated[3] = {};
double wire_ijk[3] = {};
int32_t arc_centre_form = 0;
double arc_radius = 0.0;
int32_t arc_radius_in_block = 0;
double arc_start_unit[3] = {};
double arc_end_unit[3] = {};
double arc_end_radius = 0.0;
double arc_sweep_angle = 0.0;
double arc_length = 0.0;
double arc_plane_normal[3] = {0.0, 0.0, 1.0};
double arc_helix_rise = 0.0;
double arc_frame_vector[3] = {};
int32_t arc_mirror_pending = 0;
int32_t cylindrical_mode_kind = 0;
int32_t cylindrical_axis = 0;
double cylinder_mm_per_degree = 0.0;
int32_t polar_interpolation_state = 0;
char nurbs_knot_letter = 'K';
double polar_radius = 0.0;
double polar_angle = 0.0;

double tool_length_offset_copy = 0.0;
int32_t& offset_recompute_state = g49_keep_state;
int32_t machine_axis_interpolation = 0;
int32_t tcp_rotation_mode = 0;
double tcp_rotation_vector[3] = {0.0, 0.0, 0.0};
int32_t tcp_frame_flag = 0;
int32_t active_h_code = 0;
int32_t active_d_code = 0;
int32_t comp_side = 0;
double comp_radius = 0.0;
int32_t comp_corner_arc = 0;
int32_t tcp_transition = 0;
double saved_tool_axis[3] = {0.0, 0.0, 1.0};
int32_t tilted_tool_offset_state = 0;
int32_t tilted_tool_angle_mode = 0;
int32_t orientation_deferral = 0;
double wire_taper_angle_default = 0.0;
double tool_vector_words[3] = {};
int32_t orientation_by_angles = 0;
double orientation_angles[3] = {};
double tool_axis_start[3] = {0.0, 0.0, 1.0};
double tool_axis_end[3] = {0.0, 0.0, 1.0};
double tool_axis_change[3] = {};
double tool_length_delta = 0.0;
double tool_radius_delta = 0.0;

AxisPosition g92_shift = {};
AxisPosition lookahead_work_offset = {};
AxisPosition new_work_offset = {};
int32_t g92_start_point_set = 0;
AxisPosition start_point = {};
int32_t osp_g16_entry = -1;
int32_t mirror_active = 0;
int32_t mirror_axes[3] = {};
double mirror_centre[3] = {};
int32_t mirror_word_in_block = 0;
int32_t mirror_cancel_in_block = 0;
int32_t mirror_code_in_block = 0;
int32_t rotation3d_count = 0;
double rotation3d_centres[NC_ROTATION_MAX][3] = {};
double rotation3d_angles[NC_ROTATION_MAX] = {};
int32_t rotation3d_modes[NC_ROTATION_MAX] = {};
int32_t rotation3d_axes[NC_ROTATION_MAX][3] = {{0, 1, 2}, {0, 1, 2}};
double rotation3d_sin[NC_ROTATION_MAX] = {};
double rotation3d_cos[NC_ROTATION_MAX] = {1.0, 1.0};
int32_t plane_rotation_axes[3] = {0, 1, 2};
double rotation_cos = 1.0, rotation_sin = 0.0;
int32_t tilted_plane_state = 0;
int32_t tilted_plane_changed = 0;
double tilted_plane_euler_angles[3] = {};
int32_t tilted_plane_m_word = 0;
int32_t tilted_plane_q_word = 0;
int32_t osp_tilt_code = 0;
int32_t osp_tilt_code_default = 313;
double (&tilted_plane_matrix)[9] = tilted_plane_frame.rotation;
double (&tilted_plane_inverse)[9] = tilted_plane_frame.inverse;
double (&tilted_plane_origin)[3] = tilted_plane_frame.origin;

int32_t cycle800_retract = 0;
char cycle800_frame_name[NC_CYCLE800_NAME_MAX + 1] = {};
int32_t cycle800_state_digits[6] = {};
int32_t cycle800_mode = 0;
double cycle800_values[9] = {};
int32_t cycle800_direction = 0;
int32_t cycle800_last = 0;

int32_t cycle_incremental = 0;
int32_t cycle_r_incremental = 0;
int32_t cycle_z_incremental = 0;
int32_t cycle_r_in_block = 0;
int32_t cycle_z_in_block = 0;
int32_t cycle_code_in_block = 0;
double cycle_words[5] = {};
double cycle_initial_level = 0.0;
int32_t cycle_repeat_count = 1;
int32_t return_level_mode = 0;
int32_t heidenhain_cycle_code = 80;
double heidenhain_cycle_feed = 0.0;
double heidenhain_q_parameters[NC_Q_PARAMETER_COUNT] = {};
int32_t cycle_osp_peck_on = 0;
int32_t cycle_osp_q_seen = 0;
double cycle_osp_peck[3] = {};

void nc_reset_frame_state()
{
    const AxisPosition zero = {};
    programmed_plane = 17;
    for (int32_t k = 0; k < 3; ++k) {
        ijk_accumulated[k] = wire_ijk[k] = arc_start_unit[k] = arc_end_unit[k] = arc_frame_vector[k] = 0.0;
        arc_plane_normal[k] = k == 2 ? 1.0 : 0.0;
        saved_tool_axis[k] = tool_axis_start[k] = tool_axis_end[k] = k == 2 ? 1.0 : 0.0;
        tool_vector_words[k] = orientation_angles[k] = tool_axis_change[k] = 0.0;
        mirror_axes[k] = 0;
        mirror_centre[k] = 0.0;
        tilted_plane_euler_angles[k] = 0.0;
        cycle_osp_peck[k] = 0.0;
        plane_rotation_axes[k] = k;
    }
    arc_centre_form = 0;
    arc_radius_in_block = 0;
    arc_radius = arc_end_radius = arc_sweep_angle = arc_length = arc_helix_rise = 0.0;
    arc_mirror_pending = 0;
    cylindrical_mode_kind = cylindrical_axis = 0;
    cylinder_mm_per_degree = 0.0;
    polar_interpolation_state = 0;
    nurbs_knot_letter = 'K';
    polar_radius = polar_angle = 0.0;

    tool_length_offset_copy = 0.0;
    offset_recompute_state = 0;
    machine_axis_interpolation = 0;
    tcp_rotation_mode = 0;
    tcp_rotation_vector[0] = tcp_rotation_vector[1] = tcp_rotation_vector[2] = 0.0;
    tcp_frame_flag = 0;
    active_h_code = active_d_code = 0;
    comp_side = 0;
    comp_radius = 0.0;
    comp_corner_arc = tcp_transition = 0;
    tilted_tool_offset_state = tilted_tool_angle_mode = orientation_deferral = 0;
    orientation_by_angles = 0;
    tool_length_delta = tool_radius_delta = 0.0;

    g92_shift = lookahead_work_offset = new_work_offset = start_point = zero;
    g92_start_point_set = 0;
    osp_g16_entry = -1;
    mirror_active = 0;
    mirror_word_in_block = 0;
    mirror_cancel_in_block = 0;
    mirror_code_in_block = 0;
    rotation3d_count = 0;
    for (int32_t r = 0; r < NC_ROTATION_MAX; ++r) {
        rotation3d_angles[r] = rotation3d_sin[r] = 0.0;
        rotation3d_cos[r] = 1.0;
        rotation3d_modes[r] = 0;
        for (int32_t k = 0; k < 3; ++k) {
            rotation3d_centres[r][k] = 0.0;
            rotation3d_axes[r][k] = k;
        }
    }
    rotation_cos = 1.0;
    rotation_sin = 0.0;
    tilted_plane_state = tilted_plane_changed = 0;
    tilted_plane_m_word = tilted_plane_q_word = 0;
    osp_tilt_code = osp_tilt_code_default;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(tilted_plane_matrix, identity, sizeof identity);
    std::memcpy(tilted_plane_inverse, identity, sizeof identity);
    tilted_plane_origin[0] = tilted_plane_origin[1] = tilted_plane_origin[2] = 0.0;

    cycle800_retract = 0;
    std::memset(cycle800_frame_name, 0, sizeof cycle800_frame_name);
    std::memset(cycle800_state_digits, 0, sizeof cycle800_state_digits);
    cycle800_mode = 0;
    std::memset(cycle800_values, 0, sizeof cycle800_values);
    cycle800_direction = cycle800_last = 0;

    cycle_incremental = 0;
    cycle_r_incremental = cycle_z_incremental = 0;
    cycle_r_in_block = cycle_z_in_block = cycle_code_in_block = 0;
    std::memset(cycle_words, 0, sizeof cycle_words);
    cycle_initial_level = 0.0;
    cycle_repeat_count = 1;
    return_level_mode = return_level_default;
    heidenhain_cycle_code = 80;
    heidenhain_cycle_feed = 0.0;
    std::memset(heidenhain_q_parameters, 0, sizeof heidenhain_q_parameters);
    cycle_osp_peck_on = cycle_osp_q_seen = 0;
}
