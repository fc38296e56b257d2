// The sample machine files of samples/ read cleanly and load their part models.
#include <filesystem>

#include "machine_file_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "platform/platform.h"

namespace machine_file_samples_test {

namespace {

class SampleMachineTest : public ::testing::Test {
protected:
    void SetUp() override { mtltest::reset_all(); }
    void TearDown() override { mtltest::reset_all(); }
    void read_sample(const char* name, int32_t mode) {
        for (int32_t& m : pair_check_modes) m = mode;
        machine_file_path = std::string(ZORVEK_SAMPLES_DIR) + "/" + name;
        mtl_read_machine_file(1);
        ASSERT_EQ(machine_file_loaded, 1) << name;
    }
};

}  // namespace

TEST_F(SampleMachineTest, EverySampleReadsWithoutMessagesAndNamesOnlyExistingModels) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZORVEK_SAMPLES_DIR)) {
        if (entry.path().extension() != ".mtl") continue;
        ++files;
        int before = plat_message_count();
        read_sample(entry.path().filename().string().c_str(), 1);
        EXPECT_EQ(plat_message_count(), before) << entry.path() << ": " << plat_last_message();
        EXPECT_EQ(part_any_model_named(), 1) << entry.path();
        EXPECT_GT(machine_name_length, 0) << entry.path();
        EXPECT_GT(vice_meshes[0].count + basic_mesh_count, 0) << entry.path();
        // The tool change brings the tip to the position within the strokes, and the spindle, the
        // longest sample tool's 155 mm (the drill T5 with its holder) higher, stays within Z.
        ASSERT_EQ(tool_change_position_set, 1) << entry.path();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(tool_change_position[k], stroke_ranges[0][k][0]) << entry.path() << " axis " << k;
            EXPECT_LE(tool_change_position[k], stroke_ranges[0][k][1]) << entry.path() << " axis " << k;
        }
        EXPECT_LE(tool_change_position[2] + 155.0, stroke_ranges[0][2][1]) << entry.path();
    }
    EXPECT_GE(files, 4);
}

TEST_F(SampleMachineTest, ThreeAxisDefaultMachine) {
    read_sample("oguma.mtl", 0);
    EXPECT_EQ(rotary_type, ROTARY_NONE);
    EXPECT_EQ(atc_type, ATC_WAIT);
    EXPECT_EQ(stroke_config_count, 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][2][1], 450);
    EXPECT_EQ(tool_change_route_length, 2);
    EXPECT_EQ(vice_meshes[0].count, 36);  // only the vice with every check off
    EXPECT_EQ(table_mesh.count, 0);
    EXPECT_EQ(head_mesh.count, 0);
    read_sample("oguma.mtl", 1);
    EXPECT_EQ(table_mesh.count, 12 * 6);  // the table, the vice's bed and jaws, two parallels
    EXPECT_EQ(head_mesh.count, 24 * 4 + 12);
}

TEST_F(SampleMachineTest, HeadMachine) {
    read_sample("head_5axis.mtl", 1);
    EXPECT_EQ(rotary_type, ROTARY_HEAD);
    EXPECT_EQ(rotary_axis1_index, 2);
    EXPECT_EQ(rotary_axis2_index, 1);
    EXPECT_EQ(rotary_axis_letters[0], 'C');
    EXPECT_EQ(rotary_axis_letters[1], 'B');
    EXPECT_EQ(stroke_config_flags[0][3], 1);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][4][1], 110);
    EXPECT_DOUBLE_EQ(head_position_plus_offset[2], 350);
    ASSERT_EQ(tool_change_route_length, 3);
    EXPECT_EQ(tool_change_steps[1].move[3] + tool_change_steps[1].move[4], 2);
    EXPECT_EQ(head2_mesh.count, 128);
    EXPECT_EQ(head1_mesh.count, 24 * 4 + 12);
    EXPECT_EQ(table1_piece_count, 0);
}

TEST_F(SampleMachineTest, TableMachine) {
    read_sample("table_5axis.mtl", 1);
    EXPECT_EQ(rotary_type, ROTARY_TABLE);
    EXPECT_EQ(atc_type, ATC_WAIT2);
    EXPECT_EQ(stroke_config_count, 2);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][3][0], -120);  // A, resolved after the file
    EXPECT_EQ(stroke_config_flags[0][4], 1);
    EXPECT_DOUBLE_EQ(table_second_axis_pivot[2], -340);  // C turns in XY: Z not offset
    EXPECT_DOUBLE_EQ(table_position_plus_offset[2], -300);  // the round table's top, 300 below home
    EXPECT_DOUBLE_EQ(stroke_ranges[0][2][1], 150);
    EXPECT_EQ(table1_piece_count, TABLE1_PIECE_MAX);
    EXPECT_EQ(mtltest::total_count(table1_meshes, TABLE1_PIECE_MAX), 36);
    EXPECT_EQ(table2_mesh.count, 128);
    EXPECT_EQ(basic_mesh_count, BASIC_PIECE_MAX);
    EXPECT_EQ(mtltest::total_count(basic_meshes, BASIC_PIECE_MAX), 24);
    EXPECT_EQ(head1_mesh.count, 0);  // no swivel head on a table machine
    EXPECT_EQ(table1_kind, PART_KIND_AXIS);
}

TEST_F(SampleMachineTest, MixedMachine) {
    read_sample("mix_5axis.mtl", 1);
    EXPECT_EQ(rotary_type, ROTARY_MIX);
    // A plain changer, as the sample programs' T words call it (T15 is tool 15).
    EXPECT_EQ(atc_type, ATC_DIRECT);
    EXPECT_EQ(tool_word_split, 0);
    EXPECT_DOUBLE_EQ(stroke_ranges[0][2][1], 450);
    EXPECT_EQ(table1_piece_count, 1);
    EXPECT_EQ(table1_meshes[0].count, 128);
    EXPECT_EQ(head1_mesh.count, 24 * 4 + 12);
    EXPECT_EQ(head2_mesh.count, 0);
    EXPECT_EQ(vice_meshes[0].count, 36);
}

// The rotary strokes belong to the axes the machine file names, whatever letters the controller's
// program words use and whichever of the two files was read first: hanuc.ctl calls the first
// rotary axis A and the second C, the head's axes are C (+-360) and B (+-110), the mixed machine's
// B (-30..110) and C.
TEST_F(SampleMachineTest, RotaryStrokesFollowTheMachinesOwnLettersInEitherOrder) {
    struct Case {
        const char* machine;
        double first[2];
        double second[2];
    } cases[] = {{"head_5axis.mtl", {-360, 360}, {-110, 110}},
                 {"mix_5axis.mtl", {-30, 110}, {-99999, 99999}},
                 {"table_5axis.mtl", {-120, 30}, {-99999, 99999}}};
    for (const Case& c : cases) {
        for (int controller_first = 0; controller_first < 2; ++controller_first) {
            SCOPED_TRACE(::testing::Message() << c.machine << (controller_first ? " after" : " before")
                                              << " the controller");
            mtltest::reset_all();
            if (controller_first) ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl");
            read_sample(c.machine, 1);
            if (!controller_first) ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl");
            ASSERT_EQ(stroke_config_flags[0][3], 1);
            ASSERT_EQ(stroke_config_flags[0][4], 1);
            EXPECT_EQ(stroke_ranges[0][3][0], c.first[0]);
            EXPECT_EQ(stroke_ranges[0][3][1], c.first[1]);
            EXPECT_EQ(stroke_ranges[0][4][0], c.second[0]);
            EXPECT_EQ(stroke_ranges[0][4][1], c.second[1]);
        }
    }
}

// The tool-change route names the machine file's own rotary axes too, in either read order: after
// Z, the head turns C and B and the mixed machine B, the trunnion A and C, then X and Y move.
// hanuc.ctl calls the rotary axes A and C, osp.ctl B and C. Each step is written as the axes it
// moves: 0-2 X, Y, Z, 3 the first rotary axis, 4 the second.
TEST_F(SampleMachineTest, ToolChangeRouteFollowsTheMachinesOwnLettersInEitherOrder) {
    struct Case {
        const char* machine;
        const char* controller;
        const char* steps[3];
    } cases[] = {{"head_5axis.mtl", "hanuc.ctl", {"2", "34", "01"}},
                 {"mix_5axis.mtl", "hanuc.ctl", {"2", "3", "01"}},
                 {"table_5axis.mtl", "hanuc.ctl", {"2", "34", "01"}},
                 {"oguma.mtl", "hanuc.ctl", {"2", "01", nullptr}},
                 {"head_5axis.mtl", "osp.ctl", {"2", "34", "01"}},
                 {"mix_5axis.mtl", "osp.ctl", {"2", "3", "01"}},
                 {"table_5axis.mtl", "osp.ctl", {"2", "34", "01"}}};
    for (const Case& c : cases) {
        const std::string controller = std::string(ZORVEK_SAMPLES_DIR) + "/" + c.controller;
        for (int controller_first = 0; controller_first < 2; ++controller_first) {
            SCOPED_TRACE(::testing::Message() << c.machine << (controller_first ? " after " : " before ")
                                              << c.controller);
            mtltest::reset_all();
            if (controller_first) ctl_read_controller_file_at(controller);
            read_sample(c.machine, 1);
            // Read second, the controller leaves the route the machine file built.
            if (!controller_first) ctl_read_controller_file_at(controller);
            int32_t length = 0;
            while (length < 3 && c.steps[length] != nullptr) ++length;
            ASSERT_EQ(tool_change_route_length, length);
            for (int32_t step = 0; step < length; ++step) {
                std::string moved;
                for (int axis = 0; axis < 5; ++axis)
                    if (tool_change_steps[step].move[axis]) moved += static_cast<char>('0' + axis);
                EXPECT_EQ(moved, c.steps[step]) << "step " << step;
            }
        }
    }
    // The letters are those of the machine read last: after the head, oguma.mtl (no ROTARY AXIS
    // lines) names the rotary axes by the controller's letters alone (A and C), so B ends a route.
    mtltest::reset_all();
    ctl_read_controller_file_at(std::string(ZORVEK_SAMPLES_DIR) + "/hanuc.ctl");
    read_sample("head_5axis.mtl", 1);
    read_sample("oguma.mtl", 1);
    ASSERT_EQ(mtl_build_tool_change_route("Z-CB-XY"), 1);
    EXPECT_EQ(tool_change_route_length, 2);
    EXPECT_EQ(tool_change_steps[1].move[4], 1);  // C is the controller's second axis
    EXPECT_EQ(tool_change_steps[1].move[3], 0);
}

}  // namespace machine_file_samples_test
