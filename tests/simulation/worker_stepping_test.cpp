// Step counts, rotary weighting, the automatic pitch and the worker's bounded copies and counts.
// Expected values are worked out by hand from the move geometry.
#include "worker_host.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/auto_pitch.h"
#include "simulation/move_source.h"
#include "simulation/move_stepping.h"
#include "simulation/sim_worker.h"
#include "simulation/worker_state.h"
#include "nc/process_table.h"

namespace worker_stepping_test {

using namespace worktest;

namespace {

class Stepping : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

TEST_F(Stepping, StepCountIsCeilOfLengthOverPitchAndBounded)
{
    struct Row {
        double length, pitch;
        int64_t steps;
    } rows[] = {
        {10.0, 1.0, 10},   {10.0001, 1.0, 11}, {0.3, 1.0, 1},  {0.0, 1.0, 1},     {2.5, 0.5, 5},
        {1e300, 1.0, SIM_STEP_COUNT_MAX},      {INFINITY, 1.0, SIM_STEP_COUNT_MAX}, {NAN, 1.0, 1},
        {10.0, 0.0, 1},    {10.0, -1.0, 1},    {10.0, NAN, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        nc_reset_codes_not_read();
        EXPECT_EQ(sim_step_count(r.length, r.pitch), r.steps);
        // A move held at the bound is stepped coarser than the pitch, and the notes say so.
        const bool held = r.pitch > 0.0 && r.length / r.pitch > double(SIM_STEP_COUNT_MAX);
        ASSERT_EQ(nc_codes_not_read.size(), held ? 1u : 0u);
        if (held) {
            EXPECT_NE(nc_code_not_read_text(nc_codes_not_read[0]).find("guessed: a move longer than 1000000"),
                      std::string::npos);
        }
    }
    nc_reset_codes_not_read();
}

TEST_F(Stepping, RotaryDegreesCountAtTheMeanRadius)
{
    // 90 degrees between radius 1 (run start) and 100: 90 (1 + 100) pi / 360.
    const double w = sim_rotary_degree_weight(1.0, 100.0);
    const double delta[5] = {0, 0, 0, 90.0, 0};
    const double weights[2] = {w, 0.0};
    EXPECT_NEAR(sim_weighted_move_length(delta, weights), 79.3252, 1e-4);
    const double mixed[5] = {3.0, 4.0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(sim_weighted_move_length(mixed, weights), 5.0);
}

TEST_F(Stepping, WorkerSplitsLinearMovesAndLandsOnTheEnd)
{
    use_script();
    struct Row {
        double length;
        int64_t steps;
    } rows[] = {{10.0, 10}, {10.0001, 11}, {0.4, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.length);
        script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{r.length * 0.6, r.length * 0.8, 0, 0, 0}})};
        run_mode = 3;
        run_with_host();
        EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
        EXPECT_EQ(run_step_count, r.steps);
        EXPECT_EQ(program_position[0], r.length * 0.6);
        EXPECT_EQ(program_position[1], r.length * 0.8);
    }
}

TEST_F(Stepping, FirstRotaryMoveOnATableMachineIsWeightedByItsEndRadius)
{
    // A table turning about X (A axis) through the origin; the tool point at Y 100 is 100 mm from it.
    rotary_type = ROTARY_TABLE;
    machine_axis_count = 5;
    rotary_axis1_index = 0;
    rotary_axis1_plane[0] = 1;
    rotary_axis1_plane[1] = 2;
    use_script();
    script.moves = {line_move(1, AxisPosition{{0, 100, 0, 0, 0}}, AxisPosition{{0, 100, 0, 90, 0}})};
    program_position = AxisPosition{{0, 100, 0, 0, 0}};
    run_mode = 3;
    run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    EXPECT_EQ(run_step_count, 80);  // ceil(79.33)
    EXPECT_EQ(program_position[3], 90.0);
}

TEST_F(Stepping, ArcStepsFollowTheCircleAndSpiralRadius)
{
    use_script();
    // Quarter circle counter-clockwise about the origin from (10, 0) to (0, 20): a spiral whose
    // radius grows from 10 to 20.
    SimMove m = line_move(3, AxisPosition{{10, 0, 0, 0, 0}}, AxisPosition{{0, 20, 0, 0, 0}});
    m.arc_start_unit[0] = 1.0;
    m.arc_radius = 10.0;
    m.arc_end_radius = 20.0;
    m.arc_sweep = kPi / 2;
    m.arc_length = 15.0 * kPi / 2;
    script.moves = {m};
    skip_view_count = 1;
    run_mode = 1;
    const HostResult r = run_with_host();
    EXPECT_EQ(run_end_reason, RUN_END_FINISHED);
    const int64_t n = static_cast<int64_t>(std::ceil(15.0 * kPi / 2));
    EXPECT_EQ(run_step_count, n);
    ASSERT_EQ(r.redraws, n);
    for (int64_t j = 1; j < n; ++j) {
        const AxisPosition& p = r.redraw_positions[j - 1];
        const double t = (kPi / 2) * j / n;
        const double radius = 10.0 + 10.0 * j / n;
        EXPECT_NEAR(p[0], radius * std::cos(t), 1e-9);
        EXPECT_NEAR(p[1], radius * std::sin(t), 1e-9);
    }
    EXPECT_EQ(program_position[0], 0.0);
    EXPECT_EQ(program_position[1], 20.0);
}

TEST_F(Stepping, RealCutHandsOverEverySkipViewStepAndTheLast)
{
    use_script();
    script.moves = {line_move(1, AxisPosition{{0, 0, 0, 0, 0}}, AxisPosition{{12, 0, 0, 0, 0}})};
    skip_view_count = 5;
    run_mode = 1;
    const HostResult r = run_with_host();
    EXPECT_EQ(r.redraw_steps, (std::vector<int64_t>{5, 10, 12}));
}

TEST_F(Stepping, AutomaticPitchChoosesWithinTheCellBudget)
{
    struct Row {
        double size[3];
        uint32_t budget;
        double minimum;
        double pitch;
    } rows[] = {
        {{100, 100, 50}, 20000, 0.0, 1.5},   // 1.0: 41006 cells; 1.5: 18496
        {{100, 100, 50}, 20000, 2.0, 2.0},   // raised to the minimum
        {{100, 100, 0}, 20000, 0.0, 1.0},    // flat: 2 (101 x 101 + 202 x 2) = 21210 at 1.0, too many; see below
        {{1000, 1000, 1000}, 4000000000u, 0.0, 0.05},  // finer pitches overflow 32 bits
    };
    // Independent count for the flat row: 1.0 gives 21210 > 20000, 1.5 gives 2 (68 x 68 + 136 x 2) = 9792.
    rows[2].pitch = 1.5;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size[0] + r.size[2]);
        work_pitch_auto = 1;
        auto_pitch_cell_budget = r.budget;
        minimum_work_pitch = r.minimum;
        initial_work_pitch = 7.0;
        move_pitch_auto = 1;
        move_pitch_auto_ratio = 2.0;
        for (int i = 0; i < 3; ++i) {
            stock_min_corner[i] = -5.0;
            stock_max_corner[i] = -5.0 + r.size[i];
        }
        sim_choose_auto_pitch();
        EXPECT_EQ(work_pitch, r.pitch);
        EXPECT_EQ(move_pitch_length, 2.0 * r.pitch);
    }
    const double lo[3] = {0, 0, 0}, hi[3] = {1000, 1000, 1000};
    EXPECT_EQ(sim_auto_pitch_cell_count(lo, hi, 0.001), 2 * (1000001LL * 1000001LL + 2000002LL * 1000001LL));
    // A ratio that gives no positive pitch leaves the move pitch as it was.
    move_pitch_length = 1.0;
    move_pitch_auto_ratio = 0.0;
    sim_choose_auto_pitch();
    EXPECT_EQ(move_pitch_length, 1.0);
    EXPECT_EQ(sim_set_move_pitch(-1.0), -1);
    EXPECT_EQ(sim_set_move_pitch(NAN), -1);
    EXPECT_EQ(move_pitch_length, 1.0);
}

TEST_F(Stepping, PanelBlockTextIsBoundedAndLosesOnlyTheLineEnd)
{
    const std::string long_line(1023, 'X');
    struct Row {
        const char* line;
        std::string text;
    } rows[] = {
        {"G1 X10\r\n", "G1 X10"}, {"G1 X10\n", "G1 X10"}, {"G1 X10", "G1 X10"}, {"", ""},
        {"\n", ""},                {nullptr, ""},          {long_line.c_str(), std::string(255, 'X')},
    };
    for (const Row& r : rows) {
        sim_set_panel_block_text(r.line);
        EXPECT_EQ(std::string(panel_block_text), r.text);
    }
}

TEST_F(Stepping, ProcessTablesAreBoundedAndNumberedFromTheFirstCut)
{
    static std::vector<std::string> saved;
    saved.clear();
    process_save_hook = [](const char* name) {
        saved.push_back(name);
        return 1;
    };
    process_save_enabled = 1;
    nc_set_process_save_base("part.nc");
    // A first process that did not cut (a travel) numbers nothing: its entry goes on with the next tool.
    EXPECT_EQ(sim_process_boundary(), SIM_OK);
    EXPECT_EQ(process_index, 0);
    EXPECT_EQ(sim_process_boundary(), SIM_OK);
    EXPECT_EQ(process_index, 0);
    process_cut_flags[0] = 1;
    process_tool_numbers[0] = 5;
    EXPECT_EQ(sim_process_boundary(), SIM_OK);
    EXPECT_EQ(process_index, 1);
    EXPECT_EQ(saved, (std::vector<std::string>{"part_001_T005.DME"}));
    // From the first cut on every process takes a number; one that did not cut saves nothing.
    process_tool_numbers[1] = 7;
    EXPECT_EQ(sim_process_boundary(), SIM_OK);
    EXPECT_EQ(process_index, 2);
    process_cut_flags[2] = 1;
    process_tool_numbers[2] = 1;
    EXPECT_EQ(sim_process_boundary(), SIM_OK);
    EXPECT_EQ(process_index, 3);
    EXPECT_EQ(saved, (std::vector<std::string>{"part_001_T005.DME", "part_003_T001.DME"}));
    process_index = PROCESS_MAX - 1;
    EXPECT_EQ(sim_process_boundary(), SIM_ERR_PROCESS_FULL);
    EXPECT_EQ(process_index, PROCESS_MAX - 1);
}

}  // namespace

}  // namespace worker_stepping_test
