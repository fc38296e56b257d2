// Operating-system information, event sounds and the bounded shut-down of background threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app_main.h"
#include "app/app_sounds.h"
#include "platform/platform.h"
#include "definitions/settings.h"
#include "definitions/tools.h"
#include "platform/os_info.h"
#include "platform/sound.h"
#include "simulation/run_threads.h"

namespace shell_services_test {

TEST(ShellServices, OperatingSystemRecordFromTheRunningSystem) {
  plat_reset_os_info();
  int32_t code = 0, build = -1;
  char name[OS_NAME_BYTES] = {};
  char sp[6] = {};
  EXPECT_EQ(app_get_os_version(code, build, name, OS_NAME_BYTES, sp, 6), OS_VERSION_NOT_IDENTIFIED);
  EXPECT_EQ(code, 200);
  EXPECT_EQ(build, 0);
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_STREQ(sp, "     ");
  int32_t count = 0, type, level, revision;
  app_get_processor_info(count, type, level, revision);
  EXPECT_EQ(count, static_cast<int32_t>(std::thread::hardware_concurrency()));
  double tp, ap, tf, af, tv, av;
  ASSERT_EQ(app_get_memory_status(tp, ap, tf, af, tv, av), 1);
  EXPECT_GT(tp, 0.0);
  EXPECT_GT(ap, 0.0);
  EXPECT_LE(ap, tp);
  EXPECT_LE(af, tf);
  EXPECT_GE(av, 0.0);  // a sanitizer build can reserve the whole address space
  EXPECT_LE(av, tv);
  int32_t vista = 9, composition = 9;
  os_version_code = code;
  app_check_desktop_composition(vista, composition);
  EXPECT_EQ(vista, 0);
  EXPECT_EQ(composition, 0);
}

TEST(ShellServices, ProcessorIndexOutsideTheMachineIsIgnored) {
  plat_reset_os_info();
  processor_count = 4;
  for (int32_t index : {-1, 4, 17}) {
    main_thread_processor = index;
    EXPECT_EQ(app_set_main_thread_processor(), 0) << index;
  }
  processor_count = 1;
  main_thread_processor = 0;
  EXPECT_EQ(app_set_main_thread_processor(), 0);
  plat_reset_os_info();
}

TEST(ShellServices, SoundsLoadOnceOnlyWhileSoundIsOn) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "zorvek_wav_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "wav");
  std::ofstream(root / "wav" / "toolchg.wav", std::ios::binary) << "RIFFtool";
  const std::string saved_folder = program_folder;
  program_folder = root.string() + "/";  // present only in the program folder's wav folder
  app_reset_sounds();
  plat_reset_sound();

  sound_enabled = 0;
  app_load_sounds();
  EXPECT_EQ(sounds_loaded, 0);
  EXPECT_TRUE(sound_buffers[SOUND_TOOLCHG].empty());
  app_play_sound(SOUND_TOOLCHG, PLAT_SOUND_ASYNC);
  EXPECT_EQ(plat_sound_play_count(), 0);

  sound_enabled = 1;
  app_load_sounds();
  EXPECT_EQ(sounds_loaded, 1);
  EXPECT_EQ(std::string(sound_buffers[SOUND_TOOLCHG].begin(), sound_buffers[SOUND_TOOLCHG].end()), "RIFFtool");
  EXPECT_TRUE(sound_buffers[SOUND_WORKSET].empty());  // missing file: empty slot, no message
  // A second switch-on does not read the files again.
  std::ofstream(root / "wav" / "toolchg.wav", std::ios::binary) << "RIFFnew!";
  app_load_sounds();
  EXPECT_EQ(sound_buffers[SOUND_TOOLCHG].size(), 8u);
  EXPECT_EQ(sound_buffers[SOUND_TOOLCHG][4], 't');

  app_play_sound(SOUND_TOOLCHG, PLAT_SOUND_ASYNC);
  app_play_sound(SOUND_WORKSET, PLAT_SOUND_ASYNC);  // empty slot plays nothing
  EXPECT_EQ(plat_sound_play_count(), 1);

  // Freed at a window's close, they are read again when the next window wants them.
  app_free_sounds();
  EXPECT_TRUE(sound_buffers[SOUND_TOOLCHG].empty());
  app_load_sounds();
  EXPECT_EQ(std::string(sound_buffers[SOUND_TOOLCHG].begin(), sound_buffers[SOUND_TOOLCHG].end()), "RIFFnew!");

  app_free_sounds();
  app_reset_sounds();
  sound_enabled = 0;
  program_folder = saved_folder;
  fs::remove_all(root);
}

namespace {
std::atomic<int32_t> worker_saw_tables{0};
std::atomic<int32_t> worker_ended{0};
std::atomic<int32_t> stubborn_release{0};
std::atomic<int32_t> thread_started{0};

void wait_started() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (thread_started.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Polls until done() or a generous deadline; returns done().
template <typename Done>
bool wait_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// A worker that runs until the abort request, then finishes its step and checks the tool tables
// are still there. Its step ends once the shut-down has released the suspended automation thread
// and that thread has ended: the shut-down is then at its joins, past the point where it would
// free the tables if it did not wait for this thread. (The worker's slot is joined first, so the
// automation slot is not joined while this thread looks at it.)
void polite_worker() {
  thread_started.store(1);
  while (abort_requested.load(std::memory_order_acquire) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  wait_until([] { return sim_thread_running(THREAD_AUTOMATION) == 0; });  // finishing its step
  worker_saw_tables.store(tool_entries != nullptr ? 1 : 0);
  worker_ended.store(1);
}

// A worker that ignores the abort request until the test lets it go (or a generous deadline
// passes, so that a shut-down that waits for it without a bound still comes back).
std::atomic<int32_t> stubborn_ended{0};
void stubborn_worker() {
  thread_started.store(1);
  wait_until([] { return stubborn_release.load() != 0; });
  stubborn_ended.store(1);
}

void never_run() { worker_ended.store(99); }
}  // namespace

TEST(ShellServices, ShutDownStopsAndJoinsThreadsBeforeFreeingTables) {
  sim_reset_run_threads();
  tool_alloc_tables();
  ASSERT_NE(tool_entries, nullptr);
  worker_saw_tables = 0;
  worker_ended = 0;
  thread_started = 0;
  ASSERT_EQ(sim_start_thread(THREAD_WORKER, polite_worker, 0), 1);
  wait_started();
  ASSERT_EQ(sim_start_thread(THREAD_AUTOMATION, never_run, 1), 1);  // suspended, never resumed
  EXPECT_EQ(sim_start_thread(THREAD_WORKER, polite_worker, 0), -1);  // the slot is busy
  EXPECT_EQ(app_shutdown(), 1);
  EXPECT_EQ(worker_ended.load(), 1);  // the suspended automation thread never ran its body
  EXPECT_EQ(worker_saw_tables.load(), 1);
  EXPECT_EQ(tool_entries, nullptr);
  EXPECT_EQ(sim_thread_exists(THREAD_WORKER), 0);
  EXPECT_EQ(sim_thread_exists(THREAD_AUTOMATION), 0);
  sim_reset_run_threads();
}

TEST(ShellServices, ThreadThatDoesNotEndKeepsTheTables) {
  sim_reset_run_threads();
  tool_alloc_tables();
  stubborn_release = 0;
  stubborn_ended = 0;
  thread_started = 0;
  ASSERT_EQ(sim_start_thread(THREAD_MACRO, stubborn_worker, 0), 1);
  wait_started();
  const int32_t saved_bound = app_thread_join_bound_ms;
  app_thread_join_bound_ms = 100;
  EXPECT_EQ(app_shutdown(), -1);
  EXPECT_EQ(stubborn_ended.load(), 0);  // the bound held: back while the thread still runs
  EXPECT_NE(tool_entries, nullptr);     // not freed under a running thread
  stubborn_release = 1;
  app_thread_join_bound_ms = saved_bound;
  // The released thread (detached by the shut-down) ends.
  EXPECT_TRUE(wait_until([] { return stubborn_ended.load() != 0; }));
  EXPECT_EQ(sim_thread_running(THREAD_MACRO), 0);
  tool_free_tables();
  sim_reset_run_threads();
}

}  // namespace shell_services_test
