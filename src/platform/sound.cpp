// Sound output through an installable backend; the default does nothing (see sound.h).
#include "platform/sound.h"

#include "platform/sound_output.h"

#include <atomic>

namespace {
// Plays and stops go to whichever backend the atomic pointer holds at that moment; plays are
// counted before it is read, so the count grows even with no backend.
std::atomic<PlatSoundBackend> sound_backend{nullptr};
std::atomic<int32_t> play_count{0};
}  // namespace

PlatSoundBackend plat_set_sound_backend(PlatSoundBackend backend) { return sound_backend.exchange(backend); }

int32_t plat_sound_available() { return sound_backend.load() != nullptr ? 1 : 0; }

void plat_play_wav(const uint8_t* data, size_t size, int mode) {
  if (data == nullptr || size == 0) return;
  play_count.fetch_add(1);
  // One load serves both the null check and the call, so a swap on another thread cannot put a
  // null between them.
  if (PlatSoundBackend b = sound_backend.load()) b(data, size, mode);
}

void plat_play_alarm_sound(int mode) {
  play_count.fetch_add(1);
  if (PlatSoundBackend b = sound_backend.load()) b(nullptr, 1, mode);  // size 1: the alarm
}

void plat_stop_sound() {
  if (PlatSoundBackend b = sound_backend.load()) b(nullptr, 0, PLAT_SOUND_ASYNC);
}

int32_t plat_sound_play_count() { return play_count.load(); }

void plat_reset_sound() {
  // Must precede the store below, since closing puts back a backend that is not its own.
  plat_close_sound_output();
  plat_forget_sound_server();
  sound_backend.store(nullptr);
  play_count.store(0);
}
