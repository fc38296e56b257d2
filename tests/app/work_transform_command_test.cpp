// The work transform, paint and pen commands through the dispatcher, with the answers of their
// dialogs typed into the dialog models: the placement a rotation leaves, the grid an offset grows,
// the XYZ cut and its undo level, deleting the work, painting and stripping pens, and the silent
// runs of the automation that use the stored values without a dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_automation.h"
#include "app/app_commands.h"
#include "app/app_menus.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_format.h"
#include "app/panel/panel_state.h"
#include "app/app_small_commands.h"
#include "app/app_work_paint.h"
#include "app/app_work_transform.h"
#include "app/work_replace.h"
#include "app_test_support.h"
#include "definitions/controller.h"
#include "definitions/settings.h"
#include "definitions/work_operation_values.h"
#include "dialogs/dialog_model.h"
#include "dialogs/pen_removal_dialog.h"
#include "dialogs/work_operation_dialogs.h"
#include "dialogs/xyz_cut_dialog.h"
#include "machine/kinematics.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/run_state.h"
#include "simulation/automation.h"
#include "view/display_lists.h"
#include "view/view_keys.h"
#include "view/view_transform.h"
#include "workfiles/xyz_cut.h"
#include "workfiles/work_load_settings.h"
#include "workmodel/work_model.h"

namespace work_transform_command_test {

namespace {

std::vector<int32_t> opened;  // templates the commands asked for
std::function<int32_t(int32_t template_id)> answer;
int32_t run_answer(int32_t template_id) {
  opened.push_back(template_id);
  return answer ? answer(template_id) : 0;
}

using Typing = std::vector<std::pair<int32_t, std::string>>;
// Choices are given as numbers; every other id is a field's text.
std::function<int32_t(int32_t)> type_into(int32_t kind, Typing typing) {
  return [kind, typing](int32_t) {
    DialogModel m;
    dlg_setup_work_operation(m, kind);
    dlg_open(m);
    for (const auto& [id, text] : typing) {
      const DialogValue* v = dlg_value(m, id);
      if (v != nullptr && v->kind == DLG_VALUE_CHOICE) dlg_set_choice(m, id, std::stoi(text));
      else dlg_set_text(m, id, text);
    }
    return dlg_ok(m);
  };
}

// Every entry of the three grids of the current level, in order.
std::vector<double> entries(const WorkModel& w) {
  std::vector<double> out;
  struct G {
    int64_t cells;
    int32_t capacity;
    const int32_t* counts;
    const double* positions;
  } grids[3] = {{w.cells_z, w.capacity_z, w.z_counts, w.z_positions},
                {w.cells_x, w.capacity_x, w.x_counts, w.x_positions},
                {w.cells_y, w.capacity_y, w.y_counts, w.y_positions}};
  static double buffer[DEXEL_CELL_MAX];
  for (const G& g : grids)
    for (int64_t c = 0; c < g.cells; ++c) {
      int32_t n = 0;
      work_load_cell_positions(c, g.capacity, g.counts, g.positions, buffer, n);
      out.push_back(n);
      out.insert(out.end(), buffer, buffer + n);
    }
  return out;
}

struct WorkCommands : ::testing::Test {
  int32_t english = ui_english, rotated = table_placement_rotated, input = input_in_work_coordinates;
  int32_t rotation = rotation_in_work_coordinates, undo = undo_level_count, remove = xyz_cut_remove_range;
  double distance = work_offset_distance, fit = view_fit_zoom, zoom = view_zoom;
  AxisPosition offset = active_work_offset;
  void SetUp() override {
    work_model_reset();
    record_messages();
    opened.clear();
    ui_english = 1;
    silent_mode = 0;
    table_placement_rotated = 0;
    input_in_work_coordinates = 0;
    rotation_in_work_coordinates = 0;
    active_work_offset = AxisPosition{};
    xyz_cut_remove_range = 0;
    undo_level_count = 2;
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
    app_clear_base_shape(0);  // no base shape left by an earlier test
    app_dialog_runner = run_answer;
    make_work(2);
  }
  void TearDown() override {
    answer = nullptr;
    app_dialog_runner = app_dialog_not_available;
    command_line_flags = CommandLineFlags{};
    automation_failure.clear();
    ui_english = english;
    silent_mode = 0;
    work_defined = 0;
    work_ignored = 0;
    view_free_block_list_ids(work(), &block_list_ids[view_work_record_index(work())]);
    work_model_reset();
    cfg_reset_work_operation_values();
    workfile_reset_load_settings();
    table_placement_rotated = rotated;
    input_in_work_coordinates = input;
    rotation_in_work_coordinates = rotation;
    active_work_offset = offset;
    undo_level_count = undo;
    xyz_cut_remove_range = remove;
    work_offset_distance = distance;
    view_fit_zoom = fit;
    view_zoom = zoom;
  }
  // A block 10 x 6 x 4 mm from the origin at pitch 1 with the given undo levels, as the current work.
  static void make_work(int32_t levels) {
    work_model_reset();
    WorkModel& w = work_models[current_work_index];
    w.level_count = levels;
    const double box[6] = {0, 0, 0, 10, 6, 4};
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
    // The view's list ids of the new work, as every new work gets them.
    ASSERT_EQ(view_alloc_block_list_ids(w, &block_list_ids[view_work_record_index(w)]), 1);
    work_defined = 1;
  }
  static WorkModel& work() { return work_models[current_work_index]; }
};

}  // namespace

TEST_F(WorkCommands, RotationSnapsThePlacementAndAFullTurnLeavesTheWorkUnrotated) {
  struct Case {
    const char* axis;
    const char* angle;
    double x_image[3];
    double y_image[3];
    int32_t transformed;
  } cases[] = {
      {"2", "90", {0, 1, 0}, {-1, 0, 0}, 1},
      {"2", "360", {1, 0, 0}, {0, 1, 0}, 0},
      {"0", "-90", {1, 0, 0}, {0, 0, -1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("axis ") + c.axis + " angle " + c.angle);
    make_work(2);
    answer = type_into(WORK_OPERATION_ROTATE, {{WORKOP_ID_ROTATION_AXIS, c.axis}, {WORKOP_ID_ROTATION_ANGLE, c.angle}});
    opened.clear();
    EXPECT_EQ(app_dispatch_command(APP_CMD_ROTATE_WORK, 0), 0);
    EXPECT_EQ(opened, std::vector<int32_t>{280});
    for (int k = 0; k < 3; ++k) {
      // Exact after snapping: no 6e-17 left where a 0 belongs.
      EXPECT_EQ(work().placement[k], c.x_image[k]) << k;
      EXPECT_EQ(work().placement[3 + k], c.y_image[k]) << k;
    }
    EXPECT_EQ(work().transformed, c.transformed);
    EXPECT_EQ(view_zoom, view_fit_zoom);
  }
  // The 90 degree turn about Z puts the block's X extent on Y: stock corners follow.
  make_work(2);
  answer = type_into(WORK_OPERATION_ROTATE, {{WORKOP_ID_ROTATION_AXIS, "2"}, {WORKOP_ID_ROTATION_ANGLE, "90"}});
  app_dispatch_command(APP_CMD_ROTATE_WORK, 0);
  EXPECT_NEAR(stock_min_corner[0], -6.0, 1e-9);
  EXPECT_NEAR(stock_max_corner[1], 10.0, 1e-9);
  EXPECT_TRUE(recorded_messages.empty());
}

TEST_F(WorkCommands, CancelledOrZeroMoveChangesNothing) {
  const std::vector<double> before = entries(work());
  const double origin[3] = {work().placement[9], work().placement[10], work().placement[11]};
  answer = nullptr;  // cancelled
  app_dispatch_command(APP_CMD_MOVE_WORK, 0);
  answer = type_into(WORK_OPERATION_MOVE, {{WORKOP_ID_MOVE_X, "0"}, {WORKOP_ID_MOVE_X + 1, "0"}, {WORKOP_ID_MOVE_X + 2, "0"}});
  // The zero move marks no display block for rebuilding.
  for (int32_t b = 0; b < work().block_count; ++b) work().block_changed[b] = 0;
  app_dispatch_command(APP_CMD_MOVE_WORK, 0);
  for (int32_t b = 0; b < work().block_count; ++b) EXPECT_EQ(work().block_changed[b], 0) << b;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(work().placement[9 + k], origin[k]);
  EXPECT_EQ(entries(work()), before);
  // A real move shifts the placement and the stock corners.
  answer = type_into(WORK_OPERATION_MOVE, {{WORKOP_ID_MOVE_X, "5"}, {WORKOP_ID_MOVE_X + 1, "0"}, {WORKOP_ID_MOVE_X + 2, "-1"}});
  app_dispatch_command(APP_CMD_MOVE_WORK, 0);
  EXPECT_DOUBLE_EQ(work().placement[9], origin[0] + 5.0);
  EXPECT_DOUBLE_EQ(work().placement[11], origin[2] - 1.0);
  EXPECT_NEAR(stock_min_corner[0], 5.0, 1e-9);
  EXPECT_NEAR(stock_max_corner[2], 3.0, 1e-9);
  EXPECT_EQ(work().block_changed[0], 1);
}

TEST_F(WorkCommands, SilentRotateAndMoveUseTheStoredValuesWithoutADialog) {
  silent_mode = 1;
  work_rotation_axis = 2;
  work_rotation_angle = 90.0;
  app_dispatch_command(APP_CMD_ROTATE_WORK, 0);
  work_move_shift[0] = 1.0;
  app_dispatch_command(APP_CMD_MOVE_WORK, 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(work().placement[1], 1.0);
  EXPECT_DOUBLE_EQ(work().placement[9], 1.0);
  // The command line's rotation and move (automation steps) store their values and run the same.
  make_work(2);
  command_line_flags.load_rotation_axis = 0;
  command_line_flags.rotation_angle = 180.0;
  automation_driving = 1;
  app_dispatch_command(CMD_ROTATE_WORK, 1);
  command_line_flags.work_move_vector[2] = -3.0;
  app_dispatch_command(CMD_MOVE_WORK, 1);
  automation_driving = 0;
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(work_rotation_axis, 0);
  EXPECT_EQ(work().placement[4], -1.0);  // Y image turned to -Y
  EXPECT_DOUBLE_EQ(work().placement[11], -3.0);
  EXPECT_TRUE(automation_failure.empty()) << automation_failure;
}

TEST_F(WorkCommands, OffsetGrowsTheGridByTheMarginOrKeepsItWhenShrinking) {
  struct Case {
    const char* distance;
    int32_t grow;
    double origin_shift;
  } cases[] = {{"2.5", 6, -3.0}, {"-1.0", 0, 0.0}, {"0.4", 2, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    make_work(2);
    const int32_t n[3] = {work().nx, work().ny, work().nz};
    const double o[3] = {work().origin[0], work().origin[1], work().origin[2]};
    answer = type_into(WORK_OPERATION_OFFSET, {{WORKOP_ID_OFFSET_DIRECTION, "1"}, {WORKOP_ID_OFFSET_DISTANCE, c.distance}});
    app_dispatch_command(APP_CMD_OFFSET_WORK, 0);
    EXPECT_EQ(work().nx, n[0] + c.grow);
    EXPECT_EQ(work().ny, n[1] + c.grow);
    EXPECT_EQ(work().nz, n[2] + c.grow);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(work().origin[k], o[k] + c.origin_shift) << k;
    EXPECT_EQ(work().level_count, 1);
  }
  // lparam > 0 runs with the stored values and no dialog.
  make_work(2);
  opened.clear();
  work_offset_distance = 1.0;
  const int32_t nx = work().nx;
  app_dispatch_command(APP_CMD_OFFSET_WORK, 1);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(work().nx, nx + 2);
  EXPECT_TRUE(recorded_messages.empty());
}

TEST_F(WorkCommands, AnOffsetWorkThatCannotBeMadeIsToldAndTheWorkKept) {
  const std::vector<double> before = entries(work());
  const int32_t nx = work().nx;
  // A margin of 1e8 cells on every side: far beyond what a grid can hold.
  answer = type_into(WORK_OPERATION_OFFSET, {{WORKOP_ID_OFFSET_DISTANCE, "100000000"}});
  app_dispatch_command(APP_CMD_OFFSET_WORK, 0);
  ASSERT_EQ(recorded_messages.size(), 1u);
  EXPECT_NE(recorded_messages[0].find("could not be allocated"), std::string::npos) << recorded_messages[0];
  EXPECT_EQ(work().nx, nx);
  EXPECT_EQ(entries(work()), before);
  EXPECT_EQ(work_defined, 1);
}

TEST_F(WorkCommands, XyzCutKeepsAnUndoLevelThatTheUndoKeyRestoresEntryForEntry) {
  const std::vector<double> before = entries(work());
  answer = [](int32_t) {
    XyzCutDialog d;
    dlg_setup_xyz_cut(d);
    dlg_open(d.model);
    dlg_set_text(d.model, XYZ_ID_MAX_Z, "2.5");
    return dlg_ok(d.model);
  };
  app_dispatch_command(APP_CMD_XYZ_CUT, 0);
  EXPECT_EQ(opened, std::vector<int32_t>{216});
  EXPECT_EQ(work().current_level, 1);
  double lo[3], hi[3];
  work_get_extent(work(), lo, hi);
  EXPECT_NEAR(hi[2], 2.5, 1e-9);
  EXPECT_NE(entries(work()), before);
  view_key_down('C', 0, 0);
  EXPECT_EQ(work().current_level, 0);
  EXPECT_EQ(entries(work()), before);
  // An lparam of 1 or more does nothing.
  opened.clear();
  app_dispatch_command(APP_CMD_XYZ_CUT, 1);
  EXPECT_TRUE(opened.empty());
}

// The panel's Max and Min rows (machine coordinates) are rebuilt by each operation itself, not at
// the panel's next paint: after every step they read the work's extent, with no paint between.
TEST_F(WorkCommands, ThePanelsMaxAndMinRowsFollowEveryOperation) {
  const int32_t in_work = extent_in_work_coordinates;
  extent_in_work_coordinates = 0;
  auto shown = []() {
    std::vector<std::string> out;
    for (int32_t k = 1; k <= 6; ++k) out.push_back(panel_cells[PANEL_CELL_WORK_VALUE + k].text);
    return out;
  };
  // The rows as the panel writes them: MaxX, MaxY, MaxZ, MinX, MinY, MinZ.
  auto rows = [](const double lo[3], const double hi[3]) {
    std::vector<std::string> out;
    for (int32_t k = 0; k < 3; ++k) out.push_back(panel_format_length(length_unit_divisor, hi[k]));
    for (int32_t k = 0; k < 3; ++k) out.push_back(panel_format_length(length_unit_divisor, lo[k]));
    return out;
  };
  auto work_rows = [&rows]() {
    double lo[3], hi[3];
    work_get_extent(work(), lo, hi);
    return rows(lo, hi);
  };
  panel_build_work_extent();  // the new block's rows: X 0..10, Y 0..6, Z 0..4
  const double block_lo[3] = {0, 0, 0}, block_hi[3] = {10, 6, 4};
  ASSERT_EQ(shown(), rows(block_lo, block_hi));

  struct Step {
    const char* name;
    std::function<void()> run;
    double lo[3], hi[3];  // the work's extent after the step
  };
  const Step steps[] = {
      {"Rotate 90 about Z",
       [] {
         answer = type_into(WORK_OPERATION_ROTATE, {{WORKOP_ID_ROTATION_AXIS, "2"}, {WORKOP_ID_ROTATION_ANGLE, "90"}});
         app_dispatch_command(APP_CMD_ROTATE_WORK, 0);
       },
       {-6, 0, 0}, {0, 10, 4}},
      {"Move by (5, -2, 1)",
       [] {
         answer = type_into(WORK_OPERATION_MOVE,
                            {{WORKOP_ID_MOVE_X, "5"}, {WORKOP_ID_MOVE_X + 1, "-2"}, {WORKOP_ID_MOVE_X + 2, "1"}});
         app_dispatch_command(APP_CMD_MOVE_WORK, 0);
       },
       {-1, -2, 1}, {5, 8, 5}},
      {"XYZ Value Cut above Z 3.5",
       [] {
         answer = [](int32_t) {
           XyzCutDialog d;
           dlg_setup_xyz_cut(d);
           dlg_open(d.model);
           dlg_set_text(d.model, XYZ_ID_MAX_Z, "3.5");
           return dlg_ok(d.model);
         };
         app_dispatch_command(APP_CMD_XYZ_CUT, 0);
       },
       {-1, -2, 1}, {5, 8, 3.5}},
      {"Offset outwards by 1",
       [] {
         answer = type_into(WORK_OPERATION_OFFSET, {{WORKOP_ID_OFFSET_DIRECTION, "1"}, {WORKOP_ID_OFFSET_DISTANCE, "1"}});
         app_dispatch_command(APP_CMD_OFFSET_WORK, 0);
       },
       {-2, -3, 0}, {6, 9, 4.5}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    EXPECT_EQ(work_rows(), rows(step.lo, step.hi));
    EXPECT_EQ(shown(), work_rows());
  }
  EXPECT_TRUE(recorded_messages.empty());
  extent_in_work_coordinates = in_work;
}

TEST_F(WorkCommands, DeleteLeavesNoWorkWhileIgnoreOnlyStoresTheChoice) {
  QMenuBar bar;
  app_build_main_menu(&bar);
  main_menu = &bar;
  app_enable_work_menus(main_menu, 0);
  view_fit_zoom = 3.0;
  answer = type_into(WORK_OPERATION_DELETE_IGNORE, {{WORKOP_ID_IGNORE, "1"}});
  app_dispatch_command(APP_CMD_DELETE_WORK, 0);
  EXPECT_EQ(work_ignored, 1);
  EXPECT_EQ(work_defined, 1);
  answer = type_into(WORK_OPERATION_DELETE_IGNORE, {{WORKOP_ID_IGNORE, "2"}});
  app_dispatch_command(APP_CMD_DELETE_WORK, 0);
  EXPECT_EQ(work_defined, 0);
  EXPECT_EQ(work().nx, 0);
  EXPECT_EQ(view_fit_zoom, 1.0);
  EXPECT_EQ(work_ignored, 0);
  // The items that need a work are greyed.
  for (int32_t id : {APP_CMD_ROTATE_WORK, APP_CMD_MOVE_WORK, APP_CMD_OFFSET_WORK, APP_CMD_XYZ_CUT, APP_CMD_PAINT_WORK}) {
    QAction* a = app_find_menu_action(&bar, id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_FALSE(a->isEnabled()) << id;
  }
  main_menu = nullptr;
}

namespace {

// Pen n (0-15) on the top entry of Z cell n of the block.
void give_pens(WorkModel& w) {
  for (int32_t n = 0; n < 16; ++n) w.z_attributes[int64_t{n} * w.capacity_z + 1] = static_cast<uint8_t>(n << 4);
}
int32_t pen_at(const WorkModel& w, int32_t n) { return w.z_attributes[int64_t{n} * w.capacity_z + 1] >> 4; }

std::function<int32_t(int32_t)> click_pens(std::vector<int32_t> controls) {
  return [controls](int32_t) {
    DialogModel m;
    dlg_setup_pen_removal(m);
    dlg_open(m);
    for (int32_t id : controls) dlg_pen_removal_click(m, id);
    return dlg_ok(m);
  };
}

}  // namespace

TEST_F(WorkCommands, StrippingPensClearsExactlyTheChosenOnes) {
  struct Case {
    std::vector<int32_t> controls;
    std::vector<int32_t> stripped;
  };
  std::vector<int32_t> all_boxes;
  for (int32_t pen = 1; pen <= 15; ++pen) all_boxes.push_back(dlg_pen_check_id(pen));
  const Case cases[] = {
      {{dlg_pen_check_id(3), dlg_pen_swatch_id(7)}, {3, 7}},
      {{PEN_REMOVAL_ID_CHECK_ALL}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {all_boxes, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    give_pens(work());
    answer = click_pens(c.controls);
    app_dispatch_command(APP_CMD_REMOVE_PEN_COLOURS, 0);
    if (c.stripped.size() == 15) {
      EXPECT_EQ(pen_strip_code, 16);
    }
    for (int32_t n = 1; n < 16; ++n) {
      const bool gone = std::find(c.stripped.begin(), c.stripped.end(), n) != c.stripped.end();
      EXPECT_EQ(pen_at(work(), n), gone ? 0 : n) << "pen " << n;
    }
  }
  EXPECT_TRUE(recorded_messages.empty());
}

TEST_F(WorkCommands, SilentPenCodeMustBe1To16AndAWorkMustExist) {
  silent_mode = 1;
  give_pens(work());
  struct Case {
    intptr_t code;
    size_t messages;
  } cases[] = {{0, 1}, {17, 1}, {-2, 1}, {5, 0}, {16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    recorded_messages.clear();
    give_pens(work());
    app_dispatch_command(APP_CMD_REMOVE_PEN_COLOURS, c.code);
    EXPECT_EQ(recorded_messages.size(), c.messages);
    EXPECT_EQ(pen_at(work(), 5), c.messages == 0 ? 0 : 5);
    EXPECT_EQ(pen_at(work(), 9), c.code == 16 ? 0 : 9);
  }
  EXPECT_TRUE(opened.empty());
  // Without a work: told, nothing else.
  silent_mode = 0;
  work_model_reset();
  work_defined = 0;
  recorded_messages.clear();
  app_dispatch_command(APP_CMD_REMOVE_PEN_COLOURS, 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(recorded_messages.size(), 1u);
  // The command line's pen strip without a work fails the run and logs a line.
  recorded_messages.clear();
  automation_driving = 1;
  app_dispatch_command(CMD_REMOVE_PEN_COLOUR, 3);
  automation_driving = 0;
  EXPECT_FALSE(automation_failure.empty());
  EXPECT_EQ(recorded_messages.size(), 1u);
}

TEST_F(WorkCommands, PaintAllAndStripPaintNeedAWork) {
  app_dispatch_command(APP_CMD_PAINT_WORK, 0);
  EXPECT_EQ(work().z_attributes[1] & PAINTED, PAINTED);
  app_dispatch_command(APP_CMD_REMOVE_PAINT, 0);
  EXPECT_EQ(work().z_attributes[1] & PAINTED, 0);
  work_model_reset();
  work_defined = 0;
  app_dispatch_command(APP_CMD_PAINT_WORK, 0);
  app_dispatch_command(APP_CMD_REMOVE_PAINT, 0);
  EXPECT_EQ(work().nx, 0);
  EXPECT_TRUE(recorded_messages.empty());
}

}  // namespace work_transform_command_test
