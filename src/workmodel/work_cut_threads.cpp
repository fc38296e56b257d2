// The helper threads of the per-step cut (see work_cut_threads.h). A step hands its tasks out
// through one counter: every participant takes the next task until none is left, and the step
// ends when all are counted done. The helpers are as many as the processors the process may run
// on allow (its affinity, not the machine's count): none on one processor. A waiting participant
// (a helper between steps, the caller until its step's tasks are done) sleeps on a condition
// variable; it spins a few microseconds first only while the process has a processor beyond its
// participants, so that a spinning thread never takes the processor another one needs. While the
// machine's other work leaves no processor free (the system's runnable threads, looked at every
// 50 ms), a step stays on the calling thread: a helper would only wait for a processor.
#include "workmodel/work_cut_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/processor_affinity.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

int32_t cut_thread_limit = 3;
// Measured on the pocketing run at pitch 0.25 (some 2,700 to 3,800 lines a step, 8 mm end mill):
// shared out, the run takes 0.37 s against 0.62 s on one thread; 1000, 500 and 0 measured no
// better than 2000 there nor on the sample jobs.
int64_t cut_side_by_side_min_lines = 2000;
int32_t cut_threads_follow_load = 1;

namespace {

constexpr int kMaxHelpers = 2;
// Spin iterations of a waiting participant before it sleeps (a few microseconds), when spinning is
// allowed at all.
constexpr int kBriefSpin = 256;

// The threads and their wake-up are never destroyed: a process that ends while a run still holds
// its helpers (a worker left running at shut-down) must not wait on them nor destroy a running
// thread's handle on its way out.
struct PoolObjects {
    std::mutex owner_mutex;  // start and stop
    std::thread helpers[kMaxHelpers];
    std::mutex wake_mutex;
    std::condition_variable wake;
    std::mutex step_mutex;  // one caller's tasks on the helpers at a time
    std::mutex done_mutex;  // the caller's wait for its step's last task
    std::condition_variable done;
};
PoolObjects& pool()
{
    static PoolObjects* objects = new PoolObjects;
    return *objects;
}

int32_t start_count = 0;
int32_t helper_count = 0;
std::atomic<uint32_t> generation{0};
std::atomic<int32_t> sleepers{0};
std::atomic<int32_t> stop_requested{0};
std::atomic<int32_t> helpers_running{0};
// Whether a waiting participant may spin before it sleeps: only with a processor beyond the
// participants in the process's affinity.
std::atomic<int32_t> spin_allowed{0};
std::atomic<int32_t> caller_waiting{0};
// The processors the process may run on, and whether the machine leaves one free for a helper
// (looked at again when next_look, in steady-clock ticks, has passed).
std::atomic<int32_t> usable_processors{1};
std::atomic<int32_t> room_for_helpers{1};
std::atomic<int64_t> next_look{0};

bool helpers_have_room()
{
    if (cut_threads_follow_load == 0) return true;
    const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    int64_t due = next_look.load(std::memory_order_relaxed);
    if (now >= due && next_look.compare_exchange_strong(
                          due, now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::milliseconds(50)).count(),
                          std::memory_order_relaxed)) {
        const int32_t runnable = plat_runnable_threads();
        if (runnable >= 0) {
            // Processors not taken by the other threads that are ready to run (the caller aside).
            const int32_t free = usable_processors.load(std::memory_order_relaxed) - (runnable - 1);
            const int32_t helpers = helpers_running.load(std::memory_order_relaxed);
            // free counts the caller's own processor: a helper needs a second, a spin one beyond
            // every participant.
            room_for_helpers.store(free >= 2 ? 1 : 0, std::memory_order_relaxed);
            spin_allowed.store(free > helpers + 1 ? 1 : 0, std::memory_order_relaxed);
        }
    }
    return room_for_helpers.load(std::memory_order_relaxed) != 0;
}

// The step being cut: written by the caller before the counters are reset (release).
// The task word holds the step's task count (high half) and the next task (low half): a helper
// still leaving one step can only claim a task of the step whose word it read, whatever its count.
void (*step_task)(void*, int32_t, int32_t) = nullptr;
void* step_context = nullptr;
std::atomic<uint64_t> task_word{0};
std::atomic<int32_t> tasks_done{0};

inline void pause_briefly()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

void take_tasks(int32_t participant)
{
    uint64_t word = task_word.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t k = static_cast<uint32_t>(word);
        if (k >= static_cast<uint32_t>(word >> 32)) return;
        if (!task_word.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        step_task(step_context, static_cast<int32_t>(k), participant);
        const int32_t count = static_cast<int32_t>(word >> 32);
        // The last task of the step wakes a caller asleep on it (it sets caller_waiting before it
        // reads the count under the mutex; this thread counts before it reads caller_waiting).
        if (tasks_done.fetch_add(1, std::memory_order_seq_cst) + 1 == count &&
            caller_waiting.load(std::memory_order_seq_cst) != 0) {
            { std::lock_guard<std::mutex> lock(pool().done_mutex); }
            pool().done.notify_one();
        }
        word = task_word.load(std::memory_order_acquire);
    }
}

// seen: the generation when the helper was asked for, so a step given out while the thread was
// still starting is not missed.
void helper_body(int32_t participant, uint32_t seen)
{
    for (;;) {
        bool woke = false;
        const int spins = spin_allowed.load(std::memory_order_relaxed) != 0 ? kBriefSpin : 0;
        if (stop_requested.load(std::memory_order_acquire) != 0) return;
        for (int spin = 0; spin < spins; ++spin) {
            if (stop_requested.load(std::memory_order_acquire) != 0) return;
            if (generation.load(std::memory_order_acquire) != seen) {
                woke = true;
                break;
            }
            pause_briefly();
        }
        if (!woke) {
            sleepers.fetch_add(1, std::memory_order_seq_cst);
            {
                std::unique_lock<std::mutex> lock(pool().wake_mutex);
                pool().wake.wait(lock, [&] {
                    return stop_requested.load(std::memory_order_seq_cst) != 0 ||
                           generation.load(std::memory_order_seq_cst) != seen;
                });
            }
            sleepers.fetch_sub(1, std::memory_order_seq_cst);
            if (stop_requested.load(std::memory_order_acquire) != 0) return;
        }
        seen = generation.load(std::memory_order_acquire);
        take_tasks(participant);
    }
}

}  // namespace

int32_t work_cut_threads_start()
{
    std::lock_guard<std::mutex> owner(pool().owner_mutex);
    ++start_count;
    if (start_count > 1) return helper_count;
    const int32_t usable = plat_usable_processors();
    const int32_t threads = std::min<int32_t>(kMaxHelpers + 1, usable);
    spin_allowed.store(usable > threads ? 1 : 0, std::memory_order_relaxed);
    usable_processors.store(usable, std::memory_order_relaxed);
    room_for_helpers.store(1, std::memory_order_relaxed);
    next_look.store(0, std::memory_order_relaxed);
    stop_requested.store(0, std::memory_order_release);
    helper_count = 0;
    const uint32_t seen = generation.load(std::memory_order_acquire);
    for (int32_t k = 0; k + 1 < threads && k < kMaxHelpers; ++k) {
        try {
            pool().helpers[k] = std::thread(helper_body, k + 1, seen);
        } catch (...) {
            break;  // fewer helpers; the cut works with any number
        }
        ++helper_count;
    }
    helpers_running.store(helper_count, std::memory_order_release);
    return helper_count;
}

void work_cut_threads_stop()
{
    std::lock_guard<std::mutex> owner(pool().owner_mutex);
    if (start_count == 0) return;
    if (--start_count > 0) return;
    helpers_running.store(0, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(pool().wake_mutex);
        stop_requested.store(1, std::memory_order_seq_cst);
    }
    pool().wake.notify_all();
    for (int32_t k = 0; k < helper_count; ++k)
        if (pool().helpers[k].joinable()) pool().helpers[k].join();
    helper_count = 0;
}

void work_cut_run_context_tasks(void (*task)(void* context, int32_t task, int32_t participant), void* context,
                                int32_t count, bool side_by_side)
{
    if (count <= 0) return;
    bool shared = side_by_side && count > 1 && cut_thread_limit > 1 &&
                  helpers_running.load(std::memory_order_acquire) > 0 && helpers_have_room();
    std::unique_lock<std::mutex> step(pool().step_mutex, std::defer_lock);
    if (shared) shared = step.try_lock();
    if (!shared) {
        for (int32_t k = 0; k < count; ++k) task(context, k, 0);
        return;
    }
    step_task = task;
    step_context = context;
    tasks_done.store(0, std::memory_order_relaxed);
    task_word.store(static_cast<uint64_t>(count) << 32, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) {
        { std::lock_guard<std::mutex> lock(pool().wake_mutex); }
        pool().wake.notify_all();
    }
    take_tasks(0);
    if (tasks_done.load(std::memory_order_acquire) >= count) return;
    if (spin_allowed.load(std::memory_order_relaxed) != 0)
        for (int spin = 0; spin < kBriefSpin; ++spin) {
            if (tasks_done.load(std::memory_order_acquire) >= count) return;
            pause_briefly();
        }
    caller_waiting.store(1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> lock(pool().done_mutex);
        pool().done.wait(lock, [count] { return tasks_done.load(std::memory_order_seq_cst) >= count; });
    }
    caller_waiting.store(0, std::memory_order_relaxed);
}

void work_cut_run_tasks(void (*task)(int32_t task, int32_t participant), int32_t count, bool side_by_side)
{
    struct Plain {
        void (*task)(int32_t, int32_t);
    } plain{task};
    work_cut_run_context_tasks([](void* c, int32_t k, int32_t p) { static_cast<Plain*>(c)->task(k, p); }, &plain,
                               count, side_by_side);
}

namespace {
void (*view_cut)(int32_t) = nullptr;
}  // namespace

void work_cut_run_views(void (*cut)(int32_t view), bool side_by_side)
{
    view_cut = cut;
    work_cut_run_tasks([](int32_t k, int32_t) { view_cut(k); }, 3, side_by_side);
}
