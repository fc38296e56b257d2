// Event sounds: the twenty WAV files loaded once into memory and played from there through the
// platform's sound output (the sound server's, opened when sound is first on; a no-op without a
// server). UI thread only; each loaded file is one heap block, freed at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SoundSlot {
  SOUND_AIRCUT1 = 0, SOUND_CUTTING1, SOUND_GRINDER1, SOUND_GRINDER2, SOUND_GRINDOFF, SOUND_HAKE, SOUND_HERA1,
  SOUND_HERA2, SOUND_HERAOKU, SOUND_KANOKU, SOUND_PAPER, SOUND_PAPEROKU, SOUND_PI, SOUND_POKIN, SOUND_TOOLCHG,
  SOUND_PRESS, SOUND_TOUCH, SOUND_WELDING, SOUND_WELDOKU, SOUND_WORKSET, SOUND_SLOT_COUNT
};

extern const char* const sound_file_names[SOUND_SLOT_COUNT];
// One block per slot: the whole file, empty when it was not found.
extern std::vector<uint8_t> sound_buffers[SOUND_SLOT_COUNT];
extern int32_t sounds_loaded;

// Loads all twenty files once, and only while sound_enabled is set; opens the sound output then.
void app_load_sounds();
// Loads one file into its slot from the first of "wav/name", "name", program folder + "wav/name",
// program folder + "name" that opens; the slot stays empty when none does. Returns 1 or -1.
int32_t app_load_sound_file(int32_t slot, const char* name);
// Frees the blocks when they were loaded.
void app_free_sounds();
// Plays a slot (nothing while sound_enabled is 0 or the slot is empty); mode PLAT_SOUND_SYNC or
// PLAT_SOUND_ASYNC.
void app_play_sound(int32_t slot, int mode);

void app_reset_sounds();
