// The difference painting command: the dialog first when nobody asked for the painting, the base
// shape loaded from its remembered path (a failure is reported, never taken for success), and the
// painting itself with an undo level pushed first when undo levels are configured.
#include <gtest/gtest.h>

#include "app/app_difference.h"
#include "app/app_main.h"
#include "app/app_small_commands.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "platform/shell_values.h"
#include "run/command_line_flags.h"
#include "simulation/automation.h"
#include "workfiles/workfile.h"
#include "workmodel/work_model.h"

namespace difference_command_test {

namespace {

int32_t dialog_template = 0;
int32_t cancel_dialog(int32_t id) {
  dialog_template = id;
  return 0;
}

struct DifferenceCommand : ::testing::Test {
  void SetUp() override {
    work_model_reset();
    workfile_reset();
    automation_failure.clear();
    command_line_flags = CommandLineFlags{};
    base_shape_path.clear();
    basic_model_path.clear();
    silent_mode = 1;
    difference_area = 1;
    difference_margin = 0.0;
    difference_colour_by_pen = 0;
    difference_clear_colours_first = 1;
    difference_emphasis_range = 0.0;
    difference_target_enabled = 0;
    undo_level_count = 1;
    WorkModel& w = work_models[0];
    w.level_count = 2;
    const double box[6] = {0, 0, 0, 4, 4, 4};
    ASSERT_EQ(work_create_box(w, box, 1.0), 1);
    work_defined = 1;
  }
  void TearDown() override {
    app_dialog_runner = app_dialog_not_available;
    command_line_flags = CommandLineFlags{};
    automation_failure.clear();
    silent_mode = 0;
    work_defined = 0;
    work_model_reset();
    workfile_reset();
  }
  // A base shape on the work's margin grid holding the block 1 lower on its top.
  void load_base_shape() {
    double first[3], last[3];
    int32_t margins[3];
    workfile_setup_margin_grid(work_models[0], base_shape_model, first, last, margins);
    base_shape_model.pitch = 1.0;
    ASSERT_EQ(work_setup_grid_single_block(base_shape_model), 1);
    ASSERT_EQ(work_alloc(base_shape_model), 1);
    const double span[2] = {0, 3};
    const uint8_t a[2] = {0, 0};
    const int32_t v[2] = {0, 0};
    for (int32_t y = 5; y <= 9; ++y)
      for (int32_t x = 5; x <= 9; ++x) work_store_grid_cell(base_shape_model, GRID_Z, x, y, span, a, v, 2);
  }
  static uint8_t top_attribute() {
    const WorkModel& w = work_models[0];
    return w.z_attributes[(2 + 2 * w.nx) * w.capacity_z + 1];
  }
};

}  // namespace

TEST_F(DifferenceCommand, TheDialogComesFirstUnlessThePaintingWasAskedFor) {
  load_base_shape();
  app_dialog_runner = cancel_dialog;
  EXPECT_EQ(app_difference_command(), 0);
  EXPECT_EQ(dialog_template, 271);
  EXPECT_EQ(top_attribute() & PAINTED, 0);
  // Asked for: no dialog; the top ends above the base shape are painted and an undo level pushed.
  dialog_template = 0;
  undo_level_count = 2;
  command_line_flags.work_difference_requested = 1;
  EXPECT_EQ(app_difference_command(), 1);
  EXPECT_EQ(dialog_template, 0);
  EXPECT_EQ(top_attribute() & PAINTED, PAINTED);
  EXPECT_EQ(work_models[0].current_level, 1);
}

TEST_F(DifferenceCommand, ABaseShapeThatCannotBeLoadedIsAFailure) {
  command_line_flags.work_difference_requested = 1;
  command_line_flags.basic_model_path = "missing.stl";
  EXPECT_LT(app_difference_command(), 0);
  EXPECT_NE(automation_failure.find("missing.stl"), std::string::npos) << automation_failure;
  EXPECT_EQ(base_shape_model.nx, 0);
  // Without any base shape there is nothing to compare with: a failure as well.
  automation_failure.clear();
  command_line_flags.basic_model_path.clear();
  EXPECT_LT(app_difference_command(), 0);
  EXPECT_FALSE(automation_failure.empty());
}

}  // namespace difference_command_test
