// Jog of the machine from the panel's "+" and "-" cells: a press moves the row's axis by one
// controller unit (one degree on a rotary row), cuts the work and checks at the new position; held,
// timer 1 repeats after 500 ms at its fastest rate with a step that grows by 1.5 a tick. An
// overtravel sounds the alarm, shows alarm 91 and stops; a step that removes material or hits
// something stops the jog with the interference alarm (sounded and shown) and keeps the cut. UI
// thread only, and only while no run is on (the UI thread then owns the positions and the work).
// Allocates timer 1 once (owned by the main window, or by the application without one).
#pragma once

#include <cstdint>

// Cell held by the left button: 2 row for "+", 2 row - 1 for "-" (rows 1-5 = X, Y, Z, first and
// second rotary axis); -1 once the cursor left it; 0 none.
extern int32_t jog_held_cell;
// The repeat's step in controller units: 1 at each press, times 1.5 a tick while below 1000.
extern double jog_step;

// What one jog step did.
enum JogResult : int32_t { JOG_IDLE = 0, JOG_MOVED = 1, JOG_OVERTRAVEL = 2, JOG_HIT = 3 };

// The jog code of a panel cell id (see jog_held_cell), 0 for any other cell.
int32_t app_jog_cell_code(int32_t panel_cell_id);
// A press on the cell of the given code. JOG_IDLE while a run is on or for a row that is not
// shown; otherwise the step's result (timer 1 runs at 500 ms after JOG_MOVED).
int32_t app_jog_press(int32_t cell_code);
// One tick of timer 1 with the jog code of the cell under the cursor (0 outside the jog cells).
int32_t app_jog_repeat(int32_t cell_under_cursor);
// The button went up (or a hit ended the press): timer 1 stops, every jog cell is raised.
void app_jog_release();
// 1 while timer 1 runs; its interval in milliseconds.
int32_t app_jog_timer_active();
int32_t app_jog_timer_interval();
