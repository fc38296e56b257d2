// Drilling cycles and sub-program calls as written by CAM posts and shops, traced move by move:
// the depth each hole reaches, how often the tool pecks, where it is left after the hole, and what
// the notes say where a word is not followed.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "move_trace.h"
#include "definitions/controller.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/frame_state.h"
#include "nc/move_producer.h"
#include "nc/nc_errors.h"
#include "nc/program_load.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"
#include "run/run_state.h"

namespace cycle_reading_test {

using namespace nctest;

namespace {

std::string listed()
{
    std::string text;
    for (const NcCodeNotRead& e : nc_codes_not_read)
        text += e.code + (e.reading.empty() ? "@" : "?@") + std::to_string(e.line) + " ";
    return text;
}

// The moves of a program along Z at one hole position (x, y): the deepest feed, the number of
// feeds that end there or above it, and the Z the tool stands at when it leaves the hole.
struct Hole {
    double deepest = 1e9;
    int32_t feeds = 0;
    double left_at = 1e9;
    bool seen = false;
};

Hole trace_hole(double x, double y)
{
    Hole h;
    for (int32_t n = 0; n < 100000 && program_state != 2 && nc_error_code <= 0; ++n) {
        nc_next_move();
        if (block_has_motion) {
            const bool at_hole = std::fabs(move_end[0] - x) < 1e-9 && std::fabs(move_end[1] - y) < 1e-9;
            const bool was_at_hole = std::fabs(move_start[0] - x) < 1e-9 && std::fabs(move_start[1] - y) < 1e-9;
            if (at_hole && was_at_hole) {
                h.seen = true;
                if (motion_kind == 1) {
                    ++h.feeds;
                    h.deepest = std::min(h.deepest, move_end[2]);
                }
                h.left_at = move_end[2];
            }
        }
        nc_finish_block_position();
        program_position = axis_position;
    }
    return h;
}

}  // namespace

class NcCycleReading : public NcFiles {};

// HEIDENHAIN drilling cycles as posts write them: the parameters wrapped with "~" or on the CYCL
// DEF line itself, "=" with blanks, the second set-up clearance 0 (return to the set-up clearance
// only) or above it, universal pecking (205), and bore milling (208), which no plunge stands for.
TEST_F(NcCycleReading, HeidenhainDrillingCyclesReachTheirDepthAndLeaveAtTheClearance)
{
    struct Case {
        const char* name;
        const char* definition;  // the CYCL DEF block, called at X+25 Y+30 from Z+100
        double deepest;          // 1e9: no feed in the hole
        int32_t feeds;
        double left_at;
        const char* said;
    };
    const Case cases[] = {
        {"wrapped, second clearance above the first",
         "5 CYCL DEF 200 BOHREN ~\n  Q200=+2 ;SICHERHEITS-ABST. ~\n  Q201=-25 ;TIEFE ~\n  Q206=+120 ;F ~\n"
         "  Q202=+5 ;ZUSTELL-TIEFE ~\n  Q210=+0 ~\n  Q203=+0 ;KOOR. OBERFLAECHE ~\n  Q204=+50 ~\n  Q211=+0.5\n",
         -25, 5, 50, ""},
        {"on one line, second clearance 0: back to the set-up clearance",
         "5 CYCL DEF 200 BOHREN Q200=+2 Q201=-25 Q206=+120 Q202=+5 Q210=+0 Q203=+0 Q204=+0 Q211=+0.5\n", -25, 5, 2,
         ""},
        {"on one line with a remark after it, surface above 0",
         "5 CYCL DEF 200 DRILLING Q200=+1 Q201=-8 Q206=+90 Q202=+8 Q203=+4 Q204=+10 ; CENTRE\n", -4, 1, 14, ""},
        {"blanks around the equals sign",
         "5 CYCL DEF 200 BOHREN ~\n  Q200 = 2 ~\n  Q201 = -12 ~\n  Q206 = 100 ~\n  Q202 = 12 ~\n  Q203 = 0 ~\n"
         "  Q204 = 30\n",
         -12, 1, 30, ""},
        {"second clearance below the first is a guess",
         "5 CYCL DEF 203 UNIVERSAL-BOHREN Q200=+3 Q201=-6 Q206=+100 Q202=+6 Q203=+0 Q204=+1\n", -6, 1, 3,
         "Q204?@7 "},
        {"universal pecking pecks to its depth",
         "5 CYCL DEF 205 UNIVERSAL-TIEFBOHREN ~\n  Q200=+2 ~\n  Q201=-20 ~\n  Q206=+150 ~\n  Q202=+5 ~\n"
         "  Q203=+0 ~\n  Q204=+50 ~\n  Q212=+0 ~\n  Q205=+0 ~\n  Q258=+0.2 ~\n  Q259=+0.2 ~\n  Q257=+0 ~\n"
         "  Q256=+0.2 ~\n  Q211=+0 ~\n  Q379=+0 ~\n  Q253=+750\n",
         -20, 4, 50, "CYCL DEF 205?@22 "},
        {"bore milling is listed and plunges nowhere",
         "5 CYCL DEF 208 BOHRFRAESEN ~\n  Q200=+2 ~\n  Q201=-10 ~\n  Q206=+150 ~\n  Q334=+0.5 ~\n  Q203=+0 ~\n"
         "  Q204=+50 ~\n  Q335=+12 ~\n  Q342=+0\n",
         1e9, 0, 1e9, "CYCL DEF 208@6 call of CYCL DEF 208@15 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_everything();
        ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
        const std::string program = std::string("0 BEGIN PGM C MM\n1 BLK FORM 0.1 Z X+0 Y+0 Z-30\n") +
                                    "2 BLK FORM 0.2 X+100 Y+60 Z+0\n3 TOOL CALL 5 Z S2000\n4 L Z+100 R0 FMAX\n" +
                                    c.definition + "6 L X+25 Y+30 R0 FMAX M13 M99\n7 L X+0 Y+0 R0 FMAX\n8 END PGM C MM\n";
        nc_reset_state();
        set_program_path(write("c.h", program));
        nc_file_stream = std::fopen(nc_file_path, "rb");
        ASSERT_NE(nc_file_stream, nullptr);
        const Hole h = trace_hole(25.0, 30.0);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_NEAR(h.deepest, c.deepest, 1e-9);
        EXPECT_EQ(h.feeds, c.feeds);
        if (c.left_at < 1e9) {
            EXPECT_NEAR(h.left_at, c.left_at, 1e-9);
        }
        // Line numbers count the wrapped lines.
        EXPECT_EQ(listed(), c.said);
        EXPECT_EQ(spindle_direction, 1);  // M13: spindle on clockwise with coolant
    }
}

// A pattern call drills at the points of a PATTERN DEF, which is not read: it makes no hole, not one
// more where the tool stands. The modal call M89 is not made either.
TEST_F(NcCycleReading, HeidenhainPatternAndModalCallsMakeNoHoleAndAreListed)
{
    reset_everything();
    ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
    nc_reset_state();
    set_program_path(write("p.h", "0 BEGIN PGM P MM\n1 L Z+100 R0 FMAX M3\n"
                                  "2 CYCL DEF 200 BOHREN Q200=+2 Q201=-10 Q206=+120 Q202=+10 Q203=+0 Q204=+20\n"
                                  "3 L X+25 Y+30 R0 FMAX M99\n4 PATTERN DEF POS1 (X+40 Y+20 Z+0)\n"
                                  "5 CYCL CALL PAT FMAX\n6 L X+25 Y+30 R0 FMAX M89\n7 L X+0 Y+0 R0 FMAX\n"
                                  "8 END PGM P MM\n"));
    nc_file_stream = std::fopen(nc_file_path, "rb");
    ASSERT_NE(nc_file_stream, nullptr);
    const Hole h = trace_hole(25.0, 30.0);
    EXPECT_EQ(h.feeds, 1);
    EXPECT_EQ(listed(), "PATTERN DEF@5 CYCL CALL PAT@6 M89@7 ");
}

// CYCL CALL POS calls the cycle at its point; its tool-axis coordinate is no move but a shift of the
// surface Q203 for that call, and the next call drills from Q203 again.
TEST_F(NcCycleReading, HeidenhainCallAtAPointShiftsTheSurfaceByItsToolAxisCoordinate)
{
    struct Row {
        const char* calls;  // the hole traced is at X+25 Y+30
        double deepest, left_at;
    };
    const Row rows[] = {
        {"3 CYCL CALL POS X+25 Y+30 Z+0 FMAX\n", -10, 20},
        {"3 CYCL CALL POS X+25 Y+30 Z+5 FMAX\n", -5, 25},
        {"3 CYCL CALL POS X+25 Y+30 Z-3 FMAX\n", -13, 17},
        {"3 CYCL CALL POS X+50 Y+30 Z+5 FMAX\n4 L X+25 Y+30 R0 FMAX M99\n", -10, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.calls);
        reset_everything();
        ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
        nc_reset_state();
        set_program_path(write("c.h", std::string("0 BEGIN PGM P MM\n1 L Z+100 R0 FMAX M3\n") +
                                          "2 CYCL DEF 200 BOHREN Q200=+2 Q201=-10 Q206=+120 Q202=+10 Q203=+0 Q204=+20\n" +
                                          r.calls + "6 L X+0 Y+0 R0 FMAX\n7 END PGM P MM\n"));
        nc_file_stream = std::fopen(nc_file_path, "rb");
        ASSERT_NE(nc_file_stream, nullptr);
        const Hole h = trace_hole(25.0, 30.0);
        EXPECT_EQ(h.feeds, 1);
        EXPECT_NEAR(h.deepest, r.deepest, 1e-9);
        EXPECT_NEAR(h.left_at, r.left_at, 1e-9);
        EXPECT_EQ(listed(), "");
    }
}

// The spindle starts by the M functions that start it with coolant as well.
TEST_F(NcCycleReading, HeidenhainSpindleWithCoolantTurnsTheSpindle)
{
    const std::pair<const char*, int32_t> rows[] = {{"M13", 1}, {"M5", 0}, {"M14", -1}, {"M9", -1}, {"M3", 1}};
    reset_everything();
    ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
    nc_reset_state();
    for (const auto& [m, direction] : rows) {
        SCOPED_TRACE(m);
        nc_execute_block((std::string("L X+10 R0 FMAX ") + m + "\n").c_str());
        EXPECT_EQ(spindle_direction, direction);
    }
}

// A tap's F is its feed whether or not it is tapped rigidly (M29 S): the feed in and out of the
// hole, and the feed after it.
TEST_F(NcCycleReading, TapsFeedAtTheirOwnF)
{
    for (const char* rigid : {"M29 S500\n", ""}) {
        for (const char* code : {"G84", "G74"}) {
            SCOPED_TRACE(std::string(rigid) + code);
            reset_everything();
            use_controller("moves.ctl");
            const std::string trace = trace_program_moves(
                write("tap.nc", std::string("G90 G17 G0 X0 Y0 Z50.\nG1 X1. F300.\n") + rigid + "G98 " + code +
                                    " X10. Y10. Z-10. R2. F625.\nX20.\nG80\nG1 X5.\nM30\n"));
            int32_t feeds = 0;
            for (size_t at = trace.find(" G1 "); at != std::string::npos; at = trace.find(" G1 ", at + 1)) {
                const size_t end = trace.find('\n', at);
                const std::string move = trace.substr(at, end - at);
                if (move.find(" > 1.0000,0.0000,50.0000") != std::string::npos) continue;  // the F300 before
                ++feeds;
                EXPECT_NE(move.find(" F625.0"), std::string::npos) << move;
            }
            EXPECT_EQ(feeds, 5);  // in and out of two holes, and the feed after them
        }
    }
}

// HEIDENHAIN rigid tapping (207) and tapping with chip breaking (209) feed at the thread pitch Q239
// times the speed of the TOOL CALL, whatever Q206 an earlier cycle set; the other cycles at Q206.
// A definition wrapped with "~" right after the call of the cycle before it is read whole: every
// hole goes to its own Q201.
TEST_F(NcCycleReading, HeidenhainTapsFeedAtPitchTimesSpeed)
{
    struct Row {
        const char* definition;  // called at X+25 Y+30 after a cycle 200 at Q206=+120 made a hole at X+0 Y+0
        const char* feed;
    };
    const Row rows[] = {
        {"5 CYCL DEF 207 GEWINDEBOHREN GS Q200=+2 Q201=-20 Q239=+1.5 Q203=+0 Q204=+50\n", " F750.0"},
        {"5 CYCL DEF 209 GEW.-BOHREN SPANBR. Q200=+2 Q201=-20 Q239=-1.25 Q203=+0 Q204=+50 Q257=+5 Q256=+1\n",
         " F625.0"},
        {"5 CYCL DEF 207 RIGID TAPPING NEW~\n    Q200=5 ;SET-UP CLEARANCE~\n    Q201=-20 ;DEPTH~\n"
         "    Q239=+1.75 ;THREAD PITCH~\n    Q203=+0 ;SURFACE COORDINATE~\n    Q204=57 ;2ND SET-UP CLEARANCE\n",
         " F875.0"},
        {"5 CYCL DEF 200 BOHREN Q200=+2 Q201=-20 Q206=+90 Q202=+20 Q203=+0 Q204=+50\n", " F90.0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.definition);
        reset_everything();
        ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/heidenhain.ctl");
        const std::string trace = trace_program_moves(write(
            "t.h", std::string("0 BEGIN PGM T MM\n1 TOOL CALL 5 Z S500\n2 L Z+100 R0 F MAX M3\n") +
                       "3 CYCL DEF 200 BOHREN Q200=+2 Q201=-5 Q206=+120 Q202=+5 Q203=+0 Q204=+50\n" +
                       "4 L X+0 Y+0 R0 FMAX M99\n" + r.definition + "6 L X+25 Y+30 R0 F MAX M99\n7 END PGM T MM\n"));
        int32_t feeds = 0;
        for (size_t at = trace.find(" G1 25.0000,30.0000"); at != std::string::npos;
             at = trace.find(" G1 25.0000,30.0000", at + 1)) {
            const std::string move = trace.substr(at, trace.find('\n', at) - at);
            ++feeds;
            EXPECT_NE(move.find(r.feed), std::string::npos) << move;
        }
        EXPECT_GE(feeds, 1) << trace;
        EXPECT_NE(trace.find(" > 25.0000,30.0000,-20.0000"), std::string::npos) << trace;
        EXPECT_EQ(listed(), "");
    }
}

// The level words of a drilling cycle are read in the mode of the block that gives them: a G91
// block inside a cycle begun in G90 (or the reverse) restating R or Z gives them as distances from
// the initial level and the R level (or as levels); a word not restated keeps the mode it was
// given in. A cycle code reads its words in the mode of its block wherever the G90 or G91 stands in
// it. The notes say where the modes differ. From X0 Y0 Z50, G99: the tool leaves at the R level.
TEST_F(NcCycleReading, LevelWordsAreReadInTheModeOfTheirBlock)
{
    struct Row {
        const char* blocks;  // after "G90 G17 G0 X0 Y0 Z50." and ending with the hole traced at X20 Y10
        double deepest, left_at;
        const char* said;
    };
    const Row rows[] = {
        {"G99 G81 X10. Y10. Z-10. R2. F100.\nG91 X10. R-5. Z-10.\n", 35, 45, "G91 R Z?@3 "},
        {"G99 G81 X10. Y10. Z-10. R2. F100.\nG91 X10. Z-4.\n", -2, 2, "G91 Z?@3 G91 without R?@3 "},
        {"G99 G81 X10. Y10. Z-10. R2. F100.\nG91 X10. R-5.\n", -10, 45, "G91 R?@3 G91 without Z?@3 "},
        {"G99 G81 X10. Y10. Z-10. R2. F100.\nG91 X10.\n", -10, 2, "G91 without R?@3 G91 without Z?@3 "},
        {"G91 G99 G81 X10. Y10. Z-10. R-5. F100.\nG90 X20. R3. Z-4.\n", -4, 3, "G90 R Z?@3 "},
        {"G99 G81 G91 X20. Y10. R-5. Z-10. F100.\n", 35, 45, ""},
        {"G91 G99 G81 X10. Y10. Z-10. R-5. F100.\nX10.\n", 35, 45, ""},
        {"G99 G81 X20. Y10. Z-10. R2. F100.\n", -10, 2, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.blocks);
        reset_everything();
        use_controller("moves.ctl");
        set_program_path(write("l.nc", std::string("G90 G17 G0 X0 Y0 Z50.\n") + r.blocks + "G80\nG90 G0 X0 Y0\nM30\n"));
        nc_file_stream = std::fopen(nc_file_path, "rb");
        ASSERT_NE(nc_file_stream, nullptr);
        const Hole h = trace_hole(20.0, 10.0);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_TRUE(h.seen);
        EXPECT_NEAR(h.deepest, r.deepest, 1e-9);
        EXPECT_NEAR(h.left_at, r.left_at, 1e-9);
        EXPECT_EQ(listed(), r.said);
    }
}

// A sequence number to start the sub-program at (M98 P H, as MAZAK programs write it) is not
// followed: the call is made from the sub-program's first block and the H is listed; a letter in
// a comment of the call is no repeat count.
TEST_F(NcCycleReading, SubProgramCallWordsNotFollowedAreListed)
{
    struct Case {
        const char* call;
        bool enters;
        const char* said;
    };
    const Case cases[] = {
        {"M98 P100 H20", true, "M98 H@4 "},
        {"M98 P100 L3 H20", true, "M98 L@4 M98 H@4 "},
        {"M98 P100 (LOOP 3)", true, ""},
        {"M98 H0 P100", true, ""},
        // Without a P the H names a block of the same program: no call made, no length offset.
        {"G43 H1 Z50. M98 H20", false, "M98 H20@4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        reset_everything();
        use_controller("moves_memory.ctl");
        const std::string path = write("m.nc", std::string("%\nO1\nG90 G0 X0 Y0 Z50.\n") + c.call +
                                                   "\nG0 X5.\nM30\nO100\nG0 X1.\nN20 G0 X2.\nM99\n%\n");
        set_program_path(path);
        ASSERT_EQ(nc_load_and_index_program(), NC_OK);
        const std::string trace = trace_program_moves(path);
        // From the sub-program's first block, or not at all.
        EXPECT_EQ(trace.find(" > 1.0000,0.0000,50.0000") != std::string::npos, c.enters) << trace;
        EXPECT_EQ(listed(), c.said);
        EXPECT_EQ(active_h_code, c.enters ? 0 : 1);
    }
}

// An OSP CALL runs its sub-program once: a repetition count and arguments are listed.
TEST_F(NcCycleReading, OspCallWordsNotFollowedAreListed)
{
    const std::pair<const char*, const char*> rows[] = {
        {"CALL O2 Q3", "CALL Q@4 "},
        {"CALL O2 Q1", ""},
        {"CALL O2 VC1=5 VC2=10.", "CALL VC1=@4 CALL VC2=@4 "},
        {"CALL O2 (Q3 VC1=5)", ""},
    };
    for (const auto& [call, said] : rows) {
        SCOPED_TRACE(call);
        reset_everything();
        ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/osp.ctl");
        nc_reset_state();
        const std::string path = write("c.min", std::string("G15 H1\nG90 G00 G17\nG00 X0 Y0 Z100.\n") + call +
                                                    "\nG0 X99.\nM02\nO2\nG91 G00 X10.\nG90\nRTS\n");
        set_program_path(path);
        ASSERT_EQ(nc_load_and_index_program(), NC_OK);
        const std::string trace = trace_program_moves(path);
        EXPECT_NE(trace.find(" > 10.0000,0.0000,100.0000"), std::string::npos) << trace;  // once
        EXPECT_EQ(trace.find(" > 20.0000,0.0000,100.0000"), std::string::npos) << trace;
        EXPECT_EQ(listed(), said);
    }
}

}  // namespace cycle_reading_test
