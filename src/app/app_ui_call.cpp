// Calls from the other threads into the window (see app_ui_call.h).
#include "app/app_ui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "simulation/run_threads.h"

namespace {

// What the waiting caller and the UI thread share: the call has run.
struct CallState {
  std::mutex lock;
  std::condition_variable ran_signal;
  bool ran = false;
};

}  // namespace

int32_t app_on_ui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread() ? 1 : 0;
}

int32_t app_call_on_ui_thread(std::function<void()> call, int32_t wait) {
  if (!call) return 1;
  if (app_on_ui_thread()) {
    call();
    return 1;
  }
  auto state = std::make_shared<CallState>();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [call = std::move(call), state] {
        call();
        std::lock_guard<std::mutex> guard(state->lock);
        state->ran = true;
        state->ran_signal.notify_all();
      },
      Qt::QueuedConnection);
  if (!wait) return 0;
  std::unique_lock<std::mutex> guard(state->lock);
  while (!state->ran) {
    // The window stops the threads at its close without running its loop again: the caller then
    // goes on (the queued call, should it still run, finds its record through the shared pointer).
    if (abort_requested.load(std::memory_order_acquire) != 0) return 0;
    state->ran_signal.wait_for(guard, std::chrono::milliseconds(50));
  }
  return 1;
}
