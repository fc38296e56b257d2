// The dialog model on a sample dialog: working copies stored on OK and dropped on Cancel, number
// fields, expression fields, rules, a validation warning that keeps the dialog open, the coordinate
// choice, the two languages and the table of titles.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "definitions/controller.h"
#include "dialogs/dialog_coordinates.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_table.h"
#include "dialogs/dialog_texts.h"
#include "machine/kinematics.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"

namespace dialog_model_test {

namespace {

std::vector<std::string> shown;
void record(int, const std::string& caption, const std::string& text) { shown.push_back(caption + ": " + text); }

// The settings a sample dialog edits.
struct Settings {
  double rate = 1.5;
  float alpha = 0.25f;
  int32_t mode = 1;        // a radio group of three
  int32_t enabled = 1;     // a check box
  int32_t count = 7;       // an integer field
  double table[3] = {1, 2, 3};
  int32_t work_coordinates = 0;
  bool operator==(const Settings& o) const {
    return rate == o.rate && alpha == o.alpha && mode == o.mode && enabled == o.enabled && count == o.count &&
           table[0] == o.table[0] && table[1] == o.table[1] && table[2] == o.table[2] && work_coordinates == o.work_coordinates;
  }
};

enum { RATE = 1001, ALPHA = 1002, MODE = 1003, ENABLED = 1004, COUNT = 1005, TABLE = 1010, COORDINATES = 1020 };

struct DialogModelTest : testing::Test {
  Settings s;
  DialogModel m;
  int32_t applied = 0;
  AxisPosition kept_offset{};
  int32_t kept_rotated = 0;
  int32_t kept_english = 0;

  void SetUp() override {
    kept_offset = active_work_offset;
    kept_rotated = table_placement_rotated;
    kept_english = ui_english;
    shown.clear();
    plat_set_message_handler(record);
    m.title_en = "Sample";
    m.title_ja = "見本";
    dlg_bind_number(m, RATE, &s.rate, "%8.3f");
    dlg_bind_number(m, ALPHA, &s.alpha, "%5.3f");
    dlg_bind_choice(m, MODE, &s.mode);
    dlg_bind_choice(m, ENABLED, &s.enabled);
    dlg_bind_integer(m, COUNT, &s.count, "%d");
    dlg_bind_numbers(m, TABLE, s.table, 3, "%10.3f");
    dlg_bind_coordinate_choice(m, COORDINATES, &s.work_coordinates);
    // The rate is greyed while the check box is off; a rate of 0 or less is refused.
    m.rules = [](DialogModel& d, int32_t) { dlg_set_enabled(d, RATE, dlg_choice(d, ENABLED)); };
    m.check = [](DialogModel& d) {
      if (dlg_copy(d, RATE) > 0) return 1;
      dlg_show_warning("The rate must be above 0.", "倍率は0より大きくしてください。");
      return 0;
    };
    m.apply = [this](DialogModel&) { ++applied; };
  }
  void TearDown() override {
    active_work_offset = kept_offset;
    table_placement_rotated = kept_rotated;
    ui_english = kept_english;
    plat_reset();
  }

  // Every kind of edit a user can make.
  void edit_everything() {
    dlg_set_text(m, RATE, "2.75");
    dlg_set_text(m, ALPHA, "0.1");
    dlg_set_choice(m, MODE, 2);
    dlg_toggle(m, ENABLED);
    dlg_set_text(m, COUNT, "12 pieces");
    dlg_set_text(m, TABLE + 1, "-4.5");
    dlg_set_choice(m, COORDINATES, 1);
  }
};

TEST_F(DialogModelTest, OpeningFillsTheWorkingCopiesAndFields) {
  dlg_open(m);
  EXPECT_EQ(m.result, -1);
  EXPECT_EQ(dlg_value(m, RATE)->text, "   1.500");
  EXPECT_EQ(dlg_value(m, ALPHA)->text, "0.250");
  EXPECT_EQ(dlg_value(m, COUNT)->text, "7");
  EXPECT_EQ(dlg_value(m, TABLE + 2)->text, "     3.000");
  EXPECT_EQ(dlg_choice(m, MODE), 1);
  EXPECT_EQ(dlg_choice(m, ENABLED), 1);
  EXPECT_EQ(dlg_value(m, RATE)->enabled, 1);
  EXPECT_EQ(dlg_value(m, 9999), nullptr);
}

TEST_F(DialogModelTest, CancelAfterEditsLeavesEverySettingAsItWas) {
  const Settings before = s;
  dlg_open(m);
  edit_everything();
  dlg_set_copy(m, TABLE, 99.0);
  EXPECT_EQ(dlg_read_field(m, RATE), 2.75);
  EXPECT_EQ(dlg_cancel(m), 0);
  EXPECT_EQ(m.result, 0);
  EXPECT_TRUE(s == before);
  EXPECT_EQ(applied, 0);
  // Opening again starts from the settings, not from the dropped edits.
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, RATE)->text, "   1.500");
  EXPECT_EQ(dlg_choice(m, MODE), 1);
}

TEST_F(DialogModelTest, OkStoresTheWorkingCopiesAndRunsTheFollowUp) {
  active_work_offset[0] = 10.0;  // the coordinate choice is offered
  dlg_open(m);
  edit_everything();
  EXPECT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(m.result, 1);
  EXPECT_EQ(s.rate, 2.75);
  EXPECT_EQ(s.alpha, 0.1f);  // read as a double, stored rounded to single precision
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.enabled, 0);
  EXPECT_EQ(s.count, 12);
  EXPECT_EQ(s.table[0], 1.0);
  EXPECT_EQ(s.table[1], -4.5);
  EXPECT_EQ(s.work_coordinates, 1);
  EXPECT_EQ(applied, 1);
}

TEST_F(DialogModelTest, ARefusedOkWarnsAndKeepsTheDialogOpen) {
  const Settings before = s;
  for (int32_t english : {1, 0}) {
    ui_english = english;
    shown.clear();
    dlg_open(m);
    dlg_set_text(m, RATE, "abc");
    dlg_set_choice(m, MODE, 0);
    EXPECT_EQ(dlg_ok(m), 0);
    EXPECT_EQ(m.result, -1);
    EXPECT_TRUE(s == before);
    EXPECT_EQ(applied, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], english ? "Warning: The rate must be above 0." : "警告: 倍率は0より大きくしてください。");
    // The edits are still there; a corrected field is accepted.
    EXPECT_EQ(dlg_choice(m, MODE), 0);
    dlg_set_text(m, RATE, "3");
    EXPECT_EQ(dlg_ok(m), 1);
    EXPECT_EQ(s.rate, 3.0);
    EXPECT_EQ(s.mode, 0);
    s = before;
    applied = 0;
  }
}

TEST_F(DialogModelTest, RulesFollowEveryEdit) {
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, RATE)->enabled, 1);
  dlg_toggle(m, ENABLED);
  EXPECT_EQ(dlg_value(m, RATE)->enabled, 0);
  dlg_toggle(m, ENABLED);
  EXPECT_EQ(dlg_value(m, RATE)->enabled, 1);
  // Opening with the check box off greys the rate at once.
  s.enabled = 0;
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, RATE)->enabled, 0);
  // Edits that do not fit the value are ignored.
  dlg_set_text(m, MODE, "2");
  dlg_set_choice(m, RATE, 5);
  EXPECT_EQ(dlg_choice(m, MODE), 1);
  EXPECT_EQ(dlg_value(m, RATE)->text, "   1.500");
}

TEST_F(DialogModelTest, ExpressionFieldsAreEvaluatedOnLeaving) {
  dlg_mark_expression(m, TABLE);
  dlg_open(m);
  dlg_set_text(m, TABLE, " 12.5 * 2");
  dlg_leave_field(m, TABLE);
  EXPECT_EQ(dlg_copy(m, TABLE), 25.0);
  EXPECT_EQ(dlg_value(m, TABLE)->text, "    25.000");
  dlg_set_text(m, TABLE, "2e-3");
  dlg_leave_field(m, TABLE);
  EXPECT_EQ(dlg_value(m, TABLE)->text, "     0.002");
  // A plain field keeps what was typed until OK reads it.
  dlg_set_text(m, TABLE + 1, "3+4");
  dlg_leave_field(m, TABLE + 1);
  EXPECT_EQ(dlg_value(m, TABLE + 1)->text, "3+4");
  EXPECT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(s.table[0], 0.002);
  EXPECT_EQ(s.table[1], 3.0);
}

TEST_F(DialogModelTest, HugeValuesAreShownShortAndReadBack) {
  s.table[0] = 1e30;
  dlg_open(m);
  EXPECT_EQ(dlg_value(m, TABLE)->text, "1e+30");
  EXPECT_EQ(dlg_ok(m), 1);
  EXPECT_EQ(s.table[0], 1e30);
}

// Hostile texts typed into a plain field, a float field and an expression field: a number past
// nine whole digits or past the double range is refused with a warning naming the text, the dialog
// stays open and nothing is stored; everything else is the number reading (no number reads 0).
TEST_F(DialogModelTest, TypedNumbersPastNineWholeDigitsAreRefused) {
  dlg_mark_expression(m, TABLE);
  const std::string digits500(500, '7');
  struct Case {
    int32_t id;
    std::string text;
    bool refused;
    double stored;  // when taken
  } cases[] = {
      {TABLE + 1, "1e400", true, 0},
      {TABLE + 1, "-1e308", true, 0},
      {TABLE + 1, "99999999999999999999", true, 0},
      {TABLE + 1, digits500, true, 0},
      {TABLE + 1, "1000000000", true, 0},
      {TABLE + 1, "-1e9", true, 0},
      {TABLE + 1, "999999999.999", false, 999999999.999},
      {TABLE + 1, "-999999999", false, -999999999},
      {TABLE + 1, "1e-320", false, 1e-320},
      {TABLE + 1, "nan", false, 0},
      {TABLE + 1, "inf", false, 0},
      {TABLE + 1, "-0", false, 0},
      {TABLE + 1, "1,5", false, 1},
      {TABLE + 1, "", false, 0},
      {TABLE + 1, "   ", false, 0},
      {ALPHA, "1e39", true, 0},
      {ALPHA, "3.4e38", true, 0},
      {ALPHA, "0.5", false, 0.5},
      {TABLE, "1e300*1e300", true, 0},
      {TABLE, "1/1e-320", true, 0},
      {TABLE, "5e8*10", true, 0},
      {TABLE, "999999999-1", false, 999999998},
      {TABLE, "-5e8-5e8", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Settings before = s;
    shown.clear();
    ui_english = 1;
    dlg_open(m);
    dlg_set_text(m, c.id, c.text);
    dlg_leave_field(m, c.id);
    if (c.refused) {
      EXPECT_EQ(dlg_ok(m), 0);
      EXPECT_EQ(m.result, -1);
      EXPECT_TRUE(s == before);
      EXPECT_EQ(applied, 0);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].rfind("Warning: Too large a number: \"", 0), 0u) << shown[0];
      EXPECT_NE(shown[0].find("nine whole digits"), std::string::npos) << shown[0];
      // The field shows what was typed, never "inf" (which would read back as 0).
      EXPECT_EQ(dlg_value(m, c.id)->text.find("inf"), std::string::npos) << dlg_value(m, c.id)->text;
      // A number that fits is taken.
      dlg_set_text(m, c.id, "0.5");
      EXPECT_EQ(dlg_ok(m), 1);
    } else {
      EXPECT_EQ(dlg_ok(m), 1);
      EXPECT_TRUE(shown.empty()) << shown[0];
      const double stored = c.id == ALPHA ? s.alpha : c.id == TABLE ? s.table[0] : s.table[1];
      EXPECT_EQ(stored, c.id == ALPHA ? static_cast<float>(c.stored) : c.stored);
    }
    s = before;
    applied = 0;
  }
  // The Japanese warning names the text too.
  ui_english = 0;
  shown.clear();
  dlg_open(m);
  dlg_set_text(m, RATE, " 12345678901 ");
  EXPECT_EQ(dlg_ok(m), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("警告: 数値が大きすぎます: \"12345678901\"", 0), 0u) << shown[0];
}

// A value the dialog did not get from the user (a setting it opened with, a value its rules wrote,
// is stored as it is; a float field past the float range is held to it.
TEST_F(DialogModelTest, ValuesNotTypedAreNotTested) {
  s.table[2] = 5e12;
  dlg_open(m);
  dlg_set_copy(m, TABLE + 1, 7e15);
  dlg_set_copy(m, ALPHA, 1e300);
  EXPECT_EQ(dlg_ok(m), 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(s.table[2], 5e12);
  EXPECT_EQ(s.table[1], 7e15);
  EXPECT_EQ(s.alpha, std::numeric_limits<float>::max());
}

TEST_F(DialogModelTest, CoordinateChoiceIsGreyedWhileBothSystemsCoincide) {
  struct Case {
    double offset[3];
    int32_t rotated;
    int32_t enabled;
  } cases[] = {
      {{0, 0, 0}, 0, 0},
      {{-0.0, 0, 0}, 0, 0},
      {{1, 0, 0}, 0, 1},
      {{0, 0, 1e-300}, 0, 1},
      {{0, 0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    active_work_offset = AxisPosition{{c.offset[0], c.offset[1], c.offset[2], 45.0, 90.0}};  // rotary values do not count
    table_placement_rotated = c.rotated;
    EXPECT_EQ(dlg_coordinate_choice_enabled(), c.enabled) << c.offset[0] << ' ' << c.offset[2] << ' ' << c.rotated;
    dlg_open(m);
    EXPECT_EQ(dlg_value(m, COORDINATES)->enabled, c.enabled);
    EXPECT_EQ(dlg_value(m, MODE)->enabled, 1);
  }
  active_work_offset = AxisPosition{{10, -20, 5, 30, 0}};
  EXPECT_EQ(dlg_shown_coordinate(100, 0, 1), 90);
  EXPECT_EQ(dlg_shown_coordinate(100, 1, 1), 120);
  EXPECT_EQ(dlg_shown_coordinate(100, 3, 1), 100);
  EXPECT_EQ(dlg_shown_coordinate(100, 2, 0), 100);
  EXPECT_EQ(dlg_machine_coordinate(95, 2, 1), 100);
  EXPECT_EQ(dlg_machine_coordinate(95, 2, 0), 95);
}

TEST(DialogTexts, LanguageAndTable) {
  const int32_t kept = ui_english;
  ui_english = 1;
  EXPECT_STREQ(dlg_text("Move", "移動"), "Move");
  EXPECT_STREQ(dlg_text(nullptr, "移動"), "移動");
  ui_english = 0;
  EXPECT_STREQ(dlg_text("Move", "移動"), "移動");
  EXPECT_STREQ(dlg_text("Move", nullptr), "Move");
  EXPECT_STREQ(dlg_text(nullptr, nullptr), "");
  ui_english = kept;

  struct Case {
    int32_t template_id;
    const char* title_en;
    int32_t topmost;
    int32_t modeless;
  } cases[] = {
      {218, "Setting of Color", 1, 0}, {287, "Interference of Machine", 0, 0}, {263, "Setting of Workpiece Coordinate", 0, 0},
      {162, "Expand Rate", 1, 0},      {225, nullptr, 1, 1},                     {226, nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    const DialogTableRow* row = dlg_table_row(c.template_id);
    ASSERT_NE(row, nullptr) << c.template_id;
    EXPECT_EQ(row->topmost, c.topmost) << c.template_id;
    EXPECT_EQ(row->modeless, c.modeless) << c.template_id;
    DialogModel m;
    EXPECT_EQ(dlg_take_table_row(m, c.template_id), 1);
    EXPECT_EQ(m.topmost, c.topmost);
    if (c.title_en != nullptr) {
      EXPECT_STREQ(m.title_en, c.title_en);
    } else {
      EXPECT_EQ(m.title_en, nullptr);
    }
  }
  DialogModel m;
  m.topmost = 1;
  EXPECT_EQ(dlg_take_table_row(m, 1), 0);
  EXPECT_EQ(m.topmost, 1);
}

}  // namespace

}  // namespace dialog_model_test
