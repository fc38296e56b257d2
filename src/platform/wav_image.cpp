// WAV images in memory (see wav_image.h).
#include "platform/wav_image.h"

#include <cstring>

namespace {

// The top byte is widened to unsigned before its shift, because a value of 128 or more moved up 24
// places would not fit a signed int. Bytes 44 AC 00 00 (hex) read as 0xAC44, which is 44100.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t TAG_PCM = 1, TAG_FLOAT = 3, TAG_ALAW = 6, TAG_ULAW = 7, TAG_EXTENSIBLE = 0xFFFE;

// The sample format of a format tag and sample size, 0 when not supported.
int32_t format_of(uint16_t tag, uint16_t bits) {
  switch (tag) {
    case TAG_PCM:
      return bits == 8 ? WAV_U8 : bits == 16 ? WAV_S16LE : bits == 24 ? WAV_S24LE : bits == 32 ? WAV_S32LE : 0;
    case TAG_FLOAT: return bits == 32 ? WAV_FLOAT32LE : 0;
    case TAG_ALAW: return bits == 8 ? WAV_ALAW : 0;
    case TAG_ULAW: return bits == 8 ? WAV_ULAW : 0;
    default: return 0;
  }
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

int32_t plat_wav_read(const uint8_t* data, size_t size, WavImage& out) {
  out = WavImage{};
  // The 12-byte minimum also protects the loop below: pos starts at 12, so the unsigned size - pos
  // cannot wrap.
  if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return WAV_ERR_NOT_WAVE;
  bool have_format = false;
  size_t pos = 12;
  // Chunks: four-character id, 32-bit size, the body and a pad byte when the size is odd.
  while (size - pos >= 8) {
    const uint8_t* id = data + pos;
    const size_t body = u32(data + pos + 4);
    pos += 8;
    // The declared size is clamped to what the image holds: a body of 1000 with 600 bytes left
    // gives 600.
    const size_t present = body < size - pos ? body : size - pos;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (present < 16) return WAV_ERR_NO_FORMAT;
      const uint8_t* f = data + pos;
      uint16_t tag = u16(f);
      const uint16_t channels = u16(f + 2);
      const uint32_t rate = u32(f + 4);
      const uint16_t bits = u16(f + 14);
      // The extensible form names its encoding by the first two bytes of its sub-format.
      if (tag == TAG_EXTENSIBLE) {
        // The sub-format starts 24 bytes into the body, so the short 16-byte form does not reach
        // it.
        if (present < 40) return WAV_ERR_UNSUPPORTED;
        tag = u16(f + 24);
      }
      // Fields are stored as they are found, so out is complete only when the result is WAV_OK.
      out.format = format_of(tag, bits);
      if (out.format == 0 || channels < 1 || channels > WAV_CHANNELS_MAX || rate < 1 ||
          rate > static_cast<uint32_t>(WAV_RATE_MAX))
        return WAV_ERR_UNSUPPORTED;
      out.channels = channels;
      out.rate = static_cast<int32_t>(rate);
      // Two channels of 24 bits give 2 * 3 = 6. An accepted format has 8, 16, 24 or 32 bits, so
      // this is at least 1 and can divide below.
      out.frame_bytes = channels * (bits / 8);
      have_format = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (!have_format) return WAV_ERR_NO_FORMAT;
      out.samples = data + pos;
      // A partial last frame is dropped: 1003 bytes of 4-byte frames give 1000.
      out.bytes = present - present % static_cast<size_t>(out.frame_bytes);
      return out.bytes > 0 ? WAV_OK : WAV_ERR_NO_DATA;
    }
    // Stopping here keeps pos within size even with the pad byte: a body of 5 with 6 left moves
    // pos exactly to the end.
    if (body >= size - pos) break;
    pos += body + (body & 1);
  }
  return have_format ? WAV_ERR_NO_DATA : WAV_ERR_NO_FORMAT;
}

int64_t plat_wav_duration_ms(const WavImage& image) {
  if (image.frame_bytes <= 0 || image.rate <= 0) return 0;
  const int64_t frames = static_cast<int64_t>(image.bytes / static_cast<size_t>(image.frame_bytes));
  // Multiplying first keeps the fraction of a second: 22050 frames at 44100 give 500 ms, not 0.
  return frames * 1000 / image.rate;
}

std::vector<uint8_t> plat_wav_write_pcm16(const std::vector<int16_t>& samples, int32_t rate) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + bytes);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte head, hence 44 - 8 = 36. Three samples give 6 data
  // bytes, a size of 42 and an image of 50 bytes.
  put32(b, 36 + bytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, TAG_PCM);
  put16(b, 1);
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate) * 2);
  put16(b, 2);
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, bytes);
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}
