// A sound server for the tests that play for real: a PulseAudio server of the test's own with one
// silent sink, and a recorder of that sink's monitor. A test that cannot start the server skips
// with the reason; the server is always stopped again. Header only; the recorder runs one thread.
#pragma once

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sound_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A piece of the recording with a peak below this is silent.
constexpr int32_t LOUD_PEAK = 300;

// The path of an executable program found on PATH, or "".
inline std::string program_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// A PulseAudio server of the test's own: no configuration of the machine, one silent sink
// ("zorvek_test") and a socket in a scratch folder. Stopped (and the folder removed) at the end.
class TestSoundServer {
 public:
  bool start(std::string& why) {
    const std::string program = program_on_path("pulseaudio");
    if (program.empty()) {
      why = "no pulseaudio program to start a sound server with";
      return false;
    }
    // The socket's path holds no blank: a server address is a list of addresses parted by blanks,
    // as are the module's arguments. A scratch folder with one in its name is not used for it.
    fs::path parent = fs::temp_directory_path();
    if (parent.string().find_first_of(" \t") != std::string::npos) parent = "/tmp";
    std::string pattern = (parent / "zorvek_sound_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      why = "no scratch folder";
      return false;
    }
    dir_ = pattern;
    socket_ = dir_ + "/native";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0 && v.rfind("PULSE_", 0) != 0 && v.rfind("DBUS_", 0) != 0)
        env.push_back(v);
    }
    for (const char* key : {"HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME="}) env.push_back(key + dir_);
    std::vector<std::string> args = {program,
                                     "-n",
                                     "--daemonize=no",
                                     "--use-pid-file=no",
                                     "--exit-idle-time=-1",
                                     "--disable-shm=yes",
                                     "--log-target=file:" + dir_ + "/server.log",
                                     "-L",
                                     "module-null-sink sink_name=zorvek_test",
                                     "-L",
                                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
      why = "pulseaudio could not be started";
      return false;
    }
    // Up when a client can connect; given a minute, as every wait of the tests is: a loaded machine
    // that starts it slowly must not make its tests skip themselves as if there were no server.
    setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        why = "pulseaudio ended at its start (see its log)";
        return false;
      }
      if (fs::exists(socket_)) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 22050, 1};
        int error = 0;
        if (pa_simple* probe = pa_simple_new(nullptr, "zorvek test", PA_STREAM_PLAYBACK, nullptr, "probe", &spec, nullptr, nullptr, &error)) {
          pa_simple_free(probe);
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why = "pulseaudio did not answer within a minute";
    return false;
  }
  const std::string& socket() const { return socket_; }
  ~TestSoundServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      bool reaped = false;
      for (int i = 0; i < 100 && !reaped; ++i) {
        reaped = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!reaped) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

 private:
  pid_t pid_ = -1;
  std::string dir_, socket_;
};

// Records the silent sink's monitor on a thread of its own: 16-bit mono at 22050 Hz in 10 ms
// pieces, until told to stop.
class MonitorRecorder {
 public:
  static constexpr int32_t RATE = 22050, PIECE = RATE / 100;
  bool start() {
    pa_sample_spec spec{PA_SAMPLE_S16LE, RATE, 1};
    pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                        static_cast<uint32_t>(-1), static_cast<uint32_t>(PIECE * 2)};
    int error = 0;
    stream_ = pa_simple_new(nullptr, "zorvek test", PA_STREAM_RECORD, "zorvek_test.monitor", "monitor", &spec, nullptr, &attr, &error);
    if (stream_ == nullptr) return false;
    thread_ = std::thread([this] {
      std::vector<int16_t> piece(PIECE);
      int error = 0;
      while (!stop_.load()) {
        if (pa_simple_read(stream_, piece.data(), piece.size() * 2, &error) < 0) break;
        int32_t peak = 0;
        for (int16_t s : piece) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
        peaks_.push_back(peak);
        pieces_.store(static_cast<int32_t>(peaks_.size()));
        if (peak >= LOUD_PEAK) loud_pieces_.fetch_add(1);
      }
    });
    return true;
  }
  int32_t pieces() const { return pieces_.load(); }
  int32_t loud_pieces() const { return loud_pieces_.load(); }
  // The peak of each 10 ms piece recorded.
  std::vector<int32_t> stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
    stream_ = nullptr;
    return peaks_;
  }
  ~MonitorRecorder() { stop(); }

 private:
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int32_t> pieces_{0};
  std::atomic<int32_t> loud_pieces_{0};
  std::vector<int32_t> peaks_;
};

// The loud stretches of a recording, in 10 ms pieces; stretches closer than 200 ms are one.
inline std::vector<int32_t> loud_stretches(const std::vector<int32_t>& peaks) {
  std::vector<int32_t> lengths;
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(peaks.size()); ++i) {
    if (peaks[i] < LOUD_PEAK) continue;
    if (first >= 0 && i - last > 20) {
      lengths.push_back(last - first + 1);
      first = -1;
    }
    if (first < 0) first = i;
    last = i;
  }
  if (first >= 0) lengths.push_back(last - first + 1);
  return lengths;
}

}  // namespace sound_test
