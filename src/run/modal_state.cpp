/*
 * Defines the interpreter's modal and per-block values as plain globals and restores them in one
 * function. The definitions give the state at program start, and nc_reset_modal_state assigns the
 * same values again, so both must change together. A variable added here without a line in the
 * reset would carry its value from one run into the next. Most values rest at zero; the exceptions
 * stand for a neutral or "none" state that zero would not express.
 */
#include "run/modal_state.h"
#include "run/axis_position.h"

#include <cstring>

int32_t incremental_mode = 0;
int32_t motion_kind = 0;
double tool_length_offset = 0.0;
int32_t plane_axis_first = 0;
int32_t plane_axis_second = 1;
int32_t plane_normal_axis = 2;
// Agrees with the three axis indices above: G17 is the XY plane, with first axis 0 (X), second
// axis 1 (Y) and normal 2 (Z). Changing one of the four defaults alone would make them disagree.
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
// The order is origin, rotation, inverse. Both matrices are the identity, which is its own
// inverse, so the frame changes no point.
TiltedPlaneFrame tilted_plane_frame = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
int32_t tilted_plane_active = 0;
double tilted_plane_angles[3] = {0.0, 0.0, 0.0};
int32_t rotary_direction_restriction = 0;
int32_t tool_from_comment = 0;
int32_t keep_comment_tool = 0;

int32_t dwell_block = 0;
int32_t cycle_positioning = 0;
int32_t machine_coordinate_block = 0;
int32_t machine_reference_code = 0;
int32_t length_comp_in_block = 0;
int32_t t_word_in_block = 0;
int32_t reference_return_kind = 0;
int32_t work_offset_changed = 0;
int32_t ijk_in_block = 0;
int32_t arc_direction_given = 0;
int32_t polar_block = 0;
int32_t pole_block = 0;
int32_t orientation_angles_in_block = 0;
int32_t rotary_word_in_block = 0;
int32_t rotary_incremental_in_block = 0;
int32_t g10_in_block = 0;
int32_t g10_active = 0;
int32_t g10_l_number = 0;
// -1 means no P word, which keeps a written P0 distinct from a missing one.
int32_t g10_p_number = -1;
int32_t g10_extended = 0;

int32_t decimal_mode = 0;
int32_t data_check_mode = 0;
uint8_t g_codes_used[NC_CODES_USED_MAX] = {};
uint8_t m_codes_used[NC_CODES_USED_MAX] = {};
int32_t sequence_number = 0;
int32_t block_program_number = 0;
int32_t w_word = 0;

int32_t reference_point_index = 0;
AxisPosition intermediate_point = {};
int32_t intermediate_point_flags[5] = {};
AxisPosition return_target = {};
int32_t return_target_flags[5] = {};

double programmed_feed = 0.0;
int32_t feed_memory_index = 0;
int32_t spindle_speed_word = 0;
double spindle_speed = 0.0;
int32_t spindle_direction = 0;
double spindle_axis_value = 0.0;
double spindle_axis_reached = 0.0;
double spindle_axis_block_start = 0.0;
int32_t rigid_tap_mode = 0;
double rigid_tap_speed = 0.0;
double rigid_tap_pitch = 0.0;

// Tool 0 is a number a program can write, so "no tool" is negative here and in block_tool_number.
int32_t requested_tool_number = -1;
int32_t block_tool_number = -1;
int32_t tool_length_comp_active = 0;
double active_holder_offset = 0.0;
double tool_tip_offset[3] = {};
int32_t g49_keep_state = 0;
int32_t lathe1_mode = 0;
int32_t lathe2_mode = 0;

// No cycle is code 80, as in G80, and not 0; a test for a modal cycle must compare with
// NC_NO_CYCLE.
int32_t canned_cycle_code = NC_NO_CYCLE;
double cycle_return_level = 0.0;
int32_t scaling_active = 0;
int32_t scaling_uniform = 0;
double scale_factor_uniform = 1.0;
double rotation_angle = 0.0;
int32_t rotation_centre_mode = 0;
int32_t tilted_plane_mode = 0;
int32_t plane_rotation_state = 0;
int32_t cylindrical_interpolation = 0;
int32_t osp_coordinate_mode = 0;
int32_t osp_y_axis_mode = 0;
int32_t osp_g71_pending = 0;
double taper_angle_first = 0.0, taper_angle_second = 0.0;
int32_t taper_kind_first = 0, taper_kind_second = 0;
int32_t comp_state = 0;

// Plain assignments only: nothing is allocated and no other module is called, so calling it twice
// gives the same state as calling it once.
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
    // Clears all five axes of all 201 entries; the reference in the loop makes the assignment
    // reach the array and not a copy.
    for (AxisPosition& a : work_offset_adjustments) a = AxisPosition{};
    scaling_centre[0] = scaling_centre[1] = scaling_centre[2] = 0.1;
    for (int32_t& f : nc_interpolation_flags) f = 0;
    // The identity has to be written out. An empty TiltedPlaneFrame would have zero matrices,
    // which turn every point into the origin.
    tilted_plane_frame = TiltedPlaneFrame{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    tilted_plane_active = 0;
    tilted_plane_angles[0] = tilted_plane_angles[1] = tilted_plane_angles[2] = 0.0;
    rotary_direction_restriction = 0;
    tool_from_comment = 0;
    keep_comment_tool = 0;

    // The block flags are cleared here as well, so no flag from the last block of an earlier run
    // is left standing before the first new block.
    dwell_block = cycle_positioning = machine_coordinate_block = machine_reference_code = 0;
    length_comp_in_block = t_word_in_block = reference_return_kind = work_offset_changed = 0;
    ijk_in_block = arc_direction_given = polar_block = pole_block = 0;
    orientation_angles_in_block = rotary_word_in_block = rotary_incremental_in_block = 0;
    g10_in_block = g10_active = g10_l_number = 0;
    // Kept out of the chained assignment above because its rest value is -1, not 0.
    g10_p_number = -1;
    g10_extended = 0;

    decimal_mode = 0;
    data_check_mode = 0;
    // sizeof covers the whole table because these are arrays: 200 one-byte marks. If they became
    // pointers, it would give only the size of a pointer.
    std::memset(g_codes_used, 0, sizeof g_codes_used);
    std::memset(m_codes_used, 0, sizeof m_codes_used);
    sequence_number = block_program_number = w_word = 0;

    reference_point_index = 0;
    intermediate_point = return_target = AxisPosition{};
    // Here sizeof counts bytes, not entries: five 32-bit flags are 20 bytes.
    std::memset(intermediate_point_flags, 0, sizeof intermediate_point_flags);
    std::memset(return_target_flags, 0, sizeof return_target_flags);

    programmed_feed = 0.0;
    feed_memory_index = 0;
    spindle_speed_word = 0;
    spindle_speed = 0.0;
    spindle_direction = 0;
    spindle_axis_value = spindle_axis_reached = spindle_axis_block_start = 0.0;
    rigid_tap_mode = 0;
    rigid_tap_speed = rigid_tap_pitch = 0.0;

    requested_tool_number = -1;
    block_tool_number = -1;
    tool_length_comp_active = 0;
    active_holder_offset = 0.0;
    // Zero bytes are 0.0 in the IEEE format of a double, so a byte fill is enough for the three
    // offsets.
    std::memset(tool_tip_offset, 0, sizeof tool_tip_offset);
    g49_keep_state = 0;
    lathe1_mode = lathe2_mode = 0;

    canned_cycle_code = NC_NO_CYCLE;
    cycle_return_level = 0.0;
    scaling_active = scaling_uniform = 0;
    // As a factor, 1.0 leaves lengths as they are, while 0.0 would shrink them to nothing.
    scale_factor_uniform = 1.0;
    rotation_angle = 0.0;
    rotation_centre_mode = 0;
    tilted_plane_mode = plane_rotation_state = 0;
    cylindrical_interpolation = osp_coordinate_mode = osp_y_axis_mode = osp_g71_pending = 0;
    taper_angle_first = taper_angle_second = 0.0;
    taper_kind_first = taper_kind_second = 0;
    comp_state = 0;
}
