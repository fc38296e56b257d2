// Closing after the automation hand-over (see app_close.h).
#include "app/app_close.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "app/app_main.h"
#include "app/app_unattended_messages.h"
#include "app/main_window.h"
#include "simulation/run_threads.h"

namespace {

// Owned by the application object: a pointer that clears itself when an application ends with it.
QPointer<QTimer> close_wait;
QElapsedTimer close_clock;

bool threads_running() { return sim_thread_running(THREAD_AUTOMATION) != 0 || sim_thread_running(THREAD_MACRO) != 0; }

void close_now() {
  if (main_window != nullptr) main_window->close();
}

}  // namespace

void app_close_when_threads_end(int32_t bound_ms) {
  if (close_wait != nullptr) return;
  // The close belongs to the unattended run: what it reports must not wait for a user.
  app_set_unattended_close(1);
  if (!threads_running()) {
    close_now();
    return;
  }
  const int32_t bound = bound_ms >= 0 ? bound_ms : app_thread_join_bound_ms;
  close_clock.start();
  close_wait = new QTimer(qApp);
  close_wait->setObjectName(QStringLiteral("close_wait"));
  QObject::connect(close_wait, &QTimer::timeout, [bound] {
    if (threads_running() && close_clock.elapsed() < bound) return;
    // Past the bound the shut-down asks the threads to stop and joins them with its own bound.
    close_wait->stop();
    close_wait->deleteLater();
    close_wait = nullptr;
    close_now();
  });
  close_wait->start(5);
}

int32_t app_close_waiting() { return close_wait != nullptr ? 1 : 0; }
