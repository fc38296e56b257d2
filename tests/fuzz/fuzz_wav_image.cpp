// libFuzzer harness of the WAV image reader: any bytes as a sound file's image; what the reader
// finds must lie inside the image and hold whole frames.
// Build with clang: clang++ -fsanitize=fuzzer,address; the corpus replay test runs it over the
// seeds in corpus/wav_image/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/wav_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavImage wav;
  if (plat_wav_read(data, size, wav) != WAV_OK) return 0;
  const bool inside = wav.samples >= data && wav.bytes <= size && wav.samples + wav.bytes <= data + size;
  if (!inside || wav.frame_bytes <= 0 || wav.bytes % static_cast<size_t>(wav.frame_bytes) != 0 ||
      plat_wav_duration_ms(wav) < 0)
    std::abort();
  // Every sample byte is readable.
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < wav.bytes; ++i) sum = static_cast<uint8_t>(sum + wav.samples[i]);
  (void)sum;
  return 0;
}
