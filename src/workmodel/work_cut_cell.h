// The cut of one interval from the cell of the current line (see CellCut): in place in the cell's
// inline slots or heap block while its list does not outgrow them, else through the participant's
// scratch copy; the new ends'
// marks, the display blocks the removed pieces touched, and the measurements. Called for every cut
// line from the row loop (work_cut_tool.cpp) and the pieces (work_cut_pieces.cpp), on whichever
// thread cuts the chunk, with that participant's context; inline, since it lies on the lines' path.
// Storing a grown cell (finish_cell) or settling a shortened heap line may allocate a heap block.
#pragma once

#include "workmodel/work_cut_tool_internal.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_interval_kernel.h"

#include <cmath>
#include <cstdint>

#include "definitions/settings.h"
#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace work_cut_tool {

// The attribute pair of new ends at t_lo and t_hi of a line whose tip-plane constant is given.
inline void mark_ends_off_tip_plane(int32_t line_axis, double cell_constant, double t_lo, double t_hi, uint8_t pair[2])
{
    pair[0] = tool_pen_attribute;
    pair[1] = tool_pen_attribute;
    if (cycle_rapid_in_hole) return;
    const CutToolPlane& pl = cut_tool_plane;
    const double n = pl.normal[line_axis];
    if (std::fabs(n * t_lo + cell_constant) > pl.edge_tolerance) pair[0] |= 1;
    if (std::fabs(n * t_hi + cell_constant) > pl.edge_tolerance) pair[1] |= 1;
}

inline int32_t cell_count(const CellCut& c)
{
    return c.in_scratch ? c.scount : c.view->counts[c.cell];
}

// The cut of [lo, hi] through the cell's scratch copy (loaded first when the cell is still in
// place); out of the lines' path (work_cut_cell.cpp).
int32_t cut_interval_in_scratch(CellCut& c, double lo, double hi, const uint8_t pair[2]);

// Cuts [lo, hi] from the cell; returns the number of removed ends recorded.
inline int32_t cut_interval(CellCut& c, double lo, double hi, const uint8_t pair[2])
{
    GridView& v = *c.view;
    const int32_t cap = v.inline_capacity;
    // A cell is cut in place while it lives in its inline slots (checked again before every
    // interval, since one line can take two splits). The kernel refuses (WORK_CELL_NO_ROOM, list
    // unchanged, nothing recorded) a split that would not fit the slots; the cell then goes through
    // the scratch copy. With slots for one segment, a cut that shortens or removes it stays in place.
    if (!c.in_scratch && v.counts[c.cell] <= cap) {
        const int64_t base = c.cell * cap;
        int32_t removed = 0;
        const int32_t r = work_interval_kernel::cut_recorded(
            v.positions + base, v.attributes + base, v.values + base, v.counts[c.cell], v.pitch, v.coords_line[0],
            c.area, c.ctx->volume, c.ctx->removed_ends, removed, lo, hi, pair, c.ctx->end_values, cap);
        if (r != WORK_CELL_NO_ROOM) return removed;
    } else if (!c.in_scratch && v.counts[c.cell] <= DEXEL_CELL_MAX) {
        // A line in its heap block is cut there too while its list does not grow (the block holds
        // exactly its count); a shorter list is settled into storage of its new count.
        const int32_t old_count = v.counts[c.cell];
        double* block = work_heap_positions(v.positions, c.cell, cap);
        int32_t n = old_count;
        int32_t removed = 0;
        const int32_t r = work_interval_kernel::cut_recorded(
            block, work_heap_attributes(block, old_count), work_heap_values(block, old_count), n, v.pitch,
            v.coords_line[0], c.area, c.ctx->volume, c.ctx->removed_ends, removed, lo, hi, pair, c.ctx->end_values,
            old_count);
        if (r != WORK_CELL_NO_ROOM) {
            if (n != old_count) {
                if (n > cap) ++c.ctx->heap_stores;
                work_settle_heap_cell(c.cell, cap, v.counts, v.positions, v.attributes, v.values, n);
            }
            return removed;
        }
    }
    return cut_interval_in_scratch(c, lo, hi, pair);
}

// Stores the cell's scratch copy back when the cut changed it (work_cut_cell.cpp).
void finish_cell(CellCut& c);

// The look-up and flagging of mark_removed past its quick test, out of the lines' path
// (work_cut_cell.cpp).
void mark_removed_slow(CellCut& c, const double* removed, int32_t count, int32_t fa, int32_t la, int32_t fb,
                       int32_t lb);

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
    // The box flagged last, met again (the ranges are empty unless the flags are kept once).
    if (fa == x.marked[2] && la == x.marked[3] && fb == x.marked[4] && lb == x.marked[5] &&
        removed[0] >= x.marked_lo[0] && removed[0] <= x.marked_hi[0] && removed[count - 1] >= x.marked_lo[1] &&
        removed[count - 1] <= x.marked_hi[1])
        return;
    mark_removed_slow(c, removed, count, fa, la, fb, lb);
}

// The marks of the new ends of a cut [lo, hi] of the current line. Feed moves mark them by where
// they lie on the tool; rapid moves give them the run's pair unchanged. The marks are made on a
// copy so that they do not carry over from the last line of one move to the ends of the next
// rapid move.
inline void new_end_marks(const CellCut& c, const Line& ln, double lo, double hi, uint8_t pair[2])
{
    const CutContext& x = *c.ctx;
    pair[0] = x.end_attributes[0];
    pair[1] = x.end_attributes[1];
    if (x.feed) {
        // As work_mark_ends_off_tip_plane, with the step's values from the context.
        pair[0] = x.pen_attribute;
        pair[1] = x.pen_attribute;
        if (!x.rapid_in_hole) {
            if (std::fabs(x.line_normal * lo + x.cell_constant) > x.edge_tolerance) pair[0] |= 1;
            if (std::fabs(x.line_normal * hi + x.cell_constant) > x.edge_tolerance) pair[1] |= 1;
        }
        if (x.near_axis_marks) {
            const GridView& v = *c.view;
            const int32_t axes[3] = {v.axis_a, v.axis_b, v.axis_line};
            const double cross[2] = {ln.u, ln.v};
            work_mark_ends_near_axis(axes, cross, lo, hi, pair);
        }
    }
}

// One segment in the inline slots that the cut [lo, hi] (lo < hi) does not split (the usual
// line): the kernel's subtraction for that case written out (the same operations on the same
// values; the removed volume is added to volume). Returns the removed ends (0 or 2).
inline int32_t cut_single_segment(CellCut& c, double lo, double hi, const uint8_t pair[2], double& volume)
{
    CutContext& x = *c.ctx;
    GridView& v = *c.view;
    const int64_t base = c.cell * v.inline_capacity;
    double* p = v.positions + base;
    const double s = p[0];
    const double e = p[1];
    if (hi <= s || lo >= e) return 0;
    double* r = x.removed_ends;
    if (lo <= s && hi >= e) {
        r[0] = s;
        r[1] = e;
        volume += (e - s) * c.area;
        v.counts[c.cell] = 0;
    } else if (lo <= s) {
        r[0] = s;
        r[1] = hi;
        volume += (hi - s) * c.area;
        p[0] = hi;
        v.attributes[base] = pair[1];
        v.values[base] = x.end_values[1];
    } else {
        r[0] = lo;
        r[1] = e;
        volume += (e - lo) * c.area;
        p[1] = lo;
        v.attributes[base + 1] = pair[0];
        v.values[base + 1] = x.end_values[0];
    }
    return 2;
}

// How deep a piece [lo, hi] of the line (u, w) lay inside the tool: the outline's bound, and that
// of the tool's radius profile where it has one (the part of the tool that reaches the piece's
// place: the cutter's section at that height, a wider shank only from its own height up).
inline double rapid_piece_depth(const ToolOutline& o, const RadiusProfile& profile, double u, double w, double lo,
                                double hi)
{
    const double depth = outline_depth(o, u, w, lo, hi);
    if (profile.count <= 0 || !o.valid || !(depth > kMetLength)) return depth;
    const OutlinePlace p = outline_place(o, u, w, lo, hi);
    const double bound = profile_depth_bound(profile, p.height + o.floor, std::sqrt(p.rho2));
    return bound < depth ? bound : depth;
}

// Takes a piece a rapid step removed into the step's deepest: how deep it lay inside the tool
// when no deeper than rounding, nothing when the work's own feed steps left it between them
// (work_cut_trace.h), or HUGE_VAL (material the model's own cut did not leave behind). Once
// HUGE_VAL, no more is looked at.
inline void note_rapid_piece(const ToolOutline& o, const RadiusProfile& profile, const GridView& v, double u,
                             double w, double lo, double hi, double& deepest)
{
    if (deepest == HUGE_VAL || cut_step_exact) return;
    const double depth = rapid_piece_depth(o, profile, u, w, lo, hi);
    if (depth > kMetLength) {
        if (!work_cut_trace_allows_piece(v, u, w, lo, hi, depth)) deepest = HUGE_VAL;
        return;
    }
    if (depth > deepest) deepest = depth;
}

// What follows a cut that removed ends: the sums (the count of removed ends and, on a rapid step,
// the depth of the deepest removed piece), the display blocks and the measurements.
inline void after_cut(CellCut& c, const Line& ln, int32_t removed, int32_t& removed_ends_count, double& deepest)
{
    CutContext& x = *c.ctx;
    removed_ends_count += removed;
    const double* removed_ends = x.removed_ends;
    if (!x.feed) {
        for (int32_t k = 0; k + 1 < removed; k += 2)
            note_rapid_piece(x.outline, x.depth_profile, *c.view, ln.u, ln.v, removed_ends[k], removed_ends[k + 1], deepest);
    }
    mark_removed(c, removed_ends, removed);
    if (x.axial_depth)
        work_measure_axial_depth_into(x.measures, c.view->axis_line, x.cell_constant, removed_ends, removed);
    if (x.radial_depth) {
        const GridView& v = *c.view;
        const int32_t axes[3] = {v.axis_a, v.axis_b, v.axis_line};
        const double cross[2] = {ln.u, ln.v};
        work_measure_radial_depth_into(x.measures, axes, cross, removed_ends, removed);
    }
}

// Cuts [lo, hi] (lo < hi) from the line's cell: the new ends' marks, the cut, the display blocks
// and the measurements. Returns the removed ends (work_cut_cell.cpp, with the cut of the cell
// inline in it).
int32_t cut_one(CellCut& c, const Line& ln, double lo, double hi);

// Copies the step's values that cut_one reads into the participant's context (see CutContext).
void load_line_cut_values(CutContext& x, const GridView& v);

// Cuts the intervals of a list in ascending order; returns the removed ends of all of them
// (work_cut_cell.cpp).
int32_t cut_list(CellCut& c, const Line& ln, const double* p, int32_t n);

// One chord of the row-chord path, on a line whose material is known to overlap it.
inline void cut_chord(CellCut& c, const Line& ln, double lo, double hi)
{
    if (lo < hi) cut_one(c, ln, lo, hi);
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

}  // namespace work_cut_tool
