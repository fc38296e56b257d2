// The work definition commands through the dispatcher, with the answers of their dialogs typed
// into the dialog models: the stock each builds, the reversed-corner check, the table rotation
// rule, the zoom each leaves, and a pitch of 0 or less refused before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_small_commands.h"
#include "app/app_work_definition.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/work_definition_dialogs.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace work_definition_command_test {

namespace {

// What the user types into the dialog of the template, then OK (or Cancel with an empty answer).
std::function<int32_t(int32_t template_id)> answer;
int32_t run_answer(int32_t template_id) { return answer ? answer(template_id) : 0; }

using Typing = std::vector<std::pair<int32_t, std::string>>;
std::function<int32_t(int32_t)> type_into(int32_t kind, Typing typing) {
  return [kind, typing](int32_t) {
    WorkDefinitionDialog d;
    dlg_setup_work_definition(d, kind);
    dlg_open(d.model);
    for (const auto& [id, text] : typing) {
      if (id == WORKDEF_ID_COORDINATES || id == WORKDEF_ID_AXIS || (id >= WORKDEF_ID_SIDE_X && id < WORKDEF_ID_SIZE_X))
        dlg_set_choice(d.model, id, std::stoi(text));
      else
        dlg_set_text(d.model, id, text);
    }
    return dlg_ok(d.model);
  };
}

struct WorkDefinitionCommand : ::testing::Test {
  AxisPosition offset = active_work_offset;
  AxisPosition offsets[2] = {work_offsets[0], work_offsets[1]};
  int32_t offset_index = work_offset_index, rotary = rotary_type;
  int32_t english = ui_english;
  int32_t rotated = table_placement_rotated, input = input_in_work_coordinates, full = full_view_work;
  double pitch = initial_work_pitch, fit = view_fit_zoom, zoom = view_zoom;
  double cylinder[6] = {cylinder_stock[0], cylinder_stock[1], cylinder_stock[2],
                        cylinder_stock[3], cylinder_stock[4], cylinder_stock[5]};
  int32_t cylinder_axis = cylinder_stock_axis;
  void SetUp() override {
    work_model_reset();
    record_messages();
    recorded_messages.clear();
    ui_english = 1;
    silent_mode = 1;
    work_defined = 0;
    work_pitch_auto = 0;
    move_pitch_auto = 0;
    move_pitch_length = 1.0;
    move_pitch_auto_ratio = 1.0;
    auto_pitch_cell_budget = 20000;
    initial_work_pitch = 1.0;
    undo_level_count = 1;
    table_placement_rotated = 0;
    input_in_work_coordinates = 0;
    active_work_offset = AxisPosition{};
    // A cylinder left by an earlier test (a bore as wide as the stock) must not refuse this one.
    for (int k = 0; k < 6; ++k) cylinder_stock[k] = k == 3 ? 100.0 : k == 4 ? 50.0 : 0.0;
    cylinder_stock_axis = 2;
    app_dialog_runner = run_answer;
  }
  void TearDown() override {
    answer = nullptr;
    app_dialog_runner = app_dialog_not_available;
    ui_english = english;
    silent_mode = 0;
    work_defined = 0;
    work_model_reset();
    view_reset_state();  // the commands fitted the view to their works
    work_offsets[0] = offsets[0];
    work_offsets[1] = offsets[1];
    work_offset_index = offset_index;
    rotary_type = rotary;
    active_work_offset = offset;
    table_placement_rotated = rotated;
    input_in_work_coordinates = input;
    full_view_work = full;
    initial_work_pitch = pitch;
    view_fit_zoom = fit;
    view_zoom = zoom;
    for (int k = 0; k < 6; ++k) cylinder_stock[k] = cylinder[k];
    cylinder_stock_axis = cylinder_axis;
  }
  // The active work offset as the selected table entry (the commands select it again).
  static void select_offset(double x, double y, double z, double a = 0.0) {
    work_offsets[0] = AxisPosition{};
    work_offsets[1] = AxisPosition{{x, y, z, a, 0.0}};
    work_offset_index = 1;
    ctl_select_work_offset();
  }
  static const WorkModel& work() { return work_models[current_work_index]; }
};

}  // namespace

TEST_F(WorkDefinitionCommand, TwoPointsTypedInWorkpieceCoordinatesAreStoredAsMachineValues) {
  select_offset(10, 20, 30);
  answer = type_into(WORK_DEFINITION_TWO_POINTS, {{WORKDEF_ID_COORDINATES, "1"},
                                                  {WORKDEF_ID_MIN_X, "0"}, {WORKDEF_ID_MIN_X + 1, "0"},
                                                  {WORKDEF_ID_MIN_X + 2, "-10"}, {WORKDEF_ID_MAX_X, "40"},
                                                  {WORKDEF_ID_MAX_X + 1, "30"}, {WORKDEF_ID_MAX_X + 2, "0"}});
  ASSERT_EQ(app_dispatch_command(APP_CMD_DEFINE_WORK_TWO_POINTS, 0), 0);
  EXPECT_DOUBLE_EQ(stock_min_corner[0], 10.0);
  EXPECT_DOUBLE_EQ(stock_max_corner[2], 30.0);
  EXPECT_EQ(work_defined, 1);
  ASSERT_GT(work().nx, 0);
  EXPECT_NEAR(work().origin[0], 10.0, 1e-9);
  EXPECT_TRUE(recorded_messages.empty());
}

// The first axis whose minimum is not below its maximum is reported; nothing changes.
TEST_F(WorkDefinitionCommand, EqualOrReversedCornersAreRefused) {
  struct Case {
    const char* min[3];
    const char* max[3];
    const char* message;
  } cases[] = {
      {{"5", "0", "0"}, {"5", "10", "10"}, "The maximum and the minimum of X value are reversed."},
      {{"0", "0", "0"}, {"10", "-1", "10"}, "The maximum and the minimum of Y value are reversed."},
      {{"0", "0", "3"}, {"10", "10", "3"}, "The maximum and the minimum of Z value are reversed."},
      {{"9", "9", "0"}, {"1", "1", "0"}, "The maximum and the minimum of X value are reversed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    recorded_messages.clear();
    Typing t;
    for (int k = 0; k < 3; ++k) {
      t.push_back({WORKDEF_ID_MIN_X + k, c.min[k]});
      t.push_back({WORKDEF_ID_MAX_X + k, c.max[k]});
    }
    answer = type_into(WORK_DEFINITION_TWO_POINTS, t);
    app_dispatch_command(APP_CMD_DEFINE_WORK_TWO_POINTS, 0);
    ASSERT_EQ(recorded_messages.size(), 1u);
    EXPECT_NE(recorded_messages[0].find(c.message), std::string::npos) << recorded_messages[0];
    EXPECT_EQ(work_defined, 0);
    EXPECT_EQ(work().nx, 0);
  }
}

TEST_F(WorkDefinitionCommand, BlockByOriginPlacesEachAxisBySideSizeAndMargins) {
  select_offset(10, 0, -5);
  answer = type_into(WORK_DEFINITION_BY_ORIGIN,
                     {{WORKDEF_ID_SIDE_X, "0"}, {WORKDEF_ID_SIZE_X, "100"}, {WORKDEF_ID_LOWER_X, "0"}, {WORKDEF_ID_UPPER_X, "0"},
                      {WORKDEF_ID_SIDE_X + 1, "-1"}, {WORKDEF_ID_SIZE_X + 1, "40"}, {WORKDEF_ID_LOWER_X + 1, "2"},
                      {WORKDEF_ID_UPPER_X + 1, "3"},
                      {WORKDEF_ID_SIDE_X + 2, "1"}, {WORKDEF_ID_SIZE_X + 2, "20"}, {WORKDEF_ID_LOWER_X + 2, "0"},
                      {WORKDEF_ID_UPPER_X + 2, "1"}});
  ASSERT_EQ(app_dispatch_command(APP_CMD_DEFINE_WORK_BY_ORIGIN, 0), 0);
  double box[6];
  app_block_by_origin(box);
  const double expected[6] = {-40, -2, -25, 60, 41, -4};  // CENTER 100 gives ±50 about X origin 10
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box[i], expected[i]) << i;
  EXPECT_EQ(work_defined, 1);
  EXPECT_NEAR(work().origin[0], -40.0, 1e-9);
}

TEST_F(WorkDefinitionCommand, NegativeCylinderLengthMovesTheBasePoint) {
  answer = type_into(WORK_DEFINITION_CYLINDER,
                     {{WORKDEF_ID_BASE_X, "0"}, {WORKDEF_ID_BASE_X + 1, "0"}, {WORKDEF_ID_BASE_X + 2, "0"},
                      {WORKDEF_ID_AXIS, "0"}, {WORKDEF_ID_LENGTH, "-80"}, {WORKDEF_ID_OUTER, "20"}, {WORKDEF_ID_INNER, "0"}});
  ASSERT_EQ(app_dispatch_command(APP_CMD_DEFINE_CYLINDER_WORK, 0), 0);
  double start[3], length = 0;
  app_cylinder_start(start, &length);
  EXPECT_DOUBLE_EQ(start[0], -80.0);
  EXPECT_DOUBLE_EQ(length, 80.0);
  EXPECT_EQ(work_defined, 1);
  ASSERT_NE(work().extent_min, nullptr);
  EXPECT_NEAR(work().extent_min[0], -80.0, 1.0);
  EXPECT_NEAR(work().extent_max[0], 0.0, 1.0);
}

// With the table rotated and the input in machine coordinates only the block by origin is turned.
TEST_F(WorkDefinitionCommand, TableRotationTurnsOnlyTheBlockByOriginForMachineInput) {
  struct Case {
    int32_t id;
    int32_t kind;
    int32_t turned;
  } cases[] = {{APP_CMD_DEFINE_WORK_BY_ORIGIN, WORK_DEFINITION_BY_ORIGIN, 1},
               {APP_CMD_DEFINE_WORK_TWO_POINTS, WORK_DEFINITION_TWO_POINTS, 0},
               {APP_CMD_DEFINE_CYLINDER_WORK, WORK_DEFINITION_CYLINDER, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    rotary_type = ROTARY_TABLE;
    select_offset(0, 0, 0, 90);
    table_placement_rotated = 1;
    input_in_work_coordinates = 0;
    answer = type_into(c.kind, {{WORKDEF_ID_COORDINATES, "0"}, {WORKDEF_ID_MIN_X, "0"}, {WORKDEF_ID_MIN_X + 1, "0"},
                                {WORKDEF_ID_MIN_X + 2, "0"}, {WORKDEF_ID_MAX_X, "10"}, {WORKDEF_ID_MAX_X + 1, "10"},
                                {WORKDEF_ID_MAX_X + 2, "10"}, {WORKDEF_ID_SIZE_X, "10"}, {WORKDEF_ID_SIZE_X + 1, "10"},
                                {WORKDEF_ID_SIZE_X + 2, "10"}, {WORKDEF_ID_LENGTH, "10"}, {WORKDEF_ID_OUTER, "10"}});
    ASSERT_EQ(app_dispatch_command(c.id, 0), 0);
    ASSERT_EQ(work_defined, 1);
    EXPECT_EQ(work().transformed, c.turned);
  }
}

// 32787 and 32911 keep the fit zoom of the work they replace; 32896 takes the new one.
TEST_F(WorkDefinitionCommand, ZoomAfterEachCommand) {
  full_view_work = 1;
  struct Case {
    int32_t id;
    int32_t kind;
    bool old_zoom;
  } cases[] = {{APP_CMD_DEFINE_WORK_TWO_POINTS, WORK_DEFINITION_TWO_POINTS, true},
               {APP_CMD_DEFINE_WORK_BY_ORIGIN, WORK_DEFINITION_BY_ORIGIN, true},
               {APP_CMD_DEFINE_CYLINDER_WORK, WORK_DEFINITION_CYLINDER, false}};
  // The fit zoom of the work replaced: below any fit of a whole work (at least 1), so that a new fit
  // can never match it by chance (3.5 did, after some earlier tests: half the display scale of 210
  // over an extent of 30).
  const double old_fit = 0.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    view_fit_zoom = old_fit;
    view_zoom = 1.0;
    answer = type_into(c.kind, {{WORKDEF_ID_MIN_X, "0"}, {WORKDEF_ID_MIN_X + 1, "0"}, {WORKDEF_ID_MIN_X + 2, "0"},
                                {WORKDEF_ID_MAX_X, "100"}, {WORKDEF_ID_MAX_X + 1, "20"}, {WORKDEF_ID_MAX_X + 2, "10"},
                                {WORKDEF_ID_SIZE_X, "100"}, {WORKDEF_ID_SIZE_X + 1, "20"}, {WORKDEF_ID_SIZE_X + 2, "10"},
                                {WORKDEF_ID_AXIS, "0"}, {WORKDEF_ID_LENGTH, "80"}, {WORKDEF_ID_OUTER, "20"}});
    ASSERT_EQ(app_dispatch_command(c.id, 0), 0);
    ASSERT_EQ(work_defined, 1);
    EXPECT_NE(view_fit_zoom, old_fit);
    if (c.old_zoom) {
      EXPECT_DOUBLE_EQ(view_zoom, old_fit);
    } else {
      EXPECT_DOUBLE_EQ(view_zoom, view_fit_zoom);
    }
  }
}

// A pitch of 0 or less that reaches a command (the settings file, another definer) is refused
// before the old work goes.
TEST_F(WorkDefinitionCommand, APitchOfZeroOrLessIsRefusedBeforeAnythingChanges) {
  answer = type_into(WORK_DEFINITION_TWO_POINTS, {{WORKDEF_ID_MIN_X, "0"}, {WORKDEF_ID_MIN_X + 1, "0"},
                                                  {WORKDEF_ID_MIN_X + 2, "0"}, {WORKDEF_ID_MAX_X, "10"},
                                                  {WORKDEF_ID_MAX_X + 1, "10"}, {WORKDEF_ID_MAX_X + 2, "10"}});
  ASSERT_EQ(app_dispatch_command(APP_CMD_DEFINE_WORK_TWO_POINTS, 0), 0);
  ASSERT_EQ(work_defined, 1);
  const int32_t nx = work().nx;
  for (double bad : {0.0, -1.0}) {
    recorded_messages.clear();
    answer = [bad](int32_t) {
      initial_work_pitch = bad;
      return 1;
    };
    for (int32_t id : {APP_CMD_DEFINE_WORK_TWO_POINTS, APP_CMD_DEFINE_WORK_BY_ORIGIN, APP_CMD_DEFINE_CYLINDER_WORK}) {
      SCOPED_TRACE(std::to_string(id) + " " + std::to_string(bad));
      recorded_messages.clear();
      app_dispatch_command(id, 0);
      ASSERT_EQ(recorded_messages.size(), 1u);
      EXPECT_NE(recorded_messages[0].find("The pitch is 0.0 or less."), std::string::npos);
      EXPECT_EQ(work_defined, 1);
      EXPECT_EQ(work().nx, nx);
    }
  }
}

TEST_F(WorkDefinitionCommand, CancelChangesNothing) {
  answer = [](int32_t) { return 0; };
  for (int32_t id : {APP_CMD_DEFINE_WORK_TWO_POINTS, APP_CMD_DEFINE_WORK_BY_ORIGIN, APP_CMD_DEFINE_CYLINDER_WORK}) {
    EXPECT_EQ(app_dispatch_command(id, 0), 0);
    EXPECT_EQ(work_defined, 0);
    EXPECT_TRUE(recorded_messages.empty());
  }
}

// With an automatic pitch each command chooses it for the stock it defines (as an unattended run
// does), not for the two-point block the settings hold from before: a 200 x 300 cylinder after a
// 100 x 60 x 30 block gets 5.0, not the block's 1.5.
TEST_F(WorkDefinitionCommand, AnAutomaticPitchIsChosenForTheStockBeingDefined) {
  work_pitch_auto = 1;
  answer = type_into(WORK_DEFINITION_TWO_POINTS, {{WORKDEF_ID_MIN_X, "0"}, {WORKDEF_ID_MIN_X + 1, "0"},
                                                  {WORKDEF_ID_MIN_X + 2, "-30"}, {WORKDEF_ID_MAX_X, "100"},
                                                  {WORKDEF_ID_MAX_X + 1, "60"}, {WORKDEF_ID_MAX_X + 2, "0"}});
  ASSERT_EQ(app_dispatch_command(APP_CMD_DEFINE_WORK_TWO_POINTS, 0), 0);
  EXPECT_DOUBLE_EQ(work_pitch, 1.5);
  struct Case {
    int32_t id, kind;
    Typing typing;
    double pitch;
  } cases[] = {
      // 200 across, 300 long along Z; negative length too (the same box).
      {APP_CMD_DEFINE_CYLINDER_WORK, WORK_DEFINITION_CYLINDER,
       {{WORKDEF_ID_AXIS, "2"}, {WORKDEF_ID_LENGTH, "300"}, {WORKDEF_ID_OUTER, "200"}, {WORKDEF_ID_INNER, "0"}}, 5.0},
      {APP_CMD_DEFINE_CYLINDER_WORK, WORK_DEFINITION_CYLINDER,
       {{WORKDEF_ID_AXIS, "0"}, {WORKDEF_ID_LENGTH, "-300"}, {WORKDEF_ID_OUTER, "200"}, {WORKDEF_ID_INNER, "0"}}, 5.0},
      // A block 300 x 200 x 50 about the origin: 3.0 keeps 19582 cells within the 20000.
      {APP_CMD_DEFINE_WORK_BY_ORIGIN, WORK_DEFINITION_BY_ORIGIN,
       {{WORKDEF_ID_SIZE_X, "300"}, {WORKDEF_ID_SIZE_X + 1, "200"}, {WORKDEF_ID_SIZE_X + 2, "50"},
        {WORKDEF_ID_LOWER_X, "0"}, {WORKDEF_ID_LOWER_X + 1, "0"}, {WORKDEF_ID_LOWER_X + 2, "0"},
        {WORKDEF_ID_UPPER_X, "0"}, {WORKDEF_ID_UPPER_X + 1, "0"}, {WORKDEF_ID_UPPER_X + 2, "0"}}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    answer = type_into(c.kind, c.typing);
    ASSERT_EQ(app_dispatch_command(c.id, 0), 0);
    ASSERT_EQ(work_defined, 1);
    EXPECT_DOUBLE_EQ(work_pitch, c.pitch);
    EXPECT_DOUBLE_EQ(work().pitch, c.pitch);
    // The settings' two-point block is left as it was.
    EXPECT_DOUBLE_EQ(stock_max_corner[0], 100.0);
  }
}

}  // namespace work_definition_command_test
