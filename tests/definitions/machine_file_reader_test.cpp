// Machine definition file reader: keys, derived rotary axes, stroke ranges, tool changer, speeds.
#include <cmath>
#include <cstring>

#include "machine_file_test_support.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "run/plugin_exports.h"

namespace machine_file_reader_test {

using mtltest::MachineFileTest;

namespace {

const double kS45 = std::sqrt(0.5);

// Compares a vector of three doubles component by component. A tolerance of 0 demands exact
// values, which some tests use where a sine or cosine must come out as exactly 0 or 1.
void expect_vec(const double* got, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

}  // namespace

TEST_F(MachineFileTest, MissingFileChangesNothing) {
    // Set to something other than the default, so that a reset of the settings before the file is
    // opened would show up.
    rotary_type = ROTARY_HEAD;
    machine_file_path = scratch.file("absent.mtl");
    mtl_read_machine_file(1);
    EXPECT_EQ(machine_file_loaded, -1);
    EXPECT_EQ(rotary_type, ROTARY_HEAD);
}

// Every value starts from its default at each read: a file that leaves the speeds out has the
// start-up speeds, not those of the file read before it.
TEST_F(MachineFileTest, EachReadRestoresTheRotaryConfigurationAndTheSpeeds) {
    // The general MAXIMUM FEEDRATE gives X its 3000, while the (Z) line sets Z to 1500.
    // ACCELERATION and MAXIMUM ACCELERATION write the same array, here in Y and Z.
    read("ROTARY TYPE = TABLE\nRAPID(X) = 5000\nMAXIMUM FEEDRATE = 3000\nMAXIMUM FEEDRATE(Z) = 1500\n"
         "TOOL CHANGE TIME = 7\nACCELERATION(Y) = 0.5\nMAXIMUM ACCELERATION(Z) = 0.6\nRAPID ACCELERATION(Z) = 0.2\n");
    EXPECT_EQ(machine_file_loaded, 1);
    EXPECT_EQ(rotary_type, ROTARY_TABLE);
    EXPECT_FLOAT_EQ(rapid_feedrates[0], 5000);
    EXPECT_FLOAT_EQ(rapid_feedrates[1], 10000);
    EXPECT_FLOAT_EQ(max_feedrates[0], 3000);
    EXPECT_FLOAT_EQ(max_feedrates[2], 1500);
    EXPECT_FLOAT_EQ(tool_change_time, 7);
    EXPECT_FLOAT_EQ(max_accelerations[1], 0.5f);
    EXPECT_FLOAT_EQ(max_accelerations[2], 0.6f);
    EXPECT_FLOAT_EQ(rapid_accelerations[2], 0.2f);
    read("NAME = second\n");
    EXPECT_EQ(rotary_type, ROTARY_NONE);
    EXPECT_FLOAT_EQ(rapid_feedrates[0], 10000);  // the default when the key is missing
    EXPECT_FLOAT_EQ(max_feedrates[2], 10000);
    EXPECT_FLOAT_EQ(max_accelerations[1], 0.3f);
    EXPECT_FLOAT_EQ(rapid_accelerations[2], 0.1f);
    EXPECT_FLOAT_EQ(tool_change_time, 1);
    EXPECT_STREQ(machine_name, "second");
}

// Swept across the cut of an over-long line, a speed is the one written while it fits, else none
// (as the key with no number): never the digits before the cut. The message names a cut line, and
// a line that only ends at the edge is no cut line.
TEST_F(MachineFileTest, ANumberTheCutOfALongLineSplitsIsNotRead) {
    // A key with an empty value shows what X is left with when no number is read; the sweep
    // compares against that.
    read("RAPID(X) = \nRAPID(Y) = 7000\n");
    const float none = rapid_feedrates[0];
    const std::string head = "RAPID(X) = ";
    const std::string number = "5000.25";
    // start is the offset of the number's first character. At 1015 the line has exactly 1023
    // characters and passes without a message. At 1016 the number ends at the edge and just the
    // trailing space is cut: one message. From 1017 on the number is split or lies behind the cut,
    // so it is dropped and the missing value adds a second message.
    for (size_t start = 1023 - number.size() - 1; start <= 1024; ++start) {
        SCOPED_TRACE(start);
        const int before = plat_message_count();
        read(head + std::string(start - head.size(), ' ') + number + " \nRAPID(Y) = 7000\n");
        const bool fits = start + number.size() <= 1023;
        EXPECT_FLOAT_EQ(rapid_feedrates[0], fits ? 5000.25f : none);
        EXPECT_FLOAT_EQ(rapid_feedrates[1], 7000);
        const bool cut = start + number.size() + 1 > 1023;
        // A key left without its number says so too ("must be above 0").
        EXPECT_EQ(plat_message_count(), before + (!cut ? 0 : fits ? 1 : 2));
        // The cut is reported after the complaint about the key, so it is the last message whether
        // or not the number fitted.
        if (cut) {
            EXPECT_NE(plat_last_message().find("1 line is longer than 1023 characters"), std::string::npos)
                << plat_last_message();
        }
    }
}

TEST_F(MachineFileTest, AxisVectorGivesTheUnitDirectionForEveryAxisIndex) {
    struct Case {
        const char* rotary_letter;
        double v[3];
        double elevation_deg;  // expected, from the XY plane
        double azimuth_deg;    // expected
    };
    const Case cases[] = {
        {"A", {0.5, 0, 0.5}, 45, 0},
        {"A", {5, 0, 5}, 45, 0},          // the length has no effect
        {"A", {1, 1, 0}, 0, 45},
        {"A", {-1, 1, 0}, 0, 135},
        {"B", {1, 1, 0}, 0, 45},          // azimuth of (y, x)
        {"B", {0, 2, 2}, 45, 0},
        {"C", {0, 1, 1}, 45, 90},         // an axis about Z: X, Y pair
        {"C", {3, 0, 4}, std::atan2(4.0, 3.0) * 180 / M_PI, 0},
        {"A", {0, 0, 2}, 90, 0},          // vertical vector: elevation +90, azimuth 0
        {"C", {0, 0, -1}, -90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rotary_letter) + " " + std::to_string(c.v[0]) + "," + std::to_string(c.v[1]) +
                     "," + std::to_string(c.v[2]));
        char text[200];
        std::snprintf(text, sizeof text, "ROTARY AXIS1 = %s\nAXIS1 VECTOR = %g, %g, %g\n", c.rotary_letter, c.v[0],
                      c.v[1], c.v[2]);
        read(text);
        // For 5, 0, 5 the squared length is 50: the direction is 0.7071, 0, 0.7071, while the
        // stored vector is 5 / 50 = 0.1, 0, 0.1.
        double len = std::sqrt(c.v[0] * c.v[0] + c.v[1] * c.v[1] + c.v[2] * c.v[2]);
        EXPECT_EQ(axis_tilted_flags[0], 1);
        expect_vec(rotary_axis1_direction, c.v[0] / len, c.v[1] / len, c.v[2] / len);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(rotary_axis1_direction[k]));
        EXPECT_NEAR(axis_inclination_cos_sin[0][0], std::cos(c.elevation_deg * M_PI / 180), 1e-12);
        EXPECT_NEAR(axis_inclination_cos_sin[0][1], std::sin(c.elevation_deg * M_PI / 180), 1e-12);
        EXPECT_NEAR(axis_azimuth_cos_sin[0][0], std::cos(c.azimuth_deg * M_PI / 180), 1e-12);
        EXPECT_NEAR(axis_azimuth_cos_sin[0][1], std::sin(c.azimuth_deg * M_PI / 180), 1e-12);
        // the vector is stored divided by its squared length
        expect_vec(axis1_vector, c.v[0] / (len * len), c.v[1] / (len * len), c.v[2] / (len * len));
    }
}

TEST_F(MachineFileTest, ZeroAxisVectorIsIgnoredAndFirstTiltedAxisWins) {
    read("AXIS1 VECTOR = 0, 0, 0\n");
    EXPECT_EQ(axis_tilted_flags[0], 0);
    // Both axes get a vector, but just one may be tilted: axis 2 keeps the plain Z direction of C.
    read("ROTARY AXIS1 = A\nROTARY AXIS2 = C\nAXIS1 VECTOR = 1, 1, 0\nAXIS2 VECTOR = 0, 1, 1\n");
    EXPECT_EQ(axis_tilted_flags[0], 1);
    EXPECT_EQ(axis_tilted_flags[1], 0);
    expect_vec(rotary_axis2_direction, 0, 0, 1);
}

TEST_F(MachineFileTest, AxisAngleInclinesOnlyOneAxis) {
    // B leans from Y towards Z, the first axis of its plane: cos 30 = 0.866 in Y and sin 30 = 0.5
    // in Z.
    read("ROTARY AXIS1 = B\nAXIS1 ANGLE = 30\n");
    EXPECT_EQ(axis_inclined_flags[0], 1);
    expect_vec(rotary_axis1_direction, 0, std::cos(M_PI / 6), 0.5);
    EXPECT_NEAR(axis_inclination_cos_sin[0][1], 0.5, 1e-12);
    read("ROTARY AXIS1 = A\nROTARY AXIS2 = C\nAXIS1 ANGLE = 45\nAXIS2 ANGLE = 20\n");
    EXPECT_EQ(axis_inclined_flags[0], 1);
    EXPECT_EQ(axis_inclined_flags[1], 0);
    expect_vec(rotary_axis1_direction, kS45, kS45, 0);  // A: cos at X, sin at Y (first of its plane)
    expect_vec(rotary_axis2_direction, 0, 0, 1);
    // With no angle on axis 1, axis 2 can be inclined. std::cos of a rounded pi / 2 is about 6e-17
    // rather than 0, so the zero tolerance requires right angles to be handled exactly.
    read("ROTARY AXIS2 = C\nAXIS2 ANGLE = 90\n");
    EXPECT_EQ(axis_inclined_flags[1], 1);
    expect_vec(rotary_axis2_direction, 1, 0, 0, 0);  // C: sin at X, exact
}

TEST_F(MachineFileTest, RotaryAxisLettersIndicesAndNegation) {
    rotary_axis_letters[0] = 'W';  // set by the controller file
    rotary_code_negated[1] = 1;    // B-CODE -B
    // Axis 1 keeps the letter W yet takes index 1 and the plane Z, X from the Y in the file. Axis
    // 2 gets its letter B from the file, and the sign stored for B lands in its slot 1.
    read("ROTARY AXIS1 = Y\nROTARY AXIS2 = B\n");
    EXPECT_EQ(rotary_axis1_index, 1);
    EXPECT_EQ(rotary_axis1_plane[0], 2);
    EXPECT_EQ(rotary_axis1_plane[1], 0);
    EXPECT_EQ(rotary_axis_letters[0], 'W');
    EXPECT_EQ(rotary_axis_letters[1], 'B');
    EXPECT_EQ(rotary_axis_negated[0], 0);
    EXPECT_EQ(rotary_axis_negated[1], 1);
    EXPECT_EQ(axis_label_table[4][0], '\t');
    EXPECT_EQ(axis_label_table[4][1], 'B');
    read("ROTARY AXIS1 = Q\nROTARY AXIS2 = c\n");  // other letters and lower case change nothing
    EXPECT_EQ(rotary_axis1_index, 0);
    EXPECT_EQ(rotary_axis2_index, 2);
}

TEST_F(MachineFileTest, StrokeRangeVariants) {
    // The digit after RANGE is the configuration index, and no digit means 0. RANGE2 therefore
    // fills index 2 and raises the count to 3, with index 1 left empty in between.
    read("STROKE RANGE(X) = -100, 200\nSTROKE RANGE2(X) = -5, 5\n");
    EXPECT_EQ(stroke_config_count, 3);
    EXPECT_EQ(stroke_config_flags[0][0], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][0][0], -100);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][0][1], 200);
    for (int a = 0; a < 5; ++a) EXPECT_EQ(stroke_config_flags[1][a], 0);
    EXPECT_EQ(stroke_config_flags[2][0], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[2][0][1], 5);

    // A rotary letter before the axis is named; an unknown letter; a rotary letter in configuration 3.
    read("STROKE RANGE(B) = -30, 120\nSTROKE RANGE(Q) = 1, 2\nSTROKE RANGE3(B) = 0, 1\n"
         "ROTARY AXIS1 = A\nROTARY AXIS2 = B\n");
    // B becomes axis 2 in the last line of the file, so the range waits for that and goes to slot
    // 4. The Q line and the rotary line of configuration 3 do not raise the count.
    EXPECT_EQ(stroke_config_count, 1);
    EXPECT_EQ(stroke_config_flags[0][4], 1);
    EXPECT_EQ(stroke_config_flags[0][3], 0);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][4][0], -30);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][4][1], 120);

    // Machine letters follow the controller's X-CODE mapping.
    machine_axis_letters[0] = 'U';
    // U has taken over from X, so it fills slot 0. Neither the index 6 nor the key with a space
    // before its 1 adds a configuration, and Y stays unset.
    read("STROKE RANGE(U) = 1, 2\nSTROKE RANGE6(X) = 1, 2\nSTROKE RANGE 1(Y) = 1, 2\n");
    EXPECT_EQ(stroke_config_count, 1);
    EXPECT_EQ(stroke_config_flags[0][0], 1);
    EXPECT_EQ(stroke_config_flags[0][1], 0);
}

TEST_F(MachineFileTest, MoreRotaryStrokeLinesThanTheTableHoldsAreReportedAndSkipped) {
    // A rotary letter may come before its axis is named, so such lines are held until the letters
    // are known. Eight are held, and a line with the unknown Q takes a place as well: after eight
    // of them the C line is the ninth and its range is lost, with one message.
    std::string text = "ROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    for (int i = 0; i < 8; ++i) text += "STROKE RANGE(Q) = 0, 1\n";
    text += "STROKE RANGE(C) = -7, 7\n";  // the ninth: does not fit
    int before = plat_message_count();
    read(text);
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_EQ(stroke_config_flags[0][4], 0);
    text = "ROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    for (int i = 0; i < 7; ++i) text += "STROKE RANGE(Q) = 0, 1\n";
    text += "STROKE RANGE(C) = -7, 7\n";  // the eighth still fits
    read(text);
    EXPECT_EQ(stroke_config_flags[0][4], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][4][0], -7);
}

TEST_F(MachineFileTest, AngleHeadAndToolDirection) {
    // 90 about A turns the upright tool 0, 0, 1 to 0, -1, 0. The exact comparison rules out a
    // leftover such as 6e-17 in Z.
    read("ANGLE HEAD(A) = 90\n");
    EXPECT_EQ(angle_head_active, 1);
    EXPECT_EQ(base_tool_direction[0], 0.0);
    EXPECT_EQ(base_tool_direction[1], -1.0);
    EXPECT_EQ(base_tool_direction[2], 0.0);
    read("ANGLE HEAD(B) = -90\nANGLE HEAD(C) = 90\n");
    // B at -90 lays the tool along -X, and C at 90 then turns it to -Y; the order B before C
    // matters.
    expect_vec(base_tool_direction, 0, -1, 0, 0);
    read("ANGLE HEAD(A) = 30\nANGLE HEAD(B) = 20\n");  // the later of A and B wins
    EXPECT_EQ(angle_head_angles[0], 0);
    EXPECT_EQ(angle_head_angles[1], 20);
    read("TOOL DIRECTION = 0, 0, 1\n");
    EXPECT_EQ(angle_head_active, 0);
    // 1, 0, 0 is stored as angles: A 90 lays the tool along -Y and C 90 swings it round to +X.
    read("TOOL DIRECTION = 1, 0, 0\n");
    EXPECT_EQ(angle_head_active, 1);
    EXPECT_DOUBLE_EQ(angle_head_angles[0], 90);
    EXPECT_DOUBLE_EQ(angle_head_angles[2], 90);
}

TEST(MachineFileAngles, AnglesFromDirectionReproduceTheDirection) {
    const double h = std::sqrt(0.5);
    // These are unit vectors, for instance 0.48, -0.6, 0.64 with 0.2304 + 0.36 + 0.4096 = 1, since
    // two angles cannot carry a length. The last one points down, which takes A beyond 90.
    const double dirs[][3] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {h, 0, h},
                              {0, h, h}, {0.48, -0.6, 0.64}, {-0.6, -0.48, 0.64}, {0.36, 0.48, -0.8}};
    for (const auto& d : dirs) {
        double angles[3] = {0, 0, 0}, back[3];
        mtl_angles_from_tool_direction(d, &angles[0], &angles[2]);
        mtl_tool_direction_from_angles(angles, back);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], d[k], 1e-12) << d[0] << "," << d[1] << "," << d[2];
    }
    double a, c;
    mtl_angles_from_tool_direction(dirs[0], &a, &c);
    // An upright tool looks the same whatever C is, so C is fixed at 0.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 0);
    mtl_angles_from_tool_direction(dirs[1], &a, &c);  // y = 0, x > 0: C 90; z = 0: A 90
    EXPECT_EQ(a, 90);
    EXPECT_EQ(c, 90);
    mtl_angles_from_tool_direction(dirs[2], &a, &c);
    EXPECT_EQ(c, -90);
}

TEST_F(MachineFileTest, ToolChangeRoute) {
    read("TOOL CHANGE POSITION = 1, 2, 3, 4, 5\n");
    // Without a ROUTE line a default route applies: Z first, then X and Y together.
    ASSERT_EQ(tool_change_route_length, 2);
    EXPECT_EQ(tool_change_position_set, 1);
    EXPECT_DOUBLE_EQ(tool_change_position[4], 5);
    const int32_t z_only[5] = {0, 0, 1, 0, 0}, xy[5] = {1, 1, 0, 0, 0};
    for (int a = 0; a < 5; ++a) {
        EXPECT_EQ(tool_change_steps[0].move[a], z_only[a]);
        EXPECT_EQ(tool_change_steps[1].move[a], xy[a]);
    }
    // The route line comes before the position it depends on, so the order in the file does not
    // matter. A and B name the rotary slots 3 and 4.
    read("ROTARY AXIS1 = A\nROTARY AXIS2 = B\nTOOL CHANGE ROUTE = Z-XY-AB\nTOOL CHANGE POSITION = 0,0,0,0,0\n");
    ASSERT_EQ(tool_change_route_length, 3);
    EXPECT_EQ(tool_change_steps[2].move[3], 1);
    EXPECT_EQ(tool_change_steps[2].move[4], 1);
    EXPECT_EQ(tool_change_steps[2].move[0], 0);
    // Without TOOL CHANGE POSITION no route is built.
    tool_change_route_length = 0;
    read("TOOL CHANGE ROUTE = Z-XY\n");
    EXPECT_EQ(tool_change_route_length, 0);
    EXPECT_EQ(tool_change_position_set, 0);
}

TEST_F(MachineFileTest, RouteWithMoreStepsThanTheTableIsCutAndReported) {
    int before = plat_message_count();
    // Eight steps do not fit: the call returns -1, but the steps up to the limit are kept.
    EXPECT_EQ(mtl_build_tool_change_route("Z-X-Y-Z-X-Y-Z-X"), -1);
    EXPECT_EQ(tool_change_route_length, TOOL_CHANGE_STEP_MAX);
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_EQ(tool_change_steps[5].move[1], 1);  // sixth step: Y
    // Ten dashes from the file.
    read("TOOL CHANGE ROUTE = ----------\nTOOL CHANGE POSITION = 0,0,0,0,0\n");
    EXPECT_EQ(tool_change_route_length, TOOL_CHANGE_STEP_MAX);
    EXPECT_EQ(mtl_build_tool_change_route("Z-X-Y-Z-X-Y"), 1);
    EXPECT_EQ(tool_change_route_length, 6);
}

TEST_F(MachineFileTest, AtcTypes) {
    struct Case {
        const char* line;
        int32_t type, split, digits;
    };
    // T3,1 expects the same split 4 as T4,2, so the split is not just the number after T. In the
    // refused T4,12 both values stay 0 while the type is still taken.
    const Case cases[] = {
        {"ATC TYPE = DIRECT T4,2\n", ATC_DIRECT, 4, 2},
        {"ATC TYPE = DIRECT\n", ATC_DIRECT, 0, 0},
        {"ATC TYPE = WAIT\n", ATC_WAIT, 0, 0},
        {"ATC TYPE = WAIT2\n", ATC_WAIT2, 0, 0},
        {"ATC TYPE = direct t3,1\n", ATC_DIRECT, 4, 1},
        {"ATC TYPE = DIRECT T4,12\n", ATC_DIRECT, 0, 0},  // digits beyond an int's reach are refused
    };
    for (const Case& c : cases) {
        read(c.line);
        EXPECT_EQ(atc_type, c.type) << c.line;
        EXPECT_EQ(tool_word_split, c.split) << c.line;
        EXPECT_EQ(tool_word_offset_digits, c.digits) << c.line;
    }
    dialect_heidenhain = 1;
    read("ATC TYPE = WAIT\n");
    EXPECT_EQ(atc_type, ATC_DIRECT);
}

TEST_F(MachineFileTest, RotaryTypeSetsToolBasePointUnlessGiven) {
    read("ROTARY TYPE = HEAD\n");
    EXPECT_EQ(tool_base_point, 5);
    read("ROTARY TYPE = MIX\n");
    EXPECT_EQ(rotary_type, ROTARY_MIX);
    EXPECT_EQ(tool_base_point, 0);
    // A machine without a rotary type after a head machine measures from the tool bottom again.
    read("ROTARY TYPE = HEAD\n");
    read("NAME = three axes\n");
    EXPECT_EQ(tool_base_point, 0);
    // A base point marked as given outranks the 5 a HEAD machine would set.
    tool_base_point = 2;
    tool_base_point_given = 1;
    read("ROTARY TYPE = HEAD\n");
    EXPECT_EQ(tool_base_point, 2);
}

TEST_F(MachineFileTest, PivotsOfTableAndHeadMachines) {
    read("ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nTABLE POSITION = 10, 20, 30\n"
         "TABLE OFFSET = 1, 2, 3\n");
    // The pivot takes the offset in X and Y but not in Z: 10 + 1, 20 + 2 and 30. The sum below it
    // takes Z too, 30 + 3.
    expect_vec(table_second_axis_pivot, 11, 22, 30);
    expect_vec(table_position_plus_offset, 11, 22, 33);
    read("ROTARY TYPE = HEAD\nHEAD POSITION = 0, 0, 100\nHEAD OFFSET = 0, 5, 50\nTOOL HOLDER OFFSET = 12.5\n");
    expect_vec(head_position_plus_offset, 0, 5, 150);
    EXPECT_DOUBLE_EQ(tool_holder_offset, 12.5);
}

TEST_F(MachineFileTest, KeywordValues) {
    read("AXIS DIRECTION = RIGHT-Z,BACK+X\nTABLE TYPE = LATHE\nTABLE2 TYPE = SOMETHING\nHEAD1 TYPE = NO\n"
         "TOOL AND ARBOR = SLIDE\nHEAD AND ARBOR = FIX\nMOVE(Y) = TABLE\nMOVE(Z) = TABLE\n"
         "VIEW CENTER = 1, 2, 3\n");
    EXPECT_EQ(view_code, 21);
    EXPECT_EQ(table1_kind, PART_KIND_LATHE);
    EXPECT_EQ(table2_kind, PART_KIND_NONE);
    EXPECT_EQ(head1_kind, 0);
    EXPECT_EQ(head_kind, 2);
    // SLIDE is stored as 1 and FIX as 2; slot 0 is for tool and arbor, slot 1 for head and arbor,
    // whose two words may come in either order.
    EXPECT_EQ(head_slide_flags[0], 1);
    EXPECT_EQ(head_slide_flags[1], 2);
    EXPECT_EQ(table_moved_axes[0], 0);
    EXPECT_EQ(table_moved_axis_count, 2);
    EXPECT_EQ(machine_view_center_set, 1);
    expect_vec(machine_view_center, 1, 2, 3);
    read("AXIS DIRECTION = LEFT\nARBOR AND HEAD = SLIDE\n");
    EXPECT_EQ(view_code, 0);
    EXPECT_EQ(head_slide_flags[1], 1);
    EXPECT_EQ(table1_kind, PART_KIND_PLANE);  // restored by the read
}

namespace {
std::string g_sync_name;
int32_t g_sync_calls = 0;
// Takes the place of the plugin's name lookup. A plain function pointer cannot carry state, hence
// the globals above record the name and the number of calls.
int32_t sync_get_name(const char* name, int32_t* index) {
    g_sync_name = name;
    ++g_sync_calls;
    return index != nullptr;
}
}  // namespace

TEST_F(MachineFileTest, NameIsCutToTheRecordAndHandedToTheSyncPlugin) {
    sync_get_name_export = sync_get_name;
    g_sync_calls = 0;
    std::string long_name(300, 'n');
    read("NAME = " + long_name + "\r\n");
    EXPECT_EQ(machine_name_length, MACHINE_NAME_MAX);
    EXPECT_EQ(std::strlen(machine_name), size_t(MACHINE_NAME_MAX));
    EXPECT_EQ(g_sync_calls, 1);
    EXPECT_EQ(g_sync_name, std::string(255, 'n'));
    read("NAME");  // a key alone at the end of the file
    EXPECT_EQ(machine_name_length, 0);
}

TEST_F(MachineFileTest, ViewFlagsAndRotationCentreRequests) {
    work_list_dirty.assign(3, 0);
    // The remark counts as a line too, so three lines give three requests. The flags of the work
    // lists were 0 and must now be 1.
    read("NAME = a\n# remark\nROTARY TYPE = HEAD\n");
    EXPECT_EQ(view_rotation_centre_requests, 3);  // once after every line
    EXPECT_EQ(axis_triad_dirty, 1);
    EXPECT_EQ(coordinate_axes_dirty, 1);
    for (uint8_t f : work_list_dirty) EXPECT_EQ(f, 1);
    for (uint8_t f : list_dirty_flags) EXPECT_EQ(f, 1);
}

TEST_F(MachineFileTest, OverlongLineIsNotReadAsTwoLines) {
    // The ROTARY TYPE text starts at offset 1108, behind the cut at 1023, so it has to be dropped
    // with the rest of its line.
    std::string line = "NAME = x" + std::string(1100, ' ') + "ROTARY TYPE = HEAD\nRAPID(Y) = 123\n";
    read(line);
    EXPECT_EQ(rotary_type, ROTARY_NONE);
    EXPECT_FLOAT_EQ(rapid_feedrates[1], 123);
}

TEST_F(MachineFileTest, ZeroOrNegativeRapidRatesAndAccelerationsAreRefused) {
    const int messages = plat_message_count();
    // Three of the four values are refused, with a message apiece. RAPID(Z) after them is valid,
    // so the last message is still the one about the acceleration.
    read("RAPID(X) = 0\nRAPID(Y) = -500\nRAPID ACCELERATION(Z) = 0\nRAPID(Z) = 8000\n");
    EXPECT_FLOAT_EQ(rapid_feedrates[0], 10000);  // the start-up values stay
    EXPECT_FLOAT_EQ(rapid_feedrates[1], 10000);
    EXPECT_FLOAT_EQ(rapid_accelerations[2], 0.1f);
    EXPECT_FLOAT_EQ(rapid_feedrates[2], 8000);
    EXPECT_EQ(plat_message_count(), messages + 3);
    EXPECT_NE(plat_last_message().find("RAPID ACCELERATION(Z) must be above 0"), std::string::npos);
}

TEST_F(MachineFileTest, ZeroOrNegativeAccelerationIsRefusedWithAMessage) {
    read("MAXIMUM ACCELERATION(X) = 0.4\n");
    ASSERT_FLOAT_EQ(max_accelerations[0], 0.4f);
    const int before = plat_message_count();
    // Both spellings of the key refuse the value with a message, and the array stays above 0.
    read("MAXIMUM ACCELERATION(X) = 0\nACCELERATION(Y) = -1\n");
    EXPECT_EQ(plat_message_count() - before, 2);
    EXPECT_GT(max_accelerations[0], 0.0f);
    EXPECT_GT(max_accelerations[1], 0.0f);
}

}  // namespace machine_file_reader_test
