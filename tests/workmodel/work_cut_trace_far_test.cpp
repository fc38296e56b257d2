// The record of the feed's sweeps stays the size of what lies in the work: the steps of a move far
// outside it (a million steps of a kilometre each, from a position a scale or an incremental sum
// sent past the machine) add nothing a look-up could meet, and the cut that follows in the work is
// recorded as it would be without them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cut_work_fixture.h"

#include "definitions/tools.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_trace.h"
#include "workmodel/work_model.h"

namespace work_cut_trace_far_test {

namespace {

WorkModel block;
const double kBox[6] = {-30.0, -30.0, -20.0, 30.0, 30.0, 0.0};
const double kUp[3] = {0.0, 0.0, 1.0};

class RecordFar : public CutWorkFixture {
protected:
    RecordFar() : CutWorkFixture(block) {}
    void SetUp() override
    {
        CutWorkFixture::SetUp();
        block.level_count = 1;
        ASSERT_GE(work_create_box(block, kBox, 1.0), 0);
        work_bind_grid_views(block);
        set_cut_tool(FLAT, 10.0, 0.0, 30.0);
        move_pitch_length = 0.5;
    }
    static void feed(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        motion_kind = 1;
        material_removed = 0;
        work_cut_step(block, p, kUp);
    }
    // A slot along X at Y 0, 5 mm deep, in steps of the pitch.
    static void slot()
    {
        ++cut_step_path.move;
        for (double x = -20.0; x <= 20.0; x += 0.5) feed(x, 0.0, -5.0);
    }
};

}  // namespace

TEST_F(RecordFar, StepsFarOutsideTheWorkKeepNoRecordOfTheirOwn)
{
    // Twenty thousand steps of a kilometre, on either side of the work and far above it, each in
    // a move of its own and in one move.
    for (int side = 0; side < 3; ++side) {
        ++cut_step_path.move;
        for (int k = 0; k < 20000; ++k) {
            const double far = 1e6 + 1000.0 * k;
            if (side == 0) feed(far, 0.0, -5.0);
            if (side == 1) feed(-far, -far, -5.0);
            if (side == 2) {
                ++cut_step_path.move;
                feed(0.0, 0.0, far);
            }
        }
    }
    EXPECT_LE(work_cut_trace_count(), 2);
    EXPECT_EQ(work_cut_trace_filings(), 0);
    // The slot in the work after them is recorded as on a work that saw nothing before.
    slot();
    const int64_t with_far = work_cut_trace_count();
    const int64_t filed_far = work_cut_trace_filings();
    const double in_slot[3] = {0.0, 0.0, -4.0};
    const double beside[3] = {0.0, 12.0, -4.0};
    EXPECT_TRUE(work_cut_trace_holds_point(in_slot));
    EXPECT_FALSE(work_cut_trace_holds_point(beside));
    work_cut_trace_clear();
    work_cut_trace_bind(block);
    slot();
    EXPECT_LE(with_far, work_cut_trace_count() + 1);
    EXPECT_EQ(filed_far, work_cut_trace_filings());
    // A step that leaves the work and one that comes back into it are kept.
    ++cut_step_path.move;
    feed(20.0, 0.0, -5.0);
    feed(20.4, 0.0, -5.0);
    feed(5000.0, 0.0, -5.0);
    feed(9000.0, 0.0, -5.0);
    feed(-20.0, 10.0, -5.0);
    feed(-19.6, 10.0, -5.0);
    const double back[3] = {-19.8, 10.0, -4.0};
    EXPECT_TRUE(work_cut_trace_holds_point(back));
}

TEST_F(RecordFar, APlungeFarBelowTheWorkKeepsItsLowestStepOnly)
{
    // A plunge through the work and twenty kilometres below it in steps of a kilometre: the
    // column above each tip holds the columns above the tips before it.
    ++cut_step_path.move;
    feed(10.0, -10.0, 5.0);
    feed(10.0, -10.0, -2.0);
    for (int k = 1; k <= 20000; ++k) feed(10.0, -10.0, -2.0 - 1000.0 * k);
    EXPECT_LE(work_cut_trace_count(), 4);
    const double column[3] = {10.0, -10.0, -15.0};
    const double beside[3] = {10.0, 10.0, -15.0};
    EXPECT_TRUE(work_cut_trace_holds_point(column));
    EXPECT_FALSE(work_cut_trace_holds_point(beside));
    // A ball end narrows towards its tip, but widens all the way up from there: the same holds.
    work_cut_trace_clear();
    work_cut_trace_bind(block);
    set_cut_tool(BALL, 10.0, 0.0, 30.0);
    ++cut_step_path.move;
    for (int k = 0; k <= 5000; ++k) feed(-10.0, 10.0, -1.0 - 1000.0 * k);
    EXPECT_LE(work_cut_trace_count(), 4);
    const double ball_column[3] = {-10.0, 14.0, -19.0};
    EXPECT_TRUE(work_cut_trace_holds_point(ball_column));
}

TEST_F(RecordFar, AHelixFarBelowTheWorkKeepsTheStepsThatReachIt)
{
    // A helix of huge pitch about a tiny circle, as a move a million pitches long is stepped:
    // from inside the work down by a kilometre a step while turning about the circle. Only the
    // steps whose tool, up to the cut's reach, still reaches the work are recorded; the hole's
    // column is held and the block beside it is not, with every step recorded or not.
    auto helix = [](int32_t steps) {
        ++cut_step_path.move;
        cut_step_path.circle = 1;
        const double centre[3] = {10.0, -10.0, 0.0};
        const double normal[3] = {0.0, 0.0, 1.0};
        std::memcpy(cut_step_path.centre, centre, sizeof centre);
        std::memcpy(cut_step_path.normal, normal, sizeof normal);
        cut_step_path.step_angle = 2.0 * 3.14159265358979323846 / steps;
        for (int32_t k = 0; k <= steps; ++k) {
            const double a = k * cut_step_path.step_angle;
            const double p[3] = {10.0 + 0.001 * std::cos(a), -10.0 + 0.001 * std::sin(a), -2.0 - 1000.0 * k};
            motion_kind = 3;
            material_removed = 0;
            work_cut_step(block, p, kUp);
        }
        cut_step_path.circle = 0;
    };
    for (const bool every_step : {false, true}) {
        SCOPED_TRACE(every_step);
        work_cut_trace_clear();
        work_cut_trace_bind(block);
        trace_records_far_steps = every_step;
        helix(20000);
        if (every_step) {
            EXPECT_GT(work_cut_trace_count(), 10000);
        } else {
            EXPECT_LE(work_cut_trace_count(), 20);
        }
        const double column[3] = {10.0, -10.0, -15.0};
        const double edge[3] = {14.9, -10.0, -19.0};
        const double beside[3] = {16.0, -10.0, -15.0};
        EXPECT_TRUE(work_cut_trace_holds_point(column));
        EXPECT_TRUE(work_cut_trace_holds_point(edge));
        EXPECT_FALSE(work_cut_trace_holds_point(beside));
    }
    trace_records_far_steps = false;
    // The way back up from far below (a feed) sweeps from the last step left out into the work.
    work_cut_trace_clear();
    work_cut_trace_bind(block);
    ++cut_step_path.move;
    for (int k = 40; k >= 0; --k) feed(-20.0, 20.0, -5.0 - 1000.0 * k);
    const double back[3] = {-20.0, 20.0, -12.0};
    EXPECT_TRUE(work_cut_trace_holds_point(back));
    // The steps within the cut's reach of the work (some ten metres), a few besides.
    EXPECT_LE(work_cut_trace_count(), 16);
}

}  // namespace work_cut_trace_far_test
