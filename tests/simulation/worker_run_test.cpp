// The run protocol of the worker against the headless host: holds, resume and abort, redraw
// hand-overs, the end states (program end, NC error, overtravel, alarm, abort) and runs that
// cannot start.
#include <cstdio>

#include "worker_host.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/frame_state.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/program_file.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"
#include "simulation/move_source.h"
#include "simulation/position_update.h"
#include "simulation/run_control.h"
#include "simulation/worker_state.h"
#include "nc/process_table.h"

namespace worker_run_test {

using namespace worktest;

namespace {

// Plays scripted moves through the simulation worker by way of run_with_host and checks how the
// run went. A test fills script.moves, sets global switches such as run_mode and block_stop_mode,
// and starts the run; a HostPlan adds a pause or an abort at a chosen hold or redraw. The outcome
// is read partly from the returned HostResult and partly from globals such as run_end_reason,
// run_step_count and program_position. Because that state is global, both fixtures call reset_all
// before and after a test, and use_script has to follow the reset before the moves are filled in.
class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_all();
        use_script();
    }
    void TearDown() override { reset_all(); }
    // Three 5 mm moves along X, one NC line each.
    void three_moves()
    {
        for (int i = 0; i < 3; ++i)
            script.moves.push_back(line_move(1, AxisPosition{{5.0 * i, 0, 0, 0, 0}},
                                             AxisPosition{{5.0 * (i + 1), 0, 0, 0, 0}}, i + 1));
        // Entry i is the text of NC line i + 1, the number given to the move above. Only the
        // second block holds an M0, which the hold tests rely on.
        script.lines = {"G1 X5", "X10 M0", "X15"};
    }
};

TEST_F(WorkerRun, SingleBlockHoldsEveryBlockAndResumesWithoutRereading)
{
    three_moves();
    block_stop_mode = 3;
    run_mode = 3;
    const HostResult r = run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(r.holds, 3);
    EXPECT_EQ(r.held_texts, (std::vector<std::string>{"G1 X5", "X10 M0", "X15"}));
    // 15 mm in 15 steps is one step per millimetre. A block run a second time after its hold would
    // push the count above 15.
    EXPECT_EQ(run_step_count, 15);
    EXPECT_EQ(program_position[0], 15.0);
}

TEST_F(WorkerRun, M0HoldsOnlyAtItsBlock)
{
    three_moves();
    block_stop_mode = 1;
    run_mode = 3;
    const HostResult r = run_with_host();
    EXPECT_EQ(r.held_texts, (std::vector<std::string>{"X10 M0"}));
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
}

TEST_F(WorkerRun, StopStringsAndOptionalStopHoldTheirBlocks)
{
    // STOP OPTION DEFINE holds at every block holding a stop string; M01 mode also holds at M0.
    struct Case {
        int32_t mode;
        const char* stop;
        std::vector<std::string> held;
    };
    // Matching is by substring: "X1" is found in "X10 M0" and "X15" but not in "G1 X5". In mode 4
    // the M0 alone holds nothing, as the third case shows, while mode 2 needs no stop string to
    // hold there.
    const Case cases[] = {{4, "X1", {"X10 M0", "X15"}}, {4, "G1", {"G1 X5"}}, {4, "", {}}, {2, "", {"X10 M0"}}};
    for (const Case& c : cases) {
        reset_all();
        use_script();
        three_moves();
        block_stop_mode = c.mode;
        std::snprintf(stop_strings[0], sizeof stop_strings[0], "%s", c.stop);
        stop_string_count = c.stop[0] ? 1 : 0;
        run_mode = 3;
        const HostResult r = run_with_host();
        EXPECT_EQ(r.held_texts, c.held) << c.mode << " " << c.stop;
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    }
    stop_strings[0][0] = 0;
    stop_string_count = 0;
}

TEST_F(WorkerRun, AbortWhileHeldEndsWithoutTheHeldBlock)
{
    three_moves();
    block_stop_mode = 1;
    run_mode = 3;
    HostPlan plan;
    // Holds are counted from 0, so this aborts at the first one, which is the M0 in the second
    // block.
    plan.abort_at_hold = 0;
    run_with_host(plan);
    EXPECT_EQ(run_end_reason, RUN_END_ABORTED);
    // A block is held before its move is stepped: the first move has brought X to 5 in 5 steps,
    // and nothing of the second has run.
    EXPECT_EQ(program_position[0], 5.0);
    EXPECT_EQ(run_step_count, 5);
}

TEST_F(WorkerRun, PauseRequestHoldsAtTheNextBlock)
{
    three_moves();
    run_mode = 1;
    // With a hand-over every 5 steps and moves of 5 steps, redraw 0 falls exactly on the end of
    // the first move. The pause then takes effect at the second block, and after the resume no
    // further hold follows.
    skip_view_count = 5;
    HostPlan plan;
    plan.pause_after_redraw = 0;  // at the end of the first move
    const HostResult r = run_with_host(plan);
    EXPECT_EQ(r.holds, 1);
    EXPECT_EQ(r.held_texts, (std::vector<std::string>{"X10 M0"}));
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
}

TEST_F(WorkerRun, AbortDuringAHandshakeEndsTheWaitAndTheRun)
{
    three_moves();
    run_mode = 1;
    HostPlan plan;
    // Redraws are counted from 0, so this is the third one. With a hand-over at each step it comes
    // at step 3, inside the first move, and that step is already counted when the run ends.
    plan.abort_at_redraw = 2;
    const HostResult r = run_with_host(plan);
    EXPECT_EQ(run_end_reason, RUN_END_ABORTED);
    EXPECT_EQ(r.redraw_flag_after, 0);  // the worker cleared it itself
    EXPECT_EQ(run_step_count, 3);
}

TEST_F(WorkerRun, ResultModeHandsOverOnlyForRealTimeMoves)
{
    three_moves();
    run_mode = 3;
    EXPECT_EQ(run_with_host().redraws, 0);
    real_rapid = 1;
    // Only the middle move becomes a rapid, so its 5 steps give the 5 hand-overs. The two feed
    // moves around it still give none in this run mode.
    script.moves[1].kind = 0;
    run_mode = 3;
    EXPECT_EQ(run_with_host().redraws, 5);
}

TEST_F(WorkerRun, SkipCutHandsOverPerSkipBlockLines)
{
    three_moves();
    run_mode = 2;
    skip_block_count = 2;
    const HostResult r = run_with_host();
    // The second line ends at step 10. The third line does not fill another group of two, and the
    // end of the program adds no hand-over for it.
    EXPECT_EQ(r.redraw_steps, (std::vector<int64_t>{10}));
}

TEST_F(WorkerRun, OvertravelEndsTheMoveAtTheOffendingStep)
{
    stroke_config_count = 1;
    stroke_config_flags[0][0] = 1;
    stroke_ranges[0][0][0] = -50.0;
    // The upper limit lies between two steps: X 52 is still inside, X 53 is the first position
    // outside. The offending step is counted and its position kept, hence 53 in both checks below.
    stroke_ranges[0][0][1] = 52.5;
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{60, 0, 0, 0, 0}})};
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_OVERTRAVEL);
    EXPECT_EQ(overtravel_axis, 0);
    EXPECT_EQ(step_alarm, 1);
    EXPECT_EQ(interference_position_snapshot.machine_position[0], 53.0);
    EXPECT_EQ(run_step_count, 53);
}

TEST_F(WorkerRun, RapidIntoMaterialIsAnAlarmThatEndsTheRun)
{
    make_stock(0, 0, -10, 20, 20, 0, 1.0);
    set_tool(FLAT, 6.0, 0.0, 20.0);
    rapid_check_mode = 1;
    // The first rapid goes down beside the stock: at X -10 a tool of radius 3 reaches only to X
    // -7. The alarm can therefore come only from the second rapid, which crosses at Z -2, below
    // the stock top at Z 0.
    script.moves = {line_move(0, AxisPosition{{-10, 10, 5, 0, 0}}, AxisPosition{{-10, 10, -2, 0, 0}}),
                    line_move(0, AxisPosition{{-10, 10, -2, 0, 0}}, AxisPosition{{30, 10, -2, 0, 0}})};
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_ALARM);
    EXPECT_EQ(step_cut_state, STEP_ALARM);
    // The first step whose tool (radius 3) reaches into X > 0: tip at X -2 (at -3 it only touches).
    EXPECT_EQ(interference_position_snapshot.tool_tip[0], -2.0);
}

TEST_F(WorkerRun, FeedMovesCutAndSetTheStepStates)
{
    make_stock(0, 0, -10, 20, 20, 0, 1.0);
    set_tool(FLAT, 6.0, 0.0, 20.0);
    // The first move ends with the tool edge at X -2, still in air. The second ends at X 10 inside
    // the stock, so the state left by the last step is a cutting one.
    script.moves = {line_move(1, AxisPosition{{-10, 10, -2, 0, 0}}, AxisPosition{{-5, 10, -2, 0, 0}}, 7),
                    line_move(1, AxisPosition{{-5, 10, -2, 0, 0}}, AxisPosition{{10, 10, -2, 0, 0}}, 8)};
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(step_cut_state, STEP_CUTTING);
    EXPECT_EQ(process_cut_flags[0], 1);
    // New ends carry the block's line and the pen.
    const double before = 20.0 * 20.0 * 10.0;
    EXPECT_LT(z_grid_volume(), before);
}

TEST_F(WorkerRun, NcErrorAndStreamFailureEndTheRun)
{
    three_moves();
    // Index 1 is the second move, so the first has already run and X stands at 5 when the read
    // fails.
    script.fail_at = 1;
    script.fail_code = -3;
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
    EXPECT_EQ(worker_stop_flag, 1);
    EXPECT_EQ(program_position[0], 5.0);
    script.fail_code = SIM_ERR_STREAM;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
    // Both failures share one end reason; run_end_error is what identifies the stream failure.
    EXPECT_EQ(run_end_error, SIM_ERR_STREAM);
}

TEST_F(WorkerRun, RunsThatCannotStartEndWithAnError)
{
    three_moves();
    move_pitch_length = 0.0;
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
    EXPECT_EQ(run_end_error, SIM_ERR_BAD_PITCH);
    EXPECT_EQ(run_step_count, 0);
    // The program was never read: the result says why, not that the program is wrong.
    EXPECT_STREQ(sim_run_result_words(run_end_reason, 1), "not run, the moving pitch is 0 or less");
    // The interpreter's source with a program that does not exist.
    move_pitch_length = 1.0;
    // The pitch is valid again by now, so the run gets as far as opening the program and fails
    // there instead of at the pitch check.
    sim_use_interpreter_source();
    std::snprintf(nc_file_path, sizeof nc_file_path, "/nonexistent/zorvek/none.nc");
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
    EXPECT_EQ(run_end_error, SIM_ERR_NO_PROGRAM);
    EXPECT_EQ(nc_file_stream, nullptr);
    // The arguments are the same as in the earlier call, but the text differs, so the wording also
    // depends on global run state and not on the end reason alone.
    EXPECT_STREQ(sim_run_result_words(run_end_reason, 1), "NC error");
}

TEST_F(WorkerRun, NurbsLoadCheckMeasuresEachPointByItsSpanShare)
{
    // A slot 2 mm deep with a flat D10: about 20 mm^2 of cross-section per millimetre of travel.
    max_magazine = 10;
    // An assertion, so that a failed allocation ends the test before tool_load_limits is written.
    ASSERT_EQ(tool_alloc_tables(), TOOL_OK);
    make_stock(0, -20, -10, 40, 20, 0, 0.5);
    set_tool(FLAT, 10.0, 0.0, 20.0);
    SimMove m = line_move(132, AxisPosition{{-10, 0, -2, 0, 0}}, AxisPosition{{50, 0, -2, 0, 0}});
    script.nurbs_from = m.start;
    script.nurbs_to = m.end;
    // Six spans over 60 mm make 10 mm each. A span fully inside the stock removes about 10 x 2 x
    // 10 = 200 mm^3, and divided by its own 10 mm that gives the 20 mm^2 which lies between the
    // two limits, 30 and 12.
    script.nurbs_spans = 6;
    program_position = m.start;
    script.moves = {m};
    // Before the mend the area was divided by the stale step length 0 and every limit was exceeded.
    struct Row {
        float limit;
        int32_t alarm;
    } rows[] = {{30.0f, 0}, {12.0f, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.limit);
        // The previous row has already cut the slot. Without new stock the second row would find
        // no material on the path and could not reach its limit.
        make_stock(0, -20, -10, 40, 20, 0, 0.5);
        program_position = m.start;
        tool_load_limits[1].kind = 1;
        tool_load_limits[1].limits[0] = r.limit;
        step_length = 0.0;  // as before any ordinary move
        run_mode = 3;
        run_with_host();
        EXPECT_EQ(interference_snapshot_taken, r.alarm);
        // Compares two truth values: the run must finish exactly when no alarm is expected.
        EXPECT_EQ(run_end_reason == RUN_END_FINISHED, r.alarm == 0);
    }
}

}  // namespace

namespace {

// Starts from the same clean state as WorkerRun but with run_mode already at 3. A test that calls
// reset_all again inside a loop has to repeat use_script and the run mode as well.
class WorkerMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_all();
        use_script();
        run_mode = 3;
    }
    void TearDown() override { reset_all(); }
};

TEST_F(WorkerMoves, TurningALockedRotaryAxisIsAnNcError)
{
    struct Row {
        int axis;
        int32_t code;
    } rows[] = {{3, 8}, {4, 9}};
    for (const Row& r : rows) {
        reset_all();
        use_script();
        run_mode = 3;
        // The lock table holds only the rotary axes, so position index 3 maps to entry 0 and index
        // 4 to entry 1.
        rotary_axis_locked[r.axis - 3] = 1;
        // X stays at 5, where the first move ends, so the second move changes nothing but the
        // locked axis.
        AxisPosition to{{5, 0, 0, 0, 0}};
        to[r.axis] = 30.0;
        script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{5, 0, 0, 0, 0}}),
                        line_move(1, AxisPosition{{5, 0, 0, 0, 0}}, to)};
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_NC_ERROR);
        EXPECT_EQ(nc_error_code, r.code);
        EXPECT_EQ(worker_stop_flag, 1);
        EXPECT_EQ(program_position[0], 5.0);  // the first move ran, the second did not
    }
}

TEST_F(WorkerMoves, MovesBelowTheMinimumLengthAndEmptyArcsAreNotSimulated)
{
    min_move_length = 0.001;
    SimMove arc = line_move(2, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{0, 0, 0, 0, 0}});
    arc.arc_length = 0.0;
    // A line of 0.0005 mm against a minimum of 0.001, an arc of length 0 and a line without
    // travel. sim_step_count gives at least 1 even for length 0, so a count of 0 shows that the
    // moves were passed over before stepping.
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{0.0005, 0, 0, 0, 0}}), arc,
                    line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{0, 0, 0, 0, 0}})};
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(run_step_count, 0);
}

TEST_F(WorkerMoves, MachineAxisInterpolationKeepsAMoveBelowTheMinimumLength)
{
    // A programmed move shorter than the minimum is passed over, unless the interpreter asks for
    // machine-axis interpolation: then the machine axes go there in a step of their own.
    for (int32_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        reset_all();
        use_script();
        run_mode = 3;
        min_move_length = 0.001;
        active_work_offset = AxisPosition{{100, 50, -20, 0, 0}};
        program_position = AxisPosition{};
        // Derives the machine position from the program position and the work offset, 0 + 100 in
        // X, so it has to come after both are set.
        sim_update_current_position();
        ASSERT_EQ(machine_position[0], 100.0);
        machine_axis_interpolation = flag;
        script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{0.0005, 0, 0, 0, 0}})};
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        // The flag doubles as the expected count: 0 steps when the move is passed over, 1 when the
        // machine axes make it.
        EXPECT_EQ(run_step_count, flag);
        if (flag) {
            EXPECT_NEAR(machine_position[0], 100.0005, 1e-12);
        }
        machine_axis_interpolation = 0;
    }
}

TEST_F(WorkerMoves, MachineCoordinateMoveInterpolatesTheMachineAxes)
{
    active_work_offset = AxisPosition{{100, 50, -20, 0, 0}};
    SimMove m = line_move(0, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{0, 0, 0, 0, 0}});
    m.machine_move = 2;
    // With the offset the machine starts at (100, 50, -20), so it travels 10 in X and 20 in Z.
    // That is 22.36 mm, or 23 steps, although the programmed start and end are equal.
    m.machine_target = AxisPosition{{110, 50, 0, 0, 0}};
    program_position = AxisPosition{{0, 0, 0, 0, 0}};
    script.moves = {m};
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(run_step_count, static_cast<int64_t>(std::ceil(std::sqrt(10.0 * 10.0 + 20.0 * 20.0))));
    EXPECT_EQ(machine_position[0], 110.0);
    EXPECT_EQ(machine_position[2], 0.0);
    // The program follows: machine minus the work offset.
    EXPECT_EQ(program_position[0], 10.0);
    // Z 0 minus the offset of -20 gives 20.
    EXPECT_EQ(program_position[2], 20.0);
    machine_coordinate_move = 0;
}

TEST_F(WorkerMoves, IgnoredRapidsRemoveNothingAndTheNextMoveStartsAtTheirEnd)
{
    make_stock(0, 0, -10, 20, 20, 0, 1.0);
    set_tool(FLAT, 6.0, 0.0, 20.0);
    ignore_rapid = 1;
    const double before = z_grid_volume();
    // At Z -2 this path runs right through the stock, so an unchanged volume shows that the rapid
    // was skipped and not merely free of contact.
    script.moves = {line_move(0, AxisPosition{{-10, 10, -2, 0, 0}}, AxisPosition{{30, 10, -2, 0, 0}})};
    run_with_host();
    EXPECT_EQ(run_step_count, 0);
    EXPECT_EQ(z_grid_volume(), before);
    EXPECT_EQ(program_position[0], 30.0);
    ignore_rapid = 0;
}

}  // namespace

namespace {

// Kept outside the test because the save hook is a plain function that receives only the name. It
// outlives a single test, so it is cleared before use.
std::vector<std::string> saved_works;
int32_t record_save(const char* name)
{
    saved_works.push_back(name);
    return 1;
}

TEST_F(WorkerMoves, ToolChangesNumberProcessesFromTheFirstCut)
{
    const std::string dir = ZORVEK_SAMPLES_DIR;
    tool_table_path = dir + "/atc.ttl";
    ttl_read_tool_table();
    atc_type = ATC_DIRECT;
    make_stock(0, 0, -10, 40, 40, 0, 1.0);
    saved_works.clear();
    process_save_hook = record_save;
    process_save_enabled = 1;
    nc_set_process_save_base("part.nc");
    SimMove t5{};
    t5.tool_number = 5;
    t5.m_code = 6;
    t5.block_command = -1;
    SimMove t2 = t5;
    t2.tool_number = 2;
    const SimMove cut = line_move(1, AxisPosition{{-10, 20, -2, 0, 0}}, AxisPosition{{50, 20, -2, 0, 0}});
    const SimMove air = line_move(1, AxisPosition{{50, 20, -2, 0, 0}}, AxisPosition{{50, 20, 50, 0, 0}});
    program_position = AxisPosition{{-10, 20, 50, 0, 0}};
    // The first tool change finds no cut yet and numbers nothing. The change to tool 2 closes
    // process 1, which tool 5 cut, and saves it as 001 with T005. The second process only travels,
    // so the run end closes it without saving, and the index goes from 0 to 1 to 2.
    script.moves = {t5, cut, t2, air};
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(current_tool_number, 2);
    EXPECT_EQ(standby_tool_number, 2);
    EXPECT_EQ(saved_works, (std::vector<std::string>{"part_001_T005.DME"}));
    EXPECT_EQ(process_index, 2);  // the run end closed the second process (tool 2 cut nothing)
    EXPECT_EQ(process_tool_numbers[1], 2);
    tool_free_tables();
}

}  // namespace

}  // namespace worker_run_test
