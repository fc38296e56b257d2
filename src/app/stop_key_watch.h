// The stop key of a run (settings key STOP KEY: CTRL, SPACE or PAUSE) as the keyboard holds it.
// Qt tells the state of the modifier keys only, so SPACE and PAUSE are followed through the
// application's key events: a watch on the application records their presses and releases on
// the UI thread, and a press made while a run is on is kept until the run's poll has read it, so
// that a tap shorter than the poll's interval still holds the run.
#pragma once

#include <cstdint>

class QObject;

// Starts the watch (once; the watch belongs to the given object, normally the application).
void app_watch_stop_key(QObject* owner);
// 1 when the stop key is down, or was pressed during the run since the last call (which forgets
// that press). Whether the main window is in front is the caller's test.
int32_t app_stop_key_down();
// Forgets a press the run's poll did not read (at the run's end).
void app_forget_stop_key_press();
