// The path display under Xvfb (xcb): a rectangle program seen from straight above, F6 on the main
// window shows the tool path and F6 again hides it, F7 on the view shows the path without rotary
// interpolation. Each frame is kept as a screenshot; the path's pixels are looked for at the middle
// of the rectangle's sides and the background at its centre.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_window_events.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/platform.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/path_replay.h"
#include "simulation/sim_reset.h"
#include "view/display_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_model.h"

namespace path_display_view_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

ViewWidget* view() { return dynamic_cast<ViewWidget*>(view_window); }

// The program's rectangle at Z5: corners (10, 10) and (90, 70), entered and left by rapid moves.
const double kSides[4][3] = {{50, 10, 5}, {90, 40, 5}, {50, 70, 5}, {10, 40, 5}};
const double kInside[3] = {50, 40, 5};

// Only the path: no work, machine, tool or axes; seen from straight above, one display unit per
// 100 mm, centred on the rectangle.
void bare_view() {
  machine_display_mode = 0;
  tool_display_mode = 0;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  perspective_view = 0;
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  view_set_reversal_offsets();
  view_code = 0;
  view_angle_a = 0;
  view_angle_b = 0;
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  rotary_type = ROTARY_NONE;
  display_scale = 100.0;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = 0.05;
  view_zoom = 1.0;
}

QImage frame_of(ViewWidget* v, const std::string& name) {
  v->grabFramebuffer();  // a throw-away grab first: the kept one follows a repaint
  v->repaint_now();
  const QImage image = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  expect(save_artifact(image, name), "kept " + name);
  return image;
}

// A pixel within one of the projection of a point that is not the background; the background when
// there is none.
QRgb drawn_colour_near(const QImage& image, const double point[3]) {
  double depth = 0.0, pixel[2] = {0.0, 0.0};
  view_project_to_screen(point, &depth, pixel);
  const int x = static_cast<int>(pixel[0] + 0.5), y = static_cast<int>(pixel[1] + 0.5);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p(x + dx, y + dy);
      if (image.rect().contains(p) && !near_rgb(image.pixel(p), background(), 8)) return image.pixel(p);
    }
  return background();
}

bool drawn_near(const QImage& image, const double point[3]) {
  return !near_rgb(drawn_colour_near(image, point), background(), 8);
}

int sides_drawn(const QImage& image) {
  int n = 0;
  for (const auto& side : kSides) n += drawn_near(image, side) ? 1 : 0;
  return n;
}

// Presses the key on the widget and waits for the posted command to switch the flag.
bool press(QWidget* target, Qt::Key key, const int32_t& flag, int32_t wanted) {
  QTest::keyClick(target, key);
  return wait_for([&] { return flag == wanted; });
}

void path_session() {
  session_ran = true;
  record_messages();
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  ViewWidget* v = view();
  expect(v != nullptr, "the view is a GL widget");
  if (v == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  std::ofstream("rectangle.nc") << "%\nO0055\nG90 G17 G21 G40 G49 G80\nT2 M6\nG54 G0 X10. Y10. S3000 M3\n"
                                   "G43 H2 Z20.\nG1 Z5. F1000\nX90.\nY70.\nX10.\nY10.\nG0 Z30.\nM30\n%\n";
  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "rectangle.nc");
  control_point[0] = control_point[1] = 0.0;
  control_point[2] = 50.0;
  app_set_start_position();
  path_display = 0;
  path_display_linear = 0;
  bare_view();

  const QImage none = frame_of(v, "path_display_off_xcb.png");
  expect(sides_drawn(none) == 0, "no path before F6: " + std::to_string(sides_drawn(none)) + " sides");

  expect(press(main_window, Qt::Key_F6, path_display, 1), "F6 on the main window switched the path display on");
  bare_view();
  const QImage path = frame_of(v, "path_display_f6_xcb.png");
  expect(sides_drawn(path) == 4, "F6: the rectangle's four sides drawn, found " + std::to_string(sides_drawn(path)));
  expect(!drawn_near(path, kInside), "F6: nothing inside the rectangle");

  expect(press(main_window, Qt::Key_F6, path_display, 0), "F6 again switched it off");
  const QImage hidden = frame_of(v, "path_display_f6_off_xcb.png");
  expect(sides_drawn(hidden) == 0, "F6 again: no path, found " + std::to_string(sides_drawn(hidden)));

  expect(press(v, Qt::Key_F7, path_display_linear, 1), "F7 on the view switched the linear path display on");
  bare_view();
  const QImage linear = frame_of(v, "path_display_f7_xcb.png");
  expect(sides_drawn(linear) == 4, "F7: the rectangle's four sides drawn, found " + std::to_string(sides_drawn(linear)));
  expect(path_display == 0, "F7 leaves the tool path display off");
  // The second path has a colour of its own: the list drawn is the second one, not the first again.
  const QRgb first = drawn_colour_near(path, kSides[0]), second = drawn_colour_near(linear, kSides[0]);
  expect(!near_rgb(first, second, 8), "F7's path in its own colour: " + rgb_text(second) + ", F6's " + rgb_text(first));

  for (const std::string& m : recorded_messages) failures.push_back("message: " + m);
  path_display_linear = 0;
  app_dispatch_command(105, 0);
}

struct PathDisplayViewTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
    // Run-wide state left by an earlier window test (a batch run's flags) must not steer this one.
    sim_reset_state();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    path_display = 0;
    path_display_linear = 0;
    path_hide_rapid = 0;
    plat_set_message_handler(nullptr);
  }
};

TEST_F(PathDisplayViewTest, F6AndF7DrawTheWholeProgramsPath) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  // The tools and the 5-axis controller of the unattended samples, named by the settings.
  {
    std::ifstream in("zorvek.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"TOOL_TABLE=atc.ttl", "TOOL_TABLE=unattended/mill3.ttl"},
                                   {"CONTROLLER_TABLE=hanuc.ctl", "CONTROLLER_TABLE=unattended/mill3.ctl"}}) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    std::ofstream("zorvek.ini", std::ios::binary) << text;
  }
  app_loop_started_hook = path_session;
  std::vector<std::string> words{"zorvek"};
  std::vector<char*> argv;
  for (std::string& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  EXPECT_EQ(app_main(static_cast<int>(words.size()), argv.data()), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace path_display_view_test
