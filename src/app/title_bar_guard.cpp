// Keeps the title bar of every top-level window on the screen (see title_bar_guard.h).
#include "app/title_bar_guard.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QVariant>
#include <QWindow>

namespace {

// The windows already looked at since they were last shown.
constexpr const char* kept_property = "_zorvek_title_bar_kept";

class TitleBarGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose && event->type() != QEvent::Hide) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || window->parent() != nullptr) return false;
    if (event->type() == QEvent::Hide) {
      window->setProperty(kept_property, QVariant());
      return false;
    }
    if (!window->isExposed() || window->property(kept_property).toBool()) return false;
    // A window manager frames the window before it is mapped, so its frame is known here; a window
    // without a frame (no window manager) is placed as the program asked.
    const QMargins frame = window->frameMargins();
    if (frame.top() <= 0 && frame.left() <= 0) return false;
    window->setProperty(kept_property, true);
    if (window->screen() == nullptr || (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      return false;
    const QRect outer = window->frameGeometry();
    const QPoint place = app_title_bar_kept_place(outer, window->geometry(), window->screen()->availableGeometry());
    if (place != outer.topLeft()) window->setFramePosition(place);
    return false;
  }
};

TitleBarGuard* guard = nullptr;

}  // namespace

QPoint app_title_bar_kept_place(const QRect& frame, const QRect& client, const QRect& available) {
  QPoint place = frame.topLeft();
  if (frame.top() < available.top() && client.top() >= available.top()) place.setY(available.top());
  if (frame.left() < available.left() && client.left() >= available.left()) place.setX(available.left());
  return place;
}

void app_install_title_bar_guard() {
  if (guard != nullptr || qApp == nullptr) return;
  guard = new TitleBarGuard(qApp);
  QObject::connect(guard, &QObject::destroyed, [] { guard = nullptr; });
  qApp->installEventFilter(guard);
}
