// Cut of the dexel lines of one grid view by the current tool's solid, per step: the planning of
// each view (what the cut of its rows takes from the step alone), the row loop that leaves the
// lines out of the tool's reach and cuts the others (one chord, an axial run, or the tool's pieces
// of work_cut_pieces.cpp), and the chunks of rows shared out among the step's participants, their
// sums added in chunk order. Called by the step on the thread that runs it; the chunks run there
// and on the cut helpers, each with its participant's context. Allocates nothing: the contexts,
// chunks and plans are fixed tables.
#include "workmodel/work_cut_tool_internal.h"
#include "workmodel/work_cut_axial.h"
#include "workmodel/work_cut_bounds.h"
#include "workmodel/work_cut_cell.h"
#include "workmodel/work_cut_pieces.h"
#include "workmodel/work_interval_kernel.h"

#include <algorithm>
#include <utility>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "workmodel/work_cut_threads.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "workmodel/tool_surfaces.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_internal.h"
#include "workmodel/work_model.h"
#include "workmodel/work_row_bounds.h"

using namespace work_cut_tool;

namespace {

// Columns of a chunk whose per-column values (the chord or the radius at the column's height) are
// kept in a table; a wider range takes the general test per line.
constexpr int32_t kColumnTableMax = 4096;
static_assert(CutContext::kRowRootsMax >= kColumnTableMax, "a row's chord roots fit the context");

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
    double rapid_depth;
    int64_t heap_stores;
    CutMeasures measures;
};
CutChunk step_chunks[3 * kChunksPerViewMax];
int32_t step_chunk_count = 0;
int64_t view_heap_stores[3] = {};

}  // namespace

int64_t work_cut_view_heap_stores(int32_t line_axis)
{
    return line_axis >= 0 && line_axis < 3 ? view_heap_stores[line_axis] : 0;
}

namespace {

// Lines ahead in a row whose heap blocks the row loop fetches early.
constexpr int32_t kHeapPrefetchAhead = 8;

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

// The square root of every positive value of the list, in place; the others stay as they are.
// Two at a time where the processor has them (the same correctly rounded roots).
void take_roots(double* r, int32_t n)
{
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (; k + 1 < n; k += 2) {
        const __m128d x = _mm_loadu_pd(r + k);
        const __m128d positive = _mm_cmpgt_pd(x, zero);
        const __m128d root = _mm_sqrt_pd(_mm_max_pd(x, zero));
        _mm_storeu_pd(r + k, _mm_or_pd(_mm_and_pd(positive, root), _mm_andnot_pd(positive, x)));
    }
#endif
    for (; k < n; ++k)
        if (r[k] > 0.0) r[k] = std::sqrt(r[k]);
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
    // A tool axis across the lines in a general direction: the lines within reach of the axis
    // lie in a strip of the cross plane, |du ay - dv ax| < strip_half (widened, see plan_view);
    // a row visits only the columns of its part of the strip.
    bool strip_rows;
    double strip_half;
    // The same lines: bounds of the part within reach that are linear in g (see plan_view), so that
    // a line whose material lies wholly below or above them is left without the square root.
    bool linear_bounds;
    double linear_slope;
    double linear_lo;
    double linear_hi;
    // With the linear bounds: the lowest start and highest end of each row's material (the
    // work's row bounds, null without them), and the largest |du| + |dv| over the range.
    const double* row_bounds;
    double line_span;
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
    // The row loop keeps a line only when disc = (g az)^2 - across c0 > 0, and with L = az^2 +
    // across that is disc = (L - 1) g^2 - (du ay - dv ax)^2 + across reach^2, L within 1e-12 of 1
    // (the step's axis is a unit one). The strip is widened by a hundredth of its width and by a
    // term far above (L - 1) g^2 and the rounding of every product over the range (D: the largest
    // |du| + |dv| there), so a line outside it computes disc < 0; the columns are then widened by a
    // pitch for the rounding of their bounds.
    p.strip_rows = false;
    p.strip_half = 0.0;
    if (skip_outside && across_kind == ACROSS_NONE && !parallel && v.pitch > 0.0 && std::isfinite(v.pitch) &&
        cut_line_bounds_enabled != 0) {
        const double du_max =
            std::fmax(std::fabs(v.coords_a[v.range_a_lo] - tp[0]), std::fabs(v.coords_a[v.range_a_hi] - tp[0]));
        const double dv_max =
            std::fmax(std::fabs(v.coords_b[v.range_b_lo] - tp[1]), std::fabs(v.coords_b[v.range_b_hi] - tp[1]));
        const double d = du_max + dv_max;
        const double half2 = 1.0201 * across * reach2 + 1e-9 * d * d + 1e-9;
        if (std::isfinite(half2) && d < 1e7) {
            p.strip_rows = true;
            p.strip_half = std::sqrt(half2);
        }
    }
    // A line's part within reach is (-b -+ root) / across with b = -g az and root^2 = b^2 - across c0,
    // and root^2 <= across reach^2 (Cauchy-Schwarz: g^2 <= across (du^2 + dv^2)). So the part starts
    // no lower than g az / across - reach / sqrt(across) and ends no higher than g az / across +
    // reach / sqrt(across). The bounds are widened by far more than the rounding of the row loop's
    // root, lo and hi (its error is largest where the root is near its largest, some 30 ulp of
    // D^2 + reach^2 over reach across^1.5; where the root is small its larger error stays well
    // inside the gap, which the condition below makes sure of), so a line outside them is one the
    // row loop leaves as well.
    p.linear_bounds = false;
    p.row_bounds = nullptr;
    p.line_span = 0.0;
    if (p.strip_rows && az != 0.0) {
        const double du_max =
            std::fmax(std::fabs(v.coords_a[v.range_a_lo] - tp[0]), std::fabs(v.coords_a[v.range_a_hi] - tp[0]));
        const double dv_max =
            std::fmax(std::fabs(v.coords_b[v.range_b_lo] - tp[1]), std::fabs(v.coords_b[v.range_b_hi] - tp[1]));
        const double d = du_max + dv_max;
        const double big = d * d + reach2 + 1.0;
        const double root_across = std::sqrt(across);
        const double slack = 1e-12 * (big / (reach * root_across * across) +
                                      (d + reach + 1.0 + std::fabs(tp[2])) * p.inv_across);
        const double half = std::sqrt(reach2 * p.inv_across) + slack;
        constexpr double kLineMargin = 1e-6;  // the row loop's
        p.linear_slope = az * p.inv_across;
        p.linear_lo = (tp[2] - kLineMargin) - half;
        p.linear_hi = (tp[2] + kLineMargin) + half;
        p.linear_bounds = 1e-9 * big <= 0.25 * reach2 * across && std::isfinite(p.linear_slope) &&
                          std::isfinite(p.linear_lo) && std::isfinite(p.linear_hi);
        p.line_span = d;
        if (p.linear_bounds && v.work != nullptr)
            p.row_bounds = work_row_bounds_of(*v.work, v.axis_line, v.counts, v.positions, v.count_a, v.count_b);
    }
}

// The columns of a row whose lines may pass the linear bounds (see plan_view) when every line's
// material starts no lower than low and ends no higher than high: a line is left there when its
// material ends at or below centre + linear_lo or starts at or above centre + linear_hi, with
// centre = g linear_slope and g = du ax + dv ay, so only centres in (low - linear_hi,
// high - linear_lo) can keep one. The interval is widened far past the rounding of the row loop's
// products, and the columns by a pitch; lo..hi (inclusive) are narrowed to it. False when no line
// of the row can be kept.
bool clip_to_row_bounds(const GridView& v, const ViewPlan& p, double low, double high, double dv, int32_t col_lo,
                        int32_t col_hi, int32_t& lo, int32_t& hi)
{
    if (!(low <= high)) return false;  // a row without material
    if (!std::isfinite(low) || !std::isfinite(high)) return true;
    const double margin_c =
        1e-9 * (1.0 + std::fabs(low) + std::fabs(high) + std::fabs(p.linear_lo) + std::fabs(p.linear_hi));
    const double c_lo = (low - p.linear_hi) - margin_c;
    const double c_hi = (high - p.linear_lo) + margin_c;
    const double slope = p.linear_slope;
    if (slope == 0.0) return c_lo < 0.0 && 0.0 < c_hi;
    double g_lo = c_lo / slope;
    double g_hi = c_hi / slope;
    if (slope < 0.0) std::swap(g_lo, g_hi);
    const double margin_g = 1e-9 * (1.0 + p.line_span + std::fabs(g_lo) + std::fabs(g_hi));
    const double ax = v.view_axis[0];
    const double ay = v.view_axis[1];
    const double rest = dv * ay;
    g_lo = (g_lo - rest) - margin_g;
    g_hi = (g_hi - rest) + margin_g;
    if (!std::isfinite(g_lo) || !std::isfinite(g_hi)) return true;
    if (ax == 0.0) return g_lo < 0.0 && 0.0 < g_hi;
    double du_lo = g_lo / ax;
    double du_hi = g_hi / ax;
    if (ax < 0.0) std::swap(du_lo, du_hi);
    const double x_lo = v.view_tip[0] + du_lo - v.pitch;
    const double x_hi = v.view_tip[0] + du_hi + v.pitch;
    const double* first = v.coords_a + col_lo;
    const double* last = v.coords_a + col_hi + 1;
    if (std::isfinite(x_lo)) {
        const int32_t k = col_lo + static_cast<int32_t>(std::lower_bound(first, last, x_lo) - first);
        if (k > lo) lo = k;
    }
    if (std::isfinite(x_hi)) {
        const int32_t k = col_lo + static_cast<int32_t>(std::upper_bound(first, last, x_hi) - first) - 1;
        if (k < hi) hi = k;
    }
    return lo <= hi;
}

// Cuts rows row_lo..row_hi of a view with the participant's context; the sums go to the chunk.
void cut_rows(GridView* view, int32_t row_lo, int32_t row_hi, CutContext& ctx, const ViewPlan& plan)
{
    GridView& v = *view;
    ctx.volume = 0.0;
    ctx.removed_ends_count = 0;
    ctx.rapid_depth = 0.0;
    ctx.heap_stores = 0;
    work_start_measures(ctx.measures);
    {
        const WorkModel* work = v.work;
        ctx.marks = work != nullptr && work->block_changed != nullptr && work->pitch > 0.0;
        for (int32_t& m : ctx.marked) m = -1;
        ctx.marked_lo[0] = ctx.marked_lo[1] = HUGE_VAL;
        ctx.marked_hi[0] = ctx.marked_hi[1] = -HUGE_VAL;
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
    load_line_cut_values(ctx, v);
    if (cut_tool_values.type == T_THROW) set_extras(v, ctx.extras);
    set_corner_hull(ctx);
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
    const bool strip_rows = plan.strip_rows;
    const double strip_half = plan.strip_half;
    const bool linear_bounds = plan.linear_bounds;
    const double linear_slope = plan.linear_slope;
    const double linear_lo = plan.linear_lo;
    const double linear_hi = plan.linear_hi;
    const double* const row_bounds = plan.row_bounds;
    const bool gaps = cut_shortcuts_enabled >= 2 && cut_line_bounds_enabled != 0;
    // Lines of one inline segment may be cut in the rows' own loop (see cut_single_lines), when no
    // mark of an end near the axis and no measurement is taken; the step's values it reads.
    const bool single_fast = ctx.single_in_place && v.inline_capacity == 2 && !ctx.near_axis_marks &&
                             !ctx.axial_depth && !ctx.radial_depth;
    const bool feed = ctx.feed;
    const bool rapid_in_hole = ctx.rapid_in_hole;
    const uint8_t pen_attribute = ctx.pen_attribute;
    const uint8_t end_attribute0 = ctx.end_attributes[0];
    const uint8_t end_attribute1 = ctx.end_attributes[1];
    const int32_t end_value0 = ctx.end_values[0];
    const int32_t end_value1 = ctx.end_values[1];
    const double line_normal = ctx.line_normal;
    const double edge_tolerance = ctx.edge_tolerance;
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
        if (strip_rows && col_lo <= col_hi) {
            // Only the columns of the row's part of the strip (see plan_view) can pass the test
            // below; every other line of the row would be left by it.
            const double c = (xb - tp[1]) * ax;
            if (ay == 0.0) {
                if (std::fabs(c) >= strip_half) continue;
            } else {
                double e1 = (c - strip_half) / ay;
                double e2 = (c + strip_half) / ay;
                if (e2 < e1) std::swap(e1, e2);
                const double* first = v.coords_a + col_lo;
                const double* last = v.coords_a + col_hi + 1;
                row_col_lo = col_lo +
                             static_cast<int32_t>(std::lower_bound(first, last, tp[0] + e1 - v.pitch) - first);
                row_col_hi = col_lo +
                             static_cast<int32_t>(std::upper_bound(first, last, tp[0] + e2 + v.pitch) - first) - 1;
            }
            // A tilted tool reaches up its axis far beyond the material: only the columns whose
            // bounds can meet the row's material are visited.
            if (row_bounds != nullptr && !clip_to_row_bounds(v, plan, row_bounds[2 * j], row_bounds[2 * j + 1],
                                                             xb - tp[1], col_lo, col_hi, row_col_lo, row_col_hi))
                continue;
        }
        // The roots of the row's chords, worked out ahead of the lines in a loop of their own so
        // that the square roots do not hold up the cut of each line: NaN where the line goes
        // through the pieces, -1 where no chord reaches it.
        double* row_roots = ctx.row_roots;
        if (row_chords) {
            for (int32_t i = row_col_lo; i <= row_col_hi; ++i) {
                const double u = v.coords_a[i];
                double f;
                if (across_kind == ACROSS_COLUMN) {
                    const double d = chords.other - u;
                    f = row_square - d * d;
                } else {
                    const double q = chord_table[i - v.range_a_lo];
                    if (std::isnan(q)) {
                        row_roots[i - row_col_lo] = q;
                        continue;
                    }
                    f = q - row_d2;
                }
                if (chords.sphere) {
                    const double du = chords.centre[0] - u;
                    const double dv = chords.centre[1] - xb;
                    const double d2 = du * du + dv * dv;
                    if (d2 < chords.sphere_r2) {
                        const double fs = chords.sphere_r2 - d2;
                        if (fs > f) f = fs;
                    }
                }
                row_roots[i - row_col_lo] = f > 0.0 ? f : -1.0;
            }
            take_roots(row_roots, row_col_hi - row_col_lo + 1);
        }
        // A ball on its own lines: the roots of the sphere on the row's lines, worked out ahead
        // as those of the chords (-1 where the sphere misses the line).
        const bool ball_row = axial_on && axial.ball && row_col_hi - row_col_lo < CutContext::kRowRootsMax;
        if (ball_row) {
            const double r2 = axial.piece[0].p1 * axial.piece[0].p1;
            const double dy = axial.y - xb;
            for (int32_t i = row_col_lo; i <= row_col_hi; ++i) {
                const double dx = axial.x - v.coords_a[i];
                const double d2 = dx * dx + dy * dy;
                row_roots[i - row_col_lo] = d2 < r2 ? r2 - d2 : -1.0;
            }
            take_roots(row_roots, row_col_hi - row_col_lo + 1);
        }
        // The usual line, one segment in its inline slots that the row's chord or the tool's run
        // shortens or removes, is cut in a loop of its own: the operations of cut_one on the same
        // values, with the chunk's sums (added in the same order), the step's values and the quick
        // test of the display blocks held in registers, since the stores into the cells would
        // make them be read again from the context. It stops at the first line of another kind,
        // which the loop below takes. Returns that line's column (past the row's last: none).
        const bool single_lines = single_fast && (row_chords || axial_on);
        // Out of line, so that the row loop below keeps its own registers for the other lines.
        auto cut_single_lines = [&](int32_t i) __attribute__((noinline)) -> int32_t {
            // The row's values, copied: the stores into the cells would make them be read again.
            const int32_t col_first = row_col_lo;
            const int32_t col_last = row_col_hi;
            const int64_t base_cell = row_base;
            const double* const roots = row_roots;
            const bool by_chords = row_chords;
            const bool by_ball = ball_row;
            const double chord_z = chords.z;
            const double tip_z = tp[2];
            const double row_v = xb;
            const double area_row = row_area;
            const double na_row = na;
            const double constant_row = row_constant;
            const bool feed_ = feed;
            const bool rapid_in_hole_ = rapid_in_hole;
            const uint8_t pen_attribute_ = pen_attribute;
            const uint8_t end_attribute0_ = end_attribute0;
            const uint8_t end_attribute1_ = end_attribute1;
            const int32_t end_value0_ = end_value0;
            const int32_t end_value1_ = end_value1;
            const int32_t end_values_[2] = {end_value0, end_value1};
            const double line_normal_ = line_normal;
            const double edge_tolerance_ = edge_tolerance;
            const bool bottom_above_tip_ = bottom_above_tip;
            int32_t* const counts = v.counts;
            double* const positions = v.positions;
            uint8_t* const attributes = v.attributes;
            int32_t* const values = v.values;
            const double* const coords = v.coords_a;
            const int32_t last_a = v.last_a;
            const bool marks = ctx.marks;
            const int32_t* const first_a = v.block_first_a;
            const int32_t* const last_as = v.block_last_a;
            const int32_t fb = marks ? v.block_first_b[j] : 0;
            const int32_t lb = marks ? v.block_last_b[j] : 0;
            double volume = ctx.volume;
            int32_t removed_ends = ctx.removed_ends_count;
            double deepest = ctx.rapid_depth;
            const ToolOutline& outline = ctx.outline;
            // Whether a long interval of the row may only touch the tool (else only a short one
            // takes the touch test).
            const bool row_long_touch = outline_row_long_touch(outline, row_v);
            const double touch_length = outline.touch_length;
            const double side_reach = outline_row_side_reach(outline, row_v);
            const double tip_u = outline.tip[0];
            // The quick tests of mark_removed, read again after every look-up.
            int32_t single_a = ctx.single_a;
            int32_t single_b = ctx.single_b;
            double single_lo = ctx.single_lo;
            double single_hi = ctx.single_hi;
            int32_t marked[4] = {ctx.marked[2], ctx.marked[3], ctx.marked[4], ctx.marked[5]};
            double marked_lo[2] = {ctx.marked_lo[0], ctx.marked_lo[1]};
            double marked_hi[2] = {ctx.marked_hi[0], ctx.marked_hi[1]};
            auto reload_marks = [&]() {
                single_a = ctx.single_a;
                single_b = ctx.single_b;
                single_lo = ctx.single_lo;
                single_hi = ctx.single_hi;
                for (int32_t k = 0; k < 4; ++k) marked[k] = ctx.marked[k + 2];
                marked_lo[0] = ctx.marked_lo[0];
                marked_lo[1] = ctx.marked_lo[1];
                marked_hi[0] = ctx.marked_hi[0];
                marked_hi[1] = ctx.marked_hi[1];
            };
            // The display blocks of the removed ends of line i (as mark_removed, on the quick tests'
            // values held here): the look-up only when neither quick test answers. The ends are
            // in ctx.removed_ends already for a heap line; an inline one passes its two here.
            auto flag_blocks = [&](int32_t removed, double r0, double r1) {
                const int32_t fa = first_a[i];
                const int32_t la = last_as[i];
                if (fa == la && fb == lb && fa == single_a && fb == single_b && r0 >= single_lo && r1 <= single_hi)
                    return;
                if (fa == marked[0] && la == marked[1] && fb == marked[2] && lb == marked[3] && r0 >= marked_lo[0] &&
                    r0 <= marked_hi[0] && r1 >= marked_lo[1] && r1 <= marked_hi[1])
                    return;
                ctx.removed_ends[0] = r0;
                ctx.removed_ends[removed - 1] = r1;
                mark_removed_slow(c, ctx.removed_ends, removed, fa, la, fb, lb);
                reload_marks();
            };
            for (; i <= col_last; ++i) {
                const int64_t cell = base_cell + i;
                // The heap blocks lie anywhere in memory: the one a few lines ahead is fetched now.
                if (i + kHeapPrefetchAhead <= col_last && counts[cell + kHeapPrefetchAhead] > 2)
                    __builtin_prefetch(work_heap_positions(positions, cell + kHeapPrefetchAhead, 2));
                const int32_t count = counts[cell];
                if (count != 2) {
                    if (count <= 0) continue;
                    // A line of one entry, or beyond the entry limit, is the loop's below.
                    if (count < 2 || count > DEXEL_CELL_MAX) break;
                }
                const bool inline_line = count == 2;
                double* p = inline_line ? positions + cell * 2 : work_heap_positions(positions, cell, 2);
                const double s0 = p[0];
                const double e0 = p[count - 1];
                double lo;
                double hi;
                if (by_chords) {
                    const double s = roots[i - col_first];
                    if (std::isnan(s)) break;
                    if (!(s > 0.0)) continue;
                    lo = chord_z - s;
                    hi = chord_z + s;
                    if (!(std::isfinite(lo) && std::isfinite(hi))) break;
                } else {
                    if (bottom_above_tip_ && e0 <= tip_z) continue;
                    double run[6];
                    int32_t n;
                    if (by_ball) {
                        const double dx = axial.x - coords[i];
                        const double dy = axial.y - row_v;
                        n = work_cut_axial_ball_run(axial, dx * dx + dy * dy, roots[i - col_first], run);
                    } else {
                        n = work_cut_axial_run(axial, coords[i], row_v, run);
                    }
                    if (n < 2) continue;
                    if (n != 2) break;
                    lo = run[0];
                    hi = run[1];
                }
                // No overlap (touching is none), an empty chord, or a split of an inline segment
                // for the loop below.
                if (inline_line ? (e0 <= lo || s0 >= hi) : !material_overlaps(p, count, lo, hi)) continue;
                if (!(lo < hi)) continue;
                if (inline_line && lo > s0 && hi < e0) break;
                const double u = coords[i];
                // A line in the plane of the tool's end, or along its side, only touches it.
                if ((row_long_touch || hi - lo <= touch_length || std::fabs(u - tip_u) >= side_reach) &&
                    outline_touch_only(outline, u, row_v, lo, hi))
                    continue;
                const double area = (i == 0 || i == last_a) ? 0.5 * area_row : area_row;
                const double cell_constant = na_row * u + constant_row;
                // The new ends' marks (new_end_marks).
                uint8_t pair0 = end_attribute0_;
                uint8_t pair1 = end_attribute1_;
                if (feed_) {
                    pair0 = pen_attribute_;
                    pair1 = pen_attribute_;
                    if (!rapid_in_hole_) {
                        if (std::fabs(line_normal_ * lo + cell_constant) > edge_tolerance_) pair0 |= 1;
                        if (std::fabs(line_normal_ * hi + cell_constant) > edge_tolerance_) pair1 |= 1;
                    }
                }
                if (!inline_line) {
                    // A line in its heap block, cut there while its list does not grow (the heap
                    // branch of cut_interval); a split that needs more room is the loop's below,
                    // the line still untouched.
                    int32_t n = count;
                    int32_t removed = 0;
                    const uint8_t pair[2] = {pair0, pair1};
                    const int32_t r = work_interval_kernel::cut_recorded(
                        p, work_heap_attributes(p, count), work_heap_values(p, count), n, v.pitch, v.coords_line[0],
                        area, volume, ctx.removed_ends, removed, lo, hi, pair, end_values_, count);
                    if (r == WORK_CELL_NO_ROOM) break;
                    if (n != count) {
                        if (n > 2) ++ctx.heap_stores;
                        work_settle_heap_cell(cell, 2, counts, positions, attributes, values, n);
                    }
                    if (removed <= 0) continue;
                    removed_ends += removed;
                    const double* ends = ctx.removed_ends;
                    if (!feed_) {
                        for (int32_t k = 0; k + 1 < removed; k += 2)
                            note_rapid_piece(outline, ctx.depth_profile, v, u, row_v, ends[k], ends[k + 1], deepest);
                    }
                    if (marks) flag_blocks(removed, ends[0], ends[removed - 1]);
                    continue;
                }
                // The cut of an inline segment (cut_single_segment).
                const int64_t base = cell * 2;
                double r0;
                double r1;
                if (lo <= s0 && hi >= e0) {
                    r0 = s0;
                    r1 = e0;
                    volume += (e0 - s0) * area;
                    counts[cell] = 0;
                } else if (lo <= s0) {
                    r0 = s0;
                    r1 = hi;
                    volume += (hi - s0) * area;
                    p[0] = hi;
                    attributes[base] = pair1;
                    values[base] = end_value1_;
                } else {
                    r0 = lo;
                    r1 = e0;
                    volume += (e0 - lo) * area;
                    p[1] = lo;
                    attributes[base + 1] = pair0;
                    values[base + 1] = end_value0_;
                }
                removed_ends += 2;
                if (!feed_) note_rapid_piece(outline, ctx.depth_profile, v, u, row_v, r0, r1, deepest);
                if (marks) flag_blocks(2, r0, r1);
            }
            ctx.volume = volume;
            ctx.removed_ends_count = removed_ends;
            ctx.rapid_depth = deepest;
            return i;
        };
        for (int32_t i = row_col_lo; i <= row_col_hi; ++i) {
            if (single_lines) {
                i = cut_single_lines(i);
                if (i > row_col_hi) break;
            }
            const int64_t cell = row_base + i;
            // The heap blocks of long lines lie anywhere in memory: the one a few lines ahead is
            // fetched now, so that the test of its material does not wait for it.
            if (i + kHeapPrefetchAhead <= row_col_hi) {
                const int64_t ahead = cell + kHeapPrefetchAhead;
                if (v.counts[ahead] > v.inline_capacity)
                    __builtin_prefetch(work_heap_positions(v.positions, ahead, v.inline_capacity));
            }
            const int32_t count = v.counts[cell];
            if (count <= 0) continue;
            // A cell beyond the entry limit (a damaged file) is left alone: it cannot be copied.
            if (count > DEXEL_CELL_MAX) continue;
            if (row_chords) {
                const double u = v.coords_a[i];
                double chord[2] = {0.0, 0.0};
                const double s = row_roots[i - row_col_lo];
                bool piecewise = std::isnan(s);
                if (!piecewise) {
                    if (!(s > 0.0)) continue;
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
            if (axial_on) {
                // A vertical tool on its own lines: its run on the line is found first (no piece
                // reaches farther from the axis than the reach, nor below the line's bound, so the
                // run is empty or overlaps the material exactly where those tests would keep the
                // line), and the line is left when its material misses the run's hull.
                const double* pos = work_cell_positions(v.positions, v.counts, cell, v.inline_capacity);
                // A line the tool has passed ends at or below the tip: nothing of the tool lies there.
                if (bottom_above_tip && pos[count - 1] <= tp[2]) continue;
                const double u = v.coords_a[i];
                double run[6];
                const int32_t n = work_cut_axial_run(axial, u, xb, run);
                if (n < 2 || !material_overlaps(pos, count, run[0], run[n - 1])) continue;
                start_cell(c, ln, cell, i, j, u, (i == 0 || i == v.last_a) ? 0.5 * row_area : row_area,
                           na * u + row_constant);
                if (n == 2)
                    cut_chord(c, ln, run[0], run[1]);
                else
                    cut_list(c, ln, run, n);
                finish_cell(c);
                continue;
            }
            ln.reach_lo = -HUGE_VAL;
            ln.reach_hi = HUGE_VAL;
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
                    if (linear_bounds) {
                        // Material wholly below or above the linear bounds (see plan_view), or on
                        // the far side of the plane tau = tau_min (the same expression as below):
                        // the line is left before its root is taken.
                        const double* pos = work_cell_positions(v.positions, v.counts, cell, v.inline_capacity);
                        const double top = pos[count - 1];
                        const double bottom = pos[0];
                        const double centre = g * linear_slope;
                        if (top <= centre + linear_lo || bottom >= centre + linear_hi) continue;
                        const double w = (tau_min - g) * inv_az;
                        if (az > 0.0 ? top <= w + (tp[2] - kLineMargin) : bottom >= w + (tp[2] + kLineMargin))
                            continue;
                    }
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
                ln.reach_lo = lo;
                ln.reach_hi = hi;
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
            if (across_on) {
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
    chunk.rapid_depth = ctx.rapid_depth;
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
        v.step_rapid_depth = std::fmax(v.step_rapid_depth, c.rapid_depth);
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
        v.step_rapid_depth = std::fmax(v.step_rapid_depth, ctx.rapid_depth);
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
    work_cut_views_full_tool(views, side_by_side);
}

void work_cut_views_full_tool(const bool views[3], bool side_by_side)
{
    plan_chunks(views);
    work_cut_run_tasks(cut_chunk, step_chunk_count, side_by_side);
    finish_chunks(true);
}
