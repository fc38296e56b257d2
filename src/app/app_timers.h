// Timers 5 and 6 of the main window: the blink of a held run (the stop cells and the status bar
// alternate, and the window comes to the front while the program is the active application) and
// the settle of a resize (one full repaint 350 ms after the last size change). UI thread only; the
// resize timer is a Qt object owned by the main window.
#pragma once

#include <cstdint>

// The work save dialog is open (the blink then leaves the focus alone). Set by the save command.
extern int32_t save_dialog_open;
// A size change waits for its settle; the tick (ms) of the last one.
extern int32_t resize_pending;
extern uint32_t resize_tick;

// Timer 5 tick. Returns 1 when it blinked, 0 when it skipped the tick.
int32_t app_hold_blink_tick();
// A size change of the main window (starts timer 6 at 50 ms).
void app_resize_started();
// Timer 6 tick; now_ms is the monotonic tick. Returns 1 when the settle repainted.
int32_t app_resize_settle_tick(uint32_t now_ms);
// The monotonic tick in milliseconds.
uint32_t app_tick_ms();
