#include "simulation/move_stepping.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "machine/interference_checks.h"
#include "machine/kinematics.h"
#include "simulation/check_policy.h"
#include "run/current_position.h"
#include "simulation/cut_at_position.h"
#include "simulation/interference_log.h"
#include "simulation/position_update.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/sim_worker.h"
#include "simulation/tool_length_search.h"
#include "simulation/worker_state.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_values.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/move_record.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/run_policy.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool aborted() { return abort_requested.load(std::memory_order_acquire) != 0; }

bool tool_has_load_limit()
{
    const int32_t t = current_tool_number;
    return tool_load_limits != nullptr && t >= 0 && t < tool_table_entry_count && tool_load_limits[t].kind != 0;
}

// The engaged section of the step the tool is about to cut, from the tip it cut at last (the work
// as it is before the step): load_span.section, negative when it cannot be told. Only for a tool
// with a load limit.
void measure_engaged_section(const WorkModel& work, const double tip[3], const double axis[3])
{
    LoadSpan& s = load_span;
    s.section = -1.0;
    const int32_t t = current_tool_number;
    const bool from_kept_tip = s.last_tip_tool == t && s.last_tip_work == work.generation;
    const double from[3] = {s.last_tip[0], s.last_tip[1], s.last_tip[2]};
    for (int k = 0; k < 3; ++k) s.last_tip[k] = tip[k];
    s.last_tip_tool = t;
    s.last_tip_work = work.generation;
    if (!tool_has_load_limit()) return;
    // The meridian is worked out again for another tool or another shape under the same number
    // (a table read again between runs).
    const float shape[5] = {static_cast<float>(current_tool.type), current_tool.diameter, current_tool.corner_radius,
                            current_tool.length, current_tool.bottom_angle};
    if (s.meridian_tool != t || std::memcmp(shape, s.meridian_shape, sizeof shape) != 0) {
        s.meridian = work_engagement_meridian(current_tool);
        s.meridian_tool = t;
        std::memcpy(s.meridian_shape, shape, sizeof shape);
    }
    if (!from_kept_tip) return;
    // A step longer than the work's pitch (a move pitch coarser than the grid's) is judged by the
    // most that any stretch of it no longer than a pitch takes: a section that grows along the step
    // (a plunge into a corner's curve, a cut entering the stock) or peaks within it is met where
    // it passes the limit for a pitch of travel, not averaged away at the step's middle.
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (tip[k] - from[k]) * (tip[k] - from[k]);
    const double length = std::sqrt(d2);
    constexpr int32_t kMostStretches = 64;
    int32_t stretches = 1;
    if (work.pitch > 0.0 && length > work.pitch && std::isfinite(length))
        stretches = static_cast<int32_t>(std::min<double>(kMostStretches, std::ceil(length / work.pitch)));
    double most = -1.0;
    for (int32_t i = 0; i < stretches; ++i) {
        double a[3];
        double b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = from[k] + (tip[k] - from[k]) * i / stretches;
            b[k] = from[k] + (tip[k] - from[k]) * (i + 1) / stretches;
        }
        const double section = work_engaged_section(work, s.meridian, a, b, axis);
        if (!(section >= 0.0)) {
            most = -1.0;
            break;
        }
        most = std::max(most, section);
    }
    s.section = most;
}

// Tells the cut a new move starts, and an arc's or a helix's own circle in the frame of the tool
// tips the steps hand it (the program's circle mapped as its points are): the record of the feed
// sweeps carries each step along it. A mapping that does not keep the circle a circle (polar or
// cylinder coordinates, a scaled frame) gives none, and the record goes by the steps.
void announce_move_path(const SimMove& move, const StepPlan& plan)
{
    CutStepPath& path = cut_step_path;
    ++path.move;
    path.circle = 0;
    path.between_count = 0;
    if (!plan.arc || plan.machine_axes || osp_coordinate_mode || cylindrical_interpolation) return;
    const int32_t f = move.plane_first;
    const int32_t g = move.plane_second;
    if (f < 0 || f > 2 || g < 0 || g > 2 || f == g) return;
    double ea[3] = {0.0, 0.0, 0.0};
    double eb[3] = {0.0, 0.0, 0.0};
    AxisPosition centre = move.start;
    if (plan.arc_3d) {
        for (int i = 0; i < 3; ++i) {
            centre[i] = move.arc_centre[i];
            ea[i] = move.arc_start_unit[i];
            eb[i] = move.arc_side[i];
        }
    } else {
        centre[f] = move.arc_centre[f];
        centre[g] = move.arc_centre[g];
        ea[f] = 1.0;
        eb[g] = 1.0;
    }
    double c[3], a[3], b[3], axis[3];
    sim_update_positions_for_path_point(centre, machine_position, c, axis);
    AxisPosition pa = centre;
    AxisPosition pb = centre;
    for (int i = 0; i < 3; ++i) {
        pa[i] += ea[i];
        pb[i] += eb[i];
    }
    sim_update_positions_for_path_point(pa, machine_position, a, axis);
    sim_update_positions_for_path_point(pb, machine_position, b, axis);
    double la = 0.0, lb = 0.0, ab = 0.0;
    for (int i = 0; i < 3; ++i) {
        a[i] -= c[i];
        b[i] -= c[i];
        la += a[i] * a[i];
        lb += b[i] * b[i];
        ab += a[i] * b[i];
    }
    // The frame must carry the plane's two unit directions to two unit directions at a right angle.
    if (!(std::fabs(la - 1.0) < 1e-9) || !(std::fabs(lb - 1.0) < 1e-9) || !(std::fabs(ab) < 1e-9)) return;
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(nl > 0.5) || !std::isfinite(plan.angle_inc)) return;
    for (int i = 0; i < 3; ++i) {
        path.centre[i] = c[i];
        path.normal[i] = n[i] / nl;
    }
    path.step_angle = plan.angle_inc;
    path.circle = 1;
}

// The chords through the points of a curve's step stay this close (mm) to the curve, before the
// record's own fit of a circle through three of them.
constexpr double kCurveChordError = 0.001;

// Tells the cut the points a NURBS step's tip passes through between parameters u_from and u_to
// of span j (tip at_from before it, at_to after it: the frame of the tool tips): as many, evenly
// in the parameter, as keep each chord within kCurveChordError of the curve, judged by how far the
// curve's quarter points lie off the step's chord (a chord's error falls with its length squared).
// None when the step's tips are not where the curve's points map to (another mapping, a run that
// stood elsewhere), or the axis turns.
void fill_curve_step(int32_t j, double u_from, double u_to, const double at_from[3], const double at_to[3],
                     const double axis_to[3])
{
    CutStepPath& path = cut_step_path;
    auto tip_at = [&](double u, double out[3], double axis[3]) {
        AxisPosition p = program_position;
        sim_move_source.nurbs_point(j, u, p);
        sim_update_positions_for_path_point(p, machine_position, out, axis);
    };
    double end[3], end_axis[3], from[3], from_axis[3];
    tip_at(u_to, end, end_axis);
    tip_at(u_from, from, from_axis);
    double miss = 0.0, turn = 0.0;
    for (int i = 0; i < 3; ++i) {
        miss = std::fmax(miss, std::fmax(std::fabs(end[i] - at_to[i]), std::fabs(from[i] - at_from[i])));
        turn = std::fmax(turn, std::fmax(std::fabs(end_axis[i] - axis_to[i]), std::fabs(from_axis[i] - axis_to[i])));
    }
    if (!(miss <= 1e-6) || !(turn <= 1e-9)) return;
    double chord[3], chord2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        chord[i] = end[i] - from[i];
        chord2 += chord[i] * chord[i];
    }
    double off = 0.0;
    for (const double f : {0.25, 0.5, 0.75}) {
        double q[3], axis[3];
        tip_at(u_from + f * (u_to - u_from), q, axis);
        double w[3], along = 0.0;
        for (int i = 0; i < 3; ++i) {
            w[i] = q[i] - from[i];
            along += w[i] * chord[i];
        }
        const double t = chord2 > 0.0 ? std::clamp(along / chord2, 0.0, 1.0) : 0.0;
        double d2 = 0.0;
        for (int i = 0; i < 3; ++i) d2 += (w[i] - t * chord[i]) * (w[i] - t * chord[i]);
        off = std::fmax(off, std::sqrt(d2));
    }
    if (!std::isfinite(off) || off <= kCurveChordError) return;
    const double pieces = std::ceil(std::sqrt(off / kCurveChordError));
    const int32_t count = static_cast<int32_t>(std::fmin(pieces, static_cast<double>(kCutPathPoints + 1))) - 1;
    for (int32_t k = 1; k <= count; ++k) {
        double axis[3];
        tip_at(u_from + (u_to - u_from) * static_cast<double>(k) / static_cast<double>(count + 1), path.between[k - 1],
               axis);
    }
    path.between_count = count;
}

void announce_curve_step(int32_t j, double u_from, double u_to, const double at_from[3], const double at_to[3],
                         const double axis_to[3])
{
    cut_step_path.between_count = 0;
    if (!sim_move_source.nurbs_point || !(u_from < u_to)) return;
    fill_curve_step(j, u_from, u_to, at_from, at_to, axis_to);
    // A curve's point is worked out by the interpreter, which keeps the last one as the block's
    // position: the step's own point is worked out again last.
    AxisPosition p = program_position;
    sim_move_source.nurbs_point(j, u_to, p);
}

void cut_with_current_tool(const double tip[3], const double axis[3])
{
    WorkModel& work = work_models[current_work_index];
    if (work.nx == 0) return;
    measure_engaged_section(work, tip, axis);
    work_cut_step(work, tip, axis);
    if (material_removed) {
        sim_set_process_cut_flag();
        if (canned_cycle_code != NC_NO_CYCLE && cycle_rapid_in_hole) material_removed = 0;
    }
}

// The turning sweep of a step while a turning mode is on: the tool is cut around the full circle of
// the turning axis.
void turning_sweep()
{
    const int32_t axis = sim_turning_axis();
    double radii[2] = {0.0, 0.0};
    kin_rotary_radii(machine_position, radii);
    const int64_t c = sim_step_count(2.0 * kPi * radii[axis - 3], move_pitch_length);
    const double kept_program = program_position[axis];
    const double kept_machine = machine_position[axis];
    double tip[3], dir[3];
    for (int64_t k = 0; k < c && !aborted(); ++k) {
        const double a = static_cast<double>(k) * 360.0 / static_cast<double>(c);
        program_position[axis] = a;
        machine_position[axis] = a;
        kin_tool_tip_from_machine_axes(machine_position, tip, dir);
        cut_with_current_tool(tip, dir);
    }
    program_position[axis] = kept_program;
    machine_position[axis] = kept_machine;
    sim_update_current_position();
}

bool spindle_alarm()
{
    if (spindle_check_mode <= 0 || !material_removed) return false;
    if (spindle_direction == 0) return true;
    return spindle_range_check == 1 && spindle_direction == 1 &&
           (spindle_speed < minimum_spindle_speed || spindle_speed > maximum_spindle_speed);
}

bool hit_flag() { return arbor_hit || taper_hit || attachment_hit || length_exceeded_hit || bottom_cut_hit; }

// The load check judges a step by its load over the last work pitch of travel (the newest steps
// as long as one pitch, the air before a cut no part of it): a step's load is its engaged section
// (work_engagement.h) times its length, so a cut over the limit for a pitch of travel is met at its
// full value at any pitch, whatever its steps' lengths. Where the section cannot be told (a tool
// shape it does not follow, the first step after a tool change), the step's removed volume stands
// for it, as the model takes it.
constexpr double kLoadSpanPitches = 1.0;
// The share of the limit at which a load raises the alarm: the section is worked out from the
// grids' lines and a sampled tool surface to within a few percent, and a cut at the limit must be
// met, one below nine tenths of it never. A limit line is written above the limit itself.
constexpr double kLoadLimitShare = 0.95;

// Takes the step (its load and length) into the load span and gives the span's load per length:
// the newest steps as long as the stretch, less the air at its start.
double load_span_area(double volume, double length)
{
    LoadSpan& s = load_span;
    const int32_t t = current_tool_number;
    if (s.tool != t) {
        s.first = s.count = 0;
        s.tool = t;
    }
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(volume)) return 0.0;
    auto at = [&s](int32_t k) { return (s.first + k) % LOAD_SPAN_STEPS; };
    if (s.count == LOAD_SPAN_STEPS) {
        s.first = at(1);
        --s.count;
    }
    s.volume[at(s.count)] = volume;
    s.length[at(s.count)] = length;
    ++s.count;
    const WorkModel& work = work_models[current_work_index];
    const double stretch = kLoadSpanPitches * (work.pitch > 0.0 ? work.pitch : 0.0);
    double total = 0.0;
    for (int32_t k = 0; k < s.count; ++k) total += s.length[at(k)];
    // The oldest steps go while the rest is as long as the stretch, and so does air at its start.
    while (s.count > 1 && (total - s.length[s.first] >= stretch || !(s.volume[s.first] > 0.0))) {
        total -= s.length[s.first];
        s.first = at(1);
        --s.count;
    }
    // The oldest step counts only with the part of its travel that lies within the stretch: a
    // step longer than what the newer ones leave of it would otherwise weigh its whole length (a
    // light first step of a plunge halving a full one's load).
    double removed = 0.0;
    total = 0.0;
    for (int32_t k = 1; k < s.count; ++k) {
        removed += s.volume[at(k)];
        total += s.length[at(k)];
    }
    const double oldest = s.length[s.first];
    const double share = s.count > 1 && stretch > total && oldest > stretch - total ? (stretch - total) / oldest : 1.0;
    removed += share * s.volume[s.first];
    total += share * oldest;
    return total > 0.0 ? removed / total : 0.0;
}

// Load check of a feed step; measure is the step's length. A step that removed material, or whose
// tool met material, is judged by its load over the pitch of travel it ends (load_span_area).
// Returns 1 on an alarm.
int32_t load_check(const SimMove& move, double measure)
{
    if (move.kind == 0) {
        load_span.first = load_span.count = 0;
        return 0;
    }
    if (!tool_load_limits) return 0;
    const int32_t t = current_tool_number;
    if (t < 0 || t >= tool_table_entry_count) return 0;
    const ToolLimitEntry& e = tool_load_limits[t];
    if (e.kind == 0) return 0;
    // A step whose tool meets material cuts, whether or not a line of the grid lay in its way.
    double load = 0.0;
    if (load_span.section >= 0.0) load = load_span.section * measure;
    else if (material_removed) load = step_removed_volume;
    const double area = load_span_area(load, measure);
    if (!material_removed && !(load > 0.0)) return 0;
    const double limit = e.limits[0];
    if (!(limit > 0.0)) return 0;
    step_cut_area = area;
    step_removal_rate = move.feed * step_cut_area / 60.0;
    const double value = (e.kind == 1 || e.kind == 11) ? step_cut_area : step_removal_rate;
    const bool alarm_kind = e.kind == 1 || e.kind == 2;
    if (alarm_kind ? !(value >= kLoadLimitShare * limit) : !(value > limit)) return 0;
    if (alarm_kind) {
        material_removed = 1;  // the tool cut here, though no line of the grid lay in its way
        interference_snapshot_taken = 1;
        step_alarm = 1;
        sim_save_position_snapshot();
        return 1;
    }
    report_write_limit_line(e.kind, value);
    return 0;
}

void set_cut_attributes(const SimMove& move)
{
    const uint8_t rapid_bit = (move.kind == 0 && !move.cycle_sub_move) ? 1 : 0;
    cut_end_attributes[0] = cut_end_attributes[1] = static_cast<uint8_t>(tool_pen_attribute | rapid_bit);
    cut_end_values[0] = cut_end_values[1] = move.line_number;
}

bool overtravel()
{
    step_alarm = 0;
    if (stroke_config_count <= 0) return false;
    overtravel_axis = kin_check_overtravel(machine_position);
    if (overtravel_axis < 0) return false;
    step_alarm = 1;
    sim_save_position_snapshot();
    return true;
}

void wait_until_cleared(std::atomic<int32_t>& flag)
{
    // A short spin keeps a prompt UI from costing a whole sleep; then 5 ms sleeps.
    for (int32_t spin = 0; flag.load(std::memory_order_acquire) != 0; ++spin) {
        if (aborted()) {
            flag.store(0, std::memory_order_release);
            return;
        }
        if (spin < 200) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void sim_redraw_handshake()
{
    sim_publish_snapshot(0);
    redraw_requested.store(1, std::memory_order_release);
    wait_until_cleared(redraw_requested);
}

double sim_weighted_move_length(const double delta[5], const double weights[2])
{
    const double a = delta[3] * weights[0];
    const double b = delta[4] * weights[1];
    return std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2] + a * a + b * b);
}

int64_t sim_step_count(double length, double pitch)
{
    if (!(pitch > 0.0)) return 1;
    const double q = std::ceil(length / pitch);
    if (q != q) return 1;  // NaN length
    if (!(q <= static_cast<double>(SIM_STEP_COUNT_MAX))) {
        // A move this long (far outside any machine) is stepped coarser than the pitch: said once.
        nc_note_guess(ui_english ? "a move longer than 1000000 move pitches"
                                 : "移動ピッチの 1000000 倍より長い移動",
                      ui_english ? "stepped in 1000000 steps, each longer than the move pitch"
                                 : "1000000 ステップ (移動ピッチより長い) で計算");
        return SIM_STEP_COUNT_MAX;
    }
    return q < 1.0 ? 1 : static_cast<int64_t>(q);
}

int32_t sim_turning_axis()
{
    const bool lathe_kind1 = table1_kind == PART_KIND_LATHE;
    const bool lathe_kind2 = table2_kind == PART_KIND_LATHE;
    if (!lathe_kind1 && !lathe_kind2 && !lathe1_mode && !lathe2_mode) return -1;
    if (rotary_type == ROTARY_MIX) return 4;
    return (lathe_kind1 || lathe1_mode) ? 3 : 4;
}

double sim_rotary_degree_weight(double radius_start, double radius_end)
{
    return (radius_start + radius_end) * kPi / 360.0;
}

void sim_cut_and_check_step()
{
    step_removed_volume = 0.0;
    sim_clear_interference_flags();
    material_removed = 0;
    load_span.section = -1.0;
    if (sim_turning_axis() >= 0) {
        turning_sweep();
        load_span.section = -1.0;
        load_span.last_tip_tool = -1;  // the sweep's positions are no start of a step
        return;
    }
    const int32_t t = current_tool_number;
    const bool grouped = (t >= 0 && t < TOOL_LAYOUT_ENTRIES && tool_layout_flags[t] != 0) ||
                         (t == 0 && tool_layout_count >= 2);
    if (grouped) {
        sim_cut_at_current_position();
        load_span.last_tip_tool = -1;
        return;
    }
    cut_with_current_tool(tool_tip_work_position, current_tool_axis);
    // The needed-length search (ARBOR CHECK = output with CHECK OF OUTPUT LENGTH = ALL) takes the
    // place of the checks.
    if (run_mode != 0 && output_length_check_mode != 0 && holder_check_mode == 1) {
        sim_search_tool_length(tool_tip_work_position, current_tool_axis);
        return;
    }
    if (tool_ring_count > 0) {
        if (sim_pair_group_enabled(0))
            intf_check_holder_rings(0, tool_cut_ring_count, tool_box.min, tool_box.max, tool_box.corners,
                                    tool_tip_work_position);
        if (sim_pair_group_enabled(1))
            intf_check_holder_rings(tool_cut_ring_count - 1, tool_ring_count, holder_box.min, holder_box.max,
                                    holder_box.corners, tool_tip_work_position);
    }
    if (sim_pair_group_enabled(2)) intf_check_head2_part();
    if (sim_pair_group_enabled(3)) intf_check_head1_part();
    if (sim_pair_group_enabled(4)) intf_check_head_part();
}

int32_t sim_plan_steps(const SimMove& move, int32_t single_step, StepPlan& plan)
{
    plan.arc = move.kind == 2 || move.kind == 3;
    plan.keep_tip = move.block_command == 536;
    plan.machine_axes =
        move.machine_move == 2 || move.block_command == 531 || plan.keep_tip || machine_axis_interpolation != 0;
    double length = 0.0;
    plan.arc_3d = plan.arc && move.arc_3d_mode == 2;
    if (plan.arc) {
        const double h = plan.arc_3d ? move.arc_rise : move.end[move.plane_normal] - move.start[move.plane_normal];
        length = std::sqrt(h * h + move.arc_length * move.arc_length);
    } else {
        length = sim_weighted_move_length(move_delta, rotary_degree_weights);
    }
    // Machine-axis interpolation: the five machine axes move straight to the machine target (G53.6
    // turns the rotary axes about the fixed tool tip).
    double delta[5];
    for (int i = 0; i < 5; ++i) delta[i] = move_delta[i];
    if (plan.machine_axes) {
        machine_move_start = machine_position;
        for (int i = 0; i < 3; ++i) delta[i] = move.machine_target[i] - machine_move_start[i];
        for (int k = 0; k < 2; ++k)
            delta[3 + k] = sim_rotary_change(k, machine_move_start[3 + k], move.machine_target[3 + k]);
        if (plan.keep_tip) {
            double dir[3];
            kin_tool_tip_from_machine_axes(machine_move_start, plan.fixed_tip, dir);
        }
        if (machine_axis_count == 5 && rotary_type != ROTARY_NONE) {
            kin_rotary_radii(machine_move_start, rotary_radii_start);
            kin_rotary_radii(move.machine_target, rotary_radii_end);
        }
        for (int k = 0; k < 2; ++k)
            rotary_degree_weights[k] = sim_rotary_degree_weight(rotary_radii_start[k], rotary_radii_end[k]);
        length = sim_weighted_move_length(delta, rotary_degree_weights);
    } else if (length < min_move_length && !tilted_plane_state && !tilted_plane_changed && !machine_axis_interpolation &&
               !sim_tcp_rotation_pending()) {
        return 0;  // too short to simulate
    }
    plan.machine_start = machine_move_start;
    plan.n = single_step ? 1 : sim_step_count(length, move_pitch_length);
    plan.length = length;
    const double dn = static_cast<double>(plan.n);
    for (int i = 0; i < 5; ++i) plan.inc[i] = delta[i] / dn;
    plan.angle_inc = plan.arc ? (move.kind == 2 ? -move.arc_sweep : move.arc_sweep) / dn : 0.0;
    plan.spindle_inc = (move.spindle_end - move.spindle_start) / dn;
    plan.u = plan.arc ? move.arc_start_unit[move.plane_first] : 0.0;
    plan.v = plan.arc ? move.arc_start_unit[move.plane_second] : 0.0;
    // Tool centre point type 2: the frame turns by the rotation vector / n and the interpolation
    // angle per step; a straight move gives the frame its direction.
    plan.tcp_frame = !plan.machine_axes && tcp_mode == 2 &&
                     (tcp_frame_flag || tool_axis_interp_start != 0.0 || tool_axis_interp_second != 0.0);
    plan.tcp_angle_inc = 0.0;
    plan.direction[0] = plan.direction[1] = plan.direction[2] = 0.0;
    if (plan.tcp_frame) {
        for (int i = 0; i < 3; ++i) {
            tcp_rotation_step[i] = tcp_rotation_vector[i] / dn;
            arc_center[3 + i] = tcp_rotation_step[i];
        }
        plan.tcp_angle_inc = (tool_axis_interp_second - tool_axis_interp_start) / dn;
        if ((move.kind == 0 || move.kind == 1) && (move_delta[0] != 0.0 || move_delta[1] != 0.0)) {
            const double len = std::sqrt(move_delta[0] * move_delta[0] + move_delta[1] * move_delta[1] +
                                         move_delta[2] * move_delta[2]);
            for (int i = 0; i < 3; ++i) plan.direction[i] = move_delta[i] / len;
        }
    }
    return 1;
}

int32_t sim_tcp_rotation_pending()
{
    return tcp_rotation_mode && (tcp_rotation_vector[0] != 0.0 || tcp_rotation_vector[1] != 0.0) ? 1 : 0;
}

void sim_step_point(const SimMove& move, const StepPlan& plan, int64_t j, AxisPosition& program,
                    AxisPosition& machine, double* spindle)
{
    const int64_t n = plan.n;
    const double dj = static_cast<double>(j), dn = static_cast<double>(n);
    if (plan.machine_axes) {
        for (int i = 0; i < 5; ++i)
            machine[i] = j == n ? move.machine_target[i] : plan.machine_start[i] + dj * plan.inc[i];
        if (plan.keep_tip && j < n) {
            double xyz[3];
            kin_machine_axes_from_tool_tip(plan.fixed_tip, machine[3], machine[4], xyz);
            for (int i = 0; i < 3; ++i) machine[i] = xyz[i];
        }
        return;
    }
    if (j == n) {
        for (int i = 0; i < 5; ++i) program[i] = move.end[i];
        *spindle = move.spindle_end;
    } else {
        if (plan.arc_3d) {
            const double t = dj * plan.angle_inc;
            const double r = (1.0 - dj / dn) * move.arc_radius + (dj / dn) * move.arc_end_radius;
            sim_offset_point_along_blend(move.arc_centre, move.arc_start_unit, move.arc_side, move.arc_normal, r,
                                         std::cos(t), std::sin(t), dj / dn * move.arc_rise, program.v);
        } else if (plan.arc) {
            const double t = dj * plan.angle_inc;
            const double r = (1.0 - dj / dn) * move.arc_radius + (dj / dn) * move.arc_end_radius;
            const double c = std::cos(t), s = std::sin(t);
            program[move.plane_first] = move.arc_centre[move.plane_first] + r * (plan.u * c - plan.v * s);
            program[move.plane_second] = move.arc_centre[move.plane_second] + r * (plan.v * c + plan.u * s);
            program[move.plane_normal] = move.start[move.plane_normal] + dj * plan.inc[move.plane_normal];
        } else {
            for (int i = 0; i < 3; ++i) program[i] = move.start[i] + dj * plan.inc[i];
        }
        program[3] = move.start[3] + dj * plan.inc[3];
        program[4] = move.start[4] + dj * plan.inc[4];
        *spindle = move.spindle_start + dj * plan.spindle_inc;
    }
    if (plan.tcp_frame) {
        // The tool vector of the step, solved into machine angles after the present ones.
        double u[3] = {plan.direction[0], plan.direction[1], plan.direction[2]};
        double o[3] = {current_tool_axis[0], current_tool_axis[1], current_tool_axis[2]};
        kin_step_tool_frame(program.v, plan.tcp_angle_inc, static_cast<int32_t>(j), u, o);
        const double previous[2] = {machine[3], machine[4]};
        double rot[2];
        kin_solve_rotary_angles(o, previous, rotary_range_set, rotary_ranges[0], rotary_ranges[1], rot);
        program[3] = rot[0] - active_work_offset[3];
        program[4] = rot[1] - active_work_offset[4];
    }
    sim_wrap_rotary(0, &program[3]);
    sim_wrap_rotary(1, &program[4]);
}

int32_t sim_step_move(const SimMove& move)
{
    const bool rapid = move.kind == 0;
    machine_coordinate_move = move.machine_move;
    if (tilted_plane_state == -1) tilted_plane_state = 0;
    StepPlan plan;
    if (!sim_plan_steps(move, 0, plan)) return STEP_GO_ON;
    announce_move_path(move, plan);
    const int64_t n = plan.n;
    step_length = plan.length / static_cast<double>(n);
    realtime_move = (real_rotation && (plan.inc[3] != 0.0 || plan.inc[4] != 0.0)) ? 1 : 0;
    if (real_rapid && rapid && !move.cycle_active) realtime_move = 1;

    int32_t outcome = STEP_GO_ON;
    for (int64_t j = 1; j <= n; ++j) {
        // 1. Position.
        sim_step_point(move, plan, j, program_position, machine_position, &spindle_orientation_angle);
        // 2-3. Cut attributes and the machine.
        set_cut_attributes(move);
        sim_update_current_position();
        sim_wrap_rotary(0, &machine_position[3]);
        sim_wrap_rotary(1, &machine_position[4]);
        ++run_step_count;
        // 4. Overtravel ends the move and the run.
        if (overtravel()) return STEP_END_OVERTRAVEL;
        // 5-6. Cut and checks.
        sim_cut_and_check_step();
        // 7. Load check.
        load_check(move, step_length);
        // 8. Alarm position.
        const bool any_flag = sim_any_interference_flag() != 0;
        if ((rapid && material_removed && rapid_cut_check_active) || spindle_alarm() || hit_flag() || any_flag) {
            step_alarm = 1;
            sim_save_position_snapshot();
        }
        tool_line_pending = 1;
        // 10. State.
        if (!material_removed) {
            if (any_flag) step_cut_state = STEP_ALARM;
            else if (rapid) step_cut_state = STEP_NONE;
            else if (step_cut_state != STEP_AIR) step_cut_state = STEP_AIR;
        } else {
            step_cut_state = (rapid_cut_check_active || spindle_alarm() || hit_flag() || step_alarm) ? STEP_ALARM
                                                                                                     : STEP_CUTTING;
        }
        // 11. An alarm asks the check policy (the interference files come with the reports).
        if (step_cut_state == STEP_ALARM) report_alarm_step_files(j, n);
        if (step_cut_state == STEP_ALARM && sim_apply_pause_policy()) {
            outcome = STEP_END_ALARM;
            break;
        }
        worker_stop_flag = 0;
        // 13. Redraw.
        const int32_t mode = run_mode;
        const bool pending_view = view_redraw_request.load(std::memory_order_acquire) != 0;
        if ((mode == 1 || realtime_move || pending_view) &&
            (skip_view_count <= 1 || j == n || j % skip_view_count == 0)) {
            view_redraw_request.store(0, std::memory_order_release);
            sim_redraw_handshake();
        }
        if (aborted()) {
            outcome = STEP_END_ABORT;
            break;
        }
    }
    machine_move_start = machine_move_target = machine_position;
    return outcome;
}

int32_t sim_step_nurbs_move(const SimMove& move)
{
    realtime_move = 0;
    int32_t outcome = STEP_GO_ON;
    double u0 = 0.0, u1 = 0.0, span_length = 0.0;
    for (int32_t j = 0; outcome == STEP_GO_ON && sim_move_source.nurbs_span &&
                        sim_move_source.nurbs_span(j, &u0, &u1, &span_length) == 1;
         ++j) {
        if (!(u0 < u1)) continue;
        // Each span of the curve is a move of its own to the record of the feed sweeps.
        ++cut_step_path.move;
        cut_step_path.circle = 0;
        const int64_t c = sim_step_count(span_length, move_pitch_length);
        // The load check measures each point by its share of the span.
        const double point_length = span_length / static_cast<double>(c);
        double u_before = u0;
        for (int64_t k = 1; k <= c; ++k) {
            const double u = k == c ? u1 : u0 + static_cast<double>(k) * (u1 - u0) / static_cast<double>(c);
            double tip_before[3];
            for (int i = 0; i < 3; ++i) tip_before[i] = tool_tip_work_position[i];
            AxisPosition p = program_position;
            sim_move_source.nurbs_point(j, u, p);
            for (int i = 0; i < 3; ++i) program_position[i] = p[i];
            set_cut_attributes(move);
            sim_update_current_position();
            ++run_step_count;
            if (overtravel()) return STEP_END_OVERTRAVEL;
            step_removed_volume = 0.0;
            sim_clear_interference_flags();
            material_removed = 0;
            // The first step of a span comes from where the run stood (the span's start).
            announce_curve_step(j, u_before, u, tip_before, tool_tip_work_position, current_tool_axis);
            u_before = u;
            cut_with_current_tool(tool_tip_work_position, current_tool_axis);
            cut_step_path.between_count = 0;
            load_check(move, point_length);
            tool_line_pending = 1;
            bool alarm = false;
            if (!material_removed) {
                if (sim_any_interference_flag()) alarm = true;
                else step_cut_state = STEP_AIR;
            } else if (rapid_cut_check_active || spindle_alarm() || hit_flag() || step_alarm) {
                alarm = true;
            } else {
                step_cut_state = STEP_CUTTING;
                worker_stop_flag = 0;
            }
            if (alarm) {
                step_cut_state = STEP_ALARM;
                report_alarm_step_files(k, c);
                break;  // the rest of the span is skipped
            }
        }
        if (step_cut_state == STEP_ALARM && sim_apply_pause_policy()) outcome = STEP_END_ALARM;
        else if (aborted()) outcome = STEP_END_ABORT;
        else if (block_stop_mode == 2) sim_redraw_handshake();
    }
    worker_stop_flag = 0;
    if (outcome == STEP_GO_ON && block_stop_mode == 3) sim_redraw_handshake();
    machine_move_start = machine_move_target = machine_position;
    return outcome;
}
