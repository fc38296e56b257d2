// The stop key's state from the application's key events (see stop_key_watch.h).
#include "app/stop_key_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include "definitions/settings.h"
#include "run/run_state.h"
#include "run/worker_flags.h"

namespace {

int32_t key_held = 0;
int32_t pressed_in_run = 0;

int stop_qt_key()
{
    switch (stop_key) {
        case 32: return Qt::Key_Space;
        case 19: return Qt::Key_Pause;
        default: return Qt::Key_Control;
    }
}

// Sees every key event the application delivers (a key passed on to a parent is seen again,
// which changes nothing) and lets it go on.
class StopKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A release made in another application never comes here: the key counts as up once the
        // application loses the keyboard.
        if (type == QEvent::ApplicationDeactivate) key_held = 0;
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == stop_qt_key()) {
                if (type == QEvent::KeyPress) {
                    key_held = 1;
                    // A press while the run is held asks for nothing: G goes on.
                    if (run_mode > 0 && worker_paused.load(std::memory_order_acquire) == 0) pressed_in_run = 1;
                } else if (!key->isAutoRepeat()) {
                    key_held = 0;
                }
            }
        }
        return QObject::eventFilter(target, event);
    }
};

QPointer<StopKeyFilter> filter;

}  // namespace

void app_watch_stop_key(QObject* owner)
{
    if (filter != nullptr || owner == nullptr || QCoreApplication::instance() == nullptr) return;
    filter = new StopKeyFilter(owner);
    QCoreApplication::instance()->installEventFilter(filter);
}

int32_t app_stop_key_down()
{
    if (stop_key == 17) return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) ? 1 : 0;
    const int32_t down = key_held || pressed_in_run ? 1 : 0;
    pressed_in_run = 0;
    return down;
}

void app_forget_stop_key_press() { pressed_in_run = 0; }
