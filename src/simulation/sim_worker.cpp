#include "simulation/sim_worker.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "definitions/definitions.h"
#include "machine/kinematics.h"
#include "nc/nc.h"
#include "simulation/check_policy.h"
#include "simulation/current_position.h"
#include "simulation/move_stepping.h"
#include "simulation/position_update.h"
#include "simulation/run_state.h"
#include "simulation/run_control.h"
#include "simulation/run_threads.h"
#include "simulation/tool_report.h"
#include "simulation/worker_state.h"
#include "workmodel/workmodel.h"

namespace {

bool aborted() { return abort_requested.load(std::memory_order_acquire) != 0; }

void show_block_line(int32_t line_number, const char* text)
{
    panel_block_state = 2;
    panel_block_line = line_number;
    sim_set_panel_block_text(text);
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

double tool_length_term() { return tool_total_length - static_cast<double>(current_tool_length); }

void end_values_machine(const AxisPosition& program, AxisPosition& machine)
{
    for (int i = 0; i < 5; ++i) machine[i] = program[i] + active_work_offset[i];
    machine[2] += tool_length_term();
}

}  // namespace

int32_t sim_process_boundary()
{
    if (!save_work_each_process) return SIM_OK;
    if (process_index < 0) process_index = 0;
    if (process_index == 0 && !sim_process_cut_flag(0)) return SIM_OK;
    if (process_index + 1 >= PROCESS_MAX) return SIM_ERR_PROCESS_FULL;
    const int32_t finished = process_index;
    ++process_index;
    if (sim_process_cut_flag(finished) && process_save_hook) {
        char name[512];
        std::snprintf(name, sizeof name, "%s_%03d_T%03d.DME", process_save_prefix, process_index,
                      process_tool_numbers[finished]);
        process_save_hook(name);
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

int32_t sim_prepare_move(const SimMove& move)
{
    constexpr double kPi = 3.14159265358979323846;
    rotary_radii_start[0] = rotary_radii_end[0];
    rotary_radii_start[1] = rotary_radii_end[1];
    end_values_machine(move.end, machine_move_target);
    if (machine_axis_count == 5 && rotary_type != ROTARY_NONE) kin_rotary_radii(machine_move_target, rotary_radii_end);
    for (int i = 0; i < 5; ++i) move_delta[i] = move.end[i] - move.start[i];
    for (int k = 0; k < 2; ++k)
        rotary_degree_weights[k] = (rotary_radii_start[k] + rotary_radii_end[k]) * kPi / 360.0;
    const bool arc = move.kind == 2 || move.kind == 3;
    if ((move.kind == 0 || move.kind == 1) && move.machine_move != 2) {
        bool any = false;
        for (int i = 0; i < 5; ++i) any = any || move_delta[i] != 0.0;
        if (!any) return 0;
    }
    if (arc && !(move.arc_length > 0.0)) return 0;
    if (tool_change_step_count == 0) {
        if (move_delta[3] != 0.0 && rotary_axis_locked[0]) nc_error_code = 8;
        else if (move_delta[4] != 0.0 && rotary_axis_locked[1]) nc_error_code = 9;
        if (nc_error_code > 0) return -1;
    }
    rapid_cut_check_active = (rapid_check_mode >= 1 && (move.kind == 0 || move.feed >= rapid_feedrate_threshold)) ? 1 : 0;
    return 1;
}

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
    if (reason == RUN_END_NONE) {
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
                if (nc_check_block_stop(line)) {
                    if (!hold_at_block(line)) {
                        reason = RUN_END_ABORTED;
                        break;
                    }
                }
            }
        }
        line_held = false;
        const int32_t got = sim_move_source.next_move(move);
        if (got < 0) {
            worker_stop_flag = 1;
            if (got == SIM_ERR_STREAM) run_end_error = SIM_ERR_STREAM;
            reason = RUN_END_NC_ERROR;
            break;
        }
        if (got == 0) {
            reason = RUN_END_FINISHED;
            break;
        }
        if (run_mode < 3 || realtime_move) show_block_line(std::abs(move.line_number), nc_line_buffer);
        sim_publish_block_line(std::abs(move.line_number), nc_line_buffer, realtime_move);
        if (move.skipped) continue;
        // Tool change.
        if (move.tool_number >= 0 && tool_change_step_count == 0) {
            sim_handle_tool_change(move);
            if (run_end_error == SIM_ERR_PROCESS_FULL) {
                reason = RUN_END_NC_ERROR;
                break;
            }
        }
        // Blocks without motion.
        if (move.block_command == 92) {
            sim_update_current_position();
            continue;
        }
        if (move.block_command == 68 || (move.block_command == 127 && controller_dialect == 1)) continue;
        if (move.kind != 132 && sim_move_source.finish) sim_move_source.finish(move);
        if (group_tool_shift_active) {
            // A tool of the group moved in: the way there is a rapid from the old tool's place.
            move.kind = 0;
            for (int i = 0; i < 3; ++i) {
                const int32_t t = current_tool_number, f = group_tool_change_from;
                const double to = t >= 0 && t < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[t][i] : 0.0;
                const double from = f >= 0 && f < TOOL_LAYOUT_ENTRIES ? tool_layout_positions[f][i] : 0.0;
                move.start[i] += to - from;
            }
            group_tool_shift_active = 0;
        }
        if (!move.has_motion && move.kind != 132) continue;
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
    run_end_reason = reason;
    sim_publish_snapshot(0);
    worker_running.store(0, std::memory_order_release);
}
