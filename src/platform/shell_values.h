// Process-wide values of the application shell that the core reads and writes: the language
// switch, the host code and whether a work is defined with its pitch. The shell sets them at
// start-up; the readers and the cutting step read them. Written by one thread at a time (the UI
// thread, or the worker during a run). Allocates nothing. Reset by plat_reset.
#pragma once

#include <cstdint>

// Nonzero for the English user interface; picks the English half of every message pair.
extern int32_t ui_english;
// Operating-system code found at start-up (1 only for the oldest 16-bit hosts; 0 here).
extern int32_t os_family_code;
// Nonzero while a work (stock) is defined.
extern int32_t work_defined;
// The square of the work pitch; set together with the pitch.
extern double work_pitch_squared;
