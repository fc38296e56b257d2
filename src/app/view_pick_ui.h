// What a left press does in the pick modes of the view: the measuring pick (mode 1) with its verdict
// on the panel's block line, the plain pick (mode 9), and the path pick (mode 5) that shows the NC
// block which cut the picked point and blinks the block line. The blink and the pick sound run on
// timers of the event loop, never on pauses of the UI thread.
//
// Threads: UI thread only. Allocates: the blink's pending single-shot timers (Qt).
#pragma once

#include <cstdint>

// Mode 1: picks and measures; the block line says whether the point could be measured.
void app_view_measure_pick(int32_t x, int32_t y, int32_t shift_down);
// Mode 9: picks only (no measurement, no repaint).
void app_view_plain_pick(int32_t x, int32_t y);
// Mode 5: picks, stores the point after the last counted one, shows the block that cut it and
// blinks the block line.
void app_view_path_pick(int32_t x, int32_t y);

// The blink of the block line after a path pick: the block states it shows, one per step, with the
// delay before each step in milliseconds (the first step at 0). For a positive line: 6, 5, 6, 5, 6;
// for a negative (look-ahead) line: 6, 5, 6 with a longer first pause.
struct BlinkStep {
  int32_t delay_ms;
  int32_t state;
  int32_t sound;  // 1: the pick sound plays with this step
};
int32_t app_path_pick_blink_steps(int32_t line_value, BlinkStep steps[5]);
// 1 while a blink is running (its timers pending).
extern int32_t path_pick_blink_running;
