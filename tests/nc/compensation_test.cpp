// Cutter radius compensation: offset-path intersections and corner points, and move traces of
// square and round pockets in both directions, with and without G39, against offsets worked out
// by hand (offset radius 5).
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "move_trace.h"
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "nc/alarm_log.h"
#include "nc/compensation_lookahead.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/move_producer.h"
#include "nc/move_record.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/offset_intersections.h"
#include "nc/point_queue.h"
#include "nc/program_file.h"
#include "nc/word_readers.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"

namespace compensation_test {

using nctest::NcFiles;
namespace fs = std::filesystem;

namespace {

// One line per handed-over move: kind, start > end in X and Y (Z when it moves), and for arcs the
// centre and start radius.
std::string comp_trace(int32_t max_calls = 1000)
{
    std::string out;
    for (int32_t n = 0; n < max_calls && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion) {
            char text[200];
            std::snprintf(text, sizeof text, "G%d %g,%g > %g,%g", motion_kind, move_start[0], move_start[1],
                          move_end[0], move_end[1]);
            out += text;
            if (move_start[2] != move_end[2]) {
                std::snprintf(text, sizeof text, " Z%g>%g", move_start[2], move_end[2]);
                out += text;
            }
            if (motion_kind == 2 || motion_kind == 3) {
                std::snprintf(text, sizeof text, " C%g,%g R%g", arc_center[0], arc_center[1], arc_radius);
                out += text;
            }
            if (radius_offset_alarm) out += " ALARM";
            for (int32_t k = 0; k < 5; ++k)
                if (std::isnan(move_start[k]) || std::isnan(move_end[k])) out += " NaN";
            out += "\n";
        }
        nc_finish_block_position();
        program_position = axis_position;
    }
    if (nc_error_code > 0) out += "error " + std::to_string(nc_error_code) + "\n";
    return out;
}

class Compensation : public NcFiles {
protected:
    void SetUp() override
    {
        NcFiles::SetUp();
        radius_offsets[1] = 5.0f;
    }
    std::string run(const std::string& text)
    {
        program_position = AxisPosition{};
        nc_reset_state();
        open_program(text);
        const std::string out = comp_trace();
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        return out;
    }
};

}  // namespace

// Square 40 x 40 from (10,10), tool on the left (G41), radius 5.
TEST_F(Compensation, SquarePocketsAndG39MatchTheHandComputedOffsets)
{
    struct Case {
        const char* name;
        const char* program;
        const char* trace;
    } cases[] = {
        // Counter-clockwise: every corner turns left, inside the offset: lines trimmed at
        // y = 15, x = 45, y = 45, x = 15.
        {"ccw", "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nY50.\nX10.\nY10.\nG40G1X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 10,15\n"
         "G1 10,15 > 45,15\n"
         "G1 45,15 > 45,45\n"
         "G1 45,45 > 15,45\n"
         "G1 15,45 > 15,10\n"
         "G1 15,10 > 0,0\n"},
        // Clockwise: every corner is outside; the offset lines x = 5, y = 55, x = 55, y = 5 meet
        // at the corner points (5,55), (55,55), (55,5).
        {"cw", "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nY50.\nX50.\nY10.\nX10.\nG40X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 5,10\n"
         "G1 5,10 > 5,50\n"
         "G1 5,50 > 5,55\n"
         "G1 5,55 > 10,55\n"
         "G1 10,55 > 50,55\n"
         "G1 50,55 > 55,55\n"
         "G1 55,55 > 55,50\n"
         "G1 55,50 > 55,10\n"
         "G1 55,10 > 55,5\n"
         "G1 55,5 > 50,5\n"
         "G1 50,5 > 10,5\n"
         "G1 10,5 > 0,0\n"},
        // G39: the next outside corner is one arc of radius 5 about the programmed corner (10,50).
        {"cw G39", "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nY50.\nG39\nX50.\nY10.\nX10.\nG40X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 5,10\n"
         "G1 5,10 > 5,50\n"
         "G2 5,50 > 10,55 C10,50 R5\n"
         "G1 10,55 > 50,55\n"
         "G1 50,55 > 55,55\n"
         "G1 55,55 > 55,50\n"
         "G1 55,50 > 55,10\n"
         "G1 55,10 > 55,5\n"
         "G1 55,5 > 50,5\n"
         "G1 50,5 > 10,5\n"
         "G1 10,5 > 0,0\n"},
        // G39 on a counter-clockwise square: no outside corner uses it.
        {"ccw G39", "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nG39\nX50.\nY50.\nX10.\nY10.\nG40G1X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 10,15\n"
         "G1 10,15 > 45,15\n"
         "G1 45,15 > 45,45\n"
         "G1 45,45 > 15,45\n"
         "G1 15,45 > 15,10\n"
         "G1 15,10 > 0,0\n"},
        // Round pocket of radius 20: counter-clockwise with G41 and clockwise with G42 both put
        // the tool inside, on radius 15.
        {"round ccw", "G90G0X0Y0Z0\nG41D1G1X20.Y0F100\nG3I-20.J0\nG40G1X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 15,0\n"
         "G3 15,0 > 15,0 C0,0 R15\n"
         "G1 15,0 > 0,0\n"},
        {"round cw", "G90G0X0Y0Z0\nG42D1G1X20.Y0F100\nG2I-20.J0\nG40G1X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 15,0\n"
         "G2 15,0 > 15,0 C0,0 R15\n"
         "G1 15,0 > 0,0\n"},
        // Clockwise with G41 puts the tool outside the circle, on radius 25.
        {"round cw outside", "G90G0X0Y0Z0\nG41D1G1X20.Y0F100\nG2I-20.J0\nG40G1X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 25,0\n"
         "G2 25,0 > 25,0 C0,0 R25\n"
         "G1 25,0 > 0,0\n"},
        // A Z-only block between two plane moves goes out after the held block, on its own.
        {"z between", "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nZ-2.\nY50.\nG40X0Y0\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 10,15\n"
         "G1 10,15 > 45,15\n"
         "G1 45,15 > 45,15 Z0>-2\n"
         "G1 45,15 > 45,50\n"
         "G1 45,50 > 0,0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.program), c.trace) << c.name;
}

TEST_F(Compensation, HeldBlockIsHandedOverWhenTheProgramEndsWithCompensationOn)
{
    // End of the text: the last block still goes out on its offset path (x = 45).
    EXPECT_EQ(run("G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nY50.\n"),
              "G0 0,0 > 0,0\nG1 0,0 > 10,15\nG1 10,15 > 45,15\nG1 45,15 > 45,50\n");
    EXPECT_EQ(program_state, 2);
    // End line: the same, and nothing after it is read.
    end_of_record_char = '%';
    EXPECT_EQ(run("%\nG90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nY50.\n%\nX99.\n"),
              "G0 0,0 > 0,0\nG1 0,0 > 10,15\nG1 10,15 > 45,15\nG1 45,15 > 45,50\n");
    EXPECT_EQ(program_state, 2);
    end_of_record_char = ' ';
}

// The look-ahead finds a G40 and a tool change however the codes are written: with leading zeros
// (up to the longest number text a word may have) they are the codes the block parser reads, so the
// offset ends before the change and its route as with G40 and M6 written plainly, in the change's
// block and on a line of its own after the G40.
TEST_F(Compensation, CancelAndToolChangeWithLeadingZerosEndTheOffsetAsWrittenPlainly)
{
    atc_type = ATC_WAIT;
    tool_change_position_set = 1;
    tool_change_position = AxisPosition{{0.0, 0.0, 400.0, 0.0, 0.0}};
    ASSERT_EQ(mtl_build_tool_change_route("Z-XY"), 1);
    const auto program = [](const std::string& g40, const std::string& m6) {
        return "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nY50.\n" + g40 + " " + m6 + " T2\nG1X0Y0\n" + g40 +
               "\nG41D1X10.Y10.\nX50.\nY50.\n" + g40 + "\n" + m6 + " T3\nG1X0Y0\nM30\n";
    };
    const std::string plain = run(program("G40", "M6"));
    ASSERT_NE(plain.find("G1 10,15 > 45,15\n"), std::string::npos) << plain;
    const std::string zeros(NC_NUMBER_TEXT_MAX - 2, '0');
    for (const auto& [g40, m6] : {std::pair<std::string, std::string>{"G040", "M06"}, {"G0000040", "M0000006"},
                                  {"G" + zeros + "40", "M" + zeros + "6"}}) {
        SCOPED_TRACE(g40.substr(0, 12) + " " + m6.substr(0, 12));
        EXPECT_EQ(run(program(g40, m6)), plain);
    }
    tool_change_position_set = 0;
}

TEST_F(Compensation, BlockWithoutPlaneTravelGivesNoNaN)
{
    // The start-up block moves in Z only: it has no direction to offset across and runs to the
    // offset start (0,5) of the next block.
    EXPECT_EQ(run("G90G0X0Y0Z0\nG41D1G1Z-1.F100\nX50.\nY50.\nG40X0Y0\nM30\n"),
              "G0 0,0 > 0,0\n"
              "G1 0,0 > 0,5 Z0>-1\n"
              "G1 0,5 > 45,5\n"
              "G1 45,5 > 45,50\n"
              "G1 45,50 > 0,0\n");
    // An arc of radius 0 in the record: feed and length stay finite.
    motion_kind = 3;
    arc_radius = arc_end_radius = 0.0;
    arc_length = 0.0;
    block_feed = 100.0;
    comp_radius = -5.0;
    concave_arc_feed_adjust = 1;
    nc_comp_offset_path(1);
    EXPECT_TRUE(std::isfinite(comp_offset_work.feed));
    EXPECT_TRUE(std::isfinite(comp_offset_work.arc_length));
}

// G41 to G42 and back between lines: the tool turns where the two offset lines cross, also beyond
// the held line's end or before the new line's start (no link across the corner, no corner points
// of one side); parallel lines that change side are linked at the new line's offset start.
TEST_F(Compensation, ChangeOfSideTurnsWhereTheOffsetLinesCross)
{
    struct Case {
        const char* name;
        const char* program;
        const char* trace;
    } cases[] = {
        // Offset lines y = 5 | x = 25 | y = 15 | x = 45: each crossing is a corner of the path.
        {"zigzag", "G90G0X-20.Y0Z0\nG41D1G1X0Y0F100\nX20.\nG42Y20.\nX40.\nG41Y0\nG40X60.\nM30\n",
         "G0 0,0 > -20,0\n"
         "G1 -20,0 > 0,5\n"
         "G1 0,5 > 25,5\n"
         "G1 25,5 > 25,15\n"
         "G1 25,15 > 45,15\n"
         "G1 45,15 > 45,0\n"
         "G1 45,0 > 60,0\n"},
        // Left of -X (y = 15), then right of +Y (x = 5): they cross at (5,15), before the new
        // line's offset start (5,20); a Z block between them waits there.
        {"left then right", "G90G0X0Y0Z10.\nG41D1G1X20.Y0F100\nY20.\nZ5.\nX0\nG42Y40.\nX20.\nG40G0X40.Y60.\nM30\n",
         "G0 0,0 > 0,0 Z0>10\n"
         "G1 0,0 > 15,0\n"
         "G1 15,0 > 15,15\n"
         "G1 15,15 > 15,15 Z10>5\n"
         "G1 15,15 > 5,15\n"
         "G1 5,15 > 5,35\n"
         "G1 5,35 > 20,35\n"
         "G0 20,35 > 40,60\n"},
        // Straight on with the other side: no crossing, a link across.
        {"parallel", "G90G0X0Y0Z0\nG41D1G1X10.Y0F100\nX20.\nG42X30.\nG40X40.\nM30\n",
         "G0 0,0 > 0,0\n"
         "G1 0,0 > 10,5\n"
         "G1 10,5 > 20,5\n"
         "G1 20,5 > 20,-5\n"
         "G1 20,-5 > 30,-5\n"
         "G1 30,-5 > 40,0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.program), c.trace) << c.name;
}

// The Z blocks the look-ahead defers are handed over under their own lines (an alarm of the
// plunge names the block that made it), the held block under its own, the next under its own.
TEST_F(Compensation, DeferredZBlocksKeepTheirOwnLines)
{
    program_position = AxisPosition{};
    nc_reset_state();
    open_program("G90G0X0Y0Z10.\nG41D1G1X20.Y0F100\nY20.\nZ5.\nZ2.\nX0\nG40X0Y0\nM30\n");
    std::string lines;
    for (int32_t n = 0; n < 100 && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion) lines += std::to_string(executed_line_number) + " ";
        nc_finish_block_position();
        program_position = axis_position;
    }
    std::fclose(nc_file_stream);
    nc_file_stream = nullptr;
    EXPECT_EQ(lines, "1 2 3 4 5 6 7 ");
}

// Seeded zigzags of lines whose side changes at random blocks: every block inside compensation is
// handed over on its own offset line (at the radius, on its side), whether its corners are inside,
// outside, a change of side or a link; the links and corner points between them are their own
// moves. Where the side changes and the two offset lines cross between the held line's start and
// the new line's end, the held line ends at that crossing and the new one starts there, with
// nothing between them.
TEST_F(Compensation, EveryLineRunsOnItsOwnOffsetLineWhateverTheSides)
{
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> length(3.0, 40.0), turn(-3.0, 3.0);
    std::bernoulli_distribution change(0.35);
    for (int32_t trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        const int32_t blocks = 6;
        std::vector<std::array<double, 2>> p{{0.0, 0.0}};
        std::vector<int32_t> side{0, 0};  // by line number: line 2 is the start-up
        double heading = turn(rng);
        std::string program = "G90G0X0Y0Z0\n";
        for (int32_t k = 1; k <= blocks + 2; ++k) {
            heading += turn(rng) * (k > 1 ? 0.8 : 0.0);
            const double l = length(rng);
            const std::array<double, 2> q{std::round((p.back()[0] + l * std::cos(heading)) * 1000.0) / 1000.0,
                                          std::round((p.back()[1] + l * std::sin(heading)) * 1000.0) / 1000.0};
            p.push_back(q);
            char text[96];
            const int32_t s = k == 1 ? 1 : (change(rng) ? -side.back() : side.back());
            if (k <= blocks + 1) side.push_back(s);
            if (k == 1)
                std::snprintf(text, sizeof text, "G41D1G1X%.3fY%.3fF100\n", q[0], q[1]);
            else if (k <= blocks + 1)
                std::snprintf(text, sizeof text, "%sX%.3fY%.3f\n", s > 0 ? "G41" : "G42", q[0], q[1]);
            else
                std::snprintf(text, sizeof text, "G40X%.3fY%.3f\nM30\n", q[0], q[1]);
            program += text;
        }
        program_position = AxisPosition{};
        nc_reset_state();
        open_program(program);
        int32_t checked = 0;
        struct Handed {
            int32_t line;
            bool link;
            double start[2], end[2];
        };
        std::vector<Handed> moves;
        for (int32_t n = 0; n < 200 && program_state != 2 && nc_error_code <= 0; ++n) {
            nc_next_move();
            const int32_t line = executed_line_number;
            if (block_has_motion)
                moves.push_back(
                    {line, lookahead_move != 0, {move_start[0], move_start[1]}, {move_end[0], move_end[1]}});
            if (block_has_motion && !lookahead_move && line >= 3 && line <= blocks + 2) {
                const std::array<double, 2>& a = p[line - 2];
                const std::array<double, 2>& b = p[line - 1];
                const double da = b[0] - a[0], db = b[1] - a[1], d = std::hypot(da, db);
                for (const AxisPosition* m : {&move_start, &move_end}) {
                    const double off = (da * ((*m)[1] - a[1]) - db * ((*m)[0] - a[0])) / d;
                    EXPECT_NEAR(off, 5.0 * side[line], 1e-4) << "line " << line << "\n" << program;
                }
                ++checked;
            }
            nc_finish_block_position();
            program_position = axis_position;
        }
        std::fclose(nc_file_stream);
        nc_file_stream = nullptr;
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(checked, blocks);
        for (int32_t line = 3; line < blocks + 2; ++line) {
            if (side[line] == side[line + 1]) continue;
            // The offset lines A + t (B - A) + r n1 and B + u (C - B) + r n2 (n the side's normal).
            const std::array<double, 2>& a = p[line - 2];
            const std::array<double, 2>& b = p[line - 1];
            const std::array<double, 2>& c = p[line];
            const double d1[2] = {b[0] - a[0], b[1] - a[1]}, d2[2] = {c[0] - b[0], c[1] - b[1]};
            const double l1 = std::hypot(d1[0], d1[1]), l2 = std::hypot(d2[0], d2[1]);
            const double o1[2] = {a[0] - 5.0 * side[line] * d1[1] / l1, a[1] + 5.0 * side[line] * d1[0] / l1};
            const double o2[2] = {b[0] - 5.0 * side[line + 1] * d2[1] / l2,
                                  b[1] + 5.0 * side[line + 1] * d2[0] / l2};
            const double den = d1[0] * d2[1] - d1[1] * d2[0];
            if (std::fabs(den) < 1e-6 * l1 * l2) continue;
            const double t = ((o2[0] - o1[0]) * d2[1] - (o2[1] - o1[1]) * d2[0]) / den;
            const double u = ((o2[0] - o1[0]) * d1[1] - (o2[1] - o1[1]) * d1[0]) / den;
            if (t < 0.0 || u > 1.0) continue;
            const double x[2] = {o1[0] + t * d1[0], o1[1] + t * d1[1]};
            size_t i = 0;
            while (i < moves.size() && !(moves[i].line == line && !moves[i].link)) ++i;
            ASSERT_LT(i + 1, moves.size()) << "line " << line << "\n" << program;
            const Handed& held = moves[i];
            const Handed& next = moves[i + 1];
            EXPECT_EQ(next.line, line + 1) << "line " << line << "\n" << program;
            EXPECT_FALSE(next.link) << "line " << line << "\n" << program;
            for (int32_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(held.end[k], x[k], 1e-4) << "line " << line << "\n" << program;
                EXPECT_NEAR(next.start[k], x[k], 1e-4) << "line " << line << "\n" << program;
            }
        }
    }
}

TEST_F(Compensation, InsideOutArcIsErrorSixOnlyWithTheReverseArcCheck)
{
    // Circle of radius 3 with an offset of 5 on its inside: the offset radius would be -2.
    const char* program = "G90G0X0Y0Z0\nG41D1G1X3.Y0F100\nG3I-3.J0\nG40G1X0Y0\nM30\n";
    reverse_arc_check = 1;
    EXPECT_NE(run(program).find("error 6"), std::string::npos);
    reverse_arc_check = 0;
    const std::string trace = run(program);
    EXPECT_EQ(trace.find("error"), std::string::npos);
    EXPECT_NE(trace.find("G3 -2,0 > -2,0 C0,0 R-2"), std::string::npos) << trace;
}

TEST_F(Compensation, GapBetweenPathsThatDoNotMeetIsLinkedAndLogged)
{
    const std::string old_dir = fs::current_path().string();
    fs::current_path(dir);
    // A 2 mm step up after X50: the offset lines y = 15 and x = 45 cross beyond the short path.
    const char* program = "G90G0X0Y0Z0\nG41D1G1X10.Y10.F100\nX50.\nY12.\nX10.\nG40X0Y0\nM30\n";
    radius_offset_check = 1;
    radius_offset_log_mode = 1;
    const std::string trace = run(program);
    // Each held line goes out whole and a linking line joins it to the next offset start; the
    // flag stays up over the queued link.
    EXPECT_EQ(trace,
              "G0 0,0 > 0,0\n"
              "G1 0,0 > 10,15\n"
              "G1 10,15 > 50,15 ALARM\n"
              "G1 50,15 > 45,10 ALARM\n"
              "G1 45,10 > 45,12 ALARM\n"
              "G1 45,12 > 50,7 ALARM\n"
              "G1 50,7 > 10,7\n"
              "G1 10,7 > 0,0\n");
    nc_close_alarm_log();
    const std::string log = nctest::read_text((dir / "alarm.txt").string());
    EXPECT_EQ(log.rfind("<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n4:Y12.\n", 0),
              0u)
        << log;
    // STOP alone: the flag, no file.
    fs::remove(dir / "alarm.txt");
    radius_offset_log_mode = 0;
    EXPECT_NE(run(program).find("G1 10,15 > 50,15 ALARM\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "alarm.txt"));
    // The data check raises no alarm.
    data_check_running = 1;
    EXPECT_EQ(run(program).find("ALARM"), std::string::npos);
    data_check_running = 0;
    fs::current_path(old_dir);
}

TEST(OffsetIntersections, LinesArcsAndCornerPoints)
{
    const int32_t a = 0, b = 1;
    PathIntersections x{};
    // Two lines crossing at their midpoints.
    OffsetPath h{1, {0, 0, 0}, {10, 0, 2}, {}, 0}, n{1, {5, -5, 0}, {5, 5, 4}, {}, 0};
    nc_intersect_offset_paths(h, n, a, b, x);
    EXPECT_EQ(x.count, 1);
    EXPECT_EQ(x.error, 0);
    EXPECT_DOUBLE_EQ(x.t_held[0], 0.5);
    EXPECT_DOUBLE_EQ(x.t_new[0], 0.5);
    EXPECT_DOUBLE_EQ(x.point_held[0][2], 1.0);
    EXPECT_DOUBLE_EQ(x.point_new[0][2], 2.0);
    // Parallel lines.
    OffsetPath p{1, {0, 1, 0}, {10, 1, 0}, {}, 0};
    nc_intersect_offset_paths(h, p, a, b, x);
    EXPECT_EQ(x.error, -2);
    // A line farther than r from the circle: nothing, no error.
    OffsetPath arc{3, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0}, 5};
    OffsetPath far{1, {-10, 8, 0}, {10, 8, 0}, {}, 0};
    nc_intersect_offset_paths(far, arc, a, b, x);
    EXPECT_EQ(x.count, 0);
    EXPECT_EQ(x.error, 0);
    // A line through the upper half circle at y = 3: x = -4 and 4; along the line from x = -10
    // the first is (-4,3); the counter-clockwise arc from (5,0) meets (4,3) first, so the
    // selection keeps (-4,3) only when it is inside both paths (it is).
    OffsetPath chord{1, {-10, 3, 0}, {10, 3, 0}, {}, 0};
    nc_intersect_offset_paths(chord, arc, a, b, x);
    EXPECT_EQ(x.error, 0);
    EXPECT_EQ(x.count, 2);
    EXPECT_NEAR(x.point_held[0][0], -4.0, 1e-12);
    EXPECT_NEAR(x.t_held[0], 6.0 / 20.0, 1e-12);
    EXPECT_NEAR(x.t_new[0], (M_PI - std::atan2(3.0, 4.0)) / M_PI, 1e-12);
    // The arc held and the line new: the outputs change sides.
    nc_intersect_offset_paths(arc, chord, a, b, x);
    EXPECT_NEAR(x.t_new[0], 6.0 / 20.0, 1e-12);
    // Two circles of radius 5 whose centres are 10 apart touch at (5,0): one point.
    OffsetPath c1{3, {0, -5, 0}, {0, 5, 0}, {0, 0, 0}, 5}, c2{2, {10, -5, 0}, {10, 5, 0}, {10, 0, 0}, 5};
    nc_intersect_offset_paths(c1, c2, a, b, x);
    EXPECT_EQ(x.count, 1);
    EXPECT_EQ(x.error, 0);
    EXPECT_NEAR(x.point_held[0][0], 5.0, 1e-12);
    EXPECT_NEAR(x.point_held[0][1], 0.0, 1e-12);
    EXPECT_NEAR(x.t_held[0], 0.5, 1e-12);
    EXPECT_NEAR(x.t_new[0], 0.5, 1e-12);
    // Concentric circles: no intersection.
    OffsetPath c3{3, {3, 0, 0}, {-3, 0, 0}, {0, 0, 0}, 3};
    OffsetPath c4{3, {6, 0, 0}, {-6, 0, 0}, {0, 0, 0}, 6};
    nc_intersect_offset_paths(c3, c4, a, b, x);
    EXPECT_EQ(x.error, -2);
}

TEST(OffsetIntersections, CornerPointsOfOutsideCorners)
{
    nctest::reset_everything();
    const double s = 5.0 * std::sqrt(0.5);
    struct Row {
        const char* name;
        double p1[3], p2[3];
        std::vector<std::array<double, 2>> points;
    } rows[] = {
        // 90 degrees, r = 5: the meeting of the extended offset lines (tan 45 = 1), then P2.
        {"90", {-5, 0, 0}, {0, 5, 0}, {{-5, 5}, {0, 5}}},
        // 135 degrees: both paths extended by r, then P2.
        {"135", {-5, 0, 0}, {s, s, 0}, {{-5, 5}, {0, 2 * s}, {s, s}}},
        // P1 and P2 closer than 0.001: only P2.
        {"close", {-5, 0, 0}, {-5.0004, 0.0004, 0}, {{-5.0004, 0.0004}}},
    };
    const double corner[3] = {0, 0, 0};
    for (const Row& r : rows) {
        nc_point_queue_clear();
        int32_t error = -99;
        nc_compute_arc_corner_points(2, r.p1, r.p2, corner, 5.0, 0, 1, error);
        EXPECT_EQ(error, 0) << r.name;
        ASSERT_EQ(point_queue_count, int32_t(r.points.size())) << r.name;
        for (size_t i = 0; i < r.points.size(); ++i) {
            EXPECT_NEAR(point_queue.points[i][0], r.points[i][0], 1e-9) << r.name << " " << i;
            EXPECT_NEAR(point_queue.points[i][1], r.points[i][1], 1e-9) << r.name << " " << i;
            EXPECT_EQ(point_queue.kinds[i], 1);
        }
    }
    nc_point_queue_clear();
}

}  // namespace compensation_test
