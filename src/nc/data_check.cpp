// Data check (see data_check.h).
#include "nc/data_check.h"
#include "run/core_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine/kinematics.h"
#include "nc/alarm_log.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/machining_time.h"
#include "run/modal_state.h"
#include "nc/move_producer.h"
#include "nc/move_record.h"
#include "run/move_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/nurbs_blocks.h"
#include "nc/nurbs_transform.h"
#include "nc/position_routines.h"
#include "nc/process_table.h"
#include "nc/stock_clearance.h"
#include "nc/program_file.h"
#include "run/program_index.h"
#include "nc/program_load.h"
#include "nc/subprogram_levels.h"
#include "platform/platform.h"
#include "run/command_line_flags.h"
#include "run/plugin_exports.h"
#include "run/current_position.h"
#include "run/progress.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "platform/shell_files.h"
#include "run/axis_position.h"
#include "run/run_state.h"

NcCheckStatistics nc_check_statistics{};
int32_t checked_line_count = 0;
uint8_t d_codes_used[NC_CODE_FLAGS] = {};
uint8_t h_codes_used[NC_CODE_FLAGS] = {};
double max_feed = -9999999.0, max_cutting_feed = -9999999.0, min_feed = 9999999.0;
double max_spindle_speed = -9999999.0;

namespace {

constexpr double PI = 3.14159265358979323846;

// Distance of the tool point from each rotary axis after the previous move (the radius at the start
// of the next one).
double radii_before[2] = {0.0, 0.0};
// Millimetres per degree of each rotary axis over the move just finished, and its radii at the end.
double rotary_mm_per_degree[2] = {0.0, 0.0};

// Tool tip (work coordinates), tool axis and machine axes before the block just finished.
double tip_before[3] = {0.0, 0.0, 0.0};
double axis_before[3] = {0.0, 0.0, 1.0};
AxisPosition machine_before = {};
// Current position, tool tip and rotary radii at the new program position; the conversion factors
// take the mean of the radius before and after the move.
// machine_target, when given, is where the machine axes go (a move whose target is in machine
// coordinates): the program's position follows from them.
void update_position_and_radii(const AxisPosition* machine_target = nullptr)
{
    for (int32_t k = 0; k < 3; ++k) {
        tip_before[k] = tool_tip_work_position[k];
        axis_before[k] = current_tool_axis[k];
    }
    machine_before = machine_position;
    if (machine_target != nullptr) machine_position = *machine_target;
    update_current_position_hook();
    double radii_after[2] = {0.0, 0.0};
    if (machine_axis_count >= 4) kin_rotary_radii(machine_position, radii_after);
    for (int32_t r = 0; r < 2; ++r) {
        if (!std::isfinite(radii_after[r])) radii_after[r] = 0.0;
        rotary_mm_per_degree[r] = (radii_before[r] + radii_after[r]) * PI / 360.0;
        radii_before[r] = radii_after[r];
    }
}

// Change of rotary axis r over the move: the shortest route when the axis takes it.
double rotary_change(int32_t r)
{
    const double a = previous_axis_position[3 + r], b = axis_position[3 + r];
    if ((rotary_incremental_in_block >> r) & 1) return b - a;
    return rotary_stroke_flags[r] ? kin_rotary_delta(a, b) : b - a;
}

void reset_extents()
{
    NcCheckStatistics& s = nc_check_statistics;
    for (int32_t k = 0; k < 3; ++k) {
        s.all_program_max[k] = s.all_work_max[k] = s.cut_program_max[k] = s.cut_work_max[k] = -9999999.0;
        s.all_program_min[k] = s.all_work_min[k] = s.cut_program_min[k] = s.cut_work_min[k] = 9999999.0;
    }
}

void widen(double* mx, double* mn, int32_t k, double lo, double hi)
{
    if (hi > mx[k]) mx[k] = hi;
    if (lo < mn[k]) mn[k] = lo;
}

// How far the current tool reaches around its axis.
double tool_reach()
{
    const double r = std::max(tool_bound_radius, tool_cut_radius);
    return std::isfinite(r) && r > 0.0 ? r : 0.0;
}

// How far an arc in a plane that holds Z rises above its higher end and dips below its lower end
// (both 0 in the XY plane, where Z runs along the helix only): the arc passes the angle at which
// Z is greatest (least) about its centre or not. The sense of the sweep is the arc's own, as the
// run turns it: clockwise (kind 2) from the first plane axis away from the second, counter-clockwise
// (kind 3) towards it. A half circle ends where either sense would carry it; only its kind tells
// whether it passes over the top or under the bottom.
void arc_rise_and_dip(int32_t a, int32_t b, int32_t kind, const double st[3], const double en[3],
                      const double centre[3], double sweep, double& rise, double& dip)
{
    rise = dip = 0.0;
    const int32_t zi = a == 2 ? 0 : b == 2 ? 1 : -1;
    if (zi < 0 || !(sweep > 0.0)) return;
    const double u0[2] = {st[a] - centre[a], st[b] - centre[b]};
    const double r = std::hypot(u0[0], u0[1]);
    if (!(r > 0.0) || !std::isfinite(r)) return;
    const double sense = kind == 2 ? -1.0 : 1.0;
    const double two_pi = 2.0 * std::acos(-1.0);
    const double start_angle = std::atan2(u0[1], u0[0]);
    // Whether the sweep from the start reaches the angle (within a micro-radian).
    auto passes = [&](double angle) {
        double t = std::fmod(sense * (angle - start_angle), two_pi);
        if (t < 0.0) t += two_pi;
        return t > 1e-6 && t < sweep - 1e-6;
    };
    const double quarter = 0.25 * two_pi;
    const double top_angle = zi == 0 ? 0.0 : quarter;
    const double high = std::max(st[2], en[2]), low = std::min(st[2], en[2]);
    const double zc = centre[2];
    if (passes(top_angle)) rise = std::max(0.0, zc + r - high);
    if (passes(top_angle + 2.0 * quarter)) dip = std::max(0.0, low - (zc - r));
}

// Degrees of rotary axis travel per chord of a rapid that turns a rotary axis, and the most chords.
constexpr double ROTARY_CHORD_DEGREES = 1.0;
constexpr int32_t ROTARY_CHORDS_MAX = 360;

// A straight rapid that turns a rotary axis (without tool centre point control) moves the machine
// axes straight from where they stood to where they end, as the run steps it: the tool tip then
// runs along a curve about the rotary axes, not along the straight line between its ends. The fit
// gets that curve as chords a degree of rotary travel apart. False when the move is not of that
// kind (the fit takes it as it stands).
bool fit_rotary_rapid(const NcFitMove& m)
{
    if (!nc_stock_fit_wanted || m.cut || !m.straight || machine_axis_count != 5 || tcp_mode != 0) return false;
    // Where the program's coordinates do not map straight onto the machine axes (a tilted plane,
    // polar or cylindrical interpolation), only a machine-coordinate move steps the machine axes
    // straight.
    if (machine_coordinate_move != 2 && (tilted_plane_state == 1 || osp_coordinate_mode || cylindrical_interpolation))
        return false;
    double turn[2];
    double most = 0.0;
    for (int32_t r = 0; r < 2; ++r) {
        turn[r] = rotary_change(r);
        if (!std::isfinite(turn[r])) return false;
        most = std::max(most, std::fabs(turn[r]));
    }
    if (!(most > 1e-9)) return false;
    for (int32_t k = 0; k < 5; ++k)
        if (!std::isfinite(machine_before[k]) || !std::isfinite(machine_position[k])) return false;
    const int32_t n = std::min(ROTARY_CHORDS_MAX, std::max(2, int32_t(std::ceil(most / ROTARY_CHORD_DEGREES))));
    NcFitMove chord = m;
    for (int32_t i = 1; i <= n; ++i) {
        const double t = double(i) / double(n);
        AxisPosition at = machine_position;
        for (int32_t k = 0; k < 3; ++k) at[k] = machine_before[k] + t * (machine_position[k] - machine_before[k]);
        for (int32_t r = 0; r < 2; ++r) at[3 + r] = machine_before[3 + r] + t * turn[r];
        double tip[3], axis[3];
        if (i == n) {
            for (int32_t k = 0; k < 3; ++k) {
                tip[k] = m.end[k];
                axis[k] = m.axis[k];
            }
        } else {
            kin_tool_tip_from_machine_axes(at, tip, axis);
        }
        for (int32_t k = 0; k < 3; ++k) {
            chord.end[k] = tip[k];
            chord.axis[k] = axis[k];
            chord.lo[k] = std::min(chord.start[k], tip[k]);
            chord.hi[k] = std::max(chord.start[k], tip[k]);
        }
        nc_fit_add_move(chord);
        for (int32_t k = 0; k < 3; ++k) {
            chord.start[k] = chord.end[k];
            chord.axis_before[k] = chord.axis[k];
        }
    }
    return true;
}

// Extents of the move just finished into the all-moves sets (all) and the cutting sets (cut); the
// move also goes to the record of the fitted stock.
void add_extents(bool all, bool cut)
{
    NcCheckStatistics& s = nc_check_statistics;
    double lo[3], hi[3];
    double rise = 0.0, dip = 0.0;
    if (motion_kind == 2 || motion_kind == 3) {
        const int32_t a = plane_axis_first, b = plane_axis_second, n = plane_normal_axis;
        const double st[3] = {previous_axis_position[0], previous_axis_position[1], previous_axis_position[2]};
        const double en[3] = {axis_position[0], axis_position[1], axis_position[2]};
        geom_arc_extent_in_plane(a, b, n, motion_kind, st, en, arc_centre_axis, arc_radius, arc_sweep_angle, lo, hi);
        const double shift = -double(current_tool_length) + (tool_length_comp_active ? tool_length_offset : 0.0);
        lo[n] += shift;
        hi[n] += shift;
        arc_rise_and_dip(a, b, motion_kind, st, en, arc_centre_axis, arc_sweep_angle, rise, dip);
    } else if (motion_kind == 132) {
        // Every control point, with the tool length taken off on the tool-length axis.
        for (int32_t k = 0; k < 3; ++k) lo[k] = hi[k] = axis_position[k];
        const int32_t ax = xy_plane_first_axis, ay = xy_plane_second_axis, az = xy_plane_normal_axis;
        const double shift = -double(current_tool_length) + (tool_length_comp_active ? tool_length_offset : 0.0);
        for (int32_t i = 0; nurbs_allocated && i < nurbs_point_count; ++i) {
            double p[3];
            p[ax] = nurbs_control_x[i];
            p[ay] = nurbs_control_y[i];
            p[az] = nurbs_control_z[i];
            if (tool_length_axis >= 0 && tool_length_axis < 3) p[tool_length_axis] += shift;
            for (int32_t k = 0; k < 3; ++k) {
                if (p[k] < lo[k]) lo[k] = p[k];
                if (p[k] > hi[k]) hi[k] = p[k];
            }
        }
    } else {
        // The tool tip from the kinematics (rotary tables turn it away from the programmed point).
        for (int32_t k = 0; k < 3; ++k) lo[k] = hi[k] = tool_tip_work_position[k] - active_work_offset[k];
    }
    NcFitMove m{};
    m.cut = cut;
    m.straight = motion_kind == 0 || motion_kind == 1;
    m.reach = tool_reach();
    m.line = executed_line_number < 0 ? -executed_line_number : executed_line_number;
    m.rise = rise;
    m.dip = dip;
    m.height_programmed = machine_move_axes[2] != 0;
    // Where the tip stands when the program says Z0: the work offset with the tool length term the
    // tip stands off the programmed point by (the programmed point and the tip differ by both).
    m.zero_height = tool_tip_work_position[2] - axis_position[2];
    for (int32_t k = 0; k < 3; ++k) {
        m.start[k] = tip_before[k];
        m.end[k] = tool_tip_work_position[k];
        m.axis_before[k] = axis_before[k];
        m.axis[k] = current_tool_axis[k];
        m.lo[k] = lo[k] + active_work_offset[k];
        m.hi[k] = hi[k] + active_work_offset[k];
    }
    if (motion_kind == 132) {
        // A curve's extents come from its control points: measured against its ends as they stand.
        m.rise = m.hi[2] - std::max(m.start[2], m.end[2]);
        m.dip = std::min(m.start[2], m.end[2]) - m.lo[2];
    }
    if (!fit_rotary_rapid(m)) nc_fit_add_move(m);
    for (int32_t k = 0; k < 3; ++k) {
        const double w = active_work_offset[k];
        if (all) {
            widen(s.all_program_max, s.all_program_min, k, lo[k], hi[k]);
            widen(s.all_work_max, s.all_work_min, k, lo[k] + w, hi[k] + w);
        }
        if (cut) {
            widen(s.cut_program_max, s.cut_program_min, k, lo[k], hi[k]);
            widen(s.cut_work_max, s.cut_work_min, k, lo[k] + w, hi[k] + w);
        }
    }
}

void select_tool(int32_t n)
{
    tool_select_current(n, work_pitch);
    // The selected tool is the current one from here on (a number outside the table keeps the
    // tool, as the selection itself does), so that each process is listed with its own tool.
    if (tool_magazine_in_range(n)) current_tool_number = n;
    if (data_check_mode == NC_CHECK_DATA) {
        // The machine stops for the change: the pending chain ends and its time stays with the
        // process that cut it.
        nc_flush_time_segment();
        g0_time += double(tool_change_time);
        rapid_time += double(tool_change_time);
        // Beyond the table the last entry takes the time of every further process.
        if (process_times[nc_process_slot()] > 0.0 && process_count < PROCESS_MAX) ++process_count;
    }
}

void handle_tool_change()
{
    if (block_tool_number < 0 || tool_change_step_count > 0) return;
    const bool m6 = block_m_code == 6;
    if (atc_type == ATC_WAIT2 && m6 && requested_tool_number > 0) {
        const int32_t standby = standby_tool_number;
        select_tool(standby);
        standby_tool_number = block_tool_number;
    } else if ((atc_type == ATC_WAIT2 && m6) || atc_type == ATC_DIRECT || m6 || reader_plugin_index >= 0) {
        select_tool(block_tool_number);
    } else {
        // T2 waits in the pot; the tool word stays the block's, as in the run, so that an M6 of a
        // later block (T2 ... M6, as most programs write it) changes to it. Cleared here, the M6
        // found no tool: the report lost the change's time and its process row while the run cut
        // with T2.
        standby_tool_number = block_tool_number;
        if (data_check_mode == NC_CHECK_DATA) process_tools[nc_process_slot()] = current_tool_number;
        return;
    }
    block_tool_number = -1;
    if (data_check_mode == NC_CHECK_DATA) process_tools[nc_process_slot()] = current_tool_number;
}

// A tool length change kept in machine coordinates (G49 under G49MODE KEEP): as in the run, the
// blocks up to the next axis word take their positions from where the machine stands and are not
// counted. Returns 0 for a block passed over that way.
bool follow_machine_after_length_change()
{
    if (offset_recompute_state == 2) {
        offset_recompute_state = 0;
        return true;
    }
    if (offset_recompute_state != 1) return true;
    if (tilted_plane_state == 1) {
        tool_length_offset_copy = 0.0;
        return false;
    }
    if (block_command == 354) {
        nc_rederive_from_machine();
        offset_recompute_state = 0;
        return false;
    }
    const bool cancel = block_command == 69 || block_command == 255 || (block_command == 126 && dialect_osp);
    if (!cancel) {
        if (tool_length_offset_copy != 0.0) nc_rederive_from_machine();
        return false;
    }
    offset_recompute_state = 0;
    return true;
}

void rapid_statistics()
{
    nc_flush_time_segment();
    const double dx = axis_position[0] - previous_axis_position[0];
    const double dy = axis_position[1] - previous_axis_position[1];
    const double dz = axis_position[2] - previous_axis_position[2];
    const double da = rotary_change(0) * rotary_mm_per_degree[0];
    const double db = rotary_change(1) * rotary_mm_per_degree[1];
    const double path = std::sqrt(dx * dx + dy * dy + dz * dz + da * da + db * db);
    if (!(path > 0.0)) return;
    g0_path_length += path;
    rapid_path_length += path;
    int32_t axis = 2;
    const double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
    if (ax > ay && ax > az) axis = 0;
    else if (ay > ax && ay > az) axis = 1;
    const double d = axis == 0 ? ax : axis == 1 ? ay : az;
    const double t = nc_move_time(d, 0.0, double(rapid_feedrates[axis]) / 60.0, 0.0, double(rapid_accelerations[axis]));
    rapid_time += t;
    g0_time += t;
    nc_add_process_time(t);
}

void move_statistics()
{
    const double feed = block_feed;
    if (motion_kind == 1) {
        double d[3];
        for (int32_t k = 0; k < 3; ++k) d[k] = axis_position[k] - previous_axis_position[k];
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 0.0) nc_add_feed_move(len, d, d, feed);
    } else if (motion_kind == 2 || motion_kind == 3) {
        const double zero[3] = {0, 0, 0};
        const int32_t n = plane_normal_axis;
        const double dn = axis_position[n] - previous_axis_position[n];
        const double len = std::sqrt(dn * dn + arc_length * arc_length);
        if (len > 0.0) nc_add_feed_move(len, zero, zero, feed);
    } else if (motion_kind == 132) {
        const double zero[3] = {0, 0, 0};
        const double len = nc_nurbs_total_length();
        if (len > 0.0) nc_add_feed_move(len, zero, zero, feed);
    }
    if (feed > 0.0) {
        if (feed > max_feed) max_feed = feed;
        if (feed < min_feed) min_feed = feed;
        if (feed < rapid_feedrate_threshold && feed > max_cutting_feed) max_cutting_feed = feed;
    }
    // Dwell at the bottom of a boring or spot-facing cycle.
    if (motion_kind == 1 && (canned_cycle_code == 76 || canned_cycle_code == 82 || canned_cycle_code == 88 ||
                             canned_cycle_code == 89)) {
        const int32_t n = plane_normal_axis;
        if (axis_position[n] < previous_axis_position[n]) {
            const double p = cycle_words[CYCLE_P];
            feed_time += p;
            cutting_time += p;
            nc_add_process_time(p);
        }
    }
}

void mode1_statistics()
{
    if (dwell_block) {
        nc_flush_time_segment();
        const double p = cycle_words[CYCLE_P];
        if (motion_kind == 0) {
            g0_time += p;
            rapid_time += p;
        } else {
            feed_time += p;
            cutting_time += p;
        }
        nc_add_process_time(p);
        return;
    }
    if (active_d_code > 0 && active_d_code < NC_CODE_FLAGS) d_codes_used[active_d_code] = 1;
    if (active_h_code > 0 && active_h_code < NC_CODE_FLAGS) h_codes_used[active_h_code] = 1;
    if (requested_tool_number >= 0 && tools_used && requested_tool_number < tool_table_entry_count)
        tools_used[requested_tool_number] = 1;
    if (!block_has_motion) return;
    // The tool in the spindle cuts with every feed move, also when no T word called it.
    if (motion_kind != 0 && current_tool_number >= 0 && tools_used && current_tool_number < tool_table_entry_count)
        tools_used[current_tool_number] = 1;
    if (motion_kind == 0)
        rapid_statistics();
    else
        move_statistics();
}

}  // namespace

void nc_run_data_check()
{
    data_check_running = 1;
    const int32_t mode = data_check_mode;
    if (run_type_memory) nc_load_and_index_program();
    const AxisPosition saved_position = program_position;
    const AxisPosition saved_offset = active_work_offset;
    // The program's work offset selections (G54-G59, G54.1) and data settings (G10) hold for the
    // check only: the selection and the table in force before it come back at its end.
    const int32_t saved_offset_index = work_offset_index;
    const std::vector<AxisPosition> saved_offset_table(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT);
    const int32_t saved_tool = current_tool_number, saved_standby = standby_tool_number;
    const AxisPosition saved_machine = machine_position, saved_machine_target = machine_move_target;
    reset_extents();
    nc_reset_stock_fit_moves();
    if (mode == NC_CHECK_DATA) {
        nc_reset_machining_time();
        for (uint8_t& f : d_codes_used) f = 0;
        for (uint8_t& f : h_codes_used) f = 0;
        if (tools_used)
            for (int32_t i = 0; i < tool_table_entry_count; ++i) tools_used[i] = 0;
        max_feed = max_cutting_feed = max_spindle_speed = -9999999.0;
        min_feed = 9999999.0;
        nc_start_process_table(1, current_tool_number);
    }
    update_position_and_radii();
    nc_reset_state();
    data_check_mode = mode;  // the reset clears it; the parser marks the codes it meets by it
    // The spindle maximum counts the S words read: a program without one has none (not 0).
    constexpr int32_t no_s_word = INT32_MIN;
    if (mode == NC_CHECK_DATA) spindle_speed_word = no_s_word;
    if (nc_file_stream) std::fclose(nc_file_stream);
    nc_file_stream = reader_plugin_index < 0 ? app_open_file(nc_file_path, "rb") : nullptr;
    const bool reader_opened = reader_plugin_index >= 0 && plugin_open_nc_program_hook && plugin_open_nc_program_hook();
    if (nc_file_stream) {
        std::string folder;
        app_get_drive_and_directory(nc_file_path, folder);
        std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s", folder.c_str());
    }
    bool ever_started = program_started != 0;
    if (!nc_file_stream && reader_plugin_index < 0) {
        plat_show_message(PLAT_MESSAGE_ERROR, "Check Data", "データチェック", "The NC program cannot be opened",
                          "NCプログラムを開けません");
        program_state = 2;
        ever_started = true;
    }
    while (program_state < 2) {
        // As in the run, a block's machine-coordinate target starts from where the machine stands:
        // the axes it does not name stay there.
        machine_move_target = machine_position;
        nc_next_move();
        if (nc_error_code > 0) break;
        if (mode == NC_CHECK_DATA && spindle_speed_word != no_s_word && spindle_speed_word > max_spindle_speed)
            max_spindle_speed = spindle_speed_word;
        if (program_started) ever_started = true;
        if (!program_started || block_skipped) continue;
        handle_tool_change();
        if (block_command == 92) continue;
        if (!follow_machine_after_length_change()) continue;
        nc_finish_block_position();
        if (motion_kind == 132 && block_has_motion) nc_transform_nurbs_points();
        if (nc_error_code > 0) break;
        // A switch of cylindrical interpolation turns the position as the run turns it, and its
        // cancel ends the interpolation for the blocks after it; the switching block moves nothing.
        if (nc_apply_cylindrical_switch()) {
            move_start = move_end;
            block_has_motion = 0;
        }
        // A move whose target is in machine coordinates (the second leg of a reference return,
        // G53): the machine axes go straight to the target, as in the run, and the tool tip and the
        // program's position follow from them (on the sample machine the spindle goes home and the
        // tip a tool's length below it), not from the programmed point.
        const bool machine_move = machine_coordinate_move == 2;
        if (machine_move) block_has_motion = 1;
        program_position = axis_position;
        update_position_and_radii(machine_move ? &machine_move_target : nullptr);
        if (mode == NC_CHECK_DATA) mode1_statistics();
        if (!block_has_motion && !dwell_block) continue;
        // A feed with no tool in the spindle cuts nothing: the check says so, as the run does.
        if (block_has_motion && motion_kind != 0 && current_tool_number == 0 && !current_tool.defined)
            tool_warn_empty_spindle_feed(executed_line_number < 0 ? -executed_line_number : executed_line_number);
        const bool cut = motion_kind >= 1 && block_feed < rapid_feedrate_threshold;
        if (block_has_motion) add_extents(mode == NC_CHECK_DATA, cut);
    }
    nc_fit_end_of_program();
    if (!ever_started && nc_error_code <= 0) nc_error_code = 3;
    if (nc_file_stream) std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    if (reader_opened && plugin_close_nc_program_hook) plugin_close_nc_program_hook();
    if (!tool_from_comment) {
        tool_select_current(saved_tool, work_pitch);
        current_tool_number = saved_tool;
        standby_tool_number = saved_standby;
    }
    nc_flush_time_segment();
    checked_line_count = nc_line_number;
    program_position = saved_position;
    machine_position = saved_machine;
    machine_move_target = saved_machine_target;
    std::copy(saved_offset_table.begin(), saved_offset_table.end(), work_offsets);
    work_offset_index = saved_offset_index;
    kin_activate_work_offset();
    active_work_offset = saved_offset;
    update_current_position_hook();
    nc_close_alarm_log();
    const int32_t error = nc_error_code;
    const char error_character = invalid_character;
    const int32_t column = error_column;
    const int32_t too_long_as_read = nc_line_too_long_as_read;
    const int32_t jump_line = goto_line_number;
    char jump_target[sizeof goto_target_label];
    std::memcpy(jump_target, goto_target_label, sizeof jump_target);
    // The refused line's text and the jump's, for a refusal that names its block.
    static char error_line[NC_LINE_BUFFER_SIZE];
    static char jump_text[NC_LINE_BUFFER_SIZE];
    std::memcpy(error_line, nc_line_buffer, sizeof error_line);
    std::memcpy(jump_text, goto_line_text, sizeof jump_text);
    // The G and M codes met, the interpreter's alarms and the codes it did not read stay for the
    // report and the summary, as the other statistics do.
    nc_reset_state_keeping_notes();
    nc_error_code = error;
    if (error > 0) {
        // A line too long is told as the run tells it (as read, or after the REPLACE rules).
        nc_line_too_long_as_read = too_long_as_read;
        // The report of the error names the line and the character the check stopped at.
        nc_line_number = checked_line_count;
        invalid_character = error_character;
        error_column = column;
        // ... and a jump whose target never came, its line and target.
        goto_line_number = jump_line;
        std::memcpy(goto_target_label, jump_target, sizeof jump_target);
        std::memcpy(nc_line_buffer, error_line, sizeof error_line);
        std::memcpy(goto_line_text, jump_text, sizeof jump_text);
    }
    data_check_mode = mode;
    data_check_running = 0;
}
