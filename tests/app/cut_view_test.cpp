// The view around a real cut, under Xvfb (xcb): a block seen from straight above, a slot cut
// through it across the middle by a real cut started from the menu command; the frames before and
// after are kept as screenshots, the view drew while the worker ran, and afterwards the slot shows
// the background where the block was; the macro's image command saves that view. Also WHEEL ZOOM = REVERSE: the settings key turns the wheel
// entry's direction round.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_script_steps.h"
#include "app/app_window_events.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/panel/panel_widget.h"
#include "definitions/controller.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "nc/program_file.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "simulation/automation.h"
#include "simulation/macro_script.h"
#include "simulation/run_control.h"
#include "view/display_lists.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_cut_mesh.h"
#include "workmodel/work_model.h"

namespace cut_view_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

ViewWidget* view() { return dynamic_cast<ViewWidget*>(view_window); }

void keep(const QImage& image, const std::string& name) { expect(save_artifact(image, name), "kept " + name); }

// The machine axes at their origin, so that a table that carries the work shows it unmoved (the
// run leaves them wherever the program ended).
void seat_the_table() {
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  view_set_reversal_offsets();
}

// A 100 x 80 x 20 mm block ready to be cut, on the sample machine's table (its top at machine
// Z -300, where the controller's G54.1 P1 puts the program's Z0), seen from straight above at zoom
// 1 with one display unit per 100 mm, centred on the block's top; machine and tool hidden.
void cuttable_block() {
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, -300, 100, 80, -280};
  expect(work_create_box(work, box, 1.0) == 1, "block created");
  work_pitch = 1.0;
  work_pitch_squared = 1.0;
  work_defined = 1;
  work_bind_grid_views(work);
  work_alloc_tool_dexels(work);
  expect(view_alloc_block_list_ids(work, &block_list_ids[0]) == 1, "block ids");
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  perspective_view = 0;
  mesh_mode = 0;
  seat_the_table();
  view_code = 0;
  view_angle_a = 0;
  view_angle_b = 0;
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  rotary_type = ROTARY_NONE;
  display_scale = 100.0;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = -2.8;
  view_zoom = 1.0;
}

void cut_session() {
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
  // The slot: the D10 end mill from outside the block down to 5 mm below it, across at Y40.
  std::ofstream("slot.nc") << "%\nO0040\nG90 G17 G21 G40 G49 G80\nT2 M6\nG54.1 P1 G0 X-15. Y40. S3000 M3\n"
                              "G43 H2 Z10.\nG1 Z-5. F3000\nX115.\nG0 Z30.\nM30\n%\n";
  v->grabFramebuffer();  // a throw-away grab first: the kept one follows a repaint
  cuttable_block();
  v->repaint_now();
  const int32_t w = v->width(), h = v->height();
  const QImage before = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  keep(before, "view_before_cut_xcb.png");
  // Display units of h / 2 pixels: Y40 is the view's centre row, the slot 10 mm = h / 20 wide;
  // the block's top face reaches h / 5 above and below it.
  const QPoint slot(w / 2, h / 2), solid(w / 2, h / 2 - h / 5 + 6);
  expect(!near_rgb(before.pixel(slot), background(), 8), "block at the slot's place before " + rgb_text(before.pixel(slot)));

  std::snprintf(nc_file_path, NC_FILE_PATH_SIZE, "%s", "slot.nc");
  // The run starts above the block (G54 is at Z -300: program Z50 is machine Z -250).
  control_point[0] = control_point[1] = 0.0;
  control_point[2] = 50.0;
  app_set_start_position();
  block_stop_mode = 0;
  const int32_t frames = view_repaint_count;
  app_dispatch_command(32774, 0);
  expect(run_mode != 0, "real cut started");
  const bool ended = wait_for([] { return run_mode == 0 && abort_cleanup_active == 0; }, 180000);
  expect(ended, "real cut ended (run mode " + std::to_string(run_mode) + ", held " + std::to_string(blink_timer_running) + ")");
  if (!ended) {
    QTest::keyClick(main_window, Qt::Key_Escape);
    wait_for([] { return run_mode == 0 && abort_cleanup_active == 0; });
  }
  expect(view_repaint_count > frames, "the view drew while the worker ran");
  for (const std::string& m : recorded_messages) failures.push_back("message during the cut: " + m);
  seat_the_table();
  v->grabFramebuffer();  // as before the cut: a throw-away grab, then the frame
  v->repaint_now();
  const QImage after = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  keep(after, "view_after_cut_xcb.png");
  expect(near_rgb(after.pixel(slot), background(), 8), "the slot shows the background after " + rgb_text(after.pixel(slot)));
  expect(!near_rgb(after.pixel(solid), background(), 8) && near_rgb(after.pixel(solid), before.pixel(solid), 8),
         "the block beside the slot is unchanged " + rgb_text(after.pixel(solid)));
  // The macro's image command writes the same view as a PNG, ".PNG" added to the name.
  image_file_path = "macro_view";
  path_preset = 1;
  const int32_t saved_rc = app_script_step_command(CMD_SAVE_IMAGE, 0);
  expect(saved_rc == 1, "image saved: " + automation_failure);
  path_preset = 0;
  const QImage saved(QStringLiteral("macro_view.PNG"));
  expect(saved.width() == w && saved.height() == h, "saved image of the view's size");
  if (!saved.isNull()) {
    expect(near_rgb(saved.pixel(slot), background(), 8) && near_rgb(saved.pixel(solid), after.pixel(solid), 8),
           "saved image shows the cut " + rgb_text(saved.pixel(slot)));
    keep(saved, "macro_save_image_xcb.png");
  }
  app_dispatch_command(105, 0);
}

void send_wheel(QWidget* w, int delta) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

void reverse_wheel_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  ViewWidget* v = view();
  if (v == nullptr) {
    expect(false, "the view is a GL widget");
    app_dispatch_command(105, 0);
    return;
  }
  expect(wheel_reverse == 1, "WHEEL ZOOM=REVERSE read");
  // Wheel deltas of 120, 240, 60 and -60 are 1, 2, 1 and -1 steps of 1.1 times, each turned round:
  // three steps out in all.
  view_zoom = 1.0;
  for (int d : {120, 240, 60, -60}) send_wheel(v, d);
  expect(std::fabs(view_zoom - 1.0 / 1.331) < 1e-12, "reversed wheel steps: zoom " + std::to_string(view_zoom));
  // A forward notch under REVERSE zooms as a backward notch does without it.
  const double start = 1.0;
  view_zoom = start;
  send_wheel(v, 120);
  const double reversed_forward = view_zoom;
  wheel_reverse = 0;
  view_zoom = start;
  send_wheel(v, -120);
  const double plain_backward = view_zoom;
  view_zoom = start;
  send_wheel(v, 120);
  const double plain_forward = view_zoom;
  expect(reversed_forward == plain_backward && reversed_forward < start && plain_forward > start,
         "reversed " + std::to_string(reversed_forward) + ", backward " + std::to_string(plain_backward) + ", forward " +
             std::to_string(plain_forward));
  expect(wait_for([] { return wheel_zoom_busy == 0; }), "the wheel settled");
  app_dispatch_command(105, 0);
}

struct ViewCutTest : testing::Test {
  void SetUp() override {
    failures.clear();
    session_ran = false;
    silent_mode = 0;
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    work_free_tool_dexels();
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    wheel_reverse = 0;
    plat_set_message_handler(nullptr);
  }
  int run(AppLoopHook hook, std::vector<std::string> args) {
    app_loop_started_hook = hook;
    std::vector<std::string> words{"zorvek"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : words) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app_main(static_cast<int>(words.size()), argv.data());
  }
  void report() {
    EXPECT_TRUE(session_ran);
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
};

TEST_F(ViewCutTest, RealCutChangesTheViewBetweenTwoScreenshots) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  // The tools and the 5-axis controller of the unattended samples (G54 at machine Z -300, G54.1 P1
  // at the table top of the sample machine, Z -300 too), named by the settings.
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
  EXPECT_EQ(run(cut_session, {}), 0);
  report();
}

TEST_F(ViewCutTest, WheelZoomReverseTurnsTheWheelRound) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  {
    std::ifstream in("zorvek.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("WHEEL ZOOM=NO");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 13, "WHEEL ZOOM=REVERSE");
    std::ofstream("zorvek.ini", std::ios::binary) << text;
  }
  EXPECT_EQ(run(reverse_wheel_session, {}), 0);
  report();
}

}  // namespace

}  // namespace cut_view_test
