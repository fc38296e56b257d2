// Background thread slots with a bounded shut-down join (see run_threads.h).
#include "simulation/run_threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

std::atomic<int32_t> abort_requested{0};
int32_t automation_thread_pending = 0;
int32_t exit_code_override = 0;

namespace {

struct ThreadSlot {
  std::thread thread;
  std::shared_ptr<std::atomic<int32_t>> finished;  // shared with the thread: it may outlive a detach
  std::shared_ptr<std::atomic<int32_t>> released;  // 1 once resumed or stopped
};

// The slots are never destroyed: a process that ends by exit() while a thread still runs (the
// display connection lost under a running macro script, whose toolkit then exits) must not destroy
// a running thread's handle on its way out, which aborts the process instead of ending it with its
// exit code.
ThreadSlot (&slots)[THREAD_SLOT_COUNT] = *new ThreadSlot[1][THREAD_SLOT_COUNT];
std::mutex gate_mutex;
std::condition_variable gate;

bool valid(int32_t slot) { return slot >= 0 && slot < THREAD_SLOT_COUNT; }

}  // namespace

int32_t sim_start_thread(int32_t slot, RunThreadBody body, int32_t suspended) {
  if (!valid(slot) || body == nullptr) return -2;
  ThreadSlot& s = slots[slot];
  if (s.thread.joinable()) {
    if (s.finished->load(std::memory_order_acquire) == 0) return -1;
    s.thread.join();
  }
  auto finished = std::make_shared<std::atomic<int32_t>>(0);
  auto released = std::make_shared<std::atomic<int32_t>>(suspended ? 0 : 1);
  try {
    s.thread = std::thread([body, finished, released]() {
      {
        std::unique_lock<std::mutex> lock(gate_mutex);
        gate.wait(lock, [&] { return released->load(std::memory_order_acquire) != 0; });
      }
      if (abort_requested.load(std::memory_order_acquire) == 0) body();
      finished->store(1, std::memory_order_release);
    });
  } catch (...) {
    return -2;
  }
  s.finished = finished;
  s.released = released;
  return 1;
}

int32_t sim_resume_thread(int32_t slot) {
  if (!valid(slot) || !slots[slot].thread.joinable()) return 0;
  int32_t was = 0;
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    was = slots[slot].released->exchange(1, std::memory_order_acq_rel) == 0 ? 1 : 0;
  }
  gate.notify_all();
  return was;
}

int32_t sim_thread_running(int32_t slot) {
  if (!valid(slot) || !slots[slot].thread.joinable()) return 0;
  return slots[slot].finished->load(std::memory_order_acquire) == 0 ? 1 : 0;
}

int32_t sim_join_finished_thread(int32_t slot) {
  if (!valid(slot) || !slots[slot].thread.joinable()) return 0;
  if (slots[slot].finished->load(std::memory_order_acquire) == 0) return 0;
  slots[slot].thread.join();
  return 1;
}

int32_t sim_thread_exists(int32_t slot) { return valid(slot) && slots[slot].thread.joinable() ? 1 : 0; }

int32_t sim_stop_threads(int32_t bound_ms) {
  abort_requested.store(1, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    for (ThreadSlot& s : slots)
      if (s.thread.joinable()) s.released->store(1, std::memory_order_release);
  }
  gate.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms > 0 ? bound_ms : 0);
  int32_t result = 1;
  for (ThreadSlot& s : slots) {
    if (!s.thread.joinable()) continue;
    while (s.finished->load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (s.finished->load(std::memory_order_acquire) != 0) {
      s.thread.join();
    } else {
      s.thread.detach();  // it keeps its own flags; the caller keeps the tables
      result = -1;
    }
  }
  return result;
}

int32_t sim_stop_worker(int32_t bound_ms) {
  ThreadSlot& s = slots[THREAD_WORKER];
  if (!s.thread.joinable()) return 1;
  abort_requested.store(1, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(gate_mutex);
    s.released->store(1, std::memory_order_release);
  }
  gate.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms > 0 ? bound_ms : 0);
  while (s.finished->load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (s.finished->load(std::memory_order_acquire) == 0) return -1;
  s.thread.join();
  return 1;
}

void sim_reset_run_threads() {
  for (ThreadSlot& s : slots)
    if (s.thread.joinable() && s.finished->load(std::memory_order_acquire) != 0) s.thread.join();
  abort_requested.store(0, std::memory_order_release);
  automation_thread_pending = 0;
  exit_code_override = 0;
}
