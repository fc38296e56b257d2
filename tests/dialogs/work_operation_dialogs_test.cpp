// The dialogs of the work commands on their models: delete/ignore, difference painting, move,
// offset, rotate, the XYZ cut and the pen colour removal. Answers are typed into the models as a
// user would, then OK or Cancel.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_model.h"
#include "dialogs/pen_removal_dialog.h"
#include "dialogs/work_operation_dialogs.h"
#include "dialogs/xyz_cut_dialog.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/run_state.h"
#include "workfiles/xyz_cut.h"
#include "workfiles/work_load_settings.h"
#include "workmodel/work_model.h"

namespace work_operation_dialogs_test {

namespace {

// Drives the dialogs of the work commands through their models: a test puts known values into the
// program's global settings, sets up and opens a model, enters answers, presses OK or Cancel and
// compares the globals. The base fixture gives the tests known starting values and puts the saved
// globals back afterwards; the XYZ cut fixture extends it with a block to cut. Warnings arrive
// through the message handler, which appends them to this list, so a test can check both that one
// appeared and that none did.
std::vector<std::string> shown;
void record(int, const std::string& caption, const std::string& text) { shown.push_back(caption + ": " + text); }

// The member initialisers copy the globals while the fixture object is constructed. googletest
// builds a new object for each test and calls SetUp after that, so the copies hold the values from
// before SetUp overwrites them. A test that changes a global not copied here has to restore it
// itself.
struct WorkOperationDialogs : testing::Test {
  AxisPosition offset = active_work_offset;
  int32_t rotated = table_placement_rotated, input = input_in_work_coordinates, rotation = rotation_in_work_coordinates;
  int32_t area = difference_area, by_pen = difference_colour_by_pen, pen = difference_pen_number;
  int32_t clear_first = difference_clear_colours_first, english = ui_english, ignored = work_ignored;
  double margin = difference_margin, width = difference_emphasis_range, distance = work_offset_distance;
  void SetUp() override {
    shown.clear();
    plat_set_message_handler(record);
    // The warning text is compared word for word in English.
    ui_english = 1;
    active_work_offset = AxisPosition{};
    table_placement_rotated = 0;
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    active_work_offset = offset;
    table_placement_rotated = rotated;
    input_in_work_coordinates = input;
    rotation_in_work_coordinates = rotation;
    difference_area = area;
    difference_colour_by_pen = by_pen;
    difference_pen_number = pen;
    difference_clear_colours_first = clear_first;
    difference_margin = margin;
    difference_emphasis_range = width;
    work_offset_distance = distance;
    work_ignored = ignored;
    ui_english = english;
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
    work_model_reset();
  }
};

}  // namespace

TEST_F(WorkOperationDialogs, DifferencePenNumberMustBe1To15OnlyWhenThePenColourIsChosen) {
  // The range is checked only with colour 1: 0 and 16 are refused, while the limits 1 and 15 pass.
  // With colour 0 even 16 and -3 are accepted.
  struct Case {
    int32_t colour;
    const char* pen;
    int32_t accepted;
  } cases[] = {{1, "16", 0}, {1, "0", 0}, {1, "15", 1}, {1, "1", 1}, {0, "16", 1}, {0, "-3", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("colour ") + std::to_string(c.colour) + " pen " + c.pen);
    shown.clear();
    // No case types 5, so finding 5 after a refused OK proves that nothing was stored.
    difference_pen_number = 5;
    difference_colour_by_pen = 0;
    DialogModel m;
    dlg_setup_work_operation(m, WORK_OPERATION_DIFFERENCE);
    dlg_open(m);
    dlg_set_choice(m, WORKOP_ID_COLOUR, c.colour);
    EXPECT_EQ(dlg_value(m, WORKOP_ID_PEN)->enabled, c.colour);
    // The text is set even while the field is disabled; the colour 0 cases rely on this to get 16
    // and -3 to the OK step.
    dlg_set_text(m, WORKOP_ID_PEN, c.pen);
    EXPECT_EQ(dlg_ok(m), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(difference_pen_number, std::stoi(c.pen));  // stored also with "Penki"
      EXPECT_EQ(difference_colour_by_pen, c.colour);
    } else {
      // The assertion ends the test on a wrong count, so shown[0] is not read from an empty list.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], "Warning: Pen No = 1-15");
      EXPECT_EQ(m.result, -1);  // stays open
      EXPECT_EQ(difference_pen_number, 5);
    }
  }
}

TEST_F(WorkOperationDialogs, DifferenceKeepColourIsTheInverseOfClearingFirst) {
  // The box shows the opposite of the setting: 1 opens it unchecked, and the toggle to checked is
  // stored as 0.
  difference_clear_colours_first = 1;
  DialogModel m;
  dlg_setup_work_operation(m, WORK_OPERATION_DIFFERENCE);
  dlg_open(m);
  EXPECT_EQ(dlg_choice(m, WORKOP_ID_KEEP_COLOURS), 0);
  dlg_toggle(m, WORKOP_ID_KEEP_COLOURS);
  dlg_set_choice(m, WORKOP_ID_AREA, -1);
  dlg_set_text(m, WORKOP_ID_MARGIN, "0.25");
  ASSERT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(difference_clear_colours_first, 0);
  EXPECT_EQ(difference_area, -1);
  EXPECT_DOUBLE_EQ(difference_margin, 0.25);
  // Cancel stores nothing.
  dlg_setup_work_operation(m, WORK_OPERATION_DIFFERENCE);
  // The second set-up takes its values from the globals again, so the 0 just stored shows as a
  // checked box. Toggling it would store 1 on OK, which is why a 0 after Cancel is meaningful.
  dlg_open(m);
  EXPECT_EQ(dlg_choice(m, WORKOP_ID_KEEP_COLOURS), 1);
  dlg_toggle(m, WORKOP_ID_KEEP_COLOURS);
  dlg_cancel(m);
  EXPECT_EQ(difference_clear_colours_first, 0);
}

TEST_F(WorkOperationDialogs, MovePairIsGreyedUnlessTheTablePlacementIsRotated) {
  for (int32_t rotated_table : {0, 1}) {
    table_placement_rotated = rotated_table;
    active_work_offset = AxisPosition{{10, 0, 0, 0, 0}};  // a work offset alone does not enable it
    DialogModel m;
    dlg_setup_work_operation(m, WORK_OPERATION_MOVE);
    dlg_open(m);
    EXPECT_EQ(dlg_value(m, WORKOP_ID_MOVE_COORDINATES)->enabled, rotated_table);
    EXPECT_EQ(m.topmost, 1);
    // The ids of the three shift fields are consecutive, so adding 2 reaches the field stored in
    // work_move_shift[2].
    dlg_set_text(m, WORKOP_ID_MOVE_X + 2, "-2.5");
    ASSERT_EQ(dlg_ok(m), 1);
    EXPECT_DOUBLE_EQ(work_move_shift[2], -2.5);
  }
}

TEST_F(WorkOperationDialogs, RotateStoresTheAngleInSinglePrecisionAndOffsetItsValues) {
  DialogModel m;
  dlg_setup_work_operation(m, WORK_OPERATION_ROTATE);
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, WORKOP_ID_ROTATION_ANGLE)->text, "  90.000");
  dlg_set_choice(m, WORKOP_ID_ROTATION_AXIS, 1);
  dlg_set_choice(m, WORKOP_ID_ROTATION_COORDINATES, 1);
  dlg_set_text(m, WORKOP_ID_ROTATION_ANGLE, "0.1");
  ASSERT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(work_rotation_axis, 1);
  EXPECT_EQ(rotation_in_work_coordinates, 1);
  // 0.1 has no exact binary form: the float widened to double is about 0.1000000015, which differs
  // from the double 0.1. The exact comparison therefore fails if the angle is kept in double
  // precision.
  EXPECT_EQ(work_rotation_angle, static_cast<double>(0.1f));

  dlg_setup_work_operation(m, WORK_OPERATION_OFFSET);
  dlg_open(m);
  dlg_set_choice(m, WORKOP_ID_OFFSET_DIRECTION, 3);
  dlg_set_text(m, WORKOP_ID_OFFSET_DISTANCE, "-1.5");
  ASSERT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(work_offset_direction, 3);
  EXPECT_DOUBLE_EQ(work_offset_distance, -1.5);

  // The cancelled round has 2 chosen, yet the setting must remain 0. The next round opens the same
  // model without a new set-up, and its OK stores 1.
  dlg_setup_work_operation(m, WORK_OPERATION_DELETE_IGNORE);
  work_ignored = 0;
  dlg_open(m);
  dlg_set_choice(m, WORKOP_ID_IGNORE, 2);
  dlg_cancel(m);
  EXPECT_EQ(work_ignored, 0);
  dlg_open(m);
  dlg_set_choice(m, WORKOP_ID_IGNORE, 1);
  ASSERT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(work_ignored, 1);
}

namespace {

// A block from (0.0004, 0, -10) to (20.0004, 10, 0) at pitch 1: its X bounds are not shown exactly.
struct XyzCutDialogTest : WorkOperationDialogs {
  // The base fixture does not save this setting, so it is kept here and put back in TearDown.
  int32_t remove = xyz_cut_remove_range;
  void SetUp() override {
    WorkOperationDialogs::SetUp();
    work_model_reset();
    const double box[6] = {0.0004, 0, -10, 20.0004, 10, 0};
    work_models[current_work_index].level_count = 1;
    // A fatal failure in SetUp makes googletest skip the test body, so no cut test runs without
    // its block.
    ASSERT_EQ(work_create_box(work_models[current_work_index], box, 1.0), 1);
    input_in_work_coordinates = 0;
    xyz_cut_remove_range = 0;
  }
  void TearDown() override {
    xyz_cut_remove_range = remove;
    WorkOperationDialogs::TearDown();
  }
  static std::string text(XyzCutDialog& d, int32_t id) { return dlg_value(d.model, id)->text; }
};

}  // namespace

TEST_F(XyzCutDialogTest, OpensWithTheExtentRoundedOutwardAndOkWithoutEditsCutsNothing) {
  XyzCutDialog d;
  dlg_setup_xyz_cut(d);
  dlg_open(d.model);
  EXPECT_EQ(text(d, XYZ_ID_MIN_X), "   0.000");  // already below the true minimum 0.0004
  // 20.0004 to the nearest thousandth is 20.000, which would lie inside the block and trim it.
  // Rounding outward gives 20.001.
  EXPECT_EQ(text(d, XYZ_ID_MAX_X), "  20.001");
  EXPECT_EQ(text(d, XYZ_ID_MAX_Z), "   0.000");
  EXPECT_EQ(text(d, XYZ_ID_MIN_Z), " -10.000");
  // With no offset and no table rotation the two systems coincide.
  EXPECT_EQ(dlg_value(d.model, XYZ_ID_COORDINATES)->enabled, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(xyz_cut_bound_inside[k], 0) << k;
  EXPECT_LE(xyz_cut_min_corner[0], 0.0004);
  EXPECT_GE(xyz_cut_max_corner[0], 20.0004);
}

TEST_F(XyzCutDialogTest, LoweringOnlyZmaxSetsOnlyItsFlagAndTheRemoveChoiceIsStored) {
  XyzCutDialog d;
  dlg_setup_xyz_cut(d);
  dlg_open(d.model);
  dlg_set_text(d.model, XYZ_ID_MAX_Z, "-4");
  dlg_toggle(d.model, XYZ_ID_REMOVE);
  ASSERT_EQ(dlg_ok(d.model), 1);
  // Flags come in pairs per axis, minimum before maximum, so index 5 is the maximum of Z. -4 lies
  // between -10 and 0 and therefore cuts.
  const int32_t expected[6] = {0, 0, 0, 0, 0, 1};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(xyz_cut_bound_inside[k], expected[k]) << k;
  EXPECT_DOUBLE_EQ(xyz_cut_max_corner[2], -4.0);
  EXPECT_EQ(xyz_cut_remove_range, 1);
}

TEST_F(XyzCutDialogTest, SwitchingCoordinatesDropsTypedValuesAndShowsTheExtentInTheNewSystem) {
  active_work_offset = AxisPosition{{100, 0, 5, 0, 0}};
  // The fixtures do not save the table placement offset, so the test copies it and restores it at
  // the end.
  const double kept[3] = {table_placement_offset[0], table_placement_offset[1], table_placement_offset[2]};
  table_placement_offset[0] = 100;
  table_placement_offset[1] = 0;
  table_placement_offset[2] = 5;
  XyzCutDialog d;
  dlg_setup_xyz_cut(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_value(d.model, XYZ_ID_COORDINATES)->enabled, 1);
  dlg_set_text(d.model, XYZ_ID_MAX_Z, "-4");
  dlg_set_choice(d.model, XYZ_ID_COORDINATES, 1);
  // The block's top at 0 becomes 0 - 5 = -5 in the new system. The typed -4 is neither kept nor
  // converted, which would have given -9.
  EXPECT_EQ(text(d, XYZ_ID_MAX_Z), "  -5.000");
  EXPECT_EQ(text(d, XYZ_ID_MIN_Z), " -15.000");
  EXPECT_EQ(text(d, XYZ_ID_MAX_X), " -80.000");  // -79.9996, no outward rounding after a switch
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(input_in_work_coordinates, 1);
  EXPECT_EQ(xyz_cut_in_work_coordinates, 1);
  // max X as shown, -80.000, lies inside the extent's -79.9996: that bound cuts.
  EXPECT_EQ(xyz_cut_bound_inside[1], 1);
  for (int32_t k = 0; k < 3; ++k) table_placement_offset[k] = kept[k];
}

TEST_F(WorkOperationDialogs, PenRemovalFlagsFollowBoxesSwatchesAndCheckAll) {
  DialogModel m;
  // Leftovers from an earlier use are planted so that the clearing at opening can be seen.
  pen_removal_flags[4] = 1;
  pen_strip_code = 9;
  dlg_setup_pen_removal(m);
  dlg_open(m);
  for (int32_t f : pen_removal_flags) EXPECT_EQ(f, 0);  // cleared at opening
  EXPECT_EQ(pen_strip_code, 0);
  // Pen 3 by its box, pen 7 by its swatch.
  dlg_pen_removal_click(m, dlg_pen_check_id(3));
  dlg_pen_removal_click(m, dlg_pen_swatch_id(7));
  EXPECT_EQ(dlg_choice(m, dlg_pen_check_id(7)), 1);
  ASSERT_EQ(dlg_ok(m), 1);
  // Pens count from 1 and flags from 0, so pens 3 and 7 sit at indexes 2 and 6.
  for (int32_t pen = 1; pen <= 15; ++pen) EXPECT_EQ(pen_removal_flags[pen - 1], pen == 3 || pen == 7 ? 1 : 0) << pen;
  EXPECT_EQ(pen_strip_code, 0);

  // "Check All" chooses all fifteen; clicking it again clears them.
  dlg_setup_pen_removal(m);
  dlg_open(m);
  dlg_pen_removal_click(m, PEN_REMOVAL_ID_CHECK_ALL);
  for (int32_t pen = 1; pen <= 15; ++pen) EXPECT_EQ(dlg_choice(m, dlg_pen_check_id(pen)), 1);
  ASSERT_EQ(dlg_ok(m), 1);
  // The code becomes 16 once all fifteen pens are chosen; the two pens chosen earlier left it at
  // 0.
  EXPECT_EQ(pen_strip_code, 16);

  // All fifteen one by one give 16 too, with "Check All" left unchecked.
  dlg_setup_pen_removal(m);
  dlg_open(m);
  for (int32_t pen = 1; pen <= 15; ++pen) dlg_pen_removal_click(m, dlg_pen_check_id(pen));
  // The code follows from the fifteen boxes, not from the state of "Check All".
  EXPECT_EQ(dlg_choice(m, PEN_REMOVAL_ID_CHECK_ALL), 0);
  ASSERT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(pen_strip_code, 16);

  // Cancel leaves the flags as they were chosen.
  dlg_setup_pen_removal(m);
  dlg_open(m);
  dlg_pen_removal_click(m, dlg_pen_swatch_id(15));
  dlg_cancel(m);
  // A click writes its flag at once, so pen 15 stays set after Cancel. The strip code is cleared
  // at opening and set only by OK, so the 16 from the previous round is gone.
  EXPECT_EQ(pen_removal_flags[14], 1);
  EXPECT_EQ(pen_strip_code, 0);
}

}  // namespace work_operation_dialogs_test
