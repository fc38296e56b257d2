// The keyboard focus back to a dialog's window after the dialog closed (see dialog_focus_return.h).
#include "app/dialog_focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Once the window manager has taken the dialog's frame away: the dialog's window gets the focus
// again unless the user is elsewhere (another program, another dialog or menu, another window of
// this program) or the window cannot take it.
void give_focus_back(const QPointer<QWidget>& back, const QPointer<QWindow>& closed) {
  if (back.isNull() || !back->isVisible() || back->isMinimized()) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) return;
  QWindow* focus = QGuiApplication::focusWindow();
  if (focus != nullptr && focus != closed && focus != back->windowHandle()) return;
  back->activateWindow();
}

class DialogFocusReturn : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Hide) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->parentWidget() == nullptr) return false;
    if (!dialog->isModal() && dialog->windowModality() == Qt::NonModal) return false;
    // Only a close while the program had the focus: the dialog's window is where the user goes on.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) return false;
    const QPointer<QWidget> back = dialog->parentWidget()->window();
    const QPointer<QWindow> closed = dialog->windowHandle();
    QTimer::singleShot(DIALOG_FOCUS_SETTLE_MS, qApp, [back, closed] { give_focus_back(back, closed); });
    return false;
  }
};

DialogFocusReturn* watch = nullptr;

}  // namespace

void app_install_dialog_focus_return() {
  if (watch != nullptr || qApp == nullptr) return;
  watch = new DialogFocusReturn(qApp);
  QObject::connect(watch, &QObject::destroyed, [] { watch = nullptr; });
  qApp->installEventFilter(watch);
}
