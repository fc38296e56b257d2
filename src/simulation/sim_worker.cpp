#include "simulation/sim_worker.h"
#include "simulation/status_texts.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "machine/kinematics.h"
#include "simulation/check_policy.h"
#include "run/current_position.h"
#include "simulation/mode_blocks.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "run/run_state.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/tool_report.h"
#include "simulation/worker_state.h"
#include "nc/process_table.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/block_stop.h"
#include "nc/frame_state.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "nc/tool_offsets.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/worker_flags.h"
#include "simulation/move_source.h"
#include "simulation/run_policy.h"
#include "workmodel/work_cut_threads.h"

namespace {

bool aborted() { return abort_requested.load(std::memory_order_acquire) != 0; }

void show_block_line(int32_t line_number, const char* text)
{
    panel_block_state = 2;
    panel_block_line = sim_block_line_number(line_number);
    sim_set_panel_block_text(text);
    panel_block_level = sim_current_block_level();
}

// The block that refused the program, on the panel and in the snapshot: the line the fetch stopped
// at, or for a jump whose target never came, the jump's own line and text (the fetch is then past
// the end of the program).
void show_refused_block()
{
    const bool jump = nc_error_code == NC_ERROR_GOTO_TARGET && goto_line_number > 0;
    const int32_t line = jump ? goto_line_number : nc_line_number;
    const char* text = jump ? goto_line_text : nc_line_buffer;
    show_block_line(line, text);
    sim_publish_block_line(line, text, realtime_move);
}

// Hold before a block: publishes the held line and waits until resumed; 0 when aborted meanwhile.
int32_t hold_at_block(const char* line)
{
    show_block_line(nc_line_number, line);
    sim_publish_snapshot(1);
    hold_blink_phase.store(1, std::memory_order_release);
    worker_paused.store(1, std::memory_order_release);
    while (worker_paused.load(std::memory_order_acquire) != 0) {
        if (aborted()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    hold_next_block.store(0, std::memory_order_release);
    return aborted() ? 0 : 1;
}

bool is_grouped(int32_t n) { return n >= 0 && n < TOOL_LAYOUT_ENTRIES && tool_layout_flags[n] != 0; }

void group_test(int32_t n)
{
    if (is_grouped(n)) {
        if (current_tool_number == 0 || is_grouped(current_tool_number)) group_tool_shift_active = 1;
        group_tool_change_from = current_tool_number;
    }
}

// The tool line of the tool report.
void write_tool_line() { report_write_tool_line(); }

}  // namespace

int32_t sim_process_boundary()
{
    if (!process_save_enabled) return SIM_OK;
    if (process_index < 0) process_index = 0;
    // The saves count the processes from the first one that cut: processes before it (a first
    // travel, tools changed for others) take no number, their entry goes on with the next tool.
    // From there on every process takes one, and saves only when it cut. The report's process
    // rows count every process and may differ from these numbers.
    if (process_index == 0 && !sim_process_cut_flag(0)) return SIM_OK;
    if (process_index + 1 >= PROCESS_MAX) return SIM_ERR_PROCESS_FULL;
    const int32_t finished = process_index;
    ++process_index;
    if (sim_process_cut_flag(finished) && process_save_hook) {
        char name[512];
        std::snprintf(name, sizeof name, "%s_%03d_T%03d.DME", process_save_base, process_index,
                      process_tool_numbers[finished]);
        (process_save_hook(name) == 1 ? process_saves_written : process_saves_failed).emplace_back(name);
    }
    return SIM_OK;
}

void sim_handle_tool_change(const SimMove& move)
{
    const int32_t t = move.tool_number;
    if (atc_type == ATC_WAIT2) {
        if (move.m_code == 6 && move.requested_tool >= 0) {
            group_test(standby_tool_number);
            write_tool_line();
            step_cut_state = STEP_NONE;
            const int32_t r = sim_process_boundary();
            if (r < 0) run_end_error = r;
            current_tool_number = standby_tool_number;
            tool_select_current(current_tool_number, work_pitch);
            standby_tool_number = t;
            kin_tool_tip_from_machine_axes(machine_position, tool_tip_work_position, current_tool_axis);
            tool_display_repaint_requested.store(1, std::memory_order_release);
        } else if (move.m_code != 6 && standby_tool_number != t) {
            standby_tool_number = t;
            tool_display_repaint_requested.store(2, std::memory_order_release);
        }
        if (!(move.m_code == 6 && move.requested_tool < 0)) {
            if (process_index >= 0 && process_index < PROCESS_MAX)
                process_tool_numbers[process_index] = current_tool_number;
            return;
        }
    }
    if (atc_type == ATC_DIRECT || move.m_code == 6) {
        group_test(t);
        standby_tool_number = t;
        write_tool_line();
        step_cut_state = STEP_NONE;
        const int32_t r = sim_process_boundary();
        if (r < 0) run_end_error = r;
        current_tool_number = t;
        tool_select_current(t, work_pitch);
        tool_display_repaint_requested.store(1, std::memory_order_release);
        block_tool_number = -1;
        if (controller_dialect == 11 || dialect_siemens) nc_compute_control_point_offset();
        sim_update_current_position();
    } else if (standby_tool_number != t) {
        standby_tool_number = t;
        tool_display_repaint_requested.store(2, std::memory_order_release);
    }
    if (process_index >= 0 && process_index < PROCESS_MAX) process_tool_numbers[process_index] = current_tool_number;
}

double sim_rotary_change(int32_t axis, double from, double to)
{
    return rotary_stroke_flags[axis] ? kin_rotary_delta(from, to) : to - from;
}

void sim_wrap_rotary(int32_t axis, double* angle)
{
    if (rotary_stroke_flags[axis] && rotary_range_set[axis])
        kin_wrap_angle_into_range(angle, rotary_ranges[axis][0], rotary_ranges[axis][1]);
}

namespace {

bool heidenhain() { return controller_dialect == 11 || dialect_heidenhain; }

void set_move_end_rotary(SimMove& move, int32_t axis, double value)
{
    axis_position[axis] = block_program_position[axis] = move_end[axis] = value;
    move.end[axis] = value;
}

// HEIDENHAIN: inside a tilted plane the first motion block turns the rotary axes to the plane.
void heidenhain_rotary_targets(SimMove& move)
{
    if (!heidenhain() || !tilted_plane_changed || !move.has_motion || move.block_command == 682) return;
    const bool at_targets =
        machine_position[3] == plane_rotary_targets[0] && machine_position[4] == plane_rotary_targets[1];
    if (at_targets && !rotary_word_in_block) {
        plane_rotary_move = 0;
        return;
    }
    plane_rotary_move = 1;
    for (int k = 0; k < 2; ++k)
        if (!rotary_word_in_block)
            set_move_end_rotary(move, 3 + k, plane_rotary_targets[k] - active_work_offset[3 + k]);
}

// G68.2 and G254: the machine position the plane needs and the program position at it. 1 when the
// block goes on to be moved, 0 when it ends here.
int32_t plane_positioning(SimMove& move)
{
    const bool turn = heidenhain() || dialect_siemens;
    AxisPosition at = machine_position;
    if (turn) {
        double axis[3];
        sim_tilted_plane_tool_axis(axis);
        const double previous[2] = {machine_position[3], machine_position[4]};
        double rot[2];
        kin_solve_rotary_angles(axis, previous, rotary_range_set, rotary_ranges[0], rotary_ranges[1], rot);
        plane_machine_position = machine_position;
        plane_machine_position[3] = plane_rotary_targets[0] = rot[0];
        plane_machine_position[4] = plane_rotary_targets[1] = rot[1];
        at = plane_machine_position;
    }
    kin_tool_tip_from_machine_axes(at, tool_tip_work_position, current_tool_axis);
    if (move.block_command == 682 && current_tool_length != 0.0f)
        for (int i = 0; i < 3; ++i)
            tool_tip_work_position[i] += static_cast<double>(current_tool_length) * current_tool_axis[i];
    double q[3];
    kin_work_to_program_coords(tool_tip_work_position, q);
    for (int i = 0; i < 3; ++i) program_position[i] = q[i];
    move_end = program_position;
    if (!dialect_siemens && move.block_command == 682 && sim_move_source.finish) sim_move_source.finish(move);
    machine_move_start = machine_move_target = machine_position;
    if (!turn && move.block_command == 682) return 0;
    if (!turn) program_position[2] += static_cast<double>(current_tool_length);
    move_end = axis_position = program_position;
    if (tool_length_comp_active && tool_length_axis >= 0 && tool_length_axis < 3)
        move_end[tool_length_axis] -= tool_length_offset;
    move.end = axis_position;
    if (!turn) return 0;
    if (dialect_siemens) {
        for (int k = 0; k < 2; ++k)
            set_move_end_rotary(move, 3 + k, plane_rotary_targets[k] - active_work_offset[3 + k]);
        plane_rotary_move = 1;
        for (int k = 0; k < 2; ++k)
            move_delta[3 + k] = sim_rotary_change(k, previous_axis_position[3 + k], axis_position[3 + k]);
    }
    return move.has_motion ? 1 : 0;
}

// G53.1 and G53.6: the machine target that turns the tool to the plane's axis (for G53.6 with
// the tool tip kept in place).
void machine_axis_target(SimMove& move)
{
    double axis[3], rot[2];
    sim_tilted_plane_tool_axis(axis);
    for (int i = 0; i < 3; ++i) current_tool_axis[i] = axis[i];
    sim_plane_rotary_values(axis, rot);
    AxisPosition target = machine_position;
    target[3] = rot[0];
    target[4] = rot[1];
    if (move.block_command == 536) {
        double tip[3], dir[3], xyz[3];
        kin_tool_tip_from_machine_axes(machine_position, tip, dir);
        kin_machine_axes_from_tool_tip(tip, rot[0], rot[1], xyz);
        for (int i = 0; i < 3; ++i) target[i] = xyz[i];
    }
    move.machine_target = machine_move_target = target;
}

}  // namespace

namespace {

int32_t prepare(SimMove& move, bool for_path)
{
    const bool machine_block = move.block_command == 531 || move.block_command == 536;
    heidenhain_rotary_targets(move);
    // Weights and changes.
    rotary_radii_start[0] = rotary_radii_end[0];
    rotary_radii_start[1] = rotary_radii_end[1];
    if (machine_block) machine_axis_target(move);
    else sim_machine_axes_of(move.end, machine_move_target);
    // Machine-axis interpolation of a programmed move: the axes go straight to where the program
    // puts them.
    if (machine_axis_interpolation && !machine_block && move.machine_move != 2) move.machine_target = machine_move_target;
    if (machine_axis_count == 5 && rotary_type != ROTARY_NONE) kin_rotary_radii(machine_move_target, rotary_radii_end);
    for (int i = 0; i < 3; ++i) move_delta[i] = move.end[i] - move.start[i];
    // An axis written as an increment turns by the amount written (IC+360 is a whole turn).
    for (int k = 0; k < 2; ++k)
        move_delta[3 + k] = ((rotary_incremental_in_block >> k) & 1) ? move.end[3 + k] - move.start[3 + k]
                                                                     : sim_rotary_change(k, move.start[3 + k], move.end[3 + k]);
    for (int k = 0; k < 2; ++k)
        rotary_degree_weights[k] = sim_rotary_degree_weight(rotary_radii_start[k], rotary_radii_end[k]);
    if (move.block_command == 682 || move.block_command == 254) {
        if (!plane_positioning(move)) return 0;
    }
    // Skip rules.
    const bool arc = move.kind == 2 || move.kind == 3;
    const bool machine_move = move.machine_move == 2 || machine_block;
    if (!machine_move && !move.has_motion && !(arc && move.arc_length > 0.0 && tilted_plane_changed)) return 0;
    if (!tilted_plane_state && !tilted_plane_changed && !machine_axis_interpolation && !machine_move &&
        (move.kind == 0 || move.kind == 1) &&
        !sim_tcp_rotation_pending()) {
        bool any = false;
        for (int i = 0; i < 5; ++i) any = any || move_delta[i] != 0.0;
        if (!any) return 0;
    }
    if (tilted_plane_changed && !move.has_motion && !machine_move && canned_cycle_code == NC_NO_CYCLE) return 0;
    if (arc && !(move.arc_length > 0.0)) return 0;
    // End values: a shortest-route axis ends where its change leads (within its range).
    for (int k = 0; k < 2; ++k) {
        if (!rotary_stroke_flags[k]) continue;
        double end = move.start[3 + k] + move_delta[3 + k];
        sim_wrap_rotary(k, &end);
        move.end[3 + k] = end;
    }
    if (for_path) return 1;
    if (tool_change_step_count == 0) {
        if (move_delta[3] != 0.0 && rotary_axis_locked[0]) nc_error_code = 8;
        else if (move_delta[4] != 0.0 && rotary_axis_locked[1]) nc_error_code = 9;
        if (nc_error_code > 0) return -1;
    }
    rapid_cut_check_active =
        (rapid_check_mode >= 1 && (move.kind == 0 || move.feed >= rapid_feedrate_threshold)) ? 1 : 0;
    return 1;
}

}  // namespace

int32_t sim_prepare_move(SimMove& move) { return prepare(move, false); }

int32_t sim_prepare_path_move(SimMove& move) { return prepare(move, true); }

void sim_run_worker()
{
    const WorkCutThreadsScope cut_threads;  // the cut's helper threads live as long as the run
    worker_running.store(1, std::memory_order_release);
    // 1. Start of the run.
    rotary_radii_start[0] = rotary_radii_start[1] = rotary_radii_end[0] = rotary_radii_end[1] = 1.0;
    sim_reset_tool_measurements();
    realtime_move = 0;
    step_cut_state = STEP_CUTTING;
    interference_snapshot_taken = 0;
    worker_stop_flag = 0;
    run_end_reason = RUN_END_NONE;
    run_end_error = SIM_OK;
    run_step_count = run_move_count = 0;
    process_index = 0;
    for (int32_t i = 0; i < PROCESS_MAX; ++i) process_cut_flags[i] = process_tool_numbers[i] = 0;
    // The first process is cut by the tool in the spindle at the start.
    process_tool_numbers[0] = current_tool_number;
    process_saves_written.clear();
    process_saves_failed.clear();
    skip_redraw_line = 0;
    overtravel_axis = -1;
    panel_block_state = 0;

    int32_t reason = RUN_END_NONE;
    bool opened = false;
    SimMove move{};
    bool line_held = false;
    if (!(move_pitch_length > 0.0) || !std::isfinite(move_pitch_length)) {
        run_end_error = SIM_ERR_BAD_PITCH;
        reason = RUN_END_NC_ERROR;
    } else {
        const int32_t r = sim_move_source.open();
        opened = true;
        if (r != SIM_OK) {
            run_end_error = r < 0 ? r : SIM_ERR_NO_PROGRAM;
            reason = RUN_END_NC_ERROR;
        }
    }
    const bool started = reason == RUN_END_NONE;
    if (reason == RUN_END_NONE) {
        // The offset the interpreter's reset started the run in, and the table then.
        sim_record_run_start_offsets();
        sim_update_current_position();
        run_start_machine_position = machine_position;
        machine_move_start = machine_move_target = machine_position;
        sim_publish_snapshot(0);
    }

    // 2. Block loop.
    while (reason == RUN_END_NONE) {
        if (aborted()) {
            reason = RUN_END_ABORTED;
            break;
        }
        // Fetch, with the hold test of the next line when a pause or a block stop asks for it.
        if (!line_held && (pause_requested.load(std::memory_order_acquire) != 0 ||
                           hold_next_block.load(std::memory_order_acquire) != 0 || block_stop_mode != 0)) {
            const char* line = nullptr;
            if (sim_move_source.peek_line && sim_move_source.peek_line(&line) == 1) {
                line_held = true;
                // The test also passes the block's comments on, so it runs in every run. A batch run
                // goes on past a block stop (M00, single block...), which nobody waits for there; a
                // hold the user asked for (the stop key, the STOP cell) holds it as any run.
                const bool hold_asked = pause_requested.load(std::memory_order_acquire) != 0 ||
                                        hold_next_block.load(std::memory_order_acquire) != 0;
                if (nc_check_block_stop(line) && (hold_asked || !batch_alarm_logging)) {
                    if (!hold_at_block(line)) {
                        reason = RUN_END_ABORTED;
                        break;
                    }
                }
            } else if (nc_error_code > 0) {
                // The fetch refused the line (the character check): the run ends at that line,
                // before a further fetch reads past it.
                worker_stop_flag = 1;
                show_refused_block();
                reason = RUN_END_NC_ERROR;
                break;
            }
        }
        line_held = false;
        const int32_t got = sim_move_source.next_move(move);
        if (got < 0) {
            worker_stop_flag = 1;
            if (got == SIM_ERR_STREAM) run_end_error = SIM_ERR_STREAM;
            // The interpreter stopped in the block it was reading: the panel shows that block, the
            // one the alarm names, not the last block that moved.
            if (nc_error_code > 0) show_refused_block();
            reason = RUN_END_NC_ERROR;
            break;
        }
        if (got == 0) {
            reason = RUN_END_FINISHED;
            break;
        }
        // Every mode keeps the block for its snapshot (result mode paints it from the published
        // line while it runs), so that the run ends showing its last block whatever its mode.
        show_block_line(std::abs(move.line_number), nc_line_buffer);
        sim_publish_block_line(std::abs(move.line_number), nc_line_buffer, realtime_move);
        // The status bar's offset and mode texts follow the modes the block read (G55, G15 H1, G7.1,
        // G12.1 and the like)...
        sim_follow_run_mode_texts();
        if (move.skipped) continue;
        // Tool change.
        if (move.tool_number >= 0 && tool_change_step_count == 0) {
            sim_handle_tool_change(move);
            if (run_end_error == SIM_ERR_PROCESS_FULL) {
                reason = RUN_END_NC_ERROR;
                break;
            }
        }
        // Blocks without motion and mode changes.
        const int32_t block_modes = sim_handle_block_modes(move, 0);
        // ... and the switches the block applied (the cancel of cylindrical interpolation).
        sim_follow_run_mode_texts();
        if (block_modes == BLOCK_MODE_NEXT) continue;
        // A feed with no tool in the spindle cuts and checks nothing: the run says so.
        if (move.kind != 0 && move.has_motion && current_tool_number == 0 && !current_tool.defined)
            tool_warn_empty_spindle_feed(std::abs(move.line_number));
        if (move.kind == 132) {
            ++run_move_count;
            const int32_t r = sim_step_nurbs_move(move);
            if (r == STEP_GO_ON) sim_end_of_move_policy();
            if (r == STEP_END_OVERTRAVEL) reason = RUN_END_OVERTRAVEL;
            else if (r == STEP_END_ALARM) reason = RUN_END_ALARM;
            else if (r == STEP_END_ABORT) reason = RUN_END_ABORTED;
            else if (interference_snapshot_taken) reason = RUN_END_LOAD_ALARM;
            continue;
        }
        const int32_t prepared = sim_prepare_move(move);
        if (prepared < 0) {
            worker_stop_flag = 1;
            reason = RUN_END_NC_ERROR;
            break;
        }
        if (prepared == 0) continue;
        if (move.kind == 0 && ignore_rapid) {
            program_position = move.end;
            sim_update_current_position();
            machine_move_start = machine_move_target = machine_position;
            continue;
        }
        ++run_move_count;
        const int32_t r = sim_step_move(move);
        if (r == STEP_GO_ON) sim_end_of_move_policy();
        if (r == STEP_END_OVERTRAVEL) {
            reason = RUN_END_OVERTRAVEL;
        } else if (r == STEP_END_ALARM) {
            reason = RUN_END_ALARM;
        } else if (r == STEP_END_ABORT || aborted()) {
            reason = RUN_END_ABORTED;
        } else if (interference_snapshot_taken) {
            reason = RUN_END_LOAD_ALARM;
        } else if (run_mode == 2 && !realtime_move) {
            const int32_t line = std::abs(move.line_number);
            if (line - skip_redraw_line >= skip_block_count) {
                sim_redraw_handshake();
                skip_redraw_line = line;
            }
        }
    }

    // 7. End of the run.
    if (reason != RUN_END_NC_ERROR || run_end_error != SIM_ERR_PROCESS_FULL) {
        const int32_t r = sim_process_boundary();
        if (r < 0 && run_end_error == SIM_OK) run_end_error = r;
    }
    if (opened && sim_move_source.close) sim_move_source.close();
    if (started) sim_record_run_end_offsets();
    run_end_reason = reason;
    sim_publish_snapshot(0);
    worker_running.store(0, std::memory_order_release);
}
