// The stock definition dialogs, the pitch dialog and the control point dialog on their models: the
// answers are typed into the models as a user would, then OK or Cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "definitions/controller.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "dialogs/control_point_dialog.h"
#include "dialogs/dialog_model.h"
#include "dialogs/pitch_dialog.h"
#include "dialogs/work_definition_dialogs.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/profile.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"

namespace work_definition_dialogs_test {

namespace {

std::vector<std::string> shown;
void record(int, const std::string& caption, const std::string& text) { shown.push_back(caption + ": " + text); }

// Keeps every setting these dialogs write and puts it back afterwards.
struct WorkDefinitionDialogsTest : testing::Test {
  AxisPosition offset = active_work_offset;
  AxisPosition program = program_position;
  AxisPosition machine = machine_position;
  double min_corner[3] = {stock_min_corner[0], stock_min_corner[1], stock_min_corner[2]};
  double max_corner[3] = {stock_max_corner[0], stock_max_corner[1], stock_max_corner[2]};
  double pitch = initial_work_pitch, pitch_in_use = work_pitch, move = move_pitch_length, ratio = move_pitch_auto_ratio;
  double minimum = minimum_work_pitch;
  int32_t work_auto = work_pitch_auto, move_auto = move_pitch_auto, input = input_in_work_coordinates;
  uint32_t budget = auto_pitch_cell_budget;
  int32_t point_mode = new_control_point_mode, defined = work_defined, english = ui_english;
  int32_t strokes = stroke_config_count;
  double specified[3] = {specified_point[0], specified_point[1], specified_point[2]};
  std::string ini = ini_path;

  void SetUp() override {
    shown.clear();
    plat_set_message_handler(record);
    ui_english = 1;
    stroke_config_count = 0;
    active_work_offset = AxisPosition{};
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    active_work_offset = offset;
    program_position = program;
    machine_position = machine;
    for (int k = 0; k < 3; ++k) {
      stock_min_corner[k] = min_corner[k];
      stock_max_corner[k] = max_corner[k];
      specified_point[k] = specified[k];
    }
    initial_work_pitch = pitch;
    work_pitch = pitch_in_use;
    move_pitch_length = move;
    move_pitch_auto_ratio = ratio;
    minimum_work_pitch = minimum;
    work_pitch_auto = work_auto;
    move_pitch_auto = move_auto;
    input_in_work_coordinates = input;
    auto_pitch_cell_budget = budget;
    new_control_point_mode = point_mode;
    work_defined = defined;
    ui_english = english;
    stroke_config_count = strokes;
    ini_path = ini;
  }
};

TEST_F(WorkDefinitionDialogsTest, TwoPointsInWorkpieceCoordinatesAddTheOffset) {
  active_work_offset[0] = 10;
  active_work_offset[1] = 20;
  active_work_offset[2] = 30;
  input_in_work_coordinates = 1;
  stock_min_corner[0] = 15;  // shown as 5 in workpiece coordinates
  WorkDefinitionDialog d;
  dlg_setup_work_definition(d, WORK_DEFINITION_TWO_POINTS);
  dlg_open(d.model);
  EXPECT_EQ(dlg_value(d.model, WORKDEF_ID_MIN_X)->text, "   5.000");
  dlg_set_text(d.model, WORKDEF_ID_MIN_X, "0");
  dlg_set_text(d.model, WORKDEF_ID_MIN_X + 1, "0");
  dlg_set_text(d.model, WORKDEF_ID_MAX_X + 2, "5");
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_DOUBLE_EQ(stock_min_corner[0], 10.0);
  EXPECT_DOUBLE_EQ(stock_min_corner[1], 20.0);
  EXPECT_DOUBLE_EQ(stock_max_corner[2], 35.0);
}

TEST_F(WorkDefinitionDialogsTest, WithoutAnOffsetTheCoordinateChoiceIsGreyAndValuesAreMachineValues) {
  table_placement_rotated = 0;
  input_in_work_coordinates = 0;
  WorkDefinitionDialog d;
  dlg_setup_work_definition(d, WORK_DEFINITION_CYLINDER);
  dlg_open(d.model);
  EXPECT_EQ(dlg_value(d.model, WORKDEF_ID_COORDINATES)->enabled, 0);
  dlg_set_text(d.model, WORKDEF_ID_BASE_X, "7");
  ASSERT_EQ(dlg_ok(d.model), 1);
  EXPECT_DOUBLE_EQ(cylinder_stock[0], 7.0);
}

// A pitch of 0 or less is refused by every definition dialog, and nothing is stored.
TEST_F(WorkDefinitionDialogsTest, DefinitionDialogsRefuseAPitchOfZeroOrLess) {
  for (int32_t kind : {WORK_DEFINITION_TWO_POINTS, WORK_DEFINITION_BY_ORIGIN, WORK_DEFINITION_CYLINDER}) {
    for (const char* bad : {"0", "-0.5", "", "abc"}) {
      SCOPED_TRACE(std::to_string(kind) + " '" + bad + "'");
      initial_work_pitch = 0.25;
      stock_min_corner[0] = 1.0;
      block_stock_placement[0].size = 1.0;
      cylinder_stock[3] = 1.0;
      shown.clear();
      WorkDefinitionDialog d;
      dlg_setup_work_definition(d, kind);
      dlg_open(d.model);
      dlg_set_text(d.model, WORKDEF_ID_MIN_X, "9");
      dlg_set_text(d.model, WORKDEF_ID_SIZE_X, "9");
      dlg_set_text(d.model, WORKDEF_ID_LENGTH, "9");
      dlg_set_text(d.model, WORKDEF_ID_PITCH, bad);
      EXPECT_EQ(dlg_ok(d.model), 0);
      EXPECT_EQ(d.model.result, -1);
      EXPECT_DOUBLE_EQ(initial_work_pitch, 0.25);
      EXPECT_DOUBLE_EQ(stock_min_corner[0], 1.0);
      EXPECT_DOUBLE_EQ(block_stock_placement[0].size, 1.0);
      EXPECT_DOUBLE_EQ(cylinder_stock[3], 1.0);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], "Warning: The pitch is 0.0 or less.");
    }
  }
}

TEST_F(WorkDefinitionDialogsTest, CancelKeepsTheModeExceptInTheByOriginDialog) {
  struct Case {
    int32_t kind;
    int32_t after_cancel;
  } cases[] = {{WORK_DEFINITION_TWO_POINTS, 0}, {WORK_DEFINITION_CYLINDER, 0}, {WORK_DEFINITION_BY_ORIGIN, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    new_control_point_mode = 0;
    WorkDefinitionDialog d;
    dlg_setup_work_definition(d, c.kind);
    dlg_open(d.model);
    dlg_set_choice(d.model, WORKDEF_ID_CONTROL_POINT_MODE, 1);
    dlg_set_choice(d.model, WORKDEF_ID_CONTROL_POINT_MODE, 2);
    dlg_cancel(d.model);
    EXPECT_EQ(new_control_point_mode, c.after_cancel);
  }
}

// "Detail" with no work applies the new pitch at once; with a work only the field follows.
TEST_F(WorkDefinitionDialogsTest, DetailAppliesThePitchOnlyWithoutAWork) {
  for (int32_t defined : {0, 1}) {
    SCOPED_TRACE(defined);
    work_defined = defined;
    work_pitch_auto = 0;
    initial_work_pitch = 0.5;
    work_pitch = 0.5;
    move_pitch_length = 0.5;
    move_pitch_auto_ratio = 1.0;
    auto_pitch_cell_budget = 20000;
    WorkDefinitionDialog d;
    dlg_setup_work_definition(d, WORK_DEFINITION_TWO_POINTS);
    dlg_open(d.model);
    const int32_t r = dlg_work_definition_detail(d, [](DialogModel& pitch) {
      dlg_open(pitch);
      dlg_set_text(pitch, PITCH_ID_WORK, "0.2");
      return dlg_ok(pitch);
    });
    EXPECT_EQ(r, 1);
    EXPECT_DOUBLE_EQ(initial_work_pitch, 0.2);
    EXPECT_EQ(dlg_value(d.model, WORKDEF_ID_PITCH)->text, "0.200");
    EXPECT_DOUBLE_EQ(work_pitch, defined ? 0.5 : 0.2);
  }
}

TEST_F(WorkDefinitionDialogsTest, ControlPointButtonWritesTheSpecifiedPoint) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("zorvek_workdef_test_" + std::to_string(getpid()) + ".ini");
  std::filesystem::remove(file);
  ini_path = file.string();
  specified_point[0] = 1;
  specified_point[1] = 2.5;
  specified_point[2] = -3;
  WorkDefinitionDialog d;
  dlg_setup_work_definition(d, WORK_DEFINITION_BY_ORIGIN);
  dlg_open(d.model);
  EXPECT_EQ(d.specified_text, "( 1.000, 2.500, -3.000 )");
  // Cancel in the control point dialog writes nothing.
  EXPECT_EQ(dlg_work_definition_control_point(d, [] { return 0; }), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(dlg_work_definition_control_point(d, [] {
              specified_point[0] = 99;  // whatever the dialog did, the point stays
              return 1;
            }),
            1);
  EXPECT_DOUBLE_EQ(specified_point[0], 1.0);
  EXPECT_EQ(d.specified_text, "(1.000,2.500,-3.000)");
  EXPECT_EQ(plat_profile_read_string(ini_path, "Define", "SPECIFIED POINT", ""), "(1.000,2.500,-3.000)");
  std::filesystem::remove(file);
}

TEST_F(WorkDefinitionDialogsTest, AutomaticMovingPitchFollowsRateTimesWorkPitch) {
  move_pitch_auto = 0;
  work_pitch_auto = 0;
  initial_work_pitch = 0.5;
  move_pitch_auto_ratio = 2.0;
  move_pitch_length = 0.3;
  PitchDialog p;
  dlg_setup_pitch_dialog(p);
  dlg_open(p.model);
  EXPECT_EQ(dlg_value(p.model, PITCH_ID_RATE)->enabled, 0);
  dlg_toggle(p.model, PITCH_ID_MOVE_AUTO);
  EXPECT_EQ(move_pitch_auto, 1);  // at once
  EXPECT_EQ(dlg_value(p.model, PITCH_ID_MOVE)->text, "1.000");
  EXPECT_EQ(dlg_value(p.model, PITCH_ID_MOVE)->enabled, 0);
  EXPECT_EQ(dlg_value(p.model, PITCH_ID_RATE)->enabled, 1);
  dlg_set_text(p.model, PITCH_ID_WORK, "0.25");
  EXPECT_EQ(dlg_value(p.model, PITCH_ID_MOVE)->text, "0.500");
  // The switch stays after Cancel, the fields do not.
  dlg_cancel(p.model);
  EXPECT_EQ(move_pitch_auto, 1);
  EXPECT_DOUBLE_EQ(move_pitch_length, 0.3);
}

// The work pitch must be above 0 and the moving pitch not negative: otherwise a warning, the dialog
// stays open and nothing is stored. A moving pitch of 0 (or a rate of 0) is taken. A negative rate
// and a cell budget of 0 or less are refused as well.
TEST_F(WorkDefinitionDialogsTest, PitchDialogRefusesAWorkPitchOfZeroOrLessAndANegativeMovingPitch) {
  struct Case {
    int32_t id;
    const char* text;
    int32_t accepted;
  } cases[] = {{PITCH_ID_WORK, "0", 0},       {PITCH_ID_WORK, "-1", 0},      {PITCH_ID_MOVE, "-0.1", 0},
               {PITCH_ID_MOVE, "-0.001", 0},  {PITCH_ID_RATE, "-1", 0},      {PITCH_ID_MAX_CELLS, "0", 0},
               {PITCH_ID_MAX_CELLS, "-5", 0}, {PITCH_ID_MOVE, "0", 1},       {PITCH_ID_RATE, "0", 1},
               {PITCH_ID_MOVE, "0.25", 1},    {PITCH_ID_WORK, "0.125", 1},   {PITCH_ID_MAX_CELLS, "300", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    move_pitch_auto = 0;
    work_pitch_auto = 0;
    initial_work_pitch = 0.5;
    move_pitch_length = 0.5;
    move_pitch_auto_ratio = 1.0;
    minimum_work_pitch = 0.01;
    auto_pitch_cell_budget = 20000;
    shown.clear();
    PitchDialog p;
    dlg_setup_pitch_dialog(p);
    dlg_open(p.model);
    dlg_set_text(p.model, PITCH_ID_MINIMUM, "0.02");
    dlg_set_text(p.model, c.id, c.text);
    EXPECT_EQ(dlg_ok(p.model), c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(shown.empty());
      EXPECT_DOUBLE_EQ(minimum_work_pitch, 0.02);
      if (c.id == PITCH_ID_MOVE) {
        EXPECT_DOUBLE_EQ(move_pitch_length, std::atof(c.text));
      }
      if (c.id == PITCH_ID_RATE) {
        EXPECT_DOUBLE_EQ(move_pitch_auto_ratio, 0.0);
      }
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], "Warning: The pitch is 0.0 or less.");
      EXPECT_DOUBLE_EQ(initial_work_pitch, 0.5);
      EXPECT_DOUBLE_EQ(move_pitch_length, 0.5);
      EXPECT_DOUBLE_EQ(move_pitch_auto_ratio, 1.0);
      EXPECT_DOUBLE_EQ(minimum_work_pitch, 0.01);
      EXPECT_EQ(auto_pitch_cell_budget, 20000u);
    }
  }
  EXPECT_EQ(auto_pitch_cell_budget, 300u);
}

TEST_F(WorkDefinitionDialogsTest, ControlPointModeSwitchRoundTrips) {
  active_work_offset[0] = 10.5;
  active_work_offset[1] = -20;
  active_work_offset[2] = 30;
  active_work_offset[3] = 45;
  active_work_offset[4] = -15;
  for (int i = 0; i < 5; ++i) program_position[i] = 1.25 * (i + 1);
  ControlPointDialog d;
  dlg_setup_control_point(d, 0);
  dlg_open(d.model);
  std::vector<std::string> before;
  for (int i = 0; i < 5; ++i) before.push_back(dlg_value(d.model, CONTROL_POINT_ID_X + i)->text);
  EXPECT_EQ(before[0], "    1.250");
  dlg_set_choice(d.model, CONTROL_POINT_ID_MODE, 1);
  EXPECT_EQ(dlg_value(d.model, CONTROL_POINT_ID_X)->text, "   11.750");
  EXPECT_EQ(dlg_value(d.model, CONTROL_POINT_ID_X + 3)->text, "   50.000");  // rotary axes too
  dlg_set_choice(d.model, CONTROL_POINT_ID_MODE, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg_value(d.model, CONTROL_POINT_ID_X + i)->text, before[i]);
  dlg_cancel(d.model);
}

TEST_F(WorkDefinitionDialogsTest, ControlPointRefusesAFieldWithoutANumber) {
  for (int i = 0; i < 5; ++i) program_position[i] = 5.0;
  ControlPointDialog d;
  dlg_setup_control_point(d, 0);
  dlg_open(d.model);
  dlg_set_text(d.model, CONTROL_POINT_ID_X + 2, "abc");
  EXPECT_EQ(dlg_ok(d.model), 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_DOUBLE_EQ(program_position[2], 5.0);
}

// An overtravel shows alarm 91, keeps the dialog open and leaves the machine where it was; with no
// stroke ranges the same move is not checked at all.
TEST_F(WorkDefinitionDialogsTest, ControlPointOvertravelKeepsTheOldPosition) {
  const int32_t flag = stroke_config_flags[0][0];
  const double range[2] = {stroke_ranges[0][0][0], stroke_ranges[0][0][1]};
  stroke_config_flags[0][0] = 1;
  stroke_ranges[0][0][0] = -100;
  stroke_ranges[0][0][1] = 100;
  for (int32_t count : {1, 0}) {
    SCOPED_TRACE(count);
    stroke_config_count = count;
    shown.clear();
    for (int i = 0; i < 5; ++i) program_position[i] = 0.0;
    machine_position = program_position;
    ControlPointDialog d;
    dlg_setup_control_point(d, 1);
    dlg_open(d.model);
    dlg_set_text(d.model, CONTROL_POINT_ID_X, "500");
    dlg_set_text(d.model, CONTROL_POINT_ID_X + 2, "1000");  // far above any work
    if (count == 1) {
      EXPECT_EQ(dlg_ok(d.model), 0);
      EXPECT_EQ(d.overtravel, 1);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find("Over Stroke of X-axis!"), std::string::npos) << shown[0];
      EXPECT_DOUBLE_EQ(program_position[0], 0.0);
      dlg_cancel(d.model);
      EXPECT_DOUBLE_EQ(program_position[0], 0.0);
      EXPECT_DOUBLE_EQ(machine_position[0], 0.0);
    } else {
      EXPECT_EQ(dlg_ok(d.model), 1);
      EXPECT_EQ(d.overtravel, 0);
      EXPECT_DOUBLE_EQ(program_position[0], 500.0);
    }
  }
  stroke_config_flags[0][0] = flag;
  stroke_ranges[0][0][0] = range[0];
  stroke_ranges[0][0][1] = range[1];
}

// Numbers typed into the stock fields of the three definition dialogs, drawn from a seed over
// every size from 1e-12 to 1e14 and both signs: a number of ten whole digits or more is refused
// with the warning and nothing stored; every number taken is written to the settings file's stock
// lines and read back as it was (the file's reader refuses ten whole digits, so a stock it could
// not read back would be dropped at the next start).
TEST_F(WorkDefinitionDialogsTest, StockNumbersTakenReadBackFromTheSettingsFile) {
  BlockStockPlacement placement[3] = {block_stock_placement[0], block_stock_placement[1], block_stock_placement[2]};
  double margins[3][2];
  for (int k = 0; k < 3; ++k) margins[k][0] = block_stock_margins[k][0], margins[k][1] = block_stock_margins[k][1];
  double cylinder[6];
  for (int k = 0; k < 6; ++k) cylinder[k] = cylinder_stock[k];
  const int32_t axis = cylinder_stock_axis;
  initial_work_pitch = 1.0;
  work_pitch_auto = 0;
  std::mt19937 draw(20261216);
  int32_t refused = 0, taken = 0;
  for (int32_t n = 0; n < 300; ++n) {
    const int32_t kind = static_cast<int32_t>(draw() % 3);
    const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(draw);
    const int exponent = static_cast<int>(draw() % 27) - 12;
    const double value = (draw() % 2 ? -1.0 : 1.0) * mantissa * std::pow(10.0, exponent);
    char text[32];
    std::snprintf(text, sizeof text, draw() % 2 ? "%.*g" : "%.*f", static_cast<int>(draw() % 10), value);
    const double typed = std::strtod(text, nullptr);
    int32_t id = 0;
    if (kind == WORK_DEFINITION_TWO_POINTS) id = WORKDEF_ID_MIN_X + static_cast<int32_t>(draw() % 6);
    else if (kind == WORK_DEFINITION_BY_ORIGIN) id = WORKDEF_ID_SIZE_X + static_cast<int32_t>(draw() % 9);
    else id = WORKDEF_ID_BASE_X + static_cast<int32_t>(draw() % 7);
    if (id == WORKDEF_ID_AXIS) id = WORKDEF_ID_LENGTH;
    SCOPED_TRACE(std::string(text) + " kind " + std::to_string(kind) + " field " + std::to_string(id));
    shown.clear();
    WorkDefinitionDialog d;
    dlg_setup_work_definition(d, kind);
    dlg_open(d.model);
    dlg_set_text(d.model, id, text);
    const int32_t ok = dlg_ok(d.model);
    if (std::fabs(typed) >= 1e9) {
      ++refused;
      EXPECT_EQ(ok, 0);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find("Too large a number"), std::string::npos) << shown[0];
      continue;
    }
    ++taken;
    ASSERT_EQ(ok, 1);
    EXPECT_TRUE(shown.empty()) << shown[0];
    // What the settings file gets, read back.
    std::string line;
    if (kind == WORK_DEFINITION_TWO_POINTS) {
      cfg_format_block_size(line);
      const double min_before[3] = {stock_min_corner[0], stock_min_corner[1], stock_min_corner[2]};
      const double max_before[3] = {stock_max_corner[0], stock_max_corner[1], stock_max_corner[2]};
      ASSERT_EQ(cfg_parse_block_size(line.c_str()), 1) << line;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(stock_min_corner[k], min_before[k], 1e-6) << line;
        EXPECT_NEAR(stock_max_corner[k], max_before[k], 1e-6) << line;
      }
      EXPECT_NEAR(id < WORKDEF_ID_MAX_X ? stock_min_corner[id - WORKDEF_ID_MIN_X] : stock_max_corner[id - WORKDEF_ID_MAX_X],
                  typed, 1e-6);
    } else if (kind == WORK_DEFINITION_BY_ORIGIN) {
      cfg_format_block_placement(line);
      double before[9];
      for (int k = 0; k < 3; ++k)
        before[k] = block_stock_placement[k].size, before[3 + k] = block_stock_margins[k][0], before[6 + k] = block_stock_margins[k][1];
      ASSERT_EQ(cfg_parse_block_placement(line.c_str()), 1) << line;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(block_stock_placement[k].size, before[k], 1e-6) << line;
        EXPECT_NEAR(block_stock_margins[k][0], before[3 + k], 1e-6) << line;
        EXPECT_NEAR(block_stock_margins[k][1], before[6 + k], 1e-6) << line;
      }
      EXPECT_NEAR(before[id - WORKDEF_ID_SIZE_X], typed, 1e-6);
    } else {
      cfg_format_cylinder_stock(line);
      double before[6];
      for (int k = 0; k < 6; ++k) before[k] = cylinder_stock[k];
      ASSERT_EQ(cfg_parse_cylinder_stock(line.c_str()), 1) << line;
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(cylinder_stock[k], before[k], 1e-6) << line;
      EXPECT_NEAR(before[id < WORKDEF_ID_AXIS ? id - WORKDEF_ID_BASE_X : 3 + id - WORKDEF_ID_LENGTH], typed, 1e-6);
    }
    EXPECT_TRUE(shown.empty()) << shown[0];
  }
  EXPECT_GT(refused, 30);
  EXPECT_GT(taken, 150);
  for (int k = 0; k < 3; ++k) {
    block_stock_placement[k] = placement[k];
    block_stock_margins[k][0] = margins[k][0];
    block_stock_margins[k][1] = margins[k][1];
  }
  for (int k = 0; k < 6; ++k) cylinder_stock[k] = cylinder[k];
  cylinder_stock_axis = axis;
}

}  // namespace

}  // namespace work_definition_dialogs_test
