// Holder-ring interference: the rings of the current tool's revolved profile (tool, shank, holder)
// placed at the tool tip and tested segment by segment against the vices, TABLE2, TABLE1, TABLE
// and the basic models. The work is not a target here: the cut tests tool and holder against it.
//
// Runs on the thread of its caller. The placed points live in a scratch record on the caller's
// stack (about 42 KB), so the worker and the UI thread never share it. Reads the ring arrays, the
// fixture meshes, the machine records and the check settings. Allocates nothing.
#include <cstring>

#include "machine/interference_bounds.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/stl.h"
#include "definitions/tools.h"
#include "machine/interference_checks.h"
#include "machine/interference_geometry.h"
#include "machine/kinematics.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"

namespace {

// The values index the two pair tables below, whose entries must stay in this order;
// RING_TARGET_COUNT gives the tables their size. run_rings calls the tests in the same sequence.
enum RingTarget { RING_VICE, RING_TABLE2, RING_TABLE1, RING_TABLE, RING_BASIC, RING_TARGET_COUNT };

const int32_t TOOL_PAIRS[RING_TARGET_COUNT] = {PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_TOOL_TABLE1, PAIR_TOOL_TABLE,
                                               PAIR_TOOL_BASIC};
const int32_t ARBOR_PAIRS[RING_TARGET_COUNT] = {PAIR_ARBOR_VICE, PAIR_ARBOR_TABLE2, PAIR_ARBOR_TABLE1,
                                                PAIR_ARBOR_TABLE, PAIR_ARBOR_BASIC};

// How ring points (and range-box corners) are turned before they are moved by the tip.
enum RingTurn { TURN_NONE, TURN_BOTH_AXES, TURN_AXIS1 };

constexpr int32_t RING_POINTS = TOOL_RING_POINTS;

// State of one call, shared by the five target tests. The range pointers are borrowed from the
// caller's arrays and the source points from the tool record, so a RingRun must not outlive
// run_rings.
struct RingRun {
    int32_t first;
    int32_t rings;          // rings in the range
    const double* source;   // ring points of the tool frame (plain or angle-head copy)
    AxisPosition position;
    double tip[3];
    const double* range_min;
    const double* range_max;
    const double* range_corners;
    const int32_t* pairs;
    bool stopping;
    double box_min[3];  // the range box at the given tip
    double box_max[3];
    // The last placement: its turn and tip, valid once a target has placed the rings.
    bool placed_valid;
    int placed_turn;
    double placed_tip[3];
    // Room for a whole profile; run_rings caps the ring range at TOOL_PROFILE_POINT_MAX, which
    // keeps place_rings inside this array.
    double placed[TOOL_PROFILE_POINT_MAX * RING_POINTS * 3];
};

// No angle is passed in: the kinematics functions take it from their own current state, while the
// position in the run decides only which turn is chosen. A caller that tests another position
// needs that state to match it.
void turn_point(int turn, const double p[3], double out[3])
{
    if (turn == TURN_BOTH_AXES) {
        kin_rotate_by_current_angles(p, out);
    } else if (turn == TURN_AXIS1) {
        kin_rotate_axis1_by_current_angle(p, out);
    } else {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

// The range box turned and moved by the tip: the bounds of its 8 corners, or min and max moved
// when nothing turns.
void range_box(const RingRun& run, int turn, const double tip[3], double out_min[3], double out_max[3])
{
    if (turn == TURN_NONE) {
        for (int k = 0; k < 3; ++k) {
            out_min[k] = run.range_min[k] + tip[k];
            out_max[k] = run.range_max[k] + tip[k];
        }
        return;
    }
    // A turned box is no longer aligned with the axes, so the result is the aligned box around its
    // eight turned corners. It holds everything the range box held but can be larger: a 10 by 10
    // square turned 45 degrees about its centre gets bounds about 14.14 wide.
    intf_start_box(out_min, out_max);
    for (int c = 0; c < 8; ++c) {
        double q[3];
        turn_point(turn, run.range_corners + 3 * c, q);
        // The corners are relative to the tool tip, so the turn has to come before the move;
        // moving first would swing the tip itself around the rotation centre.
        for (int k = 0; k < 3; ++k) q[k] += tip[k];
        intf_fold_point(q, out_min, out_max);
    }
}

// Fills run.placed with the ring points turned and then moved to the tip, unless the last
// placement used the same turn and tip. Vices and TABLE2 share both, so whichever first gets past
// its box test pays for the placement and the other reuses it.
void place_rings(RingRun& run, int turn, const double tip[3])
{
    // placed_valid is looked at first because the stored tip holds nothing before the first
    // placement. The tip is compared bit by bit, so 0.0 and -0.0 count as different, which costs a
    // second placement but gives the same points.
    if (run.placed_valid && run.placed_turn == turn && std::memcmp(run.placed_tip, tip, sizeof run.placed_tip) == 0)
        return;
    const int32_t points = run.rings * RING_POINTS;
    const double* src = run.source + static_cast<size_t>(run.first) * RING_POINTS * 3;
    for (int32_t i = 0; i < points; ++i) {
        double* out = run.placed + 3 * i;
        turn_point(turn, src + 3 * i, out);
        for (int k = 0; k < 3; ++k) out[k] += tip[k];
    }
    run.placed_valid = true;
    run.placed_turn = turn;
    std::memcpy(run.placed_tip, tip, sizeof run.placed_tip);
}

// Chooses which segments are passed over before the triangle loop: those lying wholly beyond one
// side of the mesh's box, or those lying wholly inside a free box given by the caller.
enum SegmentFilter { FILTER_TARGET_CORNERS, FILTER_FREE_BOX };

bool both_inside(const double* s, const double* e, const double* lo, const double* hi)
{
    // A box is convex, so two ends inside it put the whole segment inside. The comparisons are
    // strict: an end exactly on a face does not count as inside, and its segment goes on to the
    // triangles.
    for (int k = 0; k < 3; ++k)
        if (!(s[k] > lo[k] && s[k] < hi[k] && e[k] > lo[k] && e[k] < hi[k])) return false;
    return true;
}

// 1 when a segment between consecutive placed rings crosses a triangle of the mesh.
bool segments_hit(const RingRun& run, const PartMesh& mesh, SegmentFilter filter, const double* free_min,
                  const double* free_max)
{
    // The loop reads bounds and triangles with one index, so the count is capped by the shorter
    // array. With a count of 100, 80 bounds and 90 triangles, 80 are tested.
    const int32_t held = static_cast<int32_t>(mesh.bounds.size()) < static_cast<int32_t>(mesh.triangles.size())
                             ? static_cast<int32_t>(mesh.bounds.size())
                             : static_cast<int32_t>(mesh.triangles.size());
    const int32_t count = mesh.count < held ? mesh.count : held;
    const TriangleBounds* bounds = mesh.bounds.data();
    const StlTriangle* triangles = mesh.triangles.data();
    const double* mn = mesh.min_corner;
    const double* mx = mesh.max_corner;
    // Each segment joins point i of one ring to point i of the next, running along the profile;
    // edges around a ring are not tested. Five rings give four rows of RING_POINTS segments.
    for (int32_t r = 0; r + 1 < run.rings; ++r) {
        for (int32_t i = 0; i < RING_POINTS; ++i) {
            const double* s = run.placed + 3 * (r * RING_POINTS + i);
            const double* e = s + 3 * RING_POINTS;
            if (filter == FILTER_TARGET_CORNERS) {
                // Both ends must lie beyond the same side for a segment to be dropped. One that
                // starts left of the box and ends above it may still cut a corner, so it is kept,
                // as is one that only touches a face.
                if ((s[2] > mx[2] && e[2] > mx[2]) || (s[0] < mn[0] && e[0] < mn[0]) ||
                    (s[1] < mn[1] && e[1] < mn[1]) || (s[0] > mx[0] && e[0] > mx[0]) ||
                    (s[1] > mx[1] && e[1] > mx[1]) || (s[2] < mn[2] && e[2] < mn[2]))
                    continue;
            } else if (both_inside(s, e, free_min, free_max)) {
                continue;
            }
            double lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                lo[k] = s[k] < e[k] ? s[k] : e[k];
                hi[k] = s[k] < e[k] ? e[k] : s[k];
            }
            for (int32_t j = 0; j < count; ++j) {
                const TriangleBounds& b = bounds[j];
                // This relies on the bounds being sorted by falling top height, with the triangles
                // in the same order. For tops of 50, 40 and 30 and a segment whose lowest point is
                // at 35, the first two are considered and the loop ends at the third. In an
                // unsorted mesh the break would lose crossings.
                if (lo[2] > b.max[2]) break;  // every later triangle is lower
                if (hi[0] >= b.min[0] && hi[1] >= b.min[1] && lo[0] <= b.max[0] && lo[1] <= b.max[1] &&
                    hi[2] >= b.min[2]) {
                    double point[3];
                    // The vertices start at the fourth value of v. The crossing point is required
                    // by the call but not used, since one crossing settles the answer for the
                    // whole mesh.
                    if (intf_segment_crosses_triangle_at(b.plane, triangles[j].v + 3, s, e, point)) return true;
                }
            }
        }
    }
    return false;
}

bool pair_on(const RingRun& run, RingTarget target) { return pair_check_modes[run.pairs[target]] > PAIR_CHECK_NO; }

// Records an interfering pair. Returns true when the probe ends here.
bool report(const RingRun& run, RingTarget target, int32_t unit)
{
    // A stopping probe stores the target code and leaves the hit flags alone. Otherwise the pair's
    // flag is set and false is returned, so run_rings goes on and one run can flag several
    // targets.
    if (run.stopping) {
        holder_probe_pair_code.store(unit, std::memory_order_relaxed);
        return true;
    }
    interference_hit_flags[run.pairs[target]].store(1, std::memory_order_relaxed);
    return false;
}

bool turned(const AxisPosition& x) { return x[3] != 0.0 || x[4] != 0.0; }

int default_turn(const RingRun& run) { return turned(run.position) ? TURN_BOTH_AXES : TURN_NONE; }

bool test_vices(RingRun& run)
{
    if (!pair_on(run, RING_VICE)) return false;
    const int32_t n = vice_model_count < PART_MODEL_LIST_MAX ? vice_model_count : PART_MODEL_LIST_MAX;
    // All vices share one hit flag and one code, so the first crossing ends the loop. The rings
    // are placed only once a vice's box overlaps theirs, and later vices find them already placed.
    for (int32_t i = 0; i < n; ++i) {
        const PartMesh& vice = vice_meshes[i];
        if (vice.count <= 0) continue;
        if (intf_boxes_disjoint(run.box_min, run.box_max, vice.min_corner, vice.max_corner)) continue;
        place_rings(run, default_turn(run), run.tip);
        if (segments_hit(run, vice, FILTER_TARGET_CORNERS, nullptr, nullptr))
            return report(run, RING_VICE, INTF_TARGET_VICE);
    }
    return false;
}

bool test_table2(RingRun& run)
{
    if (!pair_on(run, RING_TABLE2) || table2_mesh.count <= 0) return false;
    if (intf_boxes_disjoint(run.box_min, run.box_max, table2_mesh.min_corner, table2_mesh.max_corner)) return false;
    place_rings(run, default_turn(run), run.tip);
    if (segments_hit(run, table2_mesh, FILTER_TARGET_CORNERS, nullptr, nullptr))
        return report(run, RING_TABLE2, INTF_TARGET_TABLE2);
    return false;
}

// On a TABLE machine the rings are seen with B taken out: the tip is worked out again with B at 0
// and only the axis 1 turn remains. Other machine types use the given tip and, when either angle
// is not 0, both turns.
bool test_table1(RingRun& run)
{
    if (!pair_on(run, RING_TABLE1)) return false;
    const int32_t pieces = table1_piece_count < TABLE1_PIECE_MAX ? table1_piece_count : TABLE1_PIECE_MAX;
    if (pieces <= 0) return false;
    const bool table = rotary_type == ROTARY_TABLE;
    const bool a_turned = run.position[3] != 0.0;
    const bool b_turned = run.position[4] != 0.0;
    double tip[3] = {run.tip[0], run.tip[1], run.tip[2]};
    if (table) {
        // This is a copy; run.position must keep its B value for the tests that follow.
        AxisPosition x = run.position;
        x[4] = 0.0;
        double axis[3];
        kin_tool_tip_from_machine_axes(x, tip, axis);
    }
    double box_min[3], box_max[3];
    if (table && a_turned) {
        // run.box_min and run.box_max were turned by both axes, so they do not fit rings placed
        // without B. With A at 30 and B at 45 the box is turned by axis 1 alone; with A at 0 and B
        // at 45 it is only moved to the new tip.
        range_box(run, TURN_AXIS1, tip, box_min, box_max);
    } else if (table && b_turned) {
        range_box(run, TURN_NONE, tip, box_min, box_max);
    } else {
        std::memcpy(box_min, run.box_min, sizeof box_min);
        std::memcpy(box_max, run.box_max, sizeof box_max);
    }
    int turn = TURN_NONE;
    if (a_turned || (b_turned && !table)) turn = table ? TURN_AXIS1 : TURN_BOTH_AXES;
    for (int32_t i = 0; i < pieces; ++i) {
        const PartMesh& piece = table1_meshes[i];
        if (piece.count <= 0) continue;
        if (intf_boxes_disjoint(box_min, box_max, piece.min_corner, piece.max_corner)) continue;
        place_rings(run, turn, tip);
        if (segments_hit(run, piece, FILTER_TARGET_CORNERS, nullptr, nullptr))
            return report(run, RING_TABLE1, INTF_TARGET_TABLE1);
    }
    return false;
}

// The position that TABLE and the basic models see: the table axes at 0 on a TABLE machine, the
// table axis (B) at 0 on a MIX machine.
AxisPosition built_position(AxisPosition x)
{
    // For A at 30 and B at 45, a TABLE machine gives 0 and 0, a MIX machine 30 and 0, and a HEAD
    // machine keeps both.
    if (rotary_type == ROTARY_TABLE) {
        x[3] = 0.0;
        x[4] = 0.0;
    } else if (rotary_type == ROTARY_MIX) {
        x[4] = 0.0;
    }
    return x;
}

// Expects a position that has been through built_position. On a MIX machine B is then 0, so a
// turned position means that A is turned and axis 1 alone is enough.
int built_turn(const AxisPosition& x)
{
    if (rotary_type == ROTARY_TABLE || !turned(x)) return TURN_NONE;
    return rotary_type == ROTARY_HEAD ? TURN_BOTH_AXES : TURN_AXIS1;
}

bool test_table(RingRun& run)
{
    if (!pair_on(run, RING_TABLE) || table_mesh.count <= 0) return false;
    const AxisPosition x = built_position(run.position);
    double tip[3] = {run.tip[0], run.tip[1], run.tip[2]};
    // On a HEAD machine built_position changes nothing, so the given tip, and further down the box
    // made in run_rings, still apply.
    if (rotary_type != ROTARY_HEAD) {
        double axis[3];
        kin_tool_tip_from_machine_axes(x, tip, axis);
    }
    double box_min[3], box_max[3];
    if (rotary_type == ROTARY_TABLE) {
        range_box(run, TURN_NONE, tip, box_min, box_max);
    } else if (rotary_type == ROTARY_MIX) {
        range_box(run, TURN_AXIS1, tip, box_min, box_max);
    } else {
        std::memcpy(box_min, run.box_min, sizeof box_min);
        std::memcpy(box_max, run.box_max, sizeof box_max);
    }
    if (intf_boxes_disjoint(box_min, box_max, table_mesh.min_corner, table_mesh.max_corner)) return false;
    place_rings(run, built_turn(x), tip);
    if (segments_hit(run, table_mesh, FILTER_TARGET_CORNERS, nullptr, nullptr))
        return report(run, RING_TABLE, INTF_TARGET_TABLE);
    return false;
}

void test_basic(RingRun& run)
{
    if (!pair_on(run, RING_BASIC) || basic_model_count <= 0) return;
    AxisPosition x = run.position;
    // Linear axes that move the table are set to 0, which places the rings relative to the basic
    // models without the table's travel. Because this can change the position on every machine
    // type, the tip is worked out again even for HEAD, unlike in test_table.
    for (int k = 0; k < 3; ++k)
        if (table_moved_axes[k]) x[k] = 0.0;
    x = built_position(x);
    double tip[3], axis[3];
    kin_tool_tip_from_machine_axes(x, tip, axis);
    const int turn = built_turn(x);
    // The box is turned as the rings are, so that it bounds them on every machine type.
    double box_min[3], box_max[3];
    if (rotary_type == ROTARY_TABLE)
        range_box(run, TURN_NONE, tip, box_min, box_max);
    else
        range_box(run, rotary_type == ROTARY_HEAD && turn == TURN_BOTH_AXES ? TURN_BOTH_AXES : TURN_AXIS1, tip,
                  box_min, box_max);
    // With a single model the meshes are its pieces, all sharing gap box 0. With several, mesh i
    // is model i and has its own gap box i.
    if (basic_model_count == 1) {
        if (intf_box_strictly_inside(box_min, box_max, basic_gap_low[0], basic_gap_high[0])) return;
        const int32_t pieces = basic_mesh_count < BASIC_PIECE_MAX ? basic_mesh_count : BASIC_PIECE_MAX;
        for (int32_t i = 0; i < pieces; ++i) {
            const PartMesh& piece = basic_meshes[i];
            if (piece.count <= 0) continue;
            if (intf_boxes_disjoint(box_min, box_max, piece.min_corner, piece.max_corner)) continue;
            place_rings(run, turn, tip);
            if (segments_hit(run, piece, FILTER_TARGET_CORNERS, nullptr, nullptr)) {
                // The result of report is not needed: this is the last test of the run, so there
                // is nothing left to stop.
                report(run, RING_BASIC, INTF_TARGET_BASIC_ONE);
                return;
            }
        }
        return;
    }
    int32_t models = basic_model_count < PART_MODEL_LIST_MAX ? basic_model_count : PART_MODEL_LIST_MAX;
    // The index reaches both the meshes and the gap boxes, so it is held to the smallest of the
    // three limits: 4 models with 3 meshes loaded tests 3.
    if (basic_mesh_count < models) models = basic_mesh_count;
    for (int32_t i = 0; i < models; ++i) {
        const PartMesh& model = basic_meshes[i];
        if (model.count <= 0) continue;
        if (intf_box_strictly_inside(box_min, box_max, basic_gap_low[i], basic_gap_high[i])) return;
        place_rings(run, turn, tip);
        // Here segments are passed over when they lie inside the model's gap box, not when they
        // miss the mesh's box, so a segment leaving the gap on any side is tested.
        if (segments_hit(run, model, FILTER_FREE_BOX, basic_gap_low[i], basic_gap_high[i])) {
            report(run, RING_BASIC, INTF_TARGET_BASIC_MANY);
            return;
        }
    }
}

// Sets up the run and tries the targets in a fixed order. The order matters to a stopping probe,
// which reports the first target hit; without stopping, the tests return false and all five are
// tried.
void run_rings(int32_t first_ring, int32_t end_ring, const double box_min[3], const double box_max[3],
               const double box_corners[24], const AxisPosition& position, const double tip[3], bool stopping)
{
    // One ring has no segments; rings past those of the current tool are not tested.
    if (end_ring > tool_ring_count) end_ring = tool_ring_count;
    if (end_ring > TOOL_PROFILE_POINT_MAX) end_ring = TOOL_PROFILE_POINT_MAX;
    // For rings 3 to 10 of a tool with 8 rings, the end becomes 8 and 5 rings are tested. A range
    // starting at ring 7 would be left with one and return here, with no flag or code written.
    if (first_ring < 0 || end_ring - first_ring < 2) return;
    const double* source = tool_ring_points[angle_head_active ? 1 : 0];
    if (source == nullptr) return;
    RingRun run;
    run.first = first_ring;
    run.rings = end_ring - first_ring;
    run.source = source;
    run.position = position;
    for (int k = 0; k < 3; ++k) run.tip[k] = tip[k];
    run.range_min = box_min;
    run.range_max = box_max;
    run.range_corners = box_corners;
    // A range that starts at ring 0 is reported under the tool pairs, any other start under the
    // arbor pairs, so callers must split the profile accordingly.
    run.pairs = first_ring == 0 ? TOOL_PAIRS : ARBOR_PAIRS;
    run.stopping = stopping;
    run.placed_valid = false;
    run.placed_turn = TURN_NONE;
    // Needs the position, tip and range pointers set above, and must come before the tests, which
    // compare this box with their targets.
    range_box(run, default_turn(run), run.tip, run.box_min, run.box_max);
    if (test_vices(run)) return;
    if (test_table2(run)) return;
    if (test_table1(run)) return;
    if (test_table(run)) return;
    test_basic(run);
}

}  // namespace

void intf_check_holder_rings(int32_t first_ring, int32_t end_ring, const double box_min[3],
                             const double box_max[3], const double box_corners[24], const double tip[3])
{
    // A check uses the machine position and never stops early; it sets hit flags and leaves the
    // probe code untouched.
    run_rings(first_ring, end_ring, box_min, box_max, box_corners, machine_position, tip, false);
}

void intf_probe_holder_rings(int32_t first_ring, int32_t end_ring, const double box_min[3],
                             const double box_max[3], const double box_corners[24], const AxisPosition& position,
                             const double tip[3])
{
    // Cleared before anything can return, so a code from an earlier probe cannot be taken for a
    // result of this one.
    holder_probe_pair_code.store(0, std::memory_order_relaxed);
    // A range starting at ring 0 never stops, whatever the modes. A probe that does not stop sets
    // hit flags as a check does and leaves the code at 0, so a 0 alone does not mean that nothing
    // was hit.
    const bool stopping =
        first_ring != 0 && run_mode > 0 && output_length_check_mode == 1 && holder_check_mode == 1;
    run_rings(first_ring, end_ring, box_min, box_max, box_corners, position, tip, stopping);
}
