// The check policy of a run and its result codes: what a fired check means (alarm and end of the
// run, hold at the block, or nothing), the pause-policy kinds recorded for the interference log and
// the status bar, and the fixed order in which the end of a run chooses its RunResultCode. The
// worker thread calls the step decisions; the UI thread chooses the result after the worker has
// ended, and for manual moves. Allocates nothing. Reset by sim_reset_state.
#pragma once

#include <atomic>
#include <cstdint>

// Result of a run: 1-10 tool and check alarms, 11-45 machine-part pairs, 91 overtravel, 101-109
// NC errors (100 + nc_error_code).
enum RunResultCode : int32_t {
    RESULT_NONE = 0,
    RESULT_TOOL_DAMAGED = 1,
    RESULT_ARBOR_HIT = 2,
    RESULT_BEYOND_TOOL_LENGTH = 3,
    RESULT_INVALID_BOTTOM_CUT = 4,
    RESULT_TAPER_HIT = 5,
    RESULT_RAPID_TOO_FAST = 6,
    RESULT_OVERLOAD = 7,
    RESULT_ATTACHMENT_HIT = 8,
    RESULT_SPINDLE_STOPPED = 9,
    RESULT_SPINDLE_SPEED_OUT_OF_RANGE = 10,
    RESULT_TOOL_VICE = 11, RESULT_TOOL_TABLE2 = 12, RESULT_TOOL_TABLE1 = 13, RESULT_TOOL_TABLE = 14,
    RESULT_TOOL_BASIC = 17,
    RESULT_ARBOR_VICE = 18, RESULT_ARBOR_TABLE2 = 19, RESULT_ARBOR_TABLE1 = 20, RESULT_ARBOR_TABLE = 21,
    RESULT_ARBOR_BASIC = 24,
    RESULT_HEAD2_WORK = 25, RESULT_HEAD2_VICE = 26, RESULT_HEAD2_TABLE = 27, RESULT_HEAD2_BASIC = 30,
    RESULT_HEAD1_WORK = 31, RESULT_HEAD1_VICE = 32, RESULT_HEAD1_TABLE1 = 33, RESULT_HEAD1_TABLE = 34,
    RESULT_HEAD1_BASIC = 37,
    RESULT_HEAD_WORK = 38, RESULT_HEAD_VICE = 39, RESULT_HEAD_TABLE2 = 40, RESULT_HEAD_TABLE1 = 41,
    RESULT_HEAD_TABLE = 42, RESULT_HEAD_BASIC = 45,
    RESULT_OVERTRAVEL = 91,
    RESULT_NC_ERROR_BASE = 100,
};

// Result code of each machine-part pair, indexed like interference_hit_flags (PairCheckIndex).
extern const int32_t pair_result_codes[25];

// Pause-policy kinds fired since the hold was last lifted: 0 RAPID(G00), 1 ARBOR, 2 OVER LENGTH,
// 3 OVER CHIP, 4 TAPER, 5 TOO FAST, 6 ATTACHMENT, 7 SPINDLE, 8 LOW SPINDLE, 9 OVER SPINDLE, and
// pair code + 7 for each pair.
constexpr int32_t PAUSE_REPORT_FLAG_COUNT = 54;
enum PauseReportKind : int32_t {
    PAUSE_RAPID = 0, PAUSE_ARBOR = 1, PAUSE_OVER_LENGTH = 2, PAUSE_OVER_CHIP = 3, PAUSE_TAPER = 4,
    PAUSE_TOO_FAST = 5, PAUSE_ATTACHMENT = 6, PAUSE_SPINDLE = 7, PAUSE_LOW_SPINDLE = 8, PAUSE_OVER_SPINDLE = 9,
};
extern uint8_t pause_report_flags[PAUSE_REPORT_FLAG_COUNT];

// 0 none; 1 a pause-policy check fired and its log entry is not yet written; 2 written, hold on.
// Written by the worker, read by the UI timer.
extern std::atomic<int32_t> interference_pause_pending;

// RunResultCode of the last evaluated run (0 until a result is chosen).
extern int32_t run_result_code;

// 1 when a check with its alarm value fired in the current step (the five BASIC pairs excluded).
int32_t sim_abort_policy_fired();
// Records the pause-policy kinds that fired; 0 when the run is to hold (only pause kinds fired),
// 1 when it is to end. Called by the worker for a step that ended in an alarm.
int32_t sim_apply_pause_policy();
// 1 when a pause-policy kind fired in the current step (the interference2 file is opened then).
int32_t sim_pause_kind_fired();

// The end-of-run choice, in its fixed order (taper, pairs, attachment, arbor, length, spindle,
// bottom, overtravel, NC error, then the rapid / overload / too-fast fallback).
int32_t sim_choose_run_result();
// The code of the first pair whose hit flag is set, whatever its mode, or 1 when none is set
// (manual moves).
int32_t sim_first_interference_code();

// Clears the pause state (start-up, part of sim_reset_state).
void sim_reset_run_policy();

// The end of a move that did not end the run: a pause-policy event gets its log entry and a
// redraw hand-over, so that the UI asks for the hold before the next block. Worker thread.
void sim_end_of_move_policy();
