// Sound output: plays in-memory WAV images and the system's alarm sound through the installed
// backend (sound_output.h installs the sound server's when one answers); without one every call is
// a no-op. Plays are counted for tests. Any thread may call; the counters are atomic; nothing is
// allocated here.
#pragma once

#include <cstddef>
#include <cstdint>

// Playback modes: the caller waits (synchronous) or returns at once (asynchronous).
enum PlatSoundMode { PLAT_SOUND_SYNC = 0, PLAT_SOUND_ASYNC = 1 };

// Backend: plays data (a WAV image); nullptr with size 0 stops the current sound, nullptr with
// size 1 is the system's alarm sound.
using PlatSoundBackend = void (*)(const uint8_t* data, size_t size, int mode);
// Installs a backend (nullptr: the no-op backend); returns the previous one.
PlatSoundBackend plat_set_sound_backend(PlatSoundBackend backend);
// 1 when a real backend is installed, 0 for the no-op backend.
int32_t plat_sound_available();

// Plays a WAV image; an empty image plays nothing.
void plat_play_wav(const uint8_t* data, size_t size, int mode);
// Plays the system's alarm sound ("SystemHand"); the caller waits for it unless mode is
// PLAT_SOUND_ASYNC.
void plat_play_alarm_sound(int mode = PLAT_SOUND_SYNC);
// Stops the sound that is playing.
void plat_stop_sound();

// Requests seen so far (plays of non-empty images and alarms; stops not counted).
int32_t plat_sound_play_count();

// The sound output closed (and whether a server answered forgotten), no-op backend again and
// counters at 0.
void plat_reset_sound();
