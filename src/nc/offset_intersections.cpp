// Offset-path intersections and corner points (see offset_intersections.h).
#include "nc/offset_intersections.h"

#include <cmath>

#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/nc_errors.h"
#include "nc/point_queue.h"

namespace {

// Intersects two paths in the plane of two given axes and builds the points that bridge a corner.
// nc_intersect_offset_paths clears the result and picks a routine by path kind; that routine
// solves the plane geometry, expresses each crossing as a fraction along both paths, and
// interpolates the normal axis separately for each path. Fractions from 0 to 1 lie on a path; the
// arc routines drop crossings outside that range, while line/line still reports them with error
// -1. nc_compute_arc_corner_points works apart from this and feeds the pending-point queue.
constexpr double TWO_PI = 6.283185307179586476925286766559;

// The axis indices 0, 1 and 2 add up to 3, so the remaining axis is the difference: axes 2 and 0
// give 1. The two arguments must differ.
int32_t normal_of(int32_t a, int32_t b) { return 3 - a - b; }

bool inside(double t) { return t >= 0.0 && t <= 1.0; }

double lerp(double x, double y, double t) { return x + (y - x) * t; }

// Parameter of point p on the arc path.
double arc_parameter(const OffsetPath& arc, const double p[3], int32_t a, int32_t b)
{
    // The sweep is the angle of the end point, so an arc whose end coincides with its start is
    // measured over a full turn.
    const double sweep = nc_arc_point_angle(arc.kind, arc.start, arc.end, arc.centre, arc.radius, a, b);
    const double ang = nc_arc_point_angle(arc.kind, arc.start, p, arc.centre, arc.radius, a, b);
    return sweep > 0.0 ? ang / sweep : 0.0;
}

void set_point(double out[3], double pa, double pb, double n, int32_t a, int32_t b)
{
    out[a] = pa;
    out[b] = pb;
    out[normal_of(a, b)] = n;
}

}  // namespace

// The dot product gives an angle from 0 to pi, and the sign of the cross product tells whether the
// arc goes the long way round. With centre 0, radius 1, start (1, 0) and point (0, 1), the cross
// product is 1: kind 3 keeps pi/2, kind 2 gets 3 pi/2.
double nc_arc_point_angle(int32_t kind, const double s[3], const double p[3], const double c[3], double r, int32_t a,
                          int32_t b)
{
    const double sa = s[a] - c[a], sb = s[b] - c[b];
    const double va = p[a] - c[a], vb = p[b] - c[b];
    const double r2 = r * r;
    if (!(r2 > 0.0)) return 0.0;
    double cs = (sa * va + sb * vb) / r2;
    // Rounding, or a point slightly off the circle, can push the cosine past 1, where acos would
    // return NaN.
    cs = cs < -1.0 ? -1.0 : cs > 1.0 ? 1.0 : cs;
    // A point in the start direction counts as a full turn, not as 0. On a quarter arc its
    // fraction is therefore 4, which is outside the path.
    if (cs == 1.0) return TWO_PI;
    double ang = std::acos(cs);
    if (ang < 0.0) ang += TWO_PI;
    const double z = sa * vb - sb * va;
    if ((z > 0.0 && kind == 2) || (z < 0.0 && kind == 3)) ang = TWO_PI - ang;
    return ang;
}

// Writes no count for parallel lines and no error on success, so out must arrive cleared, as
// nc_intersect_offset_paths does. Held (0,0) to (10,0) and next (4,-5) to (4,5) give den 100, t
// 0.4 and u 0.5.
void nc_intersect_line_line(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b,
                            PathIntersections& out)
{
    const int32_t n = normal_of(a, b);
    const double da = held.end[a] - held.start[a], db = held.end[b] - held.start[b];
    const double ea = next.end[a] - next.start[a], eb = next.end[b] - next.start[b];
    const double den = eb * da - ea * db;
    if (den == 0.0) {
        out.error = -2;
        return;
    }
    const double t = ((next.start[a] - held.start[a]) * eb - (next.start[b] - held.start[b]) * ea) / den;
    const double xa = held.start[a] + t * da, xb = held.start[b] + t * db;
    // Dividing by the larger component of the new line avoids a zero divisor when that line runs
    // parallel to an axis.
    const double u = std::fabs(ea) <= std::fabs(eb) ? (xb - next.start[b]) / eb : (xa - next.start[a]) / ea;
    out.count = 1;
    if (!inside(t) || !inside(u)) out.error = -1;
    out.t_held[0] = t;
    out.t_new[0] = u;
    set_point(out.point_held[0], xa, xb, lerp(held.start[n], held.end[n], t), a, b);
    set_point(out.point_new[0], xa, xb, lerp(next.start[n], next.end[n], u), a, b);
}

// A count of 0 with error 0 means a zero radius or a line passing clear of the circle, so callers
// have to look at count as well as error.
void nc_intersect_line_arc(const OffsetPath& line, const OffsetPath& arc, int32_t a, int32_t b, PathIntersections& out)
{
    const int32_t n = normal_of(a, b);
    out.count = 0;
    out.error = 0;
    const double r = arc.radius;
    if (r == 0.0) return;
    const double da = line.end[a] - line.start[a], db = line.end[b] - line.start[b];
    const double d2 = da * da + db * db;
    if (d2 == 0.0) {
        out.error = -2;
        return;
    }
    // Fraction at the foot of the perpendicular from the arc centre; the crossings lie at equal
    // distances h on both sides of it.
    const double t0 = ((arc.centre[a] - line.start[a]) * da + (arc.centre[b] - line.start[b]) * db) / d2;
    const double fa = line.start[a] + t0 * da, fb = line.start[b] + t0 * db;
    const double cf2 = (arc.centre[a] - fa) * (arc.centre[a] - fa) + (arc.centre[b] - fb) * (arc.centre[b] - fb);
    if (cf2 > r * r) return;
    const double h = std::sqrt(r * r - cf2), len = std::sqrt(d2);
    const double ua = da / len, ub = db / len;
    // Candidates with their line parameters (on the axis of larger travel).
    double ca[2], cb[2], tl[2];
    int32_t m = 0;
    // The candidate before the foot comes first, so two crossings are ordered along the line. For
    // a line from 0 to 10 with its foot at 5 and h 3, they lie at 2 and 8, fractions 0.2 and 0.8.
    for (int32_t k = 0; k < 2; ++k) {
        const double sgn = k == 0 ? -1.0 : 1.0;
        const double pa = fa + sgn * h * ua, pb = fb + sgn * h * ub;
        const double t = std::fabs(da) >= std::fabs(db) ? (pa - line.start[a]) / da : (pb - line.start[b]) / db;
        if (!inside(t)) continue;
        if (m == 1 && t == tl[0]) continue;  // a tangent line: one point
        ca[m] = pa;
        cb[m] = pb;
        tl[m] = t;
        ++m;
    }
    if (m == 0) {
        out.error = -1;
        return;
    }
    double ta[2];
    for (int32_t k = 0; k < m; ++k) {
        const double p[3] = {ca[k], cb[k], 0.0};
        double q[3];
        q[a] = ca[k];
        q[b] = cb[k];
        q[n] = 0.0;
        (void)p;
        ta[k] = arc_parameter(arc, q, a, b);
    }
    int32_t count = m;
    // Slot 0 has to hold a crossing that lies on both paths. If the first one fails, the second
    // moves down; if only the second fails, the count drops to 1.
    if (!inside(tl[0]) || !inside(ta[0])) {
        if (m == 2 && inside(tl[1]) && inside(ta[1])) {
            ca[0] = ca[1];
            cb[0] = cb[1];
            tl[0] = tl[1];
            ta[0] = ta[1];
            count = 1;
        } else {
            out.error = -1;
            out.count = 0;
            return;
        }
    } else if (m == 2 && (!inside(tl[1]) || !inside(ta[1]))) {
        count = 1;
    }
    out.count = count;
    for (int32_t k = 0; k < count; ++k) {
        out.t_held[k] = tl[k];
        out.t_new[k] = ta[k];
        set_point(out.point_held[k], ca[k], cb[k], lerp(line.start[n], line.end[n], tl[k]), a, b);
        set_point(out.point_new[k], ca[k], cb[k], lerp(arc.start[n], arc.end[n], ta[k]), a, b);
    }
}

void nc_intersect_arc_arc(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b, PathIntersections& out)
{
    const int32_t n = normal_of(a, b);
    out.count = 0;
    out.error = 0;
    const double r1 = held.radius, r2 = next.radius;
    if (r1 == 0.0 || r2 == 0.0) return;
    const double ga = next.centre[a] - held.centre[a], gb = next.centre[b] - held.centre[b];
    const double D = std::sqrt(ga * ga + gb * gb);
    // Concentric circles have no centre line to build on, and D is a divisor below; circles
    // further apart than the sum of their radii cannot meet.
    if (D == 0.0 || r1 + r2 < D) {
        out.error = -2;
        return;
    }
    // Signed distance from the held centre, along the centre line, to the chord through both
    // crossings. Radii 5 and 5 with D 8 give m 4 and h 3.
    const double m = (r1 * r1 - r2 * r2 + D * D) / (2.0 * D);
    // One circle lies wholly inside the other: radii 5 and 1 with D 2 give m 7, beyond the held
    // radius. The result is count 0 with error 0.
    if (r1 * r1 < m * m) return;
    const double ma = held.centre[a] + m / D * ga, mb = held.centre[b] + m / D * gb;
    const double h = std::sqrt(r1 * r1 - m * m);
    const double wa = gb / D, wb = -ga / D;  // (C2.b - C1.b, C1.a - C2.a) / D
    double ca[2] = {ma + h * wa, ma - h * wa}, cb[2] = {mb + h * wb, mb - h * wb};
    double th[2], tn[2];
    for (int32_t k = 0; k < 2; ++k) {
        double q[3];
        q[a] = ca[k];
        q[b] = cb[k];
        q[n] = 0.0;
        th[k] = arc_parameter(held, q, a, b);
    }
    int32_t count = th[0] == th[1] ? 1 : 2;
    // Crossings off the held arc are dropped before the new arc is measured. Once the second has
    // moved down, count is 1, which keeps the stale slot 1 out of the checks below.
    if (!inside(th[0])) {
        ca[0] = ca[1];
        cb[0] = cb[1];
        th[0] = th[1];
        count = 1;
        if (!inside(th[0])) {
            out.error = -1;
            return;
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        double q[3];
        q[a] = ca[k];
        q[b] = cb[k];
        q[n] = 0.0;
        tn[k] = arc_parameter(next, q, a, b);
    }
    if (!inside(th[0]) || !inside(tn[0])) {
        if (count == 2 && inside(th[1]) && inside(tn[1])) {
            ca[0] = ca[1];
            cb[0] = cb[1];
            th[0] = th[1];
            tn[0] = tn[1];
            count = 1;
        } else {
            out.error = -1;
            out.count = 0;
            return;
        }
    } else if (count == 2 && (!inside(th[1]) || !inside(tn[1]))) {
        count = 1;
    }
    out.count = count;
    for (int32_t k = 0; k < count; ++k) {
        out.t_held[k] = th[k];
        out.t_new[k] = tn[k];
        set_point(out.point_held[k], ca[k], cb[k], lerp(held.start[n], held.end[n], th[k]), a, b);
        set_point(out.point_new[k], ca[k], cb[k], lerp(next.start[n], next.end[n], tn[k]), a, b);
    }
}

void nc_intersect_offset_paths(const OffsetPath& held, const OffsetPath& next, int32_t a, int32_t b,
                               PathIntersections& out)
{
    out = PathIntersections{};
    const bool held_arc = held.kind == 2 || held.kind == 3;
    const bool next_arc = next.kind == 2 || next.kind == 3;
    if (!held_arc && !next_arc) {
        nc_intersect_line_line(held, next, a, b, out);
    } else if (!held_arc) {
        nc_intersect_line_arc(held, next, a, b, out);
    } else if (!next_arc) {
        // The line/arc routine wants the line first, so the paths go in exchanged and both sides
        // of the result are exchanged back. Two crossings are then ordered along the new line, not
        // along the held arc.
        PathIntersections swapped{};
        nc_intersect_line_arc(next, held, a, b, swapped);
        out.count = swapped.count;
        out.error = swapped.error;
        for (int32_t k = 0; k < 2; ++k) {
            out.t_held[k] = swapped.t_new[k];
            out.t_new[k] = swapped.t_held[k];
            for (int32_t j = 0; j < 3; ++j) {
                out.point_held[k][j] = swapped.point_new[k][j];
                out.point_new[k][j] = swapped.point_held[k][j];
            }
        }
    } else {
        nc_intersect_arc_arc(held, next, a, b, out);
    }
}

// Replaces the arc about the corner with straight moves along its end tangents. Up to a quarter
// turn, one point where the tangents meet is enough; beyond that, two points one radius out along
// each tangent keep the corner from running far away. A gap under 0.001, or no turn between the
// radius vectors, leaves just p2.
void nc_compute_arc_corner_points(int32_t kind, const double p1[3], const double p2[3], const double c[3], double r,
                                  int32_t a, int32_t b, int32_t& error)
{
    error = 0;
    auto push = [&](const double p[3]) {
        // A later push does not clear the error, and the remaining points are still tried after a
        // failure.
        if (nc_point_queue_push(1, p[0], p[1], p[2]) != NC_OK) error = NC_ERR_QUEUE_FULL;
    };
    if (std::fabs(p1[b] - p2[b]) + std::fabs(p1[a] - p2[a]) < 0.001) {
        push(p2);
        return;
    }
    const double c1a = p1[a] - c[a], c1b = p1[b] - c[b];
    const double c2a = p2[a] - c[a], c2b = p2[b] - c[b];
    const double r2 = r * r;
    double cs = r2 > 0.0 ? (c1a * c2a + c1b * c2b) / r2 : 1.0;
    if (cs > 1.0) cs = 1.0;
    if (cs == 1.0) {
        push(p2);
        return;
    }
    if (cs < -1.0) cs = -1.0;
    double theta = std::acos(cs);
    const double z = c1a * c2b - c2a * c1b;
    if ((kind == 3 && z < 0.0) || (kind == 2 && z > 0.0)) theta = TWO_PI - theta;
    // Tangents: the radius vectors turned a quarter in the turning direction.
    double t1a, t1b, t2a, t2b;
    if (kind == 2) {
        t1a = c1b, t1b = -c1a, t2a = c2b, t2b = -c2a;
    } else {
        t1a = -c1b, t1b = c1a, t2a = -c2b, t2b = c2a;
    }
    if (theta > TWO_PI / 4.0) {
        double q1[3] = {p1[0], p1[1], p1[2]};
        q1[a] += t1a;
        q1[b] += t1b;
        double q2[3] = {p2[0], p2[1], p2[2]};
        q2[a] -= t2a;
        q2[b] -= t2b;
        push(q1);
        if (q2[a] != q1[a] || q2[b] != q1[b]) push(q2);
        push(p2);
        return;
    }
    // The tangents already have the length of the radius, so the plain tangent of the half angle
    // scales them. A turn of 60 degrees at radius 10 gives k 0.577 and a point 5.77 beyond p1; at
    // 90 degrees k reaches 1, matching the one-radius extension above.
    const double k = std::tan(theta / 2.0);
    double q[3] = {p1[0], p1[1], p1[2]};
    q[a] += k * t1a;
    q[b] += k * t1b;
    push(q);
    push(p2);
}
