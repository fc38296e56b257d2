// The number of other top-level windows (see app_window_count.h).
#include "app/app_window_count.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

// Counts the application's visible top-level windows, skipping the one that contains own; if that
// window has no native handle yet, nothing is skipped.
int32_t app_count_other_windows(const QWidget* own) {
  const QWindow* own_window = own != nullptr ? own->window()->windowHandle() : nullptr;
  int32_t count = 0;
  for (const QWindow* w : QGuiApplication::topLevelWindows())
    if (w != own_window && w->isVisible()) ++count;
  return count;
}
