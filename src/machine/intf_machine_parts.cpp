// Machine-part interference: the HEAD, HEAD1 and HEAD2 meshes placed at a machine position and
// tested against the work (its three dexel grids), the vices, TABLE2, TABLE1, TABLE and the basic
// models. Checks set the pair hit flags; stopping probes report the first pair's code.
//
// Runs on the thread of its caller (worker, or UI for manual moves while the worker is held);
// every placed point lives on the caller's stack. Reads the part meshes, the current work, the
// machine records and the check settings. Allocates nothing.
#include <cmath>

#include "machine/interference_bounds.h"
#include "platform/platform.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/part_mesh_tree.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/triangle_geometry.h"
#include "machine/interference_checks.h"
#include "machine/interference_geometry.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "workmodel/work_line_index.h"
#include "workmodel/work_model.h"

namespace {

enum PlaceRule {
    PLACE_TRANSLATE,
    PLACE_MIXED,        // kin_place_point_mixed
    PLACE_AXIS1,        // kin_place_point_turned_by_axis1
    PLACE_AXIS2,        // kin_place_point_turned_by_axis2
    PLACE_BY_TYPE,      // kin_place_point_by_rotary_type
    PLACE_TABLE_AXES,   // kin_place_point_turned_by_table_axes
};

enum Target { TARGET_WORK, TARGET_VICE, TARGET_TABLE2, TARGET_TABLE1, TARGET_TABLE, TARGET_BASIC, TARGET_COUNT };

enum Part { PART_HEAD, PART_HEAD1, PART_HEAD2 };

bool turned(const AxisPosition& x) { return x[3] != 0.0 || x[4] != 0.0; }

int rule_for(Part part, Target target, const AxisPosition& x)
{
    const bool a_turned = x[3] != 0.0;
    const bool b_turned = x[4] != 0.0;
    switch (part) {
    case PART_HEAD1:
        if (target == TARGET_WORK || target == TARGET_VICE) {
            if (!turned(x)) return PLACE_TRANSLATE;
            if (rotary_type == ROTARY_HEAD) return a_turned ? PLACE_MIXED : PLACE_TRANSLATE;
            return PLACE_AXIS1;
        }
        if (target == TARGET_TABLE1) return turned(x) ? PLACE_AXIS1 : PLACE_TRANSLATE;
        return a_turned ? PLACE_MIXED : PLACE_TRANSLATE;  // TABLE, BASIC
    case PART_HEAD2:
        return turned(x) ? PLACE_AXIS2 : PLACE_TRANSLATE;
    case PART_HEAD:
        if (target == TARGET_WORK || target == TARGET_VICE) {
            if (rotary_type == ROTARY_HEAD || !turned(x)) return PLACE_TRANSLATE;
            if (rotary_type == ROTARY_TABLE) return PLACE_TABLE_AXES;
            if (rotary_type == ROTARY_MIX) return b_turned ? PLACE_BY_TYPE : PLACE_TRANSLATE;
            return PLACE_TRANSLATE;
        }
        if (target == TARGET_TABLE2) return turned(x) ? PLACE_TABLE_AXES : PLACE_TRANSLATE;
        if (target == TARGET_TABLE1) {
            if (rotary_type == ROTARY_TABLE) return a_turned ? PLACE_BY_TYPE : PLACE_TRANSLATE;
            if (rotary_type == ROTARY_MIX) return b_turned ? PLACE_BY_TYPE : PLACE_TRANSLATE;
            return PLACE_TRANSLATE;
        }
        return PLACE_TRANSLATE;  // TABLE, BASIC
    }
    return PLACE_TRANSLATE;
}

void place_point(int rule, const AxisPosition& x, const double p[3], double out[3])
{
    switch (rule) {
    case PLACE_MIXED: kin_place_point_mixed(x, p, out); return;
    case PLACE_AXIS1: kin_place_point_turned_by_axis1(x, p, out); return;
    case PLACE_AXIS2: kin_place_point_turned_by_axis2(x, p, out); return;
    case PLACE_TABLE_AXES: kin_place_point_turned_by_table_axes(x, p, out); return;
    case PLACE_BY_TYPE:
        // Serves TABLE and MIX machines only; elsewhere the point stays where translation puts it.
        out[0] = p[0] + x[0];
        out[1] = p[1] + x[1];
        out[2] = p[2] + x[2];
        kin_place_point_by_rotary_type(x, p, out);
        return;
    default:
        out[0] = p[0] + x[0];
        out[1] = p[1] + x[1];
        out[2] = p[2] + x[2];
        return;
    }
}

// One check or probe of one part.
struct PartRun {
    const PartMesh* part;
    int32_t part_count;  // triangles held (the count, never past the array)
    Part which;
    int32_t tens;
    int32_t pairs[TARGET_COUNT];  // PairCheckIndex per target, -1 where the part has none
    AxisPosition position;
    AxisPosition basic_position;  // linear axes that move the table set to 0
    bool stopping;
    // The part box of the last rule and position used: reused while they stay the same.
    int box_rule;
    bool box_basic;
    double box_min[3];
    double box_max[3];
};

bool pair_on(const PartRun& run, Target target)
{
    const int32_t p = run.pairs[target];
    return p >= 0 && pair_check_modes[p] > PAIR_CHECK_NO;
}

// Records an interfering pair. Returns true when the probe ends here.
bool report(PartRun& run, Target target, int32_t unit)
{
    if (run.stopping) {
        head_probe_pair_code.store(run.tens * 10 + unit, std::memory_order_relaxed);
        return true;
    }
    interference_hit_flags[run.pairs[target]].store(1, std::memory_order_relaxed);
    return false;
}

void part_box(PartRun& run, int rule, bool basic)
{
    if (run.box_rule == rule && run.box_basic == basic) return;
    const PartMesh& m = *run.part;
    const AxisPosition& x = basic ? run.basic_position : run.position;
    if (rule == PLACE_TRANSLATE) {
        const double offset[3] = {x[0], x[1], x[2]};
        intf_transformed_box_bounds(m.min_corner, m.max_corner, offset, run.box_min, run.box_max);
    } else {
        intf_start_box(run.box_min, run.box_max);
        for (int c = 0; c < 8; ++c) {
            const double p[3] = {(c & 1) ? m.max_corner[0] : m.min_corner[0], (c & 2) ? m.max_corner[1] : m.min_corner[1],
                                 (c & 4) ? m.max_corner[2] : m.min_corner[2]};
            double q[3];
            place_point(rule, x, p, q);
            intf_fold_point(q, run.box_min, run.box_max);
        }
    }
    run.box_rule = rule;
    run.box_basic = basic;
}

void place_triangle(const StlTriangle& t, int rule, const AxisPosition& x, double out[9], double tri_min[3],
                    double tri_max[3])
{
    for (int v = 0; v < 3; ++v) place_point(rule, x, t.v + 3 + 3 * v, out + 3 * v);
    intf_triangle_bounds(out, tri_min, tri_max);
}

bool all_finite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// First and last line index of one axis under [lo, hi], worked out in double and clamped to the
// grid before it becomes an int; an empty range gives first > last.
void index_range(double lo, double hi, double origin, double pitch, int32_t last_index, int32_t& first,
                 int32_t& last)
{
    double f = std::ceil((lo - origin) / pitch);
    double l = std::floor((hi - origin) / pitch);
    if (f < 0.0) f = 0.0;
    if (l > last_index) l = last_index;
    if (!(f <= l)) {
        first = 1;
        last = 0;
        return;
    }
    first = static_cast<int32_t>(f);
    last = static_cast<int32_t>(l);
}

// The part box in work coordinates (the bounds of its 8 corners mapped by the work placement),
// widened by far more than the rounding of any placed vertex can stray. False when it is not
// finite.
bool part_box_in_work(const PartRun& run, const WorkModel& w, double lo[3], double hi[3])
{
    intf_start_box(lo, hi);
    double reach = 0.0;
    for (int c = 0; c < 8; ++c) {
        double p[3] = {(c & 1) ? run.box_max[0] : run.box_min[0], (c & 2) ? run.box_max[1] : run.box_min[1],
                       (c & 4) ? run.box_max[2] : run.box_min[2]};
        for (int k = 0; k < 3; ++k) reach = std::fmax(reach, std::fabs(p[k]) + std::fabs(run.position[k]));
        kin_apply_model_placement(w.transformed, w.inverse_offset, w.inverse_rotation, p);
        if (!all_finite(p, 3)) return false;
        for (int k = 0; k < 3; ++k) reach = std::fmax(reach, std::fabs(p[k]));
        intf_fold_point(p, lo, hi);
    }
    if (w.transformed)
        for (int k = 0; k < 3; ++k) reach = std::fmax(reach, std::fabs(w.inverse_offset[k]));
    const double pad = 1e-7 * (1.0 + reach);
    if (!std::isfinite(pad)) return false;
    for (int k = 0; k < 3; ++k) {
        lo[k] -= pad;
        hi[k] += pad;
    }
    return true;
}

// Where a triangle of the part may meet the material of one grid: the bounds of the blocks under
// the part's box with spans meeting its range along the lines, each widened by a line pitch
// across the lines (room for the rounding between a triangle's line range and the line
// coordinates), spanning the meeting spans along them. A triangle whose box misses it has no cell
// of its own range with a segment in its range along the lines.
struct GridReach {
    bool any;
    double lo[3];
    double hi[3];
};

GridReach grid_reach(const WorkModel& w, const LineIndexGrid& ig, int line_axis, int inner_axis, int outer_axis,
                     const double lo[3], const double hi[3])
{
    GridReach r;
    r.any = false;
    intf_start_box(r.lo, r.hi);
    const int32_t last[3] = {w.last_x, w.last_y, w.last_z};
    int32_t fi, li, fo, lo_;
    index_range(lo[inner_axis], hi[inner_axis], w.origin[inner_axis], w.pitch, last[inner_axis], fi, li);
    index_range(lo[outer_axis], hi[outer_axis], w.origin[outer_axis], w.pitch, last[outer_axis], fo, lo_);
    if (li < fi || lo_ < fo) return r;
    const double t_lo = lo[line_axis];
    const double t_hi = hi[line_axis];
    int32_t first_inner = li, last_inner = fi, first_outer = lo_, last_outer = fo;
    for (int32_t bo = fo >> LINE_INDEX_EDGE_SHIFT; bo <= lo_ >> LINE_INDEX_EDGE_SHIFT; ++bo)
        for (int32_t bi = fi >> LINE_INDEX_EDGE_SHIFT; bi <= li >> LINE_INDEX_EDGE_SHIFT; ++bi) {
            const int64_t block = static_cast<int64_t>(bo) * ig.blocks_inner + bi;
            const int32_t n = ig.span_counts[block];
            const double* sp = ig.spans + block * (2 * LINE_INDEX_SPANS);
            bool meets = false;
            for (int32_t k = 0; k < n; ++k) {
                if (sp[2 * k] > t_hi || sp[2 * k + 1] < t_lo) continue;
                meets = true;
                if (sp[2 * k] < r.lo[line_axis]) r.lo[line_axis] = sp[2 * k];
                if (sp[2 * k + 1] > r.hi[line_axis]) r.hi[line_axis] = sp[2 * k + 1];
            }
            if (!meets) continue;
            r.any = true;
            const int32_t i0 = bi << LINE_INDEX_EDGE_SHIFT, o0 = bo << LINE_INDEX_EDGE_SHIFT;
            if (i0 < first_inner) first_inner = i0;
            if (i0 + LINE_INDEX_EDGE - 1 > last_inner) last_inner = i0 + LINE_INDEX_EDGE - 1;
            if (o0 < first_outer) first_outer = o0;
            if (o0 + LINE_INDEX_EDGE - 1 > last_outer) last_outer = o0 + LINE_INDEX_EDGE - 1;
        }
    if (!r.any) return r;
    r.lo[inner_axis] = w.origin[inner_axis] + (first_inner - 1) * w.pitch;
    r.hi[inner_axis] = w.origin[inner_axis] + (last_inner + 1.0) * w.pitch;
    r.lo[outer_axis] = w.origin[outer_axis] + (first_outer - 1) * w.pitch;
    r.hi[outer_axis] = w.origin[outer_axis] + (last_outer + 1.0) * w.pitch;
    return r;
}

// Blocks under the box in one grid (a bound on the work of grid_reach).
int64_t blocks_under(const WorkModel& w, int inner_axis, int outer_axis, const double lo[3], const double hi[3])
{
    const int32_t last[3] = {w.last_x, w.last_y, w.last_z};
    int32_t fi, li, fo, lo_;
    index_range(lo[inner_axis], hi[inner_axis], w.origin[inner_axis], w.pitch, last[inner_axis], fi, li);
    index_range(lo[outer_axis], hi[outer_axis], w.origin[outer_axis], w.pitch, last[outer_axis], fo, lo_);
    if (li < fi || lo_ < fo) return 0;
    return (static_cast<int64_t>(li >> LINE_INDEX_EDGE_SHIFT) - (fi >> LINE_INDEX_EDGE_SHIFT) + 1) *
           ((lo_ >> LINE_INDEX_EDGE_SHIFT) - (fo >> LINE_INDEX_EDGE_SHIFT) + 1);
}

// Past this many blocks under the part's box the part-wide look costs more than it can save (a
// large head whose box covers the work): the triangles go to their own blocks directly.
constexpr int64_t PART_REACH_BLOCKS_MAX = 4096;

// One triangle against one grid, through the line index when there is one.
int triangle_hits_grid(const double tri[9], TrianglePlane& plane, int line_axis, int inner_axis, int outer_axis,
                       int32_t fi, int32_t li, int32_t fo, int32_t lo, int64_t stride, const double* inner_coords,
                       const double* outer_coords, int32_t capacity, const int32_t* counts, const double* positions,
                       WorkModel* indexed, int32_t grid)
{
    if (indexed != nullptr)
        return intf_triangle_hits_material_indexed(tri, plane, line_axis, inner_axis, outer_axis, fi, li, fo, lo,
                                                   stride, inner_coords, outer_coords, capacity, counts, positions,
                                                   *indexed, grid);
    return intf_triangle_hits_material(tri, plane, line_axis, inner_axis, outer_axis, fi, li, fo, lo, stride,
                                       inner_coords, outer_coords, capacity, counts, positions);
}

// Grids a part triangle may meet (bit per DexelGrid), all three when nothing is known.
constexpr unsigned ALL_GRIDS = (1u << GRID_Z) | (1u << GRID_X) | (1u << GRID_Y);

// The grid a part triangle meets first (Z, then X, then Y) as its INTF_TARGET_WORK_* code, or 0.
// reach: the three grids' GridReach (Z, X, Y) when known, else null; grids: those the triangle
// may meet (a grid outside it has no material the triangle can touch).
int32_t triangle_unit(const PartRun& run, WorkModel& w, int rule, int32_t t, const GridReach* reach, unsigned grids,
                      WorkModel* indexed)
{
    double tri[9], lo[3], hi[3];
    place_triangle(run.part->triangles[t], rule, run.position, tri, lo, hi);
    if (intf_boxes_disjoint(lo, hi, w.extent_min, w.extent_max)) return 0;
    const GridReach* rz = reach;
    const GridReach* rx = reach != nullptr ? reach + 1 : nullptr;
    const GridReach* ry = reach != nullptr ? reach + 2 : nullptr;
    // A work in machine coordinates: the box just found is the one in work coordinates.
    if (reach != nullptr && !w.transformed && (!rz->any || intf_boxes_disjoint(lo, hi, rz->lo, rz->hi)) &&
        (!rx->any || intf_boxes_disjoint(lo, hi, rx->lo, rx->hi)) &&
        (!ry->any || intf_boxes_disjoint(lo, hi, ry->lo, ry->hi)))
        return 0;
    for (int v = 0; v < 3; ++v)
        kin_apply_model_placement(w.transformed, w.inverse_offset, w.inverse_rotation, tri + 3 * v);
    // A degenerate placement (a vertex at infinity or not a number) meets no line.
    if (!all_finite(tri, 9)) return 0;
    intf_triangle_bounds(tri, lo, hi);
    bool near_z = (grids & (1u << GRID_Z)) != 0, near_x = (grids & (1u << GRID_X)) != 0,
         near_y = (grids & (1u << GRID_Y)) != 0;
    if (reach != nullptr) {
        near_z = near_z && rz->any && !intf_boxes_disjoint(lo, hi, rz->lo, rz->hi);
        near_x = near_x && rx->any && !intf_boxes_disjoint(lo, hi, rx->lo, rx->hi);
        near_y = near_y && ry->any && !intf_boxes_disjoint(lo, hi, ry->lo, ry->hi);
    }
    if (!near_z && !near_x && !near_y) return 0;
    int32_t fx, lx, fy, ly, fz, lz;
    index_range(lo[0], hi[0], w.origin[0], w.pitch, w.last_x, fx, lx);
    index_range(lo[1], hi[1], w.origin[1], w.pitch, w.last_y, fy, ly);
    index_range(lo[2], hi[2], w.origin[2], w.pitch, w.last_z, fz, lz);
    TrianglePlane plane = {{0.0, 0.0, 0.0, 0.0}};
    if (near_z && triangle_hits_grid(tri, plane, 2, 0, 1, fx, lx, fy, ly, w.nx, w.coords_x, w.coords_y, w.capacity_z,
                                     w.z_counts, w.z_positions, indexed, GRID_Z))
        return INTF_TARGET_WORK_Z;
    if (near_x && triangle_hits_grid(tri, plane, 0, 1, 2, fy, ly, fz, lz, w.ny, w.coords_y, w.coords_z, w.capacity_x,
                                     w.x_counts, w.x_positions, indexed, GRID_X))
        return INTF_TARGET_WORK_X;
    if (near_y && triangle_hits_grid(tri, plane, 1, 2, 0, fz, lz, fx, lx, w.nz, w.coords_z, w.coords_x, w.capacity_y,
                                     w.y_counts, w.y_positions, indexed, GRID_Y))
        return INTF_TARGET_WORK_Y;
    return 0;
}

// Placing the boxes of the part's tree at one check: a box of the part's coordinates becomes the
// bounds of its eight corners placed by the rule (machine coordinates) and then by the work's
// placement (work coordinates), each widened by pad, far more than the rounding of any placed
// vertex can stray. The placements are affine, so these bounds hold every vertex placed inside.
struct TreePlacer {
    const WorkModel* work;  // null: machine coordinates only
    const AxisPosition* position;
    int rule;
    bool translate_only;  // the rule translates and the work lies in machine coordinates
    double pad;

    // False when a placed corner is not a finite number (the boxes then tell nothing).
    bool place(const double box_lo[3], const double box_hi[3], double machine_lo[3], double machine_hi[3],
               double work_lo[3], double work_hi[3]) const
    {
        const AxisPosition& x = *position;
        if (translate_only) {
            for (int k = 0; k < 3; ++k) {
                machine_lo[k] = box_lo[k] + x[k] - pad;
                machine_hi[k] = box_hi[k] + x[k] + pad;
                work_lo[k] = machine_lo[k];
                work_hi[k] = machine_hi[k];
            }
            return all_finite(machine_lo, 3) && all_finite(machine_hi, 3);
        }
        intf_start_box(machine_lo, machine_hi);
        intf_start_box(work_lo, work_hi);
        for (int c = 0; c < 8; ++c) {
            const double p[3] = {(c & 1) ? box_hi[0] : box_lo[0], (c & 2) ? box_hi[1] : box_lo[1],
                                 (c & 4) ? box_hi[2] : box_lo[2]};
            double q[3];
            place_point(rule, x, p, q);
            if (!all_finite(q, 3)) return false;
            intf_fold_point(q, machine_lo, machine_hi);
            if (work != nullptr) {
                kin_apply_model_placement(work->transformed, work->inverse_offset, work->inverse_rotation, q);
                if (!all_finite(q, 3)) return false;
                intf_fold_point(q, work_lo, work_hi);
            }
        }
        for (int k = 0; k < 3; ++k) {
            machine_lo[k] -= pad;
            machine_hi[k] += pad;
            work_lo[k] -= pad;
            work_hi[k] += pad;
        }
        return true;
    }
};

// The largest magnitude of the coordinates a placement of the part's box goes through (its box,
// the position, the pivots, the placed corners and the work's offset), for the pad of the tree's
// boxes. Infinite when one is not finite.
double placement_reach(const WorkModel* w, int rule, const AxisPosition& x, const PartMesh& m)
{
    double reach = 0.0;
    auto fold = [&reach](const double* v, int n) {
        for (int i = 0; i < n; ++i) reach = std::fmax(reach, std::isfinite(v[i]) ? std::fabs(v[i]) : HUGE_VAL);
    };
    fold(m.min_corner, 3);
    fold(m.max_corner, 3);
    const double position[3] = {x[0], x[1], x[2]};
    fold(position, 3);
    if (rule != PLACE_TRANSLATE) {
        for (const double* pivot : {head_position, head_offset, head_position_plus_offset, table_position,
                                    table_offset, table_position_plus_offset})
            fold(pivot, 3);
    }
    const TreePlacer placer{w, &x, rule, false, 0.0};
    double mlo[3], mhi[3], wlo[3], whi[3];
    if (!placer.place(m.min_corner, m.max_corner, mlo, mhi, wlo, whi)) return HUGE_VAL;
    fold(mlo, 3);
    fold(mhi, 3);
    if (w != nullptr) {
        fold(wlo, 3);
        fold(whi, 3);
        if (w->transformed) fold(w->inverse_offset, 3);
    }
    return reach;
}

// Room of a tree walk's stack: it holds at most one entry a level and one more, and a tree is used
// only when it is shallower than that (part_tree_build keeps any mesh's under 56 levels).
constexpr int TREE_STACK = 64;

struct TreeEntry {
    int32_t node;
    unsigned grids;
};

// True when the part's tree can stand for its triangles in this run.
bool tree_usable(const PartRun& run)
{
    const PartMesh& m = *run.part;
    return part_tree_matches(m.tree, m.triangles.data(), run.part_count) &&
           m.tree.order.size() == static_cast<size_t>(run.part_count) && m.tree.depth < TREE_STACK - 1;
}

// True when a block of lines under the box (work coordinates) has a span meeting the box's
// range along the lines: no triangle inside the box can meet the grid's material otherwise.
bool box_meets_grid(WorkModel& w, int32_t grid, int line_axis, int inner_axis, int outer_axis, const double lo[3],
                    const double hi[3])
{
    const int32_t last[3] = {w.last_x, w.last_y, w.last_z};
    int32_t fi, li, fo, lo_;
    index_range(lo[inner_axis], hi[inner_axis], w.origin[inner_axis], w.pitch, last[inner_axis], fi, li);
    if (li < fi) return false;
    index_range(lo[outer_axis], hi[outer_axis], w.origin[outer_axis], w.pitch, last[outer_axis], fo, lo_);
    if (lo_ < fo) return false;
    const LineIndexGrid& ig = w.line_index->grids[grid];
    const double t_lo = lo[line_axis], t_hi = hi[line_axis];
    for (int32_t bo = fo >> LINE_INDEX_EDGE_SHIFT; bo <= lo_ >> LINE_INDEX_EDGE_SHIFT; ++bo) {
        const int64_t row = static_cast<int64_t>(bo) * ig.blocks_inner;
        for (int32_t bi = fi >> LINE_INDEX_EDGE_SHIFT; bi <= li >> LINE_INDEX_EDGE_SHIFT; ++bi)
            if (line_index_block_meets_now(w, grid, row + bi, t_lo, t_hi)) return true;
    }
    return false;
}

// The part's triangles against the work through the part's tree: a node whose placed box misses
// the work's extent, or meets no block of lines with material in its range, is passed over with
// every triangle under it. The answer is the one of the triangles in their order: the lowest
// triangle that meets material (its grid as the code); a check, which only sets the flag, stops at
// the first it finds. Returns true when the probe ends.
bool test_work_by_tree(PartRun& run, WorkModel& w, int rule, double pad)
{
    const PartTree& tree = run.part->tree;
    const TreePlacer placer{&w, &run.position, rule, rule == PLACE_TRANSLATE && !w.transformed, pad};
    int32_t best = run.part_count, best_unit = 0;
    TreeEntry stack[TREE_STACK];
    int depth = 0;
    stack[depth++] = {0, ALL_GRIDS};
    while (depth > 0) {
        const TreeEntry e = stack[--depth];
        const PartTreeNode& n = tree.nodes[e.node];
        if (n.lowest >= best) continue;
        unsigned grids = e.grids;
        double mlo[3], mhi[3], wlo[3], whi[3];
        if (placer.place(n.lo, n.hi, mlo, mhi, wlo, whi)) {
            if (intf_boxes_disjoint(mlo, mhi, w.extent_min, w.extent_max)) continue;
            if ((grids & (1u << GRID_Z)) && !box_meets_grid(w, GRID_Z, 2, 0, 1, wlo, whi)) grids &= ~(1u << GRID_Z);
            if ((grids & (1u << GRID_X)) && !box_meets_grid(w, GRID_X, 0, 1, 2, wlo, whi)) grids &= ~(1u << GRID_X);
            if ((grids & (1u << GRID_Y)) && !box_meets_grid(w, GRID_Y, 1, 2, 0, wlo, whi)) grids &= ~(1u << GRID_Y);
            if (grids == 0) continue;
        }
        if (n.count == 0) {
            // The child with the lower triangles is taken first.
            const int32_t a = n.child_or_first, b = a + 1;
            const bool a_first = tree.nodes[a].lowest <= tree.nodes[b].lowest;
            stack[depth++] = {a_first ? b : a, grids};
            stack[depth++] = {a_first ? a : b, grids};
            continue;
        }
        for (int32_t k = 0; k < n.count; ++k) {
            const int32_t t = tree.order[n.child_or_first + k];
            if (t >= best) break;
            const int32_t unit = triangle_unit(run, w, rule, t, nullptr, grids, &w);
            if (unit == 0) continue;
            best = t;
            best_unit = unit;
            if (!run.stopping) return report(run, TARGET_WORK, unit);
            break;
        }
    }
    return best_unit != 0 ? report(run, TARGET_WORK, best_unit) : false;
}

// Part triangles against the work's three grids. Returns true when the probe ends.
bool test_work(PartRun& run)
{
    if (!pair_on(run, TARGET_WORK) || work_defined <= 0 || work_ignored != 0) return false;
    WorkModel& w = work_models[current_work_index];
    if (w.nx <= 0 || w.extent_min == nullptr || w.extent_max == nullptr || !(w.pitch > 0.0)) return false;
    const int rule = rule_for(run.which, TARGET_WORK, run.position);
    part_box(run, rule, false);
    if (intf_boxes_disjoint(run.box_min, run.box_max, w.extent_min, w.extent_max)) return false;
    const WorkLineIndex* index = work_line_index_refresh(w);
    if (index != nullptr && tree_usable(run)) {
        const double pad = 1e-7 * (1.0 + placement_reach(&w, rule, run.position, *run.part));
        if (std::isfinite(pad)) return test_work_by_tree(run, w, rule, pad);
    }
    // Without the tree the line index still lets the part pass over empty space: the triangles are
    // tested only against the grids and the blocks where material lies within the part's box, and
    // not at all when there is none.
    bool reach_known = false;
    GridReach reach[3] = {};  // Z, X, Y
    if (index != nullptr) {
        double lo[3], hi[3];
        if (part_box_in_work(run, w, lo, hi) &&
            blocks_under(w, 0, 1, lo, hi) + blocks_under(w, 1, 2, lo, hi) + blocks_under(w, 2, 0, lo, hi) <=
                PART_REACH_BLOCKS_MAX) {
            reach[0] = grid_reach(w, index->grids[GRID_Z], 2, 0, 1, lo, hi);
            reach[1] = grid_reach(w, index->grids[GRID_X], 0, 1, 2, lo, hi);
            reach[2] = grid_reach(w, index->grids[GRID_Y], 1, 2, 0, lo, hi);
            if (!reach[0].any && !reach[1].any && !reach[2].any) return false;
            reach_known = true;
        }
    }
    WorkModel* indexed = index != nullptr ? &w : nullptr;
    for (int32_t t = 0; t < run.part_count; ++t) {
        const int32_t unit = triangle_unit(run, w, rule, t, reach_known ? reach : nullptr, ALL_GRIDS, indexed);
        if (unit != 0) return report(run, TARGET_WORK, unit);
    }
    return false;
}

// Which placed part triangles go on to the fixture's triangles.
enum TriangleFilter { FILTER_TARGET_CORNERS, FILTER_FREE_BOX };

// True when an edge of part triangle t, placed by the rule at x, crosses a triangle of the fixture
// mesh; a triangle the filter passes over crosses nothing.
bool triangle_crosses_mesh(const PartRun& run, int rule, const AxisPosition& x, int32_t t, const PartMesh& target,
                           int32_t target_count, TriangleFilter filter, const double* free_min, const double* free_max)
{
    double tri[9], lo[3], hi[3];
    place_triangle(run.part->triangles[t], rule, x, tri, lo, hi);
    if (filter == FILTER_TARGET_CORNERS) {
        if (intf_boxes_disjoint(lo, hi, target.min_corner, target.max_corner)) return false;
    } else if (intf_box_strictly_inside(lo, hi, free_min, free_max)) {
        return false;
    }
    const TriangleBounds* bounds = target.bounds.data();
    const StlTriangle* triangles = target.triangles.data();
    for (int32_t j = 0; j < target_count; ++j) {
        const TriangleBounds& b = bounds[j];
        if (lo[2] > b.max[2]) break;  // every later fixture triangle is lower
        if (hi[0] >= b.min[0] && hi[1] >= b.min[1] && lo[0] <= b.max[0] && lo[1] <= b.max[1] && hi[2] >= b.min[2] &&
            intf_triangle_edges_cross(triangles[j].v + 3, b, tri))
            return true;
    }
    return false;
}

// 1 when an edge of a placed part triangle crosses a triangle of the fixture mesh. Through the
// part's tree when it has one: a node whose placed box misses the fixture's box (or lies strictly
// inside the free box) is passed over with every triangle under it.
bool part_crosses_mesh(const PartRun& run, int rule, bool basic, const PartMesh& target, TriangleFilter filter,
                       const double* free_min, const double* free_max)
{
    const AxisPosition& x = basic ? run.basic_position : run.position;
    const int32_t target_count = static_cast<int32_t>(target.bounds.size()) < target.count
                                     ? static_cast<int32_t>(target.bounds.size())
                                     : target.count;
    const double pad = tree_usable(run) ? 1e-7 * (1.0 + placement_reach(nullptr, rule, x, *run.part)) : HUGE_VAL;
    if (!std::isfinite(pad)) {
        for (int32_t t = 0; t < run.part_count; ++t)
            if (triangle_crosses_mesh(run, rule, x, t, target, target_count, filter, free_min, free_max)) return true;
        return false;
    }
    const PartTree& tree = run.part->tree;
    const TreePlacer placer{nullptr, &x, rule, rule == PLACE_TRANSLATE, pad};
    int32_t stack[TREE_STACK];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const PartTreeNode& n = tree.nodes[stack[--depth]];
        double lo[3], hi[3], unused_lo[3], unused_hi[3];
        if (placer.place(n.lo, n.hi, lo, hi, unused_lo, unused_hi)) {
            if (filter == FILTER_TARGET_CORNERS) {
                if (intf_boxes_disjoint(lo, hi, target.min_corner, target.max_corner)) continue;
            } else if (intf_box_strictly_inside(lo, hi, free_min, free_max)) {
                continue;
            }
        }
        if (n.count == 0) {
            stack[depth++] = n.child_or_first + 1;
            stack[depth++] = n.child_or_first;
            continue;
        }
        for (int32_t k = 0; k < n.count; ++k)
            if (triangle_crosses_mesh(run, rule, x, tree.order[n.child_or_first + k], target, target_count, filter,
                                      free_min, free_max))
                return true;
    }
    return false;
}

// The part against one fixture mesh with the box test first. Returns true on a crossing.
bool part_hits_fixture(PartRun& run, Target target, const PartMesh& mesh)
{
    if (mesh.count <= 0) return false;
    const int rule = rule_for(run.which, target, run.position);
    part_box(run, rule, false);
    if (intf_boxes_disjoint(run.box_min, run.box_max, mesh.min_corner, mesh.max_corner)) return false;
    return part_crosses_mesh(run, rule, false, mesh, FILTER_TARGET_CORNERS, nullptr, nullptr);
}

bool test_vices(PartRun& run)
{
    if (!pair_on(run, TARGET_VICE)) return false;
    const int32_t n = vice_model_count < PART_MODEL_LIST_MAX ? vice_model_count : PART_MODEL_LIST_MAX;
    for (int32_t i = 0; i < n; ++i)
        if (part_hits_fixture(run, TARGET_VICE, vice_meshes[i])) return report(run, TARGET_VICE, INTF_TARGET_VICE);
    return false;
}

bool test_table1(PartRun& run)
{
    if (!pair_on(run, TARGET_TABLE1)) return false;
    const int32_t pieces = run.which == PART_HEAD1 ? (table1_piece_count > 0 ? 1 : 0)
                           : table1_piece_count < TABLE1_PIECE_MAX ? table1_piece_count
                                                                   : TABLE1_PIECE_MAX;
    for (int32_t i = 0; i < pieces; ++i)
        if (part_hits_fixture(run, TARGET_TABLE1, table1_meshes[i]))
            return report(run, TARGET_TABLE1, INTF_TARGET_TABLE1);
    return false;
}

bool test_single(PartRun& run, Target target, const PartMesh& mesh, int32_t unit)
{
    if (!pair_on(run, target)) return false;
    if (part_hits_fixture(run, target, mesh)) return report(run, target, unit);
    return false;
}

bool test_basic(PartRun& run)
{
    if (!pair_on(run, TARGET_BASIC) || basic_model_count <= 0) return false;
    const int rule = rule_for(run.which, TARGET_BASIC, run.basic_position);
    part_box(run, rule, true);
    if (basic_model_count == 1) {
        if (intf_box_strictly_inside(run.box_min, run.box_max, basic_gap_low[0], basic_gap_high[0])) return true;
        const int32_t pieces = basic_mesh_count < BASIC_PIECE_MAX ? basic_mesh_count : BASIC_PIECE_MAX;
        for (int32_t i = 0; i < pieces; ++i) {
            const PartMesh& piece = basic_meshes[i];
            if (piece.count <= 0) continue;
            if (intf_boxes_disjoint(run.box_min, run.box_max, piece.min_corner, piece.max_corner)) continue;
            if (part_crosses_mesh(run, rule, true, piece, FILTER_TARGET_CORNERS, nullptr, nullptr)) {
                report(run, TARGET_BASIC, INTF_TARGET_BASIC_ONE);
                return true;
            }
        }
        return false;
    }
    int32_t models = basic_model_count < PART_MODEL_LIST_MAX ? basic_model_count : PART_MODEL_LIST_MAX;
    if (basic_mesh_count < models) models = basic_mesh_count;
    for (int32_t i = 0; i < models; ++i) {
        const PartMesh& model = basic_meshes[i];
        if (model.count <= 0) continue;
        if (intf_box_strictly_inside(run.box_min, run.box_max, basic_gap_low[i], basic_gap_high[i])) return true;
        if (part_crosses_mesh(run, rule, true, model, FILTER_FREE_BOX, basic_gap_low[i], basic_gap_high[i])) {
            report(run, TARGET_BASIC, INTF_TARGET_BASIC_MANY);
            return true;
        }
    }
    return false;
}

void run_part(const PartMesh& part, Part which, const AxisPosition& position, bool stopping)
{
    const int32_t held = static_cast<int32_t>(part.triangles.size());
    const int32_t count = part.count < held ? part.count : held;
    if (count <= 0) return;
    PartRun run;
    run.part = &part;
    run.part_count = count;
    run.which = which;
    run.position = position;
    run.basic_position = position;
    for (int k = 0; k < 3; ++k)
        if (table_moved_axes[k]) run.basic_position[k] = 0.0;
    run.stopping = stopping;
    run.box_rule = -1;
    run.box_basic = false;
    switch (which) {
    case PART_HEAD:
        run.tens = INTF_PART_HEAD;
        run.pairs[TARGET_WORK] = PAIR_HEAD_WORK;
        run.pairs[TARGET_VICE] = PAIR_HEAD_VICE;
        run.pairs[TARGET_TABLE2] = PAIR_HEAD_TABLE2;
        run.pairs[TARGET_TABLE1] = PAIR_HEAD_TABLE1;
        run.pairs[TARGET_TABLE] = PAIR_HEAD_TABLE;
        run.pairs[TARGET_BASIC] = PAIR_HEAD_BASIC;
        break;
    case PART_HEAD1:
        run.tens = INTF_PART_HEAD1;
        run.pairs[TARGET_WORK] = PAIR_HEAD1_WORK;
        run.pairs[TARGET_VICE] = PAIR_HEAD1_VICE;
        run.pairs[TARGET_TABLE2] = -1;
        run.pairs[TARGET_TABLE1] = PAIR_HEAD1_TABLE1;
        run.pairs[TARGET_TABLE] = PAIR_HEAD1_TABLE;
        run.pairs[TARGET_BASIC] = PAIR_HEAD1_BASIC;
        break;
    case PART_HEAD2:
        run.tens = INTF_PART_HEAD2;
        run.pairs[TARGET_WORK] = PAIR_HEAD2_WORK;
        run.pairs[TARGET_VICE] = PAIR_HEAD2_VICE;
        run.pairs[TARGET_TABLE2] = -1;
        run.pairs[TARGET_TABLE1] = -1;
        run.pairs[TARGET_TABLE] = PAIR_HEAD2_TABLE;
        run.pairs[TARGET_BASIC] = PAIR_HEAD2_BASIC;
        break;
    }
    if (test_work(run)) return;
    if (test_vices(run)) return;
    if (test_single(run, TARGET_TABLE2, table2_mesh, INTF_TARGET_TABLE2)) return;
    if (test_table1(run)) return;
    if (test_single(run, TARGET_TABLE, table_mesh, INTF_TARGET_TABLE)) return;
    test_basic(run);
}

bool probe_stops() { return output_length_check_mode == 1 && holder_check_mode == 1; }

}  // namespace

void intf_check_head_part() { run_part(head_mesh, PART_HEAD, machine_position, false); }
void intf_check_head1_part() { run_part(head1_mesh, PART_HEAD1, machine_position, false); }
void intf_check_head2_part() { run_part(head2_mesh, PART_HEAD2, machine_position, false); }

void intf_probe_head_part(const AxisPosition& position)
{
    head_probe_pair_code.store(0, std::memory_order_relaxed);
    run_part(head_mesh, PART_HEAD, position, probe_stops());
}

void intf_probe_head1_part(const AxisPosition& position)
{
    head_probe_pair_code.store(0, std::memory_order_relaxed);
    run_part(head1_mesh, PART_HEAD1, position, probe_stops());
}

void intf_probe_head2_part(const AxisPosition& position)
{
    head_probe_pair_code.store(0, std::memory_order_relaxed);
    run_part(head2_mesh, PART_HEAD2, position, probe_stops());
}
