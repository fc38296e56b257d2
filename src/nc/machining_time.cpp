// Machining-time model (see machining_time.h).
#include "nc/machining_time.h"

#include <cmath>

#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/process_table.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"

double rapid_time = 0, cutting_time = 0, g0_time = 0, feed_time = 0;
double rapid_path_length = 0, cutting_path_length = 0, g0_path_length = 0, feed_path_length = 0;
TimeSegment time_segment{};

namespace {
constexpr double PI = 3.14159265358979323846;
}

void nc_add_process_time(double t) { process_times[nc_process_slot()] += t; }

// Time for distance d with a speed-up from vs to vt and a slow-down to ve. With d = 100, vs = ve =
// 10, vt = 100 and A = 980, each ramp takes 0.092 s over 5.05, and the remaining 89.9 at top speed
// brings the total to about 1.08 s.
double nc_move_time(double d, double vs, double vt, double ve, double a)
{
    // A speed of 0 counts as 10 per second, so a chain closed with an end speed of 0 is timed as
    // slowing to 10.
    if (vs == 0.0) vs = 10.0;
    if (vt == 0.0) vt = 10.0;
    if (ve == 0.0) ve = 10.0;
    if (!(vt > 0.0)) return 0.0;
    // No acceleration given: the move runs at its top speed throughout.
    if (!(a > 0.0)) return d / vt;
    const double A = a * 9800.0;
    const double td = (vt - ve) / A, sd = (vt + ve) / 2.0 * td;
    const double ta = (vt - vs) / A, sa = (vs + vt) / 2.0 * ta;
    if (d > sa + sd) return (d - sa - sd) / vt + td + ta;
    // Too short to reach vt: vp is the peak at which both ramps together cover exactly d. With d =
    // 5 in the example above, vp is about 70.7 and the time about 0.124 s.
    const double vp = std::sqrt(vs * vs / 2.0 + A * d + ve * ve / 2.0);
    return (vp - vs) / A + (vp - ve) / A;
}

// Speeds arrive per minute and are turned into per second for nc_move_time.
void nc_segment_time(int32_t kind, double length, double vs, double vt, double ve)
{
    vs /= 60.0;
    vt /= 60.0;
    ve /= 60.0;
    const TimeSegment& s = time_segment;
    double d = length, a = max_accelerations[0];
    // A single straight move is timed along its longest axis, with that axis's own acceleration
    // limit. For a move of 30, 40, 0 (length 50), k is 0.8, so distance and speeds shrink alike
    // and the time at constant speed stays the same. Longer chains keep the path length and the
    // limit of axis 0.
    if (kind == 1 && s.parts == 1 && length > 0.0) {
        const double dx = std::fabs(s.end[0] - s.start[0]), dy = std::fabs(s.end[1] - s.start[1]),
                     dz = std::fabs(s.end[2] - s.start[2]);
        int32_t axis = 2;
        if (dx >= dy && dx >= dz)
            axis = 0;
        else if (dy >= dx && dy >= dz)
            axis = 1;
        const double travel = axis == 0 ? dx : axis == 1 ? dy : dz;
        const double k = travel / length;
        d = travel;
        vs *= k;
        vt *= k;
        ve *= k;
        a = max_accelerations[axis];
    }
    const double t = nc_move_time(d, vs, vt, ve, a);
    feed_time += t;
    if (rapid_feedrate_threshold > vt * 60.0)
        cutting_time += t;
    else
        rapid_time += t;
    nc_add_process_time(t);
}

namespace {

// Books the length under the feed the chain was started with; a feed equal to the threshold counts
// as rapid.
void account_closed_chain()
{
    feed_path_length += time_segment.length;
    if (rapid_feedrate_threshold > time_segment.feed)
        cutting_path_length += time_segment.length;
    else
        rapid_path_length += time_segment.length;
}

// Reads the global axis positions, so they must already describe the move being added.
void start_chain(double x, double feed, double start_speed)
{
    TimeSegment& s = time_segment;
    s.parts = 1;
    for (int32_t k = 0; k < 3; ++k) {
        s.start[k] = previous_axis_position[k];
        s.end[k] = axis_position[k];
    }
    s.length = x;
    s.feed = feed;
    s.start_speed = start_speed;
}

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Joins moves into chains that are timed as one. p is compared with the q kept from the move
// before: a sharp corner closes the chain down to speed 0, a changed feed closes it at the lower
// feed, and otherwise the chain grows.
void nc_add_feed_move(double x, const double p[3], const double q[3], double feed)
{
    TimeSegment& s = time_segment;
    // A length of 0 means that no chain is open.
    if (s.length == 0.0) {
        start_chain(0.0, feed, 0.0);
        s.parts = 0;
        s.length = 0.0;
        s.parts += 1;
        s.length += x;
        for (int32_t k = 0; k < 3; ++k) s.end[k] = axis_position[k];
    } else {
        const double np = norm(p), nd = norm(s.direction);
        double angle = 180.0;
        if (np > 0.0 && nd > 0.0) {
            double c = (p[0] * s.direction[0] + p[1] * s.direction[1] + p[2] * s.direction[2]) / (np * nd);
            // Rounding can push the cosine just past 1, where acos would give NaN.
            c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
            angle = std::acos(c) * 180.0 / PI;
        }
        if (np == 0.0 || nd == 0.0 || angle > double(smooth_angle)) {
            for (int32_t k = 0; k < 3; ++k) s.end[k] = previous_axis_position[k];
            nc_segment_time(s.kind, s.length, s.start_speed, s.feed, 0.0);
            account_closed_chain();
            start_chain(x, feed, 0.0);
        } else if (feed != s.feed) {
            // Going from feed 1000 to 600, the old chain ends and the new one starts at 600.
            const double join = feed < s.feed ? feed : s.feed;
            for (int32_t k = 0; k < 3; ++k) s.end[k] = previous_axis_position[k];
            nc_segment_time(s.kind, s.length, s.start_speed, s.feed, join);
            account_closed_chain();
            start_chain(x, feed, join);
        } else {
            s.parts += 1;
            s.length += x;
            for (int32_t k = 0; k < 3; ++k) s.end[k] = axis_position[k];
        }
    }
    for (int32_t k = 0; k < 3; ++k) s.direction[k] = q[k];
    s.kind = motion_kind;
}

// An open chain is in no total yet, so this has to run before the times are read.
void nc_flush_time_segment()
{
    TimeSegment& s = time_segment;
    if (s.length > 0.0) {
        nc_segment_time(s.kind, s.length, s.start_speed, s.feed, 0.0);
        account_closed_chain();
    }
    s.length = s.start_speed = s.feed = 0.0;
    s.kind = s.parts = 0;
}

// Drops an open chain without counting it.
void nc_reset_machining_time()
{
    rapid_time = cutting_time = g0_time = feed_time = 0.0;
    rapid_path_length = cutting_path_length = g0_path_length = feed_path_length = 0.0;
    time_segment = TimeSegment{};
}
