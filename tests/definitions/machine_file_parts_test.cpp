// Part model lines of the machine file: names, offsets, lists and their bounds.
#include "machine_file_test_support.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "platform/platform.h"

namespace machine_file_parts_test {

using mtltest::MachineFileTest;

namespace {

// Supplies two STL cubes, edge 1 and edge 2, with a corner at the origin, so a mesh's lowest
// corner equals its offset and its highest corner tells which model was loaded. The files must
// exist because a name without a file is dropped. The base SetUp runs first, since scratch belongs
// to the base class.
class PartLinesTest : public MachineFileTest {
protected:
    void SetUp() override {
        MachineFileTest::SetUp();
        model = scratch.write("m.stl", mtltest::stl_text(mtltest::box(0, 0, 0, 1, 1, 1)));
        model2 = scratch.write("m2.stl", mtltest::stl_text(mtltest::box(0, 0, 0, 2, 2, 2)));
    }
    std::string model, model2;
};

}  // namespace

TEST_F(PartLinesTest, OffsetLineIsNotTakenForANameLine) {
    // HEAD MODEL is also the start of HEAD MODEL OFFSET, so a match on the shorter key alone would
    // take the offset line for a name. The offset comes first to show that the name line after it
    // leaves it in place.
    read("HEAD MODEL OFFSET = 0,0,100\nHEAD MODEL = " + model + "\n");
    EXPECT_EQ(head_model_name, model);
    EXPECT_DOUBLE_EQ(head_model_offset[2], 100);
    read("HEAD(XYZ) MODEL OFFSET = 1,2,3\nHEAD(XYZ) MODEL = " + model2 + "\n");
    EXPECT_EQ(head_model_name, model2);
    EXPECT_DOUBLE_EQ(head_model_offset[0], 1);
}

TEST_F(PartLinesTest, EveryKeyFillsItsPart) {
    // Each row ties a key to the global name and offset it must fill. Two-letter head keys appear
    // in both orders, such as HEAD(XY) and HEAD(YX), and lead to the same part.
    struct Case {
        const char* key;
        std::string* name;
        double* offset;
    };
    const Case cases[] = {
        {"TABLE", &table_model_name, table_model_offset},
        {"TABLE(X)", &table_x_model_name, table_x_model_offset},
        {"TABLE(Y)", &table_y_model_name, table_y_model_offset},
        {"TABLE(Z)", &table_z_model_name, table_z_model_offset},
        {"TABLE1", &table1_model_name, table1_model_offset},
        {"TABLE2", &table2_model_name, table2_model_offset},
        {"HEAD", &head_model_name, head_model_offset},
        {"HEAD(X)", &head_x_model_name, head_x_model_offset},
        {"HEAD(Y)", &head_y_model_name, head_y_model_offset},
        {"HEAD(Z)", &head_z_model_name, head_z_model_offset},
        {"HEAD(XY)", &head_xy_model_name, head_xy_model_offset},
        {"HEAD(YX)", &head_xy_model_name, head_xy_model_offset},
        {"HEAD(YZ)", &head_yz_model_name, head_yz_model_offset},
        {"HEAD(ZY)", &head_yz_model_name, head_yz_model_offset},
        {"HEAD(ZX)", &head_zx_model_name, head_zx_model_offset},
        {"HEAD(XZ)", &head_zx_model_name, head_zx_model_offset},
        {"HEAD1", &head1_model_name, head1_model_offset},
        {"HEAD2", &head2_model_name, head2_model_offset},
    };
    for (const Case& c : cases) {
        read(std::string(c.key) + " MODEL OFFSET = 7, -8, 9.5\n" + c.key + " MODEL = " + model + "\n");
        EXPECT_EQ(*c.name, model) << c.key;
        EXPECT_DOUBLE_EQ(c.offset[0], 7) << c.key;
        EXPECT_DOUBLE_EQ(c.offset[1], -8) << c.key;
        EXPECT_DOUBLE_EQ(c.offset[2], 9.5) << c.key;
        EXPECT_EQ(part_any_model_named(), 1) << c.key;
    }
    // A file without model lines empties the names left by the last case.
    read("NAME = none\n");
    EXPECT_EQ(part_any_model_named(), 0);
}

TEST_F(PartLinesTest, OneViceOffsetServesEveryVice) {
    pair_check_modes[PAIR_TOOL_VICE] = 0;  // vices load whatever the modes
    // One offset line comes before two vices: it counts once, yet both slots end up with it. The
    // second cube reaches from 30 to 32 in Z.
    read("VICE MODEL OFFSET = 10, 20, 30\nVICE MODEL = " + model + "\nVICE MODEL = " + model2 + "\n");
    ASSERT_EQ(vice_model_count, 2);
    EXPECT_EQ(vice_offset_count, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(vice_model_offsets[i][2], 30) << i;
        // the meshes are read at the offsets they end up with
        EXPECT_DOUBLE_EQ(vice_meshes[i].min_corner[0], 10) << i;
        EXPECT_DOUBLE_EQ(vice_meshes[i].min_corner[2], 30) << i;
    }
    EXPECT_DOUBLE_EQ(vice_meshes[1].max_corner[2], 32);
}

TEST_F(PartLinesTest, MissingListModelIsReportedAndItsSlotReused) {
    int before = plat_message_count();
    // The missing model gives one message and uses up no slot, so the next one lands in slot 0.
    read("BASIC MODEL = " + scratch.file("nothing.stl") + "\nBASIC MODEL = " + model + "\n");
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_NE(plat_last_message().find("nothing.stl"), std::string::npos);
    EXPECT_EQ(basic_model_count, 1);
    EXPECT_EQ(basic_model_names[0], model);
    // For a single part the later line wins even when its file is missing: the name set by the
    // first line is gone.
    read("TABLE MODEL = " + model + "\nTABLE MODEL = " + scratch.file("gone.stl") + "\n");
    EXPECT_TRUE(table_model_name.empty());
}

TEST_F(PartLinesTest, ListsAndVicesOffsetsAreBounded) {
    std::string text;
    for (int i = 0; i < 7; ++i) text += "VICE MODEL = " + model + "\n";
    for (int i = 0; i < 6; ++i) text += "VICE MODEL OFFSET = " + std::to_string(i) + ", 0, 0\n";
    for (int i = 0; i < 6; ++i) text += "BASIC MODEL = " + model + "\n";
    int before = plat_message_count();
    read(text);
    EXPECT_EQ(vice_model_count, PART_MODEL_LIST_MAX);
    EXPECT_EQ(vice_offset_count, PART_MODEL_LIST_MAX);
    EXPECT_EQ(basic_model_count, PART_MODEL_LIST_MAX);
    // Five fit in a list: 7 vices leave 2 over, 6 offsets 1 and 6 basic models 1, so four
    // messages.
    EXPECT_EQ(plat_message_count(), before + 2 + 1 + 1);  // two vices, one offset, one basic model
    // Slot 4 holds the fifth offset line; the refused sixth, with 5 in X, has not overwritten it.
    EXPECT_DOUBLE_EQ(vice_model_offsets[4][0], 4);
}

TEST_F(PartLinesTest, NameRules) {
    // Last line without a line end keeps its whole name.
    read("TABLE MODEL = " + model);
    EXPECT_EQ(table_model_name, model);
    // Too long a name is reported and dropped; an empty name leaves the part without a model.
    int before = plat_message_count();
    // One message covers both lines: the 300 characters are reported, the empty name is not.
    read("HEAD MODEL = " + std::string(300, 'x') + "\nHEAD1 MODEL =\n");
    EXPECT_EQ(plat_message_count(), before + 1);
    EXPECT_TRUE(head_model_name.empty());
    EXPECT_TRUE(head1_model_name.empty());
    // A relative name is found next to the machine file.
    scratch.write("models/part.stl", mtltest::stl_text(mtltest::box(0, 0, 0, 1, 1, 1)));
    read("HEAD2 MODEL = models/part.stl\n", "sub.mtl");
    EXPECT_EQ(head2_model_name, scratch.folder() + "models/part.stl");
}

TEST_F(PartLinesTest, ClearingNamesKeepsAVicePickedByTheUser) {
    read("VICE MODEL OFFSET = 1, 2, 3\nVICE MODEL = " + model + "\nTABLE MODEL OFFSET = 4, 5, 6\n"
         "HEAD MODEL OFFSET = 7, 8, 9\nBASIC MODEL = " + model + "\n");
    vice_chosen_by_user = 1;
    // With 0 the vice and its offset survive because the user flag is set, while the basic models
    // and the head offset are cleared.
    part_clear_model_names(0);
    EXPECT_EQ(vice_model_count, 1);
    EXPECT_EQ(vice_model_names[0], model);
    EXPECT_DOUBLE_EQ(vice_model_offsets[0][2], 3);
    EXPECT_EQ(basic_model_count, 0);
    EXPECT_DOUBLE_EQ(table_model_offset[0], 4);  // table offsets stay
    EXPECT_DOUBLE_EQ(head_model_offset[0], 0);
    EXPECT_EQ(vice_chosen_by_user, 1);
    // With 1 the vice goes despite the flag, and the flag is reset too.
    part_clear_model_names(1);
    EXPECT_EQ(vice_model_count, 0);
    EXPECT_EQ(vice_offset_count, 0);
    EXPECT_EQ(vice_chosen_by_user, 0);
    vice_model_count = 1;
    part_clear_model_names(0);  // no vice chosen by the user: cleared
    EXPECT_EQ(vice_model_count, 0);
}

}  // namespace machine_file_parts_test
