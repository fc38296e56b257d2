// Check policy and run result codes (see run_policy.h).
#include "simulation/run_policy.h"

#include <cstring>

#include "machine/interference_checks.h"
#include "platform/platform.h"
#include "simulation/check_policy.h"
#include "simulation/interference_log.h"
#include "simulation/move_stepping.h"
#include "simulation/run_control.h"
#include "run/status_display.h"
#include "simulation/status_texts.h"
#include "run/run_state.h"
#include "simulation/worker_state.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/nc_errors.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/move_state.h"

const int32_t pair_result_codes[25] = {11, 12, 13, 14, 17, 18, 19, 20, 21, 24, 25, 26, 27,
                                       30, 31, 32, 33, 34, 37, 38, 39, 40, 41, 42, 45};
uint8_t pause_report_flags[PAUSE_REPORT_FLAG_COUNT] = {};
std::atomic<int32_t> interference_pause_pending{0};
int32_t run_result_code = 0;

namespace {

bool pair_hit(int32_t i) { return interference_hit_flags[i].load(std::memory_order_relaxed) != 0; }

// Rapid, holder, length, bottom and spindle kinds count only for a step that removed material
// from a defined work that is not ignored.
bool cut_counts() { return work_defined > 0 && work_ignored == 0 && material_removed > 0; }

bool rapid_feed() { return motion_kind != 0 && block_feed >= rapid_feedrate_threshold; }

bool speed_low() { return spindle_range_check == 1 && spindle_direction == 1 && spindle_speed < minimum_spindle_speed; }
bool speed_high() { return spindle_range_check == 1 && spindle_direction == 1 && spindle_speed > maximum_spindle_speed; }

bool is_basic_pair(int32_t i)
{
    return i == PAIR_TOOL_BASIC || i == PAIR_ARBOR_BASIC || i == PAIR_HEAD2_BASIC || i == PAIR_HEAD1_BASIC ||
           i == PAIR_HEAD_BASIC;
}

void mark(int32_t byte, bool& fired)
{
    pause_report_flags[byte] = 1;
    int32_t expected = 0;
    interference_pause_pending.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    fired = true;
}

// A batch run holds for nobody: the reported entry is passed as a resume would pass it, so that
// the next move that meets something is entered too.
void go_past_reported_entry()
{
    if (!batch_alarm_logging) return;
    int32_t reported = 2;
    if (interference_pause_pending.compare_exchange_strong(reported, 0, std::memory_order_acq_rel))
        std::memset(pause_report_flags, 0, sizeof pause_report_flags);
}

}  // namespace

int32_t sim_abort_policy_fired()
{
    if (cut_counts()) {
        if (rapid_check_mode == 1 && (motion_kind == 0 || block_feed >= rapid_feedrate_threshold)) return 1;
        if (holder_check_mode == 3 && (taper_hit || attachment_hit || arbor_hit)) return 1;
        if (length_check_mode == 2 && length_exceeded_hit) return 1;
        if (bottom_check_mode == 2 && bottom_cut_hit) return 1;
        if (spindle_check_mode == 1 && (spindle_direction == 0 || speed_low() || speed_high())) return 1;
    }
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        if (!is_basic_pair(i) && pair_check_modes[i] == PAIR_CHECK_ALARM && pair_hit(i)) return 1;
    }
    return 0;
}

int32_t sim_apply_pause_policy()
{
    if (interference_pause_enabled == 0) return 1;
    bool fired = false;
    if (cut_counts()) {
        if (holder_check_mode == 4) {
            if (taper_hit) mark(PAUSE_TAPER, fired);
            else if (attachment_hit) mark(PAUSE_ATTACHMENT, fired);
            else if (arbor_hit) mark(PAUSE_ARBOR, fired);
        }
        if (length_check_mode == 3 && length_exceeded_hit) mark(PAUSE_OVER_LENGTH, fired);
        if (bottom_check_mode == 3 && bottom_cut_hit) mark(PAUSE_OVER_CHIP, fired);
        if (spindle_check_mode == 2) {
            if (spindle_direction == 0) mark(PAUSE_SPINDLE, fired);
            else if (speed_low()) mark(PAUSE_LOW_SPINDLE, fired);
            else if (speed_high()) mark(PAUSE_OVER_SPINDLE, fired);
        }
        if (rapid_check_mode == 2) {
            if (rapid_feed()) mark(PAUSE_TOO_FAST, fired);
            else if (motion_kind == 0) mark(PAUSE_RAPID, fired);
        }
    }
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        if (pair_check_modes[i] == PAIR_CHECK_PAUSE && pair_hit(i)) mark(pair_result_codes[i] + 7, fired);
    }
    return (sim_abort_policy_fired() == 0 && fired) ? 0 : 1;
}

int32_t sim_pause_kind_fired()
{
    if (material_removed > 0) {
        if (rapid_check_mode == 2 && (motion_kind == 0 || block_feed >= rapid_feedrate_threshold)) return 1;
        if (spindle_check_mode == 2 && (spindle_direction == 0 || speed_low() || speed_high())) return 1;
    }
    if (holder_check_mode == 4 && (arbor_hit || taper_hit || attachment_hit)) return 1;
    if (length_check_mode == 3 && length_exceeded_hit) return 1;
    if (bottom_check_mode == 3 && bottom_cut_hit) return 1;
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        if (pair_check_modes[i] == PAIR_CHECK_PAUSE && pair_hit(i)) return 1;
    }
    return 0;
}

int32_t sim_choose_run_result()
{
    if (taper_hit && holder_check_mode == 3) return RESULT_TAPER_HIT;
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        if (pair_hit(i) && pair_check_modes[i] == PAIR_CHECK_ALARM) return pair_result_codes[i];
    }
    if (attachment_hit && holder_check_mode == 3) return RESULT_ATTACHMENT_HIT;
    if (arbor_hit && holder_check_mode == 3) return RESULT_ARBOR_HIT;
    if (length_exceeded_hit && length_check_mode == 2) return RESULT_BEYOND_TOOL_LENGTH;
    if (spindle_check_mode >= 1 && material_removed) {
        if (spindle_direction == 0) return RESULT_SPINDLE_STOPPED;
        if (speed_low() || speed_high()) return RESULT_SPINDLE_SPEED_OUT_OF_RANGE;
    }
    if (bottom_cut_hit && bottom_check_mode == 2) return RESULT_INVALID_BOTTOM_CUT;
    if (overtravel_axis >= 0) return RESULT_OVERTRAVEL;
    if (nc_error_code >= 1) return RESULT_NC_ERROR_BASE + nc_error_code;
    if (motion_kind == 0 && rapid_check_mode == 1) return RESULT_TOOL_DAMAGED;
    return step_alarm ? RESULT_OVERLOAD : RESULT_RAPID_TOO_FAST;
}

int32_t sim_first_interference_code()
{
    for (int32_t i = 0; i < PAIR_CHECK_SETTINGS_COUNT; ++i) {
        if (pair_hit(i)) return pair_result_codes[i];
    }
    return RESULT_TOOL_DAMAGED;
}

void sim_reset_run_policy()
{
    std::memset(pause_report_flags, 0, sizeof pause_report_flags);
    interference_pause_pending.store(0, std::memory_order_relaxed);
    run_result_code = 0;
}

void sim_end_of_move_policy()
{
    const int32_t pending = interference_pause_pending.load(std::memory_order_acquire);
    if (pending == 1) report_write_interference_entry();
    if (((pending != 0 && interference_pause_enabled) || radius_offset_alarm) && !title_progress_mode_active &&
        !batch_alarm_logging)
        sim_redraw_handshake();
    go_past_reported_entry();
}
