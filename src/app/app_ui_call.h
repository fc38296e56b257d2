// Calls from the other threads into the window. The run's worker, the automation and the macro
// threads never touch a widget: what they need of the window (a message box) is queued to the UI
// thread through this one helper and, when the caller needs the answer, waited for.
//
// Threads: app_call_on_ui_thread from any thread; the call itself runs on the UI thread. A queued
// call allocates its closure and a small shared record.
#pragma once

#include <cstdint>
#include <functional>

// 1 on the UI thread (the application object's thread), and when there is no application object
// (then there is no other UI thread to ask).
int32_t app_on_ui_thread();

// Runs call on the UI thread. On the UI thread it runs at once. From another thread it is queued
// to the UI thread's event loop; with wait the caller then waits until it has run, or until the
// program stops its threads (abort_requested), so that a closing window never leaves the caller
// waiting for ever. Returns 1 when the call ran before the return, 0 when it was only queued.
int32_t app_call_on_ui_thread(std::function<void()> call, int32_t wait);
