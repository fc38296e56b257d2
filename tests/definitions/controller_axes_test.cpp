#include "controller_test_util.h"
#include "definitions/controller.h"
#include "run/modal_state.h"

namespace controller_axes_test {

using ctltest::ControllerFiles;

TEST_F(ControllerFiles, PlaneCodesFromAxisLetters)
{
    struct Case {
        const char* text;
        const char* letters;
        int32_t xy, zx, yz;
        int32_t first, second, normal;
    } cases[] = {
        {"", "XYZ", 17, 18, 19, 0, 1, 2},
        {"X-CODE Y\nY-CODE X\n", "YXZ", -17, -19, -18, 0, 1, 2},
        {"X-CODE -X\n", "XYZ", -17, -18, 19, 0, 1, 2},
        {"X-CODE Z\nZ-CODE X\n", "ZYX", -19, -18, -17, 1, 2, 0},
        {"CHAR(X)=U\n", "UYZ", 17, 18, 19, 0, 1, 2},
        {"x-code=-z\n", "XYX", -17, 19, -17, 1, 2, 0},
    };
    for (const Case& c : cases) {
        load(c.text);
        EXPECT_EQ(std::string(machine_axis_letters, 3), c.letters) << c.text;
        EXPECT_EQ(plane_code_xy, c.xy) << c.text;
        EXPECT_EQ(plane_code_zx, c.zx) << c.text;
        EXPECT_EQ(plane_code_yz, c.yz) << c.text;
        EXPECT_EQ(xy_plane_first_axis, c.first) << c.text;
        EXPECT_EQ(xy_plane_second_axis, c.second) << c.text;
        EXPECT_EQ(xy_plane_normal_axis, c.normal) << c.text;
    }
}

TEST_F(ControllerFiles, SwappedAxesMoveToolLengthAndPlane)
{
    load("X-CODE Z\nZ-CODE X\n");
    EXPECT_EQ(arc_centre_letters[0], 'K');
    EXPECT_EQ(arc_centre_letters[2], 'I');
    EXPECT_EQ(tool_length_axis, 0);
    // Program G17 is mapped to the machine plane of axes 1 and 2 (no code equals 17 there).
    EXPECT_EQ(active_plane, -19);
    EXPECT_EQ(plane_normal_axis, 0);
}

TEST_F(ControllerFiles, LettersAndRotaryNegation)
{
    load("CHAR(X)=U\nROTARY1 CHAR=B\nB-CODE -B\nROTARY2 CHAR=c\nC-CODE=-C\nA-CODE=-A\n");
    EXPECT_EQ(axis_chars[0], 'U');
    EXPECT_EQ(axis_label_table[0][0], '\t');
    EXPECT_EQ(axis_label_table[0][1], 'U');
    EXPECT_EQ(axis_label_table[0][2], '\0');
    EXPECT_EQ(axis_label_table[3][1], 'B');
    EXPECT_EQ(axis_label_table[4][1], 'c');
    EXPECT_EQ(rotary_axis_negated[0], 1);
    EXPECT_EQ(rotary_axis_negated[1], 0);  // lower-case c is not one of A, B, C
    EXPECT_EQ(rotary_code_negated[0], 1);
    EXPECT_EQ(rotary_code_negated[2], 1);

    load("ROTARY1 ROUTE=SHORTEST\nROTARY2 RANGE=-10.5,370\nANGLE DECISION=FANUC-2\n");
    EXPECT_EQ(rotary_code_negated[0], 0);
    EXPECT_EQ(rotary_route_shortest_default[0], 1);
    EXPECT_EQ(rotary_stroke_flags[0], 1);
    EXPECT_EQ(rotary_range_set[1], 1);
    EXPECT_EQ(rotary_ranges[1][0], -10.5);
    EXPECT_EQ(rotary_ranges[1][1], 370.0);
    EXPECT_EQ(angle_decision_fanuc2, 1);

    // Ranges keep their values across reads; only the flag is cleared.
    load("");
    EXPECT_EQ(rotary_range_set[1], 0);
    EXPECT_EQ(rotary_ranges[1][1], 370.0);
}

// A letter key whose value is empty names no letter: the line end is never taken for one, so the
// axis keeps its letter and the plane codes stay those of X, Y and Z.
TEST_F(ControllerFiles, LetterKeysWithoutALetterAreIgnored)
{
    load("CHAR(X)=\nCHAR(Y)  \r\nROTARY1 CHAR=\nINC-X CHAR\nSPINDLE CONTROL =\nCHAR(Z)");
    EXPECT_EQ(std::string(axis_chars, 3), "XYZ");
    EXPECT_EQ(std::string(machine_axis_letters, 3), "XYZ");
    EXPECT_EQ(plane_code_xy, 17);
    EXPECT_EQ(plane_code_zx, 18);
    EXPECT_EQ(plane_code_yz, 19);
    EXPECT_EQ(rotary_axis_letters[0], ' ');
    EXPECT_EQ(axis_label_table[0][1], 'X');
    EXPECT_EQ(incremental_axis_letters[0], 0);
    EXPECT_EQ(spindle_control_enabled, 0);
    EXPECT_EQ(spindle_control_letter, ' ');
}

}  // namespace controller_axes_test
