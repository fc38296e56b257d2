// Picking in the real main window under Xvfb (xcb): a click in mouse mode 1 on the pixel that shows
// a block's top picks the grid point under it and the panel shows its coordinates; after the sample
// face-milling program has cut the block, a mode-5 click on the milled face shows the program line
// that cut it and blinks the block line on timers. The frames are kept as screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/main_window.h"
#include "app/panel/panel.h"
#include "app/view_pick_ui.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/panel/panel_cells.h"
#include "app/panel/panel_state.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "view/axes_markers.h"
#include "view/display_lists.h"
#include "view/measurement.h"
#include "view/mouse_navigation.h"
#include "view/path_pick.h"
#include "view/picking.h"
#include "view/view_input_state.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace view_pick_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

ViewWidget* view() { return dynamic_cast<ViewWidget*>(view_window); }

void keep(const QImage& image, const std::string& name) { expect(save_artifact(image, name), "kept " + name); }

// The window as the X server shows it (after the pending paints) and the view's own frame.
void keep_window(const std::string& name) {
  flush_posted();
  const QRect f = main_window->frameGeometry();
  keep(main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage(), name + "_window_xcb.png");
  if (ViewWidget* v = dynamic_cast<ViewWidget*>(view_window)) {
    keep(v->grabFramebuffer(), name + "_view_xcb.png");
  }
}

// The number in a panel value cell (after its tabs).
double cell_number(int32_t id) {
  const std::string& t = panel_cells[id].text;
  const size_t at = t.find_first_not_of("\t *");
  return at == std::string::npos ? std::nan("") : std::atof(t.c_str() + at);
}

// A block under the sample program at its work origin o (the external offset plus G54, in machine
// coordinates): the program's face cut at Z-0.5 runs 0.5 mm below the block's top, from X-10 to
// X110 along Y0 (N60, file line 8) and back along Y20. Seen from straight above, orthographic, the
// block's centre in the middle of the view. Coordinates below are the program's.
const double block_box[6] = {-20, -30, -40, 120, 50, 0};
double origin[3] = {0, 0, 0};

void show_block(double zoom_pixels_per_mm) {
  for (int32_t k = 0; k < 3; ++k) origin[k] = work_offsets[0][k] + work_offsets[1][k];
  double box[6];
  for (int32_t k = 0; k < 6; ++k) box[k] = block_box[k] + origin[k % 3];
  WorkModel& work = work_models[0];
  work.level_count = 1;
  expect(work_create_box(work, box, 1.0) == 1, "block created");
  expect(view_alloc_block_list_ids(work, &block_list_ids[0]) == 1, "block ids");
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  work_defined = 1;
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  perspective_view = 0;
  view_angle_a = 0;
  view_angle_b = 0;
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  display_scale = 100.0;
  for (int32_t k = 0; k < 3; ++k) view_rotation_centre[k] = 0.5 * (box[k] + box[k + 3]) / display_scale;
  // view_half_height pixels a display unit at zoom 1.
  view_zoom = zoom_pixels_per_mm * display_scale / view_half_height;
}

// The pixel that shows program (x, y) of the uncut top face.
QPoint pixel_of(double x, double y) {
  const double p[3] = {x + origin[0], y + origin[1], block_box[5] + origin[2]};
  double depth, pixel[2];
  view_project_to_screen(p, &depth, pixel);
  return QPoint(static_cast<int>(std::lround(pixel[0])), static_cast<int>(std::lround(pixel[1])));
}

void pick_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  ViewWidget* v = view();
  if (v == nullptr) {
    expect(false, "the view is a GL widget");
    app_dispatch_command(105, 0);
    return;
  }
  show_block(2.0);
  v->repaint_now();
  // Mode 1: a click on the top at (30, 40) picks that grid point.
  app_dispatch_command(250, 0);
  expect(mouse_mode == 1 && measure_point_count == 0, "measuring mode");
  const QPoint at = pixel_of(30, 40);
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
  expect(std::fabs(picked_point[0] - origin[0] - 30) <= 1.0 && std::fabs(picked_point[1] - origin[1] - 40) <= 1.0 &&
             std::fabs(picked_point[2] - origin[2] - block_box[5]) < 1e-9,
         "picked within one cell: " + std::to_string(picked_point[0]) + ", " + std::to_string(picked_point[1]) + ", " +
             std::to_string(picked_point[2]));
  expect(measure_point_count == 1, "one counted point");
  for (int32_t k = 0; k < 3; ++k)
    expect(std::fabs(cell_number(PANEL_CELL_MEASURE_VALUE + 2 + k) - picked_point[k]) < 0.001,
           "panel shows coordinate " + std::to_string(k) + ": " + panel_cells[PANEL_CELL_MEASURE_VALUE + 2 + k].text);
  const std::string verdict = panel_cells[PANEL_CELL_BLOCK_TEXT].text;
  expect(verdict == "計測OK" || verdict == "Measured", "verdict " + verdict);
  // The same pixel again adds no point; a second point 10 mm along X gives the distance.
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, at);
  expect(measure_point_count == 1, "the same point adds nothing");
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier,
                    pixel_of(picked_point[0] - origin[0] + 10, picked_point[1] - origin[1]));
  expect(measure_point_count == 2 && std::fabs(measure_results[3] - 10.0) < 1e-9,
         "distance " + std::to_string(measure_results[3]));
  // Empty space: the block line says it cannot measure there.
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(3, v->height() - 3));
  const std::string refused = panel_cells[PANEL_CELL_BLOCK_TEXT].text;
  expect(refused == "そこは計測不能です" || refused == "Cannot measure there", "refused: " + refused);
  keep_window("pick_measure");

  // The zoom box with real mouse events: a 4 x 100 box stays armed and follows the cursor; a
  // 100 x 50 box zooms by the smaller quotient of the view's sides over the box's.
  const double zoom = view_zoom, centre[3] = {view_rotation_centre[0], view_rotation_centre[1], view_rotation_centre[2]};
  view_zoom_box_arm();
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  QTest::mouseMove(v, QPoint(54, 150));
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(54, 150));
  expect(view_zoom_box_armed == 1 && zoom_box_dragging == 1 && view_zoom == zoom, "a small box stays armed");
  QTest::mouseMove(v, QPoint(150, 100));
  expect(zoom_box_corners[1][0] == 150, "the box follows the cursor");
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
  const double factor = v->width() / 100 < v->height() / 50 ? v->width() / 100.0 : v->height() / 50.0;
  expect(view_zoom_box_armed == 0 && zoom_box_dragging == 0 && std::fabs(view_zoom - zoom * factor) < 1e-12,
         "the box zoomed by " + std::to_string(view_zoom / zoom));
  view_zoom = zoom;
  for (int32_t k = 0; k < 3; ++k) view_rotation_centre[k] = centre[k];
  v->repaint_now();

  // The sample face-milling program cuts the block; then a mode-5 click on the milled face at
  // X50 Y0 names line 8, "N60 X110.".
  // The tool's length agrees with the program's length offset H1, and the tool starts high above.
  tool_shift[1] = length_offsets[1];
  program_position = AxisPosition{{0, 0, 400, 0, 0}};
  // The sample machine's strokes do not reach the sample offsets: no overtravel check for this cut.
  stroke_config_count = 0;
  record_messages();
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "face_default.nc");
  block_stop_mode = 0;
  app_dispatch_command(32774, 0);
  expect(wait_for([] { return run_mode == 0; }, run_deadline_ms), "the cut ended");
  for (const std::string& m : recorded_messages) failures.push_back("message during the cut: " + m);
  v->repaint_now();
  app_dispatch_command(254, 0);
  expect(mouse_mode == 5, "path-pick mode");
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, pixel_of(50, 0));
  expect(std::fabs(picked_point[2] - origin[2] - (block_box[5] - 0.5)) < 1e-6,
         "picked on the milled face: z " + std::to_string(picked_point[2] - origin[2]));
  expect(picked_line_number == 8, "cut by line 8: " + std::to_string(picked_line_number));
  expect(panel_block_display_state == 6 && std::string(current_block_text) == "N60 X110.",
         "block line shows the line: " + std::string(current_block_text));
  expect(panel_cells[PANEL_CELL_PICKED_LABEL].visible && panel_cells[PANEL_CELL_PICKED_LABEL].text == "\t\t8: ",
         "line number shown: " + panel_cells[PANEL_CELL_PICKED_LABEL].text);
  // The blink runs on timers: the click returned at once, and the line comes back shown. Its dark
  // steps are read from the blink's own steps: a loaded machine may hold the event loop past a
  // step's 100 ms, so that the timers due run back to back and no poll sees them apart.
  expect(path_pick_blink_running == 1, "blink running after the click returned");
  BlinkStep steps[5];
  const int32_t step_count = app_path_pick_blink_steps(picked_line_number, steps);
  int32_t dark_steps = 0;
  for (int32_t k = 0; k < step_count; ++k) dark_steps += steps[k].state == 5 && steps[k].delay_ms > 0 ? 1 : 0;
  expect(dark_steps == 2, "the block line goes dark twice: " + std::to_string(dark_steps));
  wait_for([] { return path_pick_blink_running == 0; });
  expect(panel_block_display_state == 6 && path_pick_blink_running == 0, "the block line blinked and is shown");
  keep_window("path_pick");
  // The unmilled top (in front of the first pass): not cut by the program.
  QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, pixel_of(50, -20));
  expect(picked_line_number == 0 && panel_block_display_state == 3, "uncut point: block state 3");
  nc_file_path[0] = 0;
  app_dispatch_command(105, 0);
}

struct ViewPickTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(ViewPickTest, ClickPicksTheBlockTopAndAPathPickNamesTheCuttingLine) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  folder.draw_every(50);  // the picks come after the run
  app_loop_started_hook = pick_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace view_pick_test
