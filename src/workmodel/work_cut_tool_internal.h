// The types the cut of the dexel lines by the tool's solid shares among its files
// (work_cut_tool.cpp, work_cut_pieces.cpp, work_cut_cell.cpp): one line, its interval list, the
// state of one cell while it is cut, and the per-participant context of a step. Types only; not
// part of the folder's interface.
#pragma once

#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut_bounds.h"
#include "workmodel/work_cut_outline.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

#include <cstdint>

namespace work_cut_tool {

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
    // The line's part within the tool's reach (positions, widened past rounding; every piece's
    // hits lie in it), or -inf, +inf where the row loop did not work it out.
    double reach_lo;
    double reach_hi;
};

// Points of a step that only some tool types need, in view order.
struct ViewExtras {
    double reverse_axis[3];
    double cone_high_point[3];
    double cone_low_point[3];
    double upper_torus_point[3];
};

// What the cut of one chunk of rows writes besides the work: the scratch copy of one cell (room
// for the split of a full cell), the removed-piece list, the view's extra points, the tip-plane
// constant of the current line, and the chunk's sums (removed volume, removed ends, heap stores,
// measurements). One per participant of a step, so that chunks run on several threads at once.
struct alignas(64) CutContext {
    double scratch_positions[DEXEL_CELL_MAX + 2];
    uint8_t scratch_attributes[DEXEL_CELL_MAX + 2];
    int32_t scratch_values[DEXEL_CELL_MAX + 2];
    double removed_ends[DEXEL_CELL_MAX + 4];
    // The roots of the current row's chords, by column from the row's first (see the row loop).
    static constexpr int32_t kRowRootsMax = 4096;
    double row_roots[kRowRootsMax];
    ViewExtras extras;
    // Whether the tool of the general types lies within its corner radius of the half-infinite
    // cylinder of the corner's centre circle (see set_corner_hull), with that circle's radius and
    // the corner radius; set once per chunk.
    bool corner_hull;
    double corner_base_radius;
    double corner_reach;
    // The torus quartics of the general tool types' corner, per view, by the line's place in the
    // grid (column and row modulo the table's sides): a tool moved along a view's lines meets each
    // of them at the same place across it, with the same quartic, step after step.
    static constexpr int32_t kTorusMemoColumns = 128;
    static constexpr int32_t kTorusMemoRows = 64;
    TorusQuarticMemo torus_memo[3][kTorusMemoColumns * kTorusMemoRows];
    double cell_constant;
    // The step's values the cut of every line reads, copied here when a chunk starts (the run's
    // settings and the tool plane do not change while a step cuts): the marks of new ends (the
    // pen, the run's pair for rapid moves and its values, the tip plane across the line), the
    // tool type's end test and the measurements taken.
    uint8_t pen_attribute;
    uint8_t end_attributes[2];
    bool feed;             // a feed move: new ends marked by where they lie on the tool
    bool rapid_in_hole;    // a canned cycle's rapid inside the hole: no mark off the tip plane
    bool near_axis_marks;  // a VERTICAL tool: ends near the axis are marked as well
    bool axial_depth;      // the height check measures the removed pieces
    bool radial_depth;     // the CHIP-W check measures them (VERTICAL tools)
    bool single_in_place;  // a shortcut: a single inline segment is cut without the kernel's loop
    int32_t end_values[2];
    double line_normal;    // the tip plane's normal along the view's lines
    double edge_tolerance;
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
    // Positions along the lines whose ends fall in the blocks of marked[0] (at the low end of the
    // removed pieces) and marked[1] (at the high end), half a cell inside their nodes (empty when
    // not known): a line of the same cross blocks whose removed pieces start and end there flags
    // the same box again.
    double marked_lo[2];
    double marked_hi[2];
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
    // The step's tool outline in the view's order, and on rapid steps (not feed) how deep the
    // deepest removed piece lay inside it.
    ToolOutline outline;
    // On rapid steps, the radius profile of the tool that the depth of a removed piece is
    // measured against (no bands: the outline alone).
    RadiusProfile depth_profile;
    double rapid_depth;
    int64_t heap_stores;
    CutMeasures measures;
};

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

inline int pair_count(int32_t n)
{
    return n >= 2 ? (n & ~1) : 0;
}

}  // namespace work_cut_tool
