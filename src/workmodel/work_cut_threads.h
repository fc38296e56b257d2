// The helper threads of the per-step cut: the lines of a step are independent, so a step large
// enough to pay for it hands fixed chunks of rows of its three grids to the helpers, the calling
// thread taking part. The helpers live as long as their owner (the simulation worker's run): no
// thread is started per step. Without helpers, or for a small step, everything stays on the
// calling thread.
//
// Threading: start and stop are called by the owner's thread; the run calls by the one thread
// that cuts (see work_cut.h). Start allocates the helper threads; a step allocates nothing.
#pragma once

#include <cstdint>

// Starts the helpers (at most two, and one fewer than the processors the calling thread may run
// on: none on one processor) unless they run already; calls nest, each start wants its stop. Returns the number of helpers running.
int32_t work_cut_threads_start();
// Ends the helpers when the last start is matched; waits for them.
void work_cut_threads_stop();

// Keeps the helpers for the lifetime of a scope (the worker's run).
struct WorkCutThreadsScope {
    WorkCutThreadsScope() { work_cut_threads_start(); }
    ~WorkCutThreadsScope() { work_cut_threads_stop(); }
    WorkCutThreadsScope(const WorkCutThreadsScope&) = delete;
    WorkCutThreadsScope& operator=(const WorkCutThreadsScope&) = delete;
};

// Runs cut(view) for views 0, 1 and 2. With side_by_side set and helpers running, the views are
// shared out among the helpers and the calling thread; otherwise they run in order on the caller.
// Returns when every view is done.
void work_cut_run_views(void (*cut)(int32_t view), bool side_by_side);

// Runs task(k, participant) for k in [0, count). With side_by_side set and helpers running, the
// tasks are shared out among the helpers and the calling thread (participant 0, helpers 1 and 2;
// a participant runs one task at a time); otherwise they run in order on the caller as participant
// 0. Returns when every task is done.
void work_cut_run_tasks(void (*task)(int32_t task, int32_t participant), int32_t count, bool side_by_side);
constexpr int32_t CUT_PARTICIPANTS_MAX = 3;

// As work_cut_run_tasks, with a context handed to every task. Any thread may call it (the export
// and the display's surface extraction borrow the helpers too): while another thread's tasks hold
// the helpers, the tasks run in order on the caller as participant 0.
void work_cut_run_context_tasks(void (*task)(void* context, int32_t task, int32_t participant), void* context,
                                int32_t count, bool side_by_side);

// Internal parameters (tests and benchmarks): 1 keeps every step on the calling thread (any other
// value lets a step use every helper), and the number of lines a step must reach before its rows
// are shared out (0 hands every step to the helpers).
extern int32_t cut_thread_limit;
extern int64_t cut_side_by_side_min_lines;
// 1 (as a run has it): a step stays on the calling thread while the machine's other runnable
// threads leave no processor free for a helper; 0 shares steps out whatever the machine's load
// (tests that must see the helpers at work).
extern int32_t cut_threads_follow_load;
