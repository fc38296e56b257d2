// The move stream of nc_next_move: whole programs traced move by move against golden files whose
// moves were worked out by hand, and the cases where the queues, cycles, NURBS blocks, rapid
// profiles and sub-program calls must stay within their bounds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "move_trace.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/cycle_expansion.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/keyword_state.h"
#include "nc/move_producer.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/nurbs_blocks.h"
#include "nc/point_queue.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "nc/program_load.h"
#include "nc/rapid_profile.h"
#include "platform/platform.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/program_index.h"

namespace move_producer_test {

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
    {"heidenhain.ctl", "keywords_heidenhain.h", "keywords_heidenhain.golden"},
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

// OSP NCYL: the block positions without a hole of the cycle in force; an NCYL of a block without a
// cycle does not take the hole of a later cycle block.
TEST_F(NcMoves, OspNcylPositionsWithoutAHole)
{
    const std::string samples = ZORVEK_SAMPLES_DIR;
    ctl_read_controller_file_at(samples + "/osp.ctl");
    open_program("G15 H1\nG90 G0 X0 Y0 Z20.\nNCYL X5.\nG81 X10. Y10. Z-5. R3. F100\nNCYL X20.\nX30.\nG80\nM02\n");
    nc_reset_state();
    std::vector<double> holes;
    double x = NAN;
    for (int32_t n = 0; n < 100 && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion && motion_kind == 1) holes.push_back(move_end[0]);
        if (block_has_motion && executed_line_number == 5) x = move_end[0];
        nc_finish_block_position();
        program_position = axis_position;
    }
    EXPECT_EQ(holes, (std::vector<double>{10.0, 30.0}));
    EXPECT_EQ(x, 20.0);  // the NCYL block still positions
}

TEST_F(NcMoves, IncrementalBlockAfterRepeatedCycleStartsFromTheLastHole)
{
    // After a repeated cycle the tool stands at the last hole; the increments of the next block,
    // whether another repeated cycle or a plain move, count from there.
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::pair<double, double>> holes;  // feed ends (X, Y) of the drilling
        std::pair<double, double> end;                 // where the program leaves the tool
    };
    const Case cases[] = {
        {"two repeated cycles",
         "G90 G0 X0 Y0 Z50.\nG91 G98 G81 X10. R-5. Z-10. L2 F100.\nG86 X5. Y2. R-5. Z-10. L2\nG80\nM30\n",
         {{10, 0}, {20, 0}, {25, 2}, {30, 4}},
         {30, 4}},
        {"repeated cycle, then a plain move",
         "G90 G0 X0 Y0 Z50.\nG91 G98 G81 X10. Y-3. R-5. Z-10. K3 F100.\nG80\nG0 X1. Y1.\nM30\n",
         {{10, -3}, {20, -6}, {30, -9}},
         {31, -8}},
        {"under scaling by 2",
         "G90 G0 X0 Y0 Z50.\nG51 X0 Y0 P2.\nG91 G98 G81 X10. R-5. Z-10. L2 F100.\nG86 X5. R-5. Z-10. L2\nG80\nM30\n",
         {{20, 0}, {40, 0}, {50, 0}, {60, 0}},
         {60, 0}},
        {"a hole given in G90 is drilled again where it is",
         "G90 G0 X0 Y0 Z50.\nG98 G81 X10. Y5. R2. Z-10. K3 F100.\nG91 G0 X1. Y1.\nM30\n",
         {{10, 5}, {10, 5}, {10, 5}},
         {11, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_everything();
        use_controller("moves.ctl");
        open_program(c.program);
        nc_reset_state();
        std::vector<std::pair<double, double>> feeds;
        for (int32_t n = 0; n < 100 && program_state != 2; ++n) {
            nc_next_move();
            if (block_has_motion && motion_kind == 1 && move_start[2] > move_end[2])
                feeds.emplace_back(move_end[0], move_end[1]);
        }
        EXPECT_EQ(feeds, c.holes);
        EXPECT_EQ(std::make_pair(move_end[0], move_end[1]), c.end);
    }
}

// Repeated holes return to the initial level whatever G99 says (the machine stays at R between
// them): the notes say so under G99, and say nothing under G98 or for a single hole.
TEST_F(NcMoves, RepeatedHolesUnderG99SayTheyReturnToTheInitialLevel)
{
    struct Case {
        const char* cycle;
        size_t notes;
    } cases[] = {
        {"G91 G99 G81 X10. R-48. Z-5. K3 F100.", 1},
        {"G91 G98 G81 X10. R-48. Z-5. K3 F100.", 0},
        {"G91 G99 G81 X10. R-48. Z-5. F100.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        reset_everything();
        use_controller("moves.ctl");
        open_program(std::string("G90 G0 X0 Y0 Z50.\n") + c.cycle + "\nG90 G80\nM30\n");
        nc_reset_state();
        double highest_between = -1e9;
        for (int32_t n = 0; n < 100 && program_state != 2; ++n) {
            nc_next_move();
            if (block_has_motion && motion_kind == 0 && move_start[0] != move_end[0])
                highest_between = std::max(highest_between, move_end[2]);
        }
        EXPECT_DOUBLE_EQ(highest_between, 50.0);
        ASSERT_EQ(nc_codes_not_read.size(), c.notes);
        if (c.notes) {
            EXPECT_EQ(nc_codes_not_read[0].code, "G99 K");
            EXPECT_EQ(nc_codes_not_read[0].line, 2);
        }
    }
}

// Back boring (G87) starts at R below the work, cuts up to Z and leaves upwards: a rapid from Z
// straight to the initial level under G98 and G99 alike (G99 noted), in the default and MAZAK
// dialects; the next hole is reached from the initial level, never along the work's underside.
TEST_F(NcMoves, BackBoringReturnsToTheInitialLevelFromItsTop)
{
    struct Case {
        const char* controller;
        const char* mode;
        bool noted;
    } cases[] = {
        {"moves.ctl", "G98", false},
        {"moves.ctl", "G99", true},
        {"mazak.ctl", "G99", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.mode);
        reset_everything();
        use_controller(c.controller);
        const std::string program =
            std::string("G90 G0 X0 Y0 Z50.\n") + c.mode + " G87 X10. Y0 R-30. Z-5. Q1. F100.\nX20.\nG80\nM30\n";
        const std::string trace = trace_program_moves(write("main.nc", program));
        EXPECT_EQ(trace,
                  "1 G0 0.0000,0.0000,0.0000 > 0.0000,0.0000,50.0000\n"
                  "2 G0 0.0000,0.0000,50.0000 > 10.0000,0.0000,50.0000\n"
                  "2 G0 10.0000,0.0000,50.0000 > 10.0000,0.0000,-30.0000\n"
                  "2 G1 10.0000,0.0000,-30.0000 > 10.0000,0.0000,-5.0000 F100.0\n"
                  "2 G0 10.0000,0.0000,-5.0000 > 10.0000,0.0000,50.0000 IN\n"
                  "3 G0 10.0000,0.0000,50.0000 > 20.0000,0.0000,50.0000\n"
                  "3 G0 20.0000,0.0000,50.0000 > 20.0000,0.0000,-30.0000\n"
                  "3 G1 20.0000,0.0000,-30.0000 > 20.0000,0.0000,-5.0000 F100.0\n"
                  "3 G0 20.0000,0.0000,-5.0000 > 20.0000,0.0000,50.0000 IN\n");
        bool noted = false;
        for (const NcCodeNotRead& e : nc_codes_not_read) noted = noted || e.code == "G99 G87";
        EXPECT_EQ(noted, c.noted);
    }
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

// Arcs of any radius, drawn from a seed (R from 0.001 to 1e9, chords up to the diameter or 200 mm,
// either direction, the short and the long way): the swept angle turns the start vector onto the end
// point (so the steps cover the whole arc, never stopping short and jumping the rest) and the arc
// length is that of the circle's own formula, which for the largest radii is the straight chord.
TEST_F(NcMoves, ArcsOfAnyRadiusSweepFromTheirStartToTheirEnd)
{
    use_controller("moves.ctl");
    std::mt19937 rng(3107);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int32_t round = 0; round < 150; ++round) {
        const double radius = std::pow(10.0, uniform(-3.0, 9.0));
        const double chord = std::min(2.0 * radius, 200.0) * uniform(1e-6, 1.0);
        const double heading = uniform(0.0, 2.0 * M_PI_VALUE);
        const bool clockwise = round % 2 == 0, long_way = round % 3 == 0;
        const double x0 = uniform(-100, 100), y0 = uniform(-100, 100);
        const double x1 = x0 + chord * std::cos(heading), y1 = y0 + chord * std::sin(heading);
        char text[256];
        std::snprintf(text, sizeof text, "G90 G17 G0 X%.6f Y%.6f\nG%d X%.6f Y%.6f R%.6f F100.\n", x0, y0,
                      clockwise ? 2 : 3, x1, y1, long_way ? -radius : radius);
        SCOPED_TRACE(text);
        nc_reset_state();
        open_program(text);
        nc_next_move();
        nc_next_move();
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        ASSERT_EQ(nc_error_code, 0);
        ASSERT_EQ(motion_kind, clockwise ? 2 : 3);
        const double* s = move_start.v;
        const double* e = move_end.v;
        const double c = std::hypot(e[0] - s[0], e[1] - s[1]);
        const double r = arc_radius;
        // The start vector turned by the sweep (clockwise negative) lands on the end point.
        const double t = clockwise ? -arc_sweep_angle : arc_sweep_angle;
        const double u = arc_start_unit[0], v = arc_start_unit[1];
        const double ex = arc_center[0] + r * (u * std::cos(t) - v * std::sin(t));
        const double ey = arc_center[1] + r * (v * std::cos(t) + u * std::sin(t));
        EXPECT_NEAR(ex, e[0], 1e-6 + 1e-14 * r);
        EXPECT_NEAR(ey, e[1], 1e-6 + 1e-14 * r);
        // The length: the short arc of the chord, or the rest of the circle.
        const double half = std::asin(std::min(1.0, c / (2.0 * r)));
        const double sweep = long_way && c < 2.0 * r * (1.0 - 1e-12) ? 2.0 * M_PI_VALUE - 2.0 * half : 2.0 * half;
        EXPECT_NEAR(arc_length, r * sweep, 1e-8 * std::max(1.0, r * sweep));
        EXPECT_GE(arc_length, c * (1.0 - 1e-8));
    }
}

// A zero arc (start and end the same point, given with R) moves nothing and has no radius or
// centre off its point, so nothing that draws or measures it reaches past it.
TEST_F(NcMoves, ZeroRadiusArcMovesNothing)
{
    use_controller("moves.ctl");
    open_program("G90 G17 G0 X50. Y30.\nG2 X60. Y30. R5.\nG2 X60. Y30. R4.\n");
    for (int32_t k = 0; k < 3; ++k) nc_next_move();
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_EQ(arc_length, 0.0);
    EXPECT_EQ(arc_sweep_angle, 0.0);
    EXPECT_EQ(arc_radius, 0.0);
    EXPECT_EQ(arc_center[0], 60.0);
    EXPECT_EQ(arc_center[1], 30.0);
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

// ---- Sub-program calls, returns and jumps ----------------------------------------------------

namespace {

// Runs the program at path (from memory when the controller says so) for at most `moves` moves,
// to its end or its error, and returns the X of every feed move.
std::vector<double> run_feed_xs(const std::string& path, int32_t moves = 200000)
{
    set_program_path(path);
    if (run_type_memory) { EXPECT_EQ(nc_load_and_index_program(), NC_OK); }
    nc_reset_state();
    std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s", plat_path_folder(path).c_str());
    nc_file_stream = std::fopen(path.c_str(), "rb");
    std::vector<double> xs;
    for (int32_t n = 0; n < moves && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion && motion_kind == 1) xs.push_back(move_end[0]);
    }
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    return xs;
}

// The X of every feed move of a program that must come to its end within 1000 moves.
std::vector<double> feed_xs(const std::string& path)
{
    std::vector<double> xs = run_feed_xs(path, 1000);
    EXPECT_EQ(program_state, 2);
    return xs;
}

}  // namespace

TEST_F(NcMoves, M198OpensTheFourDigitNameOnlyWhenThePlainOneIsMissing)
{
    use_controller("moves.ctl");
    write("O0012", "G1 X12. F100.\nM99\n");
    const std::string main = write("main.nc", "G90 G1 X1. F100.\nM198 P12\nG1 X2.\nM198 P1234\nG1 X3.\nM30\n");
    EXPECT_EQ(feed_xs(main), (std::vector<double>{1, 12, 2, 3}));  // O1234 does not exist: ignored
    write("O12", "G1 X13. F100.\nM99\n");
    EXPECT_EQ(feed_xs(main), (std::vector<double>{1, 13, 2, 3}));
    write("o1234", "G1 X14. F100.\nM99\n");  // found without regard to case
    EXPECT_EQ(feed_xs(main), (std::vector<double>{1, 13, 2, 14, 3}));
}

TEST_F(NcMoves, CallsNestFourDeepAndTheFifthIsIgnored)
{
    use_controller("moves_memory.ctl");
    const std::string p = write("deep.nc",
                                "%\nG90 G1 X0 F100.\nM98 P1\nG1 X9.\nM99\nM30\nO1\nG1 X1.\nM98 P2\nM99\nO2\nG1 X2.\nM98 P3\nM99\n"
                                "O3\nG1 X3.\nM98 P4\nM99\nO4\nG1 X4.\nM98 P5 G1 X44.\nG1 X45.\nM99\nO5\nG1 X5.\nM99\n%\n");
    // The fifth call and the rest of its line are passed over; M99 in the main program does nothing.
    EXPECT_EQ(feed_xs(p), (std::vector<double>{0, 1, 2, 3, 4, 45, 9}));
}

TEST_F(NcMoves, GotoJumpsButIfGotoNever)
{
    use_controller("moves_memory.ctl");
    const std::string p = write("jump.nc", "%\nG90 G1 X1. F100.\nIF [#1 EQ 0] GOTO 100\nG1 X2.\nGOTO 100\nG1 X3.\nN100 G1 X4.\nM30\n%\n");
    EXPECT_EQ(feed_xs(p), (std::vector<double>{1, 2, 4}));
}

// A jump's target is the N that starts a block (after blanks, a block-skip slash and whole comments),
// never an N inside a comment or after another word; and a comment's text is never a keyword: an
// "(IF)" before a GOTO does not make it conditional, while a real IF with a comment still never jumps.
TEST_F(NcMoves, AJumpLandsOnTheNThatStartsABlockAndACommentIsNoKeyword)
{
    use_controller("moves_memory.ctl");
    struct Case {
        const char* what;
        const char* body;  // between the first feed move (X1.) and M30
        std::vector<double> xs;
    } cases[] = {
        {"an N in a line's second comment", "GOTO 100\nG1 X2.\n(A) (N100) X70.\nG1 X8.\nN100 G1 X4.\n", {1, 4}},
        {"an N in a line's only comment", "GOTO 100\n(N100) G1 X70.\nN100 G1 X4.\n", {1, 4}},
        {"an N after another word", "GOTO 100\nG1 X70. N100\nN100 G1 X4.\n", {1, 4}},
        {"comments and blanks before the N", "GOTO 100\nG1 X2.\n  (A) (B)\tN100 G1 X4.\n", {1, 4}},
        {"a block-skip slash before the N", "GOTO 100\nG1 X2.\n/N100 G1 X4.\n", {1, 4}},
        {"an IF inside a comment", "N60 (IF) GOTO 100\nG1 X2.\nN100 G1 X4.\n", {1, 4}},
        {"an I and F of comments", "(I) (F) GOTO 100\nG1 X2.\nN100 G1 X4.\n", {1, 4}},
        {"a real IF with a comment", "IF [#1 EQ 0] (NOTE) GOTO 100\nG1 X2.\nN100 G1 X4.\n", {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = write("jump.nc", std::string("%\nG90 G1 X1. F100.\n") + c.body + "M30\n%\n");
        EXPECT_EQ(feed_xs(p), c.xs);
        EXPECT_EQ(nc_error_code, 0);
    }
}

// A jump whose target never comes (a target behind the jump, which is not searched for, or one the
// program does not hold) ends the run with the jump error naming the GOTO's line, instead of passing
// over the rest of the program (its retract and M30 included) and finishing.
TEST_F(NcMoves, GotoWhoseTargetNeverComesEndsTheRunNamingItsLine)
{
    use_controller("moves_memory.ctl");
    for (const char* target : {"10", "99"}) {
        SCOPED_TRACE(target);
        const std::string p = write("back.nc", std::string("%\nN10 G90 G1 X1. F100.\nG1 X2.\nGOTO ") + target +
                                                   "\nG1 X3.\nG0 Z50.\nM30\n%\n");
        set_program_path(p);
        ASSERT_EQ(nc_load_and_index_program(), NC_OK);
        nc_reset_state();
        nc_file_stream = std::fopen(p.c_str(), "rb");
        std::vector<double> xs;
        for (int32_t n = 0; n < 1000 && program_state != 2 && nc_error_code <= 0; ++n) {
            nc_next_move();
            if (block_has_motion && motion_kind == 1 && nc_error_code <= 0) xs.push_back(move_end[0]);
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        EXPECT_EQ(nc_error_code, NC_ERROR_GOTO_TARGET);
        EXPECT_NE(program_state, 2);
        EXPECT_EQ(xs, (std::vector<double>{1, 2}));
        EXPECT_EQ(nc_error_message(NC_ERROR_GOTO_TARGET, 1),
                  std::string("GOTO of line 4 - Target N") + target + " not found after it!");
    }
}

TEST_F(NcMoves, ProgramEndsAtM30OrM02WhetherOrNotItRunsFromMemory)
{
    // Blocks after the end (a stray move, sub-programs kept in the same file) never run.
    for (const char* ctl : {"moves.ctl", "moves_memory.ctl"}) {
        SCOPED_TRACE(ctl);
        use_controller(ctl);
        const std::string p = write("end.nc", "%\nG90 G1 X1. F100.\nM30\nG1 X2.\nO100\nG1 X3.\nM99\n%\n");
        EXPECT_EQ(feed_xs(p), (std::vector<double>{1}));
        const std::string q = write("end2.nc", "%\nG90 G1 X1. F100.\nN20 M02\nG1 X2.\n%\n");
        EXPECT_EQ(feed_xs(q), (std::vector<double>{1}));
    }
    // From a sub-program file as well: the machine ends the program there.
    use_controller("moves.ctl");
    write("O0012", "G1 X12. F100.\nM30\nG1 X13.\n");
    const std::string main = write("main.nc", "G90 G1 X1. F100.\nM198 P12\nG1 X2.\nM30\n");
    EXPECT_EQ(feed_xs(main), (std::vector<double>{1, 12}));
}

TEST_F(NcMoves, OverlongSubProgramNamesAreRefusedWithinTheirFields)
{
    use_controller("moves.ctl");
    const std::string long_name = "SUB" + std::string(300, 'A');
    const std::string shown_name = "SUB" + std::string(37, 'B');  // 40 characters: opened, shown cut
    write(shown_name, "G1 X7. F100.\nM99\n");
    const std::string main =
        write("main.nc", "G90 G1 X1. F100.\nM98<" + long_name + ">\nG1 X2.\nM98<" + shown_name + ">\nG1 X3.\nM30\n");
    const int32_t alarms_before = nc_alarm_count;
    std::vector<double> xs;
    nc_reset_state();
    set_program_path(main);
    std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s", plat_path_folder(main).c_str());
    nc_file_stream = std::fopen(main.c_str(), "rb");
    for (int32_t n = 0; n < 100 && program_state != 2; ++n) {
        nc_next_move();
        if (block_has_motion) xs.push_back(move_end[0]);
        if (subprogram_depth == 1) { EXPECT_EQ(std::string(nesting_names[0]), shown_name.substr(0, 31)); }
    }
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 7, 3}));
    EXPECT_EQ(nc_alarm_count, alarms_before + 1);
    // The same limits for CALL PGM and the OSP CALL.
    const std::string pgm = "CALL PGM " + long_name + "\n";
    int32_t pos = 0;
    reset_everything();
    use_controller("heidenhain.ctl");
    nc_scan_end = int32_t(pgm.size()) - 1;
    EXPECT_EQ(nc_parse_heidenhain_program_keyword(pos, pgm.c_str()), 1);
    EXPECT_EQ(subprogram_depth, 0);
    const std::string osp = "CALL " + long_name + "\n";
    pos = 0;
    nc_scan_end = int32_t(osp.size()) - 1;
    EXPECT_EQ(nc_parse_osp_call(pos, osp.c_str()), 1);
    EXPECT_EQ(subprogram_depth, 0);
}

// ---- Program start and end, reference-point returns ------------------------------------------

TEST_F(NcMoves, ReferenceReturnMovesInTwoLegs)
{
    use_controller("moves.ctl");
    open_program("G90 G0 X30. Y20. Z40.\nG91 G28 X-10. Z10.\nG90 G0 X0\nG28 Y5.\nM30\n");
    nc_reset_state();
    start_point = AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}};
    reference_point_set[0] = 0;
    std::string trace = trace_moves();
    // First leg to the intermediate point (X 30 - 10, Z 40 + 10), then X and Z alone to the start
    // point; Y stays.
    EXPECT_EQ(trace,
              "1 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,40.0000\n"
              "2 G0 30.0000,20.0000,40.0000 > 20.0000,20.0000,50.0000 MC1\n"
              "2 G0 20.0000,20.0000,50.0000 > 1.0000,20.0000,3.0000\n"
              "3 G0 1.0000,20.0000,3.0000 > 0.0000,20.0000,3.0000\n"
              "4 G0 0.0000,20.0000,3.0000 > 0.0000,5.0000,3.0000 MC1\n"
              "4 G0 0.0000,5.0000,3.0000 > 0.0000,2.0000,3.0000\n");
    // With the reference point given in machine coordinates the second leg names its target.
    reset_everything();
    use_controller("moves.ctl");
    open_program("G90 G0 X30. Y20. Z40.\nG28 Z50.\nM30\n");
    nc_reset_state();
    reference_point_set[0] = 1;
    reference_points[0][2] = 400.0f;
    trace = trace_moves();
    EXPECT_EQ(trace,
              "1 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,40.0000\n"
              "2 G0 30.0000,20.0000,40.0000 > 30.0000,20.0000,50.0000 MC1\n"
              "2 G0 30.0000,20.0000,50.0000 > 30.0000,20.0000,50.0000 MC2 Z400.0000\n");
    reference_point_set[0] = 0;
}

// A block that returns to a reference point and changes the tool (G91 G28 Z0. M6 T5) returns
// first and changes after: the two legs, then the route, then the call at which the worker changes
// the tool (the tool words held back until then), as when the change stands on the next line; the
// order of the words in the block does not matter, and G53 moves before its change too.
TEST_F(NcMoves, ToolChangeInAReferenceReturnBlockWaitsForTheReturn)
{
    const auto trace_with_tool_words = [this](const std::string& text, int32_t position_set = 1) {
        reset_everything();
        use_controller("moves.ctl");
        open_program(text);
        nc_reset_state();
        current_tool_number = 1;
        atc_type = ATC_WAIT;
        tool_change_position_set = position_set;
        tool_change_position = AxisPosition{{0.0, 0.0, 400.0, 0.0, 0.0}};
        EXPECT_EQ(mtl_build_tool_change_route("Z-XY"), 1);
        reference_point_set[0] = 1;
        reference_points[0][2] = 300.0f;
        std::string out;
        for (int32_t n = 0; n < 50 && program_state != 2 && nc_error_code <= 0; ++n) {
            nc_next_move();
            std::string line = block_has_motion || machine_coordinate_move != 0 ? trace_move_line() : "block\n";
            // The worker changes the tool at a call with the tool words and no route step pending.
            if (block_tool_number >= 0 && block_m_code == 6 && tool_change_step_count == 0) {
                line.insert(line.size() - 1, " change T" + std::to_string(block_tool_number));
                current_tool_number = block_tool_number;
                block_tool_number = -1;
            }
            out += line;
            nc_finish_block_position();
            program_position = axis_position;
        }
        reference_point_set[0] = 0;
        tool_change_position_set = 0;
        return out;
    };
    const std::string one = trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nG91 G28 Z0. M6 T5\nG90 G0 X0.\nM30\n");
    EXPECT_EQ(one,
              "1 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,-5.0000\n"
              "2 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,-5.0000 MC1\n"
              "2 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,-5.0000 MC2 Z300.0000\n"
              "2 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,400.0000\n"
              "2 G0 30.0000,20.0000,400.0000 > 0.0000,0.0000,400.0000\n"
              "block change T5\n"
              "3 G0 0.0000,0.0000,400.0000 > 0.0000,0.0000,400.0000\n"
              "block\n");
    // The words in another order, and G30 to the second point.
    EXPECT_EQ(trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nM6 T5 G28 G91 Z0.\nG90 G0 X0.\nM30\n"), one);
    EXPECT_EQ(trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nT5 G91 G28 M6 Z0.\nG90 G0 X0.\nM30\n"), one);
    // The same moves as the change on the next line.
    const std::string two = trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nG91 G28 Z0.\nM6 T5\nG90 G0 X0.\nM30\n");
    EXPECT_NE(two.find("MC2 Z300.0000\n3 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,400.0000\n"), std::string::npos)
        << two;
    // A machine without a tool-change position changes the tool where the return ends.
    EXPECT_EQ(trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nG91 G28 Z0. M6 T5\nM30\n", 0),
              "1 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,-5.0000\n"
              "2 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,-5.0000 MC1\n"
              "2 G0 30.0000,20.0000,-5.0000 > 30.0000,20.0000,-5.0000 MC2 Z300.0000\n"
              "block change T5\n"
              "block\n");
    // G53: the machine-coordinate move, then the route.
    const std::string g53 = trace_with_tool_words("G90 G0 X30. Y20. Z-5.\nG53 G0 X-50. M6 T5\nM30\n");
    EXPECT_EQ(g53,
              "1 G0 0.0000,0.0000,0.0000 > 30.0000,20.0000,-5.0000\n"
              "2 G0 30.0000,20.0000,-5.0000 > -50.0000,20.0000,-5.0000\n"
              "2 G0 -50.0000,20.0000,-5.0000 > -50.0000,20.0000,400.0000\n"
              "2 G0 -50.0000,20.0000,400.0000 > 0.0000,0.0000,400.0000\n"
              "block change T5\n"
              "block\n");
}

TEST_F(NcMoves, StartLinesAndPointsAfterTheProgramEnd)
{
    // Lines before the first "%" are passed over, " %" counts as a start line too, a second "%"
    // ends the program; a cycle on the last line still hands over every point, and the program is
    // finished one call after the last point.
    const char* ctl = "moves_percent.ctl";
    write(ctl, "UNIT=1/1000\nDECIMAL POINT=YES\nEOR=%\n");
    ctl_read_controller_file_at((dir / ctl).string());
    open_program("G0 X99.\n %\nG90 G0 X0 Y0 Z10.\nG99 G81 X5. R2. Z-3. F100.\n%\nG0 X77.\n");
    nc_reset_state();
    EXPECT_EQ(trace_moves(true),
              "1 block\n"
              "2 skip\n"
              "3 G0 0.0000,0.0000,0.0000 > 0.0000,0.0000,10.0000\n"
              "4 G0 0.0000,0.0000,10.0000 > 5.0000,0.0000,10.0000\n"
              "4 G0 5.0000,0.0000,10.0000 > 5.0000,0.0000,2.0000\n"
              "4 G1 5.0000,0.0000,2.0000 > 5.0000,0.0000,-3.0000 F100.0\n"
              "4 G0 5.0000,0.0000,-3.0000 > 5.0000,0.0000,2.0000 IN\n"
              "5 block\n");
    EXPECT_EQ(program_state, 2);
    // Without a "%" at the end: the text runs out while the cycle's points are pending.
    reset_everything();
    use_controller("moves.ctl");
    open_program("G90 G0 X0 Y0 Z10.\nG99 G81 X5. R2. Z-3. F100.");
    nc_reset_state();
    int32_t calls_after_last_point = 0, points = 0;
    for (int32_t n = 0; n < 20 && program_state != 2; ++n) {
        nc_next_move();
        if (block_has_motion) {
            ++points;
            calls_after_last_point = 0;
        } else {
            ++calls_after_last_point;
        }
    }
    EXPECT_EQ(points, 5);
    EXPECT_EQ(calls_after_last_point, 1);
}

// ---- Sample jobs ---------------------------------------------------------------------------------

TEST(NcSampleJobs, EveryDialectRunsItsJobToTheEnd)
{
    // Each job faces 100 x 60 at Z 0, mills a pocket to Z -3, drills four holes to Z -12 at
    // (20, 10), (80, 10), (80, 50), (20, 50), and follows the outer contour at Z -5 with two arcs of
    // radius 10 and 5, ending at (-5, -5, 50).
    struct Job {
        const char* controller;
        const char* program;
    };
    const Job jobs[] = {
        {"hanuc.ctl", "job_default.nc"},   {"osp.ctl", "job_osp.min"},         {"mazak.ctl", "job_mazak.nc"},
        {"siemens.ctl", "job_siemens.mpf"}, {"heidenhain.ctl", "job_heidenhain.h"},
    };
    const std::string dir = ZORVEK_SAMPLES_DIR;
    for (const Job& j : jobs) {
        SCOPED_TRACE(j.program);
        reset_everything();
        ctl_read_controller_file_at(dir + "/" + j.controller);
        set_program_path(dir + "/" + j.program);
        std::snprintf(nc_program_folder, sizeof nc_program_folder, "%s/", dir.c_str());
        if (run_type_memory) { ASSERT_EQ(nc_load_and_index_program(), NC_OK); }
        nc_reset_state();
        nc_file_stream = std::fopen((dir + "/" + j.program).c_str(), "rb");
        ASSERT_NE(nc_file_stream, nullptr);
        std::vector<std::pair<double, double>> holes;
        int32_t face = 0, pocket = 0, arcs = 0;
        for (int32_t n = 0; n < 2000 && program_state != 2 && nc_error_code <= 0; ++n) {
            nc_next_move();
            if (block_has_motion && motion_kind == 1 && move_end[2] == -12.0 && move_start[2] > -12.0)
                holes.emplace_back(move_end[0], move_end[1]);
            if (block_has_motion && motion_kind == 1 && move_end[2] == 0.0 && move_start[2] == 0.0) ++face;
            if (block_has_motion && motion_kind == 1 && move_end[2] == -3.0 && move_start[2] == -3.0) ++pocket;
            if (block_has_motion && (motion_kind == 2 || motion_kind == 3)) {
                ++arcs;
                EXPECT_NEAR(arc_sweep_angle, M_PI_VALUE / 2, 1e-9);
            }
            nc_finish_block_position();
            program_position = axis_position;
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(program_state, 2);
        EXPECT_EQ(face, 3);
        EXPECT_EQ(pocket, 4);
        EXPECT_EQ(arcs, 2);
        const std::vector<std::pair<double, double>> expected = {{20, 10}, {80, 10}, {80, 50}, {20, 50}};
        EXPECT_EQ(holes, expected);
        EXPECT_EQ(move_end[0], -5.0);
        EXPECT_EQ(move_end[1], -5.0);
        EXPECT_EQ(move_end[2], 50.0);
    }
    reset_everything();
}

// ---- Keyword blocks ------------------------------------------------------------------------------

TEST_F(NcMoves, SiemensOrientationWords)
{
    use_controller("siemens.ctl");
    nc_reset_state();
    nc_execute_block("G1 X10 A3=0 B3=0 C3=1 F100\n");
    EXPECT_EQ(tcp_mode, 2);
    EXPECT_EQ(orientation_by_angles, 0);
    EXPECT_EQ(tool_vector_words[0], 0.0);
    EXPECT_EQ(tool_vector_words[2], 1.0);
    EXPECT_EQ(move_end[0], 10.0);
    nc_execute_block("ORIRPY2\n");
    EXPECT_EQ(orientation_angle_mode, 2);
    nc_execute_block("ORIRPY\n");
    EXPECT_EQ(orientation_angle_mode, 1);
    nc_execute_block("ORIEULER A2=10 B2=20 C2=30 A5=7 A6=99\n");
    EXPECT_EQ(orientation_angle_mode, 0);
    EXPECT_EQ(orientation_by_angles, 1);
    EXPECT_EQ(orientation_angles[1], 20.0);
    EXPECT_EQ(orientation_angles[2], 30.0);
    EXPECT_EQ(siemens_a45_value, 7.0);
}

TEST_F(NcMoves, HeidenhainLineForms)
{
    use_controller("heidenhain.ctl");
    nc_reset_state();
    struct Row {
        const char* block;
        double x, y, z;
        int32_t kind;
    };
    const Row rows[] = {
        {"L X+10 Y+5 F200\n", 10, 5, 0, 1},
        {"L X+20 FMAX\n", 20, 5, 0, 0},
        {"L X+22 F200\n", 22, 5, 0, 1},
        {"L X+20 F  MAX\n", 20, 5, 0, 0},  // blanks between the F and MAX: still a rapid
        {"L IX+5\n", 25, 5, 0, 1},  // from the programmed X of 20
        {"* L X+99\n", 25, 5, 0, 1},
        {"CC X+0 Y+0\n", 25, 5, 0, 1},
        {"LP PR+10 PA+90\n", 0, 10, 0, 1},
        {"I+20 J+10\n", 0, 10, 0, 1},  // a pole from centre words
        {"LP PR+5 PA+0\n", 25, 10, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.block);
        nc_execute_block(r.block);
        nc_finish_block_position();
        EXPECT_NEAR(move_end[0], r.x, 1e-12);
        EXPECT_NEAR(move_end[1], r.y, 1e-12);
        EXPECT_EQ(motion_kind, r.kind);
    }
    EXPECT_EQ(nc_error_code, 0);
}

TEST_F(NcMoves, CallPgmAndOspCallOpenFilesOfTheProgramFolder)
{
    write("SUB1.H", "0 BEGIN PGM SUB1 MM\n1 L X+7 F100\n2 END PGM SUB1 MM\n");
    use_controller("heidenhain.ctl");
    const std::string h = write("main.h", "0 BEGIN PGM MAIN MM\n1 L X+1 F100\n2 CALL PGM SUB1.H\n3 L X+2\n4 END PGM MAIN MM\n");
    EXPECT_EQ(feed_xs(h), (std::vector<double>{1, 7, 2}));
    write("OSUB2", "G1 X8. F100.\nRTS\n");
    reset_everything();
    use_controller("moves.ctl");
    ctl_read_controller_file_at(write("osp.ctl", "PRODUCT=OSP\nUNIT=1/1000\nDECIMAL POINT=YES\n"));
    const std::string o = write("main.min", "G90 G1 X1. F100.\nCALL OSUB2\nG1 X2.\nM2\n");
    EXPECT_EQ(feed_xs(o), (std::vector<double>{1, 8, 2}));
}

// ---- Sub-programs that call themselves ---------------------------------------------------------

namespace {

// A sub-program that calls itself k times, in each dialect that calls: its level reads its k calls
// and kept_lines more (its two moves and its end; a BEGIN PGM line, or from memory its O line), so
// the program reads (k + kept_lines)(1 + k + k^2 + k^3) lines through calls within the nesting
// limit.
struct SelfCall {
    const char* dialect;
    const char* controller;  // "osp" for the OSP controller written here
    const char* sub_name;    // its file, "" when it is kept in the main file
    const char* callee;      // what the notes name the sub-program by
    const char* call;        // the call line as written
    int32_t kept_lines;      // lines a level reads besides its calls
};

const SelfCall self_calls[] = {
    {"M198 of a file", "moves.ctl", "O12", "O12", "M198 P12", 3},
    {"M98 from memory", "moves_memory.ctl", "", "O12", "M98 P12", 4},
    {"OSP CALL of a file", "osp", "OSUB", "OSUB", "CALL OSUB", 3},
    {"CALL PGM of a file", "heidenhain.ctl", "SUB.H", "SUB.H", "CALL PGM SUB.H", 4},
};

using Writer = std::function<std::string(const std::string&, const std::string&)>;

std::string self_call_main(const SelfCall& c, int32_t k, const Writer& write)
{
    const bool hh = std::string(c.controller) == "heidenhain.ctl";
    std::string sub = hh ? "0 BEGIN PGM SUB MM\n1 L X+1 F100\n" : "G1 X1. F100.\n";
    for (int32_t i = 0; i < k; ++i) sub += std::string(c.call) + "\n";
    sub += hh ? "L X+2\nEND PGM SUB MM\n" : std::string("G1 X2.\n") + (c.controller[0] == 'o' ? "RTS\n" : "M99\n");
    if (hh) write(c.sub_name, sub);
    if (hh) return write("main.h", "0 BEGIN PGM MAIN MM\n1 L X+0 F100\n2 CALL PGM SUB.H\n3 L X-1\n4 END PGM MAIN MM\n");
    const std::string head = std::string("G90 G1 X0 F100.\n") + c.call + "\nG1 X-1.\n";
    if (c.sub_name[0] == 0) return write("main.nc", "%\n" + head + "M30\nO12\n" + sub + "%\n");
    write(c.sub_name, sub);
    return write("main.nc", head + "M30\n");
}

void use_self_call_controller(const SelfCall& c, const Writer& write)
{
    reset_everything();
    if (c.controller[0] == 'o') {
        use_controller("moves.ctl");
        ctl_read_controller_file_at(write("osp.ctl", "PRODUCT=OSP\nUNIT=1/1000\nDECIMAL POINT=YES\n"));
    } else {
        use_controller(c.controller);
    }
}

}  // namespace

// Within the limit of lines read through calls a self-calling sub-program runs whole, four levels
// deep; past it the run ends at the line that crosses it with one alarm naming that line's program,
// every level closed and the rest of the program (the main program's last move) left out. The
// number of calls and the limit are drawn from a seed, in each dialect that calls.
TEST_F(NcMoves, SelfCallingSubProgramsStopAtTheLimitOfLinesReadThroughCalls)
{
    const Writer writer = [this](const std::string& n, const std::string& t) { return write(n, t); };
    std::mt19937 rng(20261216u);
    for (const SelfCall& c : self_calls) {
        for (int32_t draw = 0; draw < 6; ++draw) {
            const int32_t k = std::uniform_int_distribution<int32_t>(1, 6)(rng);
            const int64_t calls = 1 + k + k * k + int64_t(k) * k * k;
            const int64_t total = (k + c.kept_lines) * calls;
            SCOPED_TRACE(std::string(c.dialect) + ", k " + std::to_string(k));
            use_self_call_controller(c, writer);
            const std::string path = self_call_main(c, k, writer);
            nc_subprogram_lines_max = NC_SUBPROGRAM_LINES_MAX;
            const std::vector<double> whole = run_feed_xs(path);
            EXPECT_EQ(program_state, 2);
            EXPECT_EQ(nc_alarm_count, 0);
            EXPECT_EQ(subprogram_lines_read, total);
            ASSERT_EQ(int64_t(whole.size()), 2 + 2 * calls);
            EXPECT_EQ(whole.back(), -1.0);

            nc_subprogram_lines_max = std::uniform_int_distribution<int64_t>(1, total - 1)(rng);
            const std::vector<double> cut = run_feed_xs(path);
            EXPECT_EQ(program_state, 2);
            EXPECT_EQ(nc_error_code, 0);
            EXPECT_EQ(subprogram_depth, 0);
            EXPECT_EQ(subprogram_lines_read, nc_subprogram_lines_max + 1);
            ASSERT_EQ(nc_alarm_count, 1);
            EXPECT_NE(nc_alarm_lines[0].find("lines (the last in " + std::string(c.callee) +
                                             "): the rest of the program is left out"),
                      std::string::npos)
                << nc_alarm_lines[0];
            ASSERT_FALSE(cut.empty());
            EXPECT_LT(cut.size(), whole.size());
            EXPECT_NE(cut.back(), -1.0);  // the main program's move after the call never runs
            EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
        }
    }
    nc_subprogram_lines_max = NC_SUBPROGRAM_LINES_MAX;
}

// A call beyond the nesting limit is listed with the line and program that make it (a sub-program
// file's own line, or the main file's line of a sub-program kept there), as every code not read
// inside a sub-program is; a repeat count of a call that is made names the calling line.
TEST_F(NcMoves, ACallNotMadeNamesTheProgramAndLineThatMakeIt)
{
    const Writer writer = [this](const std::string& n, const std::string& t) { return write(n, t); };
    const char* expected[] = {"M198 P12@O12:2 ", "M98 P12@O12:8 ", "CALL OSUB@OSUB:2 ", "CALL PGM SUB.H@SUB.H:3 "};
    for (size_t i = 0; i < std::size(self_calls); ++i) {
        const SelfCall& c = self_calls[i];
        SCOPED_TRACE(c.dialect);
        use_self_call_controller(c, writer);
        run_feed_xs(self_call_main(c, 1, writer));
        std::string listed;
        for (const NcCodeNotRead& e : nc_codes_not_read) listed += e.code + "@" + e.program + ":" + std::to_string(e.line) + " ";
        EXPECT_EQ(listed, expected[i]);
        ASSERT_FALSE(nc_codes_not_read.empty());
        ui_english = 1;
        EXPECT_EQ(nc_code_not_read_text(nc_codes_not_read[0]),
                  "not read: " + nc_codes_not_read[0].code + " (" + c.callee + " line " +
                      std::to_string(nc_codes_not_read[0].line) + ")");
    }
    use_controller("moves.ctl");
    write("O12", "G1 X12. F100.\nG13\nM99\n");
    run_feed_xs(write("main.nc", "G90 G1 X1. F100.\nM198 P12 L3\nG13\nM30\n"));
    std::string listed;
    for (const NcCodeNotRead& e : nc_codes_not_read) listed += e.code + "@" + e.program + ":" + std::to_string(e.line) + " ";
    EXPECT_EQ(listed, "M198 L@:2 G13@O12:2 ");
}

}  // namespace move_producer_test
