// The view keys in the real main window under Xvfb: a block stock from the sample settings, then
// R, 8, 0, W, S, @, A, T, Q, B and C typed into the view leave the expected view values, each key
// repaints the view exactly once, and the frames are kept as screenshots. Ctrl+C puts the view on
// the clipboard (read back against a capture), Ctrl+P writes a new temporary PNG and hands it to
// the shell, command 32889 writes the macro's image, and a failed save is said.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_capture.h"
#include "app/app_commands.h"
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/view_widget.h"
#include "app_test_support.h"
#include "gui_test_support.h"
#include "sample_block.h"
#include "platform/platform.h"
#include "app/panel/panel_widget.h"
#include "definitions/display_flags.h"
#include "definitions/machine_records.h"
#include "definitions/settings.h"
#include "definitions/view_settings.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"
#include "run/axis_position.h"
#include "run/command_line_flags.h"
#include "run/current_position.h"
#include "simulation/macro_script.h"
#include "view/display_lists.h"
#include "view/frame_capture.h"
#include "view/gl_host.h"
#include "view/view_input_state.h"
#include "view/view_keys.h"
#include "view/view_reset.h"
#include "view/view_transform.h"
#include "workmodel/work_cut.h"
#include "workmodel/work_model.h"

extern int32_t block_mesh_stub_result __attribute__((weak));

namespace view_keys_gui_test {

namespace {

using namespace gui_test;

std::vector<std::string> failures;
bool session_ran = false;
std::vector<std::string> opened;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

void keep(const QImage& image, const std::string& name) { save_artifact(image, name); }

// The view as the capture reads it, top row first.
QImage capture() {
  int32_t w = 0, h = 0;
  if (view_capture_size(&w, &h) != VIEW_CAPTURE_OK) return {};
  std::vector<uint8_t> rgb(static_cast<size_t>(view_capture_image_size(w, h)));
  if (view_read_pixels(VIEW_CAPTURE_RGB, rgb.data(), static_cast<int64_t>(rgb.size()), &w, &h) != VIEW_CAPTURE_OK) return {};
  QImage image(w, h, QImage::Format_RGB888);
  const int64_t stride = view_capture_row_stride(w);
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), rgb.data() + (h - 1 - y) * stride, size_t(w) * 3);
  return image;
}

int differing_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
  int n = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) n += x.pixel(c, r) != y.pixel(c, r) ? 1 : 0;
  return n;
}

// Paints of the view, and whether the command bar was hidden at the time.
struct PaintCounter : QObject {
  int count = 0;
  QWidget* bar = nullptr;
  bool bar_hidden_at_paint = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++count;
      bar_hidden_at_paint = bar != nullptr && !bar->isVisible();
    }
    return false;
  }
};

struct Step {
  const char* name;
  Qt::Key key;
};

void keys_session() {
  session_ran = true;
  expect(exposed(main_window), "window exposed");
  auto* v = dynamic_cast<ViewWidget*>(view_window);
  if (v == nullptr) {
    expect(false, "the view is a GL widget");
    app_dispatch_command(105, 0);
    return;
  }
  main_window->activateWindow();
  expect(active(main_window), "main window active");
  v->setFocus();
  expect(wait_for([v] { return v->hasFocus(); }), "the view has the keyboard");
  expect(define_sample_block(), "block created");
  v->repaint_now();
  const bool mesher = &block_mesh_stub_result == nullptr;
  const double home_a = home_angle_a, home_b = home_angle_b, rate = expand_rate;
  const int32_t perspective = perspective_view;
  const QPoint centre(v->width() / 2, v->height() / 2);
  const double mid[3] = {view_rotation_centre[0], view_rotation_centre[1], view_rotation_centre[2]};

  // Zooms are multiples of the fit that R sets: the zoom showing the whole block at the home angles.
  double home_fit = 0.0;
  struct Want {
    const char* key_name;
    Qt::Key key;
    double a, b, zoom;
    int32_t perspective, work_mode, tool_mode, machine_mode, level;
  };
  // Tool and machine alphas of the sample are 0.5: hidden becomes translucent.
  const Want steps[] = {
      {"R", Qt::Key_R, home_a, home_b, 1.0, perspective, 1, 0, 0, 0},
      {"8", Qt::Key_8, 0, 90, 1.0, perspective, 1, 0, 0, 0},
      {"0", Qt::Key_0, 0, 0, 1.0, perspective, 1, 0, 0, 0},
      {"W", Qt::Key_W, 0, 0, rate, perspective, 1, 0, 0, 0},
      {"S", Qt::Key_S, 0, 0, 1.0, perspective, 1, 0, 0, 0},
      {"@", Qt::Key_At, 0, 0, 1.0, perspective ? 0 : 1, 1, 0, 0, 0},
      {"A", Qt::Key_A, 0, 0, 1.0, perspective ? 0 : 1, 0, 0, 0, 0},
      {"T", Qt::Key_T, 0, 0, 1.0, perspective ? 0 : 1, 0, 2, 0, 0},
      {"Q", Qt::Key_Q, 0, 0, 1.0, perspective ? 0 : 1, 0, 2, 2, 0},
      {"B", Qt::Key_B, 0, 0, 1.0, perspective ? 0 : 1, 0, 2, 2, 1},
      {"C", Qt::Key_C, 0, 0, 1.0, perspective ? 0 : 1, 0, 2, 2, 0},
  };
  // The cursor away from the view: W, S and the angle keys do not move the centre.
  QCursor::setPos(v->mapToGlobal(QPoint(-40, -40)));
  expect(wait_for([v] { return !v->rect().contains(v->mapFromGlobal(QCursor::pos())); }), "the cursor away from the view");
  for (const Want& w : steps) {
    const int32_t before = view_repaint_count;
    QTest::keyClick(v, w.key);
    const std::string k = std::string("key ") + w.key_name + ": ";
    expect(view_repaint_count == before + 1, k + "repaints " + std::to_string(view_repaint_count - before));
    expect(view_angle_a == w.a && view_angle_b == w.b, k + "angles " + std::to_string(view_angle_a) + " " + std::to_string(view_angle_b));
    if (w.key == Qt::Key_R) {
      home_fit = view_work_fit_zoom();
      expect(home_fit > 0.0, "R: the block has a fit zoom");
    }
    expect(std::fabs(view_zoom - w.zoom * home_fit) < 1e-12, k + "zoom " + std::to_string(view_zoom));
    expect(perspective_view == w.perspective, k + "perspective");
    expect(work_display_mode == w.work_mode && tool_display_mode == w.tool_mode && machine_display_mode == w.machine_mode,
           k + "display modes " + std::to_string(work_display_mode) + std::to_string(tool_display_mode) +
               std::to_string(machine_display_mode));
    expect(std::fabs(view_rotation_centre[0] - mid[0]) < 1e-9 && std::fabs(view_rotation_centre[1] - mid[1]) < 1e-9 &&
               std::fabs(view_rotation_centre[2] - mid[2]) < 1e-9,
           k + "rotation centre at the middle of the block");
    expect(work_models[0].current_level == w.level, k + "undo level " + std::to_string(work_models[0].current_level));
    const QImage shot = v->grabFramebuffer();
    keep(shot, std::string("view_key_") + (w.key == Qt::Key_At ? "at" : w.key_name) + "_xcb.png");
    int drawn = 0;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) drawn += near_rgb(shot.pixel(x, y), background(), 2) ? 0 : 1;
    expect(drawn > 0, k + "the frame shows something (at least the axis triad)");
    // Seen from above the block covers the centre; with the work hidden (A) only the background.
    if (mesher && w.key == Qt::Key_0) expect(!near_rgb(shot.pixel(centre), background(), 8), "work at the centre after 0");
    if (w.key == Qt::Key_A) expect(near_rgb(shot.pixel(centre), background(), 2), "no work at the centre after A");
  }
  // The cursor over the middle of the block seen from above: W centres at the top face under it.
  work_display_mode = 1;
  v->repaint_now();
  QCursor::setPos(v->mapToGlobal(centre));
  expect(wait_for([&] { return QCursor::pos() == v->mapToGlobal(centre); }), "the cursor over the view's centre");
  const double top = std::max(stock_min_corner[2], stock_max_corner[2]) / display_scale;
  const double pitch = 1.0 / display_scale;
  QTest::keyClick(v, Qt::Key_W);
  expect(std::fabs(view_zoom - rate * home_fit) < 1e-12, "W at the cursor zooms");
  expect(std::fabs(view_rotation_centre[0] - mid[0]) <= 2 * pitch && std::fabs(view_rotation_centre[1] - mid[1]) <= 2 * pitch &&
             std::fabs(view_rotation_centre[2] - top) <= 2 * pitch,
         "W centres at the top face under the cursor (" + std::to_string(view_rotation_centre[0]) + ", " +
             std::to_string(view_rotation_centre[1]) + ", " + std::to_string(view_rotation_centre[2]) + ")");
  QCursor::setPos(v->mapToGlobal(QPoint(-40, -40)));
  expect(wait_for([v] { return !v->rect().contains(v->mapFromGlobal(QCursor::pos())); }), "the cursor away from the view");
  QTest::keyClick(v, Qt::Key_S);
  // Ctrl pressed and released in the view, then 0 with the angles already 0 0: the work is fitted.
  view_zoom = 2.0;
  QTest::keyClick(v, Qt::Key_Control, Qt::ControlModifier);
  expect(view_ctrl_key_down == 1, "Ctrl marked");
  QTest::keyClick(v, Qt::Key_0);
  expect(view_zoom == view_work_fit_zoom() && view_ctrl_key_down == 0, "Ctrl then 0 fits the work");
  // Shift with the digit row's 7 (X11 scan code 16) is the 7 key; @ stays @.
  expect(app_view_key_code(Qt::Key_Ampersand, 16, 1) == '7' && app_view_key_code(Qt::Key_At, 11, 1) == '@' &&
               app_view_key_code(Qt::Key_Ampersand, 16, 0) == Qt::Key_Ampersand,
           "digit row under Shift");

  // Ctrl+C: the clipboard holds what a capture reads. With no floating window open the view gets
  // no extra paint; with the command bar open it is hidden around the read (one paint of the
  // view, which it uncovers) and shown again.
  work_display_mode = 1;
  v->repaint_now();
  expect(flush_posted(), "paints handled");
  PaintCounter paints;
  v->installEventFilter(&paints);
  if (command_bar_visible) app_dispatch_command(213, 0);
  tool_display_visible = 0;
  app_show_docked_windows();
  // The view's paints of the hidden bar's uncovered place are over.
  expect(command_bar_window == nullptr || wait_for([] { return !command_bar_window->isVisible(); }), "the bar hidden");
  expect(flush_posted(), "paints handled");
  paints.count = 0;
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
  expect(paints.count == 0, "no paint of the view without a floating window (" + std::to_string(paints.count) + ")");
  app_dispatch_command(213, 0);
  expect(command_bar_window != nullptr && exposed(command_bar_window), "command bar open");
  // Once after the window's paints are over, then with the window drawn just before the bar is
  // hidden: Qt puts off the repaint of a window whose composition began less than a screen refresh
  // ago, and the copy must not. Whether it is put off depends on how long that composition took
  // (the software rasteriser under load), hence three times.
  for (int round = 0; round < 4; ++round) {
    const bool just_drawn = round > 0;
    const std::string when = just_drawn ? " (the window drawn just before, " + std::to_string(round) + ")" : "";
    main_window->activateWindow();
    expect(active(main_window), "main window active again" + when);
    expect(flush_posted(), "paints handled" + when);
    if (just_drawn)
      view_floating_windows_hook = [](int32_t show) {
        if (show == 0) main_window->repaint();
        app_show_floating_windows(show);
      };
    paints.count = 0;
    paints.bar = command_bar_window;
    QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
    view_floating_windows_hook = app_show_floating_windows;
    expect(paints.count == 1 && paints.bar_hidden_at_paint,
           "the view painted once with the bar hidden" + when + " (" + std::to_string(paints.count) + ")");
    expect(command_bar_window != nullptr && command_bar_window->isVisible(), "command bar shown again" + when);
  }
  v->removeEventFilter(&paints);
  app_dispatch_command(213, 0);
  main_window->activateWindow();
  expect(active(main_window), "main window active after the bar");
  const QImage clip = QGuiApplication::clipboard()->image();
  const QImage read = capture();
  expect(!clip.isNull() && clip.width() == v->width() && clip.height() == v->height(), "clipboard image of the view's size");
  expect(differing_pixels(clip, read) == 0, "clipboard equals the capture (" + std::to_string(differing_pixels(clip, read)) + ")");
  keep(clip, "view_clipboard_xcb.png");
  expect(work_models[0].current_level == 0, "Ctrl+C does not undo");

  // Ctrl+P: "tmp.png" in the current folder handed to the shell, the same picture, its path in
  // the status bar.
  opened.clear();
  PlatShellOpenHandler old = plat_set_shell_open_handler([](const std::string& path) { opened.push_back(path); });
  std::filesystem::remove("tmp.png");
  QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
  expect(opened.size() == 1 && opened[0] == "tmp.png", "tmp.png opened");
  expect(status_bar_labels[0] != nullptr && status_bar_labels[0]->text().endsWith(QStringLiteral("/tmp.png")),
         "status bar names the image");
  // "tmp.png" cannot be written (a folder stands for a file a viewer holds): "tmp1.png".
  std::filesystem::remove("tmp.png");
  std::filesystem::create_directory("tmp.png");
  QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
  expect(opened.size() == 2 && opened[1] == "tmp1.png", "tmp1.png opened");
  for (const std::string& path : {std::string("tmp1.png")}) {
    const QImage png(QString::fromStdString(path));
    expect(differing_pixels(png, read) == 0, "PNG equals the capture: " + path);
    std::filesystem::remove(path);
  }
  // All ten names blocked: nothing opened, nothing said.
  for (int i = 1; i <= 9; ++i) std::filesystem::create_directory("tmp" + std::to_string(i) + ".png");
  record_messages();
  QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
  expect(recorded_messages.empty(), "a failed Ctrl+P says nothing");
  expect(opened.size() == 2, "nothing opened after a failed save");
  std::filesystem::remove("tmp.png");
  for (int i = 1; i <= 9; ++i) std::filesystem::remove("tmp" + std::to_string(i) + ".png");
  plat_set_shell_open_handler(old);

  // Command 32889: only with the macro's path; ".PNG" added.
  const std::string base = (std::filesystem::current_path() / "view1").string();
  path_preset = 0;
  image_file_path = base;
  app_dispatch_command(32889, 0);
  expect(!std::filesystem::exists(base + ".PNG"), "no image without the macro's path");
  path_preset = 1;
  app_dispatch_command(32889, 0);
  expect(path_preset == 0, "preset path used up");
  expect(differing_pixels(QImage(QString::fromStdString(base + ".PNG")), read) == 0, "view1.PNG equals the capture");
  app_dispatch_command(105, 0);
}

// Without a display no view window draws: the macro's image command draws the frame headless and
// writes it, a path that cannot be written is said so; the view keys still work through the main
// window's call.
void offscreen_session() {
  session_ran = true;
  flush_posted();
  const std::string base = (std::filesystem::current_path() / "view2").string();
  image_file_path = base;
  path_preset = 1;
  const int32_t english = ui_english;
  ui_english = 0;
  record_messages();
  // No view window draws here: the frame is drawn headless and saved.
  GlHost probe;
  const bool headless = view_gl_host_open(probe, 4, 4) == GL_HOST_OK;
  view_gl_host_close(probe);
  app_dispatch_command(32889, 0);
  if (headless) {
    expect(recorded_messages.empty(), "saved without a message");
    expect(std::filesystem::exists(base + ".PNG"), "written without a view window");
  } else {
    expect(recorded_messages.size() == 1 && recorded_messages[0].find("保存できませんでした") != std::string::npos,
           "failure said in Japanese");
  }
  // A file that cannot be written is said so.
  ui_english = 1;
  image_file_path = (std::filesystem::current_path() / "missing_folder" / "view3").string();
  path_preset = 1;
  recorded_messages.clear();
  app_dispatch_command(32889, 0);
  expect(recorded_messages.size() == 1 && recorded_messages[0].find("could not be saved") != std::string::npos,
         "failure said in English");
  ui_english = english;
  view_angle_a = 10;
  view_key_down('3', 0, 0);
  expect(view_angle_a == 45, "a key through the entry without a view");
  app_dispatch_command(105, 0);
}

struct ViewKeysWindowTest : testing::Test {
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
    path_preset = 0;
    view_reset_state();
    plat_set_message_handler(nullptr);
  }
};

TEST_F(ViewKeysWindowTest, KeysOnTheSampleBlockClipboardAndImages) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a display server (xcb under Xvfb)";
  SampleFolder folder;
  app_loop_started_hook = keys_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST_F(ViewKeysWindowTest, WithoutAViewWindowTheImageCommandDrawsHeadless) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "the offscreen platform's case";
  SampleFolder folder;
  app_loop_started_hook = offscreen_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace

}  // namespace view_keys_gui_test
