// Sounds: the WAV reader on the shapes sound files come in, the shipped sound files, the output
// without a sound server (silent, said once) and, where a PulseAudio server can be started here
// with a silent sink, real playing: what the sink's monitor records is the sound, a synchronous play
// waits for it and a stop ends it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "platform/sound_output.h"
#include "platform/wav_image.h"
#include "sound_server_support.h"

namespace sound_output_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

void put(Bytes& b, uint32_t v, int n) {
  for (int k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void put(Bytes& b, const char* four) { b.insert(b.end(), four, four + 4); }
Bytes chunk(const char* id, const Bytes& body, uint32_t declared = UINT32_MAX) {
  Bytes c;
  put(c, id);
  put(c, declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared, 4);
  c.insert(c.end(), body.begin(), body.end());
  if (body.size() % 2 == 1 && declared == UINT32_MAX) c.push_back(0);
  return c;
}
Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  put(f, tag, 2);
  put(f, channels, 2);
  put(f, rate, 4);
  put(f, rate * channels * bits / 8, 4);
  put(f, channels * bits / 8, 2);
  put(f, bits, 2);
  return f;
}
Bytes extensible(uint16_t sub_tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f = fmt(0xFFFE, channels, rate, bits);
  put(f, 22, 2);
  put(f, bits, 2);
  put(f, 0, 4);
  put(f, sub_tag, 2);
  for (int k = 0; k < 14; ++k) f.push_back(0);
  return f;
}
Bytes riff(std::initializer_list<Bytes> chunks, const char* magic = "RIFF") {
  Bytes body;
  put(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  put(b, magic);
  put(b, static_cast<uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A steady tone of the given length as a 16-bit WAV image.
Bytes tone_image(double seconds, double hz, int32_t rate = 22050) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(10000.0 * std::sin(2.0 * M_PI * hz * i / rate));
  return plat_wav_write_pcm16(s, rate);
}

}  // namespace

TEST(WavImage, ReadsTheFormatAndFindsWholeFramesOfSamples) {
  const Bytes data16(8, 7), odd_list = {'I', 'N', 'F'};
  struct Case {
    const char* what;
    Bytes image;
    int32_t result, format, channels, rate;
    size_t bytes;
  } cases[] = {
      {"16-bit mono", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", data16)}), WAV_OK, WAV_S16LE, 1, 22050, 8},
      {"8-bit stereo behind an odd-sized chunk", riff({chunk("fmt ", fmt(1, 2, 8000, 8)), chunk("LIST", odd_list), chunk("data", Bytes(6, 128))}),
       WAV_OK, WAV_U8, 2, 8000, 6},
      {"24-bit, data ends in half a frame", riff({chunk("fmt ", fmt(1, 1, 48000, 24)), chunk("data", Bytes(8, 1))}), WAV_OK, WAV_S24LE, 1, 48000, 6},
      {"extensible float", riff({chunk("fmt ", extensible(3, 2, 44100, 32)), chunk("data", Bytes(16, 0))}), WAV_OK, WAV_FLOAT32LE, 2, 44100, 16},
      {"mu-law", riff({chunk("fmt ", fmt(7, 1, 8000, 8)), chunk("data", Bytes(3, 0xFF))}), WAV_OK, WAV_ULAW, 1, 8000, 3},
      {"data cut short by the end of the file", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", Bytes(5, 1), 1000)}),
       WAV_OK, WAV_S16LE, 1, 22050, 4},
      {"not RIFF", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", data16)}, "RIFX"), WAV_ERR_NOT_WAVE, 0, 0, 0, 0},
      {"empty", Bytes{}, WAV_ERR_NOT_WAVE, 0, 0, 0, 0},
      {"data before the format", riff({chunk("data", data16), chunk("fmt ", fmt(1, 1, 22050, 16))}), WAV_ERR_NO_FORMAT, 0, 0, 0, 0},
      {"format chunk too short", riff({chunk("fmt ", Bytes(10, 1)), chunk("data", data16)}), WAV_ERR_NO_FORMAT, 0, 0, 0, 0},
      {"ADPCM", riff({chunk("fmt ", fmt(2, 1, 22050, 4)), chunk("data", data16)}), WAV_ERR_UNSUPPORTED, 0, 0, 0, 0},
      {"no channels", riff({chunk("fmt ", fmt(1, 0, 22050, 16)), chunk("data", data16)}), WAV_ERR_UNSUPPORTED, 0, 0, 0, 0},
      {"rate 0", riff({chunk("fmt ", fmt(1, 1, 0, 16)), chunk("data", data16)}), WAV_ERR_UNSUPPORTED, 0, 0, 0, 0},
      {"12-bit", riff({chunk("fmt ", fmt(1, 1, 22050, 12)), chunk("data", data16)}), WAV_ERR_UNSUPPORTED, 0, 0, 0, 0},
      {"no data chunk", riff({chunk("fmt ", fmt(1, 1, 22050, 16))}), WAV_ERR_NO_DATA, 0, 0, 0, 0},
      {"less than one frame", riff({chunk("fmt ", fmt(1, 2, 22050, 16)), chunk("data", Bytes(3, 1))}), WAV_ERR_NO_DATA, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavImage w;
    ASSERT_EQ(plat_wav_read(c.image.data(), c.image.size(), w), c.result);
    if (c.result != WAV_OK) continue;
    EXPECT_EQ(w.format, c.format);
    EXPECT_EQ(w.channels, c.channels);
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.bytes, c.bytes);
    EXPECT_GE(w.samples, c.image.data());
    EXPECT_LE(w.samples + w.bytes, c.image.data() + c.image.size());
  }
  // The image the writer makes reads back with its length.
  WavImage w;
  const Bytes tone = tone_image(0.5, 440.0);
  ASSERT_EQ(plat_wav_read(tone.data(), tone.size(), w), WAV_OK);
  EXPECT_EQ(plat_wav_duration_ms(w), 500);
}

// The sound files the program plays read as sounds of a fraction of a second.
TEST(WavImage, TheShippedSoundsAreReadable) {
  const fs::path folder = fs::path(ZORVEK_SAMPLES_DIR) / ".." / "resources" / "wav";
  int32_t files = 0;
  for (const char* name : {"toolchg.wav", "workset.wav", "hake.wav", "kanoku.wav", "hera1.wav", "hera2.wav", "heraoku.wav",
                           "paperoku.wav", "pi.wav", "pokin.wav"}) {
    SCOPED_TRACE(name);
    std::ifstream in(folder / name, std::ios::binary);
    ASSERT_TRUE(in.good());
    const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavImage w;
    ASSERT_EQ(plat_wav_read(image.data(), image.size(), w), WAV_OK);
    EXPECT_GT(plat_wav_duration_ms(w), 50);
    EXPECT_LT(plat_wav_duration_ms(w), 1000);
    ++files;
  }
  EXPECT_EQ(files, 10);
}

namespace {

using sound_test::loud_stretches;
using sound_test::MonitorRecorder;
using sound_test::TestSoundServer;

// PULSE_SERVER set for the test's time (a server, or a socket nobody listens on).
struct ServerAddress {
  explicit ServerAddress(const std::string& address) { setenv("PULSE_SERVER", address.c_str(), 1); }
  ~ServerAddress() {
    plat_reset_sound();
    unsetenv("PULSE_SERVER");
  }
};

int64_t ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

// With no sound server the output stays off: nothing is installed, plays are only counted and
// return at once, and standard error says so once however often the output is asked for.
TEST(SoundOutput, WithoutAServerSoundIsOffAndSaidOnce) {
  const fs::path nobody = fs::temp_directory_path() / ("zorvek_no_server_" + std::to_string(getpid()));
  ServerAddress address("unix:" + nobody.string());
  plat_reset_sound();
  testing::internal::CaptureStderr();
  EXPECT_EQ(plat_open_sound_output(), 0);
  EXPECT_EQ(plat_open_sound_output(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(plat_sound_available(), 0);
  EXPECT_EQ(plat_sound_output_open(), 0);
  size_t times = 0;
  for (size_t at = said.find("sound is off"); at != std::string::npos; at = said.find("sound is off", at + 1)) ++times;
  EXPECT_EQ(times, 1u) << said;
  // A play that waited for its sound would take the tone's whole minute: one that returns at once
  // is far inside it however loaded the machine.
  const Bytes tone = tone_image(60.0, 440.0);
  const auto t0 = Clock::now();
  plat_play_wav(tone.data(), tone.size(), PLAT_SOUND_SYNC);
  plat_play_alarm_sound();
  plat_stop_sound();
  EXPECT_LT(ms_since(t0), 60000) << "the play waited for the tone";
  EXPECT_EQ(plat_sound_play_count(), 2);
  plat_close_sound_output();
}

// Through a server of the test's own: the alarm played synchronously is recorded and the call
// waited for it; a long tone played asynchronously returns at once and is cut off by the stop.
TEST(SoundOutput, PlaysThroughTheSoundServerAndStops) {
  TestSoundServer server;
  std::string why;
  if (!server.start(why)) {
    unsetenv("PULSE_SERVER");
    GTEST_SKIP() << "no sound server here: " << why;
  }
  ServerAddress address("unix:" + server.socket());
  plat_reset_sound();
  ASSERT_EQ(plat_open_sound_output(), 1);
  EXPECT_EQ(plat_sound_available(), 1);
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  // Waits on the recording itself, never on the clock: a loaded machine records late, not less.
  // Each wait has a generous bound that a passing run never reaches.
  const auto recorded = [&recorder](auto enough) {
    const auto wait_start = Clock::now();
    while (!enough() && ms_since(wait_start) < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return enough();
  };
  // 100 ms of silence first.
  ASSERT_TRUE(recorded([&] { return recorder.pieces() >= 10; }));
  auto t0 = Clock::now();
  plat_play_alarm_sound();
  EXPECT_GE(ms_since(t0), 250) << "the synchronous alarm returned before it had played";
  // Half a second of recording after it: the alarm has been recorded to its end, then silence.
  const int32_t after_alarm = recorder.pieces();
  ASSERT_TRUE(recorded([&] { return recorder.pieces() >= after_alarm + 50; }));
  const int32_t alarm_loud = recorder.loud_pieces();
  const Bytes tone = tone_image(2.0, 440.0);
  plat_play_wav(tone.data(), tone.size(), PLAT_SOUND_ASYNC);
  // A play that waited would return with the tone's 2 s heard, or nearly (the recording lags by
  // the server's latency alone): one that returns at once leaves most of it still to be heard,
  // however slowly the call itself returned.
  EXPECT_LT(recorder.loud_pieces() - alarm_loud, 120) << "the asynchronous play waited";
  // The tone is heard for a while (0.15 s), then stopped.
  ASSERT_TRUE(recorded([&] { return recorder.loud_pieces() >= alarm_loud + 15; })) << "the tone was never heard";
  const int32_t heard_before_stop = recorder.loud_pieces() - alarm_loud;
  plat_stop_sound();
  // Longer than the rest of the tone: a tone the stop missed would be heard to its end.
  const int32_t at_stop = recorder.pieces();
  ASSERT_TRUE(recorded([&] { return recorder.pieces() >= at_stop + 200; }));
  const std::vector<int32_t> peaks = recorder.stop();
  plat_close_sound_output();
  EXPECT_EQ(plat_sound_output_open(), 0);
  ASSERT_GE(peaks.size(), 10u);
  for (int32_t i = 0; i < 10; ++i) EXPECT_LT(peaks[i], 300) << "piece " << i << " before any play";
  const std::vector<int32_t> loud = loud_stretches(peaks);
  ASSERT_EQ(loud.size(), 2u) << "the alarm and the tone";
  // The alarm lasts 0.3 s; the 2 s tone ends within the server's latency after the stop (well
  // under a second), never at its own end.
  EXPECT_GE(loud[0], 20);
  EXPECT_LE(loud[0], 45);
  EXPECT_GE(loud[1], 15);
  EXPECT_LE(loud[1], heard_before_stop + 90) << "heard before the stop: " << heard_before_stop;
  EXPECT_LT(loud[1], 180) << "the tone played to its end";
}

}  // namespace sound_output_test
