// The machine file read after a controller file: letters, negation and dialect from the controller.
#include <filesystem>

#include "machine_file_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/platform.h"

namespace machine_file_controller_test {

using mtltest::MachineFileTest;

namespace {

// Order matters in these tests: read_controller() first sets letters, signs and dialect, then
// read() from the base class parses a machine file on top of that state. A failed ASSERT in
// read_controller() leaves just the helper, and the test body goes on.
class ControllerThenMachineTest : public MachineFileTest {
protected:
    void read_controller(const std::string& text) {
        ctl_read_controller_file_at(scratch.write("controller.ctl", text));
        ASSERT_EQ(controller_file_loaded, 1);
    }
};

}  // namespace

TEST_F(ControllerThenMachineTest, ControllerRotaryLetterIsKept) {
    read_controller("ROTARY1 CHAR = W\n");
    // Y fixes the axis index 1, while the letter W from the controller stays, so the stroke and
    // route lines address that axis as W. Slots 0 to 2 are the linear axes, 3 and 4 the rotary
    // ones.
    read("ROTARY AXIS1 = Y\nROTARY AXIS2 = C\nSTROKE RANGE(W) = -10, 10\nSTROKE RANGE(C) = -1, 1\n"
         "TOOL CHANGE POSITION = 0,0,0,0,0\nTOOL CHANGE ROUTE = ZW-XY\n");
    EXPECT_EQ(rotary_axis1_index, 1);
    EXPECT_EQ(rotary_axis_letters[0], 'W');
    EXPECT_EQ(rotary_axis_letters[1], 'C');
    EXPECT_EQ(stroke_config_flags[0][3], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][3][0], -10);
    EXPECT_EQ(stroke_config_flags[0][4], 1);
    ASSERT_EQ(tool_change_route_length, 2);
    EXPECT_EQ(tool_change_steps[0].move[3], 1);
}

TEST_F(ControllerThenMachineTest, RotaryNegationFollowsTheLettersTheMachineSets) {
    // B is not yet tied to an axis here; the sign reaches slot 0 once the machine file names B as
    // axis 1.
    read_controller("B-CODE = -B\n");
    read("ROTARY AXIS1 = B\nROTARY AXIS2 = C\n");
    EXPECT_EQ(rotary_axis_negated[0], 1);
    EXPECT_EQ(rotary_axis_negated[1], 0);
}

TEST_F(ControllerThenMachineTest, HeidenhainControllerForcesDirectToolChange) {
    read_controller("PRODUCT = HEIDENHAIN\n");
    read("ATC TYPE = WAIT\n");
    EXPECT_EQ(atc_type, ATC_DIRECT);
}

TEST_F(ControllerThenMachineTest, StrokeLettersFollowTheControllerAxisLetters) {
    read_controller("CHAR(X) = U\n");
    // U now means X and fills slot 0. The X line matches no axis letter, so -2, 2 does not replace
    // -1, 1.
    read("STROKE RANGE(U) = -1, 1\nSTROKE RANGE(X) = -2, 2\n");
    EXPECT_EQ(stroke_config_flags[0][0], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][0][0], -1);
}

// Every sample controller file followed by every sample machine file.
TEST_F(ControllerThenMachineTest, SampleControllerAndMachineFiles) {
    std::vector<std::filesystem::path> controllers, machines;
    for (const auto& e : std::filesystem::directory_iterator(ZORVEK_SAMPLES_DIR)) {
        if (e.path().extension() == ".ctl") controllers.push_back(e.path());
        if (e.path().extension() == ".mtl") machines.push_back(e.path());
    }
    // Without this an empty samples folder would let the loops below pass without a check.
    ASSERT_GE(machines.size(), 4u);
    controllers.push_back(std::filesystem::path());  // and with no controller file
    for (const auto& ctl : controllers) {
        for (const auto& mtl : machines) {
            mtltest::reset_all();
            for (int32_t& m : pair_check_modes) m = 1;
            if (!ctl.empty()) {
                ctl_read_controller_file_at(ctl.string());
                ASSERT_EQ(controller_file_loaded, 1) << ctl;
            }
            // Counted after the controller file, so a message from that file is not blamed on the
            // machine file.
            int before = plat_message_count();
            machine_file_path = mtl.string();
            mtl_read_machine_file(1);
            EXPECT_EQ(machine_file_loaded, 1) << mtl;
            EXPECT_EQ(plat_message_count(), before) << ctl << " " << mtl << ": " << plat_last_message();
            // Machines without rotary axes may leave the letters blank.
            if (rotary_type != ROTARY_NONE) {
                EXPECT_NE(rotary_axis_letters[0], ' ') << mtl;
                EXPECT_NE(rotary_axis_letters[1], ' ') << mtl;
            }
            EXPECT_GE(stroke_config_count, 1) << mtl;
        }
    }
}

}  // namespace machine_file_controller_test
