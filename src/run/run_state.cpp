#include "run/run_state.h"

#include <cstring>

std::atomic<int32_t> run_mode{0};
int32_t process_index = 0;
int32_t process_cut_flags[PROCESS_MAX] = {};
int32_t cut_end_values[2] = {0, 0};
uint8_t cut_end_attributes[2] = {0, 0};
int32_t cycle_rapid_in_hole = 0;
int32_t data_check_running = 0;
int32_t work_ignored = 0;
int32_t material_removed = 0;
double step_removed_volume = 0.0;
double spindle_angle = 0.0;
InterferencePositionSnapshot interference_position_snapshot = {-1, {}, {}, {}, {}, {}};
double measured_height = 0.0;
double measured_tip_width = 0.0;
double measured_centre_height = 0.0;
int32_t length_exceeded_hit = 0;
int32_t bottom_cut_hit = 0;
double needed_neck_length = 0.0;
double needed_taper_length = 0.0;
double needed_length = 0.0;
double needed_gauge_length = 0.0;
int32_t taper_hit = 0;
int32_t arbor_hit = 0;
int32_t taper_report_pair_code = 0;
int32_t arbor_head_report_pair_code = 0;

int32_t sim_set_process_cut_flag()
{
    if (process_index < 0 || process_index >= PROCESS_MAX) return 0;
    process_cut_flags[process_index] = 1;
    return 1;
}

int32_t sim_process_cut_flag(int32_t i)
{
    if (i < 0 || i >= PROCESS_MAX) return 0;
    return process_cut_flags[i];
}

void sim_reset_tool_measurements()
{
    measured_height = 0.0;
    measured_tip_width = 0.0;
    measured_centre_height = 0.0;
    needed_neck_length = 0.0;
    needed_taper_length = 0.0;
    needed_length = 0.0;
    needed_gauge_length = 0.0;
    taper_report_pair_code = 0;
    arbor_head_report_pair_code = 0;
}

void sim_reset_run_state()
{
    run_mode = 0;
    process_index = 0;
    std::memset(process_cut_flags, 0, sizeof process_cut_flags);
    cut_end_values[0] = cut_end_values[1] = 0;
    cut_end_attributes[0] = cut_end_attributes[1] = 0;
    cycle_rapid_in_hole = 0;
    work_ignored = 0;
    material_removed = 0;
    step_removed_volume = 0.0;
    spindle_angle = 0.0;
    length_exceeded_hit = 0;
    bottom_cut_hit = 0;
    taper_hit = 0;
    arbor_hit = 0;
    interference_position_snapshot = InterferencePositionSnapshot{-1, {}, {}, {}, {}, {}};
    sim_reset_tool_measurements();
}
