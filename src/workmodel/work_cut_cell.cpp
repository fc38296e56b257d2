// The parts of the cell cut that lie out of the lines' path (see work_cut_cell.h): the cut through
// the scratch copy, the store of a changed copy, the display blocks past the quick test, and the
// cut of a list of intervals. Called from the row loop and the pieces on whichever thread cuts the
// chunk, with that participant's context; the store of a cell that outgrows its inline slots
// allocates its heap entries (work_store_cell).
#include "workmodel/work_cut_cell.h"
#include "workmodel/work_cut_tool_internal.h"
#include "workmodel/work_cut_internal.h"

#include <cmath>
#include <cstdint>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_tool {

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
                               x.end_values, DEXEL_CELL_MAX);
    if (removed > 0) c.scratch_dirty = true;
    return removed;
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

namespace {

// The positions along the lines whose nodes lie inside block b alone (block b holds nodes b * edge
// to (b + 1) * edge, the ends shared with its neighbours), checked against the tables: half a cell
// inside its first and last such node. False when there are none.
bool block_inside(const CutContext& x, double pitch, int32_t b, double& lo, double& hi)
{
    const int32_t edge = x.line_edge;
    if (edge < 3 || b < 0 || b >= x.line_blocks) return false;
    const int64_t k0 = b == 0 ? 0 : int64_t{b} * edge + 1;
    const int64_t k1 = b == x.line_blocks - 1 ? int64_t{x.line_last} : (int64_t{b} + 1) * edge - 1;
    if (!(k0 < k1 && k1 <= x.line_last)) return false;
    if (x.line_firsts[k0] != b || x.line_lasts[k0] != b || x.line_firsts[k1] != b || x.line_lasts[k1] != b)
        return false;
    lo = x.line_origin + (static_cast<double>(k0) + 0.5) * pitch;
    hi = x.line_origin + (static_cast<double>(k1) + 0.5) * pitch;
    return true;
}

}  // namespace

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
        // The ends' ranges of the new box, for the quick test.
        x.marked_lo[0] = x.marked_lo[1] = HUGE_VAL;
        x.marked_hi[0] = x.marked_hi[1] = -HUGE_VAL;
        if (x.mark_once) {
            const double pitch = v.work->pitch;
            double lo = 0.0;
            double hi = 0.0;
            if (block_inside(x, pitch, lo_line, lo, hi)) {
                x.marked_lo[0] = lo;
                x.marked_hi[0] = hi;
                if (hi_line == lo_line) {
                    x.marked_lo[1] = lo;
                    x.marked_hi[1] = hi;
                }
            }
            if (hi_line != lo_line && block_inside(x, pitch, hi_line, lo, hi)) {
                x.marked_lo[1] = lo;
                x.marked_hi[1] = hi;
            }
        }
    }
    // One block flagged (now or before): the positions inside it alone.
    if (!x.mark_once || lo_line != hi_line || fa != la || fb != lb) return;
    double lo = 0.0;
    double hi = 0.0;
    if (!block_inside(x, v.work->pitch, lo_line, lo, hi)) return;
    x.single_a = fa;
    x.single_b = fb;
    x.single_lo = lo;
    x.single_hi = hi;
}

void load_line_cut_values(CutContext& x, const GridView& v)
{
    const int32_t type = cut_tool_values.type;
    x.pen_attribute = tool_pen_attribute;
    x.end_attributes[0] = cut_end_attributes[0];
    x.end_attributes[1] = cut_end_attributes[1];
    x.end_values[0] = cut_end_values[0];
    x.end_values[1] = cut_end_values[1];
    x.feed = motion_kind > 0;
    x.rapid_in_hole = cycle_rapid_in_hole != 0;
    x.near_axis_marks = type == VERTICAL;
    x.axial_depth = length_check_mode > 0;
    x.radial_depth = bottom_check_mode > 0 && type == VERTICAL;
    x.single_in_place = cut_shortcuts_enabled >= 2;
    x.line_normal = cut_tool_plane.normal[v.axis_line];
    x.edge_tolerance = cut_tool_plane.edge_tolerance;
    x.outline =
        tool_outline_of(v.view_tip, v.view_axis, cut_tool_reach_radius, cut_tool_reach_min, cut_end_plane_touch != 0);
    x.depth_profile = x.feed ? RadiusProfile{} : radius_profile_of();
}

// Everything it calls on the path of a line kept in place is inlined into it (the cut of the
// interval, the kernel's subtraction, the quick test of the display blocks).
[[gnu::flatten]] int32_t cut_one(CellCut& c, const Line& ln, double lo, double hi)
{
    CutContext& x = *c.ctx;
    // A line in the plane of the tool's end, or along its side, only touches it: nothing is cut.
    if ((hi - lo <= x.outline.touch_length || outline_row_long_touch(x.outline, ln.v) ||
         std::fabs(ln.u - x.outline.tip[0]) >= outline_row_side_reach(x.outline, ln.v)) &&
        outline_touch_only(x.outline, ln.u, ln.v, lo, hi))
        return 0;
    uint8_t pair[2];
    new_end_marks(c, ln, lo, hi, pair);
    GridView& v = *c.view;
    const int32_t cap = v.inline_capacity;
    int32_t removed;
    const double* cell_positions = v.positions + c.cell * cap;
    if (x.single_in_place && !c.in_scratch && cap >= 2 && v.counts[c.cell] == 2 && lo < hi &&
        !(lo > cell_positions[0] && hi < cell_positions[1])) {
        removed = cut_single_segment(c, lo, hi, pair, x.volume);
        if (removed <= 0) return 0;
    } else {
        removed = cut_interval(c, lo, hi, pair);
        if (removed <= 0) return 0;
    }
    after_cut(c, ln, removed, x.removed_ends_count, x.rapid_depth);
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

}  // namespace work_cut_tool
