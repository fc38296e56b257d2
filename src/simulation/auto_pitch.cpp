/*
 * Picks the work pitch by walking the candidate table against a cell budget and then derives the
 * move pitch from it. The count for a trial is plain arithmetic on the box corners, while the
 * outcome goes into the shared settings values, so the corners, budget and ratio must be set
 * first.
 */
#include "simulation/auto_pitch.h"
#include "definitions/settings.h"

#include <cmath>


const double auto_pitch_candidates[AUTO_PITCH_CANDIDATE_COUNT] = {
    0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5, 1.0,
    1.5,   2.0,   2.5,   3.0,  4.0,  5.0,   6.0,  7.0, 8.0, 9.0,  10.0};

namespace {

// Node count along one axis, at least 2; huge values are held at a bound so the product stays
// inside 64 bits (such a pitch never fits any budget).
int64_t node_count(double extent, double p)
{
    // Rounds the steps to the nearest whole number and adds the closing node: an extent of 10 at
    // pitch 0.1 gives 101.5, cut to 101 nodes.
    const double n = std::fabs(extent) / p + 1.5;
    // The negated test also catches NaN. With three axes at the bound the total is 6e18, still
    // inside int64_t.
    if (!(n < 1e9)) return 1000000000;
    const int64_t k = static_cast<int64_t>(n);
    return k < 2 ? 2 : k;
}

}  // namespace

int64_t sim_auto_pitch_cell_count(const double min_corner[3], const double max_corner[3], double p)
{
    const int64_t l = node_count(max_corner[0] - min_corner[0], p);
    const int64_t m = node_count(max_corner[1] - min_corner[1], p);
    const int64_t o = node_count(max_corner[2] - min_corner[2], p);
    return 2 * (l * m + (l + m) * o);
}

void sim_choose_auto_pitch() { sim_choose_auto_pitch_for(stock_min_corner, stock_max_corner); }

void sim_choose_auto_pitch_for(const double min_corner[3], const double max_corner[3])
{
    if (work_pitch_auto == 1) {
        for (double p : auto_pitch_candidates) {
            if (sim_auto_pitch_cell_count(min_corner, max_corner, p) <=
                static_cast<int64_t>(auto_pitch_cell_budget)) {
                initial_work_pitch = p;
                break;
            }
        }
        if (minimum_work_pitch > 0.0 && initial_work_pitch <= minimum_work_pitch) initial_work_pitch = minimum_work_pitch;
    }
    work_pitch = initial_work_pitch;
    if (move_pitch_auto == 1) sim_set_move_pitch(move_pitch_auto_ratio * work_pitch);
}

int32_t sim_set_move_pitch(double pitch)
{
    if (!(pitch > 0.0) || !std::isfinite(pitch)) return -1;
    move_pitch_length = pitch;
    return 1;
}
