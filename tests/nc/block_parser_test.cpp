// The block parser on single blocks: dispatch order, decimal variants, axis words in absolute and
// incremental input, machine coordinates, reference points, feed and spindle words, code strings,
// tool changes, and the checks on values that index tables.
#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/position_routines.h"
#include "nc/program_file.h"
#include "nc/tool_change_route.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace block_parser_test {

using namespace nctest;

namespace {

class NcBlocks : public ::testing::Test {
protected:
    void SetUp() override { reset_everything(); }
    void TearDown() override { reset_everything(); }
    // Executes the blocks in order as the move producer would.
    void run(std::initializer_list<const char*> blocks)
    {
        for (const char* b : blocks) {
            block_command = 0;
            block_m_code = -1;
            block_has_motion = 0;
            for (int32_t& f : machine_move_axes) f = 0;
            std::string line = std::string(b) + "\n";
            nc_execute_block(line.c_str());
            while (tool_change_step_count > 0) nc_next_tool_change_step();
        }
    }
};

}  // namespace

TEST_F(NcBlocks, DispatchAndDecimalVariants)
{
    decimal_point_default = 3;
    nc_reset_state();
    run({"G1 X5 Y6 Z7", "N20"});
    EXPECT_EQ(move_start[0], move_end[0]);  // a block with only N keeps its end at its start
    EXPECT_EQ(move_end[2], 7.0);
    EXPECT_EQ(block_has_motion, 0);
    EXPECT_EQ(sequence_number, 20);
    struct CommandCase {
        const char* block;
        int32_t command;
        int32_t motion;
    } cases[] = {
        // A decimal variant that is not read acts as its whole number (G1.5 as G1) unless that
        // would move otherwise: G91.1 is no G91, G92.1 no G92.
        {"G0", 0, 0},       {"G1.5 X10", 1, 1},   {"G1 G91.1 X10", 1, 1},
        {"G68.2  X0", 682, 1}, {"G68.2X0", 682, 1},
        {"G7.1", 107, 1},   {"G50.1", 501, 1},    {"G51.1", 511, 1},     {"G53.1", 531, 1},
        {"G53.6", 536, 1},  {"G2 G3", 3, 3},      {"G6.2", 6, 132},      {"G0 G8110", 8110, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.block);
        run({c.block});
        EXPECT_EQ(block_command, c.command);
        EXPECT_EQ(motion_kind, c.motion);
    }
    run({"G1 X10 x99 y5"});  // a lower-case word is not read: the block is refused at its letter
    EXPECT_EQ(move_end[0], 10.0);
    EXPECT_EQ(move_end[1], 6.0);
    EXPECT_EQ(nc_error_code, NC_ERROR_INVALID_CHARACTER);
    EXPECT_EQ(error_column, 8);
    EXPECT_EQ(invalid_character, 'x');
}

TEST_F(NcBlocks, SemicolonCommentsAndLowerCaseWordsByDialect)
{
    decimal_point_default = 3;
    nc_reset_state();
    // A ";" ends the block's words, but not inside a "(...)" comment.
    run({"G1 X10 (PART;A) Y5 ; Z9 X100"});
    EXPECT_EQ(move_end[0], 10.0);
    EXPECT_EQ(move_end[1], 5.0);
    EXPECT_EQ(move_end[2], 0.0);
    // Lower case that is no word: inside comments, or inside a name.
    for (const char* block : {"G1 X20 (x5) ; y5", "G1 X20 #ab5"}) {
        SCOPED_TRACE(block);
        nc_error_code = 0;
        run({block});
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(move_end[0], 20.0);
    }
    // These controllers have no quoted text: it is refused at its quote, not read as words.
    nc_error_code = 0;
    run({"G1 X20 \"ab x5\""});
    EXPECT_EQ(nc_error_code, NC_ERROR_INVALID_CHARACTER);
    EXPECT_EQ(error_column, 8);
    EXPECT_EQ(invalid_character, '"');
    // The SIEMENS dialect keeps lower case for its names: such text is passed over. A single
    // lower-case letter before a value is an address word, which the block would run without: it
    // is refused at its letter as in the other dialects.
    dialect_siemens = 1;
    nc_error_code = 0;
    run({"G1 X30 cfc _pos=3 ; x99"});
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_EQ(move_end[0], 30.0);
    EXPECT_EQ(move_end[1], 5.0);
    run({"G1 X40 y7"});
    EXPECT_EQ(nc_error_code, NC_ERROR_INVALID_CHARACTER);
    EXPECT_EQ(invalid_character, 'y');
    EXPECT_EQ(move_end[1], 5.0);
}

// Nothing a block holds is dropped in silence: text that is no word is refused at its character
// (NC error 4) or listed as not read with the rest of the block read. Each row is one block after
// "G1 X1. Y1. Z1."; X and Y are where the block leaves them.
TEST_F(NcBlocks, TextThatIsNoWordIsRefusedOrListedAndTheRestRead)
{
    struct Case {
        int32_t dialect;   // 0 default, 1 OSP, 2 MAZAK, 3 SIEMENS, 4 HEIDENHAIN
        const char* block;
        int32_t column;    // of the refusal (NC error 4), 0 none
        char character;
        const char* listed;  // the code listed as not read, "" none
        double x, y;
    } cases[] = {
        // An address letter without a value: "(", a letter, a quote or the end follows it.
        {0, "T(NAME) X5. Y6.", 1, 'T', "", 1, 1},
        {1, "T(NAME) X5. Y6.", 1, 'T', "", 1, 1},
        {2, "X5. T(NAME) Y6.", 5, 'T', "", 1, 1},
        {3, "X5 T(NAME) Y6", 4, 'T', "", 1, 1},
        {4, "L X+5 T(NAME) Y+6", 7, 'T', "", 1, 1},
        {0, "X5. Y", 5, 'Y', "", 1, 1},
        {0, "X Y6.", 1, 'X', "", 1, 1},
        {1, "X5. Z (NOTE) Y6.", 5, 'Z', "", 1, 1},
        {0, "X 5. Y6.", 0, 0, "", 5, 6},  // blanks before the value belong to it
        // Quoted text where quotes mean nothing.
        {0, "X5. \"Text\" Y6.", 5, '"', "", 1, 1},
        {1, "X5. \"GO\" Y6.", 5, '"', "", 1, 1},
        {2, "X5.\"XA\" Y6.", 4, '"', "", 1, 1},
        // Lower case anywhere, an arc centre included.
        {0, "X5. i10. Y6.", 5, 'i', "", 1, 1},
        {1, "X5. y 6.", 5, 'y', "", 1, 1},
        // OSP capital runs within a block are listed; the rest is read.
        {1, "X5. SLOT Y6.", 0, 0, "SLOT", 5, 6},
        {1, "X5. ZERO Y6.", 0, 0, "ZERO", 5, 6},
        {1, "X5. MOVE Y6.", 0, 0, "MOVE", 5, 6},
        {1, "X5. RETURN Y6.", 0, 0, "RETURN", 5, 6},
        {1, "X5. SB=100 Y6.", 0, 0, "SB=", 5, 6},
        {1, "X5. VZOFZ[1] Y6.", 0, 0, "VZOFZ[1]", 5, 6},
        {1, "X5. VZOFZ[1]=5. Y6.", 0, 0, "VZOFZ[1]=", 5, 6},
        {1, "G1 X=VC1+2. Y6.", 0, 0, "X=", 1, 6},
        {1, "X5. HA Y6.", 0, 0, "HA", 5, 6},
        // A keyword that opens its block takes the rest of the line as its arguments: the pocket
        // cycle's X, Y and Z are no positioning move.
        {1, "PMILR X5. Y6. Z-12. I70. J50.", 0, 0, "PMILR", 1, 1},
        {1, "N100 PMILR X5. Y6.", 0, 0, "PMILR", 1, 1},
        {1, "VZOFZ[1=5.", 6, '[', "", 1, 1},
        // An OSP IF, after a comment too, is listed and its line not scanned (its F is no feed).
        {1, "(CHECK) IF [VC1 EQ 1] NL1 X5.", 0, 0, "IF", 1, 1},
        {1, "IF", 0, 0, "IF", 1, 1},
        {0, "(CHECK) IF [#1 EQ 1] GOTO 10", 0, 0, "IF", 1, 1},
        // The SIEMENS dialect passes over text: its names and strings are its own.
        {3, "X5 \"text\" Y6", 0, 0, "", 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " in dialect " + std::to_string(c.dialect));
        reset_everything();
        decimal_point_default = 3;
        nc_reset_state();
        dialect_osp = c.dialect == 1;
        controller_dialect = c.dialect == 1 ? 1 : 0;
        dialect_mazak = c.dialect == 2;
        dialect_siemens = c.dialect == 3;
        dialect_heidenhain = c.dialect == 4;
        if (c.dialect == 4) controller_dialect = 11;
        run({"G1 X1. Y1. Z1. F100."});
        nc_codes_not_read.clear();
        run({c.block});
        EXPECT_EQ(nc_error_code, c.column ? NC_ERROR_INVALID_CHARACTER : 0);
        if (c.column) {
            EXPECT_EQ(error_column, c.column);
            EXPECT_EQ(invalid_character, c.character);
        } else {
            EXPECT_EQ(move_end[0], c.x);
            EXPECT_EQ(move_end[1], c.y);
            EXPECT_EQ(block_feed, 100.0);
        }
        bool listed = c.listed[0] == 0;
        for (const NcCodeNotRead& e : nc_codes_not_read) listed = listed || e.code == c.listed;
        EXPECT_TRUE(listed) << c.listed;
    }
    reset_everything();
}

// G28 X without a value, as hobby controllers write it, is no refusal: X returns straight from
// where it stands (its intermediate point is its position), as G91 G28 X0 does; G28 X0. in
// absolute input passes through work X0.
TEST_F(NcBlocks, G28AxisWithoutAValueReturnsStraight)
{
    decimal_point_default = 3;
    nc_reset_state();
    run({"G90 G0 X20. Y5."});
    run({"G28 X"});
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_EQ(intermediate_point_flags[0], 1);
    EXPECT_EQ(intermediate_point[0], axis_position[0]);
    EXPECT_EQ(intermediate_point_flags[1], 0);
    reset_everything();
    decimal_point_default = 3;
    nc_reset_state();
    run({"G90 G0 X20. Y5.", "G28 X0."});
    EXPECT_EQ(intermediate_point[0], 0.0);
}

TEST_F(NcBlocks, OspExchangesRotationCodesAndCycleCodes)
{
    dialect_osp = 1;
    controller_dialect = 1;
    struct CommandCase {
        const char* block;
        int32_t command;
    } cases[] = {{"G68", 69}, {"G69", 68}, {"G274", 74}, {"G283", 83}, {"G284", 84}, {"G68 G68.2", 69}};
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.block);
        run({c.block});
        EXPECT_EQ(block_command, c.command);
    }
}

TEST_F(NcBlocks, AbsoluteIncrementalAndPresetWords)
{
    decimal_point_default = 3;
    nc_reset_state();
    run({"G91 X10"});
    EXPECT_EQ(move_end[0], 10.0);
    run({"G91 X10"});
    EXPECT_EQ(move_end[0], 20.0);
    run({"G91 G92 X5"});
    EXPECT_EQ(move_end[0], 5.0);
    run({"G90 X-3.5 B"});
    EXPECT_EQ(move_end[0], -3.5);
    EXPECT_EQ(machine_move_axes[0], 1);
}

// G90, G91, G53 and G27-G30 act on the whole block wherever they stand: blocks drawn from a seed put
// the words of a move (the distance code, the motion code, at times G53 or a reference-point
// command, X, Y, Z, F) in any order, with a comment naming the other distance code and a G91.1 or
// G90.1 among them. The end point, and a return's intermediate point, are those of the same block
// with its codes first: the start plus the values in G91, the values themselves in G90, machine
// coordinates after G53; and the distance mode holds for the next block.
TEST_F(NcBlocks, DistanceMachineAndReferenceCodesActOnTheWholeBlockWhereverTheyStand)
{
    std::mt19937 rng(20261216);
    const char* const controllers[] = {"normal.ctl", "osp.ctl", "mazak.ctl", "siemens.ctl"};
    std::uniform_int_distribution<int> tenths(-500, 500);
    for (int32_t trial = 0; trial < 400; ++trial) {
        const std::string controller = controllers[trial % 4];
        const bool incremental = rng() % 2 != 0;
        const bool machine = controller != "osp.ctl" && rng() % 3 == 0;
        std::vector<std::string> codes = {incremental ? "G91" : "G90", rng() % 2 ? "G1" : "G0"};
        if (machine) codes.push_back(controller == "siemens.ctl" && rng() % 2 ? "G153" : "G53");
        const char* const returns[] = {"G27", "G28", "G29", "G30"};
        const bool reference = !machine && rng() % 3 == 0;
        if (reference) codes.push_back(returns[rng() % 4]);
        std::vector<std::string> words = {"F100."};
        double value[3];
        for (int32_t a = 0; a < 3; ++a) {
            value[a] = tenths(rng) / 10.0;
            char w[32];
            std::snprintf(w, sizeof w, "%c%.1f", "XYZ"[a], value[a]);
            words.push_back(w);
        }
        if (rng() % 2) words.push_back(incremental ? "(G90)" : "(G91)");
        if (rng() % 3 == 0) words.push_back(incremental ? "G90.1" : "G91.1");
        auto join = [](const std::vector<std::string>& list) {
            std::string text;
            for (const std::string& w : list) text += (text.empty() ? "" : " ") + w;
            return text;
        };
        std::vector<std::string> all = codes;
        all.insert(all.end(), words.begin(), words.end());
        const std::string canonical = join(all);
        std::shuffle(all.begin(), all.end(), rng);
        const std::string shuffled = join(all);
        SCOPED_TRACE(controller + ": " + shuffled);
        double expected[3], expected_point[3], next_x = 0.0;
        int32_t expected_kind = 0, expected_index = 0;
        for (int32_t pass = 0; pass < 2; ++pass) {
            reset_everything();
            use_controller(controller);
            run({"G90 G0 X7.5 Y-2.25 Z30."});
            run({(pass == 0 ? canonical : shuffled).c_str()});
            EXPECT_EQ(nc_error_code, 0);
            EXPECT_EQ(machine_coordinate_block, machine ? 1 : 0);
            if (pass == 0) {
                for (int32_t a = 0; a < 3; ++a) expected[a] = move_end[a];
                for (int32_t a = 0; a < 3; ++a) expected_point[a] = intermediate_point[a];
                expected_kind = reference_return_kind;
                expected_index = reference_point_index;
                if (!machine && !reference) {
                    const double start[3] = {7.5, -2.25, 30.0};
                    for (int32_t a = 0; a < 3; ++a)
                        EXPECT_NEAR(expected[a], incremental ? start[a] + value[a] : value[a], 1e-9);
                }
            } else {
                for (int32_t a = 0; a < 3; ++a) EXPECT_NEAR(move_end[a], expected[a], 1e-9);
                for (int32_t a = 0; a < 3; ++a) EXPECT_NEAR(intermediate_point[a], expected_point[a], 1e-6);
                EXPECT_EQ(reference_return_kind, expected_kind);
                EXPECT_EQ(reference_point_index, expected_index);
            }
            run({"X1."});
            if (pass == 0) next_x = move_end[0];
            else EXPECT_NEAR(move_end[0], next_x, 1e-9);
        }
    }
    reset_everything();
}

TEST_F(NcBlocks, LatheDiameterProgrammingHalvesX)
{
    decimal_point_default = 3;
    lathe_type = 1;
    nc_reset_state();
    EXPECT_EQ(lathe_mode, 1);
    run({"G0 X100 Z5"});
    EXPECT_EQ(move_end[0], 50.0);
    EXPECT_EQ(block_program_position[0], 100.0);
    run({"G91 X-20"});
    EXPECT_EQ(move_end[0], 40.0);  // the increment is a diameter too
}

TEST_F(NcBlocks, IncrementalAxisLetters)
{
    decimal_point_default = 3;
    incremental_axis_letters[0] = 'U';
    nc_reset_state();
    run({"G90 X10"});
    run({"U0"});
    EXPECT_EQ(machine_move_axes[0], 0);
    EXPECT_EQ(move_end[0], 10.0);
    run({"U5"});
    EXPECT_EQ(move_end[0], 15.0);
    EXPECT_EQ(machine_move_axes[0], 1);
}

TEST_F(NcBlocks, ReferencePointWords)
{
    decimal_point_default = 3;
    nc_reset_state();
    axis_position[0] = 42.0;
    run({"G28 G91 X0"});
    EXPECT_EQ(intermediate_point[0], 42.0);
    EXPECT_EQ(intermediate_point_flags[0], 1);
    EXPECT_EQ(move_end[0], 0.0);  // the block's own end does not move
    run({"G90 G28 X12.3456789"});
    EXPECT_EQ(intermediate_point[0], double(12.3456789f));
    run({"G29 X4"});
    EXPECT_EQ(reference_return_kind, 2);
    EXPECT_EQ(return_target[0], 4.0);
    // G30 P selects a reference point; P outside them keeps the second one with an alarm.
    run({"G30 P3 Z0"});
    EXPECT_EQ(reference_point_index, 2);
    for (const char* b : {"G30 P5 Z0", "G30 P0 Z0", "G30 P-2 Z0", "G30 P99999999999 Z0"}) {
        SCOPED_TRACE(b);
        const int32_t alarms = nc_alarm_count;
        run({b});
        EXPECT_EQ(reference_point_index, 1);
        EXPECT_GT(nc_alarm_count, alarms);
    }
}

TEST_F(NcBlocks, MachineCoordinatesMoveTheTargetByTheHolderOffset)
{
    decimal_point_default = 3;
    nc_reset_state();
    active_work_offset = AxisPosition{{100.0, 0.0, -50.0, 0.0, 0.0}};
    active_holder_offset = 10.0;
    current_tool_length = 100.0f;
    run({"G53 Z0"});
    EXPECT_EQ(move_end[2], 50.0);
    EXPECT_EQ(machine_move_target[2], 0.0 + 10.0 - 100.0);
    EXPECT_EQ(block_command, 53);
    run({"G53 X0"});
    EXPECT_EQ(move_end[0], -100.0);
    EXPECT_EQ(machine_move_target[0], 0.0);
}

TEST_F(NcBlocks, FeedWordsAndTheZeroFeedCheck)
{
    decimal_point_default = 0;
    check_f0 = 1;
    nc_reset_state();
    run({"G0 X10 F0"});
    EXPECT_EQ(nc_error_code, 0);
    run({"G1 X20 F0"});
    EXPECT_EQ(nc_error_code, NC_ERROR_ZERO_FEED);
    nc_error_code = 0;
    run({"G1 F0"});  // no motion: no error
    EXPECT_EQ(nc_error_code, 0);
    run({"F1500"});
    EXPECT_EQ(programmed_feed, 1500.0);  // F is never scaled by the decimal-point rule

    feedrate_mode = 2;  // AUTO1: one-character F numbers come from the feed memory
    feed_memory[5] = 777.0f;
    run({"F5"});
    EXPECT_EQ(block_feed, 777.0);
    run({"G1 F 5 X1"});  // blanks around the number do not count
    EXPECT_EQ(block_feed, 777.0);
    run({"F50"});
    EXPECT_EQ(block_feed, 50.0);
    feedrate_mode = 1;  // INDIRECT: every F number is a memory number, checked
    for (const char* b : {"F150", "F-1", "F999999999"}) {
        SCOPED_TRACE(b);
        const int32_t alarms = nc_alarm_count;
        run({b});
        EXPECT_EQ(programmed_feed, 50.0);
        EXPECT_EQ(nc_alarm_count, alarms + 1);
    }
}

TEST_F(NcBlocks, SpindleWords)
{
    run({"M3 M5 S1200"});
    EXPECT_EQ(spindle_direction, 0);
    EXPECT_EQ(block_m_code, 5);
    EXPECT_EQ(spindle_speed, 1200.0);
    run({"M29 S1000"});
    EXPECT_EQ(rigid_tap_speed, 1000.0);
    EXPECT_EQ(rigid_tap_mode, 1);
    EXPECT_EQ(spindle_speed, 1200.0);
}

TEST_F(NcBlocks, DataCheckMarksOnlyCodesInsideItsTables)
{
    data_check_mode = 1;
    run({"G81 M3", "G254 M200", "G-5 M-3", "G199 M199"});
    EXPECT_EQ(g_codes_used[81], 1);
    EXPECT_EQ(m_codes_used[3], 1);
    EXPECT_EQ(g_codes_used[199], 1);
    EXPECT_EQ(m_codes_used[199], 1);
    int32_t marked = 0;
    for (int32_t i = 0; i < NC_CODES_USED_MAX; ++i) marked += g_codes_used[i] + m_codes_used[i];
    EXPECT_EQ(marked, 4);
}

TEST_F(NcBlocks, G10WritesOnlyWorkOffsetEntriesThatExist)
{
    decimal_point_default = 3;
    nc_reset_state();
    run({"G10 L2 P1 X50"});
    EXPECT_EQ(work_offsets[1][0], 50.0);
    EXPECT_EQ(active_work_offset[0], 50.0);
    run({"G91 G10 L2 P1 X50", "G90"});
    EXPECT_EQ(work_offsets[1][0], 100.0);
    run({"G10 L20 P194 Y7"});
    EXPECT_EQ(work_offsets[200][1], 7.0);
    const AxisPosition last = work_offsets[200];
    for (const char* b : {"G10 L20 P195 Y1", "G10 L2 P201 Y1", "G10 L2 P-1 Y1", "G10 L2 P999999999 Y1", "G10 L2 Y1"}) {
        SCOPED_TRACE(b);
        const int32_t alarms = nc_alarm_count;
        run({b});
        EXPECT_EQ(nc_alarm_count, alarms + 1);
    }
    EXPECT_EQ(work_offsets[200][1], last[1]);
    EXPECT_EQ(move_end[1], 0.0);
}

TEST_F(NcBlocks, G10MovesTheOffsetInForceOnlyThroughTheEntryInForce)
{
    // G54 in force with an external offset: setting G55 ahead of its part must not shift G54's
    // moves; setting G54 or the external offset moves them by the change, keeping the rest.
    decimal_point_default = 3;
    nc_reset_state();
    run({"G54", "G10 L2 P0 X5", "G10 L2 P1 X20 Y10"});
    ASSERT_EQ(work_offset_index, 1);
    EXPECT_EQ(active_work_offset[0], 25.0);
    EXPECT_EQ(active_work_offset[1], 10.0);
    run({"G10 L2 P2 X30 Y40 Z-100"});
    EXPECT_EQ(work_offsets[2][0], 30.0);
    EXPECT_EQ(work_offsets[2][2], -100.0);
    EXPECT_EQ(active_work_offset[0], 25.0);
    EXPECT_EQ(active_work_offset[1], 10.0);
    EXPECT_EQ(active_work_offset[2], 0.0);
    run({"G10 L20 P1 X1"});  // G54.1 P1, not in force
    EXPECT_EQ(active_work_offset[0], 25.0);
    run({"G91 G10 L2 P1 X2", "G90", "G10 L2 P0 X-5"});
    EXPECT_EQ(active_work_offset[0], 17.0);
    run({"G55"});
    EXPECT_EQ(active_work_offset[0], 25.0);
    EXPECT_EQ(active_work_offset[2], -100.0);
}

TEST_F(NcBlocks, GNumbersBeyondEveryCodeAreRefusedAndTheBlockGoesOn)
{
    // Numbers no G code has (with a decimal variant that would not fit in 32 bits as ten times
    // the code) are refused with one alarm each; the rest of the block is read and the modes stay.
    run({"G1 X1. F100"});
    const int32_t offset_entry = work_offset_index;
    struct Case {
        const char* block;
        int32_t alarms;
    } cases[] = {{"G214748365.1 X2.", 1}, {"G100000 X3.", 1}, {"G-214748365.1 X4.", 1}, {"G999999999 X5.", 1}};
    double x = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const int32_t alarms = nc_alarm_count;
        run({c.block});
        x += 1.0;
        EXPECT_EQ(nc_alarm_count, alarms + c.alarms);
        ASSERT_FALSE(nc_alarm_lines.empty());
        EXPECT_NE(nc_alarm_lines.back().find("G code out of range"), std::string::npos) << nc_alarm_lines.back();
        EXPECT_EQ(move_end[0], x);
        EXPECT_EQ(motion_kind, 1);
        EXPECT_EQ(nc_error_code, 0);
    }
    // A work offset number of nine digits names no entry.
    const int32_t alarms = nc_alarm_count;
    run({"G54.1 P999999999"});
    EXPECT_EQ(nc_alarm_count, alarms + 1);
    EXPECT_EQ(work_offset_index, offset_entry);
    run({"G0 X20."});
    EXPECT_EQ(move_end[0], 20.0);
    EXPECT_EQ(motion_kind, 0);
}

TEST_F(NcBlocks, InchInputIsReported)
{
    run({"G21 X1", "G20 X1", "G20"});
    EXPECT_EQ(inch_blocks_seen, 2);
    ASSERT_FALSE(nc_alarm_lines.empty());
    EXPECT_NE(nc_alarm_lines[0].find("G20"), std::string::npos);
}

TEST_F(NcBlocks, ControllerCodeStringsComeFirstAndIgnoreCase)
{
    cut_off_code.length = 4;
    std::memcpy(cut_off_code.text, "M150", 4);
    rotary_lock_codes[1].length = 3;
    std::memcpy(rotary_lock_codes[1].text, "M11", 3);
    nc_reset_state();
    cut_enabled = 1;
    run({"m150 M11"});
    EXPECT_EQ(cut_enabled, 0);
    EXPECT_EQ(rotary_axis_locked[1], 1);
    EXPECT_EQ(block_m_code, -1);  // both were taken as codes, not as M words
}

TEST_F(NcBlocks, ToolWordsAndTheirRoutes)
{
    decimal_point_default = 3;
    nc_reset_state();
    current_tool_number = 1;
    tool_change_position_set = 1;
    tool_change_position = AxisPosition{{-10.0, 20.0, 300.0, 0.0, 0.0}};
    active_work_offset = AxisPosition{{0.0, 0.0, 100.0, 0.0, 0.0}};
    ASSERT_EQ(mtl_build_tool_change_route("Z-XY"), 1);

    // DIRECT: the T word alone starts the route; the block moves Z, the next call X and Y, the
    // call after that only ends the route.
    atc_type = ATC_DIRECT;
    run({"G0 X5 Y5 Z5"});
    block_m_code = -1;
    nc_execute_block("T2\n");
    EXPECT_EQ(block_tool_number, 2);
    EXPECT_EQ(move_end[2], 200.0);
    EXPECT_EQ(move_end[0], 5.0);
    EXPECT_EQ(tool_change_step_count, 2);
    nc_next_tool_change_step();
    EXPECT_EQ(block_has_motion, 1);
    EXPECT_EQ(move_end[0], -10.0);
    EXPECT_EQ(move_end[1], 20.0);
    nc_next_tool_change_step();
    EXPECT_EQ(block_has_motion, 0);
    EXPECT_EQ(tool_change_step_count, 0);

    // The tool already in the spindle starts nothing.
    run({"T1"});
    EXPECT_EQ(tool_change_step_count, 0);

    // WAIT2: a T word alone starts nothing; with M6 the route runs for the standby tool.
    atc_type = ATC_WAIT2;
    standby_tool_number = 7;
    run({"G0 X1 Y1 Z1"});
    block_m_code = -1;
    nc_execute_block("T7\n");
    EXPECT_EQ(tool_change_step_count, 0);
    EXPECT_EQ(move_end[2], 1.0);
    block_m_code = -1;
    nc_execute_block("T7 M6\n");
    EXPECT_EQ(tool_change_step_count, 2);
    EXPECT_EQ(move_end[2], 200.0);

    // MAZAK: T0 after a T word of the same block is ignored.
    tool_change_step_count = 0;
    tool_change_position_set = 0;
    dialect_mazak = 1;
    run({"T5 T0"});
    EXPECT_EQ(block_tool_number, 5);
}

TEST(NcPositionRoutines, ScalingRotationUnitsAndTheToolAxis)
{
    reset_everything();
    // Factor 2 about centre (10, 0) on X only: X 15 becomes 20, Y stays.
    scaling_active = 1;
    scaling_uniform = 1;
    scale_factor_uniform = 2.0;
    scale_axis_flags[0] = 1;
    scale_axis_flags[1] = 0;
    scaling_centre[0] = 10.0;
    scaling_centre[1] = 0.0;
    const int32_t xy[3] = {0, 1, 2};
    const double in[3] = {15.0, 3.0, 1.0};
    double out[3];
    nc_scale_plane_point(xy, in, out);
    EXPECT_EQ(out[0], 20.0);
    EXPECT_EQ(out[1], 3.0);
    EXPECT_EQ(out[2], 1.0);

    // To local and back gives the start point; with angle 0 only the centre shifts.
    rotation_angle = 30.0;
    const double c = std::cos(30.0 * 3.14159265358979323846 / 180.0), s = std::sin(30.0 * 3.14159265358979323846 / 180.0);
    const double centre[3] = {5.0, -2.0, 1.0};
    double p[3] = {12.0, 7.0, 3.0};
    nc_rotation_to_local(p, xy, c, s, centre);
    nc_rotation_to_program(p, xy, c, s, centre);
    EXPECT_NEAR(p[0], 12.0, 1e-12);
    EXPECT_NEAR(p[1], 7.0, 1e-12);
    EXPECT_NEAR(p[2], 3.0, 1e-12);
    rotation_angle = 0.0;
    nc_rotation_to_local(p, xy, c, s, centre);
    EXPECT_NEAR(p[0], 7.0, 1e-12);
    EXPECT_NEAR(p[1], 9.0, 1e-12);

    length_unit_divisor = 1000;
    EXPECT_EQ(nc_to_units(0.0004), 0);
    EXPECT_EQ(nc_to_units(-0.0006), -1);
    EXPECT_EQ(nc_to_units(0.0005), 1);
    EXPECT_EQ(nc_to_units(1e12), INT32_MAX);

    // Mode 0: Rz(90) Rx(90) turns (0, 0, 1) into (1, 0, 0).
    orientation_angle_mode = 0;
    double v[3] = {};
    nc_tool_axis_from_angles(90.0, 90.0, 0.0, v);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.0);

    // A full-turn rotary stroke takes the shortest-path flag, a 270-degree one does not.
    stroke_config_count = 1;
    stroke_config_flags[0][3] = stroke_config_flags[0][4] = 1;
    stroke_ranges[0][3][0] = -180.0;
    stroke_ranges[0][3][1] = 180.0;
    stroke_ranges[0][4][0] = 0.0;
    stroke_ranges[0][4][1] = 270.0;
    rotary_stroke_flags[0] = rotary_stroke_flags[1] = 0;
    nc_set_rotary_shortest_path(1);
    EXPECT_EQ(rotary_stroke_flags[0], 1);
    EXPECT_EQ(rotary_stroke_flags[1], 0);
    reset_everything();
}

TEST(NcPositionRoutines, WorkOffsetsFollowTheTable)
{
    reset_everything();
    // Table pivot and offset at the origin, table at 0 degrees: the new entry is the active offset
    // moved by the given position.
    active_work_offset = AxisPosition{{10.0, 20.0, 30.0, 5.0, 6.0}};
    machine_position[3] = 0.0;
    EXPECT_EQ(nc_rotate_work_offset_with_table(AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}}, 1), 1);
    EXPECT_EQ(work_offsets[7][0], 11.0);
    EXPECT_EQ(work_offsets[7][1], 22.0);
    EXPECT_EQ(work_offsets[7][2], 33.0);
    EXPECT_EQ(work_offsets[7][3], 5.0);
    // A first rotary step of 90 degrees turns (y, z) = (22, 33) about X into (33, -22).
    EXPECT_EQ(nc_rotate_work_offset_with_table(AxisPosition{{1.0, 2.0, 3.0, 90.0, 0.0}}, 55), 1);
    EXPECT_NEAR(work_offsets[2][1], 33.0, 1e-12);
    EXPECT_NEAR(work_offsets[2][2], -22.0, 1e-12);
    // Codes that select no entry write nothing.
    const AxisPosition before = work_offsets[1];
    EXPECT_EQ(nc_rotate_work_offset_with_table(AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}}, 54), 0);
    EXPECT_EQ(nc_rotate_work_offset_with_table(AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}}, 49), 0);
    EXPECT_EQ(nc_transfer_work_offset_with_table(53, 0, 0, 0, 0, 0, 54), 0);
    EXPECT_EQ(work_offsets[1][0], before[0]);
    // Transfer without angles or shift copies the source entry.
    work_offsets[1] = AxisPosition{{-50.0, 12.0, 7.0, 0.0, 30.0}};
    EXPECT_EQ(nc_transfer_work_offset_with_table(54, 0, 0, 0, 0, 0, 59), 1);
    EXPECT_NEAR(work_offsets[6][0], -50.0, 1e-12);
    EXPECT_NEAR(work_offsets[6][1], 12.0, 1e-12);
    EXPECT_NEAR(work_offsets[6][2], 7.0, 1e-12);
    EXPECT_EQ(work_offsets[6][4], 30.0);
    reset_everything();
}

}  // namespace block_parser_test
