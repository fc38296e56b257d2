// The view image for the user (see app_capture.h).
#include "app/app_capture.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_layout.h"
#include "app/main_window.h"
#include "app/app_resources.h"
#include "definitions/settings.h"
#include "platform/platform.h"
#include "run/command_line_flags.h"
#include "simulation/macro_script.h"
#include "view/frame_capture.h"
#include "view/headless_capture.h"
#include "app/panel/panel_widget.h"
#include "platform/shell_open.h"
#include "platform/shell_values.h"

void app_show_floating_windows(int32_t show)
{
  bool any = false;
  for (QWidget* w : {command_bar_visible ? command_bar_window : nullptr,
                     tool_display_visible ? tool_display_window : nullptr}) {
    if (w == nullptr) continue;
    any = true;
    if (show == 0) w->hide();
    else w->show();
  }
  if (!any) return;
  if (show == 0) {
    if (view_window) {
      view_window->repaint();
      // Qt turns the repaint of a window that holds a GL view into a posted update when the window
      // was composed less than a screen refresh ago (as it is right after any of its other paints):
      // that update is delivered here, so that the uncovered view is drawn before the read whatever
      // the window drew just before.
      QCoreApplication::sendPostedEvents(view_window->window(), QEvent::UpdateRequest);
    }
  } else {
    if (command_bar_visible && command_bar_window) command_bar_window->update();
    if (tool_display_visible && tool_display_window) tool_display_window->update();
  }
}

void app_install_capture_hooks()
{
  view_floating_windows_hook = app_show_floating_windows;
  view_capture_install_movie_hook();
}

int32_t app_copy_view_to_clipboard()
{
  int32_t w = 0, h = 0;
  int32_t r = view_capture_size(&w, &h);
  if (r != VIEW_CAPTURE_OK) return r;
  const int64_t stride = view_capture_row_stride(w);
  std::vector<uint8_t> bgr(static_cast<size_t>(view_capture_image_size(w, h)));
  if (bgr.empty()) return VIEW_CAPTURE_NO_VIEW;
  r = view_capture_frame(VIEW_CAPTURE_BGR, bgr.data(), stride, w, h, 0);
  if (r != VIEW_CAPTURE_OK) return r;
  QImage image(w, h, QImage::Format_BGR888);
  if (image.isNull()) return VIEW_CAPTURE_NO_VIEW;
  // The capture holds the bottom row first; the image the top row first.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), bgr.data() + static_cast<int64_t>(h - 1 - y) * stride, static_cast<size_t>(w) * 3);
  QGuiApplication::clipboard()->setImage(image);
  return 1;
}

int32_t app_open_view_image()
{
  char path[1024];
  const int32_t r = view_save_temp_png(path, sizeof path);
  if (r != VIEW_CAPTURE_OK) return r;
  // The status bar names the file written: with no image viewer installed nothing else shows it.
  const QString full = QDir::current().absoluteFilePath(QString::fromLocal8Bit(path));
  const QString saved = ui_english ? QStringLiteral("View image saved: ") : QString::fromUtf8("表示画像を保存しました: ");
  app_set_status_text(0, saved + full);
  plat_shell_open(path);
  // What the opening said of the picture ("<path>: no browser or viewer could be started") comes
  // after the words that it was saved: on its own it reads as if no picture had been written.
  QLabel* const cell = status_bar_labels[0];
  const QString said = cell != nullptr ? cell->property("full_text").toString() : QString();
  if (said.size() > full.size() && said.startsWith(full)) app_set_status_text(0, saved + said);
  return 1;
}

void app_headless_view_size(int32_t* width, int32_t* height)
{
  // The window's size: the command line's rectangle, else the saved placement, else the size a
  // new window gets.
  int32_t w = 1000, h = 700;
  auto fits = [](int32_t side) { return side > 0 && side <= APP_HEADLESS_WINDOW_SIDE_MAX; };
  if (command_line_flags.window_rect_given != 0 && fits(command_line_flags.window_rect[2]) &&
      fits(command_line_flags.window_rect[3])) {
    w = command_line_flags.window_rect[2];
    h = command_line_flags.window_rect[3];
  } else if (fits(saved_window_width) && fits(saved_window_height)) {
    w = saved_window_width;
    h = saved_window_height;
  }
  // The view's part of it: right of the panel column, below the menu bar and the block line, above
  // the status bar (the heights the toolkit gives them on a plain desktop).
  const int32_t status_height = status_bar_height > 0 ? status_bar_height : 20;
  const int32_t menu_height = command_line_flags.no_menu != 0 ? 0 : 21;
  const AppRect r = app_view_rect(w, h - menu_height, status_height);
  *width = r.right - r.left > 0 ? r.right - r.left : 1;
  *height = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
}

int32_t app_save_view_png(const std::string& path)
{
  int32_t w = 0, h = 0;
  if (view_capture_size(&w, &h) == VIEW_CAPTURE_OK) return view_save_png(path.c_str());
  // No view window with a context (batch or silent runs): the frame is drawn headless.
  app_headless_view_size(&w, &h);
  return view_save_png_headless(path.c_str(), w, h);
}

int32_t app_save_view_image_command()
{
  if (path_preset != 1) return 0;
  path_preset = 0;
  std::string path = image_file_path;
  const size_t n = path.size();
  if (n < 4 || QString::fromStdString(path.substr(n - 4)).compare(QStringLiteral(".PNG"), Qt::CaseInsensitive) != 0)
    path += ".PNG";
  if (cursor_handles[CURSOR_WAIT] != nullptr) app_set_cursor(cursor_handles[CURSOR_WAIT]);
  const int32_t r = app_save_view_png(path);
  app_set_mode_cursor();
  if (r != VIEW_CAPTURE_OK) {
    const std::string en = "The view image could not be saved as " + path + ".";
    const std::string ja = path + " に表示画像を保存できませんでした。";
    plat_show_message(PLAT_MESSAGE_ERROR, "Image", "画像", en.c_str(), ja.c_str());
    return r;
  }
  return 1;
}
