// The sound output through the sound server (see sound_output.h).
#include "platform/sound_output.h"

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/shared_library.h"
#include "platform/sound.h"
#include "platform/wav_image.h"

namespace {

constexpr const char* CLIENT_NAME = "zorvek";
// Playing is written in pieces of this length, so that a stop or a new sound ends it soon; the
// server keeps about four pieces queued.
constexpr pa_usec_t PIECE_US = 20000;
constexpr pa_usec_t QUEUE_US = 80000;
constexpr int32_t CLOSE_BOUND_MS = 1000;
constexpr double PI = 3.14159265358979323846;

struct Player {
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
  bool running = false;     // the player thread is started and not yet told to end
  bool ended = true;        // the player thread has left its loop
  std::vector<uint8_t> pending;
  bool has_pending = false;
  uint64_t requested = 0;   // every play and stop is a new request
  uint64_t finished = 0;    // the last request whose sound is over
  std::atomic<uint64_t> latest{0};
  std::atomic<bool> quitting{false};
};

// The sound server's client calls, loaded when sound is first switched on, so that a program that
// plays nothing starts without the client library and the libraries it brings.
struct PulseCalls {
  decltype(&::pa_simple_new) simple_new;
  decltype(&::pa_simple_write) simple_write;
  decltype(&::pa_simple_drain) simple_drain;
  decltype(&::pa_simple_flush) simple_flush;
  decltype(&::pa_simple_free) simple_free;
  decltype(&::pa_strerror) strerror;
  decltype(&::pa_usec_to_bytes) usec_to_bytes;
  decltype(&::pa_sample_spec_valid) sample_spec_valid;
};

// The calls, or nullptr when the client library cannot be loaded. The library stays loaded.
const PulseCalls* pulse_calls() {
  static PulseCalls calls{};
  static const bool loaded = [] {
    void* library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    bool ok = plat_library_find(library, "pa_simple_new", calls.simple_new);
    ok &= plat_library_find(library, "pa_simple_write", calls.simple_write);
    ok &= plat_library_find(library, "pa_simple_drain", calls.simple_drain);
    ok &= plat_library_find(library, "pa_simple_flush", calls.simple_flush);
    ok &= plat_library_find(library, "pa_simple_free", calls.simple_free);
    ok &= plat_library_find(library, "pa_strerror", calls.strerror);
    ok &= plat_library_find(library, "pa_usec_to_bytes", calls.usec_to_bytes);
    ok &= plat_library_find(library, "pa_sample_spec_valid", calls.sample_spec_valid);
    return ok;
  }();
  return loaded ? &calls : nullptr;
}

Player player;
std::vector<uint8_t> alarm_image;
// -1 not asked yet, 0 no server answered, 1 open.
int32_t server_state = -1;
bool told_off = false;

pa_sample_format_t pulse_format(int32_t format) {
  switch (format) {
    case WAV_U8: return PA_SAMPLE_U8;
    case WAV_S16LE: return PA_SAMPLE_S16LE;
    case WAV_S24LE: return PA_SAMPLE_S24LE;
    case WAV_S32LE: return PA_SAMPLE_S32LE;
    case WAV_FLOAT32LE: return PA_SAMPLE_FLOAT32LE;
    case WAV_ALAW: return PA_SAMPLE_ALAW;
    case WAV_ULAW: return PA_SAMPLE_ULAW;
    default: return PA_SAMPLE_INVALID;
  }
}

// The alarm: two short falling tones, 0.3 s at 22050 Hz.
std::vector<uint8_t> make_alarm_image() {
  constexpr int32_t rate = 22050;
  std::vector<int16_t> s(static_cast<size_t>(rate * 3 / 10));
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double f = t < 0.15 ? 1320.0 : 990.0;
    const double local = std::fmod(t, 0.15);
    const double envelope = std::min(1.0, local / 0.005) * std::exp(-local * 12.0);
    s[i] = static_cast<int16_t>(std::lround(12000.0 * envelope * std::sin(2.0 * PI * f * t)));
  }
  return plat_wav_write_pcm16(s, rate);
}

bool superseded(uint64_t request) {
  return player.quitting.load(std::memory_order_acquire) || player.latest.load(std::memory_order_acquire) != request;
}

// Plays one image on the player thread; returns early when a newer request or the close comes.
void play_image(const std::vector<uint8_t>& image, uint64_t request) {
  WavImage wav;
  if (plat_wav_read(image.data(), image.size(), wav) != WAV_OK) return;
  pa_sample_spec spec;
  spec.format = pulse_format(wav.format);
  spec.rate = static_cast<uint32_t>(wav.rate);
  spec.channels = static_cast<uint8_t>(wav.channels);
  if (!pulse_calls()->sample_spec_valid(&spec)) return;
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pulse_calls()->usec_to_bytes(QUEUE_US, &spec));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pulse_calls()->simple_new(nullptr, CLIENT_NAME, PA_STREAM_PLAYBACK, nullptr, "event sound", &spec, nullptr,
                                    &attr, &error);
  if (stream == nullptr) return;
  const size_t frame = static_cast<size_t>(wav.frame_bytes);
  const size_t piece = std::max(frame, pulse_calls()->usec_to_bytes(PIECE_US, &spec) / frame * frame);
  bool cut = false;
  for (size_t at = 0; at < wav.bytes; at += piece) {
    if (superseded(request)) {
      cut = true;
      break;
    }
    if (pulse_calls()->simple_write(stream, wav.samples + at, std::min(piece, wav.bytes - at), &error) < 0) {
      cut = true;
      break;
    }
  }
  if (cut) pulse_calls()->simple_flush(stream, &error);
  else pulse_calls()->simple_drain(stream, &error);
  pulse_calls()->simple_free(stream);
}

void player_loop() {
  std::unique_lock<std::mutex> hold(player.lock);
  while (true) {
    player.changed.wait(hold, [] { return !player.running || player.has_pending; });
    if (!player.running) break;
    std::vector<uint8_t> image;
    image.swap(player.pending);
    player.has_pending = false;
    const uint64_t request = player.requested;
    hold.unlock();
    play_image(image, request);
    hold.lock();
    player.finished = std::max(player.finished, request);
    player.changed.notify_all();
  }
  player.ended = true;
  player.changed.notify_all();
}

// The backend of sound.h: data nullptr with size 0 stops, with size 1 is the alarm.
void output_backend(const uint8_t* data, size_t size, int mode) {
  if (data == nullptr && size == 1) {
    data = alarm_image.data();
    size = alarm_image.size();
  }
  std::unique_lock<std::mutex> hold(player.lock);
  if (!player.running) return;
  const uint64_t request = ++player.requested;
  player.latest.store(request, std::memory_order_release);
  if (data == nullptr || size == 0) {
    player.has_pending = false;
    player.pending.clear();
    player.changed.notify_all();
    return;
  }
  player.pending.assign(data, data + size);
  player.has_pending = true;
  player.changed.notify_all();
  if (mode != PLAT_SOUND_SYNC) return;
  // The caller waits until the sound has played (or another one took its place), never longer
  // than the sound itself and a margin.
  WavImage wav;
  const int64_t bound_ms = plat_wav_read(data, size, wav) == WAV_OK ? plat_wav_duration_ms(wav) + 2000 : 0;
  player.changed.wait_for(hold, std::chrono::milliseconds(bound_ms), [request] {
    return player.finished >= request || player.requested != request || !player.running;
  });
}

// A sound server answers (the connection is made and closed again).
bool server_answers(int& error) {
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_S16LE;
  spec.rate = 22050;
  spec.channels = 1;
  pa_simple* probe = pulse_calls()->simple_new(nullptr, CLIENT_NAME, PA_STREAM_PLAYBACK, nullptr, "probe", &spec, nullptr, nullptr, &error);
  if (probe == nullptr) return false;
  pulse_calls()->simple_free(probe);
  return true;
}

}  // namespace

int32_t plat_open_sound_output() {
  if (server_state == 1) return 1;
  if (server_state == 0) return 0;
  if (pulse_calls() == nullptr) {
    server_state = 0;
    if (!told_off) {
      told_off = true;
      std::fprintf(stderr, "sound is off (the sound server's client library cannot be loaded)\n");
    }
    return 0;
  }
  int error = 0;
  if (!server_answers(error)) {
    server_state = 0;
    if (!told_off) {
      told_off = true;
      std::fprintf(stderr, "sound is off (no sound server: %s)\n", pulse_calls()->strerror(error));
    }
    return 0;
  }
  if (alarm_image.empty()) alarm_image = make_alarm_image();
  {
    std::lock_guard<std::mutex> hold(player.lock);
    player.running = true;
    player.ended = false;
    player.has_pending = false;
    player.pending.clear();
    player.quitting.store(false, std::memory_order_release);
  }
  player.thread = std::thread(player_loop);
  server_state = 1;
  plat_set_sound_backend(output_backend);
  return 1;
}

void plat_close_sound_output() {
  if (server_state != 1) return;
  const PlatSoundBackend previous = plat_set_sound_backend(nullptr);
  if (previous != output_backend) plat_set_sound_backend(previous);  // another backend stays
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(player.lock);
    player.running = false;
    player.quitting.store(true, std::memory_order_release);
    player.has_pending = false;
    player.changed.notify_all();
    ended = player.changed.wait_for(hold, std::chrono::milliseconds(CLOSE_BOUND_MS), [] { return player.ended; });
  }
  if (ended) {
    player.thread.join();
  } else {
    std::fprintf(stderr, "sound: the player did not end within %d ms; it is left to the process exit\n", CLOSE_BOUND_MS);
    player.thread.detach();
  }
  server_state = -1;
}

int32_t plat_sound_output_open() { return server_state == 1 ? 1 : 0; }

void plat_forget_sound_server() {
  if (server_state == 0) server_state = -1;
  told_off = false;  // a server missing again is said again, as at start-up
}
