// The alarm sounds: the system alarm, which the caller waits for, followed by the alarm image
// ("pokin.wav"), which plays on while the caller goes on. The image is one of the shell's event
// sounds and is played through run_window_hooks.play_alarm_image (null: the system alarm only).
// Nothing plays while sound_enabled is 0. Allocates nothing.
#pragma once

#include <cstdint>

// The alarm of a jog, of the control point dialog and of a run ending with result 1, 6 or 7: the
// system alarm, then the alarm image. UI thread.
void sim_play_alarm_sounds();
// The end of a run with an alarm result: the system alarm, and the alarm image too for results
// 1, 6 and 7 (the cut itself went wrong). UI thread.
void sim_play_run_result_sounds(int32_t result_code);
// After an interference entry was written: the system alarm, the worker never waiting for it.
// Any thread.
void sim_play_interference_sound();
