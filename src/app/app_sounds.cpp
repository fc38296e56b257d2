// Event sounds (see app_sounds.h).
#include "app/app_sounds.h"

#include "platform/platform.h"
#include "definitions/settings.h"
#include "platform/sound.h"
#include "platform/sound_output.h"

// Reads the event sounds into one memory buffer per slot and plays them from there. The first
// app_load_sounds call with sound enabled fills the buffers, and sounds_loaded keeps later calls
// from reading the files again until a release clears it. Names are matched to slots by position,
// so this order must stay that of SoundSlot.
const char* const sound_file_names[SOUND_SLOT_COUNT] = {
    "aircut1.wav", "cutting1.wav", "grinder1.wav", "grinder2.wav", "grindoff.wav", "hake.wav", "hera1.wav",
    "hera2.wav",   "heraoku.wav",  "kanoku.wav",   "paper.wav",    "paperoku.wav", "pi.wav",   "pokin.wav",
    "toolchg.wav", "press.wav",    "touch.wav",    "welding.wav",  "weldoku.wav",  "workset.wav"};

std::vector<uint8_t> sound_buffers[SOUND_SLOT_COUNT];
int32_t sounds_loaded = 0;

int32_t app_load_sound_file(int32_t slot, const char* name) {
  if (slot < 0 || slot >= SOUND_SLOT_COUNT || name == nullptr) return -1;
  std::string folder = plat_normalize_path(program_folder.empty() ? plat_program_folder() : program_folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string candidates[4] = {std::string("wav/") + name, name, folder + "wav/" + name, folder + name};
  for (const std::string& path : candidates) {
    std::string data;
    if (plat_read_file(path, data) == 1) {
      sound_buffers[slot].assign(data.begin(), data.end());
      return 1;
    }
  }
  // A failed load also drops whatever the slot held before.
  sound_buffers[slot].clear();
  return -1;
}

void app_load_sounds() {
  if (sound_enabled == 0) return;
  // The sound server is asked when sound is first wanted (it says once when there is none).
  plat_open_sound_output();
  if (sounds_loaded == 1) return;
  // Set before the files are read and whatever the results, so a missing file is not looked for
  // again until the sounds are released.
  sounds_loaded = 1;
  for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) app_load_sound_file(i, sound_file_names[i]);
}

void app_free_sounds() {
  if (sounds_loaded != 1) return;
  // Swapping with an empty temporary gives the memory back, whereas clear() may keep the capacity.
  for (std::vector<uint8_t>& b : sound_buffers) std::vector<uint8_t>().swap(b);
  // Freed sounds are read again when sound is next wanted (a window opened after this one).
  sounds_loaded = 0;
}

void app_play_sound(int32_t slot, int mode) {
  if (sound_enabled == 0 || slot < 0 || slot >= SOUND_SLOT_COUNT) return;
  const std::vector<uint8_t>& b = sound_buffers[slot];
  plat_play_wav(b.data(), b.size(), mode);
}

// Unlike app_free_sounds this does not look at sounds_loaded, so it also empties slots filled by
// calling app_load_sound_file directly.
void app_reset_sounds() {
  for (std::vector<uint8_t>& b : sound_buffers) std::vector<uint8_t>().swap(b);
  sounds_loaded = 0;
}
