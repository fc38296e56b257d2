// WAV images in memory: the reader that finds the sample format and the sample bytes of a RIFF
// WAVE image (the sound files are played from memory), and the writer of a 16-bit PCM image (the
// alarm tone, tests). Any thread; the reader allocates nothing and points into the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Sample encodings a WAV image may hold.
enum WavSampleFormat {
  WAV_U8 = 1,      // PCM, 8 bits unsigned
  WAV_S16LE,       // PCM, 16 bits
  WAV_S24LE,       // PCM, 24 bits packed
  WAV_S32LE,       // PCM, 32 bits
  WAV_FLOAT32LE,   // IEEE float, 32 bits
  WAV_ALAW,        // G.711 A-law, 8 bits
  WAV_ULAW,        // G.711 mu-law, 8 bits
};

// Results of plat_wav_read.
enum WavResult {
  WAV_OK = 1,
  WAV_ERR_NOT_WAVE = -1,     // no "RIFF" ... "WAVE" header
  WAV_ERR_NO_FORMAT = -2,    // no complete "fmt " chunk before the data
  WAV_ERR_UNSUPPORTED = -3,  // an encoding, channel count, rate or sample size not listed above
  WAV_ERR_NO_DATA = -4,      // no "data" chunk, or not one whole frame in it
};

constexpr int32_t WAV_CHANNELS_MAX = 32;
constexpr int32_t WAV_RATE_MAX = 384000;

struct WavImage {
  int32_t format = 0;          // WavSampleFormat
  int32_t channels = 0;        // 1 .. WAV_CHANNELS_MAX
  int32_t rate = 0;            // frames per second, 1 .. WAV_RATE_MAX
  int32_t frame_bytes = 0;     // bytes of one frame (all channels)
  const uint8_t* samples = nullptr;  // the sample bytes inside the image
  size_t bytes = 0;            // whole frames only; a data chunk cut short by the image's end is
                               // taken as far as it goes
};

// Reads the format and finds the samples of a WAV image. WAV_OK or a WavResult failure.
int32_t plat_wav_read(const uint8_t* data, size_t size, WavImage& out);

// Playing time of the image's samples in milliseconds.
int64_t plat_wav_duration_ms(const WavImage& image);

// A 16-bit PCM WAV image of mono samples at the given rate.
std::vector<uint8_t> plat_wav_write_pcm16(const std::vector<int16_t>& samples, int32_t rate);
