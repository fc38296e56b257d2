// The view image for the user (see app_capture.h).
#include "app/app_capture.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "definitions/settings.h"
#include "view/frame_capture.h"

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
    if (view_window) view_window->repaint();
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
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(path)));
  return 1;
}
