// Values of the arc, offset and cycle topics (see frame_values_pending.h).
#include "nc/frame_values_pending.h"

#include <cstring>

double arc_radius = 0.0;
double arc_start_unit[3] = {};
double arc_end_unit[3] = {};
double arc_end_radius = 0.0;
double arc_sweep_angle = 0.0;
double arc_length = 0.0;
int32_t arc_mirror_pending = 0;
int32_t arc_centre_form = 0;
double polar_radius = 0.0;
double polar_angle = 0.0;
int32_t comp_side = 0;
double comp_radius = 0.0;
double tool_radius_delta = 0.0;
AxisPosition start_point = {};
AxisPosition lookahead_work_offset = {};
AxisPosition new_work_offset = {};
int32_t tilted_plane_state = 0;
int32_t cycle_incremental = 0;
double cycle_words[5] = {};
double cycle_initial_level = 0.0;
int32_t cycle_repeat_count = 1;
int32_t return_level_mode = 0;
int32_t heidenhain_cycle_code = 80;
double heidenhain_q_parameters[NC_Q_PARAMETER_COUNT] = {};
int32_t cycle_osp_peck_on = 0;
double cycle_osp_peck[3] = {};

void nc_reset_pending_frame_values()
{
    arc_radius = arc_end_radius = arc_sweep_angle = arc_length = 0.0;
    std::memset(arc_start_unit, 0, sizeof arc_start_unit);
    std::memset(arc_end_unit, 0, sizeof arc_end_unit);
    arc_mirror_pending = arc_centre_form = 0;
    polar_radius = polar_angle = 0.0;
    comp_side = 0;
    comp_radius = 0.0;
    tool_radius_delta = 0.0;
    start_point = lookahead_work_offset = new_work_offset = AxisPosition{};
    tilted_plane_state = 0;
    cycle_incremental = 0;
    std::memset(cycle_words, 0, sizeof cycle_words);
    cycle_initial_level = 0.0;
    cycle_repeat_count = 1;
    heidenhain_cycle_code = 80;
    cycle_osp_peck_on = 0;
    std::memset(cycle_osp_peck, 0, sizeof cycle_osp_peck);
}

// Real body comes with the dialect sub-parsers: the OSP OO88 call computes nothing yet.
void nc_osp_compute_work_offset(int32_t& pos, const char* line)
{
    (void)line;
    pos += 4;
}
