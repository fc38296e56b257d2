// The moves that bound a fitted stock (see stock_clearance.h).
#include "nc/stock_clearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

NcStockFitMoves nc_stock_fit_moves{{-9999999.0, -9999999.0, -9999999.0},
                                   {9999999.0, 9999999.0, 9999999.0},
                                   {},
                                   0,
                                   0,
                                   {0.0, 0.0, 0.0},
                                   {0.0, 0.0, 1.0},
                                   0.0};

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Lowest Z of one path over the rectangle lo..hi (X, Y), or +infinity when it stays outside.
// The XY trace is clipped to the rectangle; Z runs linearly along the path, so the lowest point
// of the clipped part is one of its two ends.
double lowest_over(const NcRapidPath& p, const double lo[2], const double hi[2])
{
    double t0 = 0.0, t1 = 1.0;
    for (int32_t k = 0; k < 2; ++k) {
        const double d = p.end[k] - p.start[k];
        const double a = lo[k] - p.reach, b = hi[k] + p.reach;
        if (std::fabs(d) < 1e-12) {
            if (p.start[k] < a || p.start[k] > b) return INF;
            continue;
        }
        double ta = (a - p.start[k]) / d, tb = (b - p.start[k]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return INF;
    }
    const double dz = p.end[2] - p.start[2];
    return std::min(p.start[2] + t0 * dz, p.start[2] + t1 * dz);
}

bool same_direction(const double a[3], const double b[3])
{
    for (int32_t k = 0; k < 3; ++k)
        if (std::fabs(a[k] - b[k]) > 1e-9) return false;
    return true;
}

// How far point p lies along axis from the hole's bottom (negative: deeper), and whether it lies
// on the hole's line.
bool on_hole_line(const NcStockFitMoves& f, const double p[3], double& along)
{
    const double d[3] = {p[0] - f.hole_bottom[0], p[1] - f.hole_bottom[1], p[2] - f.hole_bottom[2]};
    along = d[0] * f.hole_axis[0] + d[1] * f.hole_axis[1] + d[2] * f.hole_axis[2];
    double side = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const double s = d[k] - along * f.hole_axis[k];
        side += s * s;
    }
    return std::sqrt(side) <= 1e-6;
}

// A straight move down the tool axis (toward the work) with the axis unchanged.
bool plunges(const NcFitMove& m)
{
    return m.straight && same_direction(m.axis_before, m.axis) && nc_move_withdraws_along_axis(m.end, m.start, m.axis);
}

// A cutting plunge digs the hole, or deepens the one on its line.
void note_plunge(NcStockFitMoves& f, const NcFitMove& m)
{
    if (!plunges(m)) return;
    double along = 0.0;
    if (f.hole_valid && same_direction(f.hole_axis, m.axis) && on_hole_line(f, m.end, along)) {
        if (along < 0.0)
            for (int32_t k = 0; k < 3; ++k) f.hole_bottom[k] = m.end[k];
        f.hole_reach = std::min(f.hole_reach, m.reach);
        return;
    }
    f.hole_valid = 1;
    for (int32_t k = 0; k < 3; ++k) {
        f.hole_bottom[k] = m.end[k];
        f.hole_axis[k] = m.axis[k];
    }
    f.hole_reach = m.reach;
}

// A rapid straight down into the last hole, no deeper than its bottom, with a tool no wider.
bool into_hole(const NcStockFitMoves& f, const NcFitMove& m)
{
    if (!f.hole_valid || !plunges(m) || !same_direction(f.hole_axis, m.axis) || m.reach > f.hole_reach + 1e-9)
        return false;
    double along = 0.0;
    return on_hole_line(f, m.end, along) && along >= -1e-9;
}

bool finite_path(const NcRapidPath& p)
{
    bool finite = std::isfinite(p.reach);
    for (int32_t k = 0; k < 3; ++k) finite = finite && std::isfinite(p.start[k]) && std::isfinite(p.end[k]);
    return finite;
}

}  // namespace

void nc_reset_stock_fit_moves()
{
    NcStockFitMoves& f = nc_stock_fit_moves;
    for (int32_t k = 0; k < 3; ++k) {
        f.cut_max[k] = -9999999.0;
        f.cut_min[k] = 9999999.0;
        f.hole_bottom[k] = 0.0;
        f.hole_axis[k] = k == 2 ? 1.0 : 0.0;
    }
    f.rapids.clear();
    f.rapids.shrink_to_fit();
    f.height_known = 0;
    f.hole_valid = 0;
    f.hole_reach = 0.0;
}

void nc_fit_add_move(const NcFitMove& m)
{
    NcStockFitMoves& f = nc_stock_fit_moves;
    const bool known = f.height_known != 0;
    const bool height_changes = std::fabs(m.end[2] - m.start[2]) > 1e-9;
    if (m.cut || height_changes) f.height_known = 1;
    // Before the height is known the start is not where the run starts: a feed move is still
    // judged by it (its end is what counts), a rapid one is not.
    const bool withdraws = m.straight && same_direction(m.axis_before, m.axis) &&
                           nc_move_withdraws_along_axis(m.start, m.end, m.axis) && (m.cut || known);
    if (m.cut) {
        if (!withdraws) {
            for (int32_t k = 0; k < 3; ++k) {
                f.cut_max[k] = std::max(f.cut_max[k], m.hi[k]);
                f.cut_min[k] = std::min(f.cut_min[k], m.lo[k]);
            }
        }
        note_plunge(f, m);
        return;
    }
    if (withdraws || (!known && !height_changes) || (known && into_hole(f, m))) return;
    NcRapidPath p{};
    p.reach = m.reach;
    if (m.straight) {
        for (int32_t k = 0; k < 3; ++k) {
            p.start[k] = known ? m.start[k] : m.end[k];
            p.end[k] = m.end[k];
        }
    } else {
        // An arc or a curve at rapid feed: a point at the foot of its extents, reaching over all
        // of them.
        const double hx = (m.hi[0] - m.lo[0]) / 2.0, hy = (m.hi[1] - m.lo[1]) / 2.0;
        p.start[0] = p.end[0] = m.lo[0] + hx;
        p.start[1] = p.end[1] = m.lo[1] + hy;
        p.start[2] = p.end[2] = m.lo[2];
        p.reach += std::sqrt(hx * hx + hy * hy);
    }
    if (finite_path(p)) f.rapids.push_back(p);
}

bool nc_move_withdraws_along_axis(const double start[3], const double end[3], const double axis[3])
{
    const double d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    if (!(along > 1e-9)) return false;
    double side = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        const double s = d[k] - along * axis[k];
        side += s * s;
    }
    // A sideways part of a micrometre over the whole move is rounding, not a move.
    return std::sqrt(side) <= 1e-6;
}

double nc_lowest_rapid_over(const double area_min[2], const double area_max[2])
{
    double lowest = INF;
    for (const NcRapidPath& p : nc_stock_fit_moves.rapids) lowest = std::min(lowest, lowest_over(p, area_min, area_max));
    return lowest;
}
