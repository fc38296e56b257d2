// Next-move producer (see move_producer.h).
#include "nc/move_producer.h"

#include <cmath>

#include "nc/block_parser.h"
#include "nc/compensation_lookahead.h"
#include "nc/cycle_expansion.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/line_fetch.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/point_queue.h"
#include "nc/position_routines.h"
#include "nc/rapid_profile.h"
#include "nc/tool_change_route.h"
#include "run/plugin_exports.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "run/axis_position.h"
#include "run/run_state.h"

namespace {

int32_t current_line_counter()
{
    // Depth 1 reads slot 0. Depth 0, or a depth beyond NC_NESTING_LEVELS, falls back to
    // nc_line_number, which keeps the index inside the array.
    return subprogram_depth > 0 && subprogram_depth <= NC_NESTING_LEVELS ? nesting_line_counters[subprogram_depth - 1]
                                                                          : nc_line_number;
}

// Clears what describes a single handed-over move, so that a queued move does not inherit flags
// from the call before. Positions, motion_kind and the queues are left alone because they carry
// over between calls.
void clear_per_call_values()
{
    // Only 2 is cleared, as it holds for one move. A value of 1 must survive, since it tells
    // nc_next_move that the second reference leg is still due.
    if (machine_coordinate_move == 2) machine_coordinate_move = 0;
    arc_sweep_angle = 0.0;
    arc_length = 0.0;
    cycle_repeat_count = 1;
    cycle_rapid_in_hole = 0;
    block_skipped = 0;
    block_has_motion = 0;
    block_command = 0;
    // The idle value is -1 because 0 is itself an M code (M0).
    block_m_code = -1;
    lookahead_move = 0;
    requested_tool_number = 0;
    for (int32_t& f : machine_move_axes) f = 0;
}

// The look-ahead's work offset difference, applied with the last queued entry.
void apply_work_offset_difference()
{
    // Re-expresses the current point in the new offset without moving the machine: with an old
    // offset of 100 and a new one of 130, a position of 50 becomes 20, and both add up to 150.
    // Callers run this before copying move_end to move_start, so the last queued move starts in
    // the new coordinates.
    for (int32_t a = 0; a < 5; ++a) {
        const double d = lookahead_work_offset[a] - new_work_offset[a];
        axis_position[a] += d;
        move_end[a] += d;
    }
}

void hand_over_substep()
{
    RapidSubsteps& r = rapid_substeps;
    // Incremented before use, so steps run from 1 to count. With a count of 3 the profile is asked
    // for steps 1, 2 and 3, and the third call resets the sub-steps.
    ++r.next;
    AxisPosition p = move_end;
    nc_rapid_profile_position(r.count, r.next, p);
    // Each step starts where the one before ended; for the first step split_rapid puts the real
    // start back afterwards.
    move_start = move_end;
    move_end = p;
    motion_kind = 0;
    block_has_motion = 1;
    if (r.next >= r.count) nc_reset_rapid_substeps();
}

// Builds the sub-steps of the rapid move from move_start to move_end and hands the first over.
void split_rapid()
{
    int32_t count = 0;
    nc_build_rapid_profile(rapid_traverse_mode, move_start, move_end, count);
    // Without sub-steps the rapid stays one whole move from move_start to move_end.
    if (count <= 0) return;
    rapid_substeps.count = count;
    rapid_substeps.next = 0;
    // At this point move_end still holds the target of the whole rapid, and hand_over_substep
    // copies it into move_start. The true start is therefore saved here and restored after the
    // call.
    const AxisPosition start = move_start;
    hand_over_substep();
    move_start = start;
}

// Hands over one queued move along the plane normal; the other axes keep their end values.
// Returning false lets nc_next_move try the next queue.
bool deferred_z()
{
    ZQueue& q = z_queue;
    if (q.count <= 0) return false;
    const int32_t i = q.next++;
    const bool last = q.next >= q.count;
    block_has_motion = 1;
    motion_kind = q.kinds[i];
    // Its own block's line, not the held block's: an alarm of the plunge names the line that made it.
    executed_line_number = q.lines[i];
    // Must come before move_end is copied to move_start, or the last move would start in the old
    // offset's coordinates.
    if (work_offset_changed && last) apply_work_offset_difference();
    move_start = move_end;
    move_end[plane_normal_axis] = q.values[i];
    if (last) {
        q.count = q.next = 0;
        if (work_offset_changed) active_work_offset = new_work_offset;
    } else if (work_offset_changed) {
        // Entries before the last one still run under the look-ahead's offset; the new offset
        // takes over with the last entry.
        active_work_offset = lookahead_work_offset;
    }
    return true;
}

bool deferred_orientation()
{
    OrientationQueue& q = orientation_queue;
    if (q.count <= 0) return false;
    const int32_t i = q.next++;
    block_has_motion = 1;
    // Start is set to end on the three linear axes, so they do not travel while the tool axis
    // turns. Values 0 and 1 of the entry are the tool axis start, 2 and 3 its change.
    for (int32_t a = 0; a < 3; ++a) move_start[a] = move_end[a];
    tool_axis_start[0] = q.values[i][0];
    tool_axis_start[1] = q.values[i][1];
    tool_axis_change[0] = q.values[i][2];
    tool_axis_change[1] = q.values[i][3];
    if (q.next >= q.count) q.count = q.next = 0;
    return true;
}

// Marks a rapid of an expanded cycle that rises, or falls as the third or a later point.
void mark_rapid_in_hole(int32_t entry, double old_normal, double new_normal)
{
    if (canned_cycle_code == NC_NO_CYCLE) return;
    // Entries count from 0, so a fall from 5 to 2 leaves the flag clear at entry 1 but sets it at
    // entry 2. A rise sets it at any entry, and an unchanged height does not.
    if (new_normal > old_normal || (new_normal < old_normal && entry >= 2)) cycle_rapid_in_hole = 1;
}

// Hands over one point of the queue filled by a canned cycle or the compensation look-ahead. The
// queue is cleared only after the point, its kind and the arc centre have been read.
bool queued_point()
{
    if (point_queue_count <= 0) return false;
    const int32_t i = point_queue.next++;
    const bool last = point_queue.next >= point_queue_count;
    if (comp_state != 0) {
        block_feed = programmed_feed;
        lookahead_move = 1;
    }
    executed_line_number = current_line_counter();
    block_has_motion = 1;
    motion_kind = point_queue.kinds[i];
    if (motion_kind > 1) arc_mirror_pending = 1;
    if (work_offset_changed && last) apply_work_offset_difference();
    move_start = move_end;
    // The queue holds linear axes only; the remaining axes keep the values already in move_end.
    for (int32_t a = 0; a < 3; ++a) move_end[a] = point_queue.points[i][a];
    if (motion_kind == 0) mark_rapid_in_hole(i, move_start[plane_normal_axis], move_end[plane_normal_axis]);
    if (motion_kind == 2 || motion_kind == 3) {
        // Needs move_start and move_end of this very move, so it follows both assignments.
        if (!nc_queued_arc_values(motion_kind, point_queue.arc_centre)) {
            motion_kind = 1;  // no radius: the point is reached in a straight feed
            nc_alarm("Queued arc with its centre on its start or end: taken as a straight move",
                     "円弧の中心が始点か終点と一致します: 直線として扱います");
        }
    }
    if (last) {
        nc_point_queue_clear();
        if (work_offset_changed) active_work_offset = new_work_offset;
    }
    // The tool orientation does not change during a queued point.
    if (tcp_mode == 2 && (tcl_vector_interpolation || taper_angle_first != 0.0 || taper_angle_second != 0.0)) {
        for (int32_t k = 0; k < 3; ++k) {
            // The old end becomes the start and the change is zeroed; otherwise the turn of the
            // previous move would be applied again.
            tool_axis_start[k] = tool_axis_end[k];
            tool_axis_change[k] = 0.0;
        }
        taper_kind_first = taper_kind_second;
        taper_angle_first = taper_angle_second;
    }
    return true;
}

// Second leg of a reference-point return.
void second_reference_leg()
{
    motion_kind = 0;
    move_start = move_end;
    if (reference_return_kind == 1) {
        const int32_t p = reference_point_index;
        // An index outside the table counts as a point that is not set, which selects the return
        // to start_point below.
        const int32_t in_machine = (p >= 0 && p < CTL_REFERENCE_POINT_COUNT) ? reference_point_set[p] : 0;
        if (!in_machine) {
            machine_coordinate_move = 0;
            reference_return_kind = 0;
            for (int32_t a = 0; a < 5; ++a)
                if (intermediate_point_flags[a]) block_program_position[a] = move_end[a] = start_point[a];
            const int32_t t = tool_length_axis;
            if (t >= 0 && t < 5 && intermediate_point_flags[t] && tool_length_comp_active && tcp_mode == 0) {
                // The tool length is taken off only if that axis takes part in the return: a
                // start_point of 200 with an offset of 50 ends at 150.
                move_end[t] -= tool_length_offset;
                block_program_position[t] -= tool_length_offset;
            }
            for (int32_t a = 0; a < 5; ++a)
                if (move_end[a] != move_start[a]) block_has_motion = 1;
        } else {
            // The target is in machine coordinates here, so the program position is derived by
            // subtracting the work offset: 500 with an offset of 120 gives 380. The value 2 lasts
            // until the next call clears it.
            machine_coordinate_move = 2;
            for (int32_t a = 0; a < 5; ++a) {
                if (!intermediate_point_flags[a]) continue;
                machine_move_target[a] = double(reference_points[p][a]);
                block_program_position[a] = machine_move_target[a] - active_work_offset[a];
                machine_move_axes[a] = 1;
            }
        }
    } else {
        machine_coordinate_move = 0;
        reference_return_kind = 0;
        for (int32_t a = 0; a < 5; ++a)
            if (return_target_flags[a]) block_program_position[a] = move_end[a] = return_target[a];
        // If the target equals the intermediate point, block_has_motion stays 0 and the call
        // yields no travel.
        for (int32_t a = 0; a < 5; ++a)
            if (move_end[a] != move_start[a]) block_has_motion = 1;
    }
}

bool is_start_line(const char* line)
{
    // A blank or zero character cannot serve as a marker: it would match each line that begins
    // with a blank, or each empty line.
    if (reader_plugin_index >= 0 || end_of_record_char == ' ' || end_of_record_char == 0) return false;
    return line[0] == end_of_record_char || (line[0] == ' ' && line[1] == end_of_record_char);
}

// After a block executed with compensation off. line is the line counter of the block itself,
// taken before it ran (a call or return changes the current level).
void after_block(int32_t line)
{
    executed_line_number = line;
    // A tool change that waits for the block's own moves (a reference return, a machine-coordinate
    // move): the worker changes nothing until they are handed over.
    nc_hold_tool_change();
    // Sub-steps are built only for a plain rapid outside the data check, which gets the move
    // whole. Active compensation with a nonzero radius also prevents the split.
    if (motion_kind == 0 && canned_cycle_code == NC_NO_CYCLE && !data_check_running &&
        !(comp_state != 0 && comp_radius != 0.0) && block_has_motion)
        split_rapid();
    if (comp_state == 1) {
        nc_comp_start();
        return;
    }
    if (canned_cycle_code == NC_NO_CYCLE || cycle_positioning != 1) {
        if (reference_return_kind == 1 || reference_return_kind == 2) {
            // The block yields the leg to the intermediate point; the value 1 makes a later call
            // run second_reference_leg.
            machine_coordinate_move = 1;
            motion_kind = 0;
            move_start = move_end;
            for (int32_t a = 0; a < 5; ++a) {
                if (!intermediate_point_flags[a]) continue;
                move_end[a] = intermediate_point[a];
                if (a < 3 && automatic_tool_offset) move_end[a] -= tool_tip_offset[a];
                block_program_position[a] = move_end[a];
                block_has_motion = 1;
            }
        }
        return;
    }
    if (comp_skip_expansion) {
        // The skip applies to one block, so the flag is dropped as soon as it is used.
        comp_skip_expansion = 0;
        nc_point_queue_clear();
    } else {
        nc_queue_canned_cycle();
    }
    nc_comp_shift_snapshots();
    if (point_queue_count <= 0) return;
    // The first point at once.
    const int32_t kind = point_queue.kinds[0];
    // Unlike queued_point, move_start is not advanced: the block's own move has not been handed
    // over, so the first cycle point replaces its end and keeps its start.
    const double old_normal = move_start[plane_normal_axis];
    motion_kind = kind;
    for (int32_t a = 0; a < 3; ++a) move_end[a] = point_queue.points[0][a];
    block_has_motion = 1;
    if (kind > 1) arc_mirror_pending = 1;
    // Entry 0 is used up here, so queued_point goes on with entry 1.
    point_queue.next = 1;
    if (point_queue.next >= point_queue_count) nc_point_queue_clear();
    if (kind == 0) {
        mark_rapid_in_hole(0, old_normal, move_end[plane_normal_axis]);
        if (!data_check_running) split_rapid();
    }
}

}  // namespace

// Fills the arc globals from move_start, move_end and the centre, and returns 1. If either point
// lies on the centre it returns 0 with radii, unit vectors, sweep and length at zero, and the
// caller must choose another motion.
int32_t nc_queued_arc_values(int32_t kind, const double* centre)
{
    const int32_t a = plane_axis_first, b = plane_axis_second;
    const double sa = move_start[a] - centre[a], sb = move_start[b] - centre[b];
    const double ea = move_end[a] - centre[a], eb = move_end[b] - centre[b];
    const double rs = std::hypot(sa, sb), re = std::hypot(ea, eb);
    for (int32_t k = 0; k < 3; ++k) arc_start_unit[k] = arc_end_unit[k] = 0.0;
    arc_radius = arc_end_radius = arc_sweep_angle = arc_length = 0.0;
    // Written as negated comparisons so that a NaN radius is rejected too; this also protects the
    // divisions below.
    if (!(rs > 0.0) || !(re > 0.0)) return 0;
    arc_center[0] = centre[0];
    arc_center[1] = centre[1];
    arc_center[2] = centre[2];
    arc_radius = rs;
    arc_end_radius = re;
    arc_start_unit[a] = sa / rs;
    arc_start_unit[b] = sb / rs;
    arc_end_unit[a] = ea / re;
    arc_end_unit[b] = eb / re;
    const bool same_point = move_start[a] == move_end[a] && move_start[b] == move_end[b];
    const double chord = std::hypot(move_end[a] - move_start[a], move_end[b] - move_start[b]);
    const double sweep = nc_arc_sweep(kind, arc_start_unit[a], arc_start_unit[b], arc_end_unit[a], arc_end_unit[b],
                                      same_point ? 0.0 : chord / rs);
    arc_sweep_angle = sweep;
    // Mean radius times sweep, which allows for slightly different end radii: 10 and 10.2 over
    // 1.5708 rad give about 15.87.
    arc_length = (arc_end_radius + arc_radius) * sweep * 0.5;
    return 1;
}

// Advances the program by one step per call. Pending work is drained in a fixed order before a new
// line is read, since those moves belong to blocks already executed. A call may return with no
// motion, for example on a skipped line.
void nc_next_move()
{
    // 1. Tool-change route.
    if (tool_change_step_count > 0) {
        nc_next_tool_change_step();
        return;
    }
    // 2. Values of one call.
    clear_per_call_values();
    // 3-6. Queues.
    if (rapid_substeps.count > 0) {
        hand_over_substep();
        return;
    }
    // Short-circuit evaluation hands over one entry from the first queue that is not empty.
    if (deferred_z() || deferred_orientation() || queued_point()) return;
    // 7. Second leg of a reference-point return.
    if (machine_coordinate_move == 1) {
        second_reference_leg();
        return;
    }
    // The tool change its block held back until the block's own moves were handed over: the change
    // (and the first step of its route) now.
    if (tool_change_held) {
        nc_release_held_tool_change();
        return;
    }
    // 8. End of the program text reached while points were pending.
    if (program_state == 1) {
        program_state = 2;
        if (dialect_heidenhain) nc_set_rotary_shortest_path(0);
        return;
    }
    if (program_state >= 2) return;
    // 9. A new block.
    for (int32_t a = 0; a < 5; ++a) intermediate_point_flags[a] = return_target_flags[a] = 0;
    // In state 2 the read is skipped, so the steps below work on the line nc_line_buffer already
    // holds.
    if (comp_state != 2 && nc_read_line() != 1) {
        if (comp_state == 1 && program_state > 0) nc_comp_program_end(false);
        return;
    }
    const bool start_line = is_start_line(nc_line_buffer);
    if (!program_started) {
        // Lines before the first start marker are dropped, and the marker itself counts as a
        // skipped block.
        if (start_line) {
            program_started = 1;
            block_skipped = 1;
        }
        return;
    }
    if (start_line) {
        if (subprogram_depth == 0 && comp_state == 1) {
            nc_comp_program_end(true);
            return;
        }
        if (subprogram_depth == 0) {
            program_state = 1;
            incremental_mode = 0;
            // With points still queued the state stays 1, and step 8 moves it to 2 once they have
            // been handed over.
            if (point_queue_count == 0) {
                program_state = 2;
                if (dialect_heidenhain) nc_set_rotary_shortest_path(0);
            }
        } else {
            // Inside a subprogram the marker does not end the program; it is passed over as a
            // skipped block.
            block_skipped = 1;
        }
        return;
    }
    if (comp_state == 1) {
        nc_comp_lookahead_block();
        return;
    }
    if (comp_state == 2) {
        nc_comp_cancel_block();
        comp_state = 0;
        return;
    }
    const int32_t line = current_line_counter();
    nc_execute_block(nc_line_buffer);
    after_block(line);
}
