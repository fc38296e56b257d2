// Asynchronous rapid moves (see rapid_profile.h).
#include "nc/rapid_profile.h"

#include <cmath>
#include <utility>

#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "run/axis_position.h"

// Holds one move at a time: nc_build_rapid_profile overwrites it and nc_rapid_profile_position
// reads it back.
RapidSubsteps rapid_substeps = {};

namespace {

// All linear axes advance by equal amounts until the shortest distance is used up, then the rest
// go on. From zero to X10 Y4 the sorted distances 0, 4, 10 give amounts 0, 4, 6 and the points X4
// Y4 and X10 Y4. A count left at 0 means no intermediate points.
void build_dogleg(const AxisPosition& start, const AxisPosition& end, int32_t& count)
{
    double d[5];
    int32_t moving = 0;
    for (int32_t a = 0; a < 5; ++a) {
        d[a] = std::fabs(end[a] - start[a]);
        if (d[a] > 0.0) ++moving;
    }
    if (moving <= 1) return;
    if (moving == 2) {
        double pair[2];
        int32_t k = 0;
        for (int32_t a = 0; a < 5; ++a)
            if (d[a] > 0.0) pair[k++] = d[a];
        // Two axes with equal distances arrive together, so the path is straight anyway.
        if (pair[0] == pair[1]) return;
    }
    double sorted[3] = {d[0], d[1], d[2]};
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2 - i; ++j)
            if (sorted[j] > sorted[j + 1]) std::swap(sorted[j], sorted[j + 1]);
    const double amounts[3] = {sorted[0], sorted[1] - sorted[0], sorted[2] - sorted[1]};
    const double largest = sorted[2];
    AxisPosition p = start;
    bool finished[3];
    for (int32_t a = 0; a < 3; ++a) finished[a] = d[a] == 0.0;
    double travelled = 0.0;
    for (double amount : amounts) {
        if (!(amount > 0.0)) continue;
        for (int32_t a = 0; a < 3; ++a) {
            if (finished[a]) {
                p[a] = end[a];
                continue;
            }
            p[a] += end[a] > start[a] ? amount : -amount;
            // The tolerance absorbs rounding from the summed amounts. An axis not marked finished
            // here would be moved past its end by the next leg.
            if (std::fabs(end[a] - p[a]) <= 1e-5) {
                p[a] = end[a];
                finished[a] = true;
            }
        }
        travelled += amount;
        // Rotary axes turn in proportion to the travel of the longest axis.
        const double f = largest > 0.0 ? travelled / largest : 1.0;
        // In a move of X10 Y4 the first leg ends at f = 0.4, so a rotary axis turning 90 degrees
        // stands at 36.
        for (int32_t r = 3; r < 5; ++r) p[r] = start[r] + (end[r] - start[r]) * f;
        if (count < NC_DOGLEG_POINTS) rapid_substeps.dogleg[count++] = p;
    }
    // The last point is set to the exact end, which removes what rounding is left.
    if (count > 0) rapid_substeps.dogleg[count - 1] = end;
}

// Axes with the same distance stay in step only if both values match; the comparison is exact.
bool equal_rates(int32_t i, int32_t j)
{
    return rapid_feedrates[i] == rapid_feedrates[j] && rapid_accelerations[i] == rapid_accelerations[j];
}

// Gives each linear axis its own speed curve and divides the longest axis time into equal steps.
// count is set only near the end, so an early return leaves it at 0 even if profile fields were
// written.
void build_time_profile(const AxisPosition& start, const AxisPosition& end, int32_t& count)
{
    AsyncRapidProfile& p = rapid_substeps.profile;
    double d[3];
    int32_t moving = 0;
    for (int32_t a = 0; a < 3; ++a) {
        d[a] = std::fabs(end[a] - start[a]);
        if (d[a] > 0.0) ++moving;
    }
    if (moving < 2) return;
    if (d[0] == d[1]) {
        if (d[2] == 0.0 && equal_rates(0, 1)) return;
        if (d[2] > 0.0 && equal_rates(0, 1) && equal_rates(1, 2)) return;
    } else if (d[1] == d[2]) {
        if (equal_rates(1, 2)) return;
    } else if (d[2] == d[0]) {
        if (equal_rates(2, 0)) return;
    }
    // Rates, accelerations and the pitch must be positive: no profile can be built otherwise.
    if (!(move_pitch_length > 0.0)) return;
    for (int32_t a = 0; a < 3; ++a)
        if (d[a] > 0.0 && !(rapid_feedrates[a] > 0.0f && rapid_accelerations[a] > 0.0f)) return;

    double longest_time = 0.0;
    int32_t k = 0;
    for (int32_t a = 0; a < 3; ++a) {
        const double v = double(rapid_feedrates[a]) / 60.0;
        const double acc = double(rapid_accelerations[a]) * 1000.0;
        p.start[a] = start[a];
        p.target[a] = end[a];
        p.distance[a] = d[a];
        p.speed[a] = v;
        p.acceleration[a] = acc;
        p.accel_time[a] = p.accel_distance[a] = p.decel_start_time[a] = p.end_time[a] = 0.0;
        p.cruise_distance[a] = 0.0;
        if (d[a] == 0.0) continue;
        // Speeding up and braking each take v * v / (2 * acc), so c is the distance left at full
        // speed. With v = 100, acc = 1000 and d = 50, c is 40, braking starts at 0.5 and the axis
        // stops at 0.6.
        const double c = d[a] - v * v / acc;
        p.cruise_distance[a] = c;
        // Too short to reach full speed: the axis speeds up over half the distance and brakes over
        // the other half. With v = 100, acc = 1000 and d = 2.5 each half takes 0.05.
        if (c <= 0.0) {
            p.accel_time[a] = std::sqrt(d[a] / acc);
            p.end_time[a] = 2.0 * p.accel_time[a];
            p.decel_start_time[a] = p.accel_time[a];
        } else {
            p.accel_time[a] = v / acc;
            p.decel_start_time[a] = p.accel_time[a] + c / v;
            p.end_time[a] = 2.0 * p.accel_time[a] + c / v;
            p.accel_distance[a] = acc * p.accel_time[a] * p.accel_time[a] / 2.0;
        }
        if (p.end_time[a] > longest_time) {
            longest_time = p.end_time[a];
            k = a;
        }
    }
    // The axis that takes longest sets the number of steps: 10 long at a pitch of 3 gives 4. Fewer
    // than two steps would add no point between start and end.
    const double steps = std::ceil(d[k] / move_pitch_length);
    if (!(steps >= 2.0)) return;
    if (steps > 1e7) return;  // a pitch this small for the move: keep it straight
    count = int32_t(steps);
    p.step_time = longest_time / steps;
    for (int32_t r = 0; r < 2; ++r) {
        p.rotary_start[r] = start[r + 3];
        p.rotary_target[r] = end[r + 3];
    }
}

}  // namespace

// The mode is stored even when nothing is built, while older points or profile values may remain.
// Ask for positions only when count comes back above 0, and pass that same count.
void nc_build_rapid_profile(int32_t mode, const AxisPosition& start, const AxisPosition& end, int32_t& count)
{
    count = 0;
    rapid_substeps.mode = mode;
    if (mode != 1 && mode != 2) return;
    if (rapid_path_line && run_mode > 3) return;
    if (tilted_plane_active > 0) return;
    if (mode == 1)
        build_dogleg(start, end, count);
    else
        build_time_profile(start, end, count);
}

void nc_rapid_profile_position(int32_t count, int32_t k, AxisPosition& out)
{
    if (rapid_substeps.mode == 1) {
        // Points are numbered from 1; outside the range out keeps the caller's value.
        if (k >= 1 && k <= count && k <= NC_DOGLEG_POINTS) out = rapid_substeps.dogleg[k - 1];
        return;
    }
    const AsyncRapidProfile& p = rapid_substeps.profile;
    // The last step returns the stored targets, so the move ends exactly there and not at a
    // computed value.
    if (k >= count) {
        for (int32_t a = 0; a < 3; ++a) out[a] = p.target[a];
        for (int32_t r = 0; r < 2; ++r) out[r + 3] = p.rotary_target[r];
        return;
    }
    const double t = k * p.step_time;
    for (int32_t a = 0; a < 3; ++a) {
        const double d = p.distance[a], acc = p.acceleration[a];
        double s;
        if (d == 0.0) {
            out[a] = p.start[a];
            continue;
        }
        if (t <= p.accel_time[a]) {
            s = acc * t * t / 2.0;
        } else if (p.cruise_distance[a] > 0.0 && t <= p.decel_start_time[a]) {
            s = p.accel_distance[a] + (t - p.accel_time[a]) * p.speed[a];
        } else if (t < p.end_time[a]) {
            // Braking is worked out backwards from the stop: with d = 50, acc = 1000 and an end at
            // 0.6, t = 0.55 leaves 1.25 to go, so s is 48.75.
            const double r = p.end_time[a] - t;
            s = d - acc * r * r / 2.0;
        } else {
            out[a] = p.target[a];
            continue;
        }
        out[a] = p.target[a] > p.start[a] ? p.start[a] + s : p.start[a] - s;
    }
    // Rotary axes turn evenly over the steps, without the speed curve of the linear axes.
    const double f = double(k) / double(count);
    for (int32_t r = 0; r < 2; ++r) out[r + 3] = p.rotary_start[r] + (p.rotary_target[r] - p.rotary_start[r]) * f;
}

// Mode, points and profile keep their values until the next build.
void nc_reset_rapid_substeps()
{
    rapid_substeps.count = 0;
    rapid_substeps.next = 0;
}
