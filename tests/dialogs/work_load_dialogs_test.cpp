// The dialogs of a work load on their models: the STL read settings and their DMF and DME forms,
// the reverse on load and the rotation on load. Answers are typed into the models as a user would,
// then OK or Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/controller.h"
#include "definitions/import_transform.h"
#include "definitions/settings.h"
#include "definitions/stl_load_rotation.h"
#include "dialogs/dialog_model.h"
#include "dialogs/work_load_dialogs.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "workfiles/work_load_settings.h"

namespace work_load_dialogs_test {

namespace {

std::vector<std::string> shown;
void record(int, const std::string& caption, const std::string& text) { shown.push_back(caption + ": " + text); }

struct WorkLoadDialogsTest : testing::Test {
  AxisPosition offset = active_work_offset;
  int32_t rotated = table_placement_rotated, english = ui_english, import = import_in_work_coordinates;
  int32_t logic = stl_axis_setting;

  void SetUp() override {
    shown.clear();
    plat_set_message_handler(record);
    ui_english = 1;
    active_work_offset = AxisPosition{};
    active_work_offset[0] = 5.0;  // the coordinate choice is offered
    table_placement_rotated = 0;
    cfg_reset_import_transform();
    import_in_work_coordinates = 0;
    stl_axis_setting = 0;
    workfile_reset_load_settings();
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    active_work_offset = offset;
    table_placement_rotated = rotated;
    ui_english = english;
    import_in_work_coordinates = import;
    stl_axis_setting = logic;
    cfg_reset_import_transform();
    workfile_reset_load_settings();
  }
};

TEST_F(WorkLoadDialogsTest, StlSettingsStoreOnlyTheAxesSwitchedOn) {
  import_scale_factors[0] = 2.0;
  import_scale_centre[0] = 7.0;
  import_scale_factors[1] = 3.0;
  import_mirror_planes[2] = 4.0;
  WorkReadSettingsDialog d;
  dlg_setup_work_read_settings(d, WORK_READ_SETTINGS_STL);
  dlg_open(d.model);
  EXPECT_STREQ(d.model.title_en, "Setting to read STL");
  // The fields show the stored values and start greyed while their flags are off.
  EXPECT_EQ(dlg_value(d.model, READSET_ID_RATE_X)->text, " 2.00000");
  EXPECT_EQ(dlg_value(d.model, READSET_ID_CENTRE_X)->text, "  7.0000");
  EXPECT_EQ(dlg_value(d.model, READSET_ID_RATE_X)->enabled, 0);
  EXPECT_EQ(dlg_value(d.model, READSET_ID_PLANE_X + 2)->enabled, 0);
  // Y scale on with new values, X's disabled fields typed over, Z mirror on, logic -Z, workpiece.
  dlg_toggle(d.model, READSET_ID_SCALE_X + 1);
  EXPECT_EQ(dlg_value(d.model, READSET_ID_RATE_X + 1)->enabled, 1);
  EXPECT_EQ(dlg_value(d.model, READSET_ID_CENTRE_X + 1)->enabled, 1);
  dlg_set_text(d.model, READSET_ID_RATE_X + 1, "0.5");
  dlg_set_text(d.model, READSET_ID_CENTRE_X + 1, "-1");
  dlg_set_text(d.model, READSET_ID_RATE_X, "9");
  dlg_toggle(d.model, READSET_ID_MIRROR_X + 2);
  EXPECT_EQ(dlg_value(d.model, READSET_ID_PLANE_X + 2)->enabled, 1);
  dlg_set_text(d.model, READSET_ID_PLANE_X + 2, "12.5");
  dlg_set_choice(d.model, READSET_ID_LOGIC, -3);
  dlg_set_choice(d.model, READSET_ID_COORDINATES, 1);
  // Nothing is stored before OK.
  EXPECT_EQ(import_scale_axes[1], 0);
  EXPECT_EQ(stl_axis_setting, 0);
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(import_scale_axes[0], 0);
  EXPECT_EQ(import_scale_factors[0], 2.0);  // off: kept whatever its field showed
  EXPECT_EQ(import_scale_centre[0], 7.0);
  EXPECT_EQ(import_scale_axes[1], 1);
  EXPECT_EQ(import_scale_factors[1], 0.5);
  EXPECT_EQ(import_scale_centre[1], -1.0);
  EXPECT_EQ(import_mirror_axes[2], 1);
  EXPECT_EQ(import_mirror_planes[2], 12.5);
  EXPECT_EQ(stl_axis_setting, -3);
  EXPECT_EQ(import_in_work_coordinates, 1);
}

TEST_F(WorkLoadDialogsTest, CancelAndARefusedScaleOfZeroStoreNothing) {
  WorkReadSettingsDialog d;
  dlg_setup_work_read_settings(d, WORK_READ_SETTINGS_STL);
  dlg_open(d.model);
  dlg_toggle(d.model, READSET_ID_SCALE_X);
  dlg_set_text(d.model, READSET_ID_RATE_X, "0");
  dlg_set_choice(d.model, READSET_ID_LOGIC, 2);
  EXPECT_EQ(dlg_ok(d.model), 0);
  EXPECT_EQ(d.model.result, -1);  // still open
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("must not be 0"), std::string::npos) << shown[0];
  EXPECT_EQ(import_scale_axes[0], 0);
  EXPECT_EQ(import_scale_factors[0], 1.0);
  EXPECT_EQ(stl_axis_setting, 0);
  EXPECT_EQ(dlg_cancel(d.model), 0);
  EXPECT_EQ(import_scale_axes[0], 0);
  EXPECT_EQ(stl_axis_setting, 0);
}

// The DMF and DME forms edit the coordinate choice only: scale, mirror and logic stay as they were.
TEST_F(WorkLoadDialogsTest, CoordinateOnlyFormsKeepEverythingElse) {
  struct Row {
    int32_t form;
    const char* title_en;
    const char* title_ja;
  } rows[] = {{WORK_READ_SETTINGS_DMF, "Setting to read DMF", "DMF読み込み設定"},
              {WORK_READ_SETTINGS_DME, "Setting to read DME", "DME読み込み設定"}};
  for (const Row& r : rows) {
    import_scale_axes[0] = 1;
    import_scale_factors[0] = 3.0;
    import_mirror_axes[1] = 1;
    import_mirror_planes[1] = -2.0;
    stl_axis_setting = 2;
    import_in_work_coordinates = 0;
    WorkReadSettingsDialog d;
    dlg_setup_work_read_settings(d, r.form);
    dlg_open(d.model);
    EXPECT_STREQ(d.model.title_en, r.title_en);
    EXPECT_STREQ(d.model.title_ja, r.title_ja);
    EXPECT_EQ(dlg_value(d.model, READSET_ID_RATE_X), nullptr);
    EXPECT_EQ(dlg_value(d.model, READSET_ID_LOGIC), nullptr);
    dlg_set_choice(d.model, READSET_ID_COORDINATES, 1);
    ASSERT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(import_in_work_coordinates, 1) << r.form;
    EXPECT_EQ(import_scale_axes[0], 1);
    EXPECT_EQ(import_scale_factors[0], 3.0);
    EXPECT_EQ(import_mirror_axes[1], 1);
    EXPECT_EQ(import_mirror_planes[1], -2.0);
    EXPECT_EQ(stl_axis_setting, 2);
  }
}

TEST_F(WorkLoadDialogsTest, CoordinateChoiceGreyedWhileTheSystemsCoincide) {
  struct Row {
    double offset_x;
    int32_t rotated;
    int32_t enabled;
  } rows[] = {{0.0, 0, 0}, {5.0, 0, 1}, {0.0, 1, 1}};
  for (const Row& r : rows) {
    active_work_offset[0] = r.offset_x;
    table_placement_rotated = r.rotated;
    for (int32_t form : {WORK_READ_SETTINGS_STL, WORK_READ_SETTINGS_DMF, WORK_READ_SETTINGS_DME}) {
      WorkReadSettingsDialog d;
      dlg_setup_work_read_settings(d, form);
      dlg_open(d.model);
      EXPECT_EQ(dlg_value(d.model, READSET_ID_COORDINATES)->enabled, r.enabled) << r.offset_x << " " << r.rotated;
    }
  }
}

// The keep options are greyed for an STL file, yet OK stores them as they were.
TEST_F(WorkLoadDialogsTest, ReverseKeepOptionsGreyedForStl) {
  struct Row {
    int32_t kind;
    int32_t keep_enabled;
  } rows[] = {{WORK_LOAD_KIND_STL, 0}, {WORK_LOAD_KIND_DME, 1}, {WORK_LOAD_KIND_DMF, 1}};
  for (const Row& r : rows) {
    work_file_kind = r.kind;
    load_reverse_direction = 1;
    load_reverse_keep_paint = 1;
    load_reverse_keep_pen_colour = 0;
    LoadReverseDialog d;
    dlg_setup_load_reverse(d);
    dlg_open(d.model);
    EXPECT_EQ(d.model.topmost, 1);
    EXPECT_EQ(d.keep_options_enabled, r.keep_enabled);
    for (int32_t id : {REVERSE_ID_KEEP_PAINT, REVERSE_ID_KEEP_PEN, REVERSE_ID_KEEP_CUT_DIRECTION})
      EXPECT_EQ(dlg_value(d.model, id)->enabled, r.keep_enabled) << r.kind;
    dlg_set_choice(d.model, REVERSE_ID_DIRECTION, 2);
    if (r.keep_enabled) dlg_toggle(d.model, REVERSE_ID_KEEP_PEN);
    ASSERT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(load_reverse_direction, 2);
    EXPECT_EQ(load_reverse_keep_paint, 1);
    EXPECT_EQ(load_reverse_keep_pen_colour, r.keep_enabled);
  }
  // Cancel keeps the stored values.
  LoadReverseDialog d;
  dlg_setup_load_reverse(d);
  dlg_open(d.model);
  dlg_set_choice(d.model, REVERSE_ID_DIRECTION, 1);
  dlg_cancel(d.model);
  EXPECT_EQ(load_reverse_direction, 2);
}

TEST_F(WorkLoadDialogsTest, RotationOffersZForStlFilesOnly) {
  struct Row {
    int32_t kind;
    int32_t z_offered;
    int32_t shown_axis;
  } rows[] = {{WORK_LOAD_KIND_STL, 1, 2},
              {WORK_LOAD_KIND_DMF, 0, 0},
              {WORK_LOAD_KIND_DME, 0, 0},
              {WORK_LOAD_KIND_LOADER_0 + 1, 0, 0}};
  for (const Row& r : rows) {
    work_file_kind = r.kind;
    work_rotation_axis = 2;
    LoadRotationDialog d;
    dlg_setup_load_rotation(d);
    dlg_open(d.model);
    EXPECT_EQ(d.model.topmost, 1);
    EXPECT_EQ(d.z_offered, r.z_offered) << r.kind;
    EXPECT_EQ(dlg_choice(d.model, LOADROT_ID_AXIS), r.shown_axis) << r.kind;
    dlg_cancel(d.model);
    EXPECT_EQ(work_rotation_axis, 2);
  }
}

TEST_F(WorkLoadDialogsTest, RotationGreysTheChosenAxisAndStoresSinglePrecision) {
  work_file_kind = WORK_LOAD_KIND_STL;
  LoadRotationDialog d;
  dlg_setup_load_rotation(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_value(d.model, LOADROT_ID_ANGLE)->text, "  90.000");
  dlg_set_choice(d.model, LOADROT_ID_AXIS, 1);
  EXPECT_EQ(dlg_value(d.model, LOADROT_ID_CENTRE_X)->enabled, 1);
  EXPECT_EQ(dlg_value(d.model, LOADROT_ID_CENTRE_X + 1)->enabled, 0);
  EXPECT_EQ(dlg_value(d.model, LOADROT_ID_CENTRE_X + 2)->enabled, 1);
  dlg_set_text(d.model, LOADROT_ID_ANGLE, "0.1");
  dlg_set_text(d.model, LOADROT_ID_CENTRE_X, "1.1");
  dlg_set_text(d.model, LOADROT_ID_CENTRE_X + 1, "2.2");
  dlg_set_text(d.model, LOADROT_ID_CENTRE_X + 2, "abc");  // non-numbers read as 0
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_rotation_axis, 1);
  EXPECT_EQ(work_rotation_angle, static_cast<double>(0.1f));
  EXPECT_EQ(load_rotation_centre[0], static_cast<double>(1.1f));
  EXPECT_EQ(load_rotation_centre[1], static_cast<double>(2.2f));  // greyed, still stored
  EXPECT_EQ(load_rotation_centre[2], 0.0);
}

}  // namespace

}  // namespace work_load_dialogs_test
