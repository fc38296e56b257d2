#include "workmodel/work_cut_trace_gouge.h"

#include "workmodel/work_cut.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_cut_trace_shape.h"
#include "workmodel/work_model.h"

#include <cmath>
#include <numbers>

namespace {

// How far inside the tool's surface its points are taken (mm): a skim shallower than this is the
// main cut's to weigh. Well under the slack of the sweeps, so that a sliver reaching past a sweep
// by more than that slack holds points.
constexpr double kInside = 0.002;
// The spacing of the points on the tool's surface (mm): the most, well under the width of the
// crescents and slivers the lines miss on the coarsest grids, and the least.
constexpr double kSpacingMost = 0.2;
constexpr double kSpacingLeast = 0.05;
// The most points a step looks at (a wider spacing beyond it).
constexpr double kPointsMost = 6000.0;

// The lines of the three grids: the axes across them (a, b) and along them.
constexpr int32_t kAxes[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};

// The widest the shape is at height h above the tip (-1: no part there).
double shape_radius(const TraceShape& s, double h)
{
    double r = -1.0;
    for (int32_t k = 0; k < s.count; ++k) {
        const TraceShapePart& p = s.part[k];
        if (h < p.lo || h > p.hi) continue;
        r = std::fmax(r, trace_part_radius(p, h));
    }
    return r;
}

struct Reader {
    const WorkModel& w;
    const int32_t n[3];
    const int32_t* counts[3];
    const double* positions[3];
    int32_t capacity[3];

    explicit Reader(const WorkModel& work)
        : w(work), n{work.nx, work.ny, work.nz},
          counts{work.x_counts, work.y_counts, work.z_counts},
          positions{work.x_positions, work.y_positions, work.z_positions},
          capacity{work.capacity_x, work.capacity_y, work.capacity_z}
    {
    }

    // Whether line (i, j) of grid g holds material at t along it, more than rounding inside.
    bool material(int32_t g, int32_t i, int32_t j, double t) const
    {
        const int64_t cell = static_cast<int64_t>(j) * n[kAxes[g][0]] + i;
        const int32_t count = counts[g][cell];
        if (count <= 0) return false;
        const double* pos = work_cell_positions(positions[g], counts[g], cell, capacity[g]);
        for (int32_t e = 0; e + 1 < count; e += 2)
            if (t > pos[e] + kMetLength && t < pos[e + 1] - kMetLength) return true;
        return false;
    }

    // Whether the work, as the lines around p read it, holds material at p that no sweep took.
    bool gouged(const double p[3]) const
    {
        double empty[12][3];
        int32_t empties = 0;
        for (int32_t g = 2; g >= 0; --g) {
            bool any = false;
            const int32_t a = kAxes[g][0];
            const int32_t b = kAxes[g][1];
            const int32_t along = kAxes[g][2];
            const double fa = (p[a] - w.origin[a]) / w.pitch;
            const double fb = (p[b] - w.origin[b]) / w.pitch;
            if (!(fa >= 0.0 && fb >= 0.0)) return false;
            const int32_t i0 = static_cast<int32_t>(fa);
            const int32_t j0 = static_cast<int32_t>(fb);
            if (i0 + 1 >= n[a] || j0 + 1 >= n[b]) return false;
            for (int32_t di = 0; di < 2; ++di)
                for (int32_t dj = 0; dj < 2; ++dj) {
                    if (material(g, i0 + di, j0 + dj, p[along])) {
                        any = true;
                        continue;
                    }
                    double* q = empty[empties++];
                    q[a] = w.origin[a] + (i0 + di) * w.pitch;
                    q[b] = w.origin[b] + (j0 + dj) * w.pitch;
                    q[along] = p[along];
                }
            // Each grid shows material beside p.
            if (!any) return false;
        }
        if (work_cut_trace_holds_point(p)) return false;
        // A line that holds no material at p's place where no sweep went: the work may be open there.
        for (int32_t k = 0; k < empties; ++k)
            if (!work_cut_trace_holds_point(empty[k])) return false;
        return true;
    }
};

}  // namespace

bool work_cut_trace_gouges(const WorkModel& work, const double tip[3], const double axis[3], const double* from)
{
    if (work.nx < 2 || !(work.pitch > 0.0) || work.x_counts == nullptr || work.y_counts == nullptr ||
        work.z_counts == nullptr || !work_cut_trace_complete())
        return false;
    const TraceShape shape = trace_shape_of_tool(cut_tool_reach_radius, cut_tool_reach_min);
    if (!shape.exact || shape.count <= 0) return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(tip[k]) || !std::isfinite(axis[k])) return false;
    // A tool back on the way of one of its own sweeps holds nothing outside it.
    if (work_cut_trace_holds_tool(tip, axis, cut_tool_reach_radius, cut_tool_reach_min)) return false;
    // The box of the work's lines.
    const int32_t n[3] = {work.nx, work.ny, work.nz};
    double lo[3];
    double hi[3];
    double far = 0.0;
    for (int k = 0; k < 3; ++k) {
        lo[k] = work.origin[k];
        hi[k] = work.origin[k] + (n[k] - 1) * work.pitch;
        const double d = std::fmax(std::fabs(tip[k] - lo[k]), std::fabs(tip[k] - hi[k]));
        far += d * d;
    }
    far = std::sqrt(far);
    // The meridian from its lowest part up as far as a point of it can lie in the work's box.
    double bottom = HUGE_VAL;
    double top = -HUGE_VAL;
    double widest = 0.0;
    for (int32_t k = 0; k < shape.count; ++k) {
        const TraceShapePart& p = shape.part[k];
        bottom = std::fmin(bottom, p.lo);
        top = std::fmax(top, p.hi);
        widest = std::fmax(widest, p.round ? p.ring + p.disc : std::fmax(p.r0, p.r0 + p.slope * (p.hi - p.lo)));
    }
    top = std::fmin(top, bottom + far + widest);
    if (!(top > bottom) || !std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(widest)) return false;
    // The step's way (none: every part of the tool is looked at).
    double way[3] = {0.0, 0.0, 0.0};
    bool ahead_only = false;
    if (from != nullptr) {
        double len = 0.0;
        for (int k = 0; k < 3; ++k) {
            way[k] = tip[k] - from[k];
            len += way[k] * way[k];
        }
        len = std::sqrt(len);
        if (len > 1e-9 && std::isfinite(len)) {
            for (double& c : way) c /= len;
            ahead_only = true;
        }
    }
    // Two directions across the axis.
    double u[3];
    double v[3];
    {
        const double ax = std::fabs(axis[0]);
        const double ay = std::fabs(axis[1]);
        const double az = std::fabs(axis[2]);
        double e[3] = {0.0, 0.0, 0.0};
        e[ax <= ay && ax <= az ? 0 : ay <= az ? 1 : 2] = 1.0;
        u[0] = axis[1] * e[2] - axis[2] * e[1];
        u[1] = axis[2] * e[0] - axis[0] * e[2];
        u[2] = axis[0] * e[1] - axis[1] * e[0];
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (!(ul > 0.0)) return false;
        for (double& c : u) c /= ul;
        v[0] = axis[1] * u[2] - axis[2] * u[1];
        v[1] = axis[2] * u[0] - axis[0] * u[2];
        v[2] = axis[0] * u[1] - axis[1] * u[0];
    }
    // No point higher up the axis than the work's box reaches lies in it.
    for (int k = 0; k < 3; ++k) {
        const double across = widest * std::sqrt(std::fmax(0.0, 1.0 - axis[k] * axis[k]));
        if (axis[k] > 1e-9)
            top = std::fmin(top, (hi[k] - tip[k] + across) / axis[k]);
        else if (axis[k] < -1e-9)
            top = std::fmin(top, (lo[k] - tip[k] - across) / axis[k]);
    }
    if (!(top > bottom)) return false;
    // The highest material of the lines along Z under the part of the tool that can lie in the work,
    // and the lowest the tool reaches: a tool above all of it holds none.
    double highest = -HUGE_VAL;
    {
        int32_t range[2][2];
        for (int k = 0; k < 2; ++k) {
            const double reach = widest + work.pitch;
            const double from_x = tip[k] + std::fmin(0.0, top * axis[k]) - reach;
            const double to_x = tip[k] + std::fmax(0.0, top * axis[k]) + reach;
            const double f0 = std::floor((from_x - work.origin[k]) / work.pitch);
            const double f1 = std::ceil((to_x - work.origin[k]) / work.pitch);
            range[k][0] = static_cast<int32_t>(std::fmax(0.0, std::fmin(n[k] - 1.0, f0)));
            range[k][1] = static_cast<int32_t>(std::fmax(0.0, std::fmin(n[k] - 1.0, f1)));
        }
        for (int32_t j = range[1][0]; j <= range[1][1]; ++j)
            for (int32_t i = range[0][0]; i <= range[0][1]; ++i) {
                const int64_t cell = static_cast<int64_t>(j) * work.nx + i;
                const int32_t count = work.z_counts[cell];
                if (count <= 0) continue;
                const double* pos = work_cell_positions(work.z_positions, work.z_counts, cell, work.capacity_z);
                highest = std::fmax(highest, pos[count - 1]);
            }
    }
    const double lean = widest * std::sqrt(std::fmax(0.0, 1.0 - axis[2] * axis[2]));
    const double lowest = tip[2] + std::fmin(bottom * axis[2], top * axis[2]) - lean;
    if (!(highest > lowest + kMetLength)) return false;
    // The spacing: well under a pitch, no more points than the most.
    const double height = top - bottom;
    const double area = std::numbers::pi * widest * (widest + 2.0 * height);
    double spacing = std::fmin(kSpacingMost, std::fmax(kSpacingLeast, 0.5 * work.pitch));
    spacing = std::fmax(spacing, std::sqrt(area / kPointsMost));
    const Reader reader(work);
    // Looks at the ring of points at height h, radius rho, whose outward normal in the meridian
    // plane is (nh, nr).
    auto ring = [&](double h, double rho, double nh, double nr, double apart) {
        // A ring wholly above the highest material holds none.
        if (tip[2] + h * axis[2] - rho * std::sqrt(std::fmax(0.0, 1.0 - axis[2] * axis[2])) > highest) return false;
        // How far a point of the ring faces the step's way: A + B cos t + C sin t.
        if (ahead_only) {
            double aw = 0.0;
            double uw = 0.0;
            double vw = 0.0;
            for (int i = 0; i < 3; ++i) {
                aw += axis[i] * way[i];
                uw += u[i] * way[i];
                vw += v[i] * way[i];
            }
            if (!(nh * aw + std::fabs(nr) * std::sqrt(uw * uw + vw * vw) > 1e-6)) return false;
        }
        const int32_t count = rho > 0.5 * apart
                                  ? static_cast<int32_t>(std::ceil(2.0 * std::numbers::pi * rho / apart))
                                  : 1;
        for (int32_t k = 0; k < count; ++k) {
            const double t = 2.0 * std::numbers::pi * k / count;
            const double c = std::cos(t);
            const double s = std::sin(t);
            double radial[3];
            for (int i = 0; i < 3; ++i) radial[i] = c * u[i] + s * v[i];
            if (ahead_only) {
                double facing = 0.0;
                for (int i = 0; i < 3; ++i) facing += (nh * axis[i] + nr * radial[i]) * way[i];
                if (!(facing > 1e-6)) continue;
            }
            double p[3];
            bool in_box = true;
            for (int i = 0; i < 3; ++i) {
                p[i] = tip[i] + h * axis[i] + rho * radial[i];
                in_box = in_box && p[i] >= lo[i] && p[i] <= hi[i];
            }
            if (in_box && reader.gouged(p)) return true;
        }
        return false;
    };
    // The end: rings of the lowest height's disc.
    const double end_radius = shape_radius(shape, bottom);
    // Its rim closer together: where the end's edge runs along the edge of a sweep beside it (a
    // flat end under its own steep ramp at the stock's face) the material outside the sweep is a
    // sliver at the rim.
    for (double rho = end_radius - kInside; rho > -0.5 * spacing; rho -= spacing)
        if (ring(bottom + kInside, std::fmax(0.0, rho), -1.0, 0.0,
                 rho == end_radius - kInside ? 0.25 * spacing : spacing))
            return true;
    // The side, at even steps along the meridian.
    const double fine = 0.25 * spacing;
    double h0 = bottom;
    double r0 = std::fmax(0.0, end_radius);
    double walked = 0.0;
    for (double h1 = bottom + fine; h0 < top; h1 += fine) {
        h1 = std::fmin(h1, top);
        const double r1 = std::fmax(0.0, shape_radius(shape, h1));
        const double dh = h1 - h0;
        const double dr = r1 - r0;
        const double len = std::sqrt(dh * dh + dr * dr);
        walked += len;
        if (walked >= spacing && len > 0.0) {
            walked = 0.0;
            const double nh = -dr / len;
            const double nr = dh / len;
            const double rho = r1 - kInside * nr;
            if (rho > 0.0 && ring(h1 - kInside * nh, rho, nh, nr, spacing)) return true;
        }
        h0 = h1;
        r0 = r1;
        if (h1 >= top) break;
    }
    return false;
}
