// Cut of the dexel lines of one grid view by the current tool's solid: per line the intervals the
// tool's pieces (solids of revolution about the tool axis) occupy, united and subtracted from the
// line's segments with the recorded subtraction.
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_interval_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "workmodel/work_cut_threads.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"


namespace {

// An interval list of one line: at most four intervals.
constexpr int kListMax = 8;
struct IntervalList {
    double p[kListMax];
    int32_t n;
};

enum : uint8_t { ROW_NOT_YET = 0, ROW_HITTING = 1, ROW_PASSED = 2 };

// One dexel line of a view: its cross coordinates (view order) and the view.
struct Line {
    GridView* view;
    double u;
    double v;
    uint8_t body_state;
    uint8_t upper_state;
    uint8_t radius_state;
    bool short_forms;  // the view's axis may be answered by the short forms (fixed per step)
    mutable bool row_missed;  // the last cylinder test missed for the whole row (see row_tested)
};

// Points of a step that only some tool types need, in view order.
struct ViewExtras {
    double reverse_axis[3];
    double cone_high_point[3];
    double cone_low_point[3];
    double upper_torus_point[3];
};

// Columns of a chunk whose per-column values (the chord or the radius at the column's height) are
// kept in a table; a wider range takes the general test per line.
constexpr int32_t kColumnTableMax = 4096;

// What the cut of one chunk of rows writes besides the work: the scratch copy of one cell (room
// for the split of a full cell), the removed-piece list, the view's extra points, the tip-plane
// constant of the current line, and the chunk's sums (removed volume, removed ends, heap stores,
// measurements). One per participant of a step, so that chunks run on several threads at once.
struct alignas(64) CutContext {
    double scratch_positions[DEXEL_CELL_MAX + 2];
    uint8_t scratch_attributes[DEXEL_CELL_MAX + 2];
    int32_t scratch_values[DEXEL_CELL_MAX + 2];
    double removed_ends[DEXEL_CELL_MAX + 4];
    ViewExtras extras;
    double cell_constant;
    // The view's blocks along its lines, and the blocks flagged last (a line flagging the same
    // blocks again is left: a flag stays set within a step).
    bool marks;
    bool mark_once;  // a shortcut: off, every line flags its blocks
    int32_t line_last;
    double line_origin;
    double line_inverse;
    const int32_t* line_firsts;
    const int32_t* line_lasts;
    int32_t marked[6];
    // The last single block flagged (a < 0: none): its cross blocks and the positions along the
    // lines, half a cell inside its nodes that no other block shares. A line whose removed ends
    // lie there, in a cell of the same cross blocks, flags nothing new.
    int32_t single_a;
    int32_t single_b;
    double single_lo;
    double single_hi;
    int32_t line_edge;    // nodes per block along the lines
    int32_t line_blocks;  // blocks along the lines
    double volume;
    int32_t removed_ends_count;
    int64_t heap_stores;
    CutMeasures measures;
};
CutContext participant_contexts[CUT_PARTICIPANTS_MAX];

// A chunk of rows of one view and what its cut gave. The rows of a view are cut in chunks of a
// size fixed by the view's row range alone, and the chunks' sums are added in chunk order, so the
// step's results do not depend on how many threads took part.
constexpr int32_t kChunkRows = 8;
constexpr int32_t kChunksPerViewMax = 128;
struct CutChunk {
    int32_t view;
    int32_t row_lo;
    int32_t row_hi;
    double volume;
    int32_t removed_ends_count;
    int64_t heap_stores;
    CutMeasures measures;
};
CutChunk step_chunks[3 * kChunksPerViewMax];
int32_t step_chunk_count = 0;
int64_t view_heap_stores[3] = {};

// The attribute pair of new ends at t_lo and t_hi of a line whose tip-plane constant is given.
void mark_ends_off_tip_plane(int32_t line_axis, double cell_constant, double t_lo, double t_hi, uint8_t pair[2])
{
    pair[0] = tool_pen_attribute;
    pair[1] = tool_pen_attribute;
    if (cycle_rapid_in_hole) return;
    const CutToolPlane& pl = cut_tool_plane;
    const double n = pl.normal[line_axis];
    if (std::fabs(n * t_lo + cell_constant) > pl.edge_tolerance) pair[0] |= 1;
    if (std::fabs(n * t_hi + cell_constant) > pl.edge_tolerance) pair[1] |= 1;
}

int pair_count(int32_t n)
{
    return n >= 2 ? (n & ~1) : 0;
}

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

int hit_torus(const double* t, const double* a, const Line& ln, double major, double minor, double out[4])
{
    if (!(minor > 0.0)) return 0;
    if (cut_shortcuts_enabled >= 2 && ln.short_forms) {
        const int32_t k = work_hit_line_torus_axial(major, minor, t, a, ln.u, ln.v, out);
        if (k >= 0) return k;
    }
    double par[4];
    int32_t n = 0;
    work_hit_line_torus(major, minor, t, a, ln.u, ln.v, out, par, &n);
    return pair_count(n);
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

// The state of one cell while it is cut: in place in its inline slots, or on the scratch copy.
struct CellCut {
    GridView* view;
    CutContext* ctx;
    int64_t cell;
    int32_t i;
    int32_t j;
    double area;
    bool in_scratch;
    bool scratch_dirty;
    int32_t scount;
};

int32_t cell_count(const CellCut& c)
{
    return c.in_scratch ? c.scount : c.view->counts[c.cell];
}

// The cut of [lo, hi] through the cell's scratch copy (loaded first when the cell is still in
// place); out of the lines' path.
[[gnu::noinline]] int32_t cut_interval_in_scratch(CellCut& c, double lo, double hi, const uint8_t pair[2])
{
    GridView& v = *c.view;
    CutContext& x = *c.ctx;
    if (!c.in_scratch) {
        int32_t n = 0;
        if (work_load_cell(c.cell, v.inline_capacity, v.counts, v.positions, v.attributes, v.values,
                           x.scratch_positions, x.scratch_attributes, x.scratch_values, n) != 1)
            return 0;
        c.scount = n;
        c.in_scratch = true;
    }
    // A cell at the entry limit takes no further split (the kernel refuses it).
    int32_t removed = 0;
    work_cut_interval_recorded(x.scratch_positions, x.scratch_attributes, x.scratch_values, c.scount, v.pitch,
                               v.coords_line[0], c.area, x.volume, x.removed_ends, removed, lo, hi, pair,
                               cut_end_values, DEXEL_CELL_MAX);
    if (removed > 0) c.scratch_dirty = true;
    return removed;
}

// Cuts [lo, hi] from the cell; returns the number of removed ends recorded.
inline int32_t cut_interval(CellCut& c, double lo, double hi, const uint8_t pair[2])
{
    GridView& v = *c.view;
    const int32_t cap = v.inline_capacity;
    // A cell is cut in place only while a split still fits its inline slots: the capacity is checked
    // again before every interval, since one line can take two splits.
    // The kernel refuses (WORK_CELL_NO_ROOM, list unchanged) a split that would not fit the room
    // given; the cell then goes through the scratch copy.
    if (!c.in_scratch && v.counts[c.cell] < cap) {
        const int64_t base = c.cell * cap;
        int32_t removed = 0;
        const int32_t r = work_interval_kernel::cut_recorded(
            v.positions + base, v.attributes + base, v.values + base, v.counts[c.cell], v.pitch, v.coords_line[0],
            c.area, c.ctx->volume, c.ctx->removed_ends, removed, lo, hi, pair, cut_end_values, cap);
        if (r != WORK_CELL_NO_ROOM) return removed;
    }
    return cut_interval_in_scratch(c, lo, hi, pair);
}

void finish_cell(CellCut& c)
{
    if (c.in_scratch && c.scratch_dirty) {
        GridView& v = *c.view;
        const int32_t old_count = v.counts[c.cell];
        if (c.scount > v.inline_capacity && !(old_count > v.inline_capacity && old_count == c.scount))
            ++c.ctx->heap_stores;
        // On a failed allocation the cell keeps its entries; nothing else can be done here.
        CutContext& x = *c.ctx;
        work_store_cell(c.cell, v.inline_capacity, v.counts, v.positions, v.attributes, v.values, x.scratch_positions,
                        x.scratch_attributes, x.scratch_values, c.scount);
    }
    c.in_scratch = false;
    c.scratch_dirty = false;
}

// The look-up and flagging of mark_removed past its quick test, out of the lines' path.
[[gnu::noinline]] void mark_removed_slow(CellCut& c, const double* removed, int32_t count, int32_t fa, int32_t la,
                                         int32_t fb, int32_t lb)
{
    CutContext& x = *c.ctx;
    GridView& v = *c.view;
    const int32_t lo_line =
        work_line_block(v.work, v.axis_line, removed[0], x.line_firsts, x.line_origin, x.line_last, x.line_inverse);
    const int32_t hi_line = work_line_block(v.work, v.axis_line, removed[count - 1], x.line_lasts, x.line_origin,
                                            x.line_last, x.line_inverse);
    const int32_t key[6] = {lo_line, hi_line, fa, la, fb, lb};
    if (!x.mark_once || ((lo_line ^ x.marked[0]) | (hi_line ^ x.marked[1]) | (fa ^ x.marked[2]) |
                         (la ^ x.marked[3]) | (fb ^ x.marked[4]) | (lb ^ x.marked[5])) != 0) {
        for (int32_t k = 0; k < 6; ++k) x.marked[k] = key[k];
        work_mark_view_box(v, key[0], key[1], key[2], key[3], key[4], key[5]);
    }
    // One block flagged (now or before): the positions whose nodes lie inside it alone (block b
    // holds nodes b * edge to (b + 1) * edge, the ends shared with its neighbours), checked against
    // the tables.
    const int32_t b = lo_line;
    const int32_t edge = x.line_edge;
    if (!x.mark_once || lo_line != hi_line || fa != la || fb != lb || edge < 3 || b < 0 || b >= x.line_blocks)
        return;
    const int64_t k0 = b == 0 ? 0 : int64_t{b} * edge + 1;
    const int64_t k1 = b == x.line_blocks - 1 ? int64_t{x.line_last} : (int64_t{b} + 1) * edge - 1;
    if (!(k0 < k1 && k1 <= x.line_last)) return;
    if (x.line_firsts[k0] != b || x.line_lasts[k0] != b || x.line_firsts[k1] != b || x.line_lasts[k1] != b) return;
    const double pitch = v.work->pitch;
    x.single_a = fa;
    x.single_b = fb;
    x.single_lo = x.line_origin + (static_cast<double>(k0) + 0.5) * pitch;
    x.single_hi = x.line_origin + (static_cast<double>(k1) + 0.5) * pitch;
}

// Flags the display blocks the removed pieces of the current line touched (as work_mark_view_cell).
inline void mark_removed(CellCut& c, const double* removed, int32_t count)
{
    CutContext& x = *c.ctx;
    if (!x.marks || count <= 0) return;
    GridView& v = *c.view;
    const int32_t fa = v.block_first_a[c.i];
    const int32_t la = v.block_last_a[c.i];
    const int32_t fb = v.block_first_b[c.j];
    const int32_t lb = v.block_last_b[c.j];
    if (fa == la && fb == lb && fa == x.single_a && fb == x.single_b && removed[0] >= x.single_lo &&
        removed[count - 1] <= x.single_hi)
        return;
    mark_removed_slow(c, removed, count, fa, la, fb, lb);
}

// Cuts [lo, hi] (lo < hi) from the line's cell: the new ends' marks, the cut, the display blocks
// and the measurements. Returns the removed ends.
inline int32_t cut_one(CellCut& c, const Line& ln, double lo, double hi)
{
    GridView& v = *c.view;
    const int32_t type = cut_tool_values.type;
    const int32_t axes[3] = {v.axis_a, v.axis_b, v.axis_line};
    const double cross[2] = {ln.u, ln.v};
    // Feed moves mark the new ends by where they lie on the tool; rapid moves give them the
    // run's pair unchanged. The marks are made on a copy so that they do not carry over from
    // the last line of one move to the ends of the next rapid move.
    uint8_t pair[2] = {cut_end_attributes[0], cut_end_attributes[1]};
    if (motion_kind > 0) {
        mark_ends_off_tip_plane(v.axis_line, c.ctx->cell_constant, lo, hi, pair);
        if (type == VERTICAL) work_mark_ends_near_axis(axes, cross, lo, hi, pair);
    }
    const int32_t removed = cut_interval(c, lo, hi, pair);
    if (removed <= 0) return 0;
    c.ctx->removed_ends_count += removed;
    const double* removed_ends = c.ctx->removed_ends;
    mark_removed(c, removed_ends, removed);
    if (length_check_mode > 0)
        work_measure_axial_depth_into(c.ctx->measures, v.axis_line, c.ctx->cell_constant, removed_ends, removed);
    if (bottom_check_mode > 0 && type == VERTICAL)
        work_measure_radial_depth_into(c.ctx->measures, axes, cross, removed_ends, removed);
    return removed;
}

// Cuts the intervals of a list in ascending order; returns the removed ends of all of them.
int32_t cut_list(CellCut& c, const Line& ln, const double* p, int32_t n)
{
    GridView& v = *c.view;
    int32_t total = 0;
    n = pair_count(n);
    for (int k = 0; k + 1 < n; k += 2) {
        if (cell_count(c) == 0) break;
        const double lo = p[k];
        const double hi = p[k + 1];
        if (!(lo < hi)) continue;
        // An interval wholly below or above the line's material (touching is no overlap) removes
        // nothing: the subtraction would leave the cell as it is.
        if (cut_shortcuts_enabled >= 2) {
            const double* pos = c.in_scratch ? c.ctx->scratch_positions
                                             : work_cell_positions(v.positions, v.counts, c.cell, v.inline_capacity);
            if (hi <= pos[0] || lo >= pos[cell_count(c) - 1]) continue;
        }
        total += cut_one(c, ln, lo, hi);
    }
    return total;
}

// One chord of the row-chord path, on a line whose material is known to overlap it.
inline void cut_chord(CellCut& c, const Line& ln, double lo, double hi)
{
    if (lo < hi) cut_one(c, ln, lo, hi);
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
void general_head(const GridView& v, const Line& ln, IntervalList& head)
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
        n = hit_torus(v.view_points[1], v.view_axis, ln, tool_bottom_radius, tool_corner_radius, h);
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
    case BALL: {
        a.n = hit_sphere(v.view_points[0], ln, radius, a.p);
        nb = row_tested(ln, ln.body_state,
                        [&] { return body_piece(v.view_points[0], v.view_axis, ln, radius, tool_centre_height, false, b); });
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
        general_head(v, ln, a);
        nb = row_tested(ln, ln.body_state, [&] {
            return body_piece(v.view_points[3], v.view_axis, ln, radius, tool_taper_end_height, true, b);
        });
        nu = row_tested(ln, ln.upper_state, [&] { return upper_piece(v, ln, up); });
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

}  // namespace

void work_union_tool_intervals(double* result, int32_t* result_count, const double* second, int32_t second_count,
                               const double* third, int32_t third_count)
{
    int32_t na = *result_count == 2 ? 2 : 0;
    if (na == 0) {
        if (second_count == 2) {
            result[0] = second[0];
            result[1] = second[1];
            na = 2;
        } else if (third_count == 2) {
            result[0] = third[0];
            result[1] = third[1];
            *result_count = 2;
            return;
        } else {
            *result_count = 0;
            return;
        }
    } else if (second_count == 2) {
        if (second[0] < result[0]) result[0] = second[0];
        if (second[1] > result[1]) result[1] = second[1];
    }
    *result_count = 2;
    if (third_count != 2) return;
    const double as = result[0];
    const double ae = result[1];
    const double cs = third[0];
    const double ce = third[1];
    if (cs >= as && ce <= ae) return;  // third inside
    if (as >= cs && ae <= ce) {        // first inside third
        result[0] = cs;
        result[1] = ce;
        return;
    }
    if (cs >= as && cs - ae < 1e-9 && ce > as) {  // third starts inside
        result[1] = ce;
        return;
    }
    if (cs <= as && as - ce < 1e-9 && ae > cs) {  // third ends inside
        result[0] = cs;
        return;
    }
    if (cs < as) {
        result[0] = cs;
        result[1] = ce;
        result[2] = as;
        result[3] = ae;
    } else {
        result[2] = cs;
        result[3] = ce;
    }
    *result_count = 4;
}

void work_mark_ends_off_tip_plane(int32_t line_axis, double t_lo, double t_hi, uint8_t pair[2])
{
    mark_ends_off_tip_plane(line_axis, cut_tool_plane.cell_constant, t_lo, t_hi, pair);
}

int64_t work_cut_view_heap_stores(int32_t line_axis)
{
    return line_axis >= 0 && line_axis < 3 ? view_heap_stores[line_axis] : 0;
}

namespace {
double squared_distance_from_axis(const int32_t axes[3], const double cross[2], double t)
{
    // In work order: the point on the line and P0.
    double point[3];
    point[axes[0]] = cross[0];
    point[axes[1]] = cross[1];
    point[axes[2]] = t;
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = cut_tool_points[0][k] - point[k];
    const double* ax = cut_tool_axis;
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double da = d[0] * ax[0] + d[1] * ax[1] + d[2] * ax[2];
    const double aa = ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2];
    return dd - da * da / aa;
}
}  // namespace

void work_mark_ends_near_axis(const int32_t axes[3], const double cross[2], double t_lo, double t_hi, uint8_t pair[2])
{
    if (squared_distance_from_axis(axes, cross, t_lo) < tool_vertical_inner_radius_squared) pair[0] |= 1;
    if (squared_distance_from_axis(axes, cross, t_hi) < tool_vertical_inner_radius_squared) pair[1] |= 1;
}

double work_cut_squared_distance_from_axis(const int32_t axes[3], const double cross[2], double t)
{
    return squared_distance_from_axis(axes, cross, t);
}

void work_subtract_tool_interval(const GridView* view, double* positions, uint8_t* attributes, int32_t* values,
                                 int32_t* count, double area, double lo, double hi, const uint8_t attr_pair[2],
                                 const int32_t value_pair[2], double* removed, int32_t* removed_count)
{
    // Compare against the widened interval, then put the unwidened ends where the widened ones
    // were written.
    const double wlo = lo - 1e-9;
    const double whi = hi + 1e-9;
    GridView* v = const_cast<GridView*>(view);
    work_cut_interval_recorded(positions, attributes, values, *count, v->pitch, v->coords_line[0], area,
                               v->step_grid_volume, removed, *removed_count, wlo, whi, attr_pair, value_pair,
                               DEXEL_CELL_MAX);
    for (int32_t k = 0; k < *count; ++k) {
        if (positions[k] == wlo) positions[k] = lo;
        else if (positions[k] == whi) positions[k] = hi;
    }
    for (int32_t k = 0; k < *removed_count; ++k) {
        if (removed[k] == wlo) removed[k] = lo;
        else if (removed[k] == whi) removed[k] = hi;
    }
}

namespace {

// The lowest position a tool whose axis runs up the line (+1 exactly, a vertical tool on its Z
// lines) can occupy on one line, found from the same expressions as the pieces' short forms on
// the same values, so that a line whose material ends at or below it is one the pieces leave as
// it is. Flat bottoms give the tip itself, balls and corner tori their own lower hit; pieces that
// only start at a reference point (cones, bodies, the upper part) are taken from that point.
// BOTTOM_NONE: no such bound for this tool (ovals, T-slot cutters, corner rounders, negative
// corner radii, a torus answered by the general routine, shortcuts switched off).
enum BottomKind : int32_t { BOTTOM_NONE = 0, BOTTOM_FLAT, BOTTOM_BALL, BOTTOM_GENERAL };

struct BottomBound {
    int32_t kind;
    const double* tip;         // view_tip
    const double* centre;      // sphere about P0 (ball, taper ball)
    const double* torus;       // P1 (general types)
    double flat_radius;        // flat bottom at the tip: cylinder radius (0: none)
    double sphere_radius;      // 0: none
    double torus_major;
    double torus_minor;        // 0: none
    double floor;              // lowest start of the pieces placed at reference points (or +inf)
    // Cones (point, taper): place, start radius, slope, length, as the cut passes them.
    int32_t cone_count;
    struct {
        const double* t;
        double a, b, length;
    } cone[2];
};

BottomBound bottom_bound_of(const GridView& v)
{
    BottomBound bb{};
    bb.kind = BOTTOM_NONE;
    if (cut_shortcuts_enabled < 2 || cut_line_bounds_enabled == 0) return bb;
    if (!(v.view_axis[0] == 0.0 && v.view_axis[1] == 0.0 && v.view_axis[2] == 1.0)) return bb;
    const CutToolValues& t = cut_tool_values;
    for (int32_t k = 0; k < 3; ++k)
        if (!std::isfinite(v.view_tip[k])) return bb;
    for (int32_t p = 0; p < (tool_has_upper_radius ? 5 : 4); ++p)
        for (int32_t k = 0; k < 3; ++k)
            if (!std::isfinite(v.view_points[p][k])) return bb;
    bb.tip = v.view_tip;
    bb.centre = v.view_points[0];
    bb.torus = v.view_points[1];
    bb.floor = HUGE_VAL;
    if (tool_has_upper_radius) bb.floor = v.view_points[4][2];
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        bb.kind = BOTTOM_FLAT;
        bb.flat_radius = 0.5 * t.diameter;
        return bb;
    case BALL:
        bb.kind = BOTTOM_BALL;
        bb.sphere_radius = cut_piece_radius;
        return bb;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        return bb;
    default:
        break;
    }
    if (!(t.corner_radius >= 0.0)) return bb;
    auto add_cone = [&](const double* at, double a, double b, double length) {
        if (!(length > 0.0)) return;  // the cut leaves it out
        bb.cone[bb.cone_count].t = at;
        bb.cone[bb.cone_count].a = a;
        bb.cone[bb.cone_count].b = b;
        bb.cone[bb.cone_count].length = length;
        ++bb.cone_count;
    };
    if (tool_point_length > 0.0) {
        if (tool_point_slope != 0.0) add_cone(v.view_tip, tool_point_radius, 1.0 / tool_point_slope, tool_point_length);
    } else if (tool_corner_offset > 0.0) {
        if (tool_centre_height > 0.0) bb.flat_radius = tool_bottom_radius;
    } else if (t.type == TAPERBALL) {
        bb.sphere_radius = tool_corner_radius;
    }
    if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius && tool_corner_radius > 0.0) {
        // The short form answers only a torus with a hole (see work_hit_line_torus_axial).
        if (!(tool_bottom_radius > 1e-9 * tool_corner_radius) || !std::isfinite(tool_bottom_radius) ||
            !std::isfinite(tool_corner_radius))
            return bb;
        bb.torus_major = tool_bottom_radius;
        bb.torus_minor = tool_corner_radius;
    }
    if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
        add_cone(v.view_points[2], tool_taper_start_radius, 1.0 / tool_taper_slope,
                 tool_taper_end_height - tool_taper_start_height);
    for (int32_t k = 0; k < bb.cone_count; ++k)
        if (!(bb.cone[k].b != 0.0) || !std::isfinite(bb.cone[k].a) || !std::isfinite(bb.cone[k].b) ||
            !std::isfinite(bb.cone[k].length))
            return bb;  // the general routine would answer it
    bb.floor = std::fmin(bb.floor, v.view_points[3][2]);
    bb.kind = BOTTOM_GENERAL;
    return bb;
}

// Whether no piece of the bound reaches below the tip: the tip's own flat bottom, tori and cones
// placed at or above it (their hits lie at or above their places), no sphere. A line whose
// material ends at or below the tip then needs no bound of its own.
bool bottom_at_or_above_tip(const BottomBound& bb)
{
    if (bb.kind == BOTTOM_NONE || bb.sphere_radius > 0.0) return false;
    const double tip = bb.tip[2];
    if (bb.torus_minor > 0.0 && !(bb.torus[2] >= tip)) return false;
    for (int32_t k = 0; k < bb.cone_count; ++k)
        if (!(bb.cone[k].t[2] >= tip)) return false;
    return bb.floor >= tip;
}

// The smaller of two values that are never NaN (std::fmin is a library call on the lines' path).
inline double smaller_of(double a, double b)
{
    return b < a ? b : a;
}

// The bound on the line through (u, v); +inf when no piece reaches the line. Every value taken
// here is finite (bottom_bound_of checks them), so no NaN reaches smaller_of.
inline double bottom_of_line(const BottomBound& bb, double u, double v)
{
    double low = bb.floor;
    if (bb.flat_radius > 0.0) {
        const double dx = bb.tip[0] - u;
        const double dy = bb.tip[1] - v;
        if (dx * dx + dy * dy < bb.flat_radius * bb.flat_radius) low = smaller_of(low, bb.tip[2]);
    }
    if (bb.sphere_radius > 0.0) {
        const double du = bb.centre[0] - u;
        const double dv = bb.centre[1] - v;
        const double d2 = du * du + dv * dv;
        const double r2 = bb.sphere_radius * bb.sphere_radius;
        if (d2 < r2) low = smaller_of(low, bb.centre[2] - std::sqrt(r2 - d2));
        // The ball's body starts at the sphere's centre, above its lower hit.
    }
    for (int32_t k = 0; k < bb.cone_count; ++k) {
        // The cone's short form along the line: it starts where its surface reaches the line's
        // radius, or at its own start.
        const auto& c = bb.cone[k];
        if (low <= c.t[2]) continue;  // a cone starts no lower than its place
        const double dx = c.t[0] - u;
        const double dy = c.t[1] - v;
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double tau1 = (rho - c.a) / c.b;
        if (c.b > 0.0) {
            if (!(tau1 > c.length)) low = smaller_of(low, tau1 > 0.0 ? c.t[2] + tau1 * 1.0 : c.t[2]);
        } else if (!(tau1 <= 0.0)) {
            low = smaller_of(low, c.t[2]);
        }
    }
    // The torus's lower hit lies at or above its place (the root never exceeds the tube radius).
    if (bb.torus_minor > 0.0 && low > bb.torus[2]) {
        const double dx = bb.torus[0] - u;
        const double dy = bb.torus[1] - v;
        const double rho = std::sqrt(dx * dx + dy * dy);
        const double a = bb.torus_major;
        const double b = bb.torus_minor;
        const double f = b * b - (a - rho) * (a - rho);
        if (f > 0.0) low = smaller_of(low, bb.torus[2] + (b - std::sqrt(f)) * 1.0);
    }
    return low;
}

// The largest radius the tool's pieces can have at a height above the tip, for the lines that
// cross a vertical tool (each such line lies at one height): per piece a band of heights with a
// radius that is constant, linear (cones) or a sphere's section, taken generously (a piece's
// whole band even when the cut may not use it). count 0: no profile for this tool (the reach
// radius serves).
struct RadiusBand {
    double lo, hi;    // heights above the tip
    double r0;        // radius at lo (a sphere: its radius)
    double slope;     // radius per height (linear bands)
    bool sphere;      // a sphere about the height centre
    double centre;
};
struct RadiusProfile {
    int32_t count;
    RadiusBand band[8];
};

RadiusProfile radius_profile_of()
{
    RadiusProfile rp{};
    const CutToolValues& t = cut_tool_values;
    auto add = [&](double lo, double hi, double r0, double slope) {
        if (rp.count >= 8) return;
        rp.band[rp.count++] = RadiusBand{lo, hi, std::fabs(r0), slope, false, 0.0};
    };
    auto add_sphere = [&](double centre, double radius) {
        if (rp.count >= 8) return;
        const double r = std::fabs(radius);
        rp.band[rp.count++] = RadiusBand{centre - r, centre + r, r, 0.0, true, centre};
    };
    const double far = HUGE_VAL;
    if (tool_has_upper_radius) add(t.edge_length, far, tool_upper_radius, 0.0);
    switch (t.type) {
    case FLAT:
    case VERTICAL:
        add(0.0, far, 0.5 * t.diameter, 0.0);
        break;
    case BALL:
        add_sphere(tool_centre_height, cut_piece_radius);
        add(tool_centre_height, far, cut_piece_radius, 0.0);
        break;
    case T_THROW:
    case RADIUS:
    case OVAL:
    case IMPORT:
        rp.count = 0;
        return rp;
    default:
        if (!(t.corner_radius >= 0.0)) {
            rp.count = 0;
            return rp;
        }
        if (tool_point_length > 0.0) {
            if (tool_point_slope != 0.0) add(0.0, tool_point_length, tool_point_radius, 1.0 / tool_point_slope);
        } else if (tool_corner_offset > 0.0) {
            add(0.0, tool_centre_height, tool_bottom_radius, 0.0);
        } else if (t.type == TAPERBALL) {
            add_sphere(tool_centre_height, tool_corner_radius);
        }
        if (t.type != TAPERBALL && tool_corner_offset < tool_taper_start_radius) {
            const double h1 = tool_centre_height - tool_corner_radius;
            add(h1, h1 + 2.0 * std::fabs(tool_corner_radius), std::fabs(tool_bottom_radius) + std::fabs(tool_corner_radius),
                0.0);
        }
        if (tool_taper_start_radius < tool_bound_radius && tool_taper_slope != 0.0)
            add(tool_taper_start_height, tool_taper_end_height, tool_taper_start_radius, 1.0 / tool_taper_slope);
        add(tool_taper_end_height, far, cut_piece_radius, 0.0);
        break;
    }
    for (int32_t k = 0; k < rp.count; ++k) {
        const RadiusBand& b = rp.band[k];
        if (std::isnan(b.lo) || std::isnan(b.hi) || !std::isfinite(b.r0) || !std::isfinite(b.slope) ||
            !std::isfinite(b.centre)) {
            rp.count = 0;
            return rp;
        }
    }
    return rp;
}

// The squared radius bound at height tau (widened like the reach radius); negative when no
// piece lies at that height.
double profile_radius_squared(const RadiusProfile& rp, double tau)
{
    constexpr double kHeightMargin = 1e-6;
    double r = -1.0;
    for (int32_t k = 0; k < rp.count; ++k) {
        const RadiusBand& b = rp.band[k];
        if (tau < b.lo - kHeightMargin || tau > b.hi + kHeightMargin) continue;
        double rk;
        if (b.sphere) {
            // Evaluated a margin nearer the centre: a larger section.
            double d = std::fabs(tau - b.centre) - kHeightMargin;
            if (d < 0.0) d = 0.0;
            const double f = b.r0 * b.r0 - d * d;
            rk = f > 0.0 ? std::sqrt(f) : 0.0;
        } else if (b.slope == 0.0) {
            rk = b.r0;
        } else {
            // Linear: the larger radius of the band's part within the margin of tau.
            double t0 = tau - kHeightMargin;
            double t1 = tau + kHeightMargin;
            if (t0 < b.lo) t0 = b.lo;
            if (t1 > b.hi) t1 = b.hi;
            if (t1 < t0) t1 = t0;
            const double r0 = b.r0 + b.slope * (t0 - b.lo);
            const double r1 = b.r0 + b.slope * (t1 - b.lo);
            rk = std::fmax(std::fabs(r0), std::fabs(r1));
        }
        if (rk > r) r = rk;
    }
    if (r < 0.0) return -1.0;
    const double w = r * (1.0 + 1e-9) + 1e-9;
    return w * w;
}

// Whether a segment of a line's material overlaps [lo, hi] (touching is no overlap): the cut of a
// chord or run that overlaps nothing leaves the line as it is.
inline bool material_overlaps(const double* pos, int32_t count, double lo, double hi)
{
    if (pos[count - 1] <= lo || pos[0] >= hi) return false;
    for (int32_t k = 0; k + 1 < count; k += 2) {
        if (pos[k] >= hi) return false;
        if (pos[k + 1] > lo) return true;
    }
    return false;
}

// Makes a cell of the row the one being cut.
inline void start_cell(CellCut& c, Line& ln, int64_t cell, int32_t i, int32_t j, double u, double area,
                       double cell_constant)
{
    c.cell = cell;
    c.i = i;
    c.j = j;
    c.area = area;
    c.in_scratch = false;
    c.scratch_dirty = false;
    ln.u = u;
    c.ctx->cell_constant = cell_constant;
}

// What the cut of a view's rows takes from the step alone, worked out once per view and step
// before its chunks are cut (read-only while they run).
enum : int32_t { ACROSS_NONE, ACROSS_ROW, ACROSS_COLUMN };
struct ViewPlan {
    bool skip_outside;
    double across;  // the squared part of the axis across the lines
    bool parallel;
    double inv_across;
    double inv_az;
    double reach2;
    double tau_min;
    BottomBound bottom;
    bool bottom_above_tip;
    int32_t across_kind;
    int32_t col_lo;
    int32_t col_hi;
    RadiusProfile profile;
    bool chords_on;
    CutChords chords;
    bool axial_on;
    CutAxial axial;
    bool across_on;
    CutAcross across_pieces;
    double parallel_reach2;
    bool parallel_chords;
    // Per column of the range: the squared radius at its height (axis along a) or the chord of the
    // reach (along b); the largest R^2 of the chord pieces (along a, NaN: the pieces decide).
    double column_table[kColumnTableMax];
    double chord_table[kColumnTableMax];
};
ViewPlan view_plans[4];  // the three grid views, and a view of its own

void plan_view(const GridView& v, ViewPlan& p)
{
    const bool skip_outside = cut_shortcuts_enabled && !(cut_tool_values.type == RADIUS && bottom_check_mode == 1);
    p.skip_outside = skip_outside;
    const double* tp = v.view_tip;
    const double ax = v.view_axis[0];
    const double ay = v.view_axis[1];
    const double az = v.view_axis[2];
    const double across = ax * ax + ay * ay;
    const bool parallel = across < 1e-12;
    p.across = across;
    p.parallel = parallel;
    p.inv_across = parallel ? 0.0 : 1.0 / across;
    p.inv_az = az != 0.0 ? 1.0 / az : 0.0;
    const double reach = cut_tool_reach_radius * (1.0 + 1e-9) + 1e-9;
    const double reach2 = reach * reach;
    const double tau_min = cut_tool_reach_min - 1e-6;
    p.reach2 = reach2;
    p.tau_min = tau_min;
    p.bottom = skip_outside ? bottom_bound_of(v) : BottomBound{};
    p.bottom_above_tip = bottom_at_or_above_tip(p.bottom);
    // A tool axis across the lines and along one cross axis (a vertical tool on the X and Y
    // lines): the part of a line within reach is a chord that depends on the row alone (axis along
    // a) or on the column alone (along b), found once per row or per column of the chunk.
    int32_t across_kind = ACROSS_NONE;
    int32_t col_lo = v.range_a_lo;
    int32_t col_hi = v.range_a_hi;
    // With a radius profile, the radius at the line's height takes the place of the reach.
    p.profile = skip_outside && az == 0.0 && cut_line_bounds_enabled != 0 ? radius_profile_of() : RadiusProfile{};
    const RadiusProfile& profile = p.profile;
    if (skip_outside && az == 0.0 && cut_line_bounds_enabled != 0) {
        const int32_t width = v.range_a_hi - v.range_a_lo + 1;
        if (ay == 0.0 && ax * ax == 1.0 && width > 0 && width <= kColumnTableMax) {
            // Per column: the squared radius at its height.
            across_kind = ACROSS_ROW;
            for (int32_t i = v.range_a_lo; i <= v.range_a_hi; ++i) {
                const double tau = (v.coords_a[i] - tp[0]) * ax;
                double r2 = reach2;
                if (profile.count > 0) r2 = smaller_of(r2, profile_radius_squared(profile, tau));
                if (tau < tau_min) r2 = -1.0;
                p.column_table[i - v.range_a_lo] = r2;
            }
            // Columns that no piece reaches at either end of the range are not visited.
            while (col_lo <= col_hi && !(p.column_table[col_lo - v.range_a_lo] > 0.0)) ++col_lo;
            while (col_hi >= col_lo && !(p.column_table[col_hi - v.range_a_lo] > 0.0)) --col_hi;
        } else if (ax == 0.0 && ay * ay == 1.0 && width > 0 && width <= kColumnTableMax) {
            // Per column: the chord of the reach radius.
            across_kind = ACROSS_COLUMN;
            for (int32_t i = v.range_a_lo; i <= v.range_a_hi; ++i) {
                const double du = v.coords_a[i] - tp[0];
                const double f = reach2 - du * du;
                p.column_table[i - v.range_a_lo] = f > 0.0 ? std::sqrt(f) : -1.0;
            }
        }
    }
    p.across_kind = across_kind;
    p.col_lo = col_lo;
    p.col_hi = col_hi;
    // A vertical tool on the lines across it: each line's cut is one chord, found per row (axis
    // along b) or per column (axis along a) instead of piece by piece.
    p.chords_on = across_kind != ACROSS_NONE && cut_shortcuts_enabled >= 2 &&
                  work_axis_takes_short_forms(v.view_axis) &&
                  work_cut_chords_of(v, across_kind == ACROSS_ROW ? 0 : 1, p.chords);
    // A vertical tool on its own lines: the pieces' union on a line that is cut, found without the
    // pieces' calls.
    p.axial_on = skip_outside && cut_shortcuts_enabled >= 2 && cut_line_bounds_enabled != 0 &&
                 work_cut_axial_of(v, p.axial);
    // A tool axis across the lines in a general direction (a tilted tool on the lines across its
    // tilt): one chord per line, from every piece's own expressions.
    p.across_on = skip_outside && cut_shortcuts_enabled >= 2 && cut_line_bounds_enabled != 0 &&
                  work_cut_across_of(v, p.across_pieces);
    if (p.chords_on && across_kind == ACROSS_ROW) {
        // Per column its largest R^2, NaN where the column goes through the pieces.
        for (int32_t i = col_lo; i <= col_hi; ++i) {
            bool sure = true;
            const double q = work_cut_chords_square(p.chords, v.coords_a[i], sure);
            p.chord_table[i - v.range_a_lo] = sure ? q : std::nan("");
        }
    }
    // The reach about an axis along the lines, widened (see the row loop); a finite one only.
    p.parallel_reach2 = reach2 * (1.0 + 1e-6) / (1.0 - across);
    p.parallel_chords = skip_outside && across_kind == ACROSS_NONE && parallel &&
                        std::isfinite(p.parallel_reach2) && v.pitch > 0.0 && std::isfinite(v.pitch);
}

// Cuts rows row_lo..row_hi of a view with the participant's context; the sums go to the chunk.
void cut_rows(GridView* view, int32_t row_lo, int32_t row_hi, CutContext& ctx, const ViewPlan& plan)
{
    GridView& v = *view;
    ctx.volume = 0.0;
    ctx.removed_ends_count = 0;
    ctx.heap_stores = 0;
    work_start_measures(ctx.measures);
    {
        const WorkModel* work = v.work;
        ctx.marks = work != nullptr && work->block_changed != nullptr && work->pitch > 0.0;
        for (int32_t& m : ctx.marked) m = -1;
        ctx.mark_once = cut_shortcuts_enabled >= 2;
        if (ctx.marks) {
            const int32_t line = v.axis_line;
            const int32_t* firsts[3] = {work->block_first_x, work->block_first_y, work->block_first_z};
            const int32_t* lasts[3] = {work->block_last_x, work->block_last_y, work->block_last_z};
            ctx.line_firsts = firsts[line];
            ctx.line_lasts = lasts[line];
            ctx.line_origin = work->origin[line];
            ctx.line_last = line == 0 ? work->last_x : line == 1 ? work->last_y : work->last_z;
            ctx.line_inverse = v.pitch > 0.0 ? v.inverse_pitch : 0.0;
            ctx.line_edge = line == 0 ? work->block_edge_x : line == 1 ? work->block_edge_y : work->block_edge_z;
            ctx.line_blocks = line == 0 ? work->blocks_x : line == 1 ? work->blocks_y : work->blocks_z;
        }
        ctx.single_a = -1;
        ctx.single_b = -1;
        ctx.single_lo = HUGE_VAL;
        ctx.single_hi = -HUGE_VAL;
    }
    if (cut_tool_values.type == T_THROW) set_extras(v, ctx.extras);
    // Every piece lies within cut_tool_reach_radius of the axis and no lower than
    // cut_tool_reach_min above the tip. Per line, the part of the line inside that region is found
    // first (a quadratic, no memory read); a line that misses it, or whose material lies wholly
    // outside that part, is left before any piece is intersected (touching is no overlap, as in the
    // subtraction; the region is widened by a margin far above rounding). The RADIUS centre-height
    // search looks at every line, so it keeps them all.
    const bool skip_outside = plan.skip_outside;
    const double* tp = v.view_tip;
    const double ax = v.view_axis[0];
    const double ay = v.view_axis[1];
    const double az = v.view_axis[2];
    const double across = plan.across;
    const bool parallel = plan.parallel;
    const double inv_across = plan.inv_across;
    const double inv_az = plan.inv_az;
    const double reach2 = plan.reach2;
    const double tau_min = plan.tau_min;
    constexpr double kLineMargin = 1e-6;
    const double p2 = v.pitch * v.pitch;
    const double na = cut_tool_plane.normal[v.axis_a];
    const double nb = cut_tool_plane.normal[v.axis_b];
    const BottomBound& bottom = plan.bottom;
    const bool bottom_above_tip = plan.bottom_above_tip;
    const int32_t across_kind = plan.across_kind;
    const int32_t col_lo = plan.col_lo;
    const int32_t col_hi = plan.col_hi;
    const RadiusProfile& profile = plan.profile;
    const double* column_table = plan.column_table;
    const CutChords& chords = plan.chords;
    const bool chords_on = plan.chords_on;
    const CutAxial& axial = plan.axial;
    const bool axial_on = plan.axial_on;
    const CutAcross& across_pieces = plan.across_pieces;
    const bool across_on = plan.across_on;
    const double* chord_table = plan.chord_table;
    const double parallel_reach2 = plan.parallel_reach2;
    const bool parallel_chords = plan.parallel_chords;
    const bool gaps = cut_shortcuts_enabled >= 2 && cut_line_bounds_enabled != 0;
    CellCut c{};
    c.view = view;
    c.ctx = &ctx;
    Line ln{};
    ln.view = view;
    // The pieces' axes are the view's axis or its reverse: on a tilted one no short form answers.
    ln.short_forms = work_axis_takes_short_forms(v.view_axis);
    for (int32_t j = row_lo; j <= row_hi; ++j) {
        ln.body_state = ln.upper_state = ln.radius_state = ROW_NOT_YET;
        const double xb = v.coords_b[j];
        const double row_constant = nb * xb + cut_tool_plane.constant;
        const double row_area = (j == 0 || j == v.last_b) ? 0.5 * p2 : p2;
        ln.v = xb;
        const int64_t row_base = static_cast<int64_t>(j) * v.count_a;
        double row_cross2 = 0.0;
        double row_r2 = reach2;
        if (across_kind == ACROSS_ROW) {
            const double dv = xb - tp[1];
            row_cross2 = dv * dv;
            if (!(reach2 - row_cross2 > 0.0)) continue;
        } else if (across_kind == ACROSS_COLUMN) {
            // Every line of the row lies at the same height on the tool.
            const double tau = (xb - tp[1]) * ay;
            if (tau < tau_min) continue;
            if (profile.count > 0) {
                row_r2 = smaller_of(reach2, profile_radius_squared(profile, tau));
                if (!(row_r2 > 0.0)) continue;
            }
        }
        // The chords of this row: the largest R^2 of its pieces (axis along b), or the squared
        // distance of the row from the axis (axis along a).
        bool row_chords = false;
        double row_square = -1.0;
        double row_d2 = 0.0;
        if (chords_on) {
            if (across_kind == ACROSS_COLUMN) {
                row_square = work_cut_chords_square(chords, xb, row_chords);
            } else {
                const double d = chords.other - xb;
                row_d2 = d * d;
                row_chords = true;
            }
        }
        int32_t row_col_lo = col_lo;
        int32_t row_col_hi = col_hi;
        if (parallel_chords && col_lo <= col_hi) {
            // A tool axis along the lines: a line is kept only when c0 < 0 below, and with
            // g^2 <= (du^2 + dv^2) across that needs (du^2 + dv^2)(1 - across) < reach^2. Columns
            // farther than that (with a margin of a millionth and a cell, far above the rounding
            // of c0) are not visited; the lines in between still take the test below.
            const double dv = xb - tp[1];
            const double limit = parallel_reach2 - dv * dv;
            const double root = std::sqrt(limit > 0.0 ? limit : 0.0) + v.pitch;
            const double* first = v.coords_a + col_lo;
            const double* last = v.coords_a + col_hi + 1;
            row_col_lo = col_lo + static_cast<int32_t>(std::lower_bound(first, last, tp[0] - root) - first);
            row_col_hi = col_lo + static_cast<int32_t>(std::upper_bound(first, last, tp[0] + root) - first) - 1;
        }
        for (int32_t i = row_col_lo; i <= row_col_hi; ++i) {
            const int64_t cell = row_base + i;
            const int32_t count = v.counts[cell];
            if (count <= 0) continue;
            // A cell beyond the entry limit (a damaged file) is left alone: it cannot be copied.
            if (count > DEXEL_CELL_MAX) continue;
            if (row_chords) {
                const double u = v.coords_a[i];
                double f;
                double chord[2] = {0.0, 0.0};
                bool piecewise = false;
                if (across_kind == ACROSS_COLUMN) {
                    const double d = chords.other - u;
                    f = row_square - d * d;
                } else {
                    const double q = chord_table[i - v.range_a_lo];
                    piecewise = std::isnan(q);
                    f = q - row_d2;
                }
                if (!piecewise) {
                    if (chords.sphere) {
                        const double du = chords.centre[0] - u;
                        const double dv = chords.centre[1] - xb;
                        const double d2 = du * du + dv * dv;
                        if (d2 < chords.sphere_r2) {
                            const double fs = chords.sphere_r2 - d2;
                            if (fs > f) f = fs;
                        }
                    }
                    if (!(f > 0.0)) continue;
                    const double s = std::sqrt(f);
                    chord[0] = chords.z - s;
                    chord[1] = chords.z + s;
                    // A chord beyond the doubles' range is left to the pieces (they drop such hits).
                    piecewise = !(std::isfinite(chord[0]) && std::isfinite(chord[1]));
                }
                if (!piecewise) {
                    const double* pos = work_cell_positions(v.positions, v.counts, cell, v.inline_capacity);
                    if (!material_overlaps(pos, count, chord[0], chord[1])) continue;
                    start_cell(c, ln, cell, i, j, u, (i == 0 || i == v.last_a) ? 0.5 * row_area : row_area,
                               na * u + row_constant);
                    cut_chord(c, ln, chord[0], chord[1]);
                    if (c.in_scratch) finish_cell(c);
                    continue;
                }
            }
            if (skip_outside) {
                const double du = v.coords_a[i] - tp[0];
                const double dv = xb - tp[1];
                double lo = -HUGE_VAL;
                double hi = HUGE_VAL;
                if (across_kind == ACROSS_ROW) {
                    // The tool axis along the rows: the chord of the column's radius at the row.
                    if (du * ax < tau_min) continue;
                    const double f = column_table[i - v.range_a_lo] - row_cross2;
                    if (!(f > 0.0)) continue;
                    const double root = std::sqrt(f);
                    lo = -root;
                    hi = root;
                } else if (across_kind == ACROSS_COLUMN) {
                    // The tool axis across the rows: the chord of the row's radius at the column.
                    double root;
                    if (row_r2 >= reach2) {
                        root = column_table[i - v.range_a_lo];
                    } else {
                        const double f = row_r2 - du * du;
                        root = f > 0.0 ? std::sqrt(f) : -1.0;
                    }
                    if (!(root > 0.0)) continue;
                    lo = -root;
                    hi = root;
                } else {
                    const double g = du * ax + dv * ay;
                    const double c0 = du * du + dv * dv - g * g - reach2;
                    if (parallel) {
                        if (c0 >= 0.0) continue;
                    } else {
                        // |w|^2 - (g + w az)^2 < reach^2 for w = s - tip[line].
                        const double b = -g * az;
                        const double disc = b * b - across * c0;
                        if (!(disc > 0.0)) continue;
                        const double root = std::sqrt(disc);
                        lo = (-b - root) * inv_across;
                        hi = (-b + root) * inv_across;
                    }
                    // The margin below covers the rounding of the products.
                    if (az > 0.0) {
                        const double w = (tau_min - g) * inv_az;
                        if (w > lo) lo = w;
                    } else if (az < 0.0) {
                        const double w = (tau_min - g) * inv_az;
                        if (w < hi) hi = w;
                    } else if (g < tau_min) {
                        continue;
                    }
                }
                if (!(lo < hi)) continue;
                lo += tp[2] - kLineMargin;
                hi += tp[2] + kLineMargin;
                // Left when no segment of the material overlaps [lo, hi] (touching is no overlap):
                // below or above it, or in a gap an earlier cut left.
                const double* pos = work_cell_positions(v.positions, v.counts, cell, v.inline_capacity);
                if (pos[count - 1] <= lo || pos[0] >= hi) continue;
                // A vertical tool on its own lines: nothing of it lies below the line's bound (a
                // line the tool has passed ends at or below it).
                if (bottom_above_tip && pos[count - 1] <= tp[2]) continue;
                if (bottom.kind != BOTTOM_NONE) {
                    const double low = bottom_of_line(bottom, v.coords_a[i], xb);
                    if (low > lo) lo = low;
                    if (!(lo < hi)) continue;
                    if (pos[count - 1] <= lo) continue;
                }
                if (gaps && !material_overlaps(pos, count, lo, hi)) continue;
            }
            start_cell(c, ln, cell, i, j, v.coords_a[i], (i == 0 || i == v.last_a) ? 0.5 * row_area : row_area,
                       na * v.coords_a[i] + row_constant);
            if (axial_on) {
                double run[4];
                const int32_t n = work_cut_axial_interval(axial, ln.u, xb, run);
                if (n == 2)
                    cut_chord(c, ln, run[0], run[1]);
                else if (n == 4)
                    cut_list(c, ln, run, n);
            } else if (across_on) {
                double half = 0.0;
                const int32_t n = work_cut_across_chord(across_pieces, ln.u, xb, half);
                if (n == 2)
                    cut_chord(c, ln, across_pieces.z - half, across_pieces.z + half);
                else if (n < 0)
                    cut_line(c, ln);
            } else {
                cut_line(c, ln);
            }
            finish_cell(c);
        }
    }
}

void cut_chunk(int32_t k, int32_t participant)
{
    CutChunk& chunk = step_chunks[k];
    CutContext& ctx = participant_contexts[participant >= 0 && participant < CUT_PARTICIPANTS_MAX ? participant : 0];
    cut_rows(&grid_views[chunk.view], chunk.row_lo, chunk.row_hi, ctx, view_plans[chunk.view]);
    chunk.volume = ctx.volume;
    chunk.removed_ends_count = ctx.removed_ends_count;
    chunk.heap_stores = ctx.heap_stores;
    chunk.measures = ctx.measures;
}

// Splits the rows of the given views into chunks.
void plan_chunks(const bool views[3])
{
    step_chunk_count = 0;
    for (int32_t k = 0; k < 3; ++k) {
        view_heap_stores[k] = 0;
        if (!views[k]) continue;
        const GridView& v = grid_views[k];
        if (v.counts == nullptr || v.count_a <= 0 || v.count_b <= 0) continue;
        if (v.range_b_hi < v.range_b_lo || v.range_a_hi < v.range_a_lo) continue;
        plan_view(v, view_plans[k]);
        const int32_t rows = v.range_b_hi - v.range_b_lo + 1;
        int32_t size = (rows + kChunksPerViewMax - 1) / kChunksPerViewMax;
        if (size < kChunkRows) size = kChunkRows;
        for (int32_t lo = v.range_b_lo; lo <= v.range_b_hi; lo += size) {
            CutChunk& c = step_chunks[step_chunk_count++];
            c.view = k;
            c.row_lo = lo;
            c.row_hi = v.range_b_hi - lo < size ? v.range_b_hi : lo + size - 1;
        }
    }
}

// Adds the chunks' sums to their views in chunk order and merges their measurements.
void finish_chunks(bool merge_measures)
{
    for (int32_t k = 0; k < step_chunk_count; ++k) {
        const CutChunk& c = step_chunks[k];
        GridView& v = grid_views[c.view];
        v.step_grid_volume += c.volume;
        v.removed_end_count += c.removed_ends_count;
        view_heap_stores[c.view] += c.heap_stores;
        if (merge_measures) work_merge_measures(c.measures);
    }
}

}  // namespace

void work_cut_grid_full_tool(GridView* view, bool side_by_side)
{
    bool views[3] = {false, false, false};
    int32_t which = -1;
    for (int32_t k = 0; k < 3; ++k)
        if (view == &grid_views[k]) which = k;
    if (which < 0) {
        // A view of its own: its rows in one piece on this thread.
        GridView& v = *view;
        if (v.counts == nullptr || v.count_a <= 0 || v.count_b <= 0) return;
        CutContext& ctx = participant_contexts[0];
        plan_view(v, view_plans[3]);
        cut_rows(view, v.range_b_lo, v.range_b_hi, ctx, view_plans[3]);
        v.step_grid_volume += ctx.volume;
        v.removed_end_count += ctx.removed_ends_count;
        work_merge_measures(ctx.measures);
        return;
    }
    views[which] = true;
    plan_chunks(views);
    work_cut_run_tasks(cut_chunk, step_chunk_count, side_by_side);
    finish_chunks(true);
}

void work_cut_grids_full_tool(bool side_by_side)
{
    const bool views[3] = {true, true, true};
    plan_chunks(views);
    work_cut_run_tasks(cut_chunk, step_chunk_count, side_by_side);
    finish_chunks(true);
}
