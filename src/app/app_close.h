// Closing the program when the automation or macro thread has finished (its last act is to ask
// for the close): the window waits without blocking its event loop, so that a thread still inside
// a blocking call onto the UI thread can finish, and closes once the threads have ended or the
// bound has passed; the shut-down then joins what is left with its own bound. UI thread only;
// allocates one timer per wait.
#pragma once

#include <cstdint>

// Starts the wait (a second request while one waits does nothing). bound_ms < 0 takes the
// shut-down's bound (app_thread_join_bound_ms).
void app_close_when_threads_end(int32_t bound_ms = -1);
// 1 while a close waits for the threads.
int32_t app_close_waiting();
