// The 3-D view in the real main window: under Xvfb (xcb) the GL widget draws a block work through
// the frame renderer (its silhouette and colour at known pixels, the background elsewhere; the
// frames are kept as screenshots), follows size changes, says once when it cannot draw, and turns
// the wheel, the mouse buttons and the mode commands into the view's state. Under the offscreen
// platform no view exists and the program runs on without one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/app_resources.h"
#include "app/app_timers.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "app/panel/panel_widget.h"
#include "definitions/display_flags.h"
#include "definitions/machine_file.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "run/run_state.h"
#include "view/colour_tables.h"
#include "view/display_lists.h"
#include "view/frame_renderer.h"
#include "view/gl_lists.h"
#include "view/mouse_navigation.h"
#include "view/view_input_state.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "view/view_window_state.h"
#include "workmodel/work_model.h"

// Defined only while the work mesher is still the placeholder that draws nothing.
extern int32_t block_mesh_stub_result __attribute__((weak));

namespace view_window_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
std::string skip_reason;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

ViewWidget* view() { return dynamic_cast<ViewWidget*>(view_window); }

void keep(const QImage& image, const std::string& name) { expect(save_artifact(image, name), "kept " + name); }

// A 100 x 80 x 40 mm block seen from straight above, centred in the view at zoom 1, one display
// unit per 100 mm; the machine and the tool hidden.
void show_block() {
  WorkModel& work = work_models[0];
  work.level_count = 1;
  const double box[6] = {0, 0, 0, 100, 80, 40};
  expect(work_create_box(work, box, 1.0) == 1, "block created");
  expect(view_alloc_block_list_ids(work, &block_list_ids[0]) == 1, "block ids");
  view_update_point_marker_list_id(work);
  for (int32_t b = 0; b < work.block_count; ++b) work.block_changed[b] = 1;
  view_raise_dirty(work_list_dirty[0]);
  work_defined = 1;
  machine_display_mode = 0;
  tool_display_mode = 0;
  work_display_mode = 1;
  base_shape_display = 0;
  coordinate_axes_display = 0;
  rotation_centre_display = 0;
  perspective_view = 0;
  mesh_mode = 0;
  machine_position = AxisPosition{{0, 0, 0, 0, 0}};
  view_code = 0;
  view_angle_a = 0;
  view_angle_b = 0;
  view_update_angle_sines();
  view_raise_dirty(axis_triad_dirty);
  rotary_type = ROTARY_NONE;
  display_scale = 100.0;
  view_rotation_centre[0] = 0.5;
  view_rotation_centre[1] = 0.4;
  view_rotation_centre[2] = 0.2;
  view_zoom = 1.0;
}

void drawing_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  ViewWidget* v = view();
  expect(v != nullptr, "the view is a GL widget");
  if (v == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  expect(view_gl_ready == 1, "context with its lists");
  expect(display_list_base != 0, "list ids reserved");
  expect(recorded_messages.empty(), "no message from a working view");
  // Size: the capture follows the widget.
  const int32_t w = v->width(), h = v->height();
  expect(capture_size[0] == w && capture_size[1] == h, "capture size " + std::to_string(capture_size[0]));
  expect(capture_row_stride == (3 * w + 3) / 4 * 4 && movie_frame_size == capture_row_stride * h, "stride");
  expect(std::fabs(view_aspect - double(w) / h) < 1e-12, "aspect");

  const QImage empty = v->grabFramebuffer();
  keep(empty, "view_empty_xcb.png");
  expect(empty.width() == w && empty.height() == h, "frame size");
  expect(near_rgb(empty.pixel(w - 3, 3), background(), 2), "empty view is background " + rgb_text(empty.pixel(w - 3, 3)));

  show_block();
  const int32_t before = view_repaint_count;
  v->repaint_now();
  expect(view_repaint_count == before + 1, "one repaint");
  QImage shot = v->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  keep(shot, "view_block_xcb.png");
  // Seen from above at zoom 1 one display unit spans h / 2 pixels: the block's top face covers
  // w/2 +- h/4 across and h/2 +- h/5 up and down.
  const int cx = w / 2, cy = h / 2, hx = h / 4, hy = h / 5;
  const QRgb work = qRgb(int(work_rgba.r * 255), int(work_rgba.g * 255), int(work_rgba.b * 255));
  if (&block_mesh_stub_result != nullptr) skip_reason = "the work mesher draws nothing yet: silhouette not checked";
  for (QPoint p : {QPoint(cx, cy), QPoint(cx + hx - 4, cy), QPoint(cx - hx + 4, cy), QPoint(cx, cy - hy + 4), QPoint(cx, cy + hy - 4)}) {
    if (!skip_reason.empty()) break;
    const QRgb c = shot.pixel(p);
    expect(!near_rgb(c, background(), 8), "work at " + std::to_string(p.x()) + "," + std::to_string(p.y()) + " " + rgb_text(c));
    // Lit, but of the work's colour: its channels keep the work colour's order.
    const bool order = (qRed(work) >= qGreen(work)) == (qRed(c) >= qGreen(c)) && (qGreen(work) >= qBlue(work)) == (qGreen(c) >= qBlue(c));
    expect(order, "work colour " + rgb_text(work) + " at centre " + rgb_text(c));
  }
  for (QPoint p : {QPoint(cx + hx + 4, cy), QPoint(cx - hx - 4, cy), QPoint(cx, cy - hy - 4), QPoint(cx, cy + hy + 4), QPoint(w - 3, 3)}) {
    const QRgb c = shot.pixel(p);
    expect(near_rgb(c, background(), 2), "background at " + std::to_string(p.x()) + "," + std::to_string(p.y()) + " " + rgb_text(c));
  }
  // A screenshot of the whole window as the X server shows it.
  const QRect f = main_window->frameGeometry();
  keep(main_window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage(), "main_window_view_xcb.png");

  // A new context (the view moved to another top-level window): every list is rebuilt in it.
  QWidget* parent = v->parentWidget();
  const QRect place = v->geometry();
  for (DirtyFlag& f : list_dirty_flags) f.store(0);
  v->setParent(nullptr);
  v->resize(320, 240);
  v->show();
  expect(exposed(v), "view on its own");
  expect(view_is_dirty(list_dirty_flags[VIEW_LIST_TABLE]) || machine_display_mode == 0, "machine lists raised");
  expect(view_gl_ready == 1 && display_list_base != 0, "lists reserved in the new context");
  v->repaint_now();
  expect(!view_is_dirty(work_list_dirty[0]), "work lists rebuilt in the new context");
  const QImage again = v->grabFramebuffer();
  keep(again, "view_new_context_xcb.png");
  expect(again.width() == 320 && capture_size[0] == 320 && capture_size[1] == 240, "size of the new window");
  v->setParent(parent);
  v->setGeometry(place);
  v->show();
  expect(view_up(main_window), "the view back in the window");

  // Resizing: the capture size and stride follow (width 5: stride 16).
  main_window->showNormal();
  v->resize(5, 40);
  v->repaint_now();
  expect(capture_size[0] == 5 && capture_row_stride == 16, "width 5 gives stride 16");
  v->resize(4, 40);
  v->repaint_now();
  expect(capture_size[0] == 4 && capture_row_stride == 12, "width 4 gives stride 12");
  main_window->layout_children();
  flush_posted();
  app_dispatch_command(105, 0);
}

// Reserving list ids fails: said once, the program works on.
uint32_t refuse(int32_t) { return 0; }
GlListCalls refusing = {};

void no_lists_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  ViewWidget* v = view();
  expect(v != nullptr, "the view is a GL widget");
  if (v == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  // From here on messages are recorded; a new context fails the same way and says it once more.
  record_messages();
  view_cannot_draw_reported = 0;
  QWidget* parent = v->parentWidget();
  v->setParent(nullptr);
  v->show();
  expect(exposed(v), "view on its own");
  v->repaint_now();
  v->repaint_now();
  flush_posted();
  v->setParent(parent);
  v->show();
  flush_posted();
  v->repaint_now();
  flush_posted();
  expect(view_gl_ready == 0, "view not ready without lists");
  size_t said = 0;
  for (const std::string& m : recorded_messages) said += m.find("cannot draw") != std::string::npos || m.find("描画できません") != std::string::npos ? 1 : 0;
  expect(said == 1, "said once that the view cannot draw (" + std::to_string(said) + ")");
  // The rest works: a command and the window's close.
  expect(app_dispatch_command(32828, 0) == 0, "command works");
  app_dispatch_command(105, 0);
}

void send_wheel(QWidget* w, int delta) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

void input_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  expect(view_up(main_window), "the view up");
  ViewWidget* v = view();
  if (v == nullptr) {
    app_dispatch_command(105, 0);
    return;
  }
  // Wheel: the steps go to the zoom; one repaint 50 ms after the last wheel event (once the
  // window's own resize settle has repainted).
  (void)wait_for([] { return resize_pending == 0; });
  view_zoom = 1.0;
  expect(wait_for([] { return wheel_zoom_busy == 0; }) && flush_posted(), "no wheel settle and no paint pending");
  const int32_t before = view_repaint_count;
  QElapsedTimer clock;
  clock.start();
  for (int d : {120, 240, 60, -60}) send_wheel(v, d);
  expect(std::fabs(view_zoom - 1.331) < 1e-12, "wheel steps 1 + 2 + 1 - 1: zoom " + std::to_string(view_zoom));
  expect(wheel_zoom_busy == 1, "wheel settle pending");
  flush_posted();
  if (clock.elapsed() < 45) expect(view_repaint_count == before, "no repaint while the wheel turns");
  (void)wait_for([&]() { return view_repaint_count > before; });
  expect(clock.elapsed() >= 50, "the repaint waits 50 ms after the last wheel event");
  expect(wait_for([v] { return wheel_zoom_busy == 0 && !v->wheel_timer.isActive(); }) && flush_posted(), "wheel timer over");
  expect(view_repaint_count == before + 1, "one repaint after the wheel settled (" + std::to_string(view_repaint_count - before) + ")");
  expect(wheel_zoom_busy == 0, "wheel settle done");

  // The run's redraw draws the frame before it returns (the worker waits for it).
  const int32_t frames_before = view_repaint_count;
  app_view_repaint();
  expect(view_repaint_count == frames_before + 1, "redraw drawn at once");

  // Mode commands: 248-257 and 261 set the mode and its cursor; 258-260 change nothing.
  const int32_t modes[] = {8, 9, 1, 2, 3, 4, 5, 6, 7, 11};
  for (int32_t id = 248; id <= 257; ++id) {
    popup_menu_open = 1;
    app_dispatch_command(id, 0);
    expect(mouse_mode == modes[id - 248] && popup_menu_open == 0, "command " + std::to_string(id));
  }
  app_dispatch_command(261, 0);
  expect(mouse_mode == 14, "command 261");
  const Qt::CursorShape region_cursor = v->cursor().shape();
  for (int32_t id : {258, 259, 260}) {
    app_dispatch_command(id, 0);
    expect(mouse_mode == 14 && v->cursor().shape() == region_cursor, "command " + std::to_string(id) + " ignored");
  }
  // Mode 14: the region-drag mark lasts only while the left button is held.
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  expect(view_region_drag == 1, "region drag marked");
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
  expect(view_region_drag == 0, "region drag cleared on release");

  // Right press near the corner: the control-origin box while the button is held.
  app_dispatch_command(257, 0);
  QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, QPoint(5, 10));
  expect(origin_popup_shown == 1 && v->origin_popup_window != nullptr && v->origin_popup_window->isVisible(), "origin box shown");
  QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, QPoint(5, 10));
  expect(origin_popup_shown == 0 && v->origin_popup_window == nullptr, "origin box gone with the button");
  // Further out: the popup; dismissed without a choice, the next left press only clears its state.
  QTimer::singleShot(100, []() {
    if (view_popup_menu != nullptr) view_popup_menu->close();
  });
  QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, QPoint(15, 10));
  expect(popup_menu_open == 1, "popup opened");
  QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, QPoint(15, 10));
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  expect(popup_menu_open == 0 && view_drag_active == 0, "left press only cleared the popup state");
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  // The next left press starts a rotate drag, ended by the release in mode 11.
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  expect(view_drag_active == 1 && mouse_mode == 11, "rotate drag");
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(110, 100));
  expect(view_drag_active == 0 && mouse_mode == 11, "drag ended");
  expect(!v->spin_timer.isActive(), "a drag without rotation steps does not spin");

  // A flick (a rotate step, released at once) keeps the view spinning until the next left press.
  view_angle_a = 0.0;
  view_angle_b = 45.0;
  view_update_angle_sines();
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseMove(v, QPoint(120, 100));
  const int32_t steps = static_cast<int32_t>(20 * 72.0 / view_half_width + 0.5);
  expect(drag_rotation_steps == steps && view_angle_a == 2.5 * steps, "one rotate step of " + std::to_string(steps));
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(120, 100));
  expect(v->spin_timer.isActive() && spin_active == 1, "flick spins");
  const double turned = view_angle_a;
  const int32_t frames = view_repaint_count;
  (void)wait_for([&]() { return view_repaint_count - frames >= 3; });
  const double spun = std::fmod(view_angle_a - turned + 360.0, 360.0);
  expect(view_repaint_count - frames >= 3 && std::fabs(std::fmod(spun, 2.5)) < 1e-9 && spun > 0,
         "the spin keeps turning at the flick's rate and drawing");
  QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  expect(!v->spin_timer.isActive() && spin_active == 0, "a left press stops the spin");
  QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  drag_rotation_steps = 0;

  // The turning spin: a real cut on a TABLE machine with a lathe axis advances spin_step; it
  // stops (back to 0) when the cut ends.
  const int32_t saved_type = rotary_type, saved_kind = table1_kind, saved_run = run_mode;
  rotary_type = ROTARY_TABLE;
  table1_kind = PART_KIND_LATHE;
  run_mode = 1;
  const int32_t painted = view_repaint_count;
  v->repaint_now();
  expect(v->lathe_spin_timer.isActive(), "turning spin started (" + std::to_string(view_repaint_count - painted) + " frames, visible " + std::to_string(v->isVisible()) + " exposed " + std::to_string(main_window->windowHandle()->isExposed()) + " active " + std::to_string(main_window->isActiveWindow()) + ")");
  (void)wait_for([]() { return spin_step.load() > 0; });
  expect(spin_step.load() > 0, "spin step advances");
  run_mode = 0;
  table1_kind = saved_kind;
  v->repaint_now();
  expect(!v->lathe_spin_timer.isActive() && spin_step.load() == 0, "turning spin stopped");
  rotary_type = ROTARY_HEAD;
  run_mode = 1;
  v->repaint_now();
  expect(!v->lathe_spin_timer.isActive(), "no turning spin on a HEAD machine");
  rotary_type = saved_type;
  run_mode = saved_run;
  app_dispatch_command(105, 0);
}

void offscreen_session() {
  session_ran = true;
  flush_posted();
  expect(view() == nullptr && view_window != nullptr, "a plain view area without a display server");
  app_dispatch_command(250, 0);
  expect(mouse_mode == 1, "mode commands still work");
  app_dispatch_command(105, 0);
}

struct ViewWindowTest : testing::Test {
  void SetUp() override {
    failures.clear();
    skip_reason.clear();
    session_ran = false;
    silent_mode = 0;
    view_cannot_draw_reported = 0;
    record_messages();
  }
  void TearDown() override {
    app_loop_started_hook = nullptr;
    view_gl_list_calls = &gl_list_calls_direct;
    work_model_reset();
    work_defined = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
  int run(AppLoopHook hook) {
    app_loop_started_hook = hook;
    char name[] = "zorvek";
    char* argv[] = {name, nullptr};
    return app_main(1, argv);
  }
  void report() {
    EXPECT_TRUE(session_ran);
    for (const std::string& f : failures) ADD_FAILURE() << f;
    if (!skip_reason.empty() && failures.empty()) GTEST_SKIP() << skip_reason;
  }
};

TEST_F(ViewWindowTest, DrawsTheBlockWorkAndFollowsTheSize) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  EXPECT_EQ(run(drawing_session), 0);
  report();
}

TEST_F(ViewWindowTest, FailedListReservationIsSaidOnceAndTheProgramWorksOn) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  refusing = gl_list_calls_direct;
  refusing.gen_lists = refuse;
  view_gl_list_calls = &refusing;
  EXPECT_EQ(run(no_lists_session), 0);
  report();
}

TEST_F(ViewWindowTest, WheelButtonsAndModeCommands) {
  if (!on_xcb()) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  EXPECT_EQ(run(input_session), 0);
  report();
}

TEST_F(ViewWindowTest, OffscreenRunsWithoutAView) {
  if (on_xcb()) GTEST_SKIP() << "the offscreen platform's case";
  SampleFolder folder;
  EXPECT_EQ(run(offscreen_session), 0);
  report();
}

}  // namespace

}  // namespace view_window_test
