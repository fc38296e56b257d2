// The move stream of nc_next_move: whole programs traced move by move against golden files whose
// moves were worked out by hand, and the cases where the queues, cycles, NURBS blocks, rapid
// profiles and sub-program calls must stay within their bounds.
#include <cmath>
#include <vector>

#include "move_trace.h"

using namespace nctest;

constexpr double M_PI_VALUE = 3.14159265358979323846;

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

// ---- NURBS blocks ------------------------------------------------------------------------------

TEST_F(NcMoves, RationalQuarterCircleEndsExactlyOnItsEndPoints)
{
    // Quadratic rational B-spline of a quarter circle of radius 10 about the origin: weights
    // 1, sqrt(1/2), 1. Every point lies on the circle; the ends are the first and last control point.
    use_controller("moves.ctl");
    open_program("G90 G1 X10. Y0 Z0 F100.\nG6.2 P3 X10. Y0 R1. K0\nX10. Y10. R0.70710678118654752 K0\nX0 Y10. R1. K0\nK1.\nK1.\nK1.\nM30\n");
    nc_reset_state();
    nc_next_move();
    nc_next_move();
    ASSERT_EQ(motion_kind, 132);
    ASSERT_EQ(nurbs_point_count, 3);
    ASSERT_EQ(nurbs_knot_count, 6);
    double p[3] = {};
    ASSERT_EQ(nc_nurbs_evaluate_point(3, 3, nurbs_knots, 2, 0.0, p), 1);
    EXPECT_EQ(p[0], 10.0);
    EXPECT_EQ(p[1], 0.0);
    ASSERT_EQ(nc_nurbs_evaluate_point(3, 3, nurbs_knots, 2, 1.0, p), 1);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 10.0);
    for (double u : {0.1, 0.25, 0.5, 0.9}) {
        nc_nurbs_evaluate_point(3, 3, nurbs_knots, 2, u, p);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 10.0, 1e-12) << u;
    }
    // Ten chords at u = 0, 0.1, ... 1, from the Bernstein form of the same curve.
    const double w = 0.70710678118654752;
    auto curve = [&](double u, double& x, double& y) {
        const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * w, b2 = u * u;
        x = (b0 * 10 + b1 * 10) / (b0 + b1 + b2);
        y = (b1 * 10 + b2 * 10) / (b0 + b1 + b2);
    };
    double chords = 0.0, x0 = 10.0, y0 = 0.0;
    for (int32_t i = 1; i <= 10; ++i) {
        double x, y;
        curve(i / 10.0, x, y);
        chords += std::hypot(x - x0, y - y0);
        x0 = x;
        y0 = y;
    }
    EXPECT_NEAR(nc_nurbs_total_length(), chords, 1e-9);
    EXPECT_LT(chords, 5.0 * M_PI_VALUE);
    for (int32_t n = 0; n < 3 && program_state != 2; ++n) nc_next_move();
    EXPECT_EQ(program_state, 2);
}

TEST_F(NcMoves, NurbsBlocksBeyondTheArraysOrOrderAreRefused)
{
    use_controller("moves.ctl");
    struct Case {
        int32_t points;
        int32_t order;
    };
    for (const Case c : {Case{1001, 4}, Case{1000, 11}, Case{20, 17}, Case{20, 0}, Case{8, 4}}) {
        SCOPED_TRACE(c.points * 100 + c.order);
        std::string text = "G90 G1 X0 Y0 Z0 F100.\nG6.2 P" + std::to_string(c.order) + " X0 Y0 R1. K0\n";
        for (int32_t i = 1; i < c.points; ++i) text += "X" + std::to_string(i) + ". Y1. K0\n";
        const int32_t end_knots = c.order < 1 ? 1 : c.order > 16 ? 16 : c.order;
        for (int32_t i = 0; i < end_knots; ++i) text += "K1.\n";
        text += "G1 X-5. F100.\nM30\n";
        reset_everything();
        use_controller("moves.ctl");
        open_program(text);
        nc_reset_state();
        const int32_t alarms = nc_alarm_count;
        nc_next_move();
        nc_next_move();
        EXPECT_EQ(motion_kind, 132);
        const bool fits = c.points <= 1000 && c.points + c.order <= 1010 && c.order >= 1 && c.order <= 16;
        EXPECT_EQ(block_has_motion, fits ? 1 : 0);
        EXPECT_EQ(nurbs_point_count, fits ? c.points : 0);
        EXPECT_EQ(nc_alarm_count, alarms + (fits ? 0 : 1));
        nc_next_move();  // the block after the knots is the next move
        EXPECT_EQ(motion_kind, 1);
        EXPECT_EQ(move_end[0], -5.0);
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
    }
}

// ---- Queued arcs and rapid profiles ---------------------------------------------------------

TEST_F(NcMoves, QueuedArcValuesAndArcsWithoutRadius)
{
    use_controller("moves.ctl");
    nc_reset_state();
    struct Case {
        int32_t kind;
        double start[2], end[2], centre[2];
        double sweep;  // 0: no arc
    };
    const Case cases[] = {
        {3, {10, 0}, {0, 10}, {0, 0}, M_PI_VALUE / 2},      // counter-clockwise quarter
        {2, {10, 0}, {0, 10}, {0, 0}, 3 * M_PI_VALUE / 2},  // clockwise the long way
        {2, {10, 0}, {10, 0}, {0, 0}, 2 * M_PI_VALUE},      // full circle
        {3, {5, 5}, {0, 10}, {5, 5}, 0.0},            // centre on the start
        {2, {10, 0}, {0, 10}, {0, 10}, 0.0},          // centre on the end
    };
    for (const Case& c : cases) {
        move_end = AxisPosition{{c.start[0], c.start[1], 0.0, 0.0, 0.0}};
        ASSERT_EQ(nc_point_queue_push(c.kind, c.end[0], c.end[1], 0.0), NC_OK);
        point_queue.arc_centre[0] = c.centre[0];
        point_queue.arc_centre[1] = c.centre[1];
        point_queue.arc_centre[2] = 0.0;
        nc_next_move();
        EXPECT_EQ(block_has_motion, 1);
        EXPECT_FALSE(std::isnan(arc_sweep_angle) || std::isnan(arc_length) || std::isnan(arc_start_unit[0]));
        if (c.sweep > 0.0) {
            EXPECT_EQ(motion_kind, c.kind);
            EXPECT_NEAR(arc_sweep_angle, c.sweep, 1e-12);
            EXPECT_NEAR(arc_length, 10.0 * c.sweep, 1e-9);
        } else {
            EXPECT_EQ(motion_kind, 1);  // reached in a straight feed
            EXPECT_EQ(arc_sweep_angle, 0.0);
        }
        EXPECT_EQ(move_end[0], c.end[0]);
        EXPECT_EQ(move_end[1], c.end[1]);
    }
}

TEST_F(NcMoves, DogLegRapidSplitsByTheSortedDistances)
{
    // Distances X 5, Y 10, Z 1: all three axes by 1, then X and Y by 4, then Y alone by 5.
    AxisPosition start{{0, 0, 0, 0, 0}}, end{{5, -10, 1, 0, 0}};
    int32_t count = 0;
    nc_build_rapid_profile(1, start, end, count);
    ASSERT_EQ(count, 3);
    AxisPosition p{};
    const double expected[3][3] = {{1, -1, 1}, {5, -5, 1}, {5, -10, 1}};
    for (int32_t k = 1; k <= 3; ++k) {
        nc_rapid_profile_position(count, k, p);
        for (int32_t a = 0; a < 3; ++a) EXPECT_EQ(p[a], expected[k - 1][a]) << k << a;
    }
    // One axis, or two axes by the same distance: straight.
    nc_build_rapid_profile(1, start, AxisPosition{{5, 0, 0, 0, 0}}, count);
    EXPECT_EQ(count, 0);
    nc_build_rapid_profile(1, start, AxisPosition{{5, 5, 0, 0, 0}}, count);
    EXPECT_EQ(count, 0);
}

TEST_F(NcMoves, TimeProfileBendsAndEndsOnTheTarget)
{
    // X 100 and Y 10 at 6000 mm/min (100 mm/s) and 0.1 G (100 mm/s^2)... acceleration 1 m/s^2.
    for (int32_t a = 0; a < 3; ++a) {
        rapid_feedrates[a] = 6000.0f;
        rapid_accelerations[a] = 1.0f;
    }
    move_pitch_length = 1.0;
    AxisPosition start{{0, 0, 0, 0, 0}}, end{{100, 10, 0, 0, 0}};
    int32_t count = 0;
    nc_build_rapid_profile(2, start, end, count);
    // X: v 100, a 1000, cruise 100 - 10 = 90 mm, T = 0.2 + 0.9 = 1.1 s; 100 sub-steps of 1 mm.
    ASSERT_EQ(count, 100);
    EXPECT_NEAR(rapid_substeps.profile.end_time[0], 1.1, 1e-12);
    // Steps of 0.011 s. Y: triangle, sqrt(10 / 1000) = 0.1 s to half way, there at 0.2 s, so at
    // step 20 (0.22 s) Y waits at 10 while X has 5 + 0.12 * 100 = 17: the path bends.
    AxisPosition p{};
    nc_rapid_profile_position(count, 20, p);
    EXPECT_NEAR(p[1], 10.0, 1e-9);
    EXPECT_NEAR(p[0], 17.0, 1e-9);
    // Step 10 (0.11 s): Y decelerates, 10 - 1000 * 0.09^2 / 2 = 5.95.
    nc_rapid_profile_position(count, 10, p);
    EXPECT_NEAR(p[1], 5.95, 1e-9);
    nc_rapid_profile_position(count, count, p);
    EXPECT_EQ(p[0], 100.0);
    EXPECT_EQ(p[1], 10.0);
    // No sub-steps when a rate, an acceleration or the pitch is 0 or below, or only X moves.
    const AxisPosition only_x{{100, 0, 0, 0, 0}};
    nc_build_rapid_profile(2, start, only_x, count);
    EXPECT_EQ(count, 0);
    rapid_feedrates[1] = 0.0f;
    nc_build_rapid_profile(2, start, end, count);
    EXPECT_EQ(count, 0);
    rapid_feedrates[1] = 6000.0f;
    rapid_accelerations[0] = -1.0f;
    nc_build_rapid_profile(2, start, end, count);
    EXPECT_EQ(count, 0);
    rapid_accelerations[0] = 1.0f;
    move_pitch_length = 0.0;
    nc_build_rapid_profile(2, start, end, count);
    EXPECT_EQ(count, 0);
}

TEST_F(NcMoves, RapidBlockIsHandedOverInItsDogLegPieces)
{
    use_controller("moves.ctl");
    rapid_traverse_mode = 1;
    open_program("G90 G0 X5. Y-10. Z1.\nG1 X0 F100.\nM30\n");
    nc_reset_state();
    EXPECT_EQ(trace_moves(),
              "1 G0 0.0000,0.0000,0.0000 > 1.0000,-1.0000,1.0000\n"
              "1 G0 1.0000,-1.0000,1.0000 > 5.0000,-5.0000,1.0000\n"
              "1 G0 5.0000,-5.0000,1.0000 > 5.0000,-10.0000,1.0000\n"
              "2 G1 5.0000,-10.0000,1.0000 > 0.0000,-10.0000,1.0000 F100.0\n");
}
