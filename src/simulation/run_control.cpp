// Run control of the main window (see run_control.h).
#include "simulation/run_control.h"
#include "simulation/fit_top_lines.h"

#include "simulation/automation_log.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/platform.h"
#include "simulation/alarm_messages.h"
#include "simulation/alarm_sounds.h"
#include "simulation/automation.h"
#include "simulation/check_policy.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/editor_line.h"
#include "simulation/interference_log.h"
#include "simulation/movie_writer.h"
#include "simulation/position_swap.h"
#include "simulation/position_update.h"
#include "run/progress.h"
#include "simulation/report_warning.h"
#include "simulation/run_notes.h"
#include "simulation/run_policy.h"
#include "run/run_state.h"
#include "simulation/run_threads.h"
#include "simulation/sim_worker.h"
#include "run/status_display.h"
#include "simulation/status_texts.h"
#include "simulation/tool_report.h"
#include "simulation/verify_report.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/alarm_log.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/program_file.h"
#include "nc/subprogram_levels.h"
#include "platform/shell_values.h"
#include "platform/sound.h"
#include "run/axis_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"
#include "run/worker_flags.h"
#include "simulation/worker_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"
#include "workmodel/work_rapid_by_grid.h"

RunWindowHooks run_window_hooks = {};
int32_t run_timer_interval = 0;
int32_t blink_timer_running = 0;
int32_t batch_alarm_logging = 0;
int32_t abort_cleanup_active = 0;
int32_t automation_run_mode = 0;
int32_t work_fitted_without_cut = 0;
WorkFitTopGuess work_fit_top_guess = {};
WorkFitTopLines work_fit_top_lines = {};
int32_t keep_result_files_closed = 0;
int32_t ui_block_state = 1;
int32_t ui_block_line = 0;
char ui_block_text[PANEL_BLOCK_TEXT_MAX + 1] = {};
BlockLevel ui_block_level = {};
std::string last_shown_reports;
MessagePump message_pump = nullptr;

namespace {

std::mutex block_lock;
PublishedBlock published = {};
// What the status bar was given at the end of the last run ("Result: ..." or the no-work notice).
std::string run_end_text;

// Position the run started from: an alarm or an abort sends the machine back there.
AxisPosition held_program_position = {};
int32_t log_opened_by_run = 0;
// 1 while the run started on no work: its notice is shown again when the progress text goes.
int32_t run_without_work = 0;
int32_t pump_active = 0;
int64_t last_pump_ms = -1000000;

int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_run_timer(int32_t ms)
{
    run_timer_interval = ms;
    if (run_window_hooks.set_run_timer) run_window_hooks.set_run_timer(ms);
}

void set_blink_timer(int32_t on)
{
    blink_timer_running = on;
    if (run_window_hooks.set_blink_timer) run_window_hooks.set_blink_timer(on ? 500 : 0);
}

bool title_mode() { return title_progress_mode_active != 0; }

// The block line as the worker published it with its snapshot.
void take_block_line(const WorkerSnapshot& snap)
{
    ui_block_line = snap.block_line;
    std::memcpy(ui_block_text, snap.block_text, sizeof ui_block_text);
    ui_block_level = snap.block_level;
}

// Where the run stopped, from the block it ended on: "line 9: G0 X20." (the text of the block cut at
// the panel's length).
std::string block_where()
{
    std::string text(ui_block_text);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::string line = std::to_string(ui_block_line);
    return ui_english ? "line " + line + ": " + text : line + "行目: " + text;
}

// Where the data check refused the program: "NC error 4, line 9: G1 X20. Y$5" (the line it was
// reading; for a jump whose target never came, the jump's own line), or "NC error 3" alone.
std::string check_refusal_where()
{
    const std::string where = (ui_english ? "NC error " : "NCエラー ") + std::to_string(nc_error_code);
    const bool jump = nc_error_code == NC_ERROR_GOTO_TARGET && goto_line_number > 0;
    const char* const buffer = jump ? goto_line_text : nc_line_buffer;
    std::string text(buffer, strnlen(buffer, NC_LINE_BUFFER_SIZE));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() > size_t(PANEL_BLOCK_TEXT_MAX)) text.resize(size_t(PANEL_BLOCK_TEXT_MAX));
    // A program whose start code never came was read to its end: no line is to blame.
    if (text.empty() || nc_error_code == NC_ERROR_NO_START_CODE) return where;
    const std::string line = std::to_string(jump ? goto_line_number : nc_line_number);
    return where + ", " + (ui_english ? "line " + line + ": " + text : line + "行目: " + text);
}

// Where a refused program stopped: "NC error 4, line 9: N70 Y6.5 "NEXT PASS"".
std::string refusal_where()
{
    return (ui_english ? "NC error " : "NCエラー ") + std::to_string(nc_error_code) + ", " + block_where();
}

// The refusal of a window run in the log, as an unattended run writes it (the program, the line
// and the reason), so that it is kept after the box is closed.
void log_window_refusal(int32_t code)
{
    const bool opened = automation_log == nullptr;
    if (opened) macro_open_log();
    if (automation_log == nullptr) return;
    macro_write_log_line(nc_file_path);
    report_show_alarm(1, nc_file_path, code);
    std::fputc('\n', automation_log);
    if (opened) macro_close_log();
}

void redraw()
{
    if (run_window_hooks.redraw) run_window_hooks.redraw();
}

void paint_block_line(int32_t state)
{
    if (!title_mode() && run_window_hooks.paint_block_line)
        run_window_hooks.paint_block_line(state, ui_block_line, ui_block_text);
}

void paint_stop_cells(int32_t state)
{
    if (!title_mode() && run_window_hooks.paint_stop_cells) run_window_hooks.paint_stop_cells(state);
}

// A report handed to the user after the run (not in batch runs, not when kept closed).
void show_report(const char* path, bool silent_allowed)
{
    if (path == nullptr || batch_alarm_logging || keep_result_files_closed) return;
    if (!silent_allowed && silent_mode) return;
    if (!last_shown_reports.empty()) last_shown_reports += ";";
    last_shown_reports += path;
    if (run_window_hooks.open_with_shell) run_window_hooks.open_with_shell(path);
}

// Opens the automation log for a batch run and writes the time-stamped NC path line.
void open_batch_log()
{
    macro_log_forget_code_notes();
    if (automation_log == nullptr) {
        macro_open_log();
        log_opened_by_run = automation_log != nullptr;
    }
    macro_write_log_line(nc_file_path);
}

// A run on no work cuts nothing: the status bar and the log say so and how to define one. The
// notice stays in the status bar until a run starts with a work.
void tell_run_without_work()
{
    const WorkModel& work = work_models[current_work_index];
    const bool none = work_defined == 0 || work.nx == 0;
    run_without_work = none ? 1 : 0;
    if (!none) {
        sim_clear_run_end_text();
        return;
    }
    std::string notice = sim_no_work_notice(ui_english);
    sim_status_set_part(0, notice);
    const bool was_open = automation_log != nullptr;
    macro_open_log();
    if (automation_log == nullptr) return;
    if (was_open) std::fputc('\n', automation_log);
    for (char& c : notice)
        if (c == '\n') c = ' ';
    macro_write_log_line((std::string(nc_file_path) + " - " + notice + "\n").c_str());
    if (!was_open) macro_close_log();
}

// The interpreter's alarms of the run (an inch program, a word it could not take), which do not end
// it: one time-stamped line each in the batch log.
void log_nc_alarms()
{
    if (!batch_alarm_logging || automation_log == nullptr || nc_alarm_lines.empty()) return;
    for (const std::string& alarm : nc_alarm_lines) {
        std::fputc('\n', automation_log);
        macro_write_log_line((std::string(nc_file_path) + " - " + alarm).c_str());
    }
    const int32_t more = nc_alarm_count - int32_t(nc_alarm_lines.size());
    if (more > 0) {
        std::fputc('\n', automation_log);
        const std::string text = std::string(nc_file_path) + " - " +
                                 (ui_english ? "and " + std::to_string(more) + " more alarms"
                                             : "ほか " + std::to_string(more) + " 件のアラーム");
        macro_write_log_line(text.c_str());
    }
}

// "Result: finished without alarm", as the unattended summary says it.
std::string result_text(int32_t reason)
{
    return std::string(ui_english ? "Result: " : "結果: ") + sim_run_result_words(reason, ui_english);
}

void close_batch_log()
{
    if (!log_opened_by_run || automation_log == nullptr) return;
    std::fputc('\n', automation_log);
    macro_close_log();
    log_opened_by_run = 0;
}

// Closes the limit, warning, interference files and the alarm log and hands them to the user.
void close_run_files()
{
    show_report(report_close_limit_file(), false);
    if (warning_file != nullptr) {
        report_close_warning_file();
        if (warning_count > 0) {
            char name[1100];
            if (report_warning_file_name(nc_file_path, name, sizeof name) == 1) show_report(name, false);
        }
    }
    const char* shown = nullptr;
    if (report_close_interference_log(&shown)) show_report(shown, false);
    nc_close_alarm_log();
    avi_close();
}

void close_tool_report()
{
    report_write_tool_line();
    if (tool_report_requested) {
        const bool was_open = report_close_tool_report() == 1;
        if (was_open) show_report(tool_report_path.c_str(), true);
        tool_report_requested = 0;
    }
}

// The run's modes end with it: the block command, the tilted working plane and the coordinate
// rotation, the machine-axis and machine-coordinate moves, polar and cylindrical interpolation with
// their pending switches; the tool centre point goes back to its default.
void reset_interpreter_run_modes()
{
    tcp_mode = tcp_mode_default;
    block_command = 0;
    machine_axis_interpolation = 0;
    tilted_plane_active = 0;
    tilted_plane_state = 0;
    tilted_plane_mode = 0;
    machine_coordinate_move = 0;
    cylindrical_mode_kind = 0;
    polar_interpolation_state = 0;
    cylindrical_interpolation = 0;
    osp_coordinate_mode = 0;
}

// An alarm or an abort, once the stop has been shown: the position reached is kept, with its block
// line, for the view's I key; the machine goes back to where the run started, with the work-offset
// table as it was then (a G10 of the run is not kept), and the block line names the program. The
// frames and the panel then show the start, all from the same values.
void return_to_run_start()
{
    // A position a view key swapped in during a hold is not where the run stopped.
    sim_swap_back_positions();
    sim_keep_current_position(KEEP_SHOWN_BLOCK_LINE);
    for (int32_t i = 0; i < CTL_WORK_OFFSET_COUNT; ++i) work_offsets[i] = run_start_work_offsets[i];
    program_position = held_program_position;
    work_offset_index = work_offset_index_at_start;
    // The interpreter starts afresh before the start is placed: no mode of the stopped block (the
    // machine-coordinate leg of a reference return, a machine-axis move, a tilted plane, polar or
    // cylindrical interpolation) decides where the machine stands. What the run found stays.
    nc_reset_state_keeping_run_record();
    active_work_offset = run_start_work_offset;
    sim_update_current_position();
    run_start_machine_position = machine_position;
    ui_block_state = 1;
    ui_block_line = 0;
    ui_block_text[0] = 0;
    ui_block_level = BlockLevel{};
    sim_publish_snapshot(0);
}

// Sub-program levels the run left open: their file streams are closed.
void close_subprogram_levels()
{
    if (subprogram_depth <= 0) return;
    sim_subprogram_progress_end();
    while (subprogram_depth > 0) nc_pop_subprogram_level();
}

// A worker that could not run its program says so (never a silent success).
void report_run_error()
{
    if (run_end_error >= 0) return;
    const char* en = "The NC program could not be run.";
    const char* ja = "NCデータを実行できません。";
    if (run_end_error == SIM_ERR_NO_PROGRAM) {
        en = "The NC data does not exist.";
        ja = "NCデータが存在しません。";
    } else if (run_end_error == SIM_ERR_BAD_PITCH) {
        en = "The moving pitch is 0 or less: the program was not run.\nSet a moving pitch above 0 in the pitch settings.";
        ja = "移動ピッチが0以下のため、NCデータを実行しませんでした。\nピッチの設定で0より大きい移動ピッチを指定して下さい。";
    }
    report_show_message_or_log(batch_alarm_logging, nc_file_path, en, ja);
}

}  // namespace

void sim_publish_block_line(int32_t line, const char* text, int32_t realtime)
{
    std::lock_guard<std::mutex> lock(block_lock);
    ++published.sequence;
    published.line = sim_block_line_number(line);
    size_t n = 0;
    if (text != nullptr) {
        while (n < static_cast<size_t>(PANEL_BLOCK_TEXT_MAX) && text[n] != 0) ++n;
        while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
        std::memcpy(published.text, text, n);
    }
    published.text[n] = 0;
    published.realtime_move = realtime;
    published.subprogram_depth = subprogram_depth;
    published.level = sim_current_block_level();
    published.radius_offset_alarm = radius_offset_alarm;
}

PublishedBlock sim_read_published_block()
{
    std::lock_guard<std::mutex> lock(block_lock);
    return published;
}

int32_t sim_wanted_poll_interval()
{
    return (run_mode == 3 && sim_read_published_block().realtime_move == 0) ? 100 : 5;
}

std::string sim_no_work_notice(int32_t english)
{
    // Short lines, so that the status bar shows the whole of it.
    return english ? "No work is defined: the run cut nothing.\n"
                     "Define one with Work > Define by Two Points\n"
                     "or NC Data > Select and Define Optimum Work."
                   : "被切削材が定義されていないため切削されません。\n"
                     "被切削材 > 2点指示定義か、\n"
                     "NCデータ > 選択して最適被切削材定義で定義して下さい。";
}

int32_t sim_status_shows_run_end()
{
    const std::string shown = sim_read_status_display().parts[0];
    return !shown.empty() && (shown == run_end_text || shown == sim_no_work_notice(1) || shown == sim_no_work_notice(0))
               ? 1
               : 0;
}

void sim_clear_run_end_text()
{
    if (sim_status_shows_run_end()) sim_status_set_part(0, "");
    run_end_text.clear();
}

const char* sim_run_result_words(int32_t reason, int32_t english)
{
    switch (reason) {
        // A run that moved nothing (a program whose words were not read) or that met the
        // interpreter's alarms (an inch program) did not run clean.
        case RUN_END_FINISHED:
            if (run_move_count == 0) return english ? "no move read" : "移動指令なし";
            // A stock fitted under the rapids of a program that cuts nothing: nothing was verified.
            if (work_fitted_without_cut) return english ? "no cut to fit the stock to" : "素材を合わせる切削なし";
            // Interference entries that a batch run went past (a check set to STOP).
            if (interference_entry_count > 0)
                return english ? "finished with interference alarms" : "干渉アラームありで終了";
            if (nc_alarm_count > 0) return english ? "finished with NC alarms" : "NCアラームありで終了";
            return english ? "finished without alarm" : "アラームなしで終了";
        case RUN_END_NC_ERROR:
            // A moving pitch the run cannot step by: the program itself was never read.
            if (run_end_error == SIM_ERR_BAD_PITCH)
                return english ? "not run, the moving pitch is 0 or less" : "移動ピッチが0以下のため実行せず";
            return english ? "NC error" : "NCエラー";
        case RUN_END_ALARM: return english ? "ended by an alarm" : "アラームで終了";
        case RUN_END_OVERTRAVEL: return english ? "overtravel" : "オーバートラベル";
        case RUN_END_ABORTED: return english ? "aborted" : "中断";
        case RUN_END_LOAD_ALARM: return english ? "cutting-load alarm" : "切削負荷アラーム";
        default: return english ? "not ended" : "未終了";
    }
}

int32_t sim_start_run(int32_t mode)
{
    const int32_t previous = run_mode;
    run_mode = mode;
    sim_update_main_title();
    if (previous > 0) return 0;
    if (sim_thread_running(THREAD_WORKER)) {
        // A worker of a run that is still ending: no second one.
        run_mode = previous;
        return -1;
    }
    batch_alarm_logging = automation_run_mode >= 5 ? 1 : 0;
    if (batch_alarm_logging) open_batch_log();
    automation_run_mode = 0;
    pause_requested.store(0, std::memory_order_release);
    abort_requested.store(0, std::memory_order_release);
    worker_paused.store(0, std::memory_order_release);
    hold_blink_phase.store(0, std::memory_order_release);
    hold_next_block.store(0, std::memory_order_release);
    redraw_requested.store(0, std::memory_order_release);
    if (work_defined > 0 && work_ignored == 0 && undo_level_count > 1 && work_models[0].level_count > 1) {
        sim_status_set_part(0, ui_english ? "Backup(C-Key=UNDO)" : "バックアップ中(C-Key=UNDO)");
        work_undo_push(work_models[0]);
        work_bind_grid_views(work_models[0]);
        if (run_window_hooks.work_level_pushed) run_window_hooks.work_level_pushed();
        redraw();
    }
    tell_run_without_work();
    paint_stop_cells(1);
    if (run_window_hooks.set_menus_for_run) run_window_hooks.set_menus_for_run(1);
    if (output_length_check_mode == 1 && holder_check_mode == 1) tool_build_profile();
    sim_progress_begin_for_nc(nc_file_path, "切削", "Cut");
    // Report files of this run start closed; a file that failed last time is tried again.
    report_reset_interference_log();
    report_reset_warning_file();
    rapid_by_grid_clear();
    report_reset_file_failures();
    std::memset(pause_report_flags, 0, sizeof pause_report_flags);
    interference_pause_pending.store(0, std::memory_order_release);
    report_open_tool_report();
    report_tell_file_failures(batch_alarm_logging);
    last_shown_reports.clear();
    {
        std::lock_guard<std::mutex> lock(block_lock);
        published = PublishedBlock{};
    }
    // Positions the I key swapped in are where this run starts. The stop kept from an earlier run
    // goes: until this run stops somewhere the I key shows its start, with the block line of the
    // start (after a clean end too, where the block line shown is the last block).
    sim_keep_swapped_positions();
    sim_keep_current_position(KEEP_START_BLOCK_LINE);
    ui_block_state = 2;
    held_program_position = program_position;
    // Until the worker's first publish the frames and the panel show where this run starts.
    sim_publish_snapshot(0);
    // The status bar reads the interpreter's modes: before the worker starts resetting them.
    sim_update_status_bar();
    sim_forget_run_mode_texts();
    if (sim_start_thread(THREAD_WORKER, sim_run_worker, 0) != 1) {
        run_mode = 0;
        report_close_tool_report();
        sim_progress_end();
        if (run_window_hooks.set_menus_for_run) run_window_hooks.set_menus_for_run(0);
        plat_show_message(PLAT_MESSAGE_ERROR, "Run", "加工", "The simulation could not be started.",
                          "シミュレーションを開始できません。");
        return -1;
    }
    // The movie's frame size is the view's size now, for the whole run.
    avi_open_for_run();
    set_run_timer(run_mode == 3 ? 100 : 5);
    return 1;
}

int32_t sim_poll_run()
{
    if (run_mode == 0 && !sim_thread_exists(THREAD_WORKER)) return RUN_POLL_IDLE;
    const PublishedBlock block = sim_read_published_block();
    const int32_t wanted = (run_mode == 3 && block.realtime_move == 0) ? 100 : 5;
    if (run_timer_interval != 0 && wanted != run_timer_interval) set_run_timer(wanted);
    if (block.subprogram_depth == 0) sim_progress_update_if_counted(0);
    else if (block.subprogram_depth == 1) sim_subprogram_progress_update(0);
    if (run_mode == 3 && block.realtime_move == 0 && block.sequence > 0) {
        ui_block_line = block.line;
        std::memcpy(ui_block_text, block.text, sizeof ui_block_text);
        ui_block_level = block.level;
        paint_block_line(2);
    }
    report_tell_file_failures(batch_alarm_logging);
    if (!sim_thread_running(THREAD_WORKER)) {
        sim_end_run();
        return RUN_POLL_ENDED;
    }
    if (!batch_alarm_logging &&
        ((block.radius_offset_alarm && radius_offset_stop) || interference_pause_pending.load(std::memory_order_acquire)))
        pause_requested.store(1, std::memory_order_release);
    // The stop key is read at every poll of a running worker, also one that redraws: a run that
    // asks for a redraw at every step would otherwise seldom come to it.
    if (!title_mode() && worker_paused.load(std::memory_order_acquire) == 0 && run_window_hooks.stop_key_down &&
        run_window_hooks.stop_key_down())
        sim_request_pause();
    if (redraw_requested.load(std::memory_order_acquire)) {
        if (!title_mode() && !batch_alarm_logging) {
            const WorkerSnapshot snap = sim_read_snapshot();
            take_block_line(snap);
            redraw();
            avi_write_frame();
        }
        redraw_requested.store(0, std::memory_order_release);
        return RUN_POLL_RUNNING;
    }
    if (worker_paused.load(std::memory_order_acquire)) {
        set_run_timer(0);
        if (!blink_timer_running) sim_show_paused();
        return RUN_POLL_HELD;
    }
    return RUN_POLL_RUNNING;
}

void sim_request_pause()
{
    if (run_mode > 0) pause_requested.store(1, std::memory_order_release);
}

void sim_show_paused()
{
    hold_next_block.store(1, std::memory_order_release);
    const WorkerSnapshot snap = sim_read_snapshot();
    take_block_line(snap);
    paint_block_line(2);
    paint_stop_cells(2);
    redraw();
    avi_write_frame();
    hold_blink_phase.store(0, std::memory_order_release);
    set_blink_timer(1);
    sim_update_status_bar();
}

void sim_hold_blink_tick()
{
    if (!blink_timer_running) return;
    hold_blink_phase.store(hold_blink_phase.load(std::memory_order_acquire) ? 0 : 1, std::memory_order_release);
    sim_update_status_bar();
}

int32_t sim_resume_run()
{
    if (run_mode == 0 || worker_paused.load(std::memory_order_acquire) == 0) return 0;
    // The worker is held: its state may be touched until worker_paused is cleared.
    // Positions a view key swapped in go back before the worker uses them again.
    sim_swap_back_positions();
    interference_pause_pending.store(0, std::memory_order_release);
    radius_offset_alarm = 0;
    std::memset(pause_report_flags, 0, sizeof pause_report_flags);
    set_blink_timer(0);
    // The requests are cleared before the worker is let go, so it cannot hold again at once.
    pause_requested.store(0, std::memory_order_release);
    hold_blink_phase.store(0, std::memory_order_release);
    paint_stop_cells(1);
    sim_status_set_part(3, "");
    sim_status_set_part(4, "");
    worker_paused.store(0, std::memory_order_release);
    set_run_timer(run_mode == 3 ? 100 : 5);
    return 1;
}

int32_t sim_abort_run()
{
    if (run_mode == 0) return 0;
    abort_requested.store(1, std::memory_order_release);
    worker_paused.store(0, std::memory_order_release);
    hold_blink_phase.store(0, std::memory_order_release);
    if (run_timer_interval == 0) set_run_timer(run_mode == 3 ? 100 : 5);
    return 1;
}

void sim_end_run()
{
    set_run_timer(0);
    sim_join_finished_thread(THREAD_WORKER);
    reset_interpreter_run_modes();
    if (abort_requested.load(std::memory_order_acquire)) {
        sim_finish_aborted_run();
        redraw();
        return;
    }
    const WorkerSnapshot snap = sim_read_snapshot();
    take_block_line(snap);
    paint_block_line(2);
    paint_stop_cells(0);
    redraw();
    avi_write_frame();  // an alarm step forces a frame here
    run_result_code = 0;
    close_subprogram_levels();
    if (!program_started && run_end_error >= 0) nc_error_code = 3;
    report_run_error();
    std::string refusal, refusal_reason, alarm_where, alarm_reason;
    if (step_cut_state == STEP_ALARM || nc_error_code > 0 || overtravel_axis >= 0 || interference_snapshot_taken) {
        interference_snapshot_taken = 0;
        step_cut_state = STEP_NONE;
        tool_display_repaint_requested.store(1, std::memory_order_release);
        const int32_t code = sim_choose_run_result();
        sim_play_run_result_sounds(code);
        run_result_code = code;
        // A refused program in the window: the box, the status bar and the log say where and why,
        // as the unattended summary and its log do.
        if (!batch_alarm_logging && nc_error_code > 0 && code == 100 + nc_error_code) {
            refusal = refusal_where();
            refusal_reason = report_alarm_text(code, 0);  // before the return to the start resets its values
        } else if (!batch_alarm_logging) {
            // An alarm that ended the run: the status bar keeps its line, block and reason after the
            // box, when the machine is back at the start and the block line names the program.
            alarm_where = block_where();
            alarm_reason = report_alarm_text(code, 1);
        }
        // The box is shown over the stop: the frames, the panel and the block line show it.
        report_show_alarm(batch_alarm_logging, refusal.empty() ? nc_file_path : (refusal + "\n" + nc_file_path).c_str(),
                          code);
        if (!refusal.empty()) log_window_refusal(code);
        return_to_run_start();
        paint_block_line(1);
        redraw();
    }
    close_tool_report();
    run_mode = 0;
    if (tool_entries != nullptr) tool_build_profile();
    close_run_files();
    report_tell_file_failures(batch_alarm_logging);
    sim_progress_end_if_counted();
    // The status bar says how the run ended (a run on no work: that it cut nothing).
    run_end_text = run_without_work ? sim_no_work_notice(ui_english) : result_text(run_end_reason);
    // A refusal is told before the lack of a work: it is what the program must have mended.
    if (!refusal.empty() && run_end_reason == RUN_END_NC_ERROR)
        run_end_text = result_text(run_end_reason) + " (" + refusal + ")\n" + refusal_reason;
    else if (!alarm_reason.empty() && !run_without_work && run_end_reason != RUN_END_FINISHED)
        run_end_text = result_text(run_end_reason) + " (" + alarm_where + ")\n" + alarm_reason;
    run_end_text += sim_log_window_run_notes();  // where the notes of a window run are listed
    sim_status_set_part(0, run_end_text);
    if (run_window_hooks.set_menus_for_run) run_window_hooks.set_menus_for_run(0);
    sim_update_status_bar();
    sim_update_main_title();
    log_nc_alarms();
    if (batch_alarm_logging) macro_log_interpreter_notes(nc_file_path, 0);
    sim_log_run_notes();
    close_batch_log();
    macro_wake_run_waiters();
}

void sim_finish_aborted_run()
{
    close_subprogram_levels();
    abort_cleanup_active = 1;
    if (batch_alarm_logging) exit_code_override = -1;
    close_run_files();
    set_blink_timer(0);
    set_run_timer(0);
    take_block_line(sim_read_snapshot());
    return_to_run_start();
    paint_block_line(1);
    redraw();
    if (sound_enabled) plat_stop_sound();
    paint_stop_cells(3);
    // The editor following the program goes back to its first line.
    if (editor_window != 0) editor_follow_current_line(editor_kind, 1);
    hold_next_block.store(0, std::memory_order_release);
    worker_paused.store(0, std::memory_order_release);
    redraw_requested.store(0, std::memory_order_release);
    sim_update_status_bar();
    close_tool_report();
    run_mode = 0;
    worker_stop_flag = 0;
    if (tool_entries != nullptr) tool_build_profile();
    sim_progress_end_if_counted();
    run_end_text = run_without_work ? sim_no_work_notice(ui_english) : result_text(RUN_END_ABORTED);
    run_end_text += sim_log_window_run_notes();
    sim_status_set_part(0, run_end_text);
    if (run_window_hooks.set_menus_for_run) run_window_hooks.set_menus_for_run(0);
    sim_update_main_title();
    close_batch_log();
    abort_requested.store(0, std::memory_order_release);
    abort_cleanup_active = 0;
    macro_wake_run_waiters();
}

std::string sim_report_output(int32_t silent)
{
    if (run_mode > 0) return "";
    // G10 blocks met by the check change the table: it goes back as it was before the check.
    static AxisPosition offsets_before[CTL_WORK_OFFSET_COUNT];
    for (int32_t i = 0; i < CTL_WORK_OFFSET_COUNT; ++i) offsets_before[i] = work_offsets[i];
    const AxisPosition active_before = active_work_offset;
    const int32_t index_before = work_offset_index;
    // The program is read from where an unattended run starts, not from where the tool stands
    // (where the last run ended, or above a block just defined): the figures are the same.
    const int32_t checked = report_run_program_check_from_start();
    for (int32_t i = 0; i < CTL_WORK_OFFSET_COUNT; ++i) work_offsets[i] = offsets_before[i];
    active_work_offset = active_before;
    work_offset_index = index_before;
    sim_update_current_position();
    const bool batch = automation_run_mode >= 4 ||
                       (automation_run_mode == 0 && command_line_flags.verify_report_mode >= 5);
    if (checked == -1) {
        report_show_message_or_log(batch, nc_file_path, "The NC data does not exist.", "NCデータが存在しません。");
        return "";
    }
    if (nc_error_code > 0) {
        const int32_t code = 100 + nc_error_code;
        if (batch) {
            macro_log_refusal(nc_file_path, code);
        } else {
            sim_show_check_refusal("Report not written", "帳票は出力されません");
        }
        return "";
    }
    const double removed = work_defined > 0 ? work_compute_removed_volume() : 0.0;
    const std::string path = report_write_verify_report(removed);
    if (!path.empty() && !silent && !silent_mode) {
        if (!last_shown_reports.empty()) last_shown_reports += ";";
        last_shown_reports += path;
        if (run_window_hooks.open_with_shell) run_window_hooks.open_with_shell(path.c_str());
    }
    return path;
}

void sim_show_check_refusal(const char* what_en, const char* what_ja)
{
    // The check stopped at the refused line, which the box and the status bar name with its block,
    // as a refused run does; the status bar keeps it, with what was not done, after the box.
    const int32_t code = 100 + nc_error_code;
    const std::string where = check_refusal_where();
    report_show_alarm(0, (where + "\n" + nc_file_path).c_str(), code);
    sim_status_set_part(0, std::string(ui_english ? what_en : what_ja) + ": " + where + "\n" + report_alarm_text(code, 0));
}

int32_t sim_pump_messages()
{
    if (pump_active || message_pump == nullptr) return 0;
    const int64_t t = now_ms();
    if (t - last_pump_ms < MESSAGE_PUMP_INTERVAL_MS) return 0;
    pump_active = 1;
    message_pump();
    pump_active = 0;
    last_pump_ms = now_ms();
    return 1;
}

void sim_reset_run_control()
{
    run_window_hooks = RunWindowHooks{};
    run_timer_interval = 0;
    blink_timer_running = 0;
    batch_alarm_logging = 0;
    abort_cleanup_active = 0;
    automation_run_mode = 0;
    keep_result_files_closed = 0;
    ui_block_state = 1;
    ui_block_line = 0;
    ui_block_text[0] = 0;
    ui_block_level = BlockLevel{};
    last_shown_reports.clear();
    message_pump = nullptr;
    pump_active = 0;
    last_pump_ms = -1000000;
    held_program_position = AxisPosition{};
    if (log_opened_by_run && automation_log != nullptr) std::fclose(automation_log);
    log_opened_by_run = 0;
    run_without_work = 0;
    run_end_text.clear();
    std::lock_guard<std::mutex> lock(block_lock);
    published = PublishedBlock{};
}
