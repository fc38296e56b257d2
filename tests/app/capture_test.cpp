// The view image for the user: the clipboard copy read back from QClipboard against a capture, and
// the floating windows hidden around a capture with one synchronous repaint of the view only when
// a floating window was open.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "app/app_capture.h"
#include "app/main_window.h"
#include "definitions/settings.h"
#include "run/command_line_flags.h"
#include "simulation/movie_writer.h"
#include "view/frame_capture.h"
#include "view/gl_host.h"
#include "app/panel/panel_widget.h"
#include "gui_test_support.h"

namespace capture_test {

namespace {

struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Saves and restores the main window's view and floating window pointers.
struct WindowsSwap {
  QWidget *view = view_window, *bar = command_bar_window, *tools = tool_display_window;
  int32_t bar_visible = command_bar_visible, tools_visible = tool_display_visible;
  ~WindowsSwap()
  {
    view_window = view;
    command_bar_window = bar;
    tool_display_window = tools;
    command_bar_visible = bar_visible;
    tool_display_visible = tools_visible;
    view_floating_windows_hook = nullptr;
    view_capture_use_host(nullptr);
  }
};

}  // namespace

TEST(ViewImage, ClipboardHoldsTheCapturedViewTopRowFirst)
{
  WindowsSwap swap;
  command_bar_visible = tool_display_visible = 0;
  GlHost host;
  const int32_t opened = view_gl_host_open(host, 37, 21);
  if (opened != GL_HOST_OK) GTEST_SKIP() << "no headless OpenGL: " << view_gl_host_message(opened);
  view_capture_use_host(&host);
  glClearColor(0.2f, 0.4f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 20, 37, 1);  // the top row
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, 3, 21);   // the left three columns
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  std::vector<uint8_t> rgb(static_cast<size_t>(view_capture_image_size(37, 21)));
  ASSERT_EQ(view_read_pixels(VIEW_CAPTURE_RGB, rgb.data(), static_cast<int64_t>(rgb.size()), nullptr, nullptr),
            VIEW_CAPTURE_OK);

  ASSERT_EQ(app_copy_view_to_clipboard(), 1);
  const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888);
  ASSERT_EQ(image.width(), 37);
  ASSERT_EQ(image.height(), 21);
  const int64_t stride = view_capture_row_stride(37);
  int mismatches = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      const uint8_t* c = rgb.data() + (20 - y) * stride + 3 * x;
      const QRgb p = image.pixel(x, y);
      if (qRed(p) != c[0] || qGreen(p) != c[1] || qBlue(p) != c[2]) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(qRed(image.pixel(20, 0)), 255);  // top row red
  EXPECT_EQ(qGreen(image.pixel(1, 10)), 255);
  view_gl_host_close(host);
}

TEST(ViewImage, FloatingWindowsHideAroundACaptureAndRepaintTheViewOnlyWhenOpen)
{
  WindowsSwap swap;
  auto view = std::make_unique<QWidget>();
  view->resize(64, 48);
  view->show();
  ASSERT_TRUE(gui_test::exposed(view.get()));
  ASSERT_TRUE(gui_test::flush_posted());  // the first paint is over
  PaintCounter counter;
  view->installEventFilter(&counter);
  view_window = view.get();
  command_bar_window = tool_display_window = nullptr;
  command_bar_visible = tool_display_visible = 0;
  app_install_capture_hooks();

  view_show_floating_windows(0);
  view_show_floating_windows(5);
  EXPECT_EQ(counter.paints, 0);  // none open: no extra repaint

  auto bar = std::make_unique<QWidget>(nullptr, Qt::Tool);
  bar->resize(20, 20);
  bar->show();
  command_bar_window = bar.get();
  command_bar_visible = 1;
  ASSERT_TRUE(gui_test::exposed(bar.get()));
  ASSERT_TRUE(gui_test::flush_posted());
  counter.paints = 0;
  view_show_floating_windows(0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(counter.paints, 1);  // repainted at once, before the read
  view_show_floating_windows(5);
  EXPECT_TRUE(bar->isVisible());
  movie_capture_hook = nullptr;
}

// The picture drawn without a window takes the window's size from the command line's rectangle or
// the saved placement; a side past what any screen shows is passed over for the new window's size,
// as the window passes over a placement larger than its screen, so that a hostile settings file
// cannot ask the drawing for gigabytes.
TEST(ViewImage, HeadlessSizeComesFromAWindowAScreenCouldShow)
{
  const CommandLineFlags kept_flags = command_line_flags;
  const int32_t kept_width = saved_window_width, kept_height = saved_window_height;
  auto size_of = [](int32_t given, int32_t rect_w, int32_t rect_h, int32_t saved_w, int32_t saved_h) {
    command_line_flags.window_rect_given = given;
    command_line_flags.window_rect[2] = rect_w;
    command_line_flags.window_rect[3] = rect_h;
    saved_window_width = saved_w;
    saved_window_height = saved_h;
    int32_t w = 0, h = 0;
    app_headless_view_size(&w, &h);
    return std::pair<int32_t, int32_t>(w, h);
  };
  const auto fresh = size_of(0, 0, 0, -1, -1);
  EXPECT_EQ(size_of(1, 1000, 700, -1, -1), fresh);
  const auto largest = size_of(1, APP_HEADLESS_WINDOW_SIDE_MAX, APP_HEADLESS_WINDOW_SIDE_MAX, -1, -1);
  EXPECT_GT(largest.first, 7000);
  EXPECT_GT(largest.second, 7000);
  EXPECT_EQ(size_of(0, 0, 0, APP_HEADLESS_WINDOW_SIDE_MAX, APP_HEADLESS_WINDOW_SIDE_MAX), largest);
  const int32_t hostile[][2] = {{2147483647, 2147483647}, {APP_HEADLESS_WINDOW_SIDE_MAX + 1, 700}, {1000, 999999999},
                                {-5, 700}, {0, 0}};
  for (const auto& r : hostile) {
    EXPECT_EQ(size_of(1, r[0], r[1], -1, -1), fresh) << r[0] << " x " << r[1];
    EXPECT_EQ(size_of(0, 0, 0, r[0], r[1]), fresh) << r[0] << " x " << r[1];
  }
  command_line_flags = kept_flags;
  saved_window_width = kept_width;
  saved_window_height = kept_height;
}

}  // namespace capture_test
