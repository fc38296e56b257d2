// Arcs, tool offsets, coordinate systems, tilted-plane frames, cycle words and the block position
// finish, block by block. Expected values are worked out from the geometry by hand or, for the
// tilted-plane frames, by rotation matrices built independently here.
#include <cmath>
#include <cstring>
#include <memory>

#include "nc_frames_support.h"
#include "workmodel/geometry.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tool_table.h"
#include "definitions/tools.h"
#include "machine/kinematics.h"
#include "nc/block_parser.h"
#include "nc/codes_not_read.h"
#include "nc/cycle800.h"
#include "nc/frame_state.h"
#include "nc/frame_words.h"
#include "nc/nc_errors.h"
#include "nc/tool_offsets.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "run/modal_state.h"
#include "run/move_state.h"

namespace frames_test {

using namespace nctest;

namespace {

constexpr double PI = 3.14159265358979323846;

class NcFrames : public ::testing::Test {
protected:
    void SetUp() override { start("default.ctl"); }
    void TearDown() override { reset_everything(); }
    void start(const char* controller)
    {
        reset_everything();
        use_controller(controller);
    }
    // One block as the worker runs it: parse, then finish the position.
    void run(const std::string& text)
    {
        block_command = 0;
        block_m_code = -1;
        block_has_motion = 0;
        for (int32_t& f : machine_move_axes) f = 0;
        const std::string line = text + "\n";
        nc_execute_block(line.c_str());
        nc_finish_block_position();
        program_position = axis_position;
    }
};

// ---- Independent rotations (column convention, right-handed) -----------------------------------

struct Mat {
    double m[3][3];
};

Mat rot(int axis, double deg)
{
    const double a = deg * PI / 180.0, c = std::cos(a), s = std::sin(a);
    Mat r = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    return r;
}

Mat mul(const Mat& a, const Mat& b)
{
    Mat r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The frame as the kinematics read it (column layout) must turn every vector as t does, and its
// inverse must undo it.
void expect_frame(const Mat& t, double tol = 1e-12)
{
    const double probes[3][3] = {{1, 0, 0}, {0.3, -0.7, 0.2}, {-2, 1, 5}};
    for (const auto& v : probes) {
        double got[3], back[3];
        geom_mat3_apply(tilted_plane_matrix, v, got);
        for (int i = 0; i < 3; ++i) {
            const double want = t.m[i][0] * v[0] + t.m[i][1] * v[1] + t.m[i][2] * v[2];
            EXPECT_NEAR(got[i], want, tol) << "component " << i;
        }
        geom_mat3_apply(tilted_plane_inverse, got, back);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], v[i], 1e-12);
    }
}

}  // namespace

// ---- Arcs ----------------------------------------------------------------------------------------

TEST_F(NcFrames, ArcCentreSweepAndLengthFromRadiusAndCentreWords)
{
    const double h = std::sqrt(75.0);  // 8.660
    struct Case {
        const char* block;
        double cx, cy, sweep, length;
    } cases[] = {
        {"G2 X10. Y0. R5.", 5.0, 0.0, PI, 5.0 * PI},
        {"G2 X10. Y0. R10.", 5.0, -h, std::acos(0.5), 10.0 * std::acos(0.5)},
        {"G3 X10. Y0. R-10.", 5.0, -h, 2 * PI - std::acos(0.5), 10.0 * (2 * PI - std::acos(0.5))},
        {"G2 X10. Y0. R-10.", 5.0, h, 2 * PI - std::acos(0.5), 10.0 * (2 * PI - std::acos(0.5))},
        {"G2 X10. Y0. R4.", 5.0, 0.0, PI, 5.0 * PI},  // |R| below half the chord: the midpoint
        {"G2 X0. Y0. I5. J0.", 5.0, 0.0, 2 * PI, 10.0 * PI},
        {"G3 X0. Y10. I0. J5.", 0.0, 5.0, PI, 5.0 * PI},
        {"G2 X0. Y0. R5.", 0.0, 0.0, 0.0, 0.0},  // zero arc
        {"G2 X10. Y0. I3. R5.", 5.0, 0.0, PI, 5.0 * PI},  // R wins over centre words, before or after
        {"G2 X10. Y0. R5. I3. J1.", 5.0, 0.0, PI, 5.0 * PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start("default.ctl");
        run(std::string(c.block) + " F100.");
        EXPECT_EQ(nc_error_code, 0);
        if (c.length > 0.0) {
            EXPECT_NEAR(arc_center[0], c.cx, 1e-9);
            EXPECT_NEAR(arc_center[1], c.cy, 1e-3);
        }
        EXPECT_NEAR(arc_sweep_angle, c.sweep, 1e-9);
        EXPECT_NEAR(arc_length, c.length, 1e-9);
    }
}

// "G2 I-10." with X and Y left out ends where it starts: a whole circle that moves the tool, as
// the controllers run it; a radius word without an end point stays a zero arc that moves nothing.
TEST_F(NcFrames, CentreWordsWithoutAnEndPointMoveAWholeCircle)
{
    struct Case {
        const char* block;
        int32_t moves;
        double cx, cy, length;
    } cases[] = {
        {"G2 I-10.", 1, 10.0, 20.0, 20.0 * PI},
        {"G3 J5.", 1, 20.0, 25.0, 10.0 * PI},
        {"G91 G3 I-10. J0.", 1, 10.0, 20.0, 20.0 * PI},
        {"G2 R10.", 0, 0.0, 0.0, 0.0},
        {"G1 I-10.", 0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start("default.ctl");
        run("G90 G1 X20. Y20. F100.");
        run(c.block);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_EQ(block_has_motion, c.moves);
        if (c.moves == 0) continue;
        EXPECT_NEAR(arc_center[0], c.cx, 1e-12);
        EXPECT_NEAR(arc_center[1], c.cy, 1e-12);
        EXPECT_NEAR(arc_sweep_angle, 2 * PI, 1e-12);
        EXPECT_NEAR(arc_length, c.length, 1e-9);
        EXPECT_DOUBLE_EQ(move_end[0], 20.0);
        EXPECT_DOUBLE_EQ(move_end[1], 20.0);
    }
    // The whole circle at feed 0 is refused like any other move.
    start("default.ctl");
    check_f0 = 1;
    run("G90 G1 X20. Y20. F100.");
    run("G2 I-10. F0");
    EXPECT_EQ(nc_error_code, NC_ERROR_ZERO_FEED);
}

// R, I, J and K hold for their own block only: an arc to another point that gives none of them is
// refused (as the controllers alarm), never drawn with the radius or centre of the arc before it.
TEST_F(NcFrames, ArcWithoutItsOwnCentreOrRadiusIsRefused)
{
    struct Case {
        const char* before;
        const char* block;
        int32_t error;
    } cases[] = {
        {"G2 X10. Y10. R10. F100.", "X20. Y0.", NC_ERROR_ARC_RADII},
        {"G2 X10. Y10. R10. F100.", "G91 X10. Y-10.", NC_ERROR_ARC_RADII},
        {"G3 X10. Y10. I10. J0. F100.", "X0. Y20.", NC_ERROR_ARC_RADII},
        {"G1 X0. Y0. F100.", "G2 X10. Y10.", NC_ERROR_ARC_RADII},
        {"G2 X10. Y10. R10. F100.", "X20. Y0. R10.", 0},
        {"G3 X10. Y10. I10. J0. F100.", "X0. Y20. I-10.", 0},
        {"G2 X10. Y10. R10. F100.", "Z-5.", 0},  // no move in the plane: a zero arc
        // Blocks whose code moves otherwise, or not at all, in the arc mode.
        {"G2 X10. Y10. R10. F100.", "G81 X30. Y30. R2. Z-3.", 0},
        {"G2 X10. Y10. R10. F100.", "G53 X-10. Y-10.", 0},
        {"G2 X10. Y10. R10. F100.", "G92 X0. Y0.", 0},
        {"G2 X10. Y10. R10. F100.", "G27 X0. Y0.", 0},
        {"G2 X10. Y10. R10. F100.", "G28 X0. Y0.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " / " + c.block);
        start("default.ctl");
        run(c.before);
        ASSERT_EQ(nc_error_code, 0);
        run(c.block);
        EXPECT_EQ(nc_error_code, c.error);
    }
    // Another work offset chosen in the arc mode moves the program's point, not the tool: no arc.
    start("default.ctl");
    run("G10 L2 P2 X30. Y40. Z0.");
    run("G2 X10. Y10. R10. F100.");
    run("G55");
    EXPECT_EQ(nc_error_code, 0);
    run("G55 X20. Y0.");
    EXPECT_EQ(nc_error_code, NC_ERROR_ARC_RADII);
}

// Under scaling an R arc is scaled as its end point is: by the larger factor of the plane's axes.
TEST_F(NcFrames, ScalingScalesTheArcRadius)
{
    struct Case {
        const char* scaling;
        const char* start;
        const char* arc;
        double cx, cy, radius;
    } cases[] = {
        {"G51 X0. Y0. P2.", "G1 X10. Y10. F100.", "G2 X20. Y0. R10.", 20.0, 0.0, 20.0},
        {"G51 X0. Y0. I2. J1.", "G1 X0. Y10. F100.", "G2 X10. Y0. R10.", 10.0 - 5.0 * std::sqrt(2.2),
         5.0 - 10.0 * std::sqrt(2.2), 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaling);
        start("default.ctl");
        run(c.scaling);
        run(c.start);
        run(c.arc);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_NEAR(arc_radius, c.radius, 1e-9);
        EXPECT_NEAR(arc_end_radius, c.radius, 1e-9);
        EXPECT_NEAR(arc_center[0], c.cx, 1e-6);
        EXPECT_NEAR(arc_center[1], c.cy, 1e-6);
    }
}

// A G51 factor without a point is in scaling units (1/1000 here) in the default and MAZAK dialects
// (MAZAK's reading noted as a guess), as written in the OSP dialect; with a point it is as written
// everywhere. The factor shows in the scaled end point of the move after it.
TEST_F(NcFrames, ScaleFactorsWithoutAPointAreInScalingUnits)
{
    struct Case {
        const char* controller;
        const char* scaling;
        double x, y;
        const char* guess;
    } cases[] = {
        {"default.ctl", "G51 X0 Y0 P2000", 20.0, 20.0, nullptr},
        {"default.ctl", "G51 X0 Y0 I2000 J500", 20.0, 5.0, nullptr},
        {"mazak.ctl", "G51 X0 Y0 P2000", 20.0, 20.0, "G51 P2000"},
        {"mazak.ctl", "G51 X0 Y0 P1500", 15.0, 15.0, "G51 P1500"},
        {"mazak.ctl", "G51 X0 Y0 P2.", 20.0, 20.0, nullptr},
        {"mazak.ctl", "G51 X0. Y0. P0.5", 5.0, 5.0, nullptr},
        {"osp.ctl", "G51 X0 Y0 P2", 20.0, 20.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.scaling);
        start(c.controller);
        run("G90 G1 X0. Y0. F100.");
        run(c.scaling);
        run("G1 X10. Y10.");
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_NEAR(move_end[0], c.x, 1e-9);
        EXPECT_NEAR(move_end[1], c.y, 1e-9);
        bool noted = false;
        for (const NcCodeNotRead& e : nc_codes_not_read)
            noted = noted || (c.guess && e.code == c.guess && !e.reading.empty());
        EXPECT_EQ(noted, c.guess != nullptr);
        if (!c.guess) {
            EXPECT_TRUE(nc_codes_not_read.empty());
        }
    }
}

// A rotation angle or a factor without a point is read in its fine units (1/1000 here) in every
// controller file; where the other numbers are read as written (DECIMAL POINT=NORMAL) that reading
// is said, naming the word and the value read, since the program may mean the number as written.
// Where lengths are in units too (DECIMAL POINT=NO) nothing is said; with a point nothing is read in
// units. The reading shows in the turned or scaled end point of the move after it.
TEST_F(NcFrames, FineUnitReadingsAreSaidWhereNumbersAreReadAsWritten)
{
    struct Case {
        const char* controller;
        const char* frame;
        double angle, factor;  // the rotation in degrees and the scale factor the block sets
        const char* code;      // the guess said, or nullptr
        const char* value;     // the value the guess names
    } cases[] = {
        {"normal.ctl", "G68 X0 Y0 R90", 0.09, 1.0, "G68 R90", "as 0.09"},
        {"normal.ctl", "G68 X0 Y0 R-45000", -45.0, 1.0, "G68 R-45000", "as -45"},
        {"normal.ctl", "G68 X0 Y0 R90.", 90.0, 1.0, nullptr, nullptr},
        {"normal.ctl", "G68 X0 Y0 R0", 0.0, 1.0, nullptr, nullptr},
        {"normal.ctl", "G51 X0 Y0 P2000", 0.0, 2.0, "G51 P2000", "as 2"},
        {"normal.ctl", "G51 X0 Y0 P2", 0.0, 0.002, "G51 P2", "as 0.002"},
        {"normal.ctl", "G51 X0 Y0 P1.5", 0.0, 1.5, nullptr, nullptr},
        {"osp.ctl", "G69 X0 Y0 P30", 0.03, 1.0, "G69 P30", "as 0.03"},
        {"default.ctl", "G68 X0 Y0 R90", 0.09, 1.0, nullptr, nullptr},
        {"default.ctl", "G51 X0 Y0 P2000", 0.0, 2.0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.frame);
        start(c.controller);
        run("G90 G1 X0. Y0. F100.");
        run(c.frame);
        run("G1 X10. Y0.");
        EXPECT_EQ(nc_error_code, 0);
        const double a = c.angle * PI / 180.0;
        EXPECT_NEAR(axis_position[0], 10.0 * c.factor * std::cos(a), 1e-9);
        EXPECT_NEAR(axis_position[1], 10.0 * c.factor * std::sin(a), 1e-9);
        if (!c.code) {
            EXPECT_TRUE(nc_codes_not_read.empty());
            continue;
        }
        ASSERT_EQ(nc_codes_not_read.size(), 1u);
        EXPECT_EQ(nc_codes_not_read[0].code, c.code);
        EXPECT_NE(nc_codes_not_read[0].reading.find("without a decimal point"), std::string::npos);
        EXPECT_NE(nc_codes_not_read[0].reading.find(c.value), std::string::npos) << nc_codes_not_read[0].reading;
    }
}

TEST_F(NcFrames, HelixKeepsItsRiseAndStartUnitLiesInThePlane)
{
    run("G2 X10. Y0. Z-4. R5. F100.");
    EXPECT_DOUBLE_EQ(arc_helix_rise, -4.0);
    EXPECT_DOUBLE_EQ(arc_start_unit[0], -1.0);
    EXPECT_DOUBLE_EQ(arc_start_unit[2], 0.0);
    EXPECT_DOUBLE_EQ(arc_center[2], 0.0);
}

TEST_F(NcFrames, RadiiBeyondTheToleranceAreArcError1)
{
    r_tolerance = 0.1f;
    run("G2 X20.2 Y0. I10. J0. F100.");  // start radius 10, end radius 10.2
    EXPECT_EQ(nc_error_code, NC_ERROR_ARC_RADII);
    start("default.ctl");
    r_tolerance = 0.1f;
    run("G2 X20.05 Y0. I10. J0. F100.");
    EXPECT_EQ(nc_error_code, 0);
}

TEST_F(NcFrames, CentreOnTheStartPointIsAnArcErrorNeverNaN)
{
    struct Case {
        const char* block;
        int32_t error;
    } cases[] = {{"G2 X0. Y0. I0. J0.", NC_ERROR_ARC_RADII},  // full circle of radius 0
                 {"G3 X10. Y0. I0. J0.", NC_ERROR_ARC_RADII},
                 {"G2 X0. Y0. I0.001 J0.", 0}};
    for (const Case& c : cases) {
        const char* block = c.block;
        SCOPED_TRACE(block);
        start("default.ctl");
        run("G1 X0. Y0. F100.");
        run(block);
        for (double v : {arc_start_unit[0], arc_start_unit[1], arc_end_unit[0], arc_end_unit[1], arc_sweep_angle,
                         arc_length, arc_radius})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_EQ(nc_error_code, c.error);
    }
}

TEST_F(NcFrames, ArcInAReversedPlaneIsDeliveredTheOtherWay)
{
    active_plane = -17;
    run("G2 X10. Y0. R5. F100.");
    EXPECT_EQ(motion_kind, 3);
    EXPECT_EQ(arc_mirror_pending, 1);
}

TEST_F(NcFrames, DwellAndCylindricalWords)
{
    run("G4 P2500");
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_P], 2.5);
    run("G4 X1.5");
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_P], 1.5);
    rotary_type = ROTARY_TABLE;
    rotary_axis_letters[1] = 'C';
    run("G19 G7.1 C20.");
    EXPECT_EQ(cylindrical_interpolation, 1);
    EXPECT_EQ(cylindrical_mode_kind, 1);
    EXPECT_NEAR(cylinder_mm_per_degree, 20.0 * PI / 180.0, 1e-12);
    run("G1 C90. F100.");  // a quarter turn on a radius 20 cylinder
    EXPECT_NEAR(move_end[cylindrical_axis], 10.0 * PI, 1e-9);
    run("G7.1 C0");
    EXPECT_EQ(cylindrical_mode_kind, 2);
}

// G4 words are the dwell's alone: P (thousandths without a point) and X in the default and MAZAK
// dialects, F in the OSP dialect, F in seconds or S in spindle revolutions in the SIEMENS dialect.
// The feed, the speed and the position programmed before stay in force, and a comment's letters
// are no words.
TEST_F(NcFrames, DwellWordsAreTheDwellsAlone)
{
    struct Case {
        const char* controller;
        const char* dwell;
        double seconds;
    } cases[] = {
        {"siemens.ctl", "G4 F2", 2.0},
        {"siemens.ctl", "G4 F1.5", 1.5},
        {"siemens.ctl", "N20 G4 S30", 30.0 * 60.0 / 2000.0},
        {"siemens.ctl", "G04 F0.25", 0.25},
        {"mazak.ctl", "G4 X2.", 2.0},
        {"mazak.ctl", "G4 P1500", 1.5},
        {"default.ctl", "G4 X2000", 2.0},
        {"default.ctl", "G4 (PAUSE) X2.", 2.0},
        {"default.ctl", "G4 (WAIT FOR COOLANT) P500", 0.5},
        {"osp.ctl", "G4 F3.", 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.dwell);
        start(c.controller);
        run("G1 X10. F1000. S2000 M3");
        const double speed = spindle_speed, x = move_end[0];
        run(c.dwell);
        EXPECT_EQ(dwell_block, 1);
        EXPECT_NEAR(cycle_words[CYCLE_P], c.seconds, 1e-12);
        EXPECT_DOUBLE_EQ(move_end[0], x);
        run("Y5.");
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_DOUBLE_EQ(programmed_feed, 1000.0);
        EXPECT_DOUBLE_EQ(block_feed, 1000.0);
        EXPECT_DOUBLE_EQ(spindle_speed, speed);
        EXPECT_DOUBLE_EQ(move_end[0], x);
    }
}

// ---- Tool offsets ---------------------------------------------------------------------------------

TEST_F(NcFrames, LengthOffsetsByBasePoint)
{
    struct Case {
        int32_t base;
        const char* block;
        double offset;
    } cases[] = {
        {0, "G43 H5", 99.5}, {5, "G43 H5", 149.5}, {0, "G44 H5", -99.5}, {5, "G44 H5", -49.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start("default.ctl");
        tool_base_point = c.base;
        tool_holder_offset = 50.0;
        length_offsets[5] = 100.0f;
        length_wear_offsets[5] = -0.5f;
        run(c.block);
        EXPECT_DOUBLE_EQ(tool_length_offset, c.offset);
        EXPECT_EQ(active_h_code, 5);
    }
}

TEST_F(NcFrames, OutOfRangeOffsetNumbersAreAlarmsNotReads)
{
    length_offsets[5] = 100.0f;
    run("G43 H5");
    ASSERT_DOUBLE_EQ(tool_length_offset, 100.0);
    run("H-3");  // negative: never an index
    EXPECT_EQ(active_h_code, 5);
    EXPECT_DOUBLE_EQ(tool_length_offset, 100.0);
    EXPECT_EQ(nc_alarm_count, 1);
    run("D-7");
    EXPECT_EQ(nc_alarm_count, 2);
    run("H1200");  // 1000 or more: no offset, the length offset is cancelled, and said so
    EXPECT_EQ(active_h_code, 0);
    EXPECT_EQ(tool_length_comp_active, 0);
    EXPECT_DOUBLE_EQ(tool_length_offset, 0.0);
    EXPECT_EQ(nc_alarm_count, 3);
    run("G10 L10 P1500 R3.");
    EXPECT_EQ(nc_alarm_count, 4);
    run("G10 L10 P5 R3.");
    EXPECT_FLOAT_EQ(length_offsets[5], 3.0f);
}

TEST_F(NcFrames, OffsetNumbersPastTheMemoryActAsZeroAndAreSaidSo)
{
    // An H or D number of 1000 or more names no entry of the 1000-entry memories: it acts as 0 (no
    // offset), never as an index, and the alarm names the number and what was taken instead. 999
    // is the last entry; numbers of ten digits and more are refused by the word reader itself.
    struct Case {
        const char* block;
        char letter;
        int32_t code;        // the code in force afterwards
        double offset;       // the length offset or the radius in force afterwards
        const char* alarm;   // "" for none
    } cases[] = {
        {"H999", 'H', 999, 7.0, ""},
        {"H1000", 'H', 0, 0.0, "H 1000 is outside the offset memory (1-999): taken as H0"},
        {"H65536", 'H', 0, 0.0, "H 65536 is outside"},
        {"H999999999", 'H', 0, 0.0, "H 999999999 is outside"},
        {"H0001000", 'H', 0, 0.0, "H 1000 is outside"},
        {"D999", 'D', 999, 3.0, ""},
        {"D1000", 'D', 0, 0.0, "D 1000 is outside the offset memory (1-999): taken as D0"},
        {"D2147483", 'D', 0, 0.0, "D 2147483 is outside"},
        {"D999999999", 'D', 0, 0.0, "D 999999999 is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start("default.ctl");
        length_offsets[5] = length_offsets[999] = 7.0f;
        radius_offsets[5] = radius_offsets[999] = 3.0f;
        run("G43 H5");
        run("G41 D5");
        const int32_t alarms = nc_alarm_count;
        run(c.block);
        EXPECT_EQ(nc_error_code, 0);
        if (c.letter == 'H') {
            EXPECT_EQ(active_h_code, c.code);
            EXPECT_DOUBLE_EQ(tool_length_offset, c.offset);
        } else {
            EXPECT_EQ(active_d_code, c.code);
            EXPECT_DOUBLE_EQ(comp_radius, c.offset * double(comp_side));
        }
        if (*c.alarm == 0) {
            EXPECT_EQ(nc_alarm_count, alarms);
        } else {
            EXPECT_EQ(nc_alarm_count, alarms + 1);
            ASSERT_FALSE(nc_alarm_lines.empty());
            EXPECT_NE(nc_alarm_lines.back().find(c.alarm), std::string::npos) << nc_alarm_lines.back();
        }
    }
}

TEST_F(NcFrames, SplitToolWordCarriesTheLengthOffsetNumber)
{
    tool_word_split = 4;
    tool_word_offset_digits = 2;
    length_offsets[5] = 100.0f;
    length_wear_offsets[5] = -0.5f;
    run("T1205");
    EXPECT_EQ(block_tool_number, 12);
    EXPECT_EQ(requested_tool_number, 12);
    EXPECT_EQ(active_h_code, 5);
    EXPECT_DOUBLE_EQ(tool_length_offset, 99.5);
    run("T1200");  // tool 12 without a length offset: the data check counts tool 12 as used
    EXPECT_EQ(block_tool_number, 12);
    EXPECT_EQ(requested_tool_number, 12);
    EXPECT_EQ(tool_length_comp_active, 0);
    EXPECT_DOUBLE_EQ(tool_length_offset, 0.0);
    tool_word_offset_digits = 4;
    run("T51234");  // H part 1234 beyond the memory
    EXPECT_EQ(block_tool_number, 5);
    EXPECT_EQ(requested_tool_number, 5);
    EXPECT_EQ(nc_alarm_count, 1);
    EXPECT_EQ(tool_length_comp_active, 0);
}

TEST_F(NcFrames, ToolNumbersBeyondTheMemoryNeverIndexIt)
{
    current_tool_number = 1500;
    tool_base_point = 1;
    current_tool.type = 1;
    current_tool.corner_radius = 5.0f;
    EXPECT_FLOAT_EQ(nc_compute_control_point_offset(), 5.0f);  // computed, not stored
    EXPECT_GE(nc_alarm_count, 1);
    start("heidenhain.ctl");
    current_tool_number = 1500;
    comp_radius = 7.0;
    run("G41");
    EXPECT_DOUBLE_EQ(comp_radius, 7.0);
    EXPECT_EQ(comp_side, 1);
    start("osp.ctl");
    current_tool_number = 1500;
    run("G56 HA");
    run("G1 G41 DA");
    EXPECT_EQ(nc_alarm_count, 2);
}

TEST_F(NcFrames, ControlPointOffsetByToolBasePoint)
{
    current_tool_number = 3;
    tool_base_point = 1;  // BALL-CENTER
    current_tool.type = 1;
    current_tool.corner_radius = 5.0f;
    EXPECT_FLOAT_EQ(nc_compute_control_point_offset(), 5.0f);
    EXPECT_FLOAT_EQ(length_offsets[3], 5.0f);
    EXPECT_EQ(active_h_code, 3);
    current_tool.type = 2;  // FLAT
    EXPECT_FLOAT_EQ(nc_compute_control_point_offset(), 0.0f);
}

TEST_F(NcFrames, CompensationSidesAndCancel)
{
    radius_offsets[4] = 6.0f;
    radius_wear_offsets[4] = -0.1f;
    run("G41 D4");
    EXPECT_EQ(comp_side, 1);
    EXPECT_NEAR(comp_radius, 5.9, 1e-6);
    EXPECT_EQ(comp_state, 1);
    run("G40");
    EXPECT_EQ(comp_state, 2);
    comp_state = 0;
    active_plane = -17;
    run("G41");
    EXPECT_EQ(comp_side, -1);
}

// ---- Coordinate systems ---------------------------------------------------------------------------

TEST_F(NcFrames, WorkOffsetNumbersAreChecked)
{
    work_offsets[9] = AxisPosition{{7.0, 0.0, 0.0, 0.0, 0.0}};
    run("G54.1 P3");
    EXPECT_EQ(work_offset_index, 9);
    EXPECT_DOUBLE_EQ(active_work_offset[0], 7.0);
    run("G54.1");
    EXPECT_EQ(work_offset_index, 7);
    run("G54.1 P300");
    EXPECT_EQ(work_offset_index, 7);
    EXPECT_EQ(nc_alarm_count, 1);
    start("heidenhain.ctl");
    run("CYCL DEF 7.1 #500");
    run("CYCL DEF 247 DATUM SETTING Q339=+999");
    EXPECT_EQ(nc_alarm_count, 2);
    work_offsets[3] = AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}};
    run("CYCL DEF 7.1 #3");
    EXPECT_EQ(work_offset_index, 3);
    EXPECT_DOUBLE_EQ(active_work_offset[2], 3.0);
    run("Q5000=+1");  // no cycle held: not an assignment
    run("CYCL DEF 200 DRILLING");
    run("Q5000=+1");
    EXPECT_EQ(nc_alarm_count, 3);
    start("osp.ctl");
    run("G15 H250");
    int32_t pos = 0;
    const char oo88[] = "CALL OO88 PH9999 PP1\n";
    pos = 9;
    nc_osp_compute_work_offset(pos, oo88);
    EXPECT_EQ(nc_alarm_count, 2);
}

// A HEIDENHAIN cycle number is read whole by the line's opener and the cycle reader alike: leading
// zeros name the same cycle, and a number past every cycle (however many digits) is listed as
// written, never cut to another number.
TEST_F(NcFrames, HeidenhainCycleNumbersAreReadWhole)
{
    const std::string nines(400, '9');
    struct Case {
        std::string block;
        int32_t cycle;        // heidenhain_cycle_code afterwards (-1: the held cycle is dropped)
        const char* listed;   // the code listed as not read, "" for none
    } cases[] = {
        {"CYCL DEF 200 DRILLING", 200, ""},
        {"CYCL DEF 0200 DRILLING", 200, ""},
        {"CYCL DEF 0000203 BACK BORING", 203, ""},
        {"CYCL DEF 2000000 X", -1, "CYCL DEF 2000000"},
        {"CYCL DEF 2001234", -1, "CYCL DEF 2001234"},
        {"CYCL DEF 0", -1, "CYCL DEF 0"},
        {"CYCL DEF " + nines, -1, "CYCL DEF 999999999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block.substr(0, 40));
        start("heidenhain.ctl");
        run("CYCL DEF 201 REAMING");
        ASSERT_EQ(heidenhain_cycle_code, 201);
        run(c.block);
        if (c.cycle >= 0) {
            EXPECT_EQ(heidenhain_cycle_code, c.cycle);
        } else {
            EXPECT_NE(heidenhain_cycle_code, 201);
        }
        std::string listed;
        for (const NcCodeNotRead& e : nc_codes_not_read) listed += e.code;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(nc_error_code, 0);
    }
    // The datum shift's cycle number with a leading zero.
    start("heidenhain.ctl");
    work_offsets[3] = AxisPosition{{1.0, 2.0, 3.0, 0.0, 0.0}};
    run("CYCL DEF 07.1 #3");
    EXPECT_EQ(work_offset_index, 3);
    EXPECT_DOUBLE_EQ(active_work_offset[2], 3.0);
}

// HEIDENHAIN datum shift: X+10 sets the shift from the part's zero, IX+5 steps on from the shift in
// force (15), as an incremental word does.
TEST_F(NcFrames, HeidenhainDatumShiftAbsoluteAndIncremental)
{
    start("heidenhain.ctl");
    work_offsets[0] = AxisPosition{{-50.0, -30.0, -200.0, 0.0, 0.0}};
    run("CYCL DEF 7.1 X+10");
    run("CYCL DEF 7.2 Y-4");
    EXPECT_DOUBLE_EQ(active_work_offset[0], -40.0);
    run("CYCL DEF 7.1 IX+5");
    run("CYCL DEF 7.2 IY+1");
    run("CYCL DEF 7.3 IZ-2");
    EXPECT_DOUBLE_EQ(work_offsets[1][0], 15.0);
    EXPECT_DOUBLE_EQ(active_work_offset[0], -35.0);
    EXPECT_DOUBLE_EQ(active_work_offset[1], -33.0);
    EXPECT_DOUBLE_EQ(active_work_offset[2], -202.0);
}

TEST_F(NcFrames, G92PresetNormalAndMove)
{
    run("G0 X20. Y0. Z0.");
    run("G92 X0.");
    EXPECT_DOUBLE_EQ(g92_shift[0], 20.0);
    EXPECT_DOUBLE_EQ(active_work_offset[0], 20.0);
    EXPECT_DOUBLE_EQ(move_end[0], 0.0);
    EXPECT_DOUBLE_EQ(axis_position[0], 0.0);
    start("default.ctl");
    g92_mode = 1;
    run("G0 X20.");
    run("G92 X5.");
    EXPECT_EQ(g92_start_point_set, 1);
    EXPECT_DOUBLE_EQ(start_point[0], 5.0);
    EXPECT_DOUBLE_EQ(g92_shift[0], 0.0);
}

TEST_F(NcFrames, StackedRotationsReplaceAndCancel)
{
    run("G68 X0. Y0. R30.");
    run("G68 X0. Y0. R45.");
    EXPECT_EQ(rotation3d_count, 1);
    EXPECT_DOUBLE_EQ(rotation3d_angles[0], 45.0);
    run("G1 X10. Y0. F100.");
    EXPECT_NEAR(axis_position[0], 10.0 * std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(axis_position[1], 10.0 * std::sqrt(0.5), 1e-12);
    run("G69");
    EXPECT_EQ(rotation3d_count, 0);
    EXPECT_EQ(tilted_plane_active, 0);
    run("G68 X0. Y0. R0");
    EXPECT_EQ(rotation3d_count, 0);
}

TEST_F(NcFrames, RotationCancelKeepsTheToolLengthOnTheAxisItDoesNotTurn)
{
    length_offsets[1] = 100.0f;
    run("G43 H1");
    run("G0 X0. Y0. Z50.");
    run("G68 X0. Y0. R30.");
    run("G0 X10. Y0.");
    EXPECT_NEAR(axis_position[0], 10.0 * std::cos(PI / 6.0), 1e-12);
    run("G69");
    EXPECT_NEAR(move_end[2], 50.0, 1e-12);
    run("G0 X0.");
    EXPECT_NEAR(axis_position[0], 0.0, 1e-12);
    EXPECT_NEAR(axis_position[1], 5.0, 1e-12);
    EXPECT_NEAR(axis_position[2], 150.0, 1e-12);
}

TEST_F(NcFrames, MirrorImageMirrorsBothArcCentres)
{
    // Mirrored about X50: the arc from (70, 10) about (70, 20) to (60, 20), clockwise.
    run("G0 X30. Y10.");
    run("G51.1 X50.");
    run("G0 X30. Y10.");
    run("G3 X40. Y20. I0. J10. F100.");
    EXPECT_EQ(motion_kind, 2);
    EXPECT_DOUBLE_EQ(axis_position[0], 60.0);
    EXPECT_DOUBLE_EQ(arc_center[0], 70.0);
    EXPECT_DOUBLE_EQ(arc_centre_axis[0], 70.0);
    EXPECT_DOUBLE_EQ(arc_centre_axis[1], 20.0);
}

TEST_F(NcFrames, MirrorImageTurnsTheArcAndClearsOnCancel)
{
    run("G51.1 X0.");
    run("G2 X10. Y0. R5. F100.");
    EXPECT_EQ(motion_kind, 3);
    EXPECT_DOUBLE_EQ(axis_position[0], -10.0);
    EXPECT_DOUBLE_EQ(arc_center[0], -5.0);
    EXPECT_EQ(arc_mirror_pending, 0);
    // Cancelling X while Y is mirrored keeps the mirror image of Y; cancelling Y as well ends it,
    // and the arc direction turned by the mirror is the programmed one again.
    run("G51.1 Y0.");
    run("G50.1 X0.");
    EXPECT_EQ(mirror_active, 1);
    EXPECT_EQ(mirror_axes[1], 1);
    run("G50.1 Y0.");
    EXPECT_EQ(mirror_active, 0);
    EXPECT_EQ(motion_kind, 2);
}

// G50.1 without an axis word ends every mirror wherever it stands in its block: a G code after it
// makes the block another command, whose axis words move the tool (unmirrored, in the same block).
// G51.1 moves nothing either: the tool stays where it stands, an axis the next block leaves out
// stays put, an absolute word goes to its image and an increment steps the other way from the tool.
TEST_F(NcFrames, MirrorSetAwayFromItsCentreMovesNothingUntilTheNextWord)
{
    struct Step {
        const char* block;
        double x, y, z;
    } steps[] = {
        {"G90 G0 X10. Y20. Z5.", 10.0, 20.0, 5.0},
        {"G51.1 X50.", 10.0, 20.0, 5.0},
        {"G1 Z-2. F100.", 10.0, 20.0, -2.0},
        {"G91 X5.", 5.0, 20.0, -2.0},
        {"G90 X10. Y30.", 90.0, 30.0, -2.0},
        {"G51.1 X60.", 90.0, 30.0, -2.0},
        {"X10.", 110.0, 30.0, -2.0},
        {"G50.1 X0", 110.0, 30.0, -2.0},
        {"Y40.", 110.0, 40.0, -2.0},
        {"X10.", 10.0, 40.0, -2.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.block);
        run(s.block);
        EXPECT_EQ(nc_error_code, 0);
        EXPECT_NEAR(axis_position[0], s.x, 1e-9);
        EXPECT_NEAR(axis_position[1], s.y, 1e-9);
        EXPECT_NEAR(axis_position[2], s.z, 1e-9);
    }
}

// A bare G50.1 moves nothing: the tool stays at the image it went to, and the next move starts
// there; a cancel with a move goes to the move's unmirrored point.
TEST_F(NcFrames, BareMirrorCancelEndsTheMirrorWhereverItStands)
{
    struct Case {
        const char* cancel;
        double x, y;
    } cases[] = {
        {"G50.1", 90.0, 50.0},
        {"G50.1 G90", 90.0, 50.0},
        {"G90 G50.1", 90.0, 50.0},
        {"G50.1 G0 X10. Y10.", 10.0, 10.0},
        {"G0 X10. Y10. G50.1", 10.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancel);
        start("default.ctl");
        run("G0 X10. Y10.");
        run("G51.1 X50. Y30.");
        run("G0 X10. Y10.");
        ASSERT_DOUBLE_EQ(axis_position[0], 90.0);
        run(c.cancel);
        EXPECT_EQ(mirror_active, 0);
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(mirror_axes[k], 0) << k;
        EXPECT_DOUBLE_EQ(axis_position[0], c.x);
        EXPECT_DOUBLE_EQ(axis_position[1], c.y);
    }
    // With an axis word it ends that axis's mirror only.
    start("default.ctl");
    run("G51.1 X50. Y30.");
    run("G50.1 X0.");
    EXPECT_EQ(mirror_active, 1);
    EXPECT_EQ(mirror_axes[0], 0);
    EXPECT_EQ(mirror_axes[1], 1);
}

// On a machine without rotary axes a work offset's angle has no axis to turn: a G10 angle is not
// stored and is listed as a block's rotary word is, and an entry's angle from the controller file
// stays out of the offset in force and is listed with the entry. A machine with the axes keeps both.
TEST_F(NcFrames, WorkOffsetAnglesTurnNothingWithoutRotaryAxes)
{
    auto listed = [](const std::string& code) {
        for (const NcCodeNotRead& e : nc_codes_not_read)
            if (e.code == code) return true;
        return false;
    };
    for (const int32_t type : {int32_t(ROTARY_NONE), int32_t(ROTARY_TABLE)}) {
        SCOPED_TRACE(type);
        start("default.ctl");
        rotary_type = type;
        rotary_axis_letters[0] = 'A';
        rotary_axis_letters[1] = 'C';
        work_offsets[2] = AxisPosition{{-50, -30, -200, 0, 90}};
        run("G10 L2 P1 A5. C10.");
        run("G55");
        const bool none = type == ROTARY_NONE;
        EXPECT_EQ(work_offsets[1][3], none ? 0.0 : 5.0);
        EXPECT_EQ(work_offsets[1][4], none ? 0.0 : 10.0);
        EXPECT_EQ(active_work_offset[4], none ? 0.0 : 90.0);
        EXPECT_EQ(active_work_offset[0], -50.0);
        EXPECT_EQ(listed("A"), none);
        EXPECT_EQ(listed("C"), none);
        EXPECT_EQ(listed("C of G55"), none);
        work_offsets[1] = work_offsets[2] = AxisPosition{};
    }
}

TEST_F(NcFrames, FinishRoundsTinyValuesAndAddsTheLength)
{
    run("G1 X0.0000003 Y0. Z10. F100.");
    EXPECT_EQ(move_end[0], 0.0);
    EXPECT_EQ(axis_position[0], 0.0);
    tool_length_comp_active = 1;
    tool_length_axis = 2;
    tool_length_offset = 25.0;
    run("G1 Z10.");
    EXPECT_DOUBLE_EQ(axis_position[2], 35.0);
    tcp_mode = 1;
    run("G1 Z10.");
    EXPECT_DOUBLE_EQ(axis_position[2], 10.0);
}

TEST_F(NcFrames, OspTiltedToolOffsetCarriesItsYPartThroughOnAndOff)
{
    // A head tilted about both rotary axes leans the tool tip in X, Y and Z. The axes a block names
    // take the whole offset; the others stay where the machine stands, also when G354 ends it.
    start("osp.ctl");
    rotary_type = ROTARY_HEAD;
    tool_gauge_length = 100.0;
    current_tool_length = 0.0f;
    run("G90 G0 X0 Y0 Z50.");
    run("G353 PAC=30. PAB=45. H1");
    const double tx = tool_tip_offset[0], ty = tool_tip_offset[1], tz = tool_tip_offset[2];
    ASSERT_GT(std::fabs(ty), 1.0);
    ASSERT_GT(std::fabs(tx), 1.0);
    struct Step {
        const char* block;
        double x, y, z;
    } steps[] = {
        {"G1 X10. F500", 10.0 + tx, 0.0, 50.0},
        {"Y10.", 10.0 + tx, 10.0 + ty, 50.0},
        {"Z40.", 10.0 + tx, 10.0 + ty, 40.0 + tz},
        {"G354", 10.0 + tx, 10.0 + ty, 40.0 + tz},
        {"G1 X20.", 20.0, 10.0 + ty, 40.0 + tz},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.block);
        run(st.block);
        EXPECT_NEAR(axis_position[0], st.x, 1e-9);
        EXPECT_NEAR(axis_position[1], st.y, 1e-9);
        EXPECT_NEAR(axis_position[2], st.z, 1e-9);
    }
    EXPECT_EQ(tilted_tool_offset_state, 0);
}

TEST_F(NcFrames, AutomaticToolOffsetUnderCylindricalInterpolationByModeKind)
{
    // The offset's X part goes on the plane's normal axis once the cylinder is set up; while its
    // radius has just been given (mode kind 1) the plain X and Z parts apply.
    struct Case {
        int32_t kind;
        double x, y;
    } cases[] = {{1, 3.0, 0.0}, {2, 0.0, 3.0}, {0, 0.0, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        start("default.ctl");
        automatic_tool_offset = 1;
        run("G90 G0 X0 Y0 Z0");
        cylindrical_interpolation = 1;
        cylindrical_mode_kind = c.kind;
        plane_normal_axis = 1;
        tool_tip_offset[0] = 3.0;
        tool_tip_offset[2] = 4.0;
        run("G1 Z-2. F500");
        EXPECT_DOUBLE_EQ(axis_position[0], c.x);
        EXPECT_DOUBLE_EQ(axis_position[1], c.y);
        EXPECT_DOUBLE_EQ(axis_position[2], 2.0);
    }
    automatic_tool_offset = 0;
}

TEST_F(NcFrames, MazakTiltedOffsetOutsideTheAngleForm)
{
    start("mazak.ctl");
    tool_length_offset = 80.0;
    nc_compute_tilted_tool_offset(30.0);
    EXPECT_DOUBLE_EQ(tool_tip_offset[0], 0.0);
    EXPECT_DOUBLE_EQ(tool_tip_offset[2], 80.0);
    start("default.ctl");
    tool_length_offset = 80.0;
    nc_compute_tilted_tool_offset(30.0);
    EXPECT_NEAR(tool_tip_offset[0], 40.0, 1e-12);
    EXPECT_NEAR(tool_tip_offset[2], 80.0 * std::sqrt(0.75), 1e-12);
}

// ---- Tilted-plane frames ----------------------------------------------------------------------------

TEST_F(NcFrames, G68_2EulerFrameMatchesIndependentRotations)
{
    run("G68.2 X0. Y0. Z0. I0. J90. K0.");
    const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tilted_plane_matrix[k], rows[k]) << k;
    EXPECT_EQ(block_command, 682);
    EXPECT_EQ(tilted_plane_state, 1);
    // Z-X-Z Euler angles: the frame turns by K about Z, then J about X, then I about Z.
    run("G68.2 X1. Y2. Z3. I30. J40. K50.");
    expect_frame(mul(rot(2, 30), mul(rot(0, 40), rot(2, 50))));
    EXPECT_DOUBLE_EQ(tilted_plane_origin[1], 2.0);
}

TEST_F(NcFrames, PlaneSpatialMatchesIndependentRotations)
{
    start("heidenhain.ctl");
    run("PLANE SPATIAL SPA+0 SPB+90 SPC+0 SEQ-");
    const double rows[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};  // exact zeros and ones
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tilted_plane_matrix[k], rows[k]) << k;
    EXPECT_EQ(block_command, 682);
    EXPECT_EQ(tilted_plane_mode, 5);
    EXPECT_EQ(rotary_direction_restriction, -1);
    const double angles[][3] = {{30, 0, 0}, {0, 0, 90}, {20, -35, 110}, {-90, 45, 180}};
    for (const auto& a : angles) {
        SCOPED_TRACE(a[0] + a[1] / 1000 + a[2] / 1e6);
        char line[128];
        std::snprintf(line, sizeof line, "PLANE SPATIAL SPA%+g SPB%+g SPC%+g", a[0], a[1], a[2]);
        run(line);
        // The frame turns about X by SPA, then about Y by SPB, then about Z by SPC (fixed axes).
        expect_frame(mul(rot(2, a[2]), mul(rot(1, a[1]), rot(0, a[0]))));
    }
    run("PLANE RESET STAY");
    EXPECT_EQ(block_command, 69);
    EXPECT_EQ(move_end[3], 0.0);
    EXPECT_EQ(move_end[4], 0.0);
}

TEST_F(NcFrames, Cycle800FramesMatchIndependentRotations)
{
    start("siemens.ctl");
    run("CYCLE800(0,\"TABLE\",0,57,0,0,0,0,0,90,0,0,0,1,0)");
    const double rows[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // R(Z, 90)
    for (int k = 0; k < 9; ++k) EXPECT_EQ(tilted_plane_matrix[k], rows[k]) << k;
    struct Case {
        int mode;
        double a, b, c;
        Mat t;
    } cases[] = {
        {57, 10, 20, 30, mul(rot(0, 10), mul(rot(1, 20), rot(2, 30)))},
        {27, 10, 20, 30, mul(rot(2, 10), mul(rot(1, 20), rot(0, 30)))},
        {54, -15, 25, 40, mul(rot(1, -15), mul(rot(0, 25), rot(2, 40)))},
        {125, 35, -20, 77, mul(rot(2, 35), rot(1, -20))},
        {155, 35, -20, 77, mul(rot(1, 20), rot(2, 35))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        char line[160];
        std::snprintf(line, sizeof line, "CYCLE800(0,\"T\",0,%d,5,6,7,%g,%g,%g,1,2,3,1,0)", c.mode, c.a, c.b, c.c);
        run(line);
        EXPECT_EQ(block_command, 682);
        expect_frame(c.t);
        // Origin: X0 Y0 Z0 plus the turned X1 Y1 Z1.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(tilted_plane_origin[i], 5.0 + i + c.t.m[i][0] * 1 + c.t.m[i][1] * 2 + c.t.m[i][2] * 3, 1e-12);
    }
    EXPECT_DOUBLE_EQ(nc_cycle800_axis_angle(-1.0), 35.0);  // mode 155: the A value
    // Additive (units digit 1): the new rotation applies after the frame in force.
    run("CYCLE800(0,\"T\",0,57,0,0,0,30,0,0,0,0,0,1,0)");
    run("CYCLE800(0,\"T\",1,57,0,0,0,0,0,45,0,0,0,1,0)");
    expect_frame(mul(rot(2, 45), rot(0, 30)));
    run("CYCLE800()");
    EXPECT_EQ(block_command, 69);
    EXPECT_EQ(tilted_plane_state, -1);
}

TEST_F(NcFrames, Cycle800ArgumentsStopAtTheLineEnd)
{
    // Each text in a buffer of its exact size, so that a read past the end is caught.
    const char* texts[] = {
        "1,\"ABC",
        "1,\"NAME\"",
        "1,\"NAME\",",
        "1,\"NAME\",200000,57,1,2",
        "1,\"NAME\",200000,57,1,2,3,4,5,6,7,8,9,1",
        "",
        ",,,,,",
        "\"",
        "1,\"\"\"",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const size_t n = std::strlen(t) + 1;
        std::unique_ptr<char[]> line(new char[n]);
        std::memcpy(line.get(), t, n);
        int32_t pos = 0;
        EXPECT_EQ(nc_parse_cycle800(pos, line.get()), 0);
        EXPECT_LE(pos, int32_t(n - 1));
    }
    const std::string long_name(40, 'N');
    const std::string text = "1,\"" + long_name + "\",0,0)";
    int32_t pos = 0;
    EXPECT_EQ(nc_parse_cycle800(pos, text.c_str()), 0);  // mode 0: name and digits, no frame
    EXPECT_EQ(std::string(cycle800_frame_name), long_name.substr(0, 31));
}

// ---- Cycle words --------------------------------------------------------------------------------------

TEST_F(NcFrames, CycleWordsAndRepeatCounts)
{
    run("G0 X0. Y0. Z20.");
    run("G81 Z-10. R2.");
    EXPECT_EQ(canned_cycle_code, 81);
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_Z], -10.0);
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_R], 2.0);
    EXPECT_DOUBLE_EQ(cycle_initial_level, 20.0);
    EXPECT_EQ(move_end[2], 20.0);
    run("X10. Y10.");
    EXPECT_EQ(cycle_positioning, 1);
    run("G81 X0. Y0. Z-10. R2. K0");
    EXPECT_EQ(cycle_repeat_count, 0);
    cycle_k0_ignore = 1;
    run("G81 X0. Y0. Z-10. R2. K0");
    EXPECT_EQ(cycle_repeat_count, 1);
    run("G83 P2000");
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_P], 2.0);
    run("G1 X5.");
    EXPECT_EQ(canned_cycle_code, NC_NO_CYCLE);
    EXPECT_DOUBLE_EQ(cycle_words[CYCLE_R], 0.0);
}

// ---- Tool words and dialect forms ----------------------------------------------------------------

// A SIEMENS tool table whose tool 6 is named DRILL6.
static bool name_tool_six_drill6()
{
    max_magazine = 10;
    if (tool_alloc_tables() != 1) return false;
    const char name[] = "DRILL6";
    tool_entries[6].defined = 1;
    tool_entries[6].name = new char[sizeof name];
    std::memcpy(tool_entries[6].name, name, sizeof name);
    return true;
}

TEST_F(NcFrames, SiemensToolNamesAndHeidenhainToolCallOptions)
{
    start("siemens.ctl");
    ASSERT_TRUE(name_tool_six_drill6());
    run("T=\"drill6\"");
    EXPECT_EQ(requested_tool_number, 6);
    EXPECT_EQ(block_tool_number, 6);
    run("T=\"NONE\"");
    EXPECT_EQ(requested_tool_number, 0);
    run("T=7");
    EXPECT_EQ(block_tool_number, 7);
    start("heidenhain.ctl");
    run("TOOL CALL 3 Z S2000 DL+0.5 DR-0.2");
    EXPECT_EQ(block_tool_number, 3);
    EXPECT_DOUBLE_EQ(tool_length_delta, 0.5);
    EXPECT_DOUBLE_EQ(tool_radius_delta, -0.2);
    EXPECT_EQ(spindle_speed_word, 2000);
    // Without a tool number only the speed and the deltas change: the tool stays in the spindle
    // (read as tool 0 the spindle was emptied and the cuts after it were not checked).
    run("TOOL CALL Z S5000 DR+0.1");
    EXPECT_EQ(block_tool_number, 3);
    EXPECT_EQ(spindle_speed_word, 5000);
    EXPECT_DOUBLE_EQ(tool_radius_delta, 0.1);
    run("TOOL CALL S3000");
    EXPECT_EQ(block_tool_number, 3);
    EXPECT_EQ(spindle_speed_word, 3000);
}

// The words after a SIEMENS tool selection are the block's own: the change, the speed and a move
// written with it in one block, as posts and programs at the control write them.
TEST_F(NcFrames, SiemensWordsAfterTheToolAreRead)
{
    struct Row {
        const char* block;
        int32_t tool, m_code, speed;
        double x;
    };
    const Row rows[] = {
        {"T=\"drill6\" M6 ; Wymieramy nowe narzedzie", 6, 6, 0, 0.0},
        {"T = \"drill6\" M06", 6, 6, 0, 0.0},
        {"T=7 S1200 M3", 7, 3, 1200, 0.0},
        {"T=\"drill6\" G0 X10.", 6, -1, 0, 10.0},
        {"T=\"NONE\" M6", 0, 6, 0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.block);
        start("siemens.ctl");
        ASSERT_TRUE(name_tool_six_drill6());
        run(r.block);
        EXPECT_EQ(block_tool_number, r.tool);
        EXPECT_EQ(block_m_code, r.m_code);
        EXPECT_EQ(spindle_speed_word, r.speed);
        EXPECT_DOUBLE_EQ(move_end[0], r.x);
        EXPECT_EQ(nc_error_code, 0);
    }
}

TEST_F(NcFrames, LocalShiftAndOspOneBlockOffset)
{
    work_offsets[1] = AxisPosition{{10.0, 0.0, 0.0, 0.0, 0.0}};
    run("G54");
    run("G52 X5. Y-2.");
    EXPECT_DOUBLE_EQ(active_work_offset[0], 15.0);
    EXPECT_DOUBLE_EQ(active_work_offset[1], -2.0);
    EXPECT_DOUBLE_EQ(lookahead_work_offset[0], 10.0);
    start("osp.ctl");
    work_offsets[4] = AxisPosition{{0.0, 0.0, 30.0, 0.0, 0.0}};
    run("G16 H4 Z5");  // this block only: Z in the system of entry 4
    EXPECT_DOUBLE_EQ(move_end[2], 35.0);
    EXPECT_EQ(work_offset_index, 0);
    run("G1 Z5 F100");
    EXPECT_DOUBLE_EQ(move_end[2], 5.0);
    // Under an offset in force the end is said in its system: G16 H0 Z0 under G15 H1 (Z -200) is a
    // retract to the machine's Z 0, program Z 200, no plunge to program Z -200.
    work_offsets[1] = AxisPosition{{0.0, 0.0, -200.0, 0.0, 0.0}};
    run("G15 H1");
    run("G0 G16 H0 Z0");
    EXPECT_DOUBLE_EQ(move_end[2], 200.0);
    run("G0 G16 H4 Z5");
    EXPECT_DOUBLE_EQ(move_end[2], 235.0);
}

TEST_F(NcFrames, OspReturnLevelsAndExplicitLevel)
{
    start("osp.ctl");
    run("G0 Z20");
    run("G71 Z50");
    EXPECT_DOUBLE_EQ(cycle_return_level, 50.0);
    EXPECT_DOUBLE_EQ(move_end[2], 20.0);
    run("M53");
    EXPECT_EQ(return_level_mode, 2);
    run("M52");
    EXPECT_EQ(return_level_mode, 1);
}

TEST_F(NcFrames, SmallRoutinesOfTheDialectParsers)
{
    double length = -1.0, angle = -1.0;
    nc_polar_from_xy(0.0, -1.0, length, angle);
    EXPECT_DOUBLE_EQ(length, 1.0);
    EXPECT_DOUBLE_EQ(angle, 270.0);
    nc_polar_from_xy(0.0, 0.0, length, angle);
    EXPECT_EQ(length, 0.0);
    EXPECT_EQ(angle, 0.0);
    nc_polar_from_xy(-3.0, 4.0, length, angle);
    EXPECT_DOUBLE_EQ(length, 5.0);
    EXPECT_NEAR(angle, 180.0 - std::atan2(4.0, 3.0) * 180.0 / PI, 1e-12);
    EXPECT_EQ(nc_trim_trailing_blanks(7, "AB \t  X"), 7);
    EXPECT_EQ(nc_trim_trailing_blanks(6, "AB \t  X"), 2);
    EXPECT_EQ(nc_trim_trailing_blanks(0, ""), 0);
}

TEST_F(NcFrames, ToolCentrePointCodeWithoutRotaryAxesActsAsG43)
{
    rotary_type = ROTARY_NONE;
    length_offsets[2] = 40.0f;
    run("H2");
    run("G43.4 Z0.");
    EXPECT_EQ(tcp_mode, 0);
    EXPECT_EQ(tool_length_comp_active, 1);
    EXPECT_DOUBLE_EQ(tool_length_offset, 40.0);
    EXPECT_DOUBLE_EQ(axis_position[2], 40.0);
}

TEST_F(NcFrames, ToolCentrePointCodesSwitchWhateverTheControllerStartsIn)
{
    // Each dialect's codes on a machine with rotary axes, from every TOOL CENTER CONTROL start mode:
    // the on code sets its kind, the cancel switches it off and tells the run the block switched.
    // (The decimal codes are the default dialect's only.)
    struct Case {
        const char* controller;
        const char* on;
        int32_t kind;
        const char* off;
    } cases[] = {
        {"default.ctl", "G43.4 H1", 1, "G49"},
        {"default.ctl", "G43.5 H1", 2, "G49"},
        {"osp.ctl", "G169 H1", 1, "G170"},
        {"siemens.ctl", "TRAORI", 1, "TRAFOOF"},
        {"heidenhain.ctl", "M128", 1, "M129"},
        {"heidenhain.ctl", "FUNCTION TCPM F TCP AXIS POS PATHCTRL AXIS", 1, "FUNCTION RESET TCPM"},
    };
    for (const Case& c : cases) {
        for (int32_t start_mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.controller << " " << c.on << " from " << start_mode);
            start(c.controller);
            rotary_type = ROTARY_HEAD;
            tcp_mode_default = start_mode;
            tcp_mode = start_mode;
            run(c.on);
            EXPECT_EQ(tcp_mode, c.kind);
            EXPECT_EQ(tcp_transition, 1);
            EXPECT_EQ(tool_length_comp_active, 1);
            tcp_transition = 0;
            run(c.off);
            EXPECT_EQ(tcp_mode, 0);
            EXPECT_EQ(tcp_transition, 2);
            EXPECT_EQ(tool_length_comp_active, 0);
        }
    }
}

TEST_F(NcFrames, OspWorkOffsetByTableRotationWithoutTurnCopiesTheShiftedEntry)
{
    start("osp.ctl");
    rotary_axis_letters[0] = 'A';
    rotary_axis_letters[1] = 'C';
    work_offsets[1] = AxisPosition{{10.0, 20.0, 30.0, 5.0, 6.0}};
    const char line[] = "CALL OO88 PH1 PP3 PA0 PC0 PX1 PY2 PZ3\n";
    int32_t pos = 9;
    nc_osp_compute_work_offset(pos, line);
    EXPECT_EQ(work_offset_index, 3);
    const double want[5] = {11.0, 22.0, 33.0, 5.0, 6.0};
    for (int k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(work_offsets[3][k], want[k]) << k;
}

TEST_F(NcFrames, TwoSpatialRotationsStackAndAThirdIsRefused)
{
    run("G68 I1. R90.");  // about X through the origin
    run("G68 J1. R90.");  // then about Y
    EXPECT_EQ(rotation3d_count, 2);
    run("G1 X0. Y0. Z10. F100.");
    // Applied last first: about Y turns Z into X, about X then keeps X.
    EXPECT_NEAR(axis_position[0], 10.0, 1e-12);
    EXPECT_NEAR(axis_position[1], 0.0, 1e-12);
    EXPECT_NEAR(axis_position[2], 0.0, 1e-12);
    run("G68 K1. R45.");
    EXPECT_EQ(rotation3d_count, 2);
    EXPECT_EQ(nc_alarm_count, 1);
    EXPECT_EQ(arc_centre_form, 0);  // the R word stayed an angle
    start("osp.ctl");
    run("G69 P90.");  // OSP: rotation about Z by the P word
    EXPECT_EQ(rotation3d_count, 1);
    EXPECT_EQ(rotation3d_modes[0], 3);
    EXPECT_DOUBLE_EQ(rotation3d_angles[0], 90.0);
}

TEST_F(NcFrames, RotationWithNo60Bit2ReexpressesTheToolTip)
{
    no60_bit2 = 1;
    tool_length_comp_active = 1;
    tool_length_axis = 2;
    tool_length_offset = 30.0;
    run("G1 X10. Y0. Z5. F100.");
    ASSERT_DOUBLE_EQ(axis_position[2], 35.0);
    run("G68 X0. Y0. R90.");
    // The tip at X10 Y0 seen in a system turned by 90 degrees is X0 Y-10; Z keeps the tip height.
    EXPECT_NEAR(move_end[0], 0.0, 1e-12);
    EXPECT_NEAR(move_end[1], -10.0, 1e-12);
    EXPECT_DOUBLE_EQ(move_end[2], 5.0);
    run("G1 X0. Y-10.");
    EXPECT_NEAR(axis_position[0], 10.0, 1e-12);
    EXPECT_NEAR(axis_position[1], 0.0, 1e-12);
}

TEST_F(NcFrames, ToolVectorsUnderG43_5PointTheToolThroughTheRotaryAxes)
{
    // A head machine: C (about Z) carrying A (about X).
    rotary_type = ROTARY_HEAD;
    rotary_axis1_index = 2;
    rotary_axis1_plane[0] = 0;
    rotary_axis1_plane[1] = 1;
    rotary_axis2_index = 0;
    rotary_axis2_plane[0] = 1;
    rotary_axis2_plane[1] = 2;
    rotary_axis1_direction[0] = rotary_axis1_direction[1] = 0.0;
    rotary_axis1_direction[2] = 1.0;
    rotary_axis2_direction[0] = 1.0;
    rotary_axis2_direction[1] = rotary_axis2_direction[2] = 0.0;
    rotary_axis_signs[0] = rotary_axis_signs[1] = 1;
    run("G43.5 H0");
    EXPECT_EQ(tcp_mode, 2);
    run("G1 X0. Y0. Z0. I0.3 J-0.4 K0.866 F100.");
    const double l = std::sqrt(0.09 + 0.16 + 0.866 * 0.866);
    EXPECT_NEAR(current_tool_axis[0], 0.3 / l, 1e-12);
    double axis[3];
    kin_tool_axis_from_rotaries(move_end[3], move_end[4], axis);
    EXPECT_NEAR(axis[0], 0.3 / l, 1e-9);
    EXPECT_NEAR(axis[1], -0.4 / l, 1e-9);
    EXPECT_NEAR(axis[2], 0.866 / l, 1e-9);
    run("G49");
    EXPECT_EQ(tcp_mode, 0);
    EXPECT_EQ(tcp_transition, 2);
}

}  // namespace frames_test
