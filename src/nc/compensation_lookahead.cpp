// Cutter radius compensation look-ahead (see compensation_lookahead.h).
#include "nc/compensation_lookahead.h"

#include <cmath>

#include "nc/alarm_log.h"
#include "nc/block_parser.h"
#include "nc/frame_state.h"
#include "nc/line_fetch.h"
#include "run/modal_state.h"
#include "nc/move_record.h"
#include "run/move_state.h"
#include "nc/nc_errors.h"
#include "nc/offset_intersections.h"
#include "nc/point_queue.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/subprogram_levels.h"
#include "run/plugin_exports.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "run/run_state.h"

int32_t comp_skip_expansion = 0;
int32_t comp_outside_corner = 0;
MoveSnapshot comp_move_prev{}, comp_move_curr{};
MoveSnapshot comp_offset_prev{}, comp_offset_curr{}, comp_offset_work{};

namespace {

// Lines the look-ahead may ask for in a row without getting one before it gives up (a sub-program
// level that ends hands no line over but lets the next fetch continue).
constexpr int32_t EMPTY_FETCH_LIMIT = 100000;

int32_t axis_a() { return plane_axis_first; }
int32_t axis_b() { return plane_axis_second; }
int32_t axis_n() { return 3 - plane_axis_first - plane_axis_second; }

bool is_arc_kind(int32_t kind) { return kind == 2 || kind == 3; }

int32_t current_line_counter()
{
    return subprogram_depth > 0 && subprogram_depth <= NC_NESTING_LEVELS ? nesting_line_counters[subprogram_depth - 1]
                                                                          : nc_line_number;
}

bool is_end_line(const char* line)
{
    if (reader_plugin_index >= 0 || end_of_record_char == ' ' || end_of_record_char == 0) return false;
    return line[0] == end_of_record_char || (line[0] == ' ' && line[1] == end_of_record_char);
}

bool tool_axis_copied()
{
    return tcp_mode == 2 && (tcl_vector_interpolation || taper_angle_first != 0.0 || taper_angle_second != 0.0);
}

void capture(MoveSnapshot& s)
{
    s.line_number = current_line_counter();
    s.motion_kind = motion_kind;
    s.start = move_start;
    s.end = move_end;
    for (int32_t k = 0; k < 3; ++k) {
        s.centre[k] = arc_center[k];
        s.start_unit[k] = arc_start_unit[k];
        s.end_unit[k] = arc_end_unit[k];
    }
    s.start_radius = arc_radius;
    s.end_radius = arc_end_radius;
    s.sweep_angle = arc_sweep_angle;
    s.arc_length = arc_length;
    s.feed = comp_offset_work.feed;
    s.cut_enabled = cut_enabled;
    if (tilted_plane_active > 0)
        for (int32_t k = 0; k < 3; ++k) {
            s.plane_normal[k] = arc_plane_normal[k];
            s.frame_vector[k] = arc_frame_vector[k];
        }
    if (tcp_mode == 2) {
        s.taper_kind_first = taper_kind_first;
        s.taper_angle_first = taper_angle_first;
        s.taper_kind_second = taper_kind_second;
        s.taper_angle_second = taper_angle_second;
        if (tool_axis_copied())
            for (int32_t k = 0; k < 3; ++k) {
                s.tool_axis_start[k] = tool_axis_start[k];
                s.tool_axis_change[k] = tool_axis_change[k];
            }
    }
}

// Copies move m into the move record; with an offset snapshot o its path values replace m's.
void restore(const MoveSnapshot& m, const MoveSnapshot* o)
{
    executed_line_number = m.line_number;
    motion_kind = m.motion_kind;
    move_start = o ? o->start : m.start;
    move_end = o ? o->end : m.end;
    cut_enabled = o ? o->cut_enabled : m.cut_enabled;
    for (int32_t k = 0; k < 3; ++k) {
        arc_center[k] = m.centre[k];
        arc_start_unit[k] = m.start_unit[k];
        arc_end_unit[k] = m.end_unit[k];
    }
    arc_radius = o ? o->start_radius : m.start_radius;
    arc_end_radius = o ? o->end_radius : m.end_radius;
    arc_sweep_angle = m.sweep_angle;
    block_feed = o ? o->feed : m.feed;
    arc_length = o ? o->arc_length : m.arc_length;
    if (tilted_plane_active > 0)
        for (int32_t k = 0; k < 3; ++k) {
            arc_plane_normal[k] = m.plane_normal[k];
            arc_frame_vector[k] = m.frame_vector[k];
        }
    if (tcp_mode == 2) {
        taper_kind_first = m.taper_kind_first;
        taper_angle_first = m.taper_angle_first;
        taper_kind_second = m.taper_kind_second;
        taper_angle_second = m.taper_angle_second;
        if (tool_axis_copied())
            for (int32_t k = 0; k < 3; ++k) {
                tool_axis_start[k] = m.tool_axis_start[k];
                tool_axis_change[k] = m.tool_axis_change[k];
                tool_axis_end[k] = m.tool_axis_start[k] + m.tool_axis_change[k];
            }
    }
}

// The handed-over move moves when its end differs from its start, or it is an arc with length.
void mark_motion()
{
    block_has_motion = 0;
    if (is_arc_kind(motion_kind)) {
        if (arc_length != 0.0) block_has_motion = 1;
    } else {
        for (int32_t k = 0; k < 5; ++k)
            if (move_end[k] != move_start[k]) block_has_motion = 1;
    }
}

bool moves_in_plane()
{
    if (is_arc_kind(motion_kind)) return arc_length > 0.0;
    return move_end[axis_a()] != move_start[axis_a()] || move_end[axis_b()] != move_start[axis_b()];
}

// Defers a block that does not move in the plane: a change of the normal axis goes to the
// normal-axis queue, otherwise a deferred tool orientation to the orientation queue.
void defer_block()
{
    const int32_t n = axis_n();
    if (move_end[n] != move_start[n]) {
        ZQueue& q = z_queue;
        if (q.count < NC_DEFERRED_QUEUE_MAX) {
            q.values[q.count] = move_end[n];
            q.kinds[q.count] = motion_kind;
            q.lines[q.count] = current_line_counter();
            ++q.count;
        } else {
            nc_alarm("Too many blocks without a move in the plane under cutter compensation",
                     "工具径補正中に平面内で動かないブロックが多すぎます");
        }
    } else if (orientation_deferral == 1 && (tool_axis_change[0] != 0.0 || tool_axis_change[1] != 0.0)) {
        OrientationQueue& q = orientation_queue;
        if (q.count < NC_DEFERRED_QUEUE_MAX) {
            q.values[q.count][0] = tool_axis_start[0];
            q.values[q.count][1] = tool_axis_start[1];
            q.values[q.count][2] = tool_axis_change[0];
            q.values[q.count][3] = tool_axis_change[1];
            ++q.count;
        }
    }
}

// The program ended (end line or end of the text) while a block was held: the held block is
// handed over on its offset path, so that the last cut is simulated and checked.
void hand_over_at_program_end(bool end_line)
{
    nc_comp_restore_current_offset();
    mark_motion();
    if (is_arc_kind(motion_kind)) arc_mirror_pending = 1;
    comp_state = 0;
    if (end_line && subprogram_depth == 0) {
        incremental_mode = 0;
        program_state = 1;  // the next call ends the program once the deferred moves are out
    } else if (program_state == 2) {
        program_state = 1;
    }
}

bool same_units(const double* p, const double* q, int32_t axis)
{
    return nc_to_units(p[axis]) == nc_to_units(q[axis]);
}

OffsetPath path_of(const MoveSnapshot& m, const MoveSnapshot& o, bool held)
{
    OffsetPath p{};
    p.kind = m.motion_kind;
    for (int32_t k = 0; k < 3; ++k) {
        p.start[k] = o.start[k];
        p.end[k] = o.end[k];
        p.centre[k] = m.centre[k];
    }
    p.radius = std::fabs(held ? o.end_radius : o.start_radius);
    return p;
}

void radius_offset_alarm_entry()
{
    nc_write_radius_offset_alarm(comp_radius, nc_line_number, nc_line_buffer);
}

// The words of a line that end a compensation before a tool change: whether it changes the tool
// (an M6, a T word on a machine whose T word alone changes it, a TOOL CALL) and whether it holds a
// G40. Comments (each ends at its first ")", as the block parser reads it) and the text after a ";"
// are passed over.
struct ToolChangeWords {
    bool changes_tool = false;
    bool cancels_offset = false;
};

ToolChangeWords tool_change_words(const char* line)
{
    ToolChangeWords w;
    if (dialect_heidenhain) {
        // The text of a remark ("*", ";") calls no tool.
        for (const char* p = line; *p != '\0' && *p != '\n' && *p != ';' && *p != '*'; ++p)
            if (nc_text_equals_nocase(p, "TOOL CALL", 9)) w.changes_tool = true;
        return w;
    }
    char before = ' ';
    for (const char* p = line; *p != '\0' && *p != '\n'; ++p) {
        const char c = *p;
        if (c == '(') {
            const int32_t close = nc_comment_close(p, 0);
            if (close < 0) break;
            p += close;
            before = ' ';
            continue;
        }
        if (c == ';') break;
        const bool word_start = !((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z'));
        before = c;
        if (!word_start) continue;
        if (c == 'M' || c == 'G') {
            const char* q = p + 1;
            while (*q == ' ') ++q;
            // Leading zeros are no digits of the code (G0000040 is G40, as the block parser reads
            // it); more than six digits name no code looked for here.
            int32_t value = 0;
            int32_t digits = 0;
            bool any = false;
            for (; *q == '0'; ++q) any = true;
            for (; *q >= '0' && *q <= '9' && digits < 6; ++q, ++digits) value = value * 10 + (*q - '0');
            const bool whole = (any || digits > 0) && *q != '.' && !(*q >= '0' && *q <= '9');
            if (whole && c == 'M' && value == 6) w.changes_tool = true;
            if (whole && c == 'G' && value == 40) w.cancels_offset = true;
        } else if (c == 'T' && atc_type == ATC_DIRECT) {
            const char* q = p + 1;
            while (*q == ' ') ++q;
            if ((*q >= '0' && *q <= '9') || *q == '=') w.changes_tool = true;
        }
    }
    return w;
}

// The look-ahead of a cancel meets a line that changes the tool: the held block goes out on its
// offset path to its offset end, as at the end of the program, and the compensation ends there;
// the line is held for the next read (as a pause holds it), so that it runs as the next block:
// the change and its route follow the held block, and the new tool's moves start from its end.
void hand_over_before_tool_change()
{
    hand_over_at_program_end(false);
    pause_held_block = 1;
}

// The side changes (G41 to G42 or back) between two lines: the controllers of this style turn
// where the two offset lines cross, also beyond the held line's end or before the new line's
// start, where two paths on one side would be linked or joined by corner points. x is that
// crossing (its normal values taken within each line). False when the blocks keep their side,
// either is an arc, the lines are parallel or the crossing lies behind the held line's start or
// past the new line's end.
bool side_change_crossing(int32_t a, int32_t b, PathIntersections& x)
{
    if (comp_radius == 0.0 || is_arc_kind(comp_move_prev.motion_kind) || is_arc_kind(comp_move_curr.motion_kind))
        return false;
    const double da = comp_move_prev.end[a] - comp_move_prev.start[a];
    const double db = comp_move_prev.end[b] - comp_move_prev.start[b];
    const double oa = comp_offset_prev.end[a] - comp_move_prev.end[a];
    const double ob = comp_offset_prev.end[b] - comp_move_prev.end[b];
    const double held_side = da * ob - db * oa;  // above 0: the held path lies to the left
    if (held_side == 0.0 || (held_side > 0.0) == (comp_radius > 0.0)) return false;
    nc_intersect_offset_paths(path_of(comp_move_prev, comp_offset_prev, true),
                              path_of(comp_move_curr, comp_offset_curr, false), a, b, x);
    if (x.count != 1 || x.error == -2 || !(x.t_held[0] >= 0.0) || !(x.t_new[0] <= 1.0)) return false;
    const int32_t n = 3 - a - b;
    x.point_held[0][n] = x.t_held[0] >= 1.0 ? comp_offset_prev.end[n] : x.point_held[0][n];
    x.point_new[0][n] = x.t_new[0] <= 0.0 ? comp_offset_curr.start[n] : x.point_new[0][n];
    x.t_held[0] = std::fmin(x.t_held[0], 1.0);
    x.t_new[0] = std::fmax(x.t_new[0], 0.0);
    x.error = 0;
    return true;
}

// Step 3 and 4 of a block inside compensation: offsets, the corner, the held block handed over.
void settle_corner()
{
    nc_comp_offset_path(comp_state);
    nc_comp_shift_snapshots();
    const int32_t a = axis_a(), b = axis_b();
    if (comp_state == 1) {
        PathIntersections x{};
        const bool side_change = side_change_crossing(a, b, x);
        if (side_change)
            comp_outside_corner = 0;
        else
            nc_comp_check_outside_corner();
        if (!comp_outside_corner) {
            const double* held_end = comp_offset_prev.end.v;
            const double* new_start = comp_offset_curr.start.v;
            bool found = side_change;
            if (!side_change && !(same_units(held_end, new_start, a) && same_units(held_end, new_start, b))) {
                nc_intersect_offset_paths(path_of(comp_move_prev, comp_offset_prev, true),
                                          path_of(comp_move_curr, comp_offset_curr, false), a, b, x);
                found = x.count == 1 && x.error == 0;
            }
            nc_comp_restore_previous_offset();
            if (found) {
                // The new block starts at the intersection.
                MoveSnapshot& nm = comp_move_curr;
                MoveSnapshot& no = comp_offset_curr;
                for (int32_t k = 0; k < 3; ++k) no.start[k] = x.point_new[0][k];
                if (is_arc_kind(nm.motion_kind)) {
                    no.arc_length *= 1.0 - x.t_new[0];
                    nm.sweep_angle *= 1.0 - x.t_new[0];
                    const double da = no.start[a] - nm.centre[a], db = no.start[b] - nm.centre[b];
                    const double d = std::sqrt(da * da + db * db);
                    if (d > 0.0) {
                        nm.start_unit[a] = da / d;
                        nm.start_unit[b] = db / d;
                    }
                    no.start_radius = d;
                }
                // The held block ends there.
                for (int32_t k = 0; k < 3; ++k) move_end[k] = x.point_held[0][k];
                if (is_arc_kind(motion_kind)) {
                    arc_length = comp_offset_prev.arc_length * x.t_held[0];
                    arc_sweep_angle = comp_move_prev.sweep_angle * x.t_held[0];
                    const double da = move_end[a] - arc_center[a], db = move_end[b] - arc_center[b];
                    const double d = std::sqrt(da * da + db * db);
                    arc_end_radius = d;
                    if (d > 0.0) {
                        arc_end_unit[a] = da / d;
                        arc_end_unit[b] = db / d;
                    }
                }
            } else {
                const bool same_xyz = same_units(held_end, new_start, 0) && same_units(held_end, new_start, 1) &&
                                      same_units(held_end, new_start, 2);
                if (!same_xyz) {
                    nc_point_queue_clear();
                    nc_point_queue_push(1, new_start[0], new_start[1], new_start[2]);
                    const bool gap = std::fabs(held_end[a] - new_start[a]) > 0.01 ||
                                     std::fabs(held_end[b] - new_start[b]) > 0.01;
                    if (gap && radius_offset_check && !data_check_running) radius_offset_alarm_entry();
                }
            }
        } else {
            const double r = std::fabs(comp_radius);
            const int32_t turn = comp_radius > 0.0 ? 2 : 3;
            if (!comp_corner_arc) {
                int32_t error = 0;
                nc_compute_arc_corner_points(turn, comp_offset_prev.end.v, comp_offset_curr.start.v,
                                             comp_move_prev.end.v, r, a, b, error);
                if (z_queue.count > 0) {
                    const double z = z_queue.values[z_queue.count - 1];
                    for (int32_t i = 0; i < point_queue_count; ++i) point_queue.points[i][axis_n()] = z;
                }
            } else {
                comp_corner_arc = 0;
                const double* p = comp_offset_curr.start.v;
                nc_point_queue_push(turn, p[0], p[1], p[2]);
                for (int32_t k = 0; k < 3; ++k) point_queue.arc_centre[k] = comp_move_prev.end[k];
            }
            nc_comp_restore_previous_offset();
        }
    } else {
        nc_comp_restore_previous_offset();
    }
    if (motion_kind > 1) arc_mirror_pending = 1;
    mark_motion();
}

// Fetches and executes lines until a block moves in X, Y or Z or is an arc. Returns 0 when no
// line came (the end of the program or an error), 1 otherwise.
int32_t skip_to_moving_block()
{
    for (int32_t empty = 0; empty < EMPTY_FETCH_LIMIT;) {
        if (nc_read_line() != 1) {
            if (program_state > 0 || nc_error_code > 0) return 0;
            ++empty;
            continue;
        }
        if (is_end_line(nc_line_buffer)) {
            if (subprogram_depth == 0) {
                incremental_mode = 0;
                program_state = 1;
                return 0;
            }
            continue;
        }
        nc_execute_block(nc_line_buffer);
        if (nc_error_code > 0) return 0;
        if (motion_kind > 1) return 1;
        for (int32_t k = 0; k < 3; ++k)
            if (move_end[k] != move_start[k]) return 1;
    }
    return 0;
}

}  // namespace

void nc_comp_shift_snapshots()
{
    comp_move_prev = comp_move_curr;
    comp_offset_prev = comp_offset_curr;
    comp_offset_curr = comp_offset_work;
    capture(comp_move_curr);
}

void nc_comp_restore_current() { restore(comp_move_curr, nullptr); }
void nc_comp_restore_current_offset() { restore(comp_move_curr, &comp_offset_curr); }
void nc_comp_restore_previous_offset() { restore(comp_move_prev, &comp_offset_prev); }

void nc_comp_offset_path(int32_t phase)
{
    const int32_t a = axis_a(), b = axis_b(), n = axis_n();
    MoveSnapshot& w = comp_offset_work;
    w.feed = block_feed;
    w.cut_enabled = cut_enabled;
    if (!is_arc_kind(motion_kind)) {
        w.start_radius = w.end_radius = w.arc_length = 0.0;
        if (phase == 2) {
            w.start = move_start;
            w.start[a] = comp_offset_curr.end[a];
            w.start[b] = comp_offset_curr.end[b];
            w.start[3] = comp_offset_curr.end[3];
            w.start[4] = comp_offset_curr.end[4];
            w.start[n] = move_end[n];
            w.end = move_end;
            return;
        }
        const float da = float(move_end[a] - move_start[a]);
        const float db = float(move_end[b] - move_start[b]);
        const float len = std::sqrt(da * da + db * db);
        float oa = 0.0f, ob = 0.0f;
        // A block with no travel in the plane has no direction to offset across: it keeps its
        // programmed points.
        if (len > 0.0f) {
            const float k = float(comp_radius / double(len));
            oa = float(-(k * db));
            ob = float(k * da);
        }
        w.start = move_start;
        if (phase == 1) {
            w.start[a] += double(oa);
            w.start[b] += double(ob);
        }
        w.end = move_end;
        w.end[a] += double(oa);
        w.end[b] += double(ob);
        return;
    }
    double r = double(float(comp_radius));
    if (motion_kind == 3) r = -r;
    double r0 = arc_radius, r1 = arc_end_radius;
    w.start = move_start;
    if (phase != 0) {
        r0 = r + arc_radius;
        w.start[a] += r * arc_start_unit[a];
        w.start[b] += r * arc_start_unit[b];
        if (concave_arc_feed_adjust && r < 0.0 && length_unit_divisor > 0 &&
            std::fabs(r0) > 1.0 / double(length_unit_divisor) && arc_radius > 0.0) {
            const double f = std::fabs(r0) * block_feed / arc_radius;
            w.feed = f < 0.0 ? 0.0 : f;
        }
    }
    w.end = move_end;
    if (phase != 2) {
        r1 = r + arc_end_radius;
        w.end[a] += r * arc_end_unit[a];
        w.end[b] += r * arc_end_unit[b];
    }
    w.start_radius = r0;
    w.end_radius = r1;
    // An arc of radius 0 has no length to scale.
    w.arc_length = arc_radius > 0.0 ? std::fabs(r1 + r0) * arc_length / arc_radius * 0.5 : 0.0;
    if (reverse_arc_check && (nc_to_units(r0) < 0 || nc_to_units(r1) < 0)) nc_error_code = NC_ERROR_COMPENSATION;
}

void nc_comp_check_outside_corner()
{
    const int32_t a = axis_a(), b = axis_b();
    const MoveSnapshot& p = comp_move_prev;
    const MoveSnapshot& c = comp_move_curr;
    double d1a, d1b, d2a, d2b;
    if (p.motion_kind < 2) {
        d1a = p.end[a] - p.start[a];
        d1b = p.end[b] - p.start[b];
    } else if (p.motion_kind == 2) {
        d1a = p.end_unit[b];
        d1b = -p.end_unit[a];
    } else {
        d1a = -p.end_unit[b];
        d1b = p.end_unit[a];
    }
    if (c.motion_kind < 2) {
        d2a = c.end[a] - c.start[a];
        d2b = c.end[b] - c.start[b];
    } else if (c.motion_kind == 2) {
        d2a = c.start_unit[b];
        d2b = -c.start_unit[a];
    } else {
        d2a = -c.start_unit[b];
        d2b = c.start_unit[a];
    }
    const double z = d1a * d2b - d1b * d2a;
    comp_outside_corner = (comp_radius > 0.0 && z < 0.0) || (comp_radius < 0.0 && z > 0.0) ? 1 : 0;
}

void nc_comp_start()
{
    const int32_t a = axis_a(), b = axis_b(), n = axis_n();
    // 1. The start-up block is the first that moves.
    if (motion_kind < 2 && move_end[a] == move_start[a] && move_end[b] == move_start[b]) {
        bool moved = false;
        for (int32_t k = 0; k < 3; ++k)
            if (move_end[k] != move_start[k]) moved = true;
        if (!moved && !skip_to_moving_block()) return;
    }
    // 2. Its path, then the next block that moves.
    nc_comp_offset_path(0);
    nc_comp_shift_snapshots();
    const int32_t got = skip_to_moving_block();
    // 3. Blocks that do not move in the plane are deferred.
    if (got) {
        for (int32_t empty = 0; !moves_in_plane() && empty < EMPTY_FETCH_LIMIT;) {
            if (move_end[n] != move_start[n]) defer_block();
            if (nc_read_line() != 1) {
                if (program_state > 0 || nc_error_code > 0) break;
                ++empty;
                continue;
            }
            if (is_end_line(nc_line_buffer)) {
                if (subprogram_depth == 0) {
                    incremental_mode = 0;
                    program_state = 1;
                    break;
                }
                continue;
            }
            nc_execute_block(nc_line_buffer);
            if (nc_error_code > 0) return;
        }
    }
    // 4. The program ended first: the start-up block goes out as programmed.
    if (program_state > 0 || !moves_in_plane()) {
        if (nc_error_code > 0) return;
        nc_comp_restore_current();
        mark_motion();
        comp_state = 0;
        if (program_state == 2) program_state = 1;
        return;
    }
    // 5. The start-up block runs to the offset start of the next block.
    nc_comp_offset_path(1);
    if (nc_error_code > 0) return;
    nc_comp_shift_snapshots();
    const double ka = comp_offset_curr.start[a], kb = comp_offset_curr.start[b];
    nc_comp_restore_previous_offset();
    move_end[a] = ka;
    move_end[b] = kb;
    if (is_arc_kind(motion_kind)) {
        const double da = ka - arc_center[a], db = kb - arc_center[b];
        const double d = std::sqrt(da * da + db * db);
        arc_end_radius = d;
        if (d > 0.0) {
            arc_end_unit[a] = da / d;
            arc_end_unit[b] = db / d;
        }
        arc_mirror_pending = 1;
    }
    // 6. Wire taper values follow the start-up.
    if (wire_type && comp_move_curr.taper_angle_second != 0.0) {
        const double angle = comp_move_curr.taper_angle_second;
        taper_angle_first = 0.0;
        taper_angle_second = angle;
        comp_move_curr.taper_angle_first = angle;
        taper_kind_first = taper_kind_second = comp_side == 1 ? 0 : 2;
    }
    mark_motion();
}

void nc_comp_lookahead_block()
{
    // A G40 in the block that changes the tool: the compensation ends before the change, as when
    // the G40 stands alone before it; the line runs as the next block, with compensation off.
    const ToolChangeWords words = tool_change_words(nc_line_buffer);
    if (words.changes_tool && words.cancels_offset) {
        hand_over_before_tool_change();
        return;
    }
    // 1. The held block back into the record: the new line runs from its programmed end.
    nc_comp_restore_current();
    nc_execute_block(nc_line_buffer);
    if (nc_error_code > 0) return;
    // 2. Blocks that do not move in the plane are deferred while reading on.
    if (!moves_in_plane()) {
        defer_block();
        if (comp_state == 2 && only_g40_mode == 2) {
            settle_corner();
            return;
        }
        for (int32_t empty = 0;;) {
            if (nc_read_line() != 1) {
                if (program_state > 0) {
                    hand_over_at_program_end(false);
                    return;
                }
                if (nc_error_code > 0 || ++empty >= EMPTY_FETCH_LIMIT) return;
                continue;
            }
            if (is_end_line(nc_line_buffer)) {
                if (subprogram_depth == 0) {
                    hand_over_at_program_end(true);
                    return;
                }
                continue;
            }
            if (comp_state == 2 && tool_change_words(nc_line_buffer).changes_tool) {
                hand_over_before_tool_change();
                return;
            }
            nc_execute_block(nc_line_buffer);
            if (nc_error_code > 0) return;
            if (work_offset_changed) {
                nc_comp_offset_path(comp_state);
                nc_comp_shift_snapshots();
                nc_comp_restore_previous_offset();
                active_work_offset = lookahead_work_offset;
                if (is_arc_kind(motion_kind)) arc_mirror_pending = 1;
                mark_motion();
                return;
            }
            if (moves_in_plane()) break;
            defer_block();
            if (comp_state == 2 && only_g40_mode == 2) {
                settle_corner();
                return;
            }
        }
    }
    // 3-4. The corner, and the held block handed over.
    settle_corner();
}

void nc_comp_program_end(bool end_line) { hand_over_at_program_end(end_line); }

void nc_comp_cancel_block()
{
    nc_comp_restore_current_offset();
    mark_motion();
    comp_state = 0;
    if (is_arc_kind(motion_kind)) arc_mirror_pending = 1;
}

void nc_reset_compensation()
{
    comp_skip_expansion = 0;
    comp_outside_corner = 0;
    comp_move_prev = comp_move_curr = MoveSnapshot{};
    comp_offset_prev = comp_offset_curr = comp_offset_work = MoveSnapshot{};
}
