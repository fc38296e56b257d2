// The tool's pieces on one dexel line: per piece (solids of revolution about the tool axis) the
// line's hits with its surface, by the short forms where the axis allows them and the general
// routines elsewhere, united per tool type into the intervals that are cut from the line's cell.
// Called from the row loop (work_cut_tool.cpp) on whichever thread cuts the chunk; writes the
// line's row states and the participant's context, and (the RADIUS centre-height search) the run's
// measured centre height. Allocates nothing.
#include "workmodel/work_cut_pieces.h"
#include "workmodel/work_cut_cell.h"
#include "workmodel/work_cut_tool_internal.h"

#include <cmath>
#include <cstdint>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/run_state.h"
#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_tool {

namespace {

// The intersections, with the hit count reduced to whole intervals. The axis positions that
// dominate the cut (tool axis along the line, or across it) are answered by the short forms, with
// the routines' own formulas; every other case goes to the routines.
int hit_cylinder(const double* t, const double* a, const Line& ln, double radius, double length, double out[2])
{
    if (cut_shortcuts_enabled >= 1 && ln.short_forms) {
        const int32_t n =
            work_hit_line_cylinder_axial_row(radius, length, false, t, a, ln.u, ln.v, out, ln.row_missed);
        if (n >= 0) return n;
    }
    double par[2];
    int32_t count = 0;
    work_hit_line_cylinder(radius, length, t, a, ln.u, ln.v, out, par, &count);
    return count == 2 ? 2 : 0;
}

int hit_cylinder_open(const double* t, const double* a, const Line& ln, double radius, double length, double out[2])
{
    if (cut_shortcuts_enabled >= 1 && ln.short_forms) {
        const int32_t n =
            work_hit_line_cylinder_axial_row(radius, length, true, t, a, ln.u, ln.v, out, ln.row_missed);
        if (n >= 0) return n;
    }
    double par[2];
    int32_t count = 0;
    work_hit_line_cylinder_open(radius, length, t, a, ln.u, ln.v, out, par, &count);
    return count == 2 ? 2 : 0;
}

// Cone r(tau) = start + slope tau over [0, length]; the routine by the sign of the slope.
int hit_cone(const double* t, const double* a, const Line& ln, double start, double slope, double length, double out[2])
{
    if (!(length > 0.0)) return 0;
    if (cut_shortcuts_enabled >= 2 && slope != 0.0 && ln.short_forms) {
        const int32_t k = work_hit_line_cone_axial(start, slope, length, t, a, ln.u, ln.v, out);
        if (k >= 0) return k;
    }
    double par[2];
    int32_t n = 0;
    if (slope > 0.0)
        work_hit_line_cone(start, slope, length, t, a, ln.u, ln.v, out, par, &n);
    else if (slope < 0.0)
        work_hit_line_cone_narrowing(start, slope, length, t, a, ln.u, ln.v, out, par, &n);
    else
        work_hit_line_cylinder(start, length, t, a, ln.u, ln.v, out, par, &n);
    return n == 2 ? 2 : 0;
}

int hit_torus(const double* t, const double* a, const Line& ln, double major, double minor, double out[4],
              TorusQuarticMemo* memo = nullptr)
{
    if (!(minor > 0.0)) return 0;
    if (cut_shortcuts_enabled >= 2 && ln.short_forms) {
        const int32_t k = work_hit_line_torus_axial(major, minor, t, a, ln.u, ln.v, out);
        if (k >= 0) return k;
    }
    double par[4];
    int32_t n = 0;
    if (memo != nullptr)
        work_hit_line_torus_remembered(major, minor, t, a, ln.u, ln.v, out, par, &n, *memo);
    else
        work_hit_line_torus(major, minor, t, a, ln.u, ln.v, out, par, &n);
    return pair_count(n);
}

// The remembered quartic of the line's place (see CutContext).
TorusQuarticMemo* torus_memo_of(CellCut& c)
{
    if (cut_shortcuts_enabled < 2) return nullptr;
    const int32_t column = c.i & (CutContext::kTorusMemoColumns - 1);
    const int32_t row = c.j & (CutContext::kTorusMemoRows - 1);
    return &c.ctx->torus_memo[c.view->axis_line][column + row * CutContext::kTorusMemoColumns];
}

int hit_ellipsoid(const double* t, const double* a, const Line& ln, double ra, double rb, double rc, double out[2])
{
    if (!(rb > 0.0)) return 0;
    double par[2];
    int32_t n = 0;
    work_hit_line_ellipsoid(ra, rb, rc, t, a, ln.u, ln.v, out, par, &n);
    return n == 2 ? 2 : 0;
}

int hit_sphere(const double* centre, const Line& ln, double radius, double out[2])
{
    return work_hit_line_sphere(centre, radius, ln.u, ln.v, out);
}

// A piece with a row state is tested only until it has hit a line of the row and missed one.
// A test of one cylinder that missed for the whole row (its short form says so) is not made again
// on the row's later lines.
template <class F>
int row_tested(Line& ln, uint8_t& state, F&& test)
{
    if (state == ROW_PASSED) return 0;
    ln.row_missed = false;
    const int n = test();
    if (n >= 2)
        state = ROW_HITTING;
    else if (state == ROW_HITTING || ln.row_missed)
        state = ROW_PASSED;
    return n;
}

// Hull-merge: the list and the new hits become one interval from the smaller start to the larger end.
void hull_merge(IntervalList& acc, const double* p, int n)
{
    n = pair_count(n);
    if (n < 2) return;
    if (acc.n < 2) {
        acc.p[0] = p[0];
        acc.p[1] = p[n - 1];
    } else {
        const double lo = acc.p[0] < p[0] ? acc.p[0] : p[0];
        const double hi = acc.p[acc.n - 1] > p[n - 1] ? acc.p[acc.n - 1] : p[n - 1];
        acc.p[0] = lo;
        acc.p[1] = hi;
    }
    acc.n = 2;
}

void subtract_plain(IntervalList& acc, const double* p, int n)
{
    n = pair_count(n);
    for (int k = 0; k + 1 < n && acc.n > 0; k += 2) {
        work_subtract_interval_plain(acc.p, acc.n, p[k], p[k + 1], kListMax);
    }
}

// The body piece: finite up to L2 or h, or open up the axis.
int body_piece(const double* point, const double* axis, const Line& ln, double radius, double start_height,
               bool general, double out[2])
{
    const CutToolValues& t = cut_tool_values;
    if (tool_cut_radius > tool_shank_radius) {
        if (t.length2 > start_height) return hit_cylinder(point, axis, ln, radius, t.length2 - start_height, out);
        return 0;
    }
    if (tool_cut_radius != tool_upper_radius) {
        if (t.edge_length > start_height)
            return hit_cylinder(point, axis, ln, radius, t.edge_length - start_height, out);
        return 0;
    }
    return hit_cylinder_open(point, axis, ln, radius, general ? t.length1 - start_height : t.length1, out);
}

int upper_piece(const GridView& v, const Line& ln, double out[2])
{
    if (!tool_has_upper_radius) return 0;
    return hit_cylinder_open(v.view_points[4], v.view_axis, ln, tool_upper_radius,
                             tool_upper_end_height - cut_tool_values.edge_length, out);
}

// Centre-height search of a RADIUS tool on one line: raises measured_centre_height while the
// inner cylinder at that height would still remove material (on a copy; the work is unchanged).
void radius_centre_search(CellCut& c, Line& ln)
{
    GridView& v = *c.view;
    const CutToolValues& t = cut_tool_values;
    double par[2];
    for (int guard = 0; guard < 100000; ++guard) {
        bottom_cut_hit = 0;
        if (ln.radius_state == ROW_PASSED) return;
        const double h = measured_centre_height;
        const double rho = tool_corner_inner_radius(t.diameter, t.corner_radius, h);
        double hits[2];
        int32_t n = 0;
        work_hit_line_cylinder_open(rho, t.length1, v.view_points[1], v.view_axis, ln.u, ln.v, hits, par, &n);
        if (n != 2) {
            if (ln.radius_state == ROW_HITTING) ln.radius_state = ROW_PASSED;
            return;
        }
        ln.radius_state = ROW_HITTING;
        int32_t count = 0;
        CutContext& x = *c.ctx;
        if (work_load_cell(c.cell, v.inline_capacity, v.counts, v.positions, v.attributes, v.values,
                           x.scratch_positions, x.scratch_attributes, x.scratch_values, count) != 1)
            return;
        double volume = 0.0;
        int32_t removed = 0;
        work_cut_interval_recorded(x.scratch_positions, x.scratch_attributes, x.scratch_values, count, v.pitch,
                                   v.coords_line[0], c.area, volume, x.removed_ends, removed, hits[0], hits[1],
                                   cut_end_attributes, cut_end_values, DEXEL_CELL_MAX);
        if (removed <= 0) return;
        bottom_cut_hit = 1;
        measured_centre_height = h + 0.1;
        for (int k = 0; k < 3; ++k) {
            const double p1 = cut_tool_tip[k] + cut_tool_axis[k] * measured_centre_height;
            cut_tool_points[1][k] = p1;
        }
        for (GridView& w : grid_views) {
            w.view_points[1][0] = cut_tool_points[1][w.axis_a];
            w.view_points[1][1] = cut_tool_points[1][w.axis_b];
            w.view_points[1][2] = cut_tool_points[1][w.axis_line];
        }
    }
}

// Head of the general types (r >= 0): point cone or bottom cylinder or sphere, corner torus and
// side taper, hull-merged.
void general_head(const GridView& v, const Line& ln, IntervalList& head, TorusQuarticMemo* memo)
{
    const CutToolValues& t = cut_tool_values;
    double h[4];
    int n;
    head.n = 0;
    if (t.type == OVAL) {
        n = hit_ellipsoid(v.view_tip, v.view_axis, ln, tool_oval_radius, tool_oval_height, tool_oval_offset, h);
        hull_merge(head, h, n);
    } else if (tool_point_length > 0.0) {
        if (tool_point_slope != 0.0) {
            n = hit_cone(v.view_tip, v.view_axis, ln, tool_point_radius, 1.0 / tool_point_slope, tool_point_length, h);
            hull_merge(head, h, n);
        }
    } else if (tool_corner_offset > 0.0) {
        if (tool_centre_height > 0.0) {
            n = hit_cylinder(v.view_tip, v.view_axis, ln, tool_bottom_radius, tool_centre_height, h);
            hull_merge(head, h, n);
        }
    } else if (t.type == TAPERBALL) {
        n = hit_sphere(v.view_points[0], ln, tool_corner_radius, h);
        hull_merge(head, h, n);
    }
    if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius) {
        n = hit_torus(v.view_points[1], v.view_axis, ln, tool_bottom_radius, tool_corner_radius, h, memo);
        hull_merge(head, h, n);
    }
    if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0) {
        n = hit_cone(v.view_points[2], v.view_axis, ln, tool_taper_start_radius, 1.0 / tool_taper_slope,
                     tool_taper_end_height - tool_taper_start_height, h);
        hull_merge(head, h, n);
    }
}

// Head of a T_THROW tool.
void t_throw_head(const GridView& v, const ViewExtras& extras, const Line& ln, IntervalList& head)
{
    const CutToolValues& t = cut_tool_values;
    const double radius = cut_piece_radius;
    const double r = tool_corner_radius;
    const double r2 = t.upper_corner_radius;
    const double a = t.t_throw_height;
    double h[4];
    int n;
    head.n = 0;
    if (t_throw_neck_height == 0.0 && tool_bottom_radius == 0.0 && t_throw_upper_corner_radius == 0.0) {
        n = hit_sphere(v.view_points[0], ln, radius, h);
        hull_merge(head, h, n);
        return;
    }
    if (r > 0.0) {
        if (r == radius) {
            n = hit_sphere(v.view_points[0], ln, radius, h);
            hull_merge(head, h, n);
        } else {
            const double len = (t_throw_neck_height == 0.0 && tool_bottom_radius == t_throw_upper_corner_radius) ? a : r;
            n = hit_cylinder(v.view_tip, v.view_axis, ln, tool_bottom_radius, len, h);
            hull_merge(head, h, n);
            n = hit_torus(v.view_tip, v.view_axis, ln, tool_bottom_radius, r, h);
            hull_merge(head, h, n);
        }
        if (a / 2.0 < r) {
            n = hit_cylinder(v.view_points[0], v.view_axis, ln, t_throw_width, r, h);
            subtract_plain(head, h, n);
        }
    }
    // Neck between the corners.
    if (t_throw_neck_height <= 0.0 ||
        (r == 0.0 && r2 == 0.0 && (t.max_diameter == 0.0 || t.max_diameter == t.diameter))) {
        if (t_throw_neck_height > 0.0) {
            n = hit_cylinder(v.view_points[0], v.view_axis, ln, tool_taper_start_radius, t_throw_neck_height, h);
            hull_merge(head, h, n);
        }
    } else if (t.max_diameter <= t.diameter) {
        n = hit_cone(extras.cone_high_point, extras.reverse_axis, ln, t_throw_cone_high_radius,
                     (t_throw_cone_low_radius - t_throw_cone_high_radius) / t_throw_neck_height, t_throw_neck_height, h);
        hull_merge(head, h, n);
    } else {
        n = hit_cone(extras.cone_low_point, v.view_axis, ln, t_throw_cone_low_radius,
                     (t_throw_cone_high_radius - t_throw_cone_low_radius) / t_throw_neck_height, t_throw_neck_height, h);
        hull_merge(head, h, n);
    }
    if (r2 > 0.0) {
        if (tool_bottom_radius != t_throw_upper_corner_radius) {
            n = hit_cylinder(v.view_points[2], v.view_axis, ln, t_throw_upper_corner_radius, r2, h);
            hull_merge(head, h, n);
        }
        n = hit_torus(extras.upper_torus_point, v.view_axis, ln, t_throw_upper_corner_radius, r2, h);
        hull_merge(head, h, n);
        if (a / 2.0 < r2) {
            n = hit_cylinder(extras.upper_torus_point, v.view_axis, ln, t_throw_width, r2, h);
            subtract_plain(head, h, n);
        }
    }
}

// A tool axis with a part along the line (a tilted tool on its lines): the axis height tau rises
// along the line, so each piece's range of heights is a range of the line. Where the line's material
// lies against those ranges, a piece of the general types may be left out of the union without
// changing what it cuts (see cut_line). The positions are widened far past the rounding of the
// pieces' hits.
struct PieceRanges {
    bool on = false;
    double head_low = 0.0;   // below every hit of the head's pieces
    double head_high = 0.0;  // above every hit of the head's pieces
    double body_low = 0.0;   // below every hit of the body
    double upper_low = 0.0;  // below every hit of the part above the cutting edge
};

PieceRanges piece_ranges_of(const GridView& v, const Line& ln)
{
    PieceRanges r;
    const CutToolValues& t = cut_tool_values;
    // The head's pieces: the bottom cylinder [0, centre height], the corner torus (or a taper
    // ball's sphere) from its point over twice its tube radius, the side taper up to where the body
    // starts; the part above the cutting edge from the edge length up. No point cone, no oval.
    if (cut_shortcuts_enabled < 2 || tool_point_length > 0.0 || t.type == OVAL) return r;
    const double az = v.view_axis[2];
    if (!(az >= 0.05)) return r;
    // Bounds, not hits: the margin far exceeds the rounding of a product with 1 / az.
    const double inv_az = 1.0 / az;
    const double torus_low = tool_centre_height - tool_corner_radius;
    const double torus_high = torus_low + 2.0 * tool_corner_radius;
    double head_tau_low = torus_low < 0.0 ? torus_low : 0.0;
    if (tool_taper_start_height < head_tau_low) head_tau_low = tool_taper_start_height;
    double head_tau_high = torus_high > tool_centre_height ? torus_high : tool_centre_height;
    if (tool_taper_end_height > head_tau_high) head_tau_high = tool_taper_end_height;
    const double body_tau = tool_taper_end_height;
    const double upper_tau = tool_has_upper_radius ? t.edge_length : 0.0;
    const double* tp = v.view_tip;
    const double g = (ln.u - tp[0]) * v.view_axis[0] + (ln.v - tp[1]) * v.view_axis[1];
    const double big = std::fabs(tp[2]) + (std::fabs(g) + std::fabs(head_tau_low) + std::fabs(head_tau_high) +
                                           std::fabs(body_tau) + std::fabs(upper_tau)) * inv_az;
    const double margin = 1e-6 * (1.0 + big);
    r.head_low = tp[2] + (head_tau_low - g) * inv_az - margin;
    r.head_high = tp[2] + (head_tau_high - g) * inv_az + margin;
    r.body_low = tp[2] + (body_tau - g) * inv_az - margin;
    r.upper_low = tp[2] + (upper_tau - g) * inv_az - margin;
    r.on = std::isfinite(r.head_low) && std::isfinite(r.head_high) && std::isfinite(r.body_low) &&
           std::isfinite(r.upper_low) && margin < 1e-2;
    return r;
}

// True when a segment of the list (ascending pairs) meets [lo, hi], touching included.
bool material_meets(const double* pos, int32_t count, double lo, double hi)
{
    for (int32_t k = 0; k + 1 < count; k += 2)
        if (pos[k] <= hi && pos[k + 1] >= lo) return true;
    return false;
}

// True when no point of the tool lies at or below the line's position top (the top of its
// material), so that the tool leaves the line's material whole. The distance of the line's points
// from the cylinder of set_corner_hull is a convex function of the position; where it exceeds the
// corner radius at the top by far more than the pieces' hits are rounded, and does not fall from
// the top down the line, it exceeds it everywhere below as well.
bool tool_clear_below(const CellCut& c, const Line& ln, double top)
{
    const CutContext& x = *c.ctx;
    if (!x.corner_hull) return false;
    const GridView& v = *c.view;
    const double rb = x.corner_base_radius;
    const double r = x.corner_reach;
    const double* base = v.view_points[1];
    const double* ax = v.view_axis;
    const double az = ax[2];
    if (!(az > 0.0)) return false;
    const double dx = ln.u - base[0];
    const double dy = ln.v - base[1];
    const double dz = top - base[2];
    // base is the corner's lowest point on the axis: the cylinder starts one corner radius higher.
    const double h = dx * ax[0] + dy * ax[1] + dz * az;
    const double tau = h - r;  // height above the cylinder's base
    const double rho2 = dx * dx + dy * dy + dz * dz - h * h;
    const double rho = rho2 > 0.0 ? std::sqrt(rho2) : 0.0;
    const double e = rho - rb;  // beyond the cylinder's side
    // Far above the rounding of the hits and of these products, far below any cut worth keeping.
    const double margin = r + 1e-4 + 1e-9 * (std::fabs(top) + std::fabs(base[2]));
    // The line's direction from the axis, across it (the distance's slope is the unit vector from
    // the cylinder's nearest point, taken along the line).
    const double across = rho > 0.0 ? (dz - h * az) / rho : 0.0;
    if (tau >= 0.0) return e > margin && across <= 0.0;
    if (e <= 0.0) return -tau > margin;  // below the base: the distance falls up the line (az > 0)
    return e * e + tau * tau > margin * margin && tau * az + e * across <= 0.0;
}

}  // namespace

// Tools of the general types whose pieces all lie within the corner radius r of a half-infinite
// cylinder: radius Rb (the corner's centre circle) from the corner centre's height up. That holds
// with no point cone, oval, sphere or side taper, the bottom cylinder no higher than r and the body
// from the centre height up, no wider than Rb + r.
void set_corner_hull(CutContext& ctx)
{
    const CutToolValues& t = cut_tool_values;
    const double r = tool_corner_radius;
    const double rb = tool_bottom_radius;
    ctx.corner_base_radius = rb;
    ctx.corner_reach = r;
    ctx.corner_hull = t.type != OVAL && t.type != TAPERBALL && !(tool_point_length > 0.0) &&
                      !(tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0) && r > 0.0 &&
                      rb >= 0.0 && tool_centre_height >= 0.0 &&
                      (!(tool_corner_offset > 0.0) || tool_centre_height <= r) &&
                      tool_taper_end_height >= tool_centre_height && cut_piece_radius <= rb + r + 1e-9;
}

void set_extras(const GridView& v, ViewExtras& extras)
{
    double p[3];
    for (int k = 0; k < 3; ++k) extras.reverse_axis[k] = -v.view_axis[k];
    auto at_height = [&](double height, double out[3]) {
        for (int k = 0; k < 3; ++k) p[k] = cut_tool_tip[k] + cut_tool_axis[k] * height;
        out[0] = p[v.axis_a];
        out[1] = p[v.axis_b];
        out[2] = p[v.axis_line];
    };
    at_height(t_throw_cone_high_height, extras.cone_high_point);
    at_height(t_throw_cone_low_height, extras.cone_low_point);
    at_height(t_throw_upper_corner_height - cut_tool_values.upper_corner_radius, extras.upper_torus_point);
}

// Builds and cuts the tool's pieces on one line.
void cut_line(CellCut& c, Line& ln)
{
    GridView& v = *c.view;
    const CutToolValues& t = cut_tool_values;
    const double radius = cut_piece_radius;
    IntervalList a;
    double b[2];
    double up[2];
    int nb = 0;
    int nu = 0;
    switch (t.type) {
    case BALL:
    case SPHERE: {
        // A lollipop's body above its ball is the neck.
        const double body = t.type == SPHERE ? tool_cut_radius : radius;
        a.n = hit_sphere(v.view_points[0], ln, radius, a.p);
        nb = row_tested(ln, ln.body_state,
                        [&] { return body_piece(v.view_points[0], v.view_axis, ln, body, tool_centre_height, false, b); });
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        work_union_tool_intervals(a.p, &a.n, b, nb, up, nu);
        cut_list(c, ln, a.p, a.n);
        return;
    }
    case FLAT:
    case VERTICAL: {
        a.n = row_tested(ln, ln.body_state,
                         [&] { return body_piece(v.view_tip, v.view_axis, ln, 0.5 * t.diameter, 0.0, false, a.p); });
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        work_union_tool_intervals(a.p, &a.n, b, 0, up, nu);
        cut_list(c, ln, a.p, a.n);
        return;
    }
    case T_THROW: {
        t_throw_head(v, c.ctx->extras, ln, a);
        nb = row_tested(ln, ln.body_state, [&] {
            return body_piece(v.view_points[0], v.view_axis, ln, tool_cut_radius, tool_centre_height, false, b);
        });
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        if (a.n > 2) {
            // A head split by its subtraction: cut its parts, then the body and upper part.
            cut_list(c, ln, a.p, a.n);
            a.n = 0;
        }
        work_union_tool_intervals(a.p, &a.n, b, nb, up, nu);
        cut_list(c, ln, a.p, a.n);
        return;
    }
    case RADIUS: {
        const double e = t.corner_offset_value;
        const double f = t.corner_height_value;
        const double r = t.corner_radius;
        if (bottom_check_mode == 1) {
            radius_centre_search(c, ln);
        } else {
            double in[2];
            const int n = row_tested(ln, ln.radius_state, [&] {
                return hit_cylinder_open(v.view_points[1], v.view_axis, ln, e, t.length1, in);
            });
            if (n == 2 && cut_list(c, ln, in, 2) > 0 && (bottom_check_mode == 2 || bottom_check_mode == 3))
                c.ctx->measures.bottom_hit = 1;
        }
        if (cell_count(c) == 0) return;
        a.n = row_tested(ln, ln.body_state, [&] {
            return body_piece(v.view_points[0], v.view_axis, ln, radius, tool_centre_height, false, a.p);
        });
        if (a.n == 2) {
            double inner_len = 0.0;
            if (bottom_check_mode == 1 && r < measured_centre_height)
                inner_len = measured_centre_height - r;
            else if (r < f)
                inner_len = f - r;
            double in[2];
            if (inner_len > 0.0 && hit_cylinder(v.view_points[0], v.view_axis, ln, e, inner_len, in) == 2) {
                if (in[0] <= a.p[0] && in[1] > a.p[0] && in[1] < a.p[1]) {
                    a.p[0] = in[1];
                } else if (in[0] > a.p[0] && in[1] < a.p[1]) {
                    a.p[3] = a.p[1];
                    a.p[1] = in[0];
                    a.p[2] = in[1];
                    a.n = 4;
                }
            }
        }
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        if (a.n == 4) {
            cut_list(c, ln, a.p, 4);
            a.n = 0;
        }
        work_union_tool_intervals(a.p, &a.n, b, 0, up, nu);
        cut_list(c, ln, a.p, a.n);
        if (cell_count(c) == 0) return;
        double tor[4];
        const int nt = hit_torus(v.view_tip, v.view_axis, ln, tool_corner_offset, tool_corner_radius, tor);
        cut_list(c, ln, tor, nt);
        return;
    }
    default:
        break;
    }
    if (t.corner_radius >= 0.0) {
        auto body = [&] {
            return row_tested(ln, ln.body_state, [&] {
                return body_piece(v.view_points[3], v.view_axis, ln, radius, tool_taper_end_height, true, b);
            });
        };
        TorusQuarticMemo* const memo = torus_memo_of(c);
        const PieceRanges ranges = c.in_scratch ? PieceRanges{} : piece_ranges_of(v, ln);
        bool united = false;
        int32_t count = 0;
        const double* pos = nullptr;
        double top = 0.0;
        if (ranges.on) {
            count = v.counts[c.cell];
            pos = work_cell_positions(v.positions, v.counts, c.cell, v.inline_capacity);
            top = pos[count - 1];
            // The part above the cutting edge hits the line only within the tool's reach and from
            // its own lowest height up. Where no material lies there (touching counts as lying
            // there), its hits and what their union with the others adds (it joins them only
            // across gaps far narrower than the margins) hold no material: it is not needed.
            const double upper_from = ranges.upper_low > ln.reach_lo ? ranges.upper_low : ln.reach_lo;
            if (!tool_has_upper_radius || !(upper_from <= ln.reach_hi) ||
                !material_meets(pos, count, upper_from, ln.reach_hi))
                united = true;
        }
        if (united) {
            // Material wholly below the tool (the lines a tool moved across them has passed).
            if (ranges.body_low > top && tool_clear_below(c, ln, top)) return;
            if (ranges.body_low > ln.reach_hi) {
                // The body starts beyond the line's part within reach: it misses the line.
                general_head(v, ln, a, memo);
            } else if (ranges.body_low > top) {
                // The body starts above the material. With the head reaching above it as well (or
                // missing the line), the hull with the body adds only what lies above the material:
                // the body is not needed.
                general_head(v, ln, a, memo);
                if (a.n == 2 && !(a.p[1] > top)) nb = body();
            } else {
                // The body first: when it reaches past every hit of the head and no material lies
                // from below the head to where the body starts, the hull with the head adds only
                // what holds no material: the head is not needed.
                nb = body();
                if (nb == 2 && b[1] > ranges.head_high && !material_meets(pos, count, ranges.head_low, b[0]))
                    a.n = 0;
                else
                    general_head(v, ln, a, memo);
            }
        } else {
            general_head(v, ln, a, memo);
            nb = body();
            nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        }
        work_union_tool_intervals(a.p, &a.n, b, nb, up, nu);
        cut_list(c, ln, a.p, a.n);
        return;
    }
    // Negative corner radius: the body less the corner torus, then the bottom cylinder.
    const double start = tool_centre_height - tool_corner_radius;
    a.n = row_tested(ln, ln.body_state,
                     [&] { return body_piece(v.view_points[3], v.view_axis, ln, radius, start, true, a.p); });
    if (a.n == 2) {
        double tor[4];
        const int nt = hit_torus(v.view_points[2], v.view_axis, ln, tool_taper_start_radius, tool_corner_radius, tor);
        subtract_plain(a, tor, nt);
        cut_list(c, ln, a.p, a.n);
    }
    if (tool_centre_height > tool_corner_radius) {
        if (cell_count(c) == 0) return;
        IntervalList bottom;
        bottom.n = hit_cylinder(v.view_tip, v.view_axis, ln, tool_bottom_radius, t.edge_length, bottom.p);
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
        work_union_tool_intervals(bottom.p, &bottom.n, b, 0, up, nu);
        cut_list(c, ln, bottom.p, bottom.n);
    }
}

}  // namespace work_cut_tool
