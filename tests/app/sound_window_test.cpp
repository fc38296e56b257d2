// Event sounds heard for real from the main window: with a sound server of the test's own, the
// sound switched on from the menu and the sound files in the working folder's wav folder, selecting
// an NC program with its optimum stock plays "workset.wav", and the server's silent sink records it. Skipped, with the
// reason, where no sound server can be started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../platform/sound_server_support.h"
#include "app/app_commands.h"
#include "app/app_file_dialogs.h"
#include "app/app_main.h"
#include "app/app_sounds.h"
#include "app/main_window.h"
#include "app/nc_select.h"
#include "app_test_support.h"
#include "definitions/settings.h"
#include "gui_test_support.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "platform/sound_output.h"

namespace sound_window_test {

namespace {

std::vector<std::string> failures;
std::string chosen_program;
sound_test::MonitorRecorder* recorder = nullptr;
bool session_ran = false;

void expect(bool ok, const std::string& what) {
  if (!ok) failures.push_back(what);
}

int32_t say_yes(const std::string&, const std::string&) { return 1; }

int32_t choose_program(QWidget*, FileDialogRequest& r) {
  r.path = chosen_program;
  r.chosen_index = 2;
  return 1;
}

void sound_session() {
  if (main_window == nullptr) return;
  session_ran = true;
  record_messages();
  expect(sound_enabled == 0 && plat_sound_output_open() == 0, "the sample settings start with sound off");
  app_dispatch_command(32794, 0);
  expect(sound_enabled == 1 && plat_sound_output_open() == 1, "sound on: the output is open");
  expect(!sound_buffers[SOUND_WORKSET].empty(), "workset.wav loaded from the wav folder");
  expect(recorder->loud_pieces() == 0, "silent before the selection");
  app_set_file_chooser(choose_program);
  app_set_question_handler(say_yes);
  app_dispatch_command(32772, 0);
  // "workset.wav" lasts about 0.44 s: heard when the recorder has 0.2 s of it.
  expect(gui_test::wait_for([] { return recorder->loud_pieces() >= 20; }), "the selection's sound is heard");
  app_reset_file_dialogs();
  app_set_question_handler(nullptr);
  app_dispatch_command(32794, 0);
  app_dispatch_command(105, 0);
}

}  // namespace

TEST(SoundWindow, SelectingAProgramWithItsStockIsHeard) {
  sound_test::TestSoundServer server;
  std::string why;
  if (!server.start(why)) {
    unsetenv("PULSE_SERVER");
    GTEST_SKIP() << "no sound server here: " << why;
  }
  plat_reset_sound();  // a server answers now, whatever an earlier test found
  app_reset_sounds();  // and the sounds are read from this test's folder, whatever an earlier test read
  sound_test::MonitorRecorder monitor;
  ASSERT_TRUE(monitor.start());
  recorder = &monitor;
  SampleFolder folder;
  std::filesystem::copy(std::string(ZORVEK_RESOURCES_DIR) + "/wav", folder.path() / "wav");
  chosen_program = (folder.path() / "face_default.nc").string();
  failures.clear();
  session_ran = false;
  const int32_t sound = sound_enabled;
  app_loop_started_hook = sound_session;
  char name[] = "zorvek";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app_main(1, argv), 0);
  app_loop_started_hook = nullptr;
  plat_set_message_handler(nullptr);
  monitor.stop();
  recorder = nullptr;
  app_reset_sounds();
  plat_reset_sound();
  unsetenv("PULSE_SERVER");
  sound_enabled = sound;
  EXPECT_TRUE(session_ran);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace sound_window_test
