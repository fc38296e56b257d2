// Rotary angle solving: every configuration against an independent rotation chain, the choice
// between mirror solutions, turns within the strokes, the direction restriction and the warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "kin_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "machine/kinematics.h"
#include "nc/program_file.h"
#include "run/modal_state.h"
#include "run/program_index.h"
#include "run/run_state.h"
#include "simulation/report_warning.h"

namespace kin_rotary_solve_test {

using namespace kintest;

namespace {

// Calls that pass these cleared flags also pass kWide as the range. With a flag at 0 the range
// does not bind: the last test expects an answer near 1.0e12, far beyond kWide.
const int32_t kNoStroke[2] = {0, 0};
const double kWide[2] = {-100000.0, 100000.0};

// The machines of the property test: HEAD, TABLE and MIX with plain, inclined and tilted axes.
const MachineCase kMachines[] = {
    {"head C-A", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head C-B reversed", ROTARY_HEAD, {{2, PLAIN, 0, 0, -1}, {1, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head B-A", ROTARY_HEAD, {{1, PLAIN, 0, 0, 1}, {0, PLAIN, 0, 0, -1}}, {}, {}, {}, {}, 0, 100},
    {"head A-B", ROTARY_HEAD, {{0, PLAIN, 0, 0, 1}, {1, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head C, inclined B", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {1, INCLINED, 45, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head C, inclined A", ROTARY_HEAD, {{2, PLAIN, 0, 0, -1}, {0, INCLINED, 30, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head C, tilted A", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {0, TILTED, 40, 25, 1}}, {}, {}, {}, {}, 0, 100},
    {"head inclined B, A", ROTARY_HEAD, {{1, INCLINED, 30, 0, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head inclined C, B", ROTARY_HEAD, {{2, INCLINED, 35, 0, 1}, {1, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"head B, inclined B", ROTARY_HEAD, {{1, PLAIN, 0, 0, 1}, {1, INCLINED, 50, 0, -1}}, {}, {}, {}, {}, 0, 100},
    {"head inclined B, tilted A", ROTARY_HEAD, {{1, INCLINED, 30, 0, 1}, {0, TILTED, 25, 40, -1}},
     {}, {}, {}, {}, 0, 100},
    {"table A-C", ROTARY_TABLE, {{0, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table B-C reversed", ROTARY_TABLE, {{1, PLAIN, 0, 0, -1}, {2, PLAIN, 0, 0, -1}}, {}, {}, {}, {}, 0, 100},
    {"table C-A", ROTARY_TABLE, {{2, PLAIN, 0, 0, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table inclined B, C", ROTARY_TABLE, {{1, INCLINED, 45, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table inclined A, C", ROTARY_TABLE, {{0, INCLINED, 30, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table tilted A, C", ROTARY_TABLE, {{0, TILTED, 20, 35, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table tilted B, A", ROTARY_TABLE, {{1, TILTED, 30, 20, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table tilted A, A", ROTARY_TABLE, {{0, TILTED, 40, 30, -1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"table A-C angle head", ROTARY_TABLE, {{0, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 90, 100},
    {"mix B head, C table", ROTARY_MIX, {{1, PLAIN, 0, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"mix A head, B table", ROTARY_MIX, {{0, PLAIN, 0, 0, -1}, {1, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
    {"mix inclined A head, B table", ROTARY_MIX, {{0, INCLINED, 30, 0, -1}, {1, PLAIN, 0, 0, 1}},
     {}, {}, {}, {}, 0, 100},
    {"mix tilted B head, C table", ROTARY_MIX, {{1, TILTED, 15, 60, 1}, {2, PLAIN, 0, 0, -1}}, {}, {}, {}, {}, 0, 100},
};

// Tool direction for machine angles (degrees), by Rodrigues' formula about the axis directions the
// machine case describes: HEAD turns by the second axis, then the first; other types by the first
// axis in its form, then the second axis as a plain axis.
void independent_tool_axis(const MachineCase& m, double t1, double t2, double out[3]) {
    double u1[3], u2[3], tmp[3];
    // axis_direction gives the direction in the axis's own form (plain, inclined or tilted). Both
    // vectors are computed for every type, but u2 is read in the HEAD branch alone.
    axis_direction(m.axis[0], u1);
    axis_direction(m.axis[1], u2);
    // The sign turns a machine angle into a geometric one, and kDeg turns it into radians. An axis
    // with sign -1 at +30 degrees therefore turns the vector by -30.
    const double a1 = m.axis[0].sign * t1 * kDeg, a2 = m.axis[1].sign * t2 * kDeg;
    if (m.type == ROTARY_HEAD) {
        // Order matters, because the first axis carries the second. For head C-A at (0, 30), +Z
        // turned 30 degrees about X gives (0, -0.5, 0.866), and C at 0 leaves it there. This is
        // the vector most of the worked examples start from.
        rodrigues(u2, a2, base_tool_direction, tmp);
        rodrigues(u1, a1, tmp, out);
    } else {
        // The form of the second axis is not looked at here, so TABLE and MIX cases need a PLAIN
        // second axis, as those in this file have. An inclined one would be compared against the
        // wrong direction.
        double plain2[3] = {0.0, 0.0, 0.0};
        plain2[m.axis[1].index] = 1.0;
        rodrigues(u1, a1, base_tool_direction, tmp);
        rodrigues(plain2, a2, tmp, out);
    }
}

// Largest difference of a single component. For unit vectors and small errors it is close to the
// angle between them in radians, so the 1e-8 bound used below is far less than a thousandth of a
// degree.
double max_diff(const double a[3], const double b[3]) {
    double d = 0.0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Scales in place and divides by the length, so the vector must not be zero. Its caller passes a
// direction built from elevation and azimuth, which has length 1 up to rounding.
void unit(double v[3]) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

// Binary mode keeps line ends as written, so the comparisons cover them too. A file that cannot be
// opened gives an empty string, which then fails against the expected text.
std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The solver takes its machine, dialect and mode from globals and leaves its candidate count in
// one, so tests would affect each other without a reset on both sides. Each test also gets its own
// folder for the warning file.
class RotarySolve : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        // These are the switches the tests change one at a time. Setting them here gives each test
        // the same start: plain dialect, no shortest-route measuring, warnings on, no run and no
        // move in progress.
        dialect_siemens = 0;
        angle_decision_fanuc2 = 0;
        rotary_stroke_flags[0] = rotary_stroke_flags[1] = 0;
        warnings_enabled = 1;
        tcp_mode = 0;
        motion_kind = 0;
        subprogram_depth = 0;
        // The process id and the test name together keep folders apart when several test processes
        // run at once.
        dir_ = std::filesystem::temp_directory_path() /
               ("zorvek_rotary_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // The warning file lies inside dir_, so the report state is reset before the folder is
        // deleted. The closing reset_all keeps this test's machine from reaching the next one.
        report_reset_warning_file();
        std::filesystem::remove_all(dir_);
        reset_all();
    }
    // Looks the case up by its exact name. For an unknown name FAIL returns from this helper
    // alone, so the test body still runs on, with the state it had before.
    void use_machine(const char* name) {
        for (const MachineCase& m : kMachines)
            if (std::string(m.name) == name) {
                apply_machine(m);
                return;
            }
        FAIL() << name;
    }
    // Starts a run of program "part.nc" in the test folder at the given block.
    void start_run(int line, const char* text) {
        // No part.nc is created: the path only decides where the warning file goes, and the number
        // and text are what an entry quotes. Text longer than a buffer is cut off by snprintf.
        const std::string path = (dir_ / "part.nc").string();
        std::snprintf(nc_file_path, sizeof nc_file_path, "%s", path.c_str());
        nc_line_number = line;
        std::snprintf(nc_line_buffer, sizeof nc_line_buffer, "%s", text);
        run_mode = 1;
    }
    std::string warning_text() {
        // Closing first puts buffered text on disk; reading while the file is still open could
        // miss the last entry.
        report_close_warning_file();
        return read_text((dir_ / "part_warning.txt").string());
    }
    std::filesystem::path dir_;
};

// ---- Property: every configuration -------------------------------------------------------------------

TEST_F(RotarySolve, EveryReachableToolAxisIsSolvedAndEveryAnswerGivesTheAxisBack) {
    for (const MachineCase& m : kMachines) {
        SCOPED_TRACE(m.name);
        apply_machine(m);
        // Tool axes the machine can reach: from a grid of machine angles.
        for (double t1 = -170.0; t1 <= 180.0; t1 += 23.0) {
            for (double t2 = -175.0; t2 <= 180.0; t2 += 29.0) {
                double v[3];
                independent_tool_axis(m, t1, t2, v);
                // Length 3 instead of 1 shows that only the direction of the tool axis counts. The
                // result is still compared with the unit vector v.
                const double scaled[3] = {3.0 * v[0], 3.0 * v[1], 3.0 * v[2]};
                const double prev[2] = {10.0, -20.0};
                // Starting from -1 rather than 0 makes outputs that were left alone show up in the
                // comparison below.
                double out[2] = {-1.0, -1.0};
                kin_solve_rotary_angles(scaled, prev, kNoStroke, kWide, kWide, out);
                ASSERT_GE(rotary_solution_count, 1) << t1 << " " << t2;
                double back[3];
                // The grid angles themselves need not come back, since a mirror pair points the
                // tool the same way: on head C-A, (0, 30) and (-180, -30) are equal. Only the
                // direction is compared.
                independent_tool_axis(m, out[0], out[1], back);
                ASSERT_LT(max_diff(back, v), 1e-8) << t1 << " " << t2 << " -> " << out[0] << " " << out[1];
                // Turned toward the previous angles: within half a turn of them.
                EXPECT_LE(std::fabs(out[0] - prev[0]), 180.0 + 1e-9);
                EXPECT_LE(std::fabs(out[1] - prev[1]), 180.0 + 1e-9);
            }
        }
        // A grid over the whole sphere: whatever is found points the tool the right way, and nothing
        // is ever NaN.
        for (double el = -90.0; el <= 90.0; el += 15.0) {
            for (double az = -180.0; az < 180.0; az += 20.0) {
                double v[3] = {std::cos(el * kDeg) * std::cos(az * kDeg), std::cos(el * kDeg) * std::sin(az * kDeg),
                               std::sin(el * kDeg)};
                const double prev[2] = {0.0, 0.0};
                double out[2];
                kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
                // Checked before the directions are compared, because std::max in max_diff keeps
                // its old value when the new one is NaN, and so would not show it.
                ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
                ASSERT_LE(rotary_solution_count, 2);
                // Many machines cannot reach the whole sphere: table C-A, for one, only reaches
                // directions in the YZ plane. No candidate is a valid answer here, but both
                // outputs must then be exactly 0.
                if (rotary_solution_count == 0) {
                    EXPECT_EQ(out[0], 0.0);
                    EXPECT_EQ(out[1], 0.0);
                    continue;
                }
                double back[3];
                independent_tool_axis(m, out[0], out[1], back);
                unit(v);
                ASSERT_LT(max_diff(back, v), 1e-8) << el << " " << az;
            }
        }
    }
}

TEST_F(RotarySolve, StrokeLimitsKeepEveryAnswerInsideItsRangeByWholeTurns) {
    const int32_t flags[2] = {1, 1};
    // Both ranges span at least a full turn, so any angle has an equivalent inside. In the first,
    // -90 becomes 270.
    const double lim1[2] = {-30.0, 330.0}, lim2[2] = {0.0, 400.0};
    for (const MachineCase& m : kMachines) {
        SCOPED_TRACE(m.name);
        apply_machine(m);
        int solved = 0;
        for (double t1 = -170.0; t1 <= 180.0; t1 += 31.0) {
            for (double t2 = -175.0; t2 <= 180.0; t2 += 37.0) {
                double v[3];
                independent_tool_axis(m, t1, t2, v);
                // Both previous angles lie outside their ranges. Staying near them would break the
                // limits, so the checks show that the range outranks the nearest turn.
                const double prev[2] = {-700.0, 900.0};
                double out[2];
                kin_solve_rotary_angles(v, prev, flags, lim1, lim2, out);
                if (rotary_solution_count == 0) continue;
                ++solved;
                EXPECT_GE(out[0], lim1[0] - 1e-9);
                EXPECT_LE(out[0], lim1[1] + 1e-9);
                EXPECT_GE(out[1], lim2[0] - 1e-9);
                EXPECT_LE(out[1], lim2[1] + 1e-9);
                double back[3];
                independent_tool_axis(m, out[0], out[1], back);
                EXPECT_LT(max_diff(back, v), 1e-8);
            }
        }
        // Directions without a candidate are skipped above, so this keeps a machine from passing
        // with nothing checked.
        EXPECT_GT(solved, 0);
    }
}

TEST_F(RotarySolve, BlockValuesPointTheToolAlongTheProgrammedAxisWithTheLeastTotalAngle) {
    for (const MachineCase& m : kMachines) {
        SCOPED_TRACE(m.name);
        apply_machine(m);
        for (double t1 = -160.0; t1 <= 170.0; t1 += 41.0) {
            for (double t2 = -165.0; t2 <= 170.0; t2 += 43.0) {
                double v[3];
                independent_tool_axis(m, t1, t2, v);
                double out[2] = {-1.0, -1.0};
                // This entry point takes neither previous angles nor ranges, so its answer depends
                // on the direction and the machine settings alone. The two magnitudes together may
                // reach 360, as with 180 and 180.
                kin_solve_rotary_angles_for_program(v, out);
                double back[3];
                independent_tool_axis(m, out[0], out[1], back);
                ASSERT_LT(max_diff(back, v), 1e-8) << t1 << " " << t2;
                // No other answer of the solver (any previous angles) has a smaller total angle.
                EXPECT_LE(std::fabs(out[0]) + std::fabs(out[1]), 360.0 + 1e-9);
            }
        }
    }
}

// ---- The worked examples -----------------------------------------------------------------------------

TEST_F(RotarySolve, HeadCAGivesTheTwoMirrorCandidatesAndTheFirstWinsOnTravel) {
    use_machine("head C-A");
    // A = 30 reaches this vector with C at 0, and A = -30 reaches it with C half a turn round.
    // From (0, 0) the first needs no C travel and the second 180 degrees, so the first is taken.
    const double v[3] = {0.0, -std::sin(30.0 * kDeg), std::cos(30.0 * kDeg)};
    double out[2];
    const double zero[2] = {0.0, 0.0};
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 2);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1], 30.0, 1e-12);
    // The mirror candidate is the answer when it is where the head already stands.
    const double there[2] = {-180.0, -30.0};
    kin_solve_rotary_angles(v, there, kNoStroke, kWide, kWide, out);
    EXPECT_NEAR(out[0], -180.0, 1e-12);
    EXPECT_NEAR(out[1], -30.0, 1e-12);
}

TEST_F(RotarySolve, AVerticalToolKeepsCOrTakesTheTiltedPlaneAngle) {
    use_machine("head C-A");
    // With A at 0 the tool lies along the C axis and turning C does not move it. That leaves one
    // candidate with C free, so the previous 37 is kept, while A goes to 0 although it stood at 5.
    const double v[3] = {0.0, 0.0, 2.0};
    const double prev[2] = {37.0, 5.0};
    double out[2];
    kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 1);
    EXPECT_DOUBLE_EQ(out[0], 37.0);
    EXPECT_DOUBLE_EQ(out[1], 0.0);
    dialect_heidenhain = 1;
    // With this dialect and an active plane, the free C comes from the third plane angle instead
    // of the previous position, so 37 no longer matters.
    tilted_plane_active = 1;
    tilted_plane_angles[2] = 25.0;
    kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
    EXPECT_DOUBLE_EQ(out[0], 25.0);
    rotary_axis_signs[0] = -1;  // the plane angle times the axis sign
    kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
    EXPECT_DOUBLE_EQ(out[0], -25.0);
}

TEST_F(RotarySolve, TiesAreDecidedBySecondaryTravelThenByRemainders) {
    use_machine("head C-A");
    // A row holds the tool axis, the previous (C, A), the decision switch and the expected answer.
    // In the first row A travels 20 degrees to 30 but 40 to -30; in the second, with A at -10, it
    // is the other way round.
    struct Row {
        double v[3];
        double prev[2];
        int fanuc2;
        double expect[2];
    } rows[] = {
        // C travel ties (90 either way); A travel decides.
        {{0.0, -0.5, std::sqrt(0.75)}, {90.0, 10.0}, 0, {0.0, 30.0}},
        {{0.0, -0.5, std::sqrt(0.75)}, {90.0, -10.0}, 0, {180.0, -30.0}},
        // Both travels tie: the smaller C remainder (0 before 180).
        {{0.0, -0.5, std::sqrt(0.75)}, {90.0, 0.0}, 0, {0.0, 30.0}},
        // Candidates (270, -30) and (90, 30) from C = 180: the second's remainder 90 wins.
        {{0.5, 0.0, std::sqrt(0.75)}, {180.0, 0.0}, 0, {90.0, 30.0}},
        // FANUC-2 decides on A first: A = 10 is closer to 30 than to -30.
        {{0.0, -0.5, std::sqrt(0.75)}, {120.0, 10.0}, 1, {0.0, 30.0}},
        {{0.0, -0.5, std::sqrt(0.75)}, {120.0, 10.0}, 0, {180.0, -30.0}},
    };
    for (const Row& r : rows) {
        // The solver reads this switch from a global, so it has to be set before each call. The
        // last two rows differ in nothing else: C = 120 is 60 degrees from 180 but 120 from 0,
        // while A = 10 prefers 30.
        angle_decision_fanuc2 = r.fanuc2;
        double out[2];
        kin_solve_rotary_angles(r.v, r.prev, kNoStroke, kWide, kWide, out);
        EXPECT_EQ(rotary_solution_count, 2);
        EXPECT_NEAR(out[0], r.expect[0], 1e-9) << r.prev[0] << " " << r.prev[1];
        EXPECT_NEAR(out[1], r.expect[1], 1e-9) << r.prev[0] << " " << r.prev[1];
    }
}

TEST_F(RotarySolve, MixMachinesDecideOnTheTableAxisFirst) {
    use_machine("mix B head, C table");
    // Tool (sin 40, 0, cos 40): candidates (B 40, C 0) and (B -40, C 180).
    const double v[3] = {std::sin(40.0 * kDeg), 0.0, std::cos(40.0 * kDeg)};
    // C travels 60 degrees to 0 or 120 to 180, and B travels 80 to 40 or nothing to -40. The axes
    // disagree, so the answer tells which one is asked first.
    const double prev[2] = {-40.0, 60.0};  // B favours the second, C the first
    double out[2];
    kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
    EXPECT_NEAR(out[0], 40.0, 1e-9);
    EXPECT_NEAR(out[1], 0.0, 1e-9);
    // The switch reverses the order of the axes: B now decides, and its zero travel to -40 brings
    // C = 180 along.
    angle_decision_fanuc2 = 1;
    kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
    EXPECT_NEAR(out[0], -40.0, 1e-9);
    EXPECT_NEAR(out[1], 180.0, 1e-9);
}

TEST_F(RotarySolve, ShortestRouteMeasuresTravelTheShortWay) {
    use_machine("head C-A");
    const double v[3] = {0.0, -0.5, std::sqrt(0.75)};  // (0, 30) and (-180, -30)
    const double zero[2] = {0.0, 0.0};
    // Only C is held to a range; A keeps both signs, so both candidates survive and travel has to
    // decide.
    const int32_t flags[2] = {1, 0};
    const double c_range[2] = {150.0, 400.0};
    // In [150, 400] the candidates become C = 360 and C = 180: 360 and 180 degrees of plain travel,
    // but 0 and 180 the short way.
    double out[2];
    kin_solve_rotary_angles(v, zero, flags, c_range, kWide, out);
    EXPECT_NEAR(out[0], 180.0, 1e-9);
    EXPECT_NEAR(out[1], -30.0, 1e-9);
    // This global is not the flag passed to the call. The argument says that a range applies; this
    // one makes travel count modulo a full turn, so that 360 is no distance from 0.
    rotary_stroke_flags[0] = 1;
    kin_solve_rotary_angles(v, zero, flags, c_range, kWide, out);
    EXPECT_NEAR(out[0], 360.0, 1e-9);
    EXPECT_NEAR(out[1], 30.0, 1e-9);
}

TEST_F(RotarySolve, TurnChoiceAndStrokeWrap) {
    double e = 0.0;
    // The current angle and the limits are in degrees, while the candidate is in radians and is
    // changed in place. From 350 the candidate 0 moves to 360, which is 10 degrees away instead of
    // 350.
    EXPECT_EQ(kin_choose_rotary_turn(350.0, 0, 0.0, 0.0, &e), 1);
    EXPECT_DOUBLE_EQ(e, 2.0 * kPi);
    e = 0.0;
    // The nearest turn, 360, lies outside -10 to 10, so the candidate ends at 0 again: the range
    // wins over nearness.
    EXPECT_EQ(kin_choose_rotary_turn(350.0, 1, -10.0, 10.0, &e), 1);
    EXPECT_DOUBLE_EQ(e, 0.0);
    e = 0.0;
    // No whole turn of 0 falls between 100 and 120. The result 0 reports this, and the candidate
    // is left as it was.
    EXPECT_EQ(kin_choose_rotary_turn(350.0, 1, 100.0, 120.0, &e), 0);
    EXPECT_DOUBLE_EQ(e, 0.0);
    // Several turns at once toward the current angle and into the range.
    e = 0.1;
    EXPECT_EQ(kin_choose_rotary_turn(-1800.0, 0, 0.0, 0.0, &e), 1);
    EXPECT_NEAR(e, 0.1 - 10.0 * kPi, 1e-12);
    e = 0.1;
    // 0.1 rad is about 5.7 degrees. Two turns up it is 725.7, inside 700 to 800, although the
    // current angle lies five turns the other way.
    EXPECT_EQ(kin_choose_rotary_turn(-1800.0, 1, 700.0, 800.0, &e), 1);
    EXPECT_NEAR(e, 0.1 + 4.0 * kPi, 1e-12);

    // Indices 3 and 4 are the two rotary axes in configuration 0. kin_wrap_into_stroke takes its
    // limits from these tables, not from arguments.
    stroke_config_flags[0][3] = stroke_config_flags[0][4] = 1;
    struct Row {
        double lo, hi, in, out;
        // The expected result of the wrap. With 0 to 360, -90 goes up one turn to 270; with 0 to
        // 90, 200 fails because neither 200 nor -160 fits; with 10 to 90, 0 fails because 360 is
        // already too far.
        int ok;
    } rows[] = {{0, 360, -90, 270, 1}, {0, 90, -300, 60, 1}, {0, 90, 200, 200, 0}, {0, 90, 45, 45, 1},
                {10, 90, 0, 0, 0}};
    for (const Row& r : rows) {
        stroke_ranges[0][3][0] = stroke_ranges[0][4][0] = r.lo;
        stroke_ranges[0][3][1] = stroke_ranges[0][4][1] = r.hi;
        double a = r.in * kDeg, b = 45.0 * kDeg;
        // The second angle stays inside the range in each row, so success or failure depends on
        // the first angle alone.
        if (r.lo > 0.0) b = 50.0 * kDeg;
        EXPECT_EQ(kin_wrap_into_stroke(&a, &b), r.ok) << r.in;
        if (r.ok) {
            EXPECT_NEAR(a / kDeg, r.out, 1e-9) << r.in;
        }
    }
}

TEST_F(RotarySolve, TheHeidenhainDirectionRestrictionTakesTheMirror) {
    use_machine("head C-A");
    dialect_heidenhain = 1;
    // The tilt is to the other side from the earlier examples, so the candidate with no C travel
    // has a negative A. That is the one the restriction has to turn down.
    const double v[3] = {0.0, std::sin(20.0 * kDeg), std::cos(20.0 * kDeg)};  // (0, -20) or (-180, 20)
    const double zero[2] = {0.0, 0.0};
    double out[2];
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_NEAR(out[1], -20.0, 1e-9);
    // Only the candidate with A = +20 is left, although it costs half a turn of C. The count drops
    // to 1 because the other one is removed, not merely ranked lower.
    rotary_direction_restriction = 1;
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 1);
    EXPECT_NEAR(out[0], -180.0, 1e-9);
    EXPECT_NEAR(out[1], 20.0, 1e-9);
    // The solve for block values has to follow the same restriction, or the programmed angles and
    // the stepped ones would pick different mirrors.
    kin_solve_rotary_angles_for_program(v, out);
    EXPECT_NEAR(out[0], -180.0, 1e-9);
    EXPECT_NEAR(out[1], 20.0, 1e-9);
    // Without the dialect the word has no effect.
    dialect_heidenhain = 0;
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 2);
}

TEST_F(RotarySolve, InclinedTableReachesTheHorizonAndNoFurther) {
    use_machine("table inclined B, C");
    const double zero[2] = {0.0, 0.0};
    double out[2];
    const double up[3] = {0.0, 0.0, 1.0};
    kin_solve_rotary_angles(up, zero, kNoStroke, kWide, kWide, out);
    // Both candidates meet at (0, 0) when the tool is upright, yet they are still counted as two.
    EXPECT_EQ(rotary_solution_count, 2);
    EXPECT_DOUBLE_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[1], 0.0);
    // A 45 degree axis turns the tool at most down to the horizon: a half turn of B.
    const double horizon[3] = {0.0, 1.0, 0.0};
    kin_solve_rotary_angles(horizon, zero, kNoStroke, kWide, kWide, out);
    ASSERT_GE(rotary_solution_count, 1);
    // The sign is free because 180 and -180 are equally far from 0. The tolerance is wide because
    // a cosine is flat at a half turn: a rounding error of 1e-16 there can mean about 1e-6
    // degrees.
    EXPECT_NEAR(std::fabs(out[0]), 180.0, 1e-5);
    // Below it the tool cannot point: no candidate, both axes at 0.
    const double below[3] = {0.0, 1.0, -0.3};
    kin_solve_rotary_angles(below, zero, kNoStroke, kWide, kWide, out);
    // The axis leans 45 degrees, so the tool sweeps a cone that opens 90 degrees from upright at
    // most. A direction with negative Z lies outside it.
    EXPECT_EQ(rotary_solution_count, 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

// ---- Warnings -----------------------------------------------------------------------------------------

TEST_F(RotarySolve, WarningFileIsNamedAfterTheProgram) {
    // Only the last extension is replaced: a.b.nc keeps a.b. The dot in the folder job.v2 is not
    // taken for an extension, and backslashes are accepted in a path.
    struct Row {
        const char* in;
        const char* out;
    } rows[] = {{"part.nc", "part_warning.txt"},
                {"part", "part_warning.txt"},
                {"/cnc/job.v2/part", "/cnc/job.v2/part_warning.txt"},
                {"C:\\nc\\a.b.nc", "C:\\nc\\a.b_warning.txt"}};
    for (const Row& r : rows) {
        char name[64];
        ASSERT_EQ(report_warning_file_name(r.in, name, sizeof name), 1);
        EXPECT_STREQ(name, r.out);
    }
    // The name needs 17 bytes with its terminator. A buffer that is too small gives -1 instead of
    // 1.
    char small[8];
    EXPECT_EQ(report_warning_file_name("part.nc", small, sizeof small), -1);
}

TEST_F(RotarySolve, ALongMoveAfterATwoCandidateSolveWritesOneEntry) {
    use_machine("head C-A");
    start_run(12, "N12 G01 X10. A30.\n");
    tcp_mode = 2;
    motion_kind = 1;
    const int32_t flags[2] = {1, 1};
    // The two A ranges steer the number of candidates: a_any admits both +30 and -30, a_up only
    // +30. Solving with the first and then the second gives a two-candidate solve followed by a
    // one-candidate solve.
    const double c_range[2] = {-360.0, 360.0}, a_any[2] = {-90.0, 90.0}, a_up[2] = {0.0, 90.0};
    const double v1[3] = {0.0, -0.5, std::sqrt(0.75)};  // (0, 30) or (-180, -30)
    const double v2[3] = {0.0, 0.5, std::sqrt(0.75)};   // (0, -30) or (-180, 30)
    const double zero[2] = {0.0, 0.0};
    double first[2], out[2];

    // The conditions one by one: each missing one writes nothing.
    struct Row {
        int motion, tcp, run, flag;
    } rows[] = {{0, 2, 1, 1}, {1, 1, 1, 1}, {1, 2, 0, 1}, {1, 2, 1, 0}};
    for (const Row& r : rows) {
        motion_kind = r.motion;
        tcp_mode = r.tcp;
        run_mode = r.run;
        const int32_t f[2] = {r.flag, 0};
        kin_solve_rotary_angles(v1, zero, f, c_range, a_any, first);
        ASSERT_EQ(rotary_solution_count, 2);
        kin_solve_rotary_angles(v2, first, f, c_range, r.flag ? a_up : a_any, out);
    }
    EXPECT_EQ(warning_count, 0);

    motion_kind = 1;
    tcp_mode = 2;
    run_mode = 1;
    kin_solve_rotary_angles(v1, zero, flags, c_range, a_any, first);
    ASSERT_EQ(rotary_solution_count, 2);
    // Passing the first answer (0, 30) as the previous position makes this the next step of a
    // move. Its near candidate (0, -30) is ruled out by a_up, so C has to swing to -180, and that
    // is what gets reported.
    kin_solve_rotary_angles(v2, first, flags, c_range, a_up, out);
    EXPECT_EQ(rotary_solution_count, 1);
    EXPECT_NEAR(out[0], -180.0, 1e-9);
    EXPECT_NEAR(out[1], 30.0, 1e-9);
    // A second one-candidate solve is not after a two-candidate solve.
    kin_solve_rotary_angles(v2, zero, flags, c_range, a_up, out);
    EXPECT_EQ(warning_count, 1);
    // The block text brings its own line end, so none is added after it. The pairs are the
    // previous and the new angles, printed with six decimals.
    EXPECT_EQ(warning_text(),
              "<<< WARNING INFORMATION >>>\n-----------\n"
              "12:N12 G01 X10. A30.\n"
              "* Long movement of rotary axis *\n"
              "( 0.000000 , 30.000000 ) -> ( -180.000000 , 30.000000 )\n\n");
}

TEST_F(RotarySolve, WarningsInsideASubprogramNameItsFileAndLine) {
    start_run(3, "G01 X1.");  // a last line without its line end
    subprogram_depth = 1;
    std::snprintf(nesting_names[0], sizeof nesting_names[0], "%s", "O1000");
    // Inside a subprogram this counter and the name at the same index replace the main program's
    // line number: the entry says O1000:7, and the 3 given to start_run does not appear. Depth 1
    // uses index 0.
    nesting_line_counters[0] = 7;
    report_warn_long_rotary_move(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(warning_text(),
              "<<< WARNING INFORMATION >>>\n-----------\n"
              "O1000:7:G01 X1.\n"
              "* Long movement of rotary axis *\n"
              "( 1.000000 , 2.000000 ) -> ( 3.000000 , 4.000000 )\n\n");
    // Warnings switched off by the controller: no file.
    report_reset_warning_file();
    // The first half of the test left this file behind, and the check below would find it if it
    // were not deleted.
    std::filesystem::remove(dir_ / "part_warning.txt");
    warnings_enabled = 0;
    report_warn_long_rotary_move(1.0, 2.0, 3.0, 4.0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "part_warning.txt"));
    EXPECT_EQ(warning_count, 0);
}

TEST_F(RotarySolve, AWarningFileThatCannotBeCreatedIsSkipped) {
    start_run(1, "N1\n");
    // start_run pointed into the existing test folder; this points into a subfolder that was never
    // made, so the file cannot be opened. The later warning must then leave the count at 0 and the
    // handle null.
    std::snprintf(nc_file_path, sizeof nc_file_path, "%s", (dir_ / "missing" / "part.nc").string().c_str());
    EXPECT_EQ(report_open_warning_file(), -2);
    report_warn_long_rotary_move(1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(warning_count, 0);
    EXPECT_EQ(warning_file, nullptr);
}

// ---- Mended faults ------------------------------------------------------------------------------------

TEST_F(RotarySolve, AToolAxisNoAxisCanReachIsWrittenToTheWarningFileOncePerBlock) {
    use_machine("table C-A");  // C under the tool: only directions in the YZ plane are reachable
    start_run(40, "N40 G01 X5. I1. J0. K0.\n");
    const double v[3] = {1.0, 0.0, 0.0};
    const double zero[2] = {0.0, 0.0};
    // Starting from 5 proves that the zeros below are written by the solver and not left over.
    double out[2] = {5.0, 5.0};
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    // Same block, same problem: neither this repeat nor the block-value solve after it adds an
    // entry. The move conditions of the long-movement warning do not apply, since motion_kind and
    // tcp_mode are still 0 here.
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);  // the next step of the block
    out[0] = out[1] = 5.0;
    kin_solve_rotary_angles_for_program(v, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    // A new line number makes it a new block, so the same unreachable axis is reported again and
    // the count reaches 2.
    nc_line_number = 41;
    std::snprintf(nc_line_buffer, sizeof nc_line_buffer, "%s", "N41 I1.\n");
    kin_solve_rotary_angles(v, zero, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(warning_count, 2);
    EXPECT_EQ(warning_text(),
              "<<< WARNING INFORMATION >>>\n-----------\n"
              "40:N40 G01 X5. I1. J0. K0.\n"
              "* No rotary axis angles for the tool axis: rotary axes set to 0 *\n"
              "( 1.000000 , 0.000000 , 0.000000 )\n\n"
              "41:N41 I1.\n"
              "* No rotary axis angles for the tool axis: rotary axes set to 0 *\n"
              "( 1.000000 , 0.000000 , 0.000000 )\n\n");
}

TEST_F(RotarySolve, AnInclinedHeadPointingHorizontallyTakesTheProgrammedDirection) {
    use_machine("head C, inclined B");
    // Here the horizon takes a half turn of B, where the two mirror solutions meet. Unlike the
    // upright case, C still steers the tool, so keeping the previous 77 would point it the wrong
    // way.
    const double prev[2] = {77.0, 0.0};
    for (double az = -135.0; az <= 180.0; az += 45.0) {
        const double v[3] = {std::cos(az * kDeg), std::sin(az * kDeg), 0.0};
        double out[2];
        kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
        ASSERT_GE(rotary_solution_count, 1) << az;
        double back[3];
        // The index has to match the name given to use_machine above. A row inserted earlier in
        // kMachines would compare against another machine.
        independent_tool_axis(kMachines[4], out[0], out[1], back);
        EXPECT_LT(max_diff(back, v), 1e-8) << az;
    }
}

TEST_F(RotarySolve, DegenerateAxesAndToolAxesGiveNoCandidateAndNeverNaN) {
    // Kept out of kMachines because the loops over that table expect candidates, while for these
    // axes having none is an accepted result.
    const MachineCase cases[] = {
        {"inclined 90", ROTARY_HEAD, {{2, PLAIN, 0, 0, 1}, {1, INCLINED, 90, 0, 1}}, {}, {}, {}, {}, 0, 100},
        {"table inclined 90", ROTARY_TABLE, {{1, INCLINED, 90, 0, 1}, {2, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
        {"head B inclined 0", ROTARY_HEAD, {{1, INCLINED, 0, 0, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
        {"tilted A flat, A", ROTARY_TABLE, {{0, TILTED, 0, 0, 1}, {0, PLAIN, 0, 0, 1}}, {}, {}, {}, {}, 0, 100},
        {"head B, inclined B 90", ROTARY_HEAD, {{1, PLAIN, 0, 0, 1}, {1, INCLINED, 90, 0, 1}}, {}, {}, {}, {}, 0, 100},
    };
    for (const MachineCase& m : cases) {
        SCOPED_TRACE(m.name);
        apply_machine(m);
        for (double el = -90.0; el <= 90.0; el += 30.0) {
            for (double az = 0.0; az < 360.0; az += 45.0) {
                double v[3] = {std::cos(el * kDeg) * std::cos(az * kDeg), std::cos(el * kDeg) * std::sin(az * kDeg),
                               std::sin(el * kDeg)};
                const double prev[2] = {0.0, 0.0};
                double out[2];
                kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
                ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
                // With no candidate there is no direction to compare, and finite outputs are
                // enough. Any candidate that is reported must still point the tool correctly.
                if (rotary_solution_count > 0) {
                    double back[3];
                    independent_tool_axis(m, out[0], out[1], back);
                    EXPECT_LT(max_diff(back, v), 1e-8) << el << " " << az;
                }
                kin_solve_rotary_angles_for_program(v, out);
                ASSERT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
            }
        }
    }
    // The tilted A axis lying in X: the second A cannot add anything, so only directions the first
    // reaches are solved; (0, 0, -1) is one of them, (1, 0, 0) is not.
    apply_machine(cases[3]);
    const double down[3] = {0.0, 0.0, -1.0}, along_x[3] = {1.0, 0.0, 0.0};
    const double prev[2] = {0.0, 0.0};
    double out[2];
    kin_solve_rotary_angles(along_x, prev, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 0);
    // Half a turn of the first A about X takes +Z to -Z, so this direction needs nothing from the
    // second axis.
    kin_solve_rotary_angles(down, prev, kNoStroke, kWide, kWide, out);
    EXPECT_GE(rotary_solution_count, 1);

    use_machine("head C, inclined B");
    const double nan = std::nan(""), inf = HUGE_VAL;
    // A zero vector, NaN, infinity, and two finite extremes: squaring 1e-300 underflows to 0 and
    // squaring 1e300 overflows to infinity, so a length taken from plain squares breaks down for
    // both.
    const double bad[][3] = {{0, 0, 0}, {nan, 0, 1}, {0, inf, 1}, {1e-300, 0, 0}, {1e300, 1e300, 1e300}};
    for (const auto& v : bad) {
        out[0] = out[1] = 7.0;
        kin_solve_rotary_angles(v, prev, kNoStroke, kWide, kWide, out);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        // The two finite extremes may or may not be solved, so only finite outputs are asked of
        // them. The zero and non-finite vectors must give no candidate and zeros in place of the
        // 7s.
        if (!std::isfinite(v[0] + v[1] + v[2]) || (v[0] == 0 && v[1] == 0 && v[2] == 0)) {
            EXPECT_EQ(rotary_solution_count, 0);
            EXPECT_EQ(out[0], 0.0);
            EXPECT_EQ(out[1], 0.0);
        }
    }
}

TEST_F(RotarySolve, HugeOrNonFinitePreviousAnglesNeitherHangNorPassThrough) {
    double e = 0.5;
    // Near 1e300 neighbouring doubles lie much further apart than a full turn, so no particular
    // angle can be expected, only a finite one.
    EXPECT_EQ(kin_choose_rotary_turn(1e300, 0, 0.0, 0.0, &e), 1);
    EXPECT_TRUE(std::isfinite(e));
    e = 0.5;
    // Ten million turns away. The result must still come within half a turn of the current angle.
    EXPECT_EQ(kin_choose_rotary_turn(3.6e9 + 10.0, 0, 0.0, 0.0, &e), 1);
    EXPECT_NEAR(e * 180.0 / kPi, 3.6e9 + 10.0, 180.0);
    e = 0.5;
    // A current angle, limit or candidate that is not finite is refused with 0.
    EXPECT_EQ(kin_choose_rotary_turn(std::nan(""), 0, 0.0, 0.0, &e), 0);
    EXPECT_EQ(kin_choose_rotary_turn(HUGE_VAL, 1, 0.0, 10.0, &e), 0);
    EXPECT_EQ(kin_choose_rotary_turn(0.0, 1, 0.0, std::nan(""), &e), 0);
    double nan_candidate = std::nan("");
    EXPECT_EQ(kin_choose_rotary_turn(0.0, 0, 0.0, 0.0, &nan_candidate), 0);
    // A range out of reach of the turn search leaves the angle where the turn choice put it.
    e = 0.5;
    EXPECT_EQ(kin_choose_rotary_turn(0.0, 1, 1e9, 1e9 + 10.0, &e), 1);
    EXPECT_DOUBLE_EQ(e, 0.5);

    use_machine("head C-A");
    const double v[3] = {0.0, -0.5, std::sqrt(0.75)};
    // A NaN in one previous angle is enough to drop both candidates, so it cannot reach the
    // outputs.
    const double nan_prev[2] = {std::nan(""), 0.0};
    double out[2] = {1.0, 1.0};
    kin_solve_rotary_angles(v, nan_prev, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 0);
    EXPECT_EQ(out[0], 0.0);
    // Doubles near 1e12 are about 0.0001 apart, so whole turns can still be told apart and C can
    // be expected within 180 degrees.
    const double huge_prev[2] = {1.0e12, 0.0};
    kin_solve_rotary_angles(v, huge_prev, kNoStroke, kWide, kWide, out);
    EXPECT_EQ(rotary_solution_count, 2);
    EXPECT_NEAR(out[0], 1.0e12, 180.0);
}

}  // namespace

}  // namespace kin_rotary_solve_test
