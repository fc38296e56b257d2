// The check policy of a step (end, hold, or nothing) and the fixed order of the run result.
#include <gtest/gtest.h>

#include "machine/interference_checks.h"
#include "platform/platform.h"
#include "definitions/definitions_reset.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "platform/shell_values.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/check_policy.h"
#include "simulation/interference_log.h"
#include "simulation/run_policy.h"
#include "simulation/sim_reset.h"
#include "simulation/worker_state.h"

namespace run_policy_test {

namespace {

void clean()
{
    def_reset_state();
    nc_reset_state();
    sim_reset_state();
    intf_reset_results();
    work_defined = 1;
    material_removed = 1;
    overtravel_axis = -1;
    nc_error_code = 0;
    motion_kind = 1;
    block_feed = 100.0;
    rapid_feedrate_threshold = 10000.0;
}
void hit(int32_t pair) { interference_hit_flags[pair].store(1); }

// What the step decides: 1 end, 0 hold. And the result chosen at the end of the run.
struct PolicyRow {
    const char* name;
    void (*set)();
    int32_t pause_enabled;
    int32_t ends;
    int32_t result;
};

const PolicyRow policy_rows[] = {
    {"pair STOP alone holds", [] { pair_check_modes[PAIR_HEAD_VICE] = 2; hit(PAIR_HEAD_VICE); }, 1, 0, 6},
    {"pair STOP with a pair YES ends",
     [] { pair_check_modes[PAIR_HEAD_VICE] = 2; hit(PAIR_HEAD_VICE); pair_check_modes[PAIR_ARBOR_TABLE] = 1; hit(PAIR_ARBOR_TABLE); },
     1, 1, 21},
    {"BASIC YES with a pause kind holds",
     [] { pair_check_modes[PAIR_TOOL_BASIC] = 1; hit(PAIR_TOOL_BASIC); pair_check_modes[PAIR_HEAD_VICE] = 2; hit(PAIR_HEAD_VICE); },
     1, 0, 17},
    {"BASIC YES alone ends", [] { pair_check_modes[PAIR_TOOL_BASIC] = 1; hit(PAIR_TOOL_BASIC); }, 1, 1, 17},
    {"no pause value: ends without looking", [] { pair_check_modes[PAIR_HEAD_VICE] = 2; hit(PAIR_HEAD_VICE); }, 0, 1, 6},
    {"taper wins over a pair", [] { holder_check_mode = 3; taper_hit = 1; pair_check_modes[PAIR_TOOL_VICE] = 1; hit(PAIR_TOOL_VICE); }, 1, 1, 5},
    {"pair wins over overtravel", [] { pair_check_modes[PAIR_TOOL_VICE] = 1; hit(PAIR_TOOL_VICE); overtravel_axis = 1; }, 1, 1, 11},
    {"taper with holder mode CUT is ignored", [] { holder_check_mode = 2; taper_hit = 1; attachment_hit = 1; }, 1, 1, 6},
    {"holder STOP holds on the attachment", [] { holder_check_mode = 4; attachment_hit = 1; }, 1, 0, 6},
    {"spindle stopped wins over overtravel", [] { spindle_check_mode = 1; spindle_direction = 0; overtravel_axis = 0; }, 1, 1, 9},
    {"low speed backwards is no alarm",
     [] { spindle_check_mode = 1; spindle_range_check = 1; spindle_direction = -1; spindle_speed = 10; minimum_spindle_speed = 100; }, 1, 1, 6},
    {"low speed forwards", [] { spindle_check_mode = 1; spindle_range_check = 1; spindle_direction = 1; spindle_speed = 10; minimum_spindle_speed = 100; maximum_spindle_speed = 1000; }, 1, 1, 10},
    {"length alarm before bottom", [] { length_check_mode = 2; length_exceeded_hit = 1; bottom_check_mode = 2; bottom_cut_hit = 1; }, 1, 1, 3},
    {"bottom alarm", [] { bottom_check_mode = 2; bottom_cut_hit = 1; }, 1, 1, 4},
    {"overtravel before NC error", [] { overtravel_axis = 2; nc_error_code = 7; }, 1, 1, 91},
    {"NC error", [] { nc_error_code = 8; }, 1, 1, 108},
    {"rapid with rapid alarm", [] { rapid_check_mode = 1; motion_kind = 0; }, 1, 1, 1},
    {"rapid pause holds", [] { rapid_check_mode = 2; motion_kind = 0; }, 1, 0, 6},
    {"overload fallback", [] { step_alarm = 1; }, 1, 1, 7},
    {"rapid kinds need removed material", [] { rapid_check_mode = 2; motion_kind = 0; material_removed = 0; }, 1, 1, 6},
};

TEST(RunPolicy, StepDecisionAndResultOrderTable)
{
    for (const PolicyRow& row : policy_rows) {
        clean();
        row.set();
        interference_pause_enabled = row.pause_enabled;
        EXPECT_EQ(sim_apply_pause_policy(), row.ends) << row.name;
        EXPECT_EQ(sim_choose_run_result(), row.result) << row.name;
    }
    clean();
}

TEST(RunPolicy, PauseKindsAreRecordedForTheLog)
{
    clean();
    interference_pause_enabled = 1;
    rapid_check_mode = 2;
    motion_kind = 0;
    pair_check_modes[PAIR_ARBOR_VICE] = pair_check_modes[PAIR_ARBOR_TABLE] = 2;
    hit(PAIR_ARBOR_VICE);
    hit(PAIR_ARBOR_TABLE);
    EXPECT_EQ(sim_apply_pause_policy(), 0);
    EXPECT_EQ(interference_pause_pending.load(), 1);
    EXPECT_EQ(pause_report_flags[PAUSE_RAPID], 1);
    EXPECT_EQ(pause_report_flags[18 + 7], 1);
    EXPECT_EQ(pause_report_flags[21 + 7], 1);
    // A second firing keeps a written entry's state.
    interference_pause_pending.store(2);
    sim_apply_pause_policy();
    EXPECT_EQ(interference_pause_pending.load(), 2);
    char text[INTERFERENCE_KINDS_TEXT_MAX + 1];
    ui_english = 1;
    report_interference_kinds_text(text, sizeof text);
    EXPECT_STREQ(text, "RAPID(G00),ARBORvsVICE Collide,etc...");
    clean();
}

TEST(RunPolicy, KindsTextCountsTwoAndCutsAtThree)
{
    struct Row {
        std::vector<int32_t> bytes;
        const char* text;
    } rows[] = {
        {{PAUSE_RAPID}, "RAPID(G00) Collide"},
        {{PAUSE_RAPID, 39 + 7}, "2)RAPID(G00),HEADvsVICE Collide"},
        {{PAUSE_ARBOR, PAUSE_TAPER, 11 + 7}, "ARBOR,TAPER Collide,etc..."},
        {{PAUSE_OVER_LENGTH}, "OVER LENGTH"},
        {{PAUSE_TAPER, PAUSE_OVER_LENGTH}, "2)TAPER Collide,OVER LENGTH"},
        {{PAUSE_OVER_LENGTH, PAUSE_SPINDLE, PAUSE_LOW_SPINDLE}, "OVER LENGTH,SPINDLE,etc..."},
    };
    ui_english = 1;
    for (const Row& row : rows) {
        clean();
        for (int32_t b : row.bytes) pause_report_flags[b] = 1;
        char text[INTERFERENCE_KINDS_TEXT_MAX + 1];
        report_interference_kinds_text(text, sizeof text);
        EXPECT_STREQ(text, row.text);
    }
    clean();
}

TEST(RunPolicy, ManualMoveReportsTheFirstPairWhateverItsMode)
{
    clean();
    EXPECT_EQ(sim_first_interference_code(), 1);
    hit(PAIR_HEAD_TABLE);
    hit(PAIR_HEAD1_WORK);
    EXPECT_EQ(sim_first_interference_code(), 31);
    clean();
}

}  // namespace

}  // namespace run_policy_test
