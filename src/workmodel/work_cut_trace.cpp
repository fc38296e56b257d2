#include "workmodel/work_cut_trace.h"

#include "definitions/settings.h"
#include "workmodel/work_cut.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The last steps kept: a ring of this many (some 4 MB).
constexpr int64_t kTraceMax = int64_t{1} << 16;

struct TraceStep {
    double tip[3];
    double axis[3];
    double radius;
    double floor;
    double slack;  // how far outside the sweep from the step before a point may lie (arcs: their sagitta)
    bool linked;   // the sweep from the step recorded before it
};

std::vector<TraceStep> trace_ring;
int64_t trace_total = 0;  // steps recorded since the last clear (the newest is trace_total - 1)

// The last feed step, recorded or not, and whether it is the newest of the ring.
TraceStep pending{};
double pending_before[3] = {0, 0, 0};  // the tip of the feed step before it, on the same arc
bool pending_before_valid = false;
bool pending_valid = false;
bool pending_recorded = false;
bool pending_cut = false;

thread_local int64_t last_hit = -1;

// The work the steps cut: origin, pitch and node counts.
double bound_work[7] = {0, 0, 0, 0, 0, 0, 0};

void push(const TraceStep& s)
{
    if (trace_ring.empty()) trace_ring.resize(static_cast<size_t>(kTraceMax));
    trace_ring[static_cast<size_t>(trace_total % kTraceMax)] = s;
    ++trace_total;
}

bool same_outline(const TraceStep& a, const TraceStep& b)
{
    return a.radius == b.radius && a.floor == b.floor && std::fabs(a.axis[0] - b.axis[0]) <= 1e-12 &&
           std::fabs(a.axis[1] - b.axis[1]) <= 1e-12 && std::fabs(a.axis[2] - b.axis[2]) <= 1e-12;
}

// Whether p lies within the sweep of the outline s from `from` (nullptr: s alone) to s's tip: some
// s in [0, 1] of the way puts p no farther than the slack from the axis's cylinder of the radius
// and no lower than the floor less the slack.
bool in_sweep(const TraceStep& s, const double* from, const double p[3])
{
    const double* a = s.axis;
    const double* t0 = from != nullptr ? from : s.tip;
    double w[3];
    double d[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = p[k] - t0[k];
        d[k] = s.tip[k] - t0[k];
    }
    const double w_ax = w[0] * a[0] + w[1] * a[1] + w[2] * a[2];
    const double d_ax = d[0] * a[0] + d[1] * a[1] + d[2] * a[2];
    double wp[3];
    double dp[3];
    for (int k = 0; k < 3; ++k) {
        wp[k] = w[k] - a[k] * w_ax;
        dp[k] = d[k] - a[k] * d_ax;
    }
    const double r = s.radius + (from != nullptr ? s.slack : kTraceSlack);
    const double qa = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
    const double qb = wp[0] * dp[0] + wp[1] * dp[1] + wp[2] * dp[2];
    const double qc = wp[0] * wp[0] + wp[1] * wp[1] + wp[2] * wp[2] - r * r;
    double s_lo = 0.0;
    double s_hi = 1.0;
    if (qa > 1e-18) {
        const double disc = qb * qb - qa * qc;
        if (!(disc >= 0.0)) return false;
        const double root = std::sqrt(disc);
        s_lo = std::fmax(0.0, (qb - root) / qa);
        s_hi = std::fmin(1.0, (qb + root) / qa);
        if (!(s_lo <= s_hi)) return false;
    } else if (!(qc <= 0.0)) {
        return false;
    }
    // The height above the tip, w_ax - s d_ax, is greatest at one end of [s_lo, s_hi].
    const double height = d_ax > 0.0 ? w_ax - s_lo * d_ax : w_ax - s_hi * d_ax;
    return height >= s.floor - (from != nullptr ? s.slack : kTraceSlack);
}

bool step_holds(int64_t n, const double p[3])
{
    const TraceStep& s = trace_ring[static_cast<size_t>(n % kTraceMax)];
    const TraceStep* before =
        s.linked && n > 0 && n - 1 >= trace_total - kTraceMax ? &trace_ring[static_cast<size_t>((n - 1) % kTraceMax)] : nullptr;
    return in_sweep(s, before != nullptr ? before->tip : nullptr, p);
}

bool holds_point(const double p[3])
{
    if (trace_total == 0) return false;
    const int64_t oldest = trace_total > kTraceMax ? trace_total - kTraceMax : 0;
    // The steps near the last one that held a point first: the pieces of one rapid step lie
    // together, and so do the feed steps that cut them.
    const int64_t hit = last_hit;
    if (hit >= oldest && hit < trace_total) {
        for (int64_t n = hit; n < trace_total && n <= hit + 8; ++n)
            if (step_holds(n, p)) {
                last_hit = n;
                return true;
            }
        for (int64_t n = hit - 1; n >= oldest && n >= hit - 8; --n)
            if (step_holds(n, p)) {
                last_hit = n;
                return true;
            }
    }
    for (int64_t n = trace_total - 1; n >= oldest; --n)
        if (step_holds(n, p)) {
            last_hit = n;
            return true;
        }
    return false;
}

}  // namespace

void work_cut_trace_clear()
{
    trace_total = 0;
    std::memset(bound_work, 0, sizeof bound_work);
    pending_valid = false;
    pending_before_valid = false;
    pending_recorded = false;
    pending_cut = false;
}

void work_cut_trace_bind(const double origin[3], double pitch, int32_t nx, int32_t ny, int32_t nz)
{
    const double now[7] = {origin[0], origin[1], origin[2], pitch, static_cast<double>(nx), static_cast<double>(ny),
                           static_cast<double>(nz)};
    if (std::memcmp(bound_work, now, sizeof now) != 0) work_cut_trace_clear();
    std::memcpy(bound_work, now, sizeof now);
}

void work_cut_trace_feed(const double tip[3], const double axis[3], double radius, double floor, bool cut, bool arc)
{
    TraceStep s{};
    s.slack = kTraceSlack;
    std::memcpy(s.tip, tip, sizeof s.tip);
    std::memcpy(s.axis, axis, sizeof s.axis);
    s.radius = radius;
    s.floor = floor;
    bool ok = std::isfinite(radius) && std::isfinite(floor);
    for (int k = 0; k < 3; ++k) ok = ok && std::isfinite(tip[k]) && std::isfinite(axis[k]);
    if (!ok) {
        work_cut_trace_break();
        return;
    }
    // Steps of one move lie no farther apart than the move pitch; a longer leap (a step that was
    // not cut between them) is no sweep.
    double gap2 = 0.0;
    for (int k = 0; k < 3; ++k) gap2 += (tip[k] - pending.tip[k]) * (tip[k] - pending.tip[k]);
    const double leap = 2.0 * move_pitch_length + 1e-6;
    const bool follows = pending_valid && same_outline(pending, s) && move_pitch_length > 0.0 && gap2 <= leap * leap;
    // An arc is cut along the chords between its steps, but its sweep bulges past them by their
    // sagitta, a quarter of the distance of the middle one of three steps from the line through
    // the other two: the sweep of the chord is widened by that (at most the scallop allowance).
    double sagitta = 0.0;
    if (arc && follows && pending_before_valid) {
        double ac[3];
        double ab[3];
        for (int k = 0; k < 3; ++k) {
            ac[k] = tip[k] - pending_before[k];
            ab[k] = pending.tip[k] - pending_before[k];
        }
        const double cx = ab[1] * ac[2] - ab[2] * ac[1];
        const double cy = ab[2] * ac[0] - ab[0] * ac[2];
        const double cz = ab[0] * ac[1] - ab[1] * ac[0];
        const double len2 = ac[0] * ac[0] + ac[1] * ac[1] + ac[2] * ac[2];
        if (len2 > 0.0) {
            const double h = std::sqrt((cx * cx + cy * cy + cz * cz) / len2);
            if (std::isfinite(h)) sagitta = std::fmin(0.3 * h, kTraceSagittaMost);
        }
        s.slack = kTraceSlack + sagitta;
    }
    if (cut || (follows && pending_cut)) {
        if (follows && !pending_recorded) {
            // The step before it, in the air, bounds the sweep into the material.
            TraceStep first = pending;
            first.linked = false;
            push(first);
            pending_recorded = true;
        }
        s.linked = follows && pending_recorded;
        // The chord before it bulges as much.
        if (s.linked && sagitta > 0.0) {
            TraceStep& before = trace_ring[static_cast<size_t>((trace_total - 1) % kTraceMax)];
            if (before.linked && kTraceSlack + sagitta > before.slack) before.slack = kTraceSlack + sagitta;
        }
        push(s);
        pending_recorded = true;
    } else {
        pending_recorded = false;
    }
    pending_before_valid = arc && follows;
    if (pending_before_valid) std::memcpy(pending_before, pending.tip, sizeof pending_before);
    pending = s;
    pending_valid = true;
    pending_cut = cut;
}

void work_cut_trace_break()
{
    pending_valid = false;
    pending_before_valid = false;
    pending_recorded = false;
    pending_cut = false;
}

bool work_cut_trace_holds(const double a[3], const double b[3])
{
    return holds_point(a) && holds_point(b);
}

bool work_cut_trace_holds_piece(const GridView& v, double u, double w, double lo, double hi)
{
    double a[3];
    double b[3];
    a[v.axis_a] = b[v.axis_a] = u;
    a[v.axis_b] = b[v.axis_b] = w;
    a[v.axis_line] = lo;
    b[v.axis_line] = hi;
    return work_cut_trace_holds(a, b);
}

int64_t work_cut_trace_count()
{
    return trace_total;
}
