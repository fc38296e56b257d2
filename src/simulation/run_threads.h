// The three background threads of the program (simulation worker, automation, macro) with the
// run-wide abort request. The UI thread starts, resumes and stops them; a thread body polls
// abort_requested (acquire) and returns when it is set. stop-and-join waits with a time bound, so
// the tables a thread uses are freed only after it has ended. Allocates one std::thread per start.
#pragma once

#include <atomic>
#include <cstdint>

enum RunThreadSlot { THREAD_WORKER = 0, THREAD_AUTOMATION = 1, THREAD_MACRO = 2, THREAD_SLOT_COUNT = 3 };

// Set (release) to ask every running thread to stop; a thread tests it with acquire.
extern std::atomic<int32_t> abort_requested;

using RunThreadBody = void (*)();

// Starts body on a new thread in the slot. A suspended thread waits until sim_resume_thread (or a
// stop request) before it runs the body; stopped before it was resumed, it never runs the body.
// Returns 1, or -1 when the slot still holds a thread, -2 when the thread could not be created.
int32_t sim_start_thread(int32_t slot, RunThreadBody body, int32_t suspended);
// Lets a suspended thread run; 1 when it was waiting, 0 otherwise.
int32_t sim_resume_thread(int32_t slot);
// 1 while the slot holds a thread that has not finished its body.
int32_t sim_thread_running(int32_t slot);
// Joins the slot's thread when it has finished its body; 1 when one was joined.
int32_t sim_join_finished_thread(int32_t slot);
// 1 when the slot holds a thread (running or finished and not yet joined).
int32_t sim_thread_exists(int32_t slot);

// Shut-down: sets abort_requested, wakes suspended threads, waits up to bound_ms in all for every
// thread to finish and joins those that did. Returns 1 when no thread is left, or -1 when a thread
// was still running at the bound (it is left detached; the caller must not free what it uses).
int32_t sim_stop_threads(int32_t bound_ms);

// The window's close during a run: sets abort_requested and waits up to bound_ms for the simulation
// worker alone to finish, then joins it. Returns 1 when no worker is left, -1 when it still runs at
// the bound (left as it is: the caller must not free what it uses).
int32_t sim_stop_worker(int32_t bound_ms);

// Set by the command line when it asks for automated actions; the main window's first paint (first
// size message in silent mode) clears it and resumes the automation thread.
extern int32_t automation_thread_pending;
// -1 after a run aborted in a batch mode; the process then exits with -1.
extern int32_t exit_code_override;

// The automation thread's body: replays the command line's actions as commands.
void macro_automation_thread();

// Joins finished threads and clears abort_requested and the two values above; threads still
// running are left alone.
void sim_reset_run_threads();
