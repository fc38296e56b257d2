// The sound output through the desktop's sound server (PulseAudio's client library, which a
// PipeWire desktop answers as well): once opened, it is the backend of sound.h and plays every WAV
// image on a player thread of its own, one sound at a time; a new sound or a stop ends the one
// playing, a synchronous play returns when its sound has played. Without a sound server (a server
// machine, CI) nothing is installed, the calls stay no-ops and standard error says once that sound
// is off. Open and close from one thread (the UI's); playing from any thread. Each play copies its
// image (freed when played); the alarm tone is made once when the output opens.
#pragma once

#include <cstdint>

// Connects to the sound server. When one answers, starts the player thread, installs the backend
// and returns 1 (also when already open). When none answers, says so once on standard error and
// returns 0; the answer is kept, so that later calls return 0 at once until plat_reset_sound.
int32_t plat_open_sound_output();

// Stops the sound, ends the player thread (within a second; one that hangs in the server is left
// to the process exit) and takes the backend out. Nothing when not open.
void plat_close_sound_output();

// 1 while the output is open.
int32_t plat_sound_output_open();

// Forgets that no server answered and that this was said (part of plat_reset_sound; tests).
void plat_forget_sound_server();
