// The tool offset table and workpiece coordinate dialogs on their models: pages, working copies,
// OK and Cancel, the controller file rewrite (once, only for a change, never half written), the
// active system kept at the same machine position, and "Set" from the measured point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/settings.h"
#include "dialogs/dialog_model.h"
#include "dialogs/offset_table_dialog.h"
#include "dialogs/work_coordinates_dialog.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/current_position.h"
#include "view/measurement.h"

namespace offset_dialogs_test {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> shown;
void record(int, const std::string& caption, const std::string& text) { shown.push_back(caption + ": " + text); }

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string field_text(const DialogModel& m, int32_t id) {
  const DialogValue* v = dlg_value(m, id);
  return v != nullptr ? v->text : "<none>";
}

bool field_enabled(const DialogModel& m, int32_t id) {
  const DialogValue* v = dlg_value(m, id);
  return v != nullptr && v->enabled != 0;
}

// Keeps every table and switch these dialogs touch and puts them back; the controller file is a
// scratch file of the test's own.
struct OffsetDialogs : testing::Test {
  std::vector<float> d_kept{radius_offsets, radius_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<float> dw_kept{radius_wear_offsets, radius_wear_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<float> h_kept{length_offsets, length_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<float> hw_kept{length_wear_offsets, length_wear_offsets + CTL_OFFSET_CODE_COUNT};
  std::vector<AxisPosition> work_kept{work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT};
  int32_t index = work_offset_index, g10 = g10_mode, dialect = controller_dialect, modify = modify_controller_file;
  int32_t english = ui_english, points = measure_point_count;
  AxisPosition active = active_work_offset, program = program_position;
  std::vector<double> measured = measure_points;
  std::string ctl_path = controller_file_path;
  fs::path dir = fs::temp_directory_path() / ("zorvek_offset_dialogs_" + std::to_string(::getpid()));
  fs::path ctl = dir / "test.ctl";

  void SetUp() override {
    shown.clear();
    plat_set_message_handler(record);
    ui_english = 1;
    g10_mode = 3;
    controller_dialect = 0;
    modify_controller_file = 1;
    std::fill(radius_offsets, radius_offsets + CTL_OFFSET_CODE_COUNT, 0.0f);
    std::fill(radius_wear_offsets, radius_wear_offsets + CTL_OFFSET_CODE_COUNT, 0.0f);
    std::fill(length_offsets, length_offsets + CTL_OFFSET_CODE_COUNT, 0.0f);
    std::fill(length_wear_offsets, length_wear_offsets + CTL_OFFSET_CODE_COUNT, 0.0f);
    std::fill(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT, AxisPosition{});
    work_offset_index = 1;
    active_work_offset = AxisPosition{};
    program_position = AxisPosition{};
    measure_point_count = 0;
    fs::remove_all(dir);
    fs::create_directories(dir);
    controller_file_path = ctl.string();
  }
  void TearDown() override {
    plat_set_message_handler(nullptr);
    std::copy(d_kept.begin(), d_kept.end(), radius_offsets);
    std::copy(dw_kept.begin(), dw_kept.end(), radius_wear_offsets);
    std::copy(h_kept.begin(), h_kept.end(), length_offsets);
    std::copy(hw_kept.begin(), hw_kept.end(), length_wear_offsets);
    std::copy(work_kept.begin(), work_kept.end(), work_offsets);
    work_offset_index = index;
    g10_mode = g10;
    controller_dialect = dialect;
    modify_controller_file = modify;
    ui_english = english;
    measure_point_count = points;
    measure_points = measured;
    active_work_offset = active;
    program_position = program;
    controller_file_path = ctl_path;
    fs::remove_all(dir);
  }
};

// ----- tool offsets ----------------------------------------------------------------------------

TEST_F(OffsetDialogs, ToolOffsetPagesAndTheirLabels) {
  struct Tab {
    int32_t page;
    const char* label;
  };
  for (const Tab& t : {Tab{0, "01"}, Tab{1, "21"}, Tab{4, "81"}, Tab{5, "101"}, Tab{6, "121"}, Tab{49, "981"}})
    EXPECT_EQ(dlg_tool_offset_tab_label(t.page), t.label) << t.page;

  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 1);
  dlg_open(d.model);
  EXPECT_STREQ(d.model.title_en, "Setting of H-CODE");
  EXPECT_EQ(d.row_labels[0], "H01");
  EXPECT_EQ(d.row_labels[19], "H20");
  // The last page: codes 981-999, the 20th row empty and greyed.
  dlg_tool_offset_select_page(d, 49);
  EXPECT_EQ(d.row_labels[0], "H981");
  EXPECT_EQ(d.row_labels[18], "H999");
  EXPECT_EQ(d.row_labels[19], "");
  EXPECT_EQ(d.row_enabled[19], 0);
  EXPECT_EQ(field_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 19), "");
  EXPECT_FALSE(field_enabled(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 19));
  EXPECT_FALSE(field_enabled(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 19));
  EXPECT_TRUE(field_enabled(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 18));
  // Back on another page the row is whole again.
  dlg_tool_offset_select_page(d, 48);
  EXPECT_EQ(d.row_labels[19], "H980");
  EXPECT_EQ(d.row_enabled[19], 1);
  EXPECT_TRUE(field_enabled(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 19));
  EXPECT_TRUE(field_enabled(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 19));
  // Text typed into the empty row of the last page never reaches a code 1000.
  dlg_tool_offset_select_page(d, 49);
  dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 19, "7");
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(length_offsets[999], 0.0f);
}

TEST_F(OffsetDialogs, WearColumnOnlyFromFanucC) {
  struct Case {
    int32_t g10;
    bool wear;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.g10);
    g10_mode = c.g10;
    radius_offsets[3] = 1.5f;
    radius_wear_offsets[3] = 0.25f;
    ToolOffsetDialog d;
    dlg_setup_tool_offset_table(d, 0);
    dlg_open(d.model);
    const int32_t wear_id = TOOL_OFFSET_ID_WEAR_FIRST + 2;
    EXPECT_EQ(field_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 2), "    1.500");
    EXPECT_EQ(field_text(d.model, wear_id), c.wear ? "    0.250" : "");
    EXPECT_EQ(field_enabled(d.model, wear_id), c.wear);
    dlg_set_text(d.model, wear_id, "0.5");
    dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 2, "2");
    modify_controller_file = 0;
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(radius_offsets[3], 2.0f);
    // Below FANUC-C the stored wear stays as it was.
    EXPECT_EQ(radius_wear_offsets[3], c.wear ? 0.5f : 0.25f);
  }
}

TEST_F(OffsetDialogs, ToolOffsetWorkingCopiesAcrossPagesOkAndCancel) {
  length_offsets[5] = 1.0f;
  write_text(ctl, "* controller\n");
  {
    // Cancel drops the typed values; the check box keeps its effect.
    ToolOffsetDialog d;
    dlg_setup_tool_offset_table(d, 1);
    dlg_open(d.model);
    dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 4, "9");
    dlg_toggle(d.model, TOOL_OFFSET_ID_MODIFY_CTL);
    EXPECT_EQ(modify_controller_file, 0);
    EXPECT_EQ(dlg_cancel(d.model), 0);
    EXPECT_EQ(length_offsets[5], 1.0f);
    EXPECT_EQ(modify_controller_file, 0);
  }
  {
    // Values typed on a page are taken over by the page change and stored on OK, rounded to floats.
    ToolOffsetDialog d;
    dlg_setup_tool_offset_table(d, 1);
    dlg_open(d.model);
    EXPECT_EQ(dlg_choice(d.model, TOOL_OFFSET_ID_MODIFY_CTL), 0);
    dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 4, "2.5");
    dlg_set_text(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 4, "-0.1");
    dlg_tool_offset_select_page(d, 1);
    EXPECT_EQ(d.row_labels[0], "H21");
    dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 0, "12abc");
    dlg_tool_offset_select_page(d, 0);
    EXPECT_EQ(field_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 4), "    2.500");
    EXPECT_EQ(length_offsets[5], 1.0f);
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(length_offsets[5], 2.5f);
    EXPECT_EQ(length_wear_offsets[5], -0.1f);
    EXPECT_EQ(length_offsets[21], 12.0f);
    EXPECT_EQ(radius_offsets[5], 0.0f);
    EXPECT_EQ(d.rewrite_result, 0);
  }
  // With "Modify CTL-File" off nothing touched the file.
  EXPECT_EQ(read_text(ctl), "* controller\n");
  EXPECT_FALSE(fs::exists(ctl.string() + ".bak"));
}

TEST_F(OffsetDialogs, ChangedOffsetRewritesTheControllerFileOnce) {
  const std::string before =
      "* controller\n"
      "MEMORY D05= 1.000000,0.000000\n"
      "MEMORY H02= 3.000000,0.000000\n";
  write_text(ctl, before);
  radius_offsets[5] = 1.0f;
  length_offsets[2] = 3.0f;
  {
    // OK without a change leaves the file alone.
    ToolOffsetDialog d;
    dlg_setup_tool_offset_table(d, 0);
    dlg_open(d.model);
    dlg_tool_offset_select_page(d, 3);
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(d.rewrite_result, 0);
    EXPECT_EQ(read_text(ctl), before);
    EXPECT_FALSE(fs::exists(ctl.string() + ".bak"));
  }
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 0);
  dlg_open(d.model);
  dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 4, "2.5");
  dlg_tool_offset_select_page(d, 1);
  dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 0, "4");
  dlg_set_text(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 0, "0.125");
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(d.rewrite_result, CTL_OK);
  EXPECT_EQ(read_text(ctl),
            "* controller\n"
            "MEMORY D05= 2.500000,0.000000\n"
            "MEMORY H02= 3.000000,0.000000\n"
            "MEMORY D21= 4.000000,0.125000\n");
  EXPECT_EQ(read_text(ctl.string() + ".bak"), before);
  EXPECT_TRUE(shown.empty());
}

TEST_F(OffsetDialogs, FailedRewriteLeavesTheControllerFileIntact) {
  const std::string before = "* controller\nMEMORY D05= 1.000000,0.000000\n";
  write_text(ctl, before);
  radius_offsets[5] = 1.0f;
  // The new file cannot be created: a folder stands in its place.
  fs::create_directories(ctl.string() + ".new");
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 0);
  dlg_open(d.model);
  dlg_set_text(d.model, TOOL_OFFSET_ID_OFFSET_FIRST + 4, "2.5");
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_LT(d.rewrite_result, 0);
  EXPECT_EQ(read_text(ctl), before);
  EXPECT_EQ(shown.size(), 1u);
  // The new value is in use all the same.
  EXPECT_EQ(radius_offsets[5], 2.5f);
}

// ----- workpiece coordinates -------------------------------------------------------------------

TEST_F(OffsetDialogs, SystemNamesByDialect) {
  struct Case {
    int32_t dialect;
    int32_t page;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, 0, {"G54", "G55", "G56", "G57", "G58", "G59", "P1", "P2", "P3", "P4"}},
      {0, 19, {"P185", "P186", "P187", "P188", "P189", "P190", "P191", "P192", "P193", "P194"}},
      {1, 0, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {11, 19, {"191", "192", "193", "194", "195", "196", "197", "198", "199", "200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dialect) + "/" + std::to_string(c.page));
    controller_dialect = c.dialect;
    WorkCoordinatesDialog d;
    dlg_setup_work_coordinates(d);
    dlg_open(d.model);
    dlg_work_coordinates_select_page(d, c.page);
    for (int32_t r = 0; r < WORK_COORDINATES_PAGE_ROWS; ++r) EXPECT_EQ(d.row_names[r], c.names[static_cast<size_t>(r)]);
    dlg_cancel(d.model);
  }
  EXPECT_EQ(dlg_work_coordinates_tab_label(0), "1");
  EXPECT_EQ(dlg_work_coordinates_tab_label(1), "11");
  EXPECT_EQ(dlg_work_coordinates_tab_label(19), "191");
}

TEST_F(OffsetDialogs, ExpressionsAreEvaluatedOnLeavingOnPageChangeAndOnOk) {
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  dlg_open(d.model);
  EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(0, 0)), "     0.000");
  // Leaving a field shows its value.
  dlg_set_text(d.model, dlg_work_coordinates_field(0, 0), "100+2.5");
  dlg_leave_field(d.model, dlg_work_coordinates_field(0, 0));
  EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(0, 0)), "   102.500");
  // A page change evaluates what was not left.
  dlg_set_text(d.model, dlg_work_coordinates_field(1, 1), "3*4");
  dlg_work_coordinates_select_page(d, 1);
  dlg_work_coordinates_select_page(d, 0);
  EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(1, 1)), "    12.000");
  // OK evaluates the fields still holding an expression (never their leading number alone).
  dlg_set_text(d.model, dlg_work_coordinates_field(2, 2), "100+2.5");
  dlg_set_text(d.model, WORKCOORD_ID_EXTERNAL_FIRST + 2, "10/4");
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_offsets[1][0], 102.5);
  EXPECT_EQ(work_offsets[2][1], 12.0);
  EXPECT_EQ(work_offsets[3][2], 102.5);
  EXPECT_EQ(work_offsets[0][2], 2.5);
}

TEST_F(OffsetDialogs, ChangingTheActiveSystemKeepsTheMachinePosition) {
  work_offsets[1] = AxisPosition{{5, 0, 0, 0, 0}};
  work_offsets[2] = AxisPosition{{15, 0, 0, 0, 0}};
  work_offsets[0] = AxisPosition{{0, 1, 0, 0, 0}};
  work_offset_index = 1;
  active_work_offset = AxisPosition{{5, 1, 0, 0, 0}};
  program_position = AxisPosition{{50, 20, 30, 0, 0}};
  view_take_dirty(coordinate_axes_dirty);
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_choice(d.model, WORKCOORD_ID_ACTIVE), 1);
  dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, 2);  // G55
  EXPECT_EQ(d.active, 2);
  EXPECT_EQ(work_offset_index, 1);  // not before OK
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_offset_index, 2);
  EXPECT_DOUBLE_EQ(program_position[0], 40.0);
  EXPECT_DOUBLE_EQ(program_position[1], 20.0);
  EXPECT_DOUBLE_EQ(active_work_offset[0], 15.0);
  EXPECT_DOUBLE_EQ(active_work_offset[1], 1.0);
  EXPECT_DOUBLE_EQ(program_position[0] + active_work_offset[0], 55.0);
  EXPECT_TRUE(view_is_dirty(coordinate_axes_dirty));
}

TEST_F(OffsetDialogs, OffsetOfFiveInZBecomesTheActiveOrigin) {
  // The control origin information then reads "different from Machine One." with Z 5.000.
  work_offsets[1] = AxisPosition{{0, 0, 5, 0, 0}};
  work_offset_index = 0;
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  dlg_open(d.model);
  EXPECT_EQ(dlg_choice(d.model, WORKCOORD_ID_ACTIVE), 0);
  dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, 1);
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_offset_index, 1);
  EXPECT_EQ(active_work_offset[0], 0.0);
  EXPECT_EQ(active_work_offset[1], 0.0);
  EXPECT_EQ(active_work_offset[2], 5.0);
  EXPECT_DOUBLE_EQ(program_position[2], -5.0);
}

TEST_F(OffsetDialogs, RadioButtonsFollowTheActiveEntry) {
  struct Case {
    int32_t dialect;
    int32_t after_second_click;  // working active entry after clicking the active one again
  };
  for (const Case c : {Case{0, 3}, Case{1, 0}}) {
    SCOPED_TRACE(c.dialect);
    controller_dialect = c.dialect;
    work_offset_index = 15;  // on the second page
    WorkCoordinatesDialog d;
    dlg_setup_work_coordinates(d);
    dlg_open(d.model);
    EXPECT_EQ(dlg_choice(d.model, WORKCOORD_ID_ACTIVE), 0);
    dlg_work_coordinates_select_page(d, 1);
    EXPECT_EQ(dlg_choice(d.model, WORKCOORD_ID_ACTIVE), 5);
    dlg_work_coordinates_select_page(d, 0);
    dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, 3);
    EXPECT_EQ(d.active, 3);
    dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, 3);
    EXPECT_EQ(d.active, c.after_second_click);
    EXPECT_EQ(dlg_choice(d.model, WORKCOORD_ID_ACTIVE), c.after_second_click);
    dlg_cancel(d.model);
    EXPECT_EQ(work_offset_index, 15);
  }
}

TEST_F(OffsetDialogs, SetFillsFromTheLastMeasuredPoint) {
  measure_points.assign(MEASURE_POINT_MAX * 3, 0.0);
  const double taken[6] = {1, 2, 3, 4.25, 5.5, 6.75};
  std::copy(taken, taken + 6, measure_points.begin());
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  dlg_open(d.model);
  // No measured point: nothing.
  measure_point_count = 0;
  EXPECT_EQ(dlg_work_coordinates_set(d, 1, 0), 0);
  measure_point_count = 2;
  struct Case {
    int32_t held;
    const char* x;
    const char* y;
    const char* z;
  };
  const Case cases[] = {
      {WORKCOORD_HELD_Y, "     0.000", "     5.500", "     0.000"},
      {WORKCOORD_HELD_X, "     4.250", "     0.000", "     0.000"},
      {WORKCOORD_HELD_Z | WORKCOORD_HELD_Y, "     0.000", "     5.500", "     0.000"},
      {WORKCOORD_HELD_Z, "     0.000", "     0.000", "     6.750"},
      {0, "     4.250", "     5.500", "     6.750"},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row);
    EXPECT_EQ(dlg_work_coordinates_set(d, row, c.held), 1);
    EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(row, 0)), c.x);
    EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(row, 1)), c.y);
    EXPECT_EQ(field_text(d.model, dlg_work_coordinates_field(row, 2)), c.z);
    ++row;
  }
  EXPECT_EQ(dlg_ok(d.model), 1);
  EXPECT_EQ(work_offsets[1][1], 5.5);
  EXPECT_EQ(work_offsets[1][0], 0.0);
  EXPECT_EQ(work_offsets[5][2], 6.75);
}

TEST_F(OffsetDialogs, WorkOffsetsRewriteOnlyForAChangedValue) {
  const std::string before = "* controller\nMEMORY G54= (0,0,0,0,0)\n";
  write_text(ctl, before);
  work_offsets[2] = AxisPosition{{1, 2, 3, 0, 0}};
  struct Case {
    const char* name;
    int32_t modify;
    int32_t new_active;  // 0: keep
    const char* typed;   // into G54 X, null: nothing typed
    bool rewritten;
  };
  const Case cases[] = {
      {"nothing changed", 1, 0, nullptr, false},
      {"only the active system", 1, 2, nullptr, false},
      {"a value, check box off", 0, 0, "7", false},
      {"a value", 1, 0, "100+2.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_text(ctl, before);
    fs::remove(ctl.string() + ".bak");
    modify_controller_file = c.modify;
    WorkCoordinatesDialog d;
    dlg_setup_work_coordinates(d);
    dlg_open(d.model);
    if (c.new_active != 0) dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, c.new_active);
    if (c.typed != nullptr) dlg_set_text(d.model, dlg_work_coordinates_field(0, 0), c.typed);
    EXPECT_EQ(dlg_ok(d.model), 1);
    EXPECT_EQ(d.rewrite_result, c.rewritten ? CTL_OK : 0);
    EXPECT_EQ(fs::exists(ctl.string() + ".bak"), c.rewritten);
    if (c.rewritten) {
      EXPECT_EQ(read_text(ctl), "* controller\nMEMORY G54= (102.5,0,0,0,0)\nMEMORY G55= (1,2,3,0,0)\n");
    } else {
      EXPECT_EQ(read_text(ctl), before);
    }
  }
}

// A number past nine whole digits typed into either table is refused where it would be taken:
// the page change stays on its page and OK keeps the dialog open, each with the warning, and the
// controller file is left alone. The largest numbers taken are written so that the file reads back
// with them (a float offset of 999999999 rounds to 1e9, which the reader refuses).
TEST_F(OffsetDialogs, TypedNumbersTheControllerFileCannotHoldAreRefused) {
  const std::string before = "* controller\nMEMORY G54= (0,0,0,0,0)\n";
  const std::string digits500(500, '9');
  // 999999999 fits a double (the work offsets) but not a float (the tool offsets).
  for (const char* hostile : {"1e400", "-1e308", "99999999999999999999", digits500.c_str(), "1e300*1e300", "999999999"}) {
    SCOPED_TRACE(std::string(hostile).substr(0, 30));
    const bool work_too = std::string(hostile) != "999999999";
    write_text(ctl, before);
    shown.clear();
    ToolOffsetDialog d;
    dlg_setup_tool_offset_table(d, 1);
    dlg_open(d.model);
    dlg_set_text(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 2, hostile);
    EXPECT_EQ(dlg_tool_offset_select_page(d, 4), 0);
    EXPECT_EQ(d.page, 0);
    EXPECT_EQ(field_text(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 2), hostile);
    EXPECT_EQ(dlg_ok(d.model), 0);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(length_wear_offsets[3], 0.0f);
    EXPECT_EQ(read_text(ctl), before);
    EXPECT_FALSE(fs::exists(ctl.string() + ".bak"));

    if (!work_too) continue;
    WorkCoordinatesDialog w;
    dlg_setup_work_coordinates(w);
    dlg_open(w.model);
    dlg_set_text(w.model, dlg_work_coordinates_field(1, 2), hostile);
    EXPECT_EQ(dlg_work_coordinates_select_page(w, 3), 0);
    EXPECT_EQ(w.page, 0);
    dlg_leave_field(w.model, dlg_work_coordinates_field(1, 2));
    EXPECT_EQ(dlg_ok(w.model), 0);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(work_offsets[2][2], 0.0);
    EXPECT_EQ(read_text(ctl), before);
  }
  // The largest that fit: taken, written, and read back as they were.
  shown.clear();
  ToolOffsetDialog d;
  dlg_setup_tool_offset_table(d, 1);
  dlg_open(d.model);
  dlg_set_text(d.model, TOOL_OFFSET_ID_WEAR_FIRST + 2, "-999999936");
  EXPECT_EQ(dlg_tool_offset_select_page(d, 4), 1);
  EXPECT_EQ(dlg_ok(d.model), 1);
  WorkCoordinatesDialog w;
  dlg_setup_work_coordinates(w);
  dlg_open(w.model);
  dlg_set_text(w.model, dlg_work_coordinates_field(1, 2), "999999999.5-0.4");
  EXPECT_EQ(dlg_ok(w.model), 1);
  EXPECT_TRUE(shown.empty()) << shown[0];
  EXPECT_EQ(d.rewrite_result, CTL_OK);
  EXPECT_EQ(w.rewrite_result, CTL_OK);
  std::fill(length_wear_offsets, length_wear_offsets + CTL_OFFSET_CODE_COUNT, 0.0f);
  std::fill(work_offsets, work_offsets + CTL_WORK_OFFSET_COUNT, AxisPosition{});
  ctl_read_controller_file_at(ctl.string());
  EXPECT_TRUE(shown.empty()) << shown[0];
  EXPECT_EQ(length_wear_offsets[3], -999999936.0f);
  EXPECT_NEAR(work_offsets[2][2], 999999999.1, 1e-6);
}

TEST_F(OffsetDialogs, WorkCoordinatesCancelLeavesEverythingAsItWas) {
  work_offsets[1] = AxisPosition{{1, 1, 1, 0, 0}};
  program_position = AxisPosition{{10, 10, 10, 0, 0}};
  view_take_dirty(coordinate_axes_dirty);
  WorkCoordinatesDialog d;
  dlg_setup_work_coordinates(d);
  dlg_open(d.model);
  dlg_set_text(d.model, dlg_work_coordinates_field(0, 0), "9");
  dlg_leave_field(d.model, dlg_work_coordinates_field(0, 0));
  dlg_set_choice(d.model, WORKCOORD_ID_ACTIVE, 4);
  dlg_work_coordinates_select_page(d, 5);
  EXPECT_EQ(dlg_cancel(d.model), 0);
  EXPECT_EQ(work_offsets[1][0], 1.0);
  EXPECT_EQ(work_offset_index, 1);
  EXPECT_EQ(program_position[0], 10.0);
  EXPECT_FALSE(view_is_dirty(coordinate_axes_dirty));
}

}  // namespace

}  // namespace offset_dialogs_test
