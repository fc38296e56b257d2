// Run control: the main window's side of a simulation run, without any toolkit. The run commands
// start the worker (sim_start_run), the window's timer 101 calls sim_poll_run, which answers the
// redraw hand-over, turns alarms and the stop key into pause requests, shows a hold and notices the
// end of the worker; the end of the run chooses the result code, shows or logs its message, closes
// the report files (and hands them to the shell), and an aborted run is cleaned up. Everything
// here runs on the UI thread; the worker is reached only through the run flags, the worker
// snapshot and the block record it publishes (sim_publish_block_line). What needs the window goes
// through run_window_hooks, so the same code runs headless in tests and unattended runs. Allocates
// the hook-free state only (a few strings).
#pragma once

#include <cstdint>
#include <string>

#include "simulation/worker_state.h"
#include "run/modal_state.h"
#include "run/program_index.h"

// Window services the run needs. Every hook may be null (then nothing is done).
struct RunWindowHooks {
    void (*set_run_timer)(int32_t interval_ms);    // start (or restart) timer 101; 0 stops it
    void (*set_blink_timer)(int32_t interval_ms);  // timer 5; 0 stops it
    void (*redraw)();                              // repaint panel positions and the view (snapshot)
    void (*paint_block_line)(int32_t state, int32_t line, const char* text);
    void (*paint_stop_cells)(int32_t state);       // 0 idle, 1 running (raised), 2 held, 3 aborted
    void (*set_menus_for_run)(int32_t running);
    int32_t (*stop_key_down)();                    // stop key down with the main window in front
    void (*open_with_shell)(const char* path);     // a report for the user
    // After the run's backup moved the work to its next undo level: the new level's row of display
    // list ids takes the previous level's lists, so that blocks the run leaves alone keep being drawn
    // and lists of an older run on that level are never shown.
    void (*work_level_pushed)();
    // Plays the alarm image ("pokin.wav", one of the shell's event sounds) without waiting; the
    // caller has tested sound_enabled (simulation/alarm_sounds.h).
    void (*play_alarm_image)();
};
extern RunWindowHooks run_window_hooks;

// What the poll found (sim_poll_run's result).
enum RunPollState : int32_t { RUN_POLL_IDLE = 0, RUN_POLL_RUNNING = 1, RUN_POLL_HELD = 2, RUN_POLL_ENDED = 3 };

// The block line the worker publishes at every block (bounded, line end taken off), with the
// values the UI timer needs of the worker's state.
struct PublishedBlock {
    int64_t sequence;
    int32_t line;
    char text[PANEL_BLOCK_TEXT_MAX + 1];
    int32_t realtime_move;
    int32_t subprogram_depth;
    BlockLevel level;                  // the level the line was read in
    int32_t radius_offset_alarm;
};
// Worker thread: publishes the current block (every block, one short lock); in a sub-program the
// line number is its level's.
void sim_publish_block_line(int32_t line, const char* text, int32_t realtime);
PublishedBlock sim_read_published_block();

// Run state of the UI side.
extern int32_t run_timer_interval;       // 0 while timer 101 is stopped
extern int32_t blink_timer_running;
extern int32_t batch_alarm_logging;      // alarms go to the automation log
extern int32_t abort_cleanup_active;
// The command line's unattended run mode (its X option, 1-6; 5 and 6: alarms to the automation
// log); a run clears it when it starts, and the NC program selection when it drops the run.
extern int32_t automation_run_mode;
// Report files are not opened with the shell at the end of a run: set by the command line's run
// modes 3 and 4 with the suffix N, for the rest of the program's life.
extern int32_t keep_result_files_closed;
// The panel's block line as the UI shows it (result mode: copied from the published block).
// ui_block_state: 2 the block of ui_block_line, 1 the program's name (a run sent back to its start).
extern int32_t ui_block_state;
extern int32_t ui_block_line;
extern char ui_block_text[PANEL_BLOCK_TEXT_MAX + 1];
extern BlockLevel ui_block_level;
// Reports opened with the shell at the end of the last run (for the record and tests).
extern std::string last_shown_reports;

// The notice that a run on no work shows in the status bar (English or not): what happened on its
// first line, how to define a work on the next ones. The log takes it on one line.
std::string sim_no_work_notice(int32_t english);
// 1 while the status bar's first part still shows how the last run ended ("Result: ..." or the
// no-work notice): a view change leaves it; the next run, a load, a Define or a Delete clears it.
int32_t sim_status_shows_run_end();
// Clears the last run's end text from the status bar (a new work, or none); other texts stay.
void sim_clear_run_end_text();
// 1 while the work is a stock fitted to a program that has no cut to fit it to (only rapids, or
// feed moves that show no material): set by the stock fit, cleared by every new work. A run that
// finishes on such a work says so instead of "finished without alarm".
extern int32_t work_fitted_without_cut;
// Set by the stock fit when no cut showed where the stock's top is and the fitted top was put at
// the program's Z0 (or lower, under a rapid) above the highest cut, and when feed moves above the
// top were taken as moves in the air (the program only moves across at their height and goes down
// from it): guesses the run's notes tell. Heights in program coordinates. Cleared by every new work.
struct WorkFitTopGuess {
    int32_t set;
    int32_t at_zero;       // 1: the top is the program's Z0; 0: lowered under a rapid of the program
    double top;            // the top of the block
    double highest_cut;    // the highest height at which a feed move shows material
    int32_t air_set;
    double air_height;     // the highest height of the feed moves taken as in the air
};
extern WorkFitTopGuess work_fit_top_guess;
// How a run ended (RunEndReason of worker_state.h), in the words of the unattended summary
// ("finished without alarm", "ended by an alarm", ...) or their Japanese twins.
const char* sim_run_result_words(int32_t reason, int32_t english);
// Commands 32774 / 32775 / 32776: mode 1 real cut, 2 skip cut, 3 cut and show result. While a run
// is on only the mode changes. 1 when a run was started, 0 for a mode change, -1 when the worker
// could not be started. A run on no work cuts nothing and says so (sim_no_work_notice).
int32_t sim_start_run(int32_t mode);
// Timer 101 tick.
int32_t sim_poll_run();
// The wanted interval of timer 101: 100 ms in result mode without a real-time move, else 5 ms.
int32_t sim_wanted_poll_interval();
// Pause request (stop key, STOP cell, alarm pause).
void sim_request_pause();
// Shows a held run and starts the blink timer.
void sim_show_paused();
// Timer 5 tick: toggles the blink phase and rewrites the status bar.
void sim_hold_blink_tick();
// G key / STOP cell while held: lifts the hold. 1 when a hold was lifted.
int32_t sim_resume_run();
// Escape key / ESC cell while a run is on. 1 when an abort was requested.
int32_t sim_abort_run();
// The end of the run after the worker has ended (called by the poll).
void sim_end_run();
// Command 32773, report output: the data check of the whole program, then (without an NC error)
// the verification report, opened with the shell unless silent. With an NC error its result
// message is shown (or logged in batch) and no report is written. The work-offset table and the
// position are as before. Returns the report path, or "" when none was written.
std::string sim_report_output(int32_t silent);
// UI thread, after a data check that refused the program (nc_error_code set): the box gives the
// reason, "NC error 4, line 9: <block>" and the program; the status bar "<what>: NC error 4, line 9:
// <block>" with the reason below ("Report not written", "No stock fitted").
void sim_show_check_refusal(const char* what_en, const char* what_ja);
// Clean-up of an aborted run (called by sim_end_run).
void sim_finish_aborted_run();

// Message pump of long UI-thread work: at most every throttle interval, lets the window process
// its pending events through the installed pump (never re-entered, nothing dropped).
using MessagePump = void (*)();
extern MessagePump message_pump;
constexpr int32_t MESSAGE_PUMP_INTERVAL_MS = 3000;
// 1 when the pump ran.
int32_t sim_pump_messages();

void sim_reset_run_control();
