// Data check: machining time of small programs against times worked out by hand from the
// trapezoidal speed profile, path lengths, extents and the errors that end a check.
#include <cmath>
#include <limits>
#include <cstdio>
#include <vector>

#include "nc_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "nc/data_check.h"
#include "nc/machining_time.h"
#include "nc/nc_errors.h"
#include "nc/process_table.h"
#include "nc/stock_clearance.h"
#include "run/core_hooks.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/run_state.h"
#include "definitions/tool_table.h"

namespace data_check_test {

using nctest::NcFiles;

namespace {

// Trapezoid time of d mm between the speeds (mm/s) with acceleration a G, written out by hand:
// accelerate from vs to vt, cruise, decelerate to ve.
double trapezoid(double d, double vs, double vt, double ve, double a)
{
    const double A = a * 9800.0;
    const double ta = (vt - vs) / A, td = (vt - ve) / A;
    const double sa = (vs + vt) * ta / 2.0, sd = (vt + ve) * td / 2.0;
    return ta + td + (d - sa - sd) / vt;
}

class DataCheck : public NcFiles {
protected:
    void SetUp() override
    {
        NcFiles::SetUp();
        for (int k = 0; k < 3; ++k) {
            max_accelerations[k] = 0.1f;
            rapid_accelerations[k] = 0.1f;
            rapid_feedrates[k] = 6000.0f;
        }
        tool_change_time = 0.0f;
        tool_alloc_tables();
        smooth_angle = 2.0f;
        rapid_feedrate_threshold = 999999999.0;
    }
    // fit: a stock is being fitted (the check records the moves for it).
    void check(const std::string& text, bool fit = true)
    {
        set_program_path_text(text);
        data_check_mode = NC_CHECK_DATA;
        nc_stock_fit_wanted = fit ? 1 : 0;
        nc_run_data_check();
        nc_stock_fit_wanted = 0;
    }
    void set_program_path_text(const std::string& text) { nctest::set_program_path(write("check.nc", text)); }
};

}  // namespace

TEST(MachiningTime, MoveTimeCases)
{
    // Constant 10 mm/s over 100 mm: 10 s whatever the acceleration.
    EXPECT_DOUBLE_EQ(nc_move_time(100, 10, 10, 10, 0.3), 10.0);
    EXPECT_DOUBLE_EQ(nc_move_time(100, 10, 10, 10, 5.0), 10.0);
    // Zero speeds are taken as 10 mm/s.
    EXPECT_NEAR(nc_move_time(200, 0, 20, 0, 0.1), trapezoid(200, 10, 20, 10, 0.1), 1e-12);
    // Too short to reach the top speed: triangle profile, peak sqrt(vs^2/2 + A d + ve^2/2).
    const double A = 0.1 * 9800.0, vp = std::sqrt(50.0 + A * 1.0 + 50.0);
    EXPECT_NEAR(nc_move_time(1.0, 10, 1000, 10, 0.1), 2.0 * (vp - 10.0) / A, 1e-12);
    // An acceleration of 0 divides by nothing: the move runs at its top speed.
    const double t = nc_move_time(100, 0, 20, 0, 0.0);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_DOUBLE_EQ(t, 5.0);
}

TEST_F(DataCheck, CollinearFeedMovesFormOneChainAndARapidIsTimedOnItsLongestAxis)
{
    check("G90G0X0Y0Z0\nG1X100.F1200\nX200.\nG0X0\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const double feed = trapezoid(200, 10, 20, 10, double(0.1f));
    const double rapid = trapezoid(200, 10, 100, 10, double(0.1f));
    EXPECT_NEAR(feed_time, feed, 1e-9);
    EXPECT_NEAR(cutting_time, feed, 1e-9);
    EXPECT_NEAR(g0_time, rapid, 1e-9);
    EXPECT_NEAR(rapid_time, rapid, 1e-9);
    EXPECT_NEAR(feed_path_length, 200.0, 1e-9);
    EXPECT_NEAR(cutting_path_length, 200.0, 1e-9);
    EXPECT_NEAR(g0_path_length, 200.0, 1e-9);
    EXPECT_NEAR(process_times[0], feed + rapid, 1e-9);
    EXPECT_EQ(process_count, 1);
    EXPECT_DOUBLE_EQ(max_feed, 1200.0);
    EXPECT_DOUBLE_EQ(min_feed, 1200.0);
    // Extents: cutting moves end at X100 and X200; the rapid returns to X0.
    EXPECT_DOUBLE_EQ(nc_check_statistics.cut_program_max[0], 200.0);
    EXPECT_DOUBLE_EQ(nc_check_statistics.cut_program_min[0], 100.0);
    EXPECT_DOUBLE_EQ(nc_check_statistics.all_program_min[0], 0.0);
}

// An arc is measured as the path it is: an R999999999 arc over 20 mm is a 20 mm feed path, as its G1
// twin is; a zero arc (the same point given with R) adds no length and no extent past its point.
TEST_F(DataCheck, ArcPathsAndExtentsAreThoseOfTheirOwnPath)
{
    check("G90G17G0X50.Y30.Z0\nG1X50.F300.\nG2X70.Y30.R999999999.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const double huge = feed_path_length;
    check("G90G17G0X50.Y30.Z0\nG1X50.F300.\nG1X70.Y30.\nM30\n");
    EXPECT_NEAR(huge, feed_path_length, 1e-6);
    EXPECT_NEAR(huge, 20.0, 1e-6);
    for (const char* arc : {"G2X50.Y30.R4.", "G3X50.Y30.R-4.", "G2X50.Y30.R999999999."}) {
        SCOPED_TRACE(arc);
        check(std::string("G90G17G0X0Y0Z0\nG1X50.Y30.F300.\n") + arc + "\nM30\n");
        ASSERT_EQ(nc_error_code, 0);
        EXPECT_NEAR(feed_path_length, std::hypot(50.0, 30.0), 1e-9);
        for (int k = 0; k < 2; ++k) {
            EXPECT_DOUBLE_EQ(nc_check_statistics.cut_program_max[k], k == 0 ? 50.0 : 30.0);
            EXPECT_DOUBLE_EQ(nc_check_statistics.all_program_max[k], k == 0 ? 50.0 : 30.0);
        }
    }
}

TEST_F(DataCheck, ACornerSplitsTheChainAndAFeedChangeJoinsAtTheLowerFeed)
{
    check("G90G1X100.F1200\nY100.\nM30\n");
    // Two single moves stopping at the corner, each on its own axis.
    EXPECT_NEAR(feed_time, 2.0 * trapezoid(100, 10, 20, 10, double(0.1f)), 1e-9);

    check("G90G1X100.F1200\nX200.F600\nM30\n");
    // 20 mm/s to the join at 10 mm/s, then the second chain at 10 mm/s throughout.
    EXPECT_NEAR(feed_time, trapezoid(100, 10, 20, 10, double(0.1f)) + 10.0, 1e-9);
}

TEST_F(DataCheck, DwellToolChangeAndMissingStartLine)
{
    tool_change_time = 5.0f;
    check("G90G1X10.F600\nG4P2.\nT1M6\nM30\n");
    // 10 mm at 10 mm/s, then the dwell in feed mode.
    EXPECT_NEAR(feed_time, 1.0 + 2.0, 1e-9);
    EXPECT_NEAR(g0_time, 5.0, 1e-9);
    EXPECT_NEAR(rapid_time, 5.0, 1e-9);
    EXPECT_NEAR(process_times[0], 3.0, 1e-9);  // the tool change time goes to no process

    end_of_record_char = '%';
    check("G1X10.F600\nM30\n");
    EXPECT_EQ(nc_error_code, NC_ERROR_NO_START_CODE);
    end_of_record_char = ' ';
}

TEST_F(DataCheck, ToolsUsedAndProcessesStayInsideTheirTables)
{
    // Requested tool numbers beyond the magazine table are not marked (no write outside it).
    check("G90T99999M6\nG1X1.F100\nM30\n");
    EXPECT_EQ(nc_error_code, 0);
    // More tool changes than the process table holds: the count stops at its size.
    std::string text = "G90\n";
    for (int i = 0; i < 260; ++i) text += "T1M6\nG91G1X1.F600\n";
    text += "M30\n";
    check(text);
    EXPECT_EQ(process_count, PROCESS_MAX);
    EXPECT_NEAR(feed_time, 260 * 0.1, 1e-6);
}

TEST_F(DataCheck, RotaryRapidPathAndTheTurnedToolTipOnATable)
{
    // A/C table turning about the machine origin; the tool point stands at Y30 Z40, 50 mm from the
    // A axis. A half turn of A carries the tip to Y-30 Z-40 whatever the axis sign.
    machine_file_path = write("table.mtl", "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n");
    mtl_read_machine_file(1);
    ASSERT_EQ(machine_file_loaded, 1);
    machine_axis_count = 5;
    rotary_axis_letters[0] = 'A';
    rotary_axis_letters[1] = 'C';
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    tool_gauge_length = 0.0;
    for (int k = 0; k < 3; ++k) {
        rapid_accelerations[k] = 0.1f;
        rapid_feedrates[k] = 6000.0f;
    }
    const double pi = std::acos(-1.0), mm_per_degree = (50.0 + 50.0) * pi / 360.0;
    struct Case {
        int8_t shortest;
        const char* turn;
        double degrees;
    };
    for (const Case& c : {Case{1, "A180.", 180.0}, Case{1, "A270.", 90.0}, Case{0, "A270.", 270.0}}) {
        rotary_stroke_flags[0] = c.shortest;
        check(std::string("G90G0X0Y30.Z40.A0C0\n") + c.turn + "\nM30\n");
        ASSERT_EQ(nc_error_code, 0) << c.turn;
        // 50 mm to the start point, then the arc the tool point travels on the turning table.
        EXPECT_NEAR(g0_path_length, 50.0 + c.degrees * mm_per_degree, 1e-9) << c.turn;
        // A pure turn takes no linear-axis time.
        EXPECT_NEAR(g0_time, trapezoid(40.0, 10, 100, 10, double(0.1f)), 1e-9) << c.turn;
    }
    rotary_stroke_flags[0] = 1;
    check("G90G0X0Y30.Z40.A0C0\nA180.\nM30\n");
    const NcCheckStatistics& s = nc_check_statistics;
    EXPECT_NEAR(s.all_program_max[1], 30.0, 1e-9);
    EXPECT_NEAR(s.all_program_min[1], -30.0, 1e-9);
    EXPECT_NEAR(s.all_program_max[2], 40.0, 1e-9);
    EXPECT_NEAR(s.all_program_min[2], -40.0, 1e-9);

    // The fit takes the half turn's tip along its arc about the A axis (radius 50: within the
    // tool's reach of Y0 it passes at Z +-49.6 to 50), not along the straight line between its
    // ends (Z -8 to 8 there), and lowers it by the rim of the tool, which the turning table tilts
    // from upright (up to its reach of 5 mm).
    tool_bound_radius = tool_cut_radius = 5.0;
    check("G90G0X0Y30.Z40.A0C0\nA180.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const double lo[2] = {-1.0, -1.0}, hi[2] = {1.0, 1.0};
    const double lowest = nc_lowest_rapid_over(lo, hi);
    const bool over_top = lowest > std::sqrt(50.0 * 50.0 - 36.0) - 5.0 - 0.01 && lowest < 50.0 - 2.0;
    const bool under_bottom = lowest > -50.0 - 5.0 - 0.01 && lowest < -50.0;
    EXPECT_TRUE(over_top || under_bottom) << lowest;
}

TEST_F(DataCheck, EachProcessKeepsTheToolThatCutIt)
{
    // A process is the stretch between tool changes; the report lists each with its own tool, and
    // the check leaves the tool that was current before it.
    const int32_t tool_before = current_tool_number;
    check("G90T1M6\nG1X10.F600\nT2M6\nG1X20.\nT3M6\nG1X30.\nT2M6\nG1X40.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    ASSERT_EQ(process_count, 4);
    const int32_t tools[4] = {process_tools[0], process_tools[1], process_tools[2], process_tools[3]};
    EXPECT_EQ(tools[0], 1);
    EXPECT_EQ(tools[1], 2);
    EXPECT_EQ(tools[2], 3);
    EXPECT_EQ(tools[3], 2);
    EXPECT_EQ(current_tool_number, tool_before);
}

// A tool called alone waits in the pot (ATC TYPE WAIT) until an M6 of a later block changes to it,
// as most programs write it (T2 ... M6) and as the run does: the change takes its time and starts a
// process with that tool. Under DIRECT the T word alone changes the tool; the M6 after it changes
// nothing more.
TEST_F(DataCheck, AToolCalledAloneChangesAtTheM6OfALaterBlock)
{
    struct Case {
        int32_t atc;
        const char* program;
        std::vector<int32_t> tools;  // the processes' tools
        int32_t changes;
    } cases[] = {
        {ATC_WAIT, "G90T1M6\nG1X10.F600\nT2\nG1X20.\nM6\nG1X30.\nT3M6\nG1X40.\nM30\n", {1, 2, 3}, 3},
        {ATC_WAIT, "G90T1M6\nG1X10.F600\nT2\nM06\nG1X20.\nT3\nG1X30.\nT4\nM6\nG1X40.\nM30\n", {1, 2, 4}, 3},
        {ATC_WAIT, "G90T1M6\nG1X10.F600\nT2\nG1X20.\nM30\n", {1}, 1},
        {ATC_DIRECT, "G90T1M6\nG1X10.F600\nT2\nG1X20.\nM6\nG1X30.\nT3M6\nG1X40.\nM30\n", {1, 2, 3}, 3},
    };
    tool_change_time = 5.0f;
    const int32_t before = atc_type;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        atc_type = c.atc;
        check(c.program);
        ASSERT_EQ(nc_error_code, 0);
        ASSERT_EQ(process_count, int32_t(c.tools.size()));
        for (size_t i = 0; i < c.tools.size(); ++i) EXPECT_EQ(process_tools[i], c.tools[i]) << i;
        EXPECT_NEAR(g0_time, 5.0 * c.changes, 1e-9);
    }
    atc_type = before;
}

// A NURBS block's extents are those of its control points, turned by a coordinate rotation and mirrored
// like every other finished point: the same program with the control points as straight moves has
// the same cutting extents.
TEST_F(DataCheck, NurbsExtentsAreItsTurnedAndMirroredControlPoints)
{
    const std::string nurbs = "G6.2P4X0Y0Z0R1.K0F300\nX10.Y20.R1.K0\nX30.Y20.R1.K0\nX40.Y0R1.K0\nK1.\nK1.\nK1.\nK1.\n";
    const std::string lines = "G1X0Y0Z0\nX10.Y20.\nX30.Y20.\nX40.Y0\n";
    const struct {
        const char* name;
        const char* before;
        const char* after;
        double y_max;  // of the plain curve's cutting extents, when nothing turns it
    } frames[] = {
        {"plain", "", "", 20.0},
        {"mirror", "G51.1Y5.\n", "G50.1Y0\n", -1.0},
        {"rotated about Z", "G68X5.Y0Z0I0J0K1.R90.\n", "G69\n", -1.0},
        {"rotated about X", "G68X0Y0Z2.I1.J0K0R30.\n", "G69\n", -1.0},
        {"both", "G68X5.Y0Z0I0J0K1.R30.\nG51.1X2.\n", "G50.1X0\nG69\n", -1.0},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const std::string head = "G90G0X0Y0Z5.\nG1Z0F200\n" + std::string(f.before);
        const std::string tail = std::string(f.after) + "M30\n";
        check(head + nurbs + tail);
        ASSERT_EQ(nc_error_code, 0);
        const NcCheckStatistics curve = nc_check_statistics;
        check(head + lines + tail);
        ASSERT_EQ(nc_error_code, 0);
        const NcCheckStatistics straight = nc_check_statistics;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(curve.cut_program_max[k], straight.cut_program_max[k], 1e-9) << k;
            EXPECT_NEAR(curve.cut_program_min[k], straight.cut_program_min[k], 1e-9) << k;
        }
        if (f.y_max > 0) { EXPECT_DOUBLE_EQ(curve.cut_program_max[1], f.y_max); }
    }
}

// The program's work offset selections and data settings hold for the check only: the machine
// stands where it stood, in the offset selected before, with the table as it was.
TEST_F(DataCheck, WorkOffsetSelectionAndDataSettingEndWithTheCheck)
{
    work_offsets[1] = AxisPosition{{-50, -30, 100, 0, 0}};
    work_offsets[2] = AxisPosition{{-100, -180, -420, 0, 0}};
    work_offset_index = 1;
    ctl_select_work_offset();
    program_position = AxisPosition{{0, 0, 10, 0, 0}};
    update_current_position_hook();
    const AxisPosition machine = machine_position;
    check("G54G0X0.Y0.Z10.\nG10L2P1Z50.\nG55\nM30\n");
    EXPECT_EQ(nc_error_code, 0);
    EXPECT_EQ(work_offset_index, 1);
    EXPECT_EQ(work_offsets[1][2], 100.0);
    EXPECT_EQ(active_work_offset[2], 100.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(machine_position[k], machine[k]) << k;
    work_offsets[1] = work_offsets[2] = AxisPosition{};
    work_offset_index = 1;
    ctl_select_work_offset();
}

TEST_F(DataCheck, CylindricalInterpolationEndsAtItsCancel)
{
    // B/C table; a cylinder of 1 mm per degree in G18 (the X words run along the plane's normal,
    // the C words along the cylinder). After G7.1 C0, C is a table angle again and X is X.
    machine_file_path = write("table.mtl", "ROTARY TYPE = TABLE\nROTARY AXIS1 = B\nROTARY AXIS2 = C\n");
    mtl_read_machine_file(1);
    ASSERT_EQ(machine_file_loaded, 1);
    machine_axis_count = 5;
    rotary_axis_letters[0] = 'B';
    rotary_axis_letters[1] = 'C';
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    tool_gauge_length = 0.0;
    check("G18\nG7.1 C57.29578\nG1 C10. F100.\nG7.1 C0\nG1 C20.\nG1 X5.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    // 10 mm round the cylinder, then a turn of the table under the tool standing on its axis
    // (no path), then 5 mm along X; read on the cylinder, C20 would be 10 mm more.
    EXPECT_NEAR(feed_path_length, 15.0, 1e-6);
    EXPECT_NEAR(nc_check_statistics.all_program_max[0], 5.0 * std::cos(20.0 * std::acos(-1.0) / 180.0), 1e-9);
}

// What bounds a stock fitted to the program: the feed moves that cut (a feed move straight up the
// tool axis only withdraws the tool and is left out) and the rapids (a rapid straight up, or back
// down into the tool's own hole, is left out too), with the lowest height at which a rapid passes
// over an area.
TEST_F(DataCheck, StockFitKeepsTheCutsAndTheRapidsThatPassOverThem)
{
    // A tool that reaches 5 mm around its axis.
    tool_bound_radius = tool_cut_radius = 5.0;
    check("G90G0X0Y0Z5.\nZ0.\nG1Z-0.5F100.\nX20.\nG1Z10.F500.\nG0X40.\nZ2.\nG1Z-1.F100.\nX60.\nG0Z10.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const NcStockFitMoves& f = nc_stock_fit_moves;
    EXPECT_DOUBLE_EQ(f.cut_max[2], -0.5);
    EXPECT_DOUBLE_EQ(f.cut_min[2], -1.0);
    EXPECT_DOUBLE_EQ(f.cut_min[0], 0.0);
    EXPECT_DOUBLE_EQ(f.cut_max[0], 60.0);
    // The report's cutting extents still count every feed move.
    EXPECT_DOUBLE_EQ(nc_check_statistics.cut_work_max[2], 10.0);
    struct Area {
        double lo[2], hi[2], lowest;
    };
    const Area areas[] = {
        {{-5, -5}, {65, 5}, 0.0},          // the approach to the first cut
        {{26, -5}, {34, 5}, 10.0},         // only the rapid across at Z10 passes over
        {{44, -5}, {50, 5}, 2.0},          // the tool beside the approach to the second cut reaches it
        {{-5, 10.5}, {65, 20}, HUGE_VAL},  // no rapid passes over, nor within the tool's reach
        {{55, -5}, {65, 5}, HUGE_VAL},     // the last retract leaves straight up
    };
    for (const Area& a : areas) EXPECT_EQ(nc_lowest_rapid_over(a.lo, a.hi), a.lowest) << a.lo[0] << " " << a.lo[1];

    // The pecks of a drill go back down into its own hole, no deeper than its bottom; the first
    // rapid at the start height passes where the run starts, unknown to the check.
    check("G90G0X10.Y10.\nZ2.\nG1Z-4.F100.\nG0Z2.\nZ-3.5\nG1Z-8.\nG0Z2.\nX30.\nZ-1.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const Area holes[] = {
        {{5, 5}, {15, 15}, 2.0},    // the approach, not the peck
        {{28, 5}, {32, 15}, -1.0},  // a rapid down beside the hole is no peck
    };
    for (const Area& a : holes) EXPECT_EQ(nc_lowest_rapid_over(a.lo, a.hi), a.lowest) << a.lo[0] << " " << a.lo[1];

    // A rapid back down into the tool's own slot passes over nothing the slot did not take, straight
    // down or at a slant; one beside the slot does.
    check("G90G0X0Y0Z5.\nG1Z-1.F100.\nX20.\nG0Z5.\nX10.\nZ-1.\nG0Z5.\nX30.\nX15.Z-1.\nG0Z5.\nX10.Y7.\nZ-1.\nM30\n");
    ASSERT_EQ(nc_error_code, 0);
    const Area slot[] = {
        {{8, -1}, {12, 1}, 5.0},    // only the rapids across at Z5 over the slot
        {{8, 11}, {12, 13}, -1.0},  // the tool 7 mm off the slot's line reaches 2 mm past its wall
    };
    for (const Area& a : slot) EXPECT_EQ(nc_lowest_rapid_over(a.lo, a.hi), a.lowest) << a.lo[0] << " " << a.lo[1];
    // The slanted rapid counts down to where its tool comes inside the slot's sweep (over the end
    // of the slot's line, X20 Z1): between Z5 and Z-1, never at its end.
    const double slant_lo[2] = {24.0, -1.0}, slant_hi[2] = {26.0, 1.0};
    const double slanted = nc_lowest_rapid_over(slant_lo, slant_hi);
    EXPECT_GT(slanted, -1.0);
    EXPECT_LT(slanted, 5.0);

    // Withdrawing means along the axis and away from the work only.
    const double up[3] = {0, 0, 1}, tilted[3] = {0.6, 0, 0.8};
    const double o[3] = {0, 0, 0}, z10[3] = {0, 0, 10}, zdown[3] = {0, 0, -10}, slant[3] = {6, 0, 8}, side[3] = {1, 0, 10};
    EXPECT_TRUE(nc_move_withdraws_along_axis(o, z10, up));
    EXPECT_FALSE(nc_move_withdraws_along_axis(o, zdown, up));
    EXPECT_FALSE(nc_move_withdraws_along_axis(o, side, up));
    EXPECT_FALSE(nc_move_withdraws_along_axis(o, o, up));
    EXPECT_TRUE(nc_move_withdraws_along_axis(o, slant, tilted));
    EXPECT_FALSE(nc_move_withdraws_along_axis(o, z10, tilted));

    // A check with no stock to fit records nothing for the fit.
    check("G90G0X0Y0Z5.\nG1Z-1.F100.\nX20.\nG0Z5.\nX10.\nZ-1.\nM30\n", false);
    ASSERT_EQ(nc_error_code, 0);
    EXPECT_TRUE(nc_stock_fit_moves.rapids.empty());
    EXPECT_LT(nc_stock_fit_moves.cut_max[2], nc_stock_fit_moves.cut_min[2]);
    EXPECT_EQ(nc_lowest_rapid_over(slot[0].lo, slot[0].hi), std::numeric_limits<double>::infinity());
}

// The highest cut of a fitted stock is the highest height at which a feed move shows material:
// where the tool moves across, or turns back from a descent (also at the program's end); not a
// feed approach that goes on down, the upper end of a ramp or a feed move that does not move.
TEST_F(DataCheck, StockFitTopIsWhereFeedMovesShowMaterial)
{
    tool_bound_radius = tool_cut_radius = 5.0;
    struct Case {
        const char* program;
        double top;  // NAN: no feed move shows material
    };
    const Case cases[] = {
        {"G0X0Y0Z5.\nG1Z2.5F100.\nZ-3.\nX10.\nG0Z5.\nM30\n", -3.0},
        {"G0X0Y0Z5.\nG1Z-1.F100.\nX20.\nX25.Z10.\nG0Z20.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z5.F100.\nZ-1.\nX10.\nG0Z5.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z-2.F100.\nG0Z5.\nM30\n", -2.0},
        {"G0X0Y0Z5.\nG1Z-2.F100.\nM30\n", -2.0},
        {"G0X0Y0Z5.\nG1X10.Z0.F100.\nZ-4.\nG0Z5.\nM30\n", -4.0},
        {"G0X0Y0Z5.\nG1X10.Z-2.F100.\nX20.Z0.\nG0Z5.\nM30\n", -2.0},
        {"G0X0Y0Z5.\nG1Z-1.F100.\nG2X10.Y0.I5.J0.\nG0Z5.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z5.F100.\nG0Z10.\nM30\n", NAN},
        {"G0X0Y0Z5.\nG1Z-2.F100.\nG1Z5.\nM30\n", -2.0},
        // No evidence: a height the program only moves across at and goes down from, at feed or
        // at rapid, with no descent at feed ending there, however it came there (a positioning
        // move at feed at the home height, a clearance plane of a program without rapids, one
        // the program came down to at rapid, a step-over at the retract height); evidence still:
        // a pass that a later rapid back into the program's own cut passes below, and one that a
        // rapid crashes under (the rapid is the fault).
        {"G0Z50.\nG1X10.Y10.F500.\nG0Z5.\nG1Z-1.F100.\nX50.\nG0Z5.\nM30\n", -1.0},
        {"G1Z2.54F2000.\nX10.Y10.\nZ0.\nZ-1.F100.\nX50.\nZ2.54F2000.\nM30\n", -1.0},
        {"G0X0Y0Z10.\nZ2.54\nG1Z-1.F100.\nZ2.54F2000.\nX30.\nZ-1.F100.\nX50.\nM30\n", -1.0},
        {"G0X0Y0Z15.\nZ-2.\nG1Z-3.F100.\nX20.\nG0Z5.\nG1Y2.F500.\nG0Z-2.\nM30\n", -3.0},
        {"G0X0Y30.Z5.\nG1Z-1.F300.\nX50.\nG0Z-2.\nX0.\nG1Z-3.\nX50.\nG0Z5.\nM30\n", -1.0},
        // A feed path that rises and falls back by a ramp or an arc is material up to its crest (a
        // mesa, a hump of two arcs); one that falls back by a plunge is not.
        {"G0X0Y0Z10.\nG1Z0.5F300.\nX10.\nX15.Z3.\nX25.\nX30.Z0.5\nX40.\nG0Z10.\nM30\n", 3.0},
        {"G0X0Y0Z10.\nG1Z0.5F300.\nX10.\nG18G3X20.Z3.R8.\nG3X30.Z0.5R8.\nG1X40.\nG17G0Z10.\nM30\n",
         9.75 - 10.0 * std::sqrt(37.4375 / 106.25)},
        {"G0X0Y0Z10.\nG1Z-1.F100.\nX20.\nX25.Z5.\nX30.\nZ-1.\nX40.\nG0Z10.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z0.F100.\nX40.\nG0Z5.\nX20.\nG1Z-3.\nX30.\nG0Z5.\nX25.\nZ-2.\nG1Z-4.\nX20.\nG0Z5.\nM30\n",
         0.0},
        // An arc's crest: a pass over a hump moves across it; a lead-in arc changes the height.
        {"G0X0Y0Z10.\nG1Z0.5F300.\nX10.\nG18G3X30.Z0.5R12.\nG1X40.\nG17G0Z10.\nM30\n", 12.5 - std::sqrt(44.0)},
        {"G0X-10.Y0Z5.\nG1Z2.F300.\nG18G3X-7.Z-1.I3.K0.\nG1X20.\nG17G0Z10.\nM30\n", -1.0},
        // A half circle ends where either sense would carry it: G18 G2 and G19 G3 pass under their
        // centre, G18 G3 and G19 G2 over it (the turning sense seen from +Y and from +X).
        {"G0X20.Y30.Z5.\nG1Z0.5F300.\nG18G2X30.Z0.5I5.\nG17G0Z10.\nM30\n", -4.5},
        {"G0X50.Y20.Z5.\nG1Z0.5F300.\nG19G3Y30.Z0.5J5.\nG17G0Z10.\nM30\n", -4.5},
        {"G0X20.Y30.Z10.\nG1Z0.5F300.\nG18G3X30.Z0.5K0.I5.\nG17G0Z10.\nM30\n", 5.5},
        {"G0X50.Y20.Z10.\nG1Z0.5F300.\nG19G2Z0.5J5.Y30.\nG17G0Z10.\nM30\n", 5.5},
        // A hole's evidence is its bottom: the pecks of a drilling cycle (from an R plane above the
        // work) or of the same written out, with their retracts and re-approaches, are none; a
        // plunge elsewhere, or a move across at a peck's depth, still is.
        {"G0X0Y0Z5.\nG98G73Z-1.R5.Q0.25F250.\nG80\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG98G83Z-1.R5.Q0.25F250.\nG80\nM30\n", -1.0},
        {"G0X0Y0Z10.\nG99G83Z-3.R2.Q1.F100.\nX10.\nG80\nG0Z10.\nM30\n", -3.0},
        {"G0X0Y0Z5.\nG1Z4.F100.\nG0Z5.\nZ4.1\nG1Z3.\nG0Z4.\nG1Z-1.\nG0Z5.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z-1.F100.\nG0Z5.\nX10.\nG1Z-2.\nG0Z5.\nM30\n", -1.0},
        {"G0X0Y0Z5.\nG1Z-1.F100.\nX1.\nX0.\nG1Z-2.\nG0Z5.\nM30\n", -1.0},
    };
    for (const Case& c : cases) {
        check(c.program);
        ASSERT_EQ(nc_error_code, 0) << c.program;
        const NcStockFitMoves& f = nc_stock_fit_moves;
        if (std::isnan(c.top)) {
            EXPECT_LT(f.cut_max[2], f.cut_min[2]) << c.program;
        } else {
            EXPECT_NEAR(f.cut_max[2], c.top, 1e-9) << c.program;
        }
    }
}

// Every top the fit chooses keeps the lines that decided it: the feed moves taken as in the air,
// the feed moves held as material under a rapid that runs below them (the rapid is the fault, not
// the evidence), and the rise and fall of a crest taken as material.
TEST_F(DataCheck, StockFitKeepsTheLinesThatDecidedItsTop)
{
    tool_bound_radius = tool_cut_radius = 5.0;
    struct Case {
        const char* what;
        const char* program;
        double top;
        double air;  // NAN: no height taken as in the air
        std::vector<int32_t> air_lines;
        int32_t air_count;
        double held;  // NAN: none held
        int32_t held_rapid;
        std::vector<int32_t> held_lines;
        int32_t held_count;
        int32_t top_line, crest_from;
    };
    const Case cases[] = {
        {"facing passes at Z0, then a rapid 1 mm into the faced top",
         "G0X-10.Y5.Z10.\nZ0.\nG1X110.F300.\nY13.\nX-10.\nY21.\nX110.\nG1Z-3.\nY5.\nG0Z10.\nX50.Y30.\nZ-1.\nG1X60.\n"
         "G0Z10.\nM30\n",
         0.0, NAN, {}, 0, 0.0, 12, {3, 4, 5}, 5, 3, 0},
        {"a step-over at feed, then the rapid straight down from it",
         "G0X0Y0Z15.\nZ-2.\nG1Z-3.F100.\nX20.\nG0Z5.\nG1Y20.F500.\nG0Z-2.\nM30\n", -3.0, 5.0, {6}, 1, NAN, 0, {}, 0, 3,
         0},
        {"a hop over a clamp: the crest of its rise and fall",
         "G0X0Y30.Z5.\nG1Z-1.F300.\nX40.\nX45.Z3.\nX50.Z-1.\nX90.\nG0Z2.\nX20.Y45.\nG1Z-1.\nX80.\nG0Z10.\nM30\n", 3.0,
         NAN, {}, 0, NAN, 0, {}, 0, 5, 4},
        {"a rapid along the program's own slot under a clearance traverse at feed",
         "G0X0Y0Z10.\nZ2.54\nG1Z-5.F100.\nX30.\nZ2.54F2000.\nX15.\nZ-5.F100.\nG0X0.\nG0Z10.\nM30\n", -5.0, 2.54, {6},
         1, NAN, 0, {}, 0, 3, 0},
        {"the same rapid out of the slot, sideways under the traverse",
         "G0X0Y0Z10.\nZ2.54\nG1Z-5.F100.\nX30.\nZ2.54F2000.\nX15.\nZ-5.F100.\nG0Y20.\nG0Z10.\nM30\n", 2.54, NAN, {}, 0,
         2.54, 8, {6}, 1, 6, 0},
    };
    for (const Case& c : cases) {
        check(c.program);
        ASSERT_EQ(nc_error_code, 0) << c.what;
        const NcStockFitMoves& f = nc_stock_fit_moves;
        EXPECT_NEAR(f.cut_max[2], c.top, 1e-9) << c.what;
        EXPECT_EQ(f.cut_max_line, c.top_line) << c.what;
        EXPECT_EQ(f.cut_max_crest_from, c.crest_from) << c.what;
        if (std::isnan(c.air)) {
            EXPECT_FALSE(std::isfinite(f.air_height)) << c.what;
        } else {
            EXPECT_NEAR(f.air_height, c.air, 1e-9) << c.what;
            EXPECT_EQ(f.air_lines, c.air_lines) << c.what;
            EXPECT_EQ(f.air_line_count, c.air_count) << c.what;
        }
        if (std::isnan(c.held)) {
            EXPECT_FALSE(std::isfinite(f.held_height)) << c.what;
            EXPECT_EQ(f.held_rapid_line, 0) << c.what;
        } else {
            EXPECT_NEAR(f.held_height, c.held, 1e-9) << c.what;
            EXPECT_EQ(f.held_rapid_line, c.held_rapid) << c.what;
            EXPECT_EQ(f.held_lines, c.held_lines) << c.what;
            EXPECT_EQ(f.held_line_count, c.held_count) << c.what;
        }
    }
}

// A height the program moves across at feed and goes down from holds as material exactly when a
// rapid from above runs below its feed move within the two tools' reach: drawn from a seed, a tool,
// the height, the pass and a rapid down beside it at some distance and depth.
TEST_F(DataCheck, StockFitHoldsAHeightARapidRunsBelow)
{
    uint64_t state = 20261215;
    auto uniform = [&state](double lo, double hi) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * double(state >> 11) / double(1ULL << 53);
    };
    int32_t held = 0, air = 0;
    for (int32_t i = 0; i < 60; ++i) {
        const double r = uniform(0.5, 8.0);
        tool_bound_radius = tool_cut_radius = r;
        const double level = uniform(-2.0, 5.0), length = uniform(4.0 * r + 2.0, 80.0);
        const double x = uniform(0.0, length - 2.0 * r - 1.0), side = uniform(0.0, 4.0 * r) * (i % 2 ? 1.0 : -1.0);
        const double depth = uniform(0.01, 2.0);
        const double gap = std::fabs(side) - 2.0 * r;
        if (std::fabs(gap) < 0.01) continue;  // at the edge of the reach: the tolerance decides
        char program[512];
        std::snprintf(program, sizeof program,
                      "G0X0Y0Z%.4f\nZ%.4f\nG1X%.4fF500.\nG1Z-5.F100.\nX%.4f\nG0Z%.4f\nX%.4fY%.4f\nZ%.4f\nG0Z%.4f\nM30\n",
                      level + 10.0, level, length, length + 20.0, level + 10.0, x, side, level - depth, level + 10.0);
        check(program);
        ASSERT_EQ(nc_error_code, 0) << program;
        const NcStockFitMoves& f = nc_stock_fit_moves;
        // Heights as the program printed them.
        const double z = std::round(level * 1e4) / 1e4;
        if (gap < 0.0) {
            ++held;
            EXPECT_NEAR(f.cut_max[2], z, 1e-9) << program;
            EXPECT_EQ(f.held_rapid_line, 8) << program;
            EXPECT_EQ(f.held_lines, std::vector<int32_t>{3}) << program;
        } else {
            ++air;
            EXPECT_NEAR(f.cut_max[2], -5.0, 1e-9) << program;
            EXPECT_NEAR(f.air_height, z, 1e-9) << program;
            EXPECT_EQ(f.held_rapid_line, 0) << program;
        }
    }
    EXPECT_GT(held, 10);
    EXPECT_GT(air, 10);
}

}  // namespace data_check_test
