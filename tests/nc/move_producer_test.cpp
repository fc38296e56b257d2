// The move stream of nc_next_move: whole programs traced move by move against golden files whose
// moves were worked out by hand, and the cases where the queues, cycles, NURBS blocks, rapid
// profiles and sub-program calls must stay within their bounds.
#include "move_trace.h"

using namespace nctest;

namespace {

class NcMoves : public NcFiles {};

struct MoveGolden {
    const char* controller;
    const char* program;
    const char* golden;
};

const MoveGolden move_goldens[] = {
    {"moves.ctl", "drill_cycles.nc", "drill_cycles.golden"},
    {"moves.ctl", "nurbs_curve.nc", "nurbs_curve.golden"},
};

}  // namespace

// A program run from memory: the text is loaded and indexed before the reset.
std::string trace_memory_program(const std::string& controller, const std::string& path)
{
    reset_everything();
    use_controller(controller);
    set_program_path(path);
    EXPECT_EQ(nc_load_and_index_program(), NC_OK);
    return trace_program_moves(path, true);
}

TEST_F(NcMoves, SubProgramCalledThreeTimesFromMemory)
{
    EXPECT_EQ(trace_memory_program("moves_memory.ctl", data_path("subprogram_calls.nc")),
              read_text(data_path("subprogram_calls.golden")));
    EXPECT_EQ(program_state, 2);
    EXPECT_EQ(subprogram_depth, 0);
}

TEST_F(NcMoves, ProgramsMatchTheirGoldenMoveTraces)
{
    for (const MoveGolden& c : move_goldens) {
        SCOPED_TRACE(c.program);
        reset_everything();
        use_controller(c.controller);
        EXPECT_EQ(trace_program_moves(data_path(c.program)), read_text(data_path(c.golden)));
        EXPECT_EQ(program_state, 2);
    }
}

// ---- Canned cycles within their bounds ---------------------------------------------------------

namespace {

CycleExpansionInput drilling(int32_t code, double r, double z, double q)
{
    CycleExpansionInput in{};
    in.code = code;
    in.start = AxisPosition{{0.0, 0.0, 50.0, 0.0, 0.0}};
    in.end = AxisPosition{{10.0, 0.0, 50.0, 0.0, 0.0}};
    in.words[0] = z;
    in.words[1] = r;
    in.words[2] = q;
    in.repeat_count = 1;
    in.return_mode = 1;
    in.initial_level = 50.0;
    in.axis_first = 0;
    in.axis_second = 1;
    in.g73_retract = 0.5;
    in.g83_clearance = 1.0;
    return in;
}

}  // namespace

TEST(NcCycleExpansion, PeckDepthOfZeroOrBelowIsOneFeedToTheBottom)
{
    for (int32_t code : {73, 83}) {
        for (double q : {0.0, -3.0}) {
            SCOPED_TRACE(code * 100 + int(q));
            CycleExpansionInput in = drilling(code, 2.0, -10.0, q);
            int32_t kinds[16];
            double points[16][3];
            int32_t count = 0;
            const int32_t flags = nc_expand_canned_cycle(1, in, 16, count, kinds, points);
            EXPECT_TRUE(flags & NC_CYCLE_PECK_NOT_POSITIVE);
            // Position at 50, rapid to R 2, one feed to -10, rapid back to the initial level.
            ASSERT_EQ(count, 4);
            EXPECT_EQ(kinds[2], 1);
            EXPECT_EQ(points[2][2], -10.0);
            EXPECT_EQ(kinds[3], 0);
            EXPECT_EQ(points[3][2], 50.0);
        }
    }
}

TEST(NcCycleExpansion, EveryPushStaysWithinTheCapacity)
{
    // Tiny pecks, many repeated holes, and a capacity far below what they need: the arrays carry a
    // guard band that must stay untouched, the last peck lands on the bottom.
    struct Case {
        int32_t code;
        double q;
        int32_t repeats;
        int32_t capacity;
    };
    const Case cases[] = {{73, 1e-6, 1, 40}, {83, 1e-9, 3, 40}, {81, 0.0, 1000000, 40}, {73, 1e-300, 7, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CycleExpansionInput in = drilling(c.code, 2.0, -10.0, c.q);
        in.repeat_count = c.repeats;
        std::vector<int32_t> kinds(size_t(c.capacity) + 8, -7);
        std::vector<double> flat((size_t(c.capacity) + 8) * 3, -7.0);
        auto* points = reinterpret_cast<double(*)[3]>(flat.data());
        int32_t counted = 0, filled = 0;
        CycleExpansionInput counting = in;
        nc_expand_canned_cycle(0, counting, c.capacity, counted, nullptr, nullptr);
        const int32_t flags = nc_expand_canned_cycle(1, in, c.capacity, filled, kinds.data(), points);
        EXPECT_EQ(counted, filled);
        EXPECT_LE(filled, c.capacity);
        for (size_t i = size_t(c.capacity); i < kinds.size(); ++i) EXPECT_EQ(kinds[i], -7) << i;
        for (size_t i = size_t(c.capacity) * 3; i < flat.size(); ++i) EXPECT_EQ(flat[i], -7.0) << i;
        if (c.code != 81) {
            EXPECT_TRUE(flags & NC_CYCLE_CUT_AT_CAPACITY || filled < c.capacity);
            bool bottom = false;
            for (int32_t i = 0; i < filled; ++i) bottom = bottom || (kinds[i] == 1 && points[i][2] == -10.0);
            EXPECT_TRUE(bottom);
        } else {
            EXPECT_TRUE(flags & NC_CYCLE_CUT_AT_CAPACITY);
        }
    }
}

TEST_F(NcMoves, CycleOfMoreThanFiftyThousandPecksIsCutBeforeTheCapacity)
{
    use_controller("moves.ctl");
    const std::string p = write("pecks.nc", "G90 G0 X0 Y0 Z50.\nG99 G73 X5. R2. Z-10. Q0.0001 F100.\nG80\nM30\n");
    nc_reset_state();
    set_program_path(p);
    nc_file_stream = std::fopen(p.c_str(), "rb");
    ASSERT_NE(nc_file_stream, nullptr);
    int32_t moves = 0, feeds_at_bottom = 0;
    double last_normal = 0.0;
    for (int32_t n = 0; n < 60000 && program_state != 2; ++n) {
        nc_next_move();
        if (!block_has_motion) continue;
        ++moves;
        if (motion_kind == 1 && move_end[2] == -10.0) ++feeds_at_bottom;
        last_normal = move_end[2];
        EXPECT_EQ(move_end[0], n < 1 ? 0.0 : 5.0);
    }
    EXPECT_EQ(program_state, 2);
    EXPECT_EQ(point_queue.capacity, int32_t(NC_POINT_QUEUE_MAX));
    EXPECT_LE(moves, 1 + NC_POINT_QUEUE_MAX);
    EXPECT_GT(moves, NC_POINT_QUEUE_MAX - 10);
    EXPECT_EQ(feeds_at_bottom, 1);
    EXPECT_EQ(last_normal, 2.0);  // the return to the R level still came
    EXPECT_GE(nc_alarm_count, 1);
}

TEST_F(NcMoves, RepeatedHolesBeyondTheTenthQueueEntryKeepTheirOwnPosition)
{
    // G91 G81 K4 gives 16 points; holes 3 and 4 lie beyond the tenth entry.
    use_controller("moves.ctl");
    open_program("G90 G0 X0 Y0 Z50.\nG91 G98 G81 X10. Y5. R-5. Z-10. K4 F100.\nG80\nM30\n");
    nc_reset_state();
    std::vector<std::pair<double, double>> feeds;
    for (int32_t n = 0; n < 100 && program_state != 2; ++n) {
        nc_next_move();
        if (block_has_motion && motion_kind == 1) feeds.emplace_back(move_end[0], move_end[1]);
    }
    const std::vector<std::pair<double, double>> holes = {{10, 5}, {20, 10}, {30, 15}, {40, 20}};
    EXPECT_EQ(feeds, holes);
}
