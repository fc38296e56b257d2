// The geometry the rapid property test judges by, worked out apart from the work model: a tool is
// the solid of revolution of its outline (lines and circular arcs in the half plane of radius r and
// height h above the tip), a feed move is the curve its tip follows (a line, an arc or helix in any
// plane, a rational B-spline), and the material is the stock block less every pose of the tool along
// the feed moves. The depth a rapid reaches into the material is the largest distance, over the
// points of the rapid's tool along its way, from a point inside the material to the material's
// boundary (the nearest feed pose or the nearest face of the block).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The test code is built unoptimised; these sums run millions of times a case.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O2")
#endif

namespace rapidprop {

constexpr double kPi = 3.14159265358979323846;

// Plain helpers for the inner loops (the standard ones are instantiated unoptimised).
inline double lesser(double a, double b) { return a < b ? a : b; }
inline double greater(double a, double b) { return a > b ? a : b; }
inline double length2(double x, double y) { return std::sqrt(x * x + y * y); }

struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double norm(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 unit(V3 a) { return (1.0 / norm(a)) * a; }
inline double& at(V3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
inline double at(const V3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// ---- Tool outline ---------------------------------------------------------------------------------
// One piece of the outline from the tip up: a line from a to b, or an arc about c of radius rad from
// angle a0 to a1 (radians, measured from the +r direction towards +h). Points are (r, h).
struct Piece {
    bool arc = false;
    double a[2] = {0, 0}, b[2] = {0, 0};
    double c[2] = {0, 0}, rad = 0.0, a0 = 0.0, a1 = 0.0;
};

struct Outline {
    std::vector<Piece> pieces;  // from the tip (r 0, h 0) to the top; the top edge closes it
    double top = 0.0;           // height of the top edge
    double top_radius = 0.0;
    double bound = 0.0;         // largest radius

    void line(double r0, double h0, double r1, double h1)
    {
        Piece p;
        p.a[0] = r0, p.a[1] = h0, p.b[0] = r1, p.b[1] = h1;
        pieces.push_back(p);
        bound = std::max({bound, r0, r1});
    }
    void arc(double cr, double ch, double rad, double a0, double a1)
    {
        Piece p;
        p.arc = true;
        p.c[0] = cr, p.c[1] = ch, p.rad = rad, p.a0 = a0, p.a1 = a1;
        p.a[0] = cr + rad * std::cos(a0), p.a[1] = ch + rad * std::sin(a0);
        p.b[0] = cr + rad * std::cos(a1), p.b[1] = ch + rad * std::sin(a1);
        pieces.push_back(p);
        const double lo = std::min(a0, a1), hi = std::max(a0, a1);
        bound = std::max({bound, p.a[0], p.b[0], lo <= 0.0 && hi >= 0.0 ? cr + rad : 0.0});
    }
    void close(double h)
    {
        top = h;
        top_radius = pieces.back().b[0];
    }

    // The radius of the section at height h (negative outside the outline's heights).
    double radius_at(double h) const
    {
        if (h < 0.0 || h > top) return -1.0;
        double best = -1.0;
        const Piece* ps = pieces.data();
        const size_t n = pieces.size();
        for (size_t i = 0; i < n; ++i) {
            const Piece& p = ps[i];
            const double lo = lesser(p.a[1], p.b[1]), hi = greater(p.a[1], p.b[1]);
            if (hi - lo < 1e-12 || h < lo - 1e-12 || h > hi + 1e-12) continue;
            if (p.arc) {
                double sn = (h - p.c[1]) / p.rad;
                sn = sn < -1.0 ? -1.0 : sn > 1.0 ? 1.0 : sn;
                // The arc's angle at this height: of the two, the one inside its range.
                const double t1 = std::asin(sn), t2 = kPi - t1;
                const double alo = lesser(p.a0, p.a1) - 1e-9, ahi = greater(p.a0, p.a1) + 1e-9;
                const double ts[5] = {t1, t2, t1 - 2 * kPi, t2 - 2 * kPi, t1 + 2 * kPi};
                for (double t : ts)
                    if (t >= alo && t <= ahi) best = greater(best, p.c[0] + p.rad * std::cos(t));
            } else {
                const double f = (h - p.a[1]) / (p.b[1] - p.a[1]);
                best = greater(best, p.a[0] + f * (p.b[0] - p.a[0]));
            }
        }
        return best;
    }
    // Distance from (r, h) to the solid (0 inside).
    double distance(double r, double h) const
    {
        if (h >= 0.0 && h <= top) {
            const double rho = radius_at(h);
            if (r <= rho) return 0.0;
        }
        double best = 1e300;
        auto seg = [&](const double* a, const double* b) {
            const double ex = b[0] - a[0], ey = b[1] - a[1];
            const double l2 = ex * ex + ey * ey;
            double t = l2 > 0 ? ((r - a[0]) * ex + (h - a[1]) * ey) / l2 : 0.0;
            t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
            best = lesser(best, length2(r - a[0] - t * ex, h - a[1] - t * ey));
        };
        const Piece* ps = pieces.data();
        const size_t n = pieces.size();
        for (size_t i = 0; i < n; ++i) {
            const Piece& p = ps[i];
            if (p.arc) {
                double t = std::atan2(h - p.c[1], r - p.c[0]);
                const double lo = lesser(p.a0, p.a1), hi = greater(p.a0, p.a1);
                while (t < lo - 1e-12) t += 2 * kPi;
                while (t > hi + 1e-12 && t - 2 * kPi >= lo - 1e-12) t -= 2 * kPi;
                if (t >= lo - 1e-12 && t <= hi + 1e-12) {
                    best = lesser(best, std::fabs(length2(r - p.c[0], h - p.c[1]) - p.rad));
                } else {
                    best = lesser(best, lesser(length2(r - p.a[0], h - p.a[1]), length2(r - p.b[0], h - p.b[1])));
                }
            } else {
                seg(p.a, p.b);
            }
        }
        const double ta[2] = {top_radius, top}, tb[2] = {0.0, top};
        seg(ta, tb);
        return best;
    }
    // The outline's length (the top edge included) and its point at arc length t along it from the
    // tip, with the outward normal there.
    struct Sample {
        double r, h, nr, nh;
    };
    double length() const
    {
        double len = top_radius;
        for (const Piece& p : pieces)
            len += p.arc ? p.rad * std::fabs(p.a1 - p.a0) : std::hypot(p.b[0] - p.a[0], p.b[1] - p.a[1]);
        return len;
    }
    Sample point_at(double t) const
    {
        auto on_line = [](const double* a, const double* b, double f) {
            const double ex = b[0] - a[0], ey = b[1] - a[1];
            const double len = std::hypot(ex, ey);
            // Outward: to the right of the way up the outline (r grows outward, h up).
            return Sample{a[0] + f * ex, a[1] + f * ey, ey / len, -ex / len};
        };
        for (const Piece& p : pieces) {
            const double len = p.arc ? p.rad * std::fabs(p.a1 - p.a0) : std::hypot(p.b[0] - p.a[0], p.b[1] - p.a[1]);
            if (len < 1e-12) continue;
            if (t <= len) {
                const double f = std::max(0.0, t / len);
                if (!p.arc) return on_line(p.a, p.b, f);
                // A concave arc (clockwise on the way up) has its normal towards the centre.
                const double sign = p.a1 > p.a0 ? 1.0 : -1.0;
                const double a = p.a0 + f * (p.a1 - p.a0);
                return Sample{p.c[0] + p.rad * std::cos(a), p.c[1] + p.rad * std::sin(a), sign * std::cos(a),
                              sign * std::sin(a)};
            }
            t -= len;
        }
        const double ta[2] = {top_radius, top}, tb[2] = {0.0, top};
        return on_line(ta, tb, std::clamp(top_radius > 0 ? t / top_radius : 0.0, 0.0, 1.0));
    }
};

// ---- Tip curves -------------------------------------------------------------------------------------
// A feed move of the tip: a line, an arc or helix about an axis of the plane (first, second) with its
// normal the third axis, or a rational B-spline; evaluated at u in [0, 1].
struct Curve {
    enum Kind { LINE, ARC, NURBS } kind = LINE;
    V3 from, to;
    // Arc: plane axes (first, second, normal), centre in the plane, radius, start angle, signed sweep,
    // rise along the normal (helix).
    int first = 0, second = 1, normal_axis = 2;
    double centre[2] = {0, 0}, radius = 0, start_angle = 0, sweep = 0, rise = 0;
    // B-spline.
    int order = 4;
    std::vector<V3> points;
    std::vector<double> weights, knots;

    V3 at_u(double u) const
    {
        if (kind == LINE) return from + u * (to - from);
        if (kind == ARC) {
            const double t = start_angle + u * sweep;
            V3 p;
            rapidprop::at(p, first) = centre[0] + radius * std::cos(t);
            rapidprop::at(p, second) = centre[1] + radius * std::sin(t);
            rapidprop::at(p, normal_axis) = rapidprop::at(from, normal_axis) + u * rise;
            return p;
        }
        return nurbs_at(u);
    }
    V3 nurbs_at(double u) const
    {
        const int n = static_cast<int>(points.size());
        const double lo = knots[order - 1], hi = knots[n];
        double t = lo + u * (hi - lo);
        // The span that holds t (the last one for t at the end).
        int span = order - 1;
        for (int j = order - 1; j < n; ++j)
            if (knots[j] <= t && t < knots[j + 1]) span = j;
        if (t >= hi) {
            span = n - 1;
            while (span > order - 1 && knots[span] >= knots[span + 1]) --span;
            t = hi;
        }
        // Cox-de Boor, order by order.
        std::vector<double> N(order + 1, 0.0);
        N[order - 1] = 1.0;  // N for order 1 at index of span j: basis j
        // basis[k] is N_{span - order + 1 + k}; start with order 1: only N_span = 1.
        std::vector<double> basis(order, 0.0);
        basis[order - 1] = 1.0;
        for (int p = 2; p <= order; ++p) {
            std::vector<double> next(order, 0.0);
            for (int k = 0; k < order; ++k) {
                const int i = span - order + 1 + k;
                double v = 0.0;
                // N_{i,p} = (t - k_i)/(k_{i+p-1} - k_i) N_{i,p-1} + (k_{i+p} - t)/(k_{i+p} - k_{i+1}) N_{i+1,p-1}
                const double d1 = knots[i + p - 1] - knots[i];
                if (d1 > 0) v += (t - knots[i]) / d1 * basis[k];
                const double d2 = knots[i + p] - knots[i + 1];
                if (d2 > 0 && k + 1 < order) v += (knots[i + p] - t) / d2 * basis[k + 1];
                next[k] = v;
            }
            basis = next;
        }
        V3 s;
        double w = 0.0;
        for (int k = 0; k < order; ++k) {
            const int i = span - order + 1 + k;
            if (i < 0 || i >= n) continue;
            const double bw = basis[k] * weights[i];
            s = s + bw * points[i];
            w += bw;
        }
        return (1.0 / w) * s;
    }
    // A bound on the tip's travel (for the sampling density).
    double length_bound() const
    {
        if (kind == LINE) return norm(to - from);
        if (kind == ARC) return std::fabs(sweep) * radius + std::fabs(rise);
        double len = 0.0;
        V3 prev = at_u(0.0);
        for (int k = 1; k <= 400; ++k) {
            const V3 p = at_u(k / 400.0);
            len += norm(p - prev);
            prev = p;
        }
        return len * 1.2 + 0.1;
    }
};

// ---- Material -----------------------------------------------------------------------------------------
// The stock block less the feed poses, sampled along the feed curves no farther apart than `spacing`
// (so a point's distance to the sweep is overstated by at most half of it), in chunks with a bounding
// sphere each so that a query looks only at the poses that may be near.
class Material {
public:
    Material(const Outline& tool, const double box[6], double spacing) : tool_(tool), spacing_(spacing)
    {
        for (int k = 0; k < 6; ++k) box_[k] = box[k];
    }
    void add_feed(const Curve& c)
    {
        const int n = std::max(1, static_cast<int>(std::ceil(c.length_bound() / spacing_)));
        for (int k = 0; k <= n; ++k) add_pose(c.at_u(static_cast<double>(k) / n));
    }
    // Whether the tool standing upright with its tip at p may reach into the block.
    bool may_reach(V3 p) const
    {
        return p.x + tool_.bound > box_[0] && p.x - tool_.bound < box_[3] && p.y + tool_.bound > box_[1] &&
               p.y - tool_.bound < box_[4] && p.z < box_[5] && p.z + tool_.top > box_[2];
    }
    double box_top() const { return box_[5]; }
    // How deep q lies in the material (0 or less: not in it), looking no deeper than `cap`.
    double depth(V3 q, double cap) const
    {
        double d = lesser(lesser(lesser(q.x - box_[0], box_[3] - q.x), lesser(q.y - box_[1], box_[4] - q.y)),
                          lesser(q.z - box_[2], box_[5] - q.z));
        if (d <= 0.0) return d;
        d = lesser(d, cap);
        const double bound = tool_.bound, top = tool_.top;
        // The chunk that held the last point first: points come in runs of neighbours.
        const size_t count = chunks_.size(), first = last_;
        const Chunk* chunks = chunks_.data();
        for (size_t i = 0; i < count; ++i) {
            const size_t c = first + i < count ? first + i : first + i - count;
            const Chunk& ch = chunks[c];
            if (q.z < ch.zlo - d || q.z > ch.zhi + top + d) continue;
            const double rc = length2(q.x - ch.cx, q.y - ch.cy);
            if (rc - ch.radius - bound >= d) continue;
            // Every tip of the run lies within its circle and heights: no pose of it is nearer
            // than the first one's distance less that spread.
            const double spread = ch.radius + (ch.zhi - ch.zlo);
            if (tool_.distance(rc, q.z - ch.tips[0].z) - spread >= d) continue;
            const V3* tips = ch.tips.data();
            const size_t n = ch.tips.size();
            for (size_t k = 0; k < n; ++k) {
                const V3& tip = tips[k];
                const double h = q.z - tip.z;
                if (h < -d || h > top + d) continue;
                const double r = length2(q.x - tip.x, q.y - tip.y);
                if (r - bound >= d) continue;
                const double e = tool_.distance(r, h);
                if (e < d) {
                    d = e;
                    last_ = c;
                    if (d <= 0.0) return 0.0;
                }
            }
        }
        return d;
    }

private:
    // Tips of the upright tool in runs, each with the circle that holds them in the plan and their
    // heights.
    struct Chunk {
        std::vector<V3> tips;
        double cx = 0, cy = 0, radius = 0, zlo = 0, zhi = 0;
    };
    void add_pose(V3 tip)
    {
        if (chunks_.empty() || chunks_.back().tips.size() >= 32) chunks_.push_back(Chunk{});
        Chunk& ch = chunks_.back();
        ch.tips.push_back(tip);
        if (ch.tips.size() == 1) {
            ch.cx = tip.x, ch.cy = tip.y, ch.zlo = ch.zhi = tip.z;
        } else {
            ch.radius = std::max(ch.radius, std::hypot(tip.x - ch.cx, tip.y - ch.cy));
            ch.zlo = std::min(ch.zlo, tip.z), ch.zhi = std::max(ch.zhi, tip.z);
        }
    }
    const Outline& tool_;
    double box_[6];
    double spacing_;
    std::vector<Chunk> chunks_;
    mutable size_t last_ = 0;
};

// The deepest a rapid straight from `from` to `to` (the tool upright) reaches into the material,
// looking no deeper than `cap` (so `cap` means at least that deep): the tool's outline points about `step` apart (round the axis as
// well) at rapid poses `step` apart, then a local search from the deepest few over the way, the
// place along the outline and the angle round the axis. Between the rapid's ends the points whose
// surface faces across the way bound the space the tool sweeps; with `whole` those facing along it
// are looked at too: every point the tool sweeps lies on its surface where the tool reaches it
// first, and the material's deepest point inside that space need not lie on its bounds (a sliver
// the way crosses whole, between a wall and a face of the block).
inline double rapid_depth(const Material& m, const Outline& tool, V3 from, V3 to, double step, double cap = 0.25,
                          bool whole = false)
{
    const double len = norm(to - from);
    const int poses = std::max(1, static_cast<int>(std::ceil(len / step)));
    const double outline = tool.length();
    const V3 dir = len > 0 ? (1.0 / len) * (to - from) : V3{0, 0, -1};
    auto eval_at = [&](double u, const Outline::Sample& o, double angle, bool end_pose) {
        const V3 tip = from + std::clamp(u, 0.0, 1.0) * (to - from);
        if (tip.z + o.h >= m.box_top()) return -1.0;
        if (!end_pose && !whole) {
            // Between the rapid's ends only the points whose surface faces across the way bound
            // the space it sweeps.
            const V3 n{o.nr * std::cos(angle), o.nr * std::sin(angle), o.nh};
            if (std::fabs(dot(n, dir)) > 0.4) return -1.0;
        }
        return m.depth(V3{tip.x + o.r * std::cos(angle), tip.y + o.r * std::sin(angle), tip.z + o.h}, cap);
    };
    auto eval = [&](double u, double t, double angle, bool end_pose) {
        return eval_at(u, tool.point_at(std::clamp(t, 0.0, outline)), angle, end_pose);
    };
    struct Best {
        double depth, u, t, angle;
    };
    std::vector<Best> best;
    // The outline's points: every piece's ends (a rim is where a sliver is met) and others between.
    std::vector<double> at_length;
    double run = 0.0;
    for (const Piece& p : tool.pieces) {
        const double len = p.arc ? p.rad * std::fabs(p.a1 - p.a0) : std::hypot(p.b[0] - p.a[0], p.b[1] - p.a[1]);
        const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
        for (int i = 0; i < n; ++i) at_length.push_back(run + len * i / n);
        run += len;
    }
    const int top_n = std::max(1, static_cast<int>(std::ceil(tool.top_radius / step)));
    for (int i = 0; i <= top_n; ++i) at_length.push_back(run + tool.top_radius * i / top_n);
    std::vector<Outline::Sample> ring;
    for (double t : at_length) ring.push_back(tool.point_at(t));
    for (int k = poses; k >= 0; --k) {
        const double u = static_cast<double>(k) / poses;
        const V3 tip = from + u * (to - from);
        if (!m.may_reach(tip)) continue;
        const bool end_pose = k == poses || k == 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Outline::Sample& o = ring[i];
            if (tip.z + o.h >= m.box_top()) continue;
            // An upright way: a whole ring of points faces along it or not.
            if (!end_pose && !whole && std::fabs(dir.x) + std::fabs(dir.y) < 1e-9 && std::fabs(o.nh) > 0.4) continue;
            const int around = std::max(8, static_cast<int>(std::ceil(2 * kPi * o.r / step)));
            for (int a = 0; a < around; ++a) {
                const double angle = 2 * kPi * a / around;
                const double d = eval_at(u, o, angle, end_pose);
                if (d >= cap) return cap;  // no deeper to look
                if (d > 0.0) best.push_back({d, u, at_length[i], angle});
            }
        }
    }
    if (best.empty()) return 0.0;
    std::sort(best.begin(), best.end(), [](const Best& a, const Best& b) { return a.depth > b.depth; });
    double deepest = best.front().depth;
    const size_t keep = std::min<size_t>(best.size(), 8);
    for (size_t i = 0; i < keep; ++i) {
        Best b = best[i];
        double du = 0.5 / poses, dt = 0.5 * step, da = 0.5 * step / std::max(0.5, tool.point_at(b.t).r);
        for (int it = 0; it < 80; ++it) {
            bool moved = false;
            const double cand[6][3] = {{du, 0, 0}, {-du, 0, 0}, {0, dt, 0}, {0, -dt, 0}, {0, 0, da}, {0, 0, -da}};
            for (const auto& c : cand) {
                const double u = std::clamp(b.u + c[0], 0.0, 1.0);
                const double d = eval(u, b.t + c[1], b.angle + c[2], true);
                if (d > b.depth + 1e-7) {
                    b = {d, u, std::clamp(b.t + c[1], 0.0, outline), b.angle + c[2]};
                    moved = true;
                }
            }
            if (!moved) {
                du *= 0.5, dt *= 0.5, da *= 0.5;
                if (dt < 2e-4) break;
            }
        }
        deepest = std::max(deepest, b.depth);
    }
    return deepest;
}

}  // namespace rapidprop

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
